// The login protocol: anonymous check, location, SSL, the user login with the server's
// password codes, the context ID, the rights check and the password encoding.
#include "cserverconnection.h"

#include "cloginapp.h"
#include "formatted.h"
#include "ldapvalues.h"
#include "pwdchgdialog.h"
#include "resource.h"

#include <com/bstr.h>
#include <com/errorinfo.h>

#include <cstring>

using quill::com::Bstr;
using quill::com::ComPtr;
using quill::com::Narrow;
using quill::com::Widen;

namespace {

// Codes looked for in the bean's error list. Login reacts to expiring, expired, failed,
// unsupported and refused certificate; ChangePassword reacts to the other five, which let the user
// try another password.
constexpr long kPasswordExpiring = 36110;
constexpr long kPasswordExpired = 54734;
constexpr long kLoginFailed = 54732;
constexpr long kVersionUnsupported = 60687;
constexpr long kPasswordReused = 54742;
constexpr long kPasswordTooShort = 54740;
constexpr long kPasswordTrivial = 54736;
constexpr long kPasswordRepeats = 54737;
constexpr long kPasswordSequence = 54738;
constexpr long kCertificateRefused = 60803;

// `size` counts the terminator and must be at least 1: with size 8, a text of 10 bytes is cut to 7
// and a zero.
void CopyCut(char* target, std::size_t size, const std::string& text) {
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), n);
    target[n] = 0;
}

std::string LoadText(UINT id) {
    char text[512] = {};
    LoadString(AfxGetResourceHandle(), id, text, sizeof text);
    return text;
}

}  // namespace

// Contacts nothing yet; Initialize, Connect and Login have to follow in that order. A locationId
// given here spares Login the lookup by name.
CServerConnection::CServerConnection(const CSystemInfo& system, const CLoginData& login, const std::string& locationId)
    : ras_(std::make_unique<CRAS>()), system_(system), login_(login), locationId_(locationId) {}

CServerConnection::~CServerConnection() {
    // Interfaces must be released before CoUninitialize, so the bean goes here and not with the
    // other members after the body.
    bean_.reset();
    ras_.reset();
    WipeSecret(encodedPassword_);
    for (char16_t& c : contextId_) c = 0;
    // Balances only a CoInitializeEx that succeeded; an unmatched call would take COM away from
    // other users of the thread.
    if (comInitialised_) CoUninitialize();
}

// Adds the reason in certificateProblem_ when one is known, below the general sentence.
std::string CServerConnection::SslFailure() const {
    const char* failed = "SSL connection could not be established.";
    return certificateProblem_.empty() ? failed : std::string(failed) + "\n\n" + certificateProblem_;
}

// With `log` false the text is kept only for the caller to show, as where the details are logged
// separately.
void CServerConnection::SetError(const std::string& text, bool log) {
    lastErrorText_ = text;
    if (log) CLoginApp::Log(text);
}

// The setting belongs to the current bean, so it has to be made again after each CreateLDAPBean.
// False without a bean.
bool CServerConnection::SetSSL(bool on) { return bean_ && SUCCEEDED(bean_->SetSSL(on ? 1 : 0)); }

// ---- initialisation and connection ----------------------------------------------------------

bool CServerConnection::Initialize() {
    lastErrorText_.clear();
    if (initialised_) return true;
    // Flag 0 asks for the multithreaded apartment. A thread that already has it answers S_FALSE,
    // which counts as success and also needs a CoUninitialize, hence the flag set below.
    HRESULT hr = CoInitializeEx(nullptr, 0);
    if (FAILED(hr)) {
        SetError(Formatted("Could not initialize COM libraries, hr= %x", static_cast<unsigned>(hr)), true);
        return false;
    }
    comInitialised_ = true;
    // Security is set once per process, so it is tried only when this call was the first to start
    // COM on the thread.
    if (hr == S_OK) {
        hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, 1, 2, nullptr, 0, nullptr);
        if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) {
            SetError(Formatted("Could not set COM security level, hr= %x", static_cast<unsigned>(hr)), true);
            return false;
        }
    }
    if (!CreateLDAPBean()) return false;
    initialised_ = true;
    return true;
}

