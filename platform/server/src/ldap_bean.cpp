// "Tessavone.LDAPBean": the directory bean over a DirectorySession. Plain entries go to
// the directory as they are (their object class follows from the naming attributes);
// APPLICATION entries, media files and the password attribute run the server-side
// operations. Context IDs, passwords and secrets are never logged or put into errors.
#include <strings.h>

#include <algorithm>
#include <optional>

#include "applications.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "directory_strings.h"
#include "dn.h"
#include "error_list.h"
#include "escape.h"
#include "file_store.h"
#include "password_rules.h"
#include "server/codes.h"
#include "server/ldap_bean.h"
#include "server/server_config.h"
#include "server_backend.h"
#include "system_trust.h"

namespace quill::server {

namespace {

using com::Narrow;
using com::BstrView;

// The class of a plain entry, known from the attributes of its first RDN.
struct EntryKind {
    // Sent as the objectClass value when Add creates an entry of this kind.
    const char* objectClass;
    std::initializer_list<const char*> naming;
};
// KindOf takes the first row that matches, so a new row's place can matter as well as its content.
const EntryKind kKinds[] = {
    {"APPPROFILE", {"appprofid", "customerid", "appvernum"}},
    {"APPIMP", {"appimpid", "customerid", "appvernum", "impedappid", "impedcustid"}},
    {"APPRPL", {"rplid", "apprplid", "customerid", "appvernum"}},
    {"APPSERVICE", {"appid", "sysserviceid"}},
    {"MMFSRECORD", {"mmfsfileid", "mmfsrecid", "mmfsrectype"}},
    {"APPSERVICEPROFILE", {"appid", "customerid", "sysserviceid"}},
    {"RESTRICTIONPERMISSION", {"rplid"}},
    {"LOCALLANGUAGE", {"vpromptlangid", "customerid"}},
    {"NETWLOCATION", {"locationid"}},
};

// Brings attribute names from callers into the one form used for comparisons here: "CustomerID"
// becomes "customerid", and "UserID" becomes "uid". Entry attributes are looked up in lower case
// too, so a name that skips this step would not be found.
std::string Canonical(std::string name)
{
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name == "userid" ? "uid" : name;
}

// The whole string has to be a decimal number: "12" gives 12, while "" and "12a" give the
// fallback. The default of -1 lets callers treat missing and malformed numbers alike.
long ToLong(const std::string& s, long fallback = -1)
{
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && *end == 0 ? v : fallback;
}

// A name that reached the server with the replacement character lost text on its way (bytes
// that were not UTF-8, a lone surrogate): two different names would be stored as one.
bool NamesLostText(const std::vector<AttributeValues>& values)
{
    // Only appname values are examined. The three bytes are U+FFFD in UTF-8.
    for (const auto& av : values)
        if (Canonical(av.name) == "appname")
            for (const auto& v : av.values)
                if (v.find("\xEF\xBF\xBD") != std::string::npos) return true;
    return false;
}

// One object keeps its session, error list and result rows from call to call. Operations on
// entries start with Begin, which clears the errors and selects the session. Failures are both
// stored in errors_ for GetLastError and raised through com::ReportError. Search and LockEntry
// queue rows in results_, and GetNext hands them out one at a time.
class LdapBean final : public com::Object<ILDAPBean> {
public:
    // Has to succeed before session_ or store_ is dereferenced. SetSSL may have been called while
    // there was no session, so the remembered flag is handed over here each time.
    bool Configured()
    {
        if (!LoadBackend(session_, store_)) return false;
        session_->SetTls(tls_);
        return true;
    }

