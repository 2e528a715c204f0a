/*
 * Manages one libldap handle: opens it with or without TLS, sends binds, searches and changes over
 * it, and returns their outcome as an LdapResult. Open has to come first; without a handle the
 * operations answer LDAP_SERVER_DOWN. Each request is sent without blocking for its answer, which
 * Finish then awaits, except that Search reads its own stream of messages. ControlSet and ModArray
 * build the C arrays for a request and have to live until it is sent. With TLS, Open judges the
 * server's certificate before any operation can send a password.
 */
#include "ldap_connection.h"

#include <ldap.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>

#include "server/codes.h"

namespace quill::server {

namespace {

// Limits each single wait, not a whole operation: a search that keeps delivering entries may run
// longer.
constexpr int kTimeoutSeconds = 15;

// Owns the NULL-terminated control array handed to libldap.
class ControlSet {
public:
    // Builds the requested controls one after another and stops at the first failure, which it
    // reports in rc. Callers must test rc before sending, because a request that lacks its
    // assertion or its proxy identity would do something else than was asked.
    ControlSet(LDAP* ld, const LdapControls& c, int& rc)
    {
        rc = LDAP_SUCCESS;
        if (!c.proxyAuthzDn.empty()) {
            std::string id = "dn:" + c.proxyAuthzDn;
            berval bv{static_cast<ber_len_t>(id.size()), id.data()};
            LDAPControl* ctrl = nullptr;
            // The control is critical, so a server that does not support it must refuse the
            // request instead of ignoring it. The last 1 before the result has the value copied,
            // so id may go out of scope.
            rc = ldap_control_create(LDAP_CONTROL_PROXY_AUTHZ, 1, &bv, 1, &ctrl);
            if (rc == LDAP_SUCCESS) list_.push_back(ctrl);
        }
        if (rc == LDAP_SUCCESS && !c.assertion.empty()) {
            LDAPControl* ctrl = nullptr;
            // The library takes a pointer to non-const text, hence the local copy.
            std::string filter = c.assertion;
            rc = ldap_create_assertion_control(ld, filter.data(), 1, &ctrl);
            if (rc == LDAP_SUCCESS) list_.push_back(ctrl);
        }
        if (rc == LDAP_SUCCESS && !c.sortKey.empty()) {
            LDAPSortKey** keys = nullptr;
            std::string key = c.sortKey;
            rc = ldap_create_sort_keylist(&keys, key.data());
            LDAPControl* ctrl = nullptr;
            if (rc == LDAP_SUCCESS) rc = ldap_create_sort_control(ld, keys, 1, &ctrl);
            // The key list is needed only to encode the control and is freed whether or not that
            // worked.
            if (keys) ldap_free_sort_keylist(keys);
            if (rc == LDAP_SUCCESS) list_.push_back(ctrl);
        }
        if (rc == LDAP_SUCCESS && c.passwordPolicy) {
            LDAPControl* ctrl = nullptr;
            // Asks the server to add password policy details to its answer; Finish reads them.
            rc = ldap_create_passwordpolicy_control(ld, &ctrl);
            if (rc == LDAP_SUCCESS) list_.push_back(ctrl);
        }
        list_.push_back(nullptr);
    }
    ~ControlSet()
    {
        for (LDAPControl* c : list_)
            if (c) ldap_control_free(c);
    }
    // A list of one holds just the terminator, which is passed on as no controls at all.
    LDAPControl** get() { return list_.size() > 1 ? list_.data() : nullptr; }

private:
    std::vector<LDAPControl*> list_;
};

// libldap's modification array over our values; lives as long as the call.
class ModArray {
public:
    // Stores pointers into the caller's strings, not copies, so mods has to outlive this object.
    explicit ModArray(const std::vector<LdapMod>& mods)
    {
        // Values go as counted octets, so a NUL inside a value is kept.
        for (const LdapMod& m : mods) {
            // Growing the outer vectors moves the inner ones but keeps their buffers, so the
            // mod_bvalues pointers of earlier rounds stay valid.
            auto& vals = values_.emplace_back();
            auto& bvs = bervals_.emplace_back();
            for (const std::string& v : m.values)
                bvs.push_back(std::make_unique<berval>(berval{static_cast<ber_len_t>(v.size()), const_cast<char*>(v.data())}));
            for (auto& b : bvs) vals.push_back(b.get());
            vals.push_back(nullptr);
            auto mod = std::make_unique<LDAPMod>();
            mod->mod_op = LDAP_MOD_BVALUES |
                          (m.op == ModOp::Add ? LDAP_MOD_ADD : m.op == ModOp::Delete ? LDAP_MOD_DELETE : LDAP_MOD_REPLACE);
            mod->mod_type = const_cast<char*>(m.attribute.c_str());
            // Without values the pointer is null, which makes a delete or replace remove the whole
            // attribute.
            mod->mod_bvalues = m.values.empty() ? nullptr : vals.data();
            mods_.push_back(std::move(mod));
        }
        for (auto& m : mods_) pointers_.push_back(m.get());
        pointers_.push_back(nullptr);
    }
    LDAPMod** get() { return pointers_.data(); }

private:
    std::vector<std::vector<berval*>> values_;
    std::vector<std::vector<std::unique_ptr<berval>>> bervals_;
    std::vector<std::unique_ptr<LDAPMod>> mods_;
    std::vector<LDAPMod*> pointers_;
};

// Changes only ASCII letters, whatever the locale: 'C' is 67 and becomes 99, 'c'.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// One host name or address ("[..]" for IPv6). The library takes a list of addresses, so a
// space, a comma or a scheme inside would let a plain address follow a TLS one.
bool IsOneHost(const std::string& host)
{
    // The brackets are left out of the check, and only inside them is a colon allowed: "[::1]"
    // passes, while "dir1:389" and "dir1 dir2" do not.
    bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    for (std::size_t i = bracketed ? 1 : 0; i < host.size() - (bracketed ? 1 : 0); ++i) {
        char c = host[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_' || (bracketed && c == ':');
        if (!ok) return false;
    }
    return true;
}

int Initialize(LDAP** ld, const std::string& host, int port, bool tls)
{
    std::string uri = std::string(tls ? "ldaps://" : "ldap://") + host + ":" + std::to_string(port);
    int rc = ldap_initialize(ld, uri.c_str());
    if (rc != LDAP_SUCCESS) {
        *ld = nullptr;
        return rc;
    }
    int version = LDAP_VERSION3;
    ldap_set_option(*ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // The library must not go to other servers by itself, since only this host was chosen and
    // checked.
    ldap_set_option(*ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    timeval timeout{kTimeoutSeconds, 0};
    ldap_set_option(*ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    ldap_set_option(*ld, LDAP_OPT_TIMEOUT, &timeout);
    return LDAP_SUCCESS;
}

// The certificate the server of a TLS connection presented (DER).
std::string PeerCertificate(LDAP* ld)
{
    // The library allocates the bytes, so they are copied and then released with ber_memfree. An
    // empty result means there was no certificate.
    berval presented{0, nullptr};
    ldap_get_option(ld, LDAP_OPT_X_TLS_PEERCERT, &presented);
    std::string der = presented.bv_val ? std::string(presented.bv_val, presented.bv_len) : std::string();
    if (presented.bv_val) ber_memfree(presented.bv_val);
    return der;
}

// Not a word more to this server, not even the farewell: the connection's socket becomes
// /dev/null before the library says goodbye.
void Silence(LDAP* ld)
{
    // dup3 puts /dev/null under the same descriptor number, so the library's later write and close
    // still find an open descriptor. This has to run before the unbind. If either descriptor is
    // missing, the socket stays as it is.
    int fd = -1, nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (ldap_get_option(ld, LDAP_OPT_DESC, &fd) == LDAP_OPT_SUCCESS && fd >= 0 && nothing >= 0) dup3(nothing, fd, O_CLOEXEC);
    if (nothing >= 0) close(nothing);
}

// What a TLS server presents, from a handshake of its own that checks nothing and sends
// nothing else; empty when none came.
std::string PresentedCertificate(const std::string& host, int port)
{
    LDAP* ld = nullptr;
    if (Initialize(&ld, host, port, true) != LDAP_SUCCESS) return {};
    // Verification is off because the certificate is only read here, to be described; this handle
    // is never used for an operation.
    int never = LDAP_OPT_X_TLS_NEVER, fresh = 0;
    ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &never);
    ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &fresh);
    std::string der = ldap_connect(ld) == LDAP_SUCCESS ? PeerCertificate(ld) : std::string();
    Silence(ld);
    ldap_unbind_ext_s(ld, nullptr, nullptr);
    return der;
}

}  // namespace

// Names have to be given in lower case, as Search stores them. The pointer leads into the entry
// and is valid only as long as the entry is.
const std::vector<std::string>* LdapEntry::Find(const std::string& lowerName) const
{
    auto it = attributes.find(lowerName);
    return it == attributes.end() ? nullptr : &it->second;
}

// An absent attribute, one without values and an empty first value all give "".
std::string LdapEntry::First(const std::string& lowerName) const
{
    const auto* v = Find(lowerName);
    return v && !v->empty() ? v->front() : std::string();
}

// The text belongs to libldap and must not be freed.
const char* LdapErrorText(int code) { return ldap_err2string(code); }

LdapConnection::~LdapConnection() { Close(); }

// May be called when nothing is open. The unbind also frees the handle, so the pointer has to be
// cleared.
void LdapConnection::Close()
{
    if (ld_) ldap_unbind_ext_s(ld_, nullptr, nullptr);
    ld_ = nullptr;
    tls_ = false;
}

// Replaces any earlier connection. A bad address or a trust that already carries a refusal ends
// the call before anything is sent, and a failed open leaves no handle behind.
LdapResult LdapConnection::Open(const std::string& host, int port, bool tls, const TlsTrust& trust)
{
    Close();
    if (!IsOneHost(host)) return {LDAP_PARAM_ERROR, "The server address is not one host name."};
    if (tls && !trust.refusal.empty()) return {kCertificateRefused, trust.refusal};
    int rc = Initialize(&ld_, host, port, tls);
    if (rc != LDAP_SUCCESS) return {rc, ldap_err2string(rc)};
    // Nothing has been sent yet for plain text, so an unreachable server shows only at the first
    // operation.
    if (!tls) return {};
    tls_ = true;
    if (trust.PerSystem()) {
        // The certificate itself is compared below; the library's own checks (issuer, host
        // name) would only refuse what the administrator accepted for this system.
        int never = LDAP_OPT_X_TLS_NEVER;
        ldap_set_option(ld_, LDAP_OPT_X_TLS_REQUIRE_CERT, &never);
    } else {
        // Verify the server against the anchors and its name; never fall back to plain text.
        int require = LDAP_OPT_X_TLS_HARD;
        ldap_set_option(ld_, LDAP_OPT_X_TLS_REQUIRE_CERT, &require);
        // With no CA file given, the anchors from the library's own configuration remain in use.
        if (!trust.caFile.empty()) ldap_set_option(ld_, LDAP_OPT_X_TLS_CACERTFILE, trust.caFile.c_str());
    }
    // The new context takes up the TLS options set on the handle so far, so it has to be created
    // after them and before connecting.
    int fresh = 0;
    ldap_set_option(ld_, LDAP_OPT_X_TLS_NEWCTX, &fresh);
    // Forces the handshake now; otherwise it would happen with the first operation, too late to
    // compare the certificate first.
    rc = ldap_connect(ld_);
    if (rc != LDAP_SUCCESS) {
        char* diagnostic = nullptr;
        ldap_get_option(ld_, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic);
        // The diagnostic has to be read before Close, which frees the handle it comes from.
        const bool answered = diagnostic && *diagnostic;
        if (diagnostic) ldap_memfree(diagnostic);
        Close();
        // A server that answered (an unreachable one says nothing) with a certificate the
        // anchors do not vouch for: which check failed, its certificate tells.
        if (answered && !trust.PerSystem()) {
            // The second handshake only finds the reason for the message. Whatever it shows, the
            // open still fails.
            std::string der = PresentedCertificate(host, port);
            if (!der.empty()) return {kCertificateRefused, DescribeUnverified(der, host)};
        }
        return {rc, ldap_err2string(rc)};
    }
    if (trust.PerSystem()) {
        // An empty text means that the certificate is accepted; otherwise the text is the reason
        // given to the caller.
        std::string why = CheckPresented(trust, PeerCertificate(ld_));
        if (!why.empty()) {
            Silence(ld_);
            Close();
            return {kCertificateRefused, why};
        }
    }
    return {};
}

// Waits for the answer to a request that was just sent and turns it into an LdapResult. rc is the
// outcome of sending: if that failed there is nothing to wait for, and the code is returned as it
// is.
LdapResult LdapConnection::Finish(int msgid, int rc, bool passwordPolicy)
{
    LdapResult r;
    if (rc != LDAP_SUCCESS) {
        r.code = rc;
        r.message = ldap_err2string(rc);
        return r;
    }
    LDAPMessage* res = nullptr;
    timeval timeout{kTimeoutSeconds, 0};
    int got = ldap_result(ld_, msgid, LDAP_MSG_ALL, &timeout, &res);
    if (got <= 0) {
        // Zero from ldap_result is a timeout and a negative value an error, whose code is then
        // asked from the handle. LDAP_SERVER_DOWN stands if the handle does not tell.
        int err = LDAP_SERVER_DOWN;
        if (got == 0) err = LDAP_TIMEOUT;
        else ldap_get_option(ld_, LDAP_OPT_RESULT_CODE, &err);
        if (res) ldap_msgfree(res);
        r.code = err;
        r.message = ldap_err2string(err);
        return r;
    }
    int code = 0;
    char* msg = nullptr;
    LDAPControl** ctrls = nullptr;
    // The final 1 frees res as well, so it must not be used or freed afterwards.
    int prc = ldap_parse_result(ld_, res, &code, nullptr, &msg, nullptr, &ctrls, 1);
    if (prc != LDAP_SUCCESS) code = prc;
    r.code = code;
    // The server's own text is preferred; the library's general text for the code fills in when
    // there is none.
    r.message = msg && *msg ? msg : ldap_err2string(code);
    if (msg) ldap_memfree(msg);
    if (ctrls && passwordPolicy) {
        if (LDAPControl* pp = ldap_control_find(LDAP_CONTROL_PASSWORDPOLICYRESPONSE, ctrls, nullptr)) {
            // -1 stands for a value the server did not send. It also replaces PP_noError, because
            // 0 is a real policy error.
            ber_int_t expire = -1, grace = -1;
            LDAPPasswordPolicyError error = PP_noError;
            if (ldap_parse_passwordpolicy_control(ld_, pp, &expire, &grace, &error) == LDAP_SUCCESS) {
                r.expiresIn = expire;
                r.graceLeft = grace;
                r.policyError = error == PP_noError ? -1 : int(error);
            }
        }
    }
    if (ctrls) ldap_controls_free(ctrls);
    return r;
}

// Simple bind with a DN and password. The flag both asks for the policy control and has Finish
// read it, so expiry and grace values are filled in only when it is set.
LdapResult LdapConnection::Bind(const std::string& dn, const std::string& password, bool passwordPolicy)
{
    if (!ld_) return {LDAP_SERVER_DOWN, "not connected"};
    LdapControls c;
    c.passwordPolicy = passwordPolicy;
    int rc;
    ControlSet controls(ld_, c, rc);
    if (rc != LDAP_SUCCESS) return {rc, ldap_err2string(rc)};
    // The password goes as counted bytes, so its length does not depend on a terminator.
    berval cred{static_cast<ber_len_t>(password.size()), const_cast<char*>(password.data())};
    int msgid = 0;
    rc = ldap_sasl_bind(ld_, dn.c_str(), LDAP_SASL_SIMPLE, &cred, controls.get(), nullptr, &msgid);
    return Finish(msgid, rc, passwordPolicy);
}

// Fills entries in the order of arrival and returns the code of the final message. Entries from an
// earlier call are cleared first, even when there is no connection.
LdapResult LdapConnection::Search(const std::string& base, int scope, const std::string& filter,
                                  const std::vector<std::string>& attributes, int sizeLimit,
                                  const LdapControls& c, std::vector<LdapEntry>& entries)
{
    entries.clear();
    if (!ld_) return {LDAP_SERVER_DOWN, "not connected"};
    int rc;
    ControlSet controls(ld_, c, rc);
    if (rc != LDAP_SUCCESS) return {rc, ldap_err2string(rc)};
    std::vector<char*> attrs;
    for (const auto& a : attributes) attrs.push_back(const_cast<char*>(a.c_str()));
    std::string noAttrs = LDAP_NO_ATTRS;
    // An empty list would mean all attributes to LDAP, so the special name for none is sent
    // instead.
    if (attributes.empty()) attrs.push_back(noAttrs.data());
    attrs.push_back(nullptr);
    // 0 is the base entry, 1 its direct children, and any other number the whole subtree.
    int ldapScope = scope == 0 ? LDAP_SCOPE_BASE : scope == 1 ? LDAP_SCOPE_ONELEVEL : LDAP_SCOPE_SUBTREE;
    int msgid = 0;
    rc = ldap_search_ext(ld_, base.c_str(), ldapScope, filter.c_str(), attrs.data(), 0, controls.get(), nullptr,
                         nullptr, sizeLimit, &msgid);
    if (rc != LDAP_SUCCESS) return {rc, ldap_err2string(rc)};
    // Entries arrive one by one; the final result carries the code (a size limit keeps
    // the entries sent before it).
    while (true) {
        LDAPMessage* msg = nullptr;
        timeval timeout{kTimeoutSeconds, 0};
        int type = ldap_result(ld_, msgid, LDAP_MSG_ONE, &timeout, &msg);
        if (type <= 0) {
            // Entries received before a timeout or a lost connection stay in the list, so callers
            // have to look at the code before they take it as complete.
            int err = type == 0 ? LDAP_TIMEOUT : LDAP_SERVER_DOWN;
            if (type < 0) ldap_get_option(ld_, LDAP_OPT_RESULT_CODE, &err);
            if (msg) ldap_msgfree(msg);
            return {err, ldap_err2string(err)};
        }
        if (type == LDAP_RES_SEARCH_ENTRY) {
            LdapEntry e;
            if (char* dn = ldap_get_dn(ld_, msg)) {
                e.dn = dn;
                ldap_memfree(dn);
            }
            BerElement* ber = nullptr;
            for (char* a = ldap_first_attribute(ld_, msg, &ber); a; a = ldap_next_attribute(ld_, msg, ber)) {
                // The key is created even if no values follow, so Find can return an empty list as
                // well as null.
                auto& vals = e.attributes[Lower(a)];
                if (berval** bv = ldap_get_values_len(ld_, msg, a)) {
                    for (int i = 0; bv[i]; ++i) vals.emplace_back(bv[i]->bv_val, bv[i]->bv_len);
                    ldap_value_free_len(bv);
                }
                ldap_memfree(a);
            }
            // The 0 leaves the underlying buffer alone, since it belongs to msg, which is freed
            // below.
            if (ber) ber_free(ber, 0);
            entries.push_back(std::move(e));
            ldap_msgfree(msg);
            continue;
        }
        if (type == LDAP_RES_SEARCH_RESULT) {
            int code = 0;
            char* text = nullptr;
            // As in Finish, the last argument frees the message, so this branch does not call
            // ldap_msgfree.
            int prc = ldap_parse_result(ld_, msg, &code, nullptr, &text, nullptr, nullptr, 1);
            LdapResult r;
            r.code = prc == LDAP_SUCCESS ? code : prc;
            r.message = text && *text ? text : ldap_err2string(r.code);
            if (text) ldap_memfree(text);
            return r;
        }
        ldap_msgfree(msg);  // references are not followed
    }
}

// Attributes without values are left out, because LDAP does not allow them in a new entry, and
// each remaining one is sent as an add whatever its op says.
LdapResult LdapConnection::Add(const std::string& dn, const std::vector<LdapMod>& attributes, const LdapControls& c)
{
    if (!ld_) return {LDAP_SERVER_DOWN, "not connected"};
    int rc;
    ControlSet controls(ld_, c, rc);
    if (rc != LDAP_SUCCESS) return {rc, ldap_err2string(rc)};
    std::vector<LdapMod> adds;
    for (const auto& a : attributes)
        if (!a.values.empty()) adds.push_back({ModOp::Add, a.attribute, a.values});
    // Points into adds, which therefore has to stay unchanged until the request is sent.
    ModArray mods(adds);
    int msgid = 0;
    rc = ldap_add_ext(ld_, dn.c_str(), mods.get(), controls.get(), nullptr, &msgid);
    return Finish(msgid, rc, false);
}

// The server applies the list in order and as a whole: if one change fails, none remains. An
// assertion in the controls is tested within the same operation, so no other writer can come
// between test and change.
LdapResult LdapConnection::Modify(const std::string& dn, const std::vector<LdapMod>& mods, const LdapControls& c)
{
    if (!ld_) return {LDAP_SERVER_DOWN, "not connected"};
    int rc;
    ControlSet controls(ld_, c, rc);
    if (rc != LDAP_SUCCESS) return {rc, ldap_err2string(rc)};
    ModArray array(mods);
    int msgid = 0;
    rc = ldap_modify_ext(ld_, dn.c_str(), array.get(), controls.get(), nullptr, &msgid);
    return Finish(msgid, rc, c.passwordPolicy);
}

// LDAP removes only entries without children; for any other, the server's refusal comes back as
// the result.
LdapResult LdapConnection::Delete(const std::string& dn, const LdapControls& c)
{
    if (!ld_) return {LDAP_SERVER_DOWN, "not connected"};
    int rc;
    ControlSet controls(ld_, c, rc);
    if (rc != LDAP_SUCCESS) return {rc, ldap_err2string(rc)};
    int msgid = 0;
    rc = ldap_delete_ext(ld_, dn.c_str(), controls.get(), nullptr, &msgid);
    return Finish(msgid, rc, false);
}

}  // namespace quill::server