// Also called by Login to replace the bean. The old one is released first, so its SSL setting is
// lost and a failure leaves bean_ null.
bool CServerConnection::CreateLDAPBean() {
    CLoginApp::Log("Creating LDAP Bean object");
    bean_.reset();
    try {
        CLSID clsid{};
        // The class is found through its registered name at run time, so a component that is not
        // registered fails here and not when the program loads.
        if (FAILED(CLSIDFromProgID(kLdapBeanProgId, &clsid))) {
            SetError("Could not retrieve LDAP COM class ID", true);
            return false;
        }
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ILDAPBean::iid, bean_.put_void())) || !bean_) {
            SetError("Could not create LDAP COM object. Please re-install Quillmaker.", true);
            return false;
        }
    } catch (...) {
        CLoginApp::Log("Exception occurred while creating LDAP Bean object");
        return false;
    }
    CLoginApp::Log("Created LDAP Bean object");
    return true;
}

// Dials only for a dial-up system. Otherwise it just marks the connection as ready, and the server
// is first contacted in Login.
bool CServerConnection::Connect() {
    lastErrorCode_ = S_OK;
    lastErrorText_.clear();
    if (connected_) return true;
    if (system_.connectionType == CSystemInfo::kDialUp) {
        CLoginApp::Log("Starting PPP connection...");
        if (!ras_->Initialize() || !ras_->Dial(system_.dialUpEntry, system_.dialUpUserName, system_.dialUpPassword)) {
            std::string format = LoadText(IDS_DIALUP_ERROR);
            std::string text = ras_->GetLatestErrorText();
            std::size_t at = format.find("%s");
            // The reason replaces the placeholder, or follows the text when the string has none.
            lastErrorText_ = at == std::string::npos ? format + text : format.replace(at, 2, text);
            DWORD code = ras_->GetRetCode();
            // Packs a Windows error code into an HRESULT: 691 (0x2B3) becomes 0x800702B3. A code
            // of 0 stays 0.
            lastErrorCode_ = code > 0 ? static_cast<HRESULT>(0x80070000u | (code & 0xFFFFu)) : static_cast<HRESULT>(code);
            return false;
        }
    }
    connected_ = true;
    return true;
}

// ---- errors ---------------------------------------------------------------------------------

void CServerConnection::CollectLDAPErrors(const char* module) {
    errors_.clear();
    if (!bean_) return;
    ComPtr<ILDAPErrorList> list;
    if (FAILED(bean_->GetLastError(list.put())) || !list) return;
    LONG count = 0;
    list->GetCount(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILDAPErrorItem> item;
        // An entry that cannot be read is skipped; the others keep their positions as keys, so the
        // keys may have gaps.
        if (FAILED(list->GetItem(i, item.put())) || !item) continue;
        LONG code = 0, level = 0;
        Bstr attribute, text1, text2;
        item->GetCode(&code);
        item->GetLevel(&level);
        item->GetAttribute(attribute.put());
        item->GetText1(text1.put());
        item->GetText2(text2.put());
        LDAPErrorRecord record;
        record.code = code;
        record.level = level;
        // The record has fixed-size fields, so long texts are cut here, and the log shows them cut
        // too.
        CopyCut(record.attribute, sizeof record.attribute, attribute.utf8());
        CopyCut(record.text1, sizeof record.text1, text1.utf8());
        CopyCut(record.text2, sizeof record.text2, text2.utf8());
        if (module)
            CLoginApp::LogF("Module: %s Code: %d, Level:%d, Attribute:%s, Text1:%s, Text2:%s.", module,
                            static_cast<int>(code), static_cast<int>(level), record.attribute, record.text1, record.text2);
        else
            CLoginApp::LogF("LDAP COM Error: Code: %d, Level:%d, Attribute:%s, Text1:%s, Text2:%s.", static_cast<int>(code),
                            static_cast<int>(level), record.attribute, record.text1, record.text2);
        errors_[static_cast<int>(i)] = record;
    }
}