    // Creates an entry. An application, named by appid and customerid, goes through
    // ApplicationStore; any other name must match a row of kKinds and becomes a single directory
    // add.
    HRESULT Add(BSTR contextId, BSTR dn, BSTR attributeValues, BSTR* result) override
    {
        // Nothing else is written to the out parameter, so it is null however the call ends.
        if (result) *result = nullptr;
        HRESULT hr = Begin(contextId, true);
        if (FAILED(hr)) return hr;
        auto parsed = Parse(dn);
        std::vector<AttributeValues> values;
        if (!parsed || !ParseAttributeValues(Narrow(BstrView(attributeValues)), values))
            return Fail(kBadArgument, "The entry name or the values are malformed.");
        if (NamesLostText(values)) return Fail(kBadArgument, "The application name is not valid text.");
        if (parsed->FirstRdnHas({"appid", "customerid"})) {
            ApplicationStore apps(*session_, errors_, *store_);
            auto key = AppKeyOf(*parsed, "appid");
            if (!key) return Fail(kBadArgument, "The application name is malformed.");
            // A created application also returns E_FAIL, with kSuccessWithData as its code.
            // Callers must look at the code to tell it from a failure.
            return Finish(apps.Create(*key, values) ? long(kSuccessWithData) : 0L);
        }
        const EntryKind* kind = KindOf(*parsed);
        if (!kind) return Fail(kBadArgument, "Entries of this kind cannot be added.");
        std::vector<LdapMod> attrs = {{ModOp::Add, "objectClass", {kind->objectClass}}};
        // LDAP wants the values of an entry's RDN among its attributes, so they are copied from
        // the name.
        for (const auto& [type, value] : parsed->rdns.front()) attrs.push_back({ModOp::Add, type, {value}});
        for (auto& av : values) {
            std::string name = Canonical(av.name);
            // A name that attrs already holds is skipped. The RDN's value therefore wins over one
            // in the list, and a name repeated in the list keeps its first entry, because attrs
            // grows during the loop.
            bool naming = std::any_of(attrs.begin(), attrs.end(), [&](const LdapMod& m) { return m.attribute == name; });
            if (!naming) attrs.push_back({ModOp::Add, name, av.values});
        }
        LdapResult r = session_->Add(Narrow(BstrView(dn)), attrs);
        return r.ok() ? S_OK : FailLdap(r, "Add");
    }

    // Runs the whole search at once and queues one joined row for each entry. The columns follow
    // the order of the requested attributes.
    HRESULT Search(BSTR base, LONG scope, BSTR filter, BSTR attributes, SHORT, BSTR keyAttribute, LONG,
                   BSTR contextId) override
    {
        // The old rows go before anything can fail, so GetNext cannot return rows of an earlier
        // search after this one was refused.
        results_.clear();
        next_ = 0;
        HRESULT hr = Begin(contextId, false);
        if (FAILED(hr)) return hr;
        std::string b = Narrow(BstrView(base));
        if (b.empty()) b = session_->config().suffix;
        // The suffix itself is let through by comparing normalized forms. Any other base has to be
        // a name that ParseDn accepts for that suffix.
        if (NormalizeSuffix(b) != NormalizeSuffix(session_->config().suffix) && !ParseDn(b, session_->config().suffix))
            return Fail(kBadArgument, "The search base is outside the directory.");
        std::vector<std::string> names = ParseAttributeList(Narrow(BstrView(attributes)));
        std::string key = Canonical(Narrow(BstrView(keyAttribute)));
        std::vector<std::string> wanted;
        // LdapEntry::Find expects lower-case names, so the same canonical list serves both the
        // request and the lookup below.
        for (const auto& n : names) wanted.push_back(Canonical(n));
        std::vector<LdapEntry> entries;
        (void)scope;  // every caller asks for the subtree
        // "1.1" is LDAP's way to ask for no attributes; each entry found still gives a row, though
        // without columns. The page size is passed only with a key attribute, because a caller
        // needs the last key to continue after a full page.
        LdapResult r = session_->Search(b, Narrow(BstrView(filter)), wanted.empty() ? std::vector<std::string>{"1.1"} : wanted,
                                        key.empty() ? 0 : session_->config().pageSize, key, entries);
        for (const auto& e : entries) {
            std::vector<std::vector<std::string>> row;
            for (const auto& n : wanted) {
                const auto* v = e.Find(n);
                // A missing attribute leaves an empty column. Without it, the later columns of the
                // row would move to the left.
                row.push_back(v ? *v : std::vector<std::string>{});
            }
            // Rows are queued before the result code is examined, so the entries that came ahead
            // of a size limit can still be read with GetNext although Search returns E_FAIL.
            results_.push_back(JoinResult(row));
        }
        if (r.code == kSizeLimit) {
            // The record carries 2, as for an expiring password in Login; the plain failures
            // recorded by this class carry 1.
            errors_.push_back({kSizeLimit, 2, "", "More entries follow; search again after the last key.", ""});
            com::ReportError(E_FAIL, kSizeLimit, "Size limit exceeded", "LDAPBean");
            return E_FAIL;
        }
        return r.ok() ? S_OK : FailLdap(r, "Search");
    }

