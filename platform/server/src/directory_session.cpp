/*
 * Keeps one directory connection and the session bound on it, and sends searches and changes
 * through it as the session's user. LoginUser checks the password and creates a session entry with
 * a random secret; Resume later binds as that entry using only the context ID. Both fill the same
 * identity fields, from which AsUser builds the controls for each request and Reconnect repeats
 * the bind. Requests pass through WithReconnect, which opens a missing connection and retries once
 * after a loss. Forget clears the identity but leaves the address, trust and TLS choice in place.
 */
#include "directory_session.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "escape.h"
#include "session_upkeep.h"
#include "server/codes.h"
#include "server/testing.h"

namespace quill::server {

namespace {

// Written as 40 hexadecimal digits in the context ID.
constexpr std::size_t kSecretBytes = 20;
// The first letter of a session id says whether the session was opened over TLS: a resume
// must know it before it sends the secret.
constexpr char kTlsSession = 't';
constexpr char kPlainSession = 'p';
constexpr int kServerDownLocal = -1;
constexpr int kConnectErrorLocal = -11;

// The loop alone would accept an empty string, so emptiness is refused separately; Resume relies
// on this to reject a context ID without a secret.
bool IsHex(const std::string& s)
{
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return !s.empty();
}

// A session id: its TLS letter and 15 hexadecimal digits.
bool IsSessionId(const std::string& s)
{
    return s.size() == 16 && (s[0] == kTlsSession || s[0] == kPlainSession) && IsHex(s.substr(1));
}

// Tells a broken connection, which is worth a retry, from an answer of the server, which is final.
// Code -5 counts as a loss too.
bool Lost(int code) { return code == kServerDownLocal || code == kConnectErrorLocal || code == -5; }

}  // namespace

// Mirrors the negative range onto 81 to 97: -1 gives 80 + 1 = 81 and -11 gives 91. Server codes
// are positive and pass unchanged.
long ReportedCode(int code)
{
    if (code < 0 && code >= -17) return 80 - code;
    return code;
}

// A comma after a backslash belongs to the value and does not end the RDN: "cn=a\,b,ou=x" gives
// "ou=x". A DN of a single RDN has no parent here and gives an empty string.
std::string ParentDn(const std::string& dn)
{
    for (std::size_t i = 0; i < dn.size(); ++i) {
        if (dn[i] == '\\') {
            ++i;
            continue;
        }
        if (dn[i] == ',') return dn.substr(i + 1);
    }
    return {};
}

// Parts are compared as numbers, so "1.10" is above "1.9" although it sorts lower as text. A part
// that is absent counts as 0, which makes "1.2" equal to "1.2.0".
int CompareVersions(const std::string& a, const std::string& b)
{
    std::size_t i = 0, k = 0;
    while (i < a.size() || k < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]))) x = x * 10 + (a[i++] - '0');
        while (k < b.size() && std::isdigit(static_cast<unsigned char>(b[k]))) y = y * 10 + (b[k++] - '0');
        if (x != y) return x < y ? -1 : 1;
        while (i < a.size() && !std::isdigit(static_cast<unsigned char>(a[i]))) ++i;
        while (k < b.size() && !std::isdigit(static_cast<unsigned char>(b[k]))) ++k;
    }
    return 0;
}

// Nothing is escaped here, so the id must already have the checked form; Resume tests it with
// IsSessionId and LoginUser builds it from hexadecimal digits.
std::string SessionDn(const std::string& sessionId, const std::string& suffix)
{
    return "quillsessionid=" + sessionId + ",ou=sessions," + suffix;
}