// Searches what CollectLDAPErrors stored last and does not ask the bean.
bool CServerConnection::HasLDAPError(long code) const {
    for (const auto& [index, record] : errors_)
        if (record.code == code) return true;
    return false;
}

void CServerConnection::CollectWXVError(const char* module) {
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's error object and clears it, so it can be read only once
    // per failure. Without one it returns S_FALSE.
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return;
    Bstr description;
    info->GetDescription(description.put());
    std::string text = description.utf8();
    if (text.empty()) return;
    // The description is split at the first #: "12#Refused" is logged as code 12 and text Refused.
    // Without a # all of it is the code.
    std::size_t hash = text.find('#');
    std::string code = hash == std::string::npos ? text : text.substr(0, hash);
    std::string rest = hash == std::string::npos ? std::string() : text.substr(hash + 1);
    if (module) CLoginApp::LogF("Module: %s Code: %s, Text:%s\n", module, code.c_str(), rest.c_str());
    else CLoginApp::LogF("WXV COM Error: Code: %s, Text:%s\n", code.c_str(), rest.c_str());
}

// Reads the first row of the Search just made: -1 when fetching failed, 0 when there is no row, 1
// with `entry` filled. In the first two cases `entry` is left alone, which ChangePassword relies
// on.
int CServerConnection::FirstEntry(std::string& entry) {
    Bstr row;
    if (FAILED(bean_->GetNext(row.put()))) return -1;
    if (!row.get()) return 0;
    entry = row.utf8();
    return 1;
}

// ---- values fetched once ----------------------------------------------------------------------

bool CServerConnection::GetLDAPSuffix() {
    // The suffix comes from a second COM object, the configuration wizard, which must be connected
    // to the server before it can be asked. The bean's logins and searches all need it.
    CLoginApp::Log("CServerConnection::GetLDAPSuffix");
    ComPtr<IWXVConfigWizard> wizard;
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(kConfigWizardProgId, &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IWXVConfigWizard::iid, wizard.put_void());
    if (FAILED(hr) || !wizard) {
        SetError(Formatted("CWXV::GetLdapSuffix - config wiz client could not be instantiated, hr=%x\n", static_cast<unsigned>(hr)), true);
        return false;
    }
    if (clientId_.empty()) clientId_ = Widen(std::to_string(32));
    if (FAILED(wizard->Connect(Bstr(""), Bstr(clientId_), Bstr(system_.serverAddress)))) {
        // The error object is read at once, before another COM call can replace it.
        CollectWXVError("CWXV::GetLdapSuffix");
        SetError("Could not connect to WXV server.", false);
        CLoginApp::Log("CWXV::GetLdapSuffix - config wiz client failed to connect to server");
        return false;
    }
    Bstr suffix;
    if (FAILED(wizard->GetLdapSuffix(suffix.put()))) {
        CollectWXVError("CWXV::GetLdapSuffix");
        SetError("Failed to retrieve LDAP suffix.  Check log file.", false);
        return false;
    }
    // Copied, because the Bstr is gone when the method returns.
    ldapSuffix_ = std::u16string(suffix.view());
    return true;
}

bool CServerConnection::GetQuillmakerVersion() {
    CLoginApp::Log("CServerConnection::GetQuillmakerVersion");
    std::string version;
    if (!CLoginApp::GetQuillmakerVersion(version)) {
        SetError("Could not read Quillmaker version.", true);
        // Added after SetError, so the longer explanation reaches the user while the log has the
        // short text.
        lastErrorText_ += "\n\n" + CLoginApp::MissingProgramValue("Quillmaker Version");
        return false;
    }
    productVersion_ = Widen(version);
    CLoginApp::Log("CServerConnection::GetQuillmakerVersion. Successfully got Quillmaker version.");
    return true;
}