    // The end of the rows is S_OK with a null entry, not an error. The error list is left alone,
    // so it can still be read after the rows were fetched.
    HRESULT GetNext(BSTR* entry) override
    {
        if (!entry) return E_POINTER;
        *entry = nullptr;
        if (next_ < results_.size()) *entry = com::AllocBstr(std::string_view(results_[next_++]));
        return S_OK;
    }

    // Picks the kind of change in a fixed order: password, application, media file copy, record
    // copy, profile, and last a plain replace of attributes. The special forms must be tested
    // first, since the plain path would send their control values to the directory as attributes.
    HRESULT Modify(BSTR dn, BSTR attributeValues, BSTR contextId) override
    {
        std::string text = Narrow(BstrView(attributeValues));
        // The password change carries "new~{mv}~old" and may run in a restricted session.
        bool passwordChange = text.rfind("usermailboxpsswd~{value}~", 0) == 0;
        // The text is read before Begin because its prefix decides whether this counts as an
        // ordinary write, which a restricted session may not make.
        HRESULT hr = Begin(contextId, !passwordChange);
        if (FAILED(hr)) return hr;
        if (passwordChange) return ChangePassword(dn, text);
        auto parsed = Parse(dn);
        std::vector<AttributeValues> values;
        if (!parsed || !ParseAttributeValues(text, values)) return Fail(kBadArgument, "The entry name or the values are malformed.");
        if (NamesLostText(values)) return Fail(kBadArgument, "The application name is not valid text.");
        if (parsed->FirstRdnHas({"appid", "customerid"})) {
            ApplicationStore apps(*session_, errors_, *store_);
            auto key = AppKeyOf(*parsed, "appid");
            if (!key) return Fail(kBadArgument, "The application name is malformed.");
            // Follows the same convention as Add: a successful commit is E_FAIL with
            // kSuccessWithData.
            return Finish(apps.Commit(*key, values) ? long(kSuccessWithData) : 0L);
        }
        // Media: a file copy names the source as mmfsfileid=..,appprofid=..,appvernum=..;
        // a record copy carries its target in destmmfsfileid and destmmfsrecid.
        auto value = [&](const char* name) {
            // Returns the first value of the first attribute with that name that has values. An
            // absent attribute and an empty value both come back as "", so the tests below treat
            // them alike.
            for (const auto& av : values)
                if (Canonical(av.name) == name && !av.values.empty()) return av.values.front();
            return std::string();
        };
        // A name of three RDNs led by mmfsfileid is a file copy even without a target, which is
        // refused further down. A record name without destmmfsfileid is no copy and falls through
        // to the plain change.
        bool mediaFileCopy = parsed->rdns.size() == 3 && parsed->FirstRdnHas({"mmfsfileid"});
        bool recordCopy = parsed->FirstRdnHas({"mmfsfileid", "mmfsrecid", "mmfsrectype"}) && !value("destmmfsfileid").empty();
        // The store has no rights of its own: a copy may write where the directory would
        // refuse (over a record that exists), so it asks what the directory would answer.
        if ((mediaFileCopy || recordCopy) && !session_->MayChangeApplications())
            return Fail(kInsufficientAccess, "Only an administrator may copy media.");
        if (mediaFileCopy) {
            ApplicationStore apps(*session_, errors_, *store_);
            std::string from = value("mmfsfileid"), to = value("destmmfsfileid");
            // The source in the value list has precedence; the file ID in the entry name serves
            // only when the list gives none.
            if (from.empty()) from = parsed->Value("mmfsfileid").value_or("");
            if (to.empty()) return Fail(kBadArgument, "The media file copy names no target.");
            // On failure Finish(0) raises the first error found in errors_, or a general one if
            // there is none.
            return apps.CopyMediaFile(from, to) ? S_OK : Finish(0);
        }
        if (recordCopy) {
            ApplicationStore apps(*session_, errors_, *store_);
            // The record number follows the same precedence, list before name. Text that is not a
            // number reaches CopyRecord as -1.
            long fromId = ToLong(value("mmfsrecid").empty() ? parsed->Value("mmfsrecid").value_or("") : value("mmfsrecid"));
            bool move = value("mmfsoperationtype") == "1";
            return apps.CopyRecord(parsed->Value("mmfsfileid").value_or(""), fromId, value("destmmfsfileid"),
                                   ToLong(value("destmmfsrecid")), move)
                       ? S_OK
                       : Finish(0);
        }
        std::vector<LdapMod> mods;
        // Each listed attribute is replaced as a whole, not added to. By the LDAP rules, a replace
        // without values removes the attribute.
        for (auto& av : values) mods.push_back({ModOp::Replace, Canonical(av.name), av.values});
        // Profiles take their own path because their modification count has to change together
        // with the values.
        if (parsed->FirstRdnHas({"appprofid", "customerid", "appvernum"})) return ModifyProfile(Narrow(BstrView(dn)), mods);
        LdapResult r = session_->Modify(Narrow(BstrView(dn)), mods);
        return r.ok() ? S_OK : FailLdap(r, "Modify");
    }