std::string RandomHex(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted, so the loop continues from
    // what has arrived.
    while (got < bytes) {
        ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n > 0) got += std::size_t(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

// A connection to another server must not serve the new address. The session fields stay, so the
// next request reconnects there and binds again.
void DirectorySession::SetServerAddress(const std::string& address)
{
    if (address != address_) conn_.Close();
    address_ = address;
}

// An open connection was checked against the old trust, so a change closes it; setting equal
// values keeps it.
void DirectorySession::SetTrust(std::optional<TlsTrust> trust, int tlsPort)
{
    if (trust != trust_ || tlsPort != tlsPort_) conn_.Close();
    trust_ = std::move(trust);
    tlsPort_ = tlsPort;
}

TlsTrust DirectorySession::Trust() const
{
    if (trust_) return *trust_;
    if (auto login = LoginTrustFor(address_.empty() ? config_.host : address_)) return login->trust;
    return {config_.caFile, {}, {}};
}

// Follows the same order as Trust, so port and anchors come from the same source. A trust set on
// this session ends the search: with port 0 it takes the configured port, not the one of the last
// login.
int DirectorySession::TlsPort() const
{
    if (trust_) return tlsPort_ > 0 ? tlsPort_ : config_.ldapsPort;
    if (auto login = LoginTrustFor(address_.empty() ? config_.host : address_); login && login->tlsPort > 0)
        return login->tlsPort;
    return config_.ldapsPort;
}

LdapResult DirectorySession::Open()
{
    bool tls = tlsWanted_ || tlsSticky_;
    const std::string& host = address_.empty() ? config_.host : address_;
    LdapResult r = conn_.Open(host, tls ? TlsPort() : config_.ldapPort, tls, Trust());
    if (!r.ok()) return r;
    // Set only once TLS has worked; from then on later connections use it even if SetTls(false) is
    // called.
    if (tls) tlsSticky_ = true;
    // An anonymous bind makes the connection real, so an unreachable server shows now;
    // a connection that failed is dropped, never reused half-made.
    r = conn_.Bind("", "", false);
    if (!r.ok()) conn_.Close();
    return r;
}

// With a session this checks the expiry and restores its bind; without one an open connection is
// good enough unless TLS is wanted and it is plain.
LdapResult DirectorySession::Connect()
{
    // The second of expiry itself already counts as expired, as it does in Resume.
    if (hasSession() && std::time(nullptr) >= expiresAt_) {
        Forget();
        return {kInvalidCredentials, "The session has expired."};
    }
    if (conn_.IsOpen() && (!tlsWanted_ || conn_.IsTls()) && !hasSession()) return {};
    if (hasSession() && conn_.IsOpen()) return {};
    return hasSession() ? Reconnect() : Open();
}

LdapResult DirectorySession::Reconnect()
{
    LdapResult r = Open();
    // The configuration is read again only after a failure, and adopted only when a port differs,
    // since otherwise the second attempt would repeat the first.
    if (!r.ok() && !config_.path.empty()) {
        // The server may have come back elsewhere (a restarted private server).
        if (auto fresh = LoadServerConfig(config_.path); fresh && (fresh->ldapPort != config_.ldapPort || fresh->ldapsPort != config_.ldapsPort)) {
            config_ = *fresh;
            r = Open();
        }
    }
    // Open leaves the connection anonymous, so the session must be bound again before any request
    // relies on its identity.
    if (!r.ok() || sessionDn_.empty()) return r;
    r = conn_.Bind(sessionDn_, secret_, false);
    if (!r.ok()) conn_.Close();
    return r;
}

// Must be called after userDn_, sessionDn_ and restricted_ are set, or the request goes out
// without the user's identity.
LdapControls DirectorySession::AsUser(const std::string& assertion) const
{
    LdapControls c;
    // A restricted session acts as itself: the user entry lets only unrestricted sessions
    // take the user's identity, so the directory refuses its changes on its own.
    if (!userDn_.empty() && !sessionDn_.empty() && !restricted_) c.proxyAuthzDn = userDn_;
    c.assertion = assertion;
    return c;
}

// `op` can run twice, so it must build its controls itself and must not consume what it captures.
// Any result other than a lost connection is returned as it is, and a second loss is returned to
// the caller.
template <typename Op>
LdapResult DirectorySession::WithReconnect(Op op)
{
    if (!conn_.IsOpen() || (tlsWanted_ && !conn_.IsTls())) {
        LdapResult r = hasSession() ? Reconnect() : Open();
        if (!r.ok()) return r;
    }
    LdapResult r = op();
    if (!Lost(r.code)) return r;
    LdapResult again = Reconnect();
    if (!again.ok()) return again;
    return op();
}

// tlsSticky_ is left alone on purpose of order: Resume calls this first and then opens, and a
// session object that has used TLS continues to do so.
void DirectorySession::Forget()
{
    contextId_.clear();
    sessionDn_.clear();
    secret_.clear();
    userDn_.clear();
    mailbox_.clear();
    restricted_ = false;
    expiresAt_ = 0;
    conn_.Close();
}

// Runs as three identities in turn: anonymous to find the user, the user to check the password and
// add the session entry, then the session entry itself. The fields are filled only after the last
// bind, so a failed login leaves no session.
LoginOutcome DirectorySession::LoginUser(const std::string& mailbox, const std::string& location,
                                         const std::string& password, const std::string& productVersion)
{
    Forget();
    LdapResult r = Open();
    if (!r.ok()) return {ReportedCode(r.code), r.message};

    std::vector<LdapEntry> users;
    std::string filter = "(&(objectClass=TESSAVONEUSER)(usermailboxnum=" + EscapeFilterValue(mailbox) +
                         ")(locationid=" + EscapeFilterValue(location) + "))";
    // A limit of 2 is enough to tell a unique user from an ambiguous one. Code 4 means the limit
    // was exceeded, which the count below handles as a failed login.
    r = conn_.Search(config_.suffix, 2, filter, {}, 2, {}, users);
    if (!r.ok() && r.code != 4) return {ReportedCode(r.code), r.message};
    // LDAP treats a bind with a DN and an empty password as anonymous, which may succeed, so an
    // empty password is refused before the bind.
    if (users.size() != 1 || password.empty()) return {kLoginFailed, "Login failed."};
    const std::string userDn = users.front().dn;

    r = conn_.Bind(userDn, password, true);
    if (!r.ok()) {
        conn_.Close();
        if (r.policyError == 1) return {kLoginFailed, "The account is locked."};
        if (r.policyError == 0) return {kLoginFailed, "The password has expired and no grace logins are left."};
        return {kLoginFailed, "Login failed."};
    }
    // A grace login or a required change still lets the user in, but with a restricted session
    // that cannot take the user's identity.
    bool expired = r.graceLeft >= 0 || r.policyError == 2;
    bool expiring = !expired && r.expiresIn >= 0;
    // Copied now because `r` is overwritten by the next search.
    int expiresIn = r.expiresIn;

    std::vector<LdapEntry> found;
    r = conn_.Search("cn=server," + config_.suffix, 0, "(objectClass=SERVERINFO)", {"minclientversion"}, 1, {}, found);
    std::string minimum = found.empty() ? std::string() : found.front().First("minclientversion");
    // Without a configured minimum every version passes; with "2.10" a client "2.9" is turned
    // away, before any session entry exists.
    if (!minimum.empty() && CompareVersions(productVersion, minimum) < 0) {
        conn_.Close();
        return {kVersionUnsupported, "This client version is not supported by the server."};
    }

    // The user's own sessions that have run out go, and beyond the number one user may hold
    // (`max_sessions`, the new one counted) those no process is connected as, oldest first;
    // a running designer's never. A few per login: the periodic clean-up takes the rest.
    std::vector<LdapEntry> sessions;
    conn_.Search("ou=sessions," + config_.suffix, 1,
                 "(&(objectClass=QUILLSESSION)(quillsessionuser=" + EscapeFilterValue(userDn) + "))",
                 {"quillsessionexpires"}, 0, {}, sessions);
    const long long now = std::time(nullptr);
    std::vector<OwnSession> own;
    std::size_t live = 0;
    for (const auto& e : sessions) {
        // Each starts as in use, so a session is spared unless the directory's answer shows
        // otherwise.
        own.push_back({e.dn, std::atoll(e.First("quillsessionexpires").c_str()), true});
        if (own.back().expires > now) ++live;
    }
    // Only the directory knows which are in use; without its answer every live one is.
    if (live + 1 > std::size_t(config_.maxSessions))
        if (auto inUse = SessionIdsInUse(conn_))
            for (auto& s : own) s.inUse = std::find(inUse->begin(), inUse->end(), SessionIdOf(s.dn)) != inUse->end();
    // The results are ignored: a session that cannot be deleted does not stop the login.
    for (const auto& dn : SessionsToEnd(own, now, config_.maxSessions, kLoginSessionDeletes)) conn_.Delete(dn, {});

    // Eight bytes give 16 digits; dropping one leaves 15, and with the letter the id has the 16
    // characters IsSessionId expects.
    const std::string sid = std::string(1, conn_.IsTls() ? kTlsSession : kPlainSession) + RandomHex(8).substr(1);
    // Widened before the multiplication so the product is not computed as int; 12 hours add 43200
    // seconds.
    long long expires = now + (long long)(config_.sessionHours) * 3600;
    std::string secret = RandomHex(kSecretBytes);
    std::string dn = SessionDn(sid, config_.suffix);
    std::vector<LdapMod> attrs = {
        {ModOp::Add, "objectClass", {"QUILLSESSION"}},
        {ModOp::Add, "quillsessionid", {sid}},
        {ModOp::Add, "userPassword", {secret}},
        {ModOp::Add, "quillsessionuser", {userDn}},
        {ModOp::Add, "quillsessionexpires", {std::to_string(expires)}},
        {ModOp::Add, "quillsessionrestricted", {expired ? "1" : "0"}},
        {ModOp::Add, "quillsessiontls", {conn_.IsTls() ? "1" : "0"}},
        // The directory adds only sessions under its session policy, which ends them at its
        // age limit whatever their expiry says and lets nobody renew their secret.
        {ModOp::Add, "pwdPolicySubentry", {"cn=sessions,ou=policies," + config_.suffix}},
    };
    // Only an unrestricted session may act as its user: the directory reads that here, in
    // the session entry itself, whatever number of sessions the user holds.
    if (!expired) attrs.push_back({ModOp::Add, "authzTo", {"dn:" + userDn}});
    // Still bound as the user here, so the entry is created with the user's own rights.
    r = conn_.Add(dn, attrs, {});
    if (!r.ok()) {
        conn_.Close();
        return {ReportedCode(r.code), "The session could not be opened: " + r.message};
    }
    // Proves that the secret works and leaves the connection in the state Reconnect would restore.
    r = conn_.Bind(dn, secret, false);
    if (!r.ok()) {
        conn_.Close();
        return {ReportedCode(r.code), r.message};
    }
    // Neither half contains a dot, so Resume can split at the first one.
    contextId_ = sid + "." + secret;
    sessionDn_ = dn;
    secret_ = secret;
    userDn_ = userDn;
    mailbox_ = mailbox;
    restricted_ = expired;
    expiresAt_ = expires;
    // The session is open in this case and the next; a nonzero code here is a notice to the
    // caller, not a failed login.
    if (expired) return {kPasswordExpired, "The password has expired and must be changed."};
    if (expiring) return {kPasswordExpiring, "The password expires in " + std::to_string(expiresIn) + " seconds."};
    return {};
}

LdapResult DirectorySession::Resume(const std::string& contextId)
{
    if (hasSession() && contextId == contextId_) return Connect();
    auto dot = contextId.find('.');
    std::string sid = dot == std::string::npos ? std::string() : contextId.substr(0, dot);
    std::string secret = dot == std::string::npos ? std::string() : contextId.substr(dot + 1);
    // Checked before the id becomes part of a DN and before the current session is dropped, so a
    // malformed ID leaves that session intact. A missing dot gives empty halves, which fail here.
    if (!IsSessionId(sid) || !IsHex(secret)) return {kInvalidCredentials, "The context ID is not valid."};

    Forget();
    // A session opened over TLS stays on TLS: the secret never goes out in plain text.
    if (sid[0] == kTlsSession) tlsSticky_ = true;
    LdapResult r = Open();
    if (!r.ok()) return r;
    // The entry is named by the id: nobody needs to find sessions before binding.
    const std::string dn = SessionDn(sid, config_.suffix);
    r = conn_.Bind(dn, secret, false);
    if (!r.ok()) return {kInvalidCredentials, "The session could not be resumed."};

    std::vector<LdapEntry> own;
    // Read as the session entry itself, because the user's DN is only learnt from this answer.
    r = conn_.Search(dn, 0, "(objectClass=*)",
                     {"quillsessionexpires", "quillsessionrestricted", "quillsessiontls", "quillsessionuser"}, 1, {}, own);
    if (!r.ok() || own.empty()) return {kInvalidCredentials, "The session could not be read."};
    const LdapEntry& s = own.front();
    expiresAt_ = std::atoll(s.First("quillsessionexpires").c_str());
    if (expiresAt_ <= std::time(nullptr)) {
        conn_.Close();
        return {kInvalidCredentials, "The session has expired."};
    }
    contextId_ = contextId;
    sessionDn_ = dn;
    secret_ = secret;
    userDn_ = s.First("quillsessionuser");
    restricted_ = s.First("quillsessionrestricted") == "1";
    std::vector<LdapEntry> user;
    // The identity fields had to be set first for AsUser. For an unrestricted session this is also
    // the first use of the user's identity, so a refusal shows now and the half-made session is
    // forgotten.
    r = conn_.Search(userDn_, 0, "(objectClass=*)", {"usermailboxnum"}, 1, AsUser(), user);
    if (!r.ok() || user.empty()) {
        Forget();
        return {kInvalidCredentials, "The session's user cannot be read."};
    }
    mailbox_ = user.front().First("usermailboxnum");
    return {};
}

// An empty ID counts as already closed. Any other session is resumed first, replacing the one held
// here, because the deletion needs its identity.
LdapResult DirectorySession::CloseSession(const std::string& contextId)
{
    if (contextId.empty()) return {};
    if (contextId != contextId_) {
        LdapResult r = Resume(contextId);
        if (!r.ok()) return r;
    }
    LdapResult r = WithReconnect([&] { return conn_.Delete(sessionDn_, AsUser()); });
    // Forgotten even when the deletion failed; the caller learns of that from the result.
    Forget();
    return r;
}

// The separate connection keeps the session's own bind untouched, while address, port and trust
// are chosen as in Open.
LdapResult DirectorySession::ChangePassword(const std::string& dn, const std::string& oldPassword,
                                            const std::string& newPassword)
{
    bool tls = tlsWanted_ || tlsSticky_;
    const std::string& host = address_.empty() ? config_.host : address_;
    LdapConnection own;
    LdapResult r = own.Open(host, tls ? TlsPort() : config_.ldapPort, tls, Trust());
    if (r.ok()) r = own.Bind(dn, oldPassword, true);
    if (!r.ok()) return r;
    LdapControls c;
    c.passwordPolicy = true;
    // Removing the old value and adding the new one is a single request, so both happen or neither
    // does, and it fails if the old password is no longer stored.
    return own.Modify(dn, {{ModOp::Delete, "userPassword", {oldPassword}}, {ModOp::Add, "userPassword", {newPassword}}}, c);
}

// Read afresh on each call, so a right granted or withdrawn takes effect at once. A failed read
// counts as no.
bool DirectorySession::MayChangeApplications()
{
    if (!hasSession() || restricted_) return false;
    LdapEntry user;
    if (!Read(userDn_, {"isadministrator", "tqmappid"}, user).ok()) return false;
    if (user.First("isadministrator") == "1") return true;
    const auto* apps = user.Find("tqmappid");
    return apps && std::find(apps->begin(), apps->end(), "32") != apps->end();
}

LdapResult DirectorySession::Search(const std::string& base, const std::string& filter,
                                    const std::vector<std::string>& attributes, int sizeLimit,
                                    const std::string& sortKey, std::vector<LdapEntry>& entries)
{
    // Outside the retried part, so the hook runs once even when the search is sent twice.
    if (beforeRead_) beforeRead_();
    return WithReconnect([&] {
        LdapControls c = AsUser();
        c.sortKey = sortKey;
        return conn_.Search(base, 2, filter, attributes, sizeLimit, c, entries);
    });
}

LdapResult DirectorySession::Read(const std::string& dn, const std::vector<std::string>& attributes, LdapEntry& entry)
{
    if (beforeRead_) beforeRead_();
    std::vector<LdapEntry> found;
    LdapResult r = WithReconnect([&] { return conn_.Search(dn, 0, "(objectClass=*)", attributes, 1, AsUser(), found); });
    // A successful search may return no entry; it becomes code 32 so callers test one result.
    // `entry` is changed only on success.
    if (r.ok() && found.empty()) return {32, "No such object"};
    if (r.ok()) entry = std::move(found.front());
    return r;
}

namespace {

// A static inside the function is built on first use, so the hook can be set before this file's
// own globals would exist.
std::function<void()>& EveryChangeHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void hooks::SetBeforeEveryChange(std::function<void()> hook) { EveryChangeHook() = std::move(hook); }

// The session's own hook replaces the process-wide one; they never both run.
void DirectorySession::BeforeChange()
{
    if (beforeChange_) beforeChange_();
    else if (EveryChangeHook()) EveryChangeHook()();
}

LdapResult DirectorySession::Add(const std::string& dn, const std::vector<LdapMod>& attributes)
{
    BeforeChange();
    return WithReconnect([&] { return conn_.Add(dn, attributes, AsUser()); });
}

// The assertion travels with the change, so the directory tests it and applies the modification as
// one step.
LdapResult DirectorySession::Modify(const std::string& dn, const std::vector<LdapMod>& mods,
                                    const std::string& assertion, bool passwordPolicy)
{
    BeforeChange();
    return WithReconnect([&] {
        LdapControls c = AsUser(assertion);
        c.passwordPolicy = passwordPolicy;
        return conn_.Modify(dn, mods, c);
    });
}

LdapResult DirectorySession::Delete(const std::string& dn, const std::string& assertion)
{
    BeforeChange();
    return WithReconnect([&] { return conn_.Delete(dn, AsUser(assertion)); });
}

}  // namespace quill::server