bool CServerConnection::GetClientIP() {
    CLoginApp::Log("CServerConnection::GetClientIP");
    std::string address;
    // Passing the server gives the local address that faces it, which matters on a machine with
    // several.
    if (!CLoginApp::GetClientIP(address, system_.serverAddress)) {
        SetError("Could not get client IP address.", true);
        return false;
    }
    clientAddress_ = Widen(address);
    CLoginApp::Log("CServerConnection::GetClientIP. Successfully got client IP address.");
    return true;
}

// ---- the login --------------------------------------------------------------------------------

bool CServerConnection::LoginSucceededWithWarning() {
    // The warning counts only when it is the whole answer and the session it speaks of exists.
    if (!HasLDAPError(kPasswordExpiring)) return false;
    // A list of 36110 alone can pass; 36110 together with 54732 cannot, since the login then
    // failed for another reason.
    for (const auto& [index, record] : errors_)
        if (record.code != kPasswordExpiring) return false;
    Bstr context;
    return SUCCEEDED(bean_->GetContextID(context.put())) && !context.empty();
}

// Needs Initialize and Connect first, and returns at once when already logged in. loggedIn_ is set
// as the very last step, so once the user login has started, an earlier return ends the session.
bool CServerConnection::Login() {
    CLoginApp::Log("CServerConnection::Login");
    lastErrorCode_ = S_OK;
    lastErrorText_.clear();
    if (!initialised_) {
        SetError("Initialization is incomplete.", false);
        return false;
    }
    if (loggedIn_) return true;
    if (!connected_) {
        SetError(LoadText(IDS_NOT_CONNECTED), false);
        lastErrorCode_ = E_FAIL;
        return false;
    }
    // These three values are kept in members, so a second try after a failed login does not fetch
    // them again.
    if (ldapSuffix_.empty() && !GetLDAPSuffix()) return false;
    if (productVersion_.empty() && !GetQuillmakerVersion()) return false;
    if (clientAddress_.empty() && !GetClientIP()) return false;
    CLoginApp::RememberServer(system_.serverAddress);

    CLoginApp::Log("Start anonymous login.");
    Bstr server(system_.serverAddress), suffix(ldapSuffix_), version(productVersion_), client(clientAddress_);
    // Signs in without user or password, on the standard LDAP ports. It shows that the server
    // answers, and it gives the bean the connection that QueryLocationID searches through below.
    if (FAILED(bean_->Login(1, server, 389, 636, Bstr(""), suffix, Bstr(""), Bstr("2"), Bstr(""), nullptr, 1, version, client))) {
        CollectLDAPErrors();
        SetError(Formatted("Could not connect to  LDAP server %s at %s", system_.name.c_str(), system_.serverAddress.c_str()), true);
        return false;
    }

    // An ID given to the constructor wins; without one, an empty location name means "2", and any
    // other name is looked up.
    if (locationId_.empty()) {
        if (login_.GetLocationName().empty()) {
            locationId_ = "2";
        } else {
            CLoginApp::Log("Retrieve location ID.");
            if (!QueryLocationID()) {
                SetError(Formatted("Could not determine a location ID from Location: %s.", login_.GetLocationName().c_str()), true);
                return false;
            }
        }
    }

    // Stays empty without SSL and is passed to the bean that way.
    certFolder_.clear();
    if (system_.sslLevel > 0) {
        CLoginApp::Log("Checking for SSL Certificate.");
        if (!CheckSSLCertificate(system_.name, false)) {
            SetError(SslFailure(), false);
            return false;
        }
        // The bean trusts exactly the certificate accepted for this system, kept in its folder.
        if (!GenerateCertificatePath(system_.name, certFolder_)) return false;
        // The bean used for the anonymous login is replaced, and SSL is switched on for the new
        // one before any password is sent.
        if (!CreateLDAPBean()) return false;
        SetSSL(true);
    }

    CLoginApp::Log("Start actual login.");
    // A login that fails from here on leaves no session behind: the bean may hold one already
    // (a restricted one for an expired password, or one the rights check refuses).
    struct EndOnFailure {
        CServerConnection& connection;
        ~EndOnFailure() {
            if (!connection.loggedIn_) connection.EndSession();
        }
    } endOnFailure{*this};
    // Allows one renewed certificate check per login; without it a failure that persists would
    // repeat the loop forever.
    bool refreshed = false;
    // Ends by break on success and by return on failure. Another round follows only a changed
    // password or a renewed certificate check.
    for (;;) {
        // The password is read from login_ in each round, so one changed by ChangePassword is used
        // next. The null context asks for a new session, where EndSession passes the ID of an
        // existing one.
        HRESULT hr = bean_->Login(1, server, 389, system_.sslPort, Bstr(certFolder_), suffix, Bstr(login_.GetUserId()),
                                  Bstr(locationId_), Bstr(login_.GetPassword()), nullptr, 1, version, client);
        if (SUCCEEDED(hr)) break;
        CollectLDAPErrors();
        if (LoginSucceededWithWarning()) {
            CLoginApp::Log("Ignoring user pwd expiring warning from LDAP (code #36110).");
            break;
        }
        if (HasLDAPError(kPasswordExpired)) {
            // The restricted session of the expired password has a context ID, and ChangePassword
            // needs it for its search and its change.
            Bstr context;
            bean_->GetContextID(context.put());
            contextId_ = std::u16string(context.view());
            if (!ChangePassword()) return false;
            // The change switched SSL off again; the login with the new password must not go
            // in the clear on a system that logs in over SSL.
            if (system_.sslLevel > 0) SetSSL(true);
            continue;
        }
        // This refusal and the next are final, so they are tested before the certificate retry; a
        // wrong password is not sent a second time.
        if (HasLDAPError(kLoginFailed)) {
            SetError("Login Failed.  Please contact your administrator.", false);
            return false;
        }
        if (HasLDAPError(kVersionUnsupported)) {
            SetError("This version of Quillmaker is not supported by the Tessavone Server.", true);
            return false;
        }
        if (system_.sslLevel > 0 && !refreshed) {
            refreshed = true;
            if (CheckSSLCertificate(system_.name, true)) {
                // A replaced certificate is read by a bean made afresh.
                if (!CreateLDAPBean()) return false;
                SetSSL(true);
                continue;
            }
            // A reason left by the check is reported now; otherwise the error list below may hold
            // one.
            if (!certificateProblem_.empty()) {
                SetError(SslFailure(), false);
                return false;
            }
        }
        // TLS refused the server's certificate: the reason is the message.
        for (const auto& [index, record] : errors_) {
            if (record.code == kCertificateRefused) {
                certificateProblem_ = record.text1;
                SetError(SslFailure(), true);
                return false;
            }
        }
        SetError("Login Failed.  Please check log file and try again.", false);
        return false;
    }

    // Only level 1 keeps SSL for what follows. At level 2 the login went over SSL and the searches
    // below do without.
    if (system_.sslLevel != 1) SetSSL(false);
    CLoginApp::Log("Successful login for user.");

    Bstr context;
    // The ID authorises the searches below and is needed later to resume or close the session.
    HRESULT hr = bean_->GetContextID(context.put());
    if (FAILED(hr) || context.empty()) {
        CollectLDAPErrors();
        SetError(Formatted("Could not retrieve LDAP context ID, hr=%x", static_cast<unsigned>(hr)), true);
        return false;
    }
    contextId_ = std::u16string(context.view());
    CLoginApp::Log("Retrieved context ID.");

    // The rights check. Every value put into a filter is escaped, so a user ID cannot widen it.
    std::string filter = Formatted("(&(%s=%s)(%s=%s)(objectclass=%s))", "usermailboxnum",
                                quillserv::EscapeFilterValue(login_.GetUserId()).c_str(), "locationid",
                                quillserv::EscapeFilterValue(locationId_).c_str(), "TESSAVONEUSER");
    // The attributes come back in the order asked for, so the two parsing calls below must keep
    // it: isadministrator, then mailboxid.
    if (FAILED(bean_->Search(Bstr(ldapSuffix_), 2, Bstr(filter), Bstr(Formatted("%s,%s", "isadministrator", "mailboxid")), 0,
                             Bstr(""), 0, Bstr(contextId_)))) {
        CollectLDAPErrors();
        SetError("Could not check user's administration priviledges.", true);
        return false;
    }
    std::string entry;
    int found = FirstEntry(entry);
    if (found < 0) {
        CLoginApp::Log("UserMailbox search could not getNext results.");
        return false;
    }
    // The login itself was valid, but no user entry matches both this user ID and this location.
    if (found == 0) {
        SetError(Formatted("Access Denied for User: %s", login_.GetUserId().c_str()), true);
        return false;
    }
    std::string_view rest = entry;
    // Starts at 0, so a value that is not filled in counts as no administrator.
    long isAdministrator = 0;
    std::string mailboxId;
    quillserv::GetNextLongValue(rest, &isAdministrator);
    quillserv::GetNextStringValue(rest, &mailboxId);
    // The second search runs only when the flag is 0. Its own error text is replaced by the denial
    // below.
    if (isAdministrator == 0 && !IsSpecialAdminstrator(mailboxId)) {
        SetError(Formatted("Access Denied for User: %s", login_.GetUserId().c_str()), true);
        bean_->CloseContext(Bstr(contextId_));
        return false;
    }

    // EncodePassword works in place, so it gets a copy; login_ keeps its password, and the copy is
    // wiped on both paths.
    std::string encoded = login_.GetPassword();
    if (!EncodePassword(encoded)) {
        WipeSecret(encoded);
        return false;
    }
    encodedPassword_ = encoded;
    WipeSecret(encoded);
    // From here on EndOnFailure does nothing.
    loggedIn_ = true;
    return true;
}