    // Removes an entry. Applications are handed to MarkDeleted instead of being deleted from the
    // directory here.
    HRESULT Delete(BSTR dn, BSTR contextId) override
    {
        HRESULT hr = Begin(contextId, true);
        if (FAILED(hr)) return hr;
        auto parsed = Parse(dn);
        if (!parsed) return Fail(kBadArgument, "The entry name is malformed.");
        if (parsed->FirstRdnHas({"appid", "customerid"})) {
            ApplicationStore apps(*session_, errors_, *store_);
            auto key = AppKeyOf(*parsed, "appid");
            if (!key) return Fail(kBadArgument, "The application name is malformed.");
            return apps.MarkDeleted(*key) ? S_OK : Finish(0);
        }
        // The directory goes first, so when it refuses, the stored files stay untouched. For a
        // record with mmfsfileid=5 and mmfsrecid=12, the tree removed afterwards is "5/R12".
        LdapResult r = session_->Delete(Narrow(BstrView(dn)));
        if (!r.ok()) return FailLdap(r, "Delete");
        // A media record takes its stored data with it.
        if (parsed->FirstRdnHas({"mmfsfileid", "mmfsrecid", "mmfsrectype"}))
            store_->RemoveTree(parsed->Value("mmfsfileid").value_or("") + "/R" + parsed->Value("mmfsrecid").value_or(""));
        return S_OK;
    }

    // Having no session is not an error: the call succeeds and the ID stays null.
    HRESULT GetContextID(BSTR* contextId) override
    {
        if (!contextId) return E_POINTER;
        *contextId = nullptr;
        if (!session_ || !session_->hasSession()) return S_OK;
        *contextId = com::AllocBstr(std::string_view(session_->contextId()));
        return S_OK;
    }

    // Does not go through Begin, so the context is not resumed first and the restricted check does
    // not apply: a session with an expired password can be closed too.
    HRESULT CloseContext(BSTR contextId) override
    {
        errors_.clear();
        if (!Configured()) return Fail(kNotConnected, "No server is configured.");
        LdapResult r = session_->CloseSession(Narrow(BstrView(contextId)));
        return r.ok() ? S_OK : FailLdap(r, "CloseContext");
    }