// Asks the bean for the context instead of using contextId_, because a login that fails midway may
// have opened a session before contextId_ was set.
void CServerConnection::EndSession() {
    Bstr context;
    if (bean_ && SUCCEEDED(bean_->GetContextID(context.put())) && !context.empty()) bean_->CloseContext(context);
    contextId_.clear();
}

// For an object that did not log in itself, as when the designer failed to start. It needs only
// Initialize, and an empty ID does nothing.
void CServerConnection::EndSession(const std::string& contextId) {
    if (contextId.empty() || !Initialize()) return;
    // The bean resumes the session on this system's server (over TLS when it was opened so,
    // trusting the certificate accepted for the system as the login did) and then deletes it.
    if (system_.sslLevel > 0) {
        if (!GenerateCertificatePath(system_.name, certFolder_)) return;
        SetSSL(true);
    }
    // The context ID stands in for user and password. Once resumed, the session is the bean's own,
    // so the other EndSession can find and close it.
    if (SUCCEEDED(bean_->Login(1, Bstr(system_.serverAddress), 389, system_.sslPort, Bstr(certFolder_), Bstr(""), Bstr(""),
                               Bstr(""), Bstr(" "), Bstr(contextId), 1, Bstr(""), Bstr(""))))
        EndSession();
}

// True when the special-user entry of this mailbox lists the value 32. A failed search or a
// missing entry gives false, which Login turns into a denial.
bool CServerConnection::IsSpecialAdminstrator(const std::string& mailboxId) {
    CLoginApp::Log("CServerConnection::IsSpecialAdminstrator");
    if (!initialised_) {
        SetError("Initialization is incomplete.", false);
        return false;
    }
    std::string filter = Formatted("(&(objectclass=%s)(%s=%s))", "TQMSPECIALUSER", "specialuserid",
                                quillserv::EscapeFilterValue(mailboxId).c_str());
    if (FAILED(bean_->Search(Bstr(ldapSuffix_), 2, Bstr(filter), Bstr("tqmappid"), 0, Bstr(""), 0, Bstr(contextId_)))) {
        CollectLDAPErrors();
        return false;
    }
    std::string entry;
    int found = FirstEntry(entry);
    if (found < 0) {
        CollectLDAPErrors();
        CLoginApp::Log("Could not getNext for special user data.");
        return false;
    }
    if (found == 0) {
        SetError(Formatted("The mailbox: %s does not have special admin priviledges", login_.GetUserId().c_str()), true);
        return false;
    }
    // Each value of the multi-valued attribute is compared whole: "132" is not "32".
    std::string_view rest = entry;
    std::string value;
    // Takes one value per round; running out of values without a match means no special rights.
    while (quillserv::GetNextStringMultiValue(rest, &value))
        if (value == "32") return true;
    return false;
}

// Turns the typed location name into the ID that the user login needs. It runs after the anonymous
// login, when contextId_ is normally still empty.
bool CServerConnection::QueryLocationID() {
    CLoginApp::Log("CServerConnection::QueryLocationID");
    if (!initialised_) {
        SetError("Initialization is incomplete.", false);
        return false;
    }
    std::string filter = Formatted("(&(%s=%s)(objectclass=%s))", "locationname",
                                quillserv::EscapeFilterValue(login_.GetLocationName()).c_str(), "NETWLOCATION");
    if (FAILED(bean_->Search(Bstr(ldapSuffix_), 2, Bstr(filter), Bstr("locationid"), 0, Bstr(""), 0, Bstr(contextId_)))) {
        CollectLDAPErrors();
        SetError("The location name is not valid.  Please check log file.", false);
        return false;
    }
    std::string entry;
    int found = FirstEntry(entry);
    if (found < 0) {
        CollectLDAPErrors();
        CLoginApp::Log("Could not getNext for location IDs.");
        return false;
    }
    if (found == 0 || entry.empty()) {
        CLoginApp::Log("No location ID returned from LDAP search");
        return false;
    }
    // Set only on success. A later Login finds it filled and skips the lookup.
    locationId_ = entry;
    return true;
}

// Replaces `text` by its encoded form. On failure the plain password is still in it, so the caller
// has to wipe it.
bool CServerConnection::EncodePassword(std::string& text) {
    ComPtr<IPwdEncoder> encoder;
    CLSID clsid{};
    bool ok = false;
    if (FAILED(CLSIDFromProgID(kPwdEncoderProgId, &clsid))) {
        SetError("Could not retrieve Password COM class ID. Please re-install Quillmaker.", true);
        return false;
    }
    try {
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IPwdEncoder::iid, encoder.put_void())) || !encoder) {
            SetError("Could not create Password COM object. Please re-install Quillmaker.", true);
            return false;
        }
    } catch (...) {
        CLoginApp::Log("COM threw exception creating Password COM object");
        return false;
    }
    Bstr encoded;
    HRESULT hr = encoder->Encode(Bstr(text), encoded.put());
    if (FAILED(hr)) {
        SetError(Formatted("Password encoding failed, hr = %x.", static_cast<unsigned>(hr)), true);
    } else {
        // Wiped before the assignment, which could otherwise release the old buffer with the plain
        // text still in it.
        WipeSecret(text);
        text = encoded.utf8();
        CLoginApp::Log("Password successfully encoded!");
        ok = true;
    }
    return ok;
}