    // The list belongs to the latest operation. Begin, CloseContext and Login clear it, so it has
    // to be fetched before the next of them.
    HRESULT GetLastError(ILDAPErrorList** errors) override
    {
        if (!errors) return E_POINTER;
        *errors = MakeErrorList(errors_);
        return S_OK;
    }

    // Kind 1 unlocks; every other value locks. An unlock answers S_OK, but a lock has data to
    // return: its paths become the only row for GetNext, and the call ends in E_FAIL with
    // kSuccessWithData.
    HRESULT LockEntry(BSTR, LONG, LONG customerId, LONG applicationId, BSTR filterText, LONG kind,
                      BSTR contextId) override
    {
        results_.clear();
        next_ = 0;
        HRESULT hr = Begin(contextId, true);
        if (FAILED(hr)) return hr;
        ApplicationStore apps(*session_, errors_, *store_);
        // The customer comes first in AppKey, as in AppKeyOf; both are numbers, so the compiler
        // would not notice a swap.
        AppKey key{customerId, applicationId};
        if (kind == 1) return apps.Unlock(key, Narrow(BstrView(filterText))) ? S_OK : Finish(0);
        std::string paths;
        bool ok = apps.Lock(key, Narrow(BstrView(filterText)), paths);
        if (ok) results_.push_back(paths);
        return Finish(ok ? long(kSuccessWithData) : 0L);
    }

    // Takes effect on a present session at once and is remembered for Configured to apply later.
    HRESULT SetSSL(LONG on) override
    {
        tls_ = on != 0;
        if (session_) session_->SetTls(tls_);
        return S_OK;
    }

    // Sets the server address and trust, then takes one of three ways: a context ID resumes that
    // session, an empty user and password connect anonymously, and anything else is a login with a
    // password. The trust comes first because each way may open a connection.
    HRESULT Login(LONG, BSTR serverAddress, LONG, LONG sslPort, BSTR certFolder, BSTR, BSTR userId, BSTR locationId,
                  BSTR password, BSTR contextId, LONG, BSTR productVersion, BSTR) override
    {
        errors_.clear();
        if (!Configured()) return Fail(kNotConnected, "No server is configured on this machine.");
        const std::string address = Narrow(BstrView(serverAddress));
        session_->SetServerAddress(address);
        // TLS goes to the system's own port and, when the login names the system's
        // certificate folder, trusts exactly the certificate accepted for that system.
        const int port = sslPort > 0 && sslPort <= 65535 ? int(sslPort) : 0;
        // A port outside 1 to 65535, such as 0 or 70000, has become 0 by now.
        const std::string folder = Narrow(BstrView(certFolder));
        if (folder.empty()) {
            // Without a folder, the configured CA file is the anchor, and nullopt is remembered
            // for this address instead of a system's trust.
            session_->SetTrust(TlsTrust{session_->config().caFile, {}, {}}, port);
            RememberLoginTrust(address, std::nullopt);
        } else {
            RememberedTrust system{LoadSystemTrust(folder), port};
            session_->SetTrust(system.trust, port);
            RememberLoginTrust(address, system);
        }
        std::string context = Narrow(BstrView(contextId));
        std::string user = Narrow(BstrView(userId));
        if (!context.empty()) {
            LdapResult r = session_->Resume(context);
            if (!r.ok()) return FailLdap(r, "Login");
            // The names are compared without regard to case, and an empty user name skips the
            // test. On a mismatch the session is forgotten before the refusal, so that this object
            // does not go on with another user's session.
            if (!user.empty() && strcasecmp(user.c_str(), session_->mailbox().c_str()) != 0) {
                session_->Forget();
                return Fail(kLoginFailed, "The session belongs to another user.");
            }
            return S_OK;
        }
        std::string pw = Narrow(BstrView(password));
        // Both have to be empty for an anonymous connection. A user without a password, or a
        // password without a user, is left to LoginUser to judge.
        if (user.empty() && pw.empty()) {
            session_->Forget();
            LdapResult r = session_->Connect();
            return r.ok() ? S_OK : FailLdap(r, "Login");
        }
        LoginOutcome o = session_->LoginUser(user, Narrow(BstrView(locationId)), pw, Narrow(BstrView(productVersion)));
        if (o.code == 0) return S_OK;
        // Every nonzero code ends in E_FAIL, kPasswordExpiring included; the 2 in its record sets
        // it apart from a refused login.
        errors_.push_back({o.code, o.code == kPasswordExpiring ? 2 : 1, "", o.text, ""});
        com::ReportError(E_FAIL, o.code, o.text, "LDAPBean");
        return E_FAIL;
    }

private:
    // Clears the error list and makes `contextId` current (anonymous when empty).
    HRESULT Begin(BSTR contextId, bool writes)
    {
        errors_.clear();
        if (!Configured()) return Fail(kNotConnected, "No server is configured on this machine.");
        std::string context = Narrow(BstrView(contextId));
        // Without a context ID the call is anonymous. An earlier session is dropped first, so that
        // the call does not run with that user's rights.
        if (context.empty()) {
            if (session_->hasSession()) session_->Forget();
            LdapResult r = session_->Connect();
            return r.ok() ? S_OK : FailLdap(r, "Connect");
        }
        LdapResult r = session_->Resume(context);
        if (!r.ok()) return FailLdap(r, "Session");
        // The state is known only once the session was resumed, so this test comes last. Search
        // and the password change pass false for writes and get through.
        if (writes && session_->restricted())
            return Fail(kPasswordExpired, "The password has expired; only a password change is allowed.");
        return S_OK;
    }

    // Dereferences session_, so it may be called only after Begin has succeeded.
    std::optional<ParsedDn> Parse(BSTR dn) const { return ParseDn(Narrow(BstrView(dn)), session_->config().suffix); }

    // Both numbers have to be present and not negative: appid=12 with customerid=0 gives AppKey{0,
    // 12}, while appid=x turns into -1 and gives nullopt.
    static std::optional<AppKey> AppKeyOf(const ParsedDn& dn, const char* idName)
    {
        long id = ToLong(dn.Value(idName).value_or(""));
        long customer = ToLong(dn.Value("customerid").value_or(""));
        if (id < 0 || customer < 0) return std::nullopt;
        return AppKey{customer, id};
    }

    // Only names of a single RDN can match. Null means that Add must refuse the entry, because no
    // object class is known for it.
    static const EntryKind* KindOf(const ParsedDn& dn)
    {
        for (const auto& k : kKinds)
            if (dn.rdns.size() == 1 && dn.FirstRdnHas(k.naming)) return &k;
        return nullptr;
    }

    // Profiles count their modifications; the count moves only with the change itself.
    HRESULT ModifyProfile(const std::string& dn, std::vector<LdapMod> mods)
    {
        // The caller's modnum is dropped because the next count is worked out here. The naming
        // attribute appvernum goes too, since an LDAP modify may not change the RDN.
        std::erase_if(mods, [](const LdapMod& m) { return m.attribute == "modnum" || m.attribute == "appvernum"; });
        // Each round reads the count afresh and makes the change conditional on it. If another
        // writer came in between, the condition fails and nothing is changed, so the round can be
        // repeated.
        for (int attempt = 0; attempt < 3; ++attempt) {
            LdapEntry e;
            LdapResult r = session_->Read(dn, {"modnum"}, e);
            if (!r.ok()) return FailLdap(r, "Modify");
            std::string modnum = e.First("modnum");
            auto all = mods;
            // A count of "7" is written as "8" under the condition (modnum=7). With no count yet,
            // "1" is written on condition that there is still none. The original mods are copied
            // for each round, so that only one modnum is ever in the list.
            all.push_back({ModOp::Replace, "modnum", {std::to_string(ToLong(modnum, 0) + 1)}});
            r = session_->Modify(dn, all, modnum.empty() ? "(!(modnum=*))" : "(modnum=" + EscapeFilterValue(modnum) + ")");
            if (r.ok()) return S_OK;
            // This code alone leads to another round; any other failure ends the call at once.
            if (r.code != 122) return FailLdap(r, "Modify");
        }
        return Fail(kBusy, "The profile keeps changing; try again.");
    }