// ---- password change ------------------------------------------------------------------------

bool CServerConnection::ChangePassword() {
    // The old password is kept for all rounds, because the dialog takes it and the change request
    // names it beside the new one.
    std::string old = login_.GetPassword();
    for (;;) {
        // Without an owner: the window layer disables an owner's child windows with it, and
        // the dialog that asked for the login keeps itself disabled meanwhile.
        CPwdChgDialog dialog(old, nullptr);
        if (dialog.DoModal() != IDOK) {
            SetError("Password change canceled by user.", false);
            break;
        }
        std::string filter = Formatted("(&(%s=%s)(%s=%s)(objectclass=%s))", "locationid",
                                    quillserv::EscapeFilterValue(locationId_).c_str(), "usermailboxnum",
                                    quillserv::EscapeFilterValue(login_.GetUserId()).c_str(), "TESSAVONEUSER");
        std::string userId;
        // The change needs the entry's userid, which is not the mailbox number the user logs in
        // with, so it is looked up first.
        if (SUCCEEDED(bean_->Search(Bstr(ldapSuffix_), 2, Bstr(filter), Bstr("userid"), 0, Bstr(""), 0, Bstr(contextId_)))) {
            if (FirstEntry(userId) < 0) {
                CLoginApp::Log("Could not getNext for User ID search.");
                break;
            }
        }
        if (userId.empty()) {
            // Without the user's entry there is nothing to change; an empty name would not be it.
            SetError("The password could not be changed: the user's entry was not found.", true);
            break;
        }
        // Refers to the dialog's own string and is valid only within this round.
        const std::string& fresh = dialog.NewPassword();
        // The request below marks its parts with separators, so a password holding one would be
        // split into further values.
        if (quillserv::HoldsSeparator(fresh)) {
            SetError("The password could not be changed.", false);
            break;
        }
        // With new password n and old password o this gives usermailboxpsswd~{value}~n~{mv}~o. The
        // passwords are appended, not formatted.
        std::string change = Formatted("%s~{value}~", "usermailboxpsswd") + fresh + "~{mv}~" + old;
        // The userid is escaped because a comma in it would otherwise begin a new part of the
        // name.
        std::string dn = "userid=" + quillserv::EscapeDnValue(userId) + "," + Narrow(ldapSuffix_);
        // Levels 1 and 2 both send the change over SSL; level 2 switches it off again afterwards.
        if (system_.sslLevel > 0) SetSSL(true);
        HRESULT hr = bean_->Modify(Bstr(dn), Bstr(change), Bstr(contextId_));
        // The request holds both passwords in plain text, so it is wiped whether or not the change
        // succeeded.
        WipeSecret(change);
        if (SUCCEEDED(hr)) {
            if (system_.sslLevel != 1) SetSSL(false);
            // Login's next round reads the password from login_ and would otherwise send the
            // expired one again.
            login_.SetPassword(fresh);
            WipeSecret(old);
            return true;
        }
        SetError("The password could not be changed.", false);
        CLoginApp::Log("Could not modify user password..");
        CollectLDAPErrors("Change Password");
        const char* warning = nullptr;
        // Only these codes concern the choice of password, so only they lead to another round; any
        // other failure ends the change.
        if (HasLDAPError(kPasswordReused)) warning = "A previous password cannot be re-used.  Please try again.";
        else if (HasLDAPError(kPasswordTooShort)) warning = "The new password was not long enough for this server.  Please try again.";
        else if (HasLDAPError(kPasswordTrivial) || HasLDAPError(kPasswordRepeats) || HasLDAPError(kPasswordSequence))
            warning = "A trivial password was entered.  Please try again.";
        if (!warning) break;
        MessageBox(nullptr, warning, "Password Change", MB_OK | MB_ICONWARNING);
    }
    // Each break ends here, so SSL is set back to what the level asks for and the old password is
    // wiped.
    if (system_.sslLevel != 1) SetSSL(false);
    WipeSecret(old);
    return false;
}