    // Takes the new password up to the first separator and the old one after it. The new password
    // therefore cannot contain the separator, while the old one can.
    HRESULT ChangePassword(BSTR dn, const std::string& text)
    {
        std::string value = text.substr(std::string("usermailboxpsswd~{value}~").size());
        auto sep = value.find(kMultiSep);
        if (sep == std::string::npos) return Fail(kBadArgument, "The password change needs the old password.");
        std::string fresh = value.substr(0, sep), old = value.substr(sep + kMultiSep.size());
        // The local rule runs before the directory is asked. A nonzero result is itself the code
        // to report.
        if (long rule = TrivialPasswordCode(fresh, session_->mailbox()))
            return Fail(rule, "A trivial password was entered.");
        LdapResult r = session_->ChangePassword(Narrow(BstrView(dn)), old, fresh);
        if (!r.ok()) {
            // These are the password policy errors that LdapConnection::Finish reads from the
            // server's answer. When the server names none, the value is -1 and the general LDAP
            // error is reported.
            switch (r.policyError) {
            case 8: return Fail(kPasswordReused, "A previous password cannot be re-used.");
            case 6: return Fail(kPasswordTooShort, "The new password is too short.");
            case 5: return Fail(kPasswordTrivial, "The new password is of insufficient quality.");
            default: return FailLdap(r, "Change password");
            }
        }
        // A session opened with the expired password has done its only job.
        if (session_->restricted()) session_->CloseSession(session_->contextId());
        // The result of closing the session is not examined, because the password has already been
        // changed.
        return S_OK;
    }

    // Ends the calls that were handed to ApplicationStore, and always returns E_FAIL.
    HRESULT Finish(long code)
    {
        // No record is added for this code, since it marks a success.
        if (code == kSuccessWithData) {
            com::ReportError(E_FAIL, kSuccessWithData, "Done", "LDAPBean");
            return E_FAIL;  // the server's convention: success with values is a failure 60775
        }
        // Guarantees at least one record, which front() below relies on.
        if (errors_.empty()) errors_.push_back({kUnwillingToPerform, 1, "", "The operation failed.", ""});
        com::ReportError(E_FAIL, errors_.front().code, errors_.front().text1, "LDAPBean");
        return E_FAIL;
    }

    // Stores and raises the same code and text, so that GetLastError and the COM error agree.
    HRESULT Fail(long code, const std::string& text)
    {
        errors_.push_back({code, 1, "", text, ""});
        com::ReportError(E_FAIL, code, text, "LDAPBean");
        return E_FAIL;
    }

    // Translates a directory result into the server's code. The stored text names the failed step,
    // as in "Delete failed: ...", while the raised COM error carries the bare message.
    HRESULT FailLdap(const LdapResult& r, const std::string& what)
    {
        long code = ReportedCode(r.code);
        // A full database shows as an "other" error of a failed store from the directory.
        if (r.code == 80 && (r.message.find("store failed") != std::string::npos ||
                             r.message.find("commit failed") != std::string::npos))
            code = kDatabaseFull;
        // A refused certificate's reason is what the administrator reads, as it stands.
        errors_.push_back({code, 1, "", code == kCertificateRefused ? r.message : what + " failed: " + r.message, ""});
        com::ReportError(E_FAIL, code, r.message, "LDAPBean");
        return E_FAIL;
    }

    // This and store_ stay empty until Configured has succeeded for the first time.
    std::optional<DirectorySession> session_;
    std::optional<FileStore> store_;
    ErrorRecords errors_;
    // Rows waiting for GetNext; each new Search or LockEntry discards them.
    std::vector<std::string> results_;
    // Index of the next row to hand out. It has to go back to 0 whenever results_ is cleared.
    std::size_t next_ = 0;
    // Kept apart from the session, so that it can be set before one exists.
    bool tls_ = false;
};

}  // namespace

// Nothing here keeps a pointer to the new object, so its lifetime is in the hands of whoever
// receives it.
ILDAPBean* CreateLdapBean() { return new LdapBean; }

}  // namespace quill::server
