// The session, and the operations that bring open-application objects into being and end them.
#include "vzapp.h"

#include "lazylibrary.h"
#include "ldapinterface.h"
#include "progfolder.h"
#include "vzappimp.h"
#include "vzapplication.h"
#include "vzlog.h"
#include "vzresults.h"
#include "wxvinterface.h"

#include "afxwin.h"
#include <com/bstr.h>
#include <quillgate.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <strings.h>

namespace quillserv {

namespace {

// Built at first use and filled with plain pointers. An object must leave through RemoveOpenApp
// before it is deleted, or FindOpenApp would call IsFor on freed memory.
std::list<VZQuillmakerApp*>& OpenApps() {
    static std::list<VZQuillmakerApp*> apps;
    return apps;
}

// Null becomes an empty string, because building a std::string from null or printing null with %s
// is undefined.
std::string Text(const char* text) { return text ? text : ""; }

// A null array leaves the list as it was, while an array that starts with its end record empties
// it. The first element with a zero customerId or appId ends the walk: {1,5}, {1,0}, {1,7} yields
// one record.
template <typename Rec, typename Entry, typename Make>
void ArrayToList(std::vector<Rec>* list, const Entry* array, Make make) {
    if (!array) return;
    list->clear();
    for (const Entry* e = array; e->customerId != 0 && e->appId != 0; ++e) list->push_back(make(*e));
}

// Whether two lists differ: counts, or an element of the saved one missing from the working one.
template <typename Rec>
bool ListsDiffer(const std::vector<Rec>& saved, const std::vector<Rec>& working) {
    // Order does not count: for saved {A, B} and working {B, A} the sizes match and both saved
    // elements are found, so the lists are equal.
    if (saved.size() != working.size()) return true;
    for (const Rec& r : saved)
        if (std::find(working.begin(), working.end(), r) == working.end()) return true;
    return false;
}

}  // namespace

// One session for the process, made at first use. initQuillmaker fills it; Relogin reads the names
// and addresses from it and replaces the encoded password.
VZSession& Session() {
    static VZSession session;
    return session;
}

// Only IDYES is consent. Another result, such as the 0 that a message box returns when it cannot
// be shown, counts as no.
bool AskYesNo(const char* text) { return AfxMessageBox(text, MB_YESNO) == IDYES; }
void Tell(const char* text) { AfxMessageBox(text, MB_OK); }

// Undoes a new application that could not be opened: unlocked and deleted again, unless its
// lock was taken over meanwhile (then it is somebody's work now).
static void DropNewApplication(int customerId, int appId, int workingVersion) {
    // The close comes first because its result decides about the deletion. A failure other than
    // kRcLockLost still leads on to Delete.
    if (VZApplication::Close(nullptr, customerId, appId, Session().userId.c_str(), workingVersion) != kRcLockLost)
        VZApplication::Delete(customerId, appId);
}

VZQuillmakerApp* FindOpenApp(int customerId, int appId) {
    // The caller only borrows the object: it stays valid until VZQuillmakerApp::Close deletes it.
    // Null means that no open application has these ids.
    for (VZQuillmakerApp* app : OpenApps())
        if (app->IsFor(customerId, appId)) return app;
    return nullptr;
}

void AddOpenApp(VZQuillmakerApp* app) { OpenApps().push_back(app); }
void RemoveOpenApp(VZQuillmakerApp* app) { OpenApps().remove(app); }

// Starts up in a fixed order: fill the session, ask the login library for version and client
// address, open the directory client, look up the user, then start the WXV side. A failure returns
// at once and leaves the earlier steps standing; VZInitQuillmaker then calls endSession to take
// them down.
int VZQuillmakerApp::initQuillmaker(int customerId, int failAfterInit, const char* systemName,
                                    const char* serverAddress, const char* userId, const char* contextId,
                                    const char* locationId, const char* encodedPassword, int sslPort, int sslLevel) {
    LogMessage(kLogTrace, "VZQuillmakerApp::initQuillmaker, CustID=%d, ServerIP=%s, UserID=%s\n", customerId,
               Text(serverAddress).c_str(), Text(userId).c_str());
    VZSession& s = Session();
    s.customerId = customerId;
    s.userId = Text(userId);
    // Wiped before the assignment, which may move to new storage and leave the old bytes behind in
    // freed memory.
    quill::com::WipeText(s.encodedPassword);
    s.encodedPassword = Text(encodedPassword);
    s.systemName = Text(systemName);
    s.serverAddress = Text(serverAddress);
    s.locationId = Text(locationId);
    s.sslPort = sslPort;
    s.sslLevel = sslLevel;

    char version[16] = {}, clientIp[16] = {};
    // The functions are fetched by name at run time, so either may be missing. That ends the
    // start-up just as a nonzero result from them does.
    auto getVersion = Lazy<decltype(VZGetQuillmakerVersion)>(kLoginLibrary, "VZGetQuillmakerVersion");
    auto getClientIp = Lazy<decltype(VZGetClientIP)>(kLoginLibrary, "VZGetClientIP");
    if (!getVersion || !getClientIp || getVersion(version, sizeof version) != 0 ||
        getClientIp(clientIp, sizeof clientIp) != 0) {
        LogMessage(kLogError,
                   "VZQuillmakerApp::initQuillmaker, Failed to get Quillmaker version or client IP address");
        return kRcFailed;
    }
    // Without the installation's file-transfer account nothing could be opened or saved:
    // the designer says so at once instead of failing each transfer as a connection fault.
    if (!CWXV::HasTransferAccount()) return kRcNoTransferAccount;
    // The login keeps a system's certificate under its name (a system launched without a
    // name: under its address).
    CLDAP::SetSslSettings(sslLevel, sslPort, s.systemName.empty() ? s.serverAddress : s.systemName);
    CLDAP* ldap = CLDAP::Instance();
    // Init takes raw pointers, so the wide texts are kept in variables that outlive the call;
    // server is used again for the WXV side below.
    std::u16string context = quill::com::Widen(Text(contextId)), server = quill::com::Widen(s.serverAddress),
                   user = quill::com::Widen(s.userId), location = quill::com::Widen(s.locationId),
                   wideVersion = quill::com::Widen(version), wideIp = quill::com::Widen(clientIp);
    HRESULT hr = ldap->Init(context.c_str(), server.c_str(), user.c_str(), location.c_str(), wideVersion.c_str(),
                            wideIp.c_str());
    // Stands before the check of hr so that the local copy of the context ID is wiped after a
    // failure as well.
    quill::com::WipeText(context);
    if (FAILED(hr)) {
        LogMessage(kLogError, "VZQuillmakerApp::initQuillmaker, Failed init of LDAP server, hr=%x.\n",
                   static_cast<unsigned>(hr));
        return kRcStartupFailed;
    }
    // Installed once Init has succeeded, since Relogin calls ReInit on this same client and works
    // from the session fields filled above.
    CLDAP::SetReloginHandler([] { return Relogin(); });

    CLDAPFilter userFilter("TESSAVONEUSER");
    userFilter.AddStringCondition("usermailboxnum", s.userId, kOpEqual);
    userFilter.AddStringCondition("locationid", s.locationId, kOpEqual);
    CAttrList attributes;
    // The takers below read the values in this order, so this list and the two GetNextStringValue
    // calls must be changed together.
    attributes.Add({"userid", "usersmtpmailadr"});
    std::optional<std::string> entry;
    hr = ldap->Search(userFilter, attributes, 1);
    if (SUCCEEDED(hr)) hr = ldap->GetNext(&entry);
    // Both calls can succeed without yielding an entry. An unknown user shows only in the empty
    // optional and fails the start-up too.
    if (FAILED(hr) || !entry) {
        LogMessage(kLogError, "CWXV::Init - failed to query UUID for User: %s at location: %s, hr = %x.\n",
                   s.userId.c_str(), s.locationId.c_str(), static_cast<unsigned>(hr));
        return kRcStartupFailed;
    }
    std::string_view rest = *entry;
    std::string uuid, smtp;
    GetNextStringValue(rest, &uuid);
    // When the result ends after the first value, this taker returns false and smtp stays empty:
    // "u1~{value}~" gives uuid "u1" and nothing more.
    GetNextStringValue(rest, &smtp);
    if (!smtp.empty()) {
        s.vpimAddress = smtp;
    } else {
        // Without a mail address the user id serves, with the smtpcode of the location in front
        // where one is found: code "55" and user "1234" give "551234". For location "2" no code is
        // looked up.
        s.vpimAddress = s.userId;
        if (s.locationId != "2") {
            CLDAPFilter location("NETWLOCATION");
            location.AddStringCondition("locationid", s.locationId, kOpEqual);
            CAttrList code;
            code.Add({"smtpcode"});
            std::optional<std::string> found;
            hr = ldap->Search(location, code, 1);
            if (SUCCEEDED(hr)) hr = ldap->GetNext(&found);
            std::string prefix;
            // A failed lookup is only logged, and the start-up goes on with the bare user id.
            if (FAILED(hr)) {
                LogMessage(kLogError, "CWXV::Init Error retrieving VPIM prefix hr = %d\n", static_cast<int>(hr));
            } else if (found) {
                std::string_view values = *found;
                if (GetNextStringValue(values, &prefix)) s.vpimAddress = prefix + s.userId;
            }
        }
    }
    std::u16string wideUuid = quill::com::Widen(uuid);
    CWXV* wxv = CWXV::Instance();
    // The context ID comes from the directory client, so this must follow its Init.
    if (int rc = wxv->Init(ldap->ContextId(), server.c_str(), wideUuid.c_str())) {
        LogMessage(kLogError, "VZQuillmakerApp::initQuillmaker, Failed init of WXV server, rc=%d.\n", rc);
        return kRcStartupFailed;
    }
    if (int rc = wxv->StartVersionManager()) {
        LogMessage(kLogError, "VZQuillmakerApp::initQuillmaker, Failed to start Version Manager, rc=%d.\n", rc);
        return kRcStartupFailed;
    }
    if (int rc = wxv->GetSwitchType(&s.switchType)) {
        LogMessage(kLogError, "VZQuillmakerApp::initQuillmaker, Failed to get the switch type, rc=%d.\n", rc);
        return kRcStartupFailed;
    }
    // With failAfterInit set, a start-up that went through completely still reports a nonzero
    // code, on which VZInitQuillmaker ends the session again.
    return failAfterInit ? kRcFailAfterInit : 0;
}

// Open applications are not closed here. Each needs its own Close beforehand, while the directory
// client it writes through still exists.
int VZQuillmakerApp::termQuillmaker() {
    // The session ends here: its secrets go with it (the context ID with the objects below).
    quill::com::WipeText(Session().encodedPassword);
    VZStateBehaviour::DestroyInstance();
    // Removed before the client is destroyed, so that closing the session cannot bring up a new
    // login.
    CLDAP::SetReloginHandler(nullptr);
    CLDAP::DestroyInstance();
    CWXV::DestroyInstance();
    return 0;
}

void VZQuillmakerApp::endSession(const char* systemName, const char* serverAddress, const char* userId,
                                 const char* contextId, const char* locationId, int sslPort, int sslLevel) {
    // Comes first for the same reason as in termQuillmaker: nobody should be asked to log in for a
    // session that is about to end.
    CLDAP::SetReloginHandler(nullptr);
    CLDAP* ldap = CLDAP::Instance();
    if (ldap->GetContextId().empty() && contextId && *contextId) {
        // A start-up that failed before the directory client had the session: it takes it now
        // only to close it, trusting the system's certificate as the start-up would have.
        const std::string system = Text(systemName).empty() ? Text(serverAddress) : Text(systemName);
        CLDAP::SetSslSettings(sslLevel, sslPort, system);
        std::u16string context = quill::com::Widen(contextId), server = quill::com::Widen(Text(serverAddress)),
                       user = quill::com::Widen(Text(userId)), location = quill::com::Widen(Text(locationId));
        // The result is not looked at, because both objects are destroyed below in either case.
        // The two empty texts stand where the start-up passes version and client address, which
        // may never have been obtained.
        ldap->Init(context.c_str(), server.c_str(), user.c_str(), location.c_str(), u"", u"");
    }
    CLDAP::DestroyInstance();  // closes the session it holds
    CWXV::DestroyInstance();
}

// Gets a new context ID and encoded password from the login library and renews both clients, the
// directory first because the WXV side takes the context ID from it. It runs as the directory
// client's relogin handler, and a nonzero result tells that one of the steps failed.
int VZQuillmakerApp::Relogin() {
    VZSession& s = Session();
    LogMessage(kLogTrace, "VZQuillmakerApp::Relogin, CustID=%d, ServerIP=%s, UserID=%s\n", s.customerId,
               s.serverAddress.c_str(), s.userId.c_str());
    char context[64] = {}, encoded[64] = {};
    std::string customer = std::to_string(s.customerId);
    auto relogin = Lazy<decltype(VZQuillmakerRelogin)>(kLoginLibrary, "VZQuillmakerRelogin");
    if (!relogin) return kRcFailed;
    int rc = relogin(s.userId.c_str(), customer.c_str(), s.systemName.c_str(), s.serverAddress.c_str(),
                                 s.locationId.c_str(), s.sslLevel, s.sslPort, context, encoded);
    if (rc != 0) {
        LogMessage(kLogError, "VZQuillmakerApp::Relogin, Relogin failed\n");
        return rc;
    }
    quill::com::WipeText(s.encodedPassword);
    s.encodedPassword = encoded;
    std::u16string wideContext = quill::com::Widen(context);
    // The secrets leave the stack as soon as they are held where they belong.
    explicit_bzero(context, sizeof context);
    // explicit_bzero is used because a compiler may drop a plain memset on a buffer that is not
    // read again. Both wipes must follow the copies above, which still read these buffers.
    explicit_bzero(encoded, sizeof encoded);
    HRESULT hr = CLDAP::Instance()->ReInit(wideContext.c_str());
    quill::com::WipeText(wideContext);
    if (FAILED(hr)) {
        LogMessage(kLogError, "VZQuillmakerApp::Relogin, Couldn't reinit LDAP rc=%d\n", static_cast<int>(hr));
        return kRcFailed;
    }
    // Only the context ID is handed over anew; server and user are null here, unlike at start-up.
    if (int wrc = CWXV::Instance()->Init(CLDAP::Instance()->ContextId(), nullptr, nullptr)) {
        LogMessage(kLogError, "VZQuillmakerApp::Relogin, Couldn't reinit WXV rc=%d\n", wrc);
        return wrc;
    }
    LogMessage(kLogDetail, "VZQuillmakerApp::Relogin, Relogin succeeded\n");
    return 0;
}

// The id is held twice, in the object and in its profile. alsoProfile is 1 for a new application,
// whose profile is still blank, and 0 where the profile is filled from the server or from a
// recovery record.
void VZQuillmakerApp::SetCustomer(int value, int alsoProfile) {
    customerId_ = value;
    if (alsoProfile) currentProfile.customerId = value;
}

void VZQuillmakerApp::SetAppId(int value, int alsoProfile) {
    appId_ = value;
    if (alsoProfile) currentProfile.appId = value;
}

void VZQuillmakerApp::SetName(const char* value, int alsoProfile) {
    name_ = Text(value);
    if (alsoProfile) CopyText(currentProfile.appName, name_);
}

// Builds the object, has VZApplication::New make the entry on the server, and lets postFileOpen
// fetch the program and register the object. If a step fails after the object was made, the object
// is deleted here and an entry already added is dropped again.
int VZQuillmakerApp::fileNew(int customerId, int appId, const char* name, int volumeId) {
    LogMessage(kLogTrace, "VZQuillmakerApp::fileNew, custID=%d, appID=%d, appName=%s, VolumeID=%d.\n", customerId,
               appId, Text(name).c_str(), volumeId);
    if (FindOpenApp(customerId, appId)) return kRcAlreadyOpen;
    int version = 0;
    int rc = CLDAP::Instance()->QueryApplicationExists(customerId, appId, &version, name);
    // kResultAppFree is the one good answer. Another result, be it an existing application or a
    // failed query, goes back to the caller unchanged.
    if (rc != kResultAppFree) return rc;
    auto* app = new VZQuillmakerApp();
    // New is given this profile, so ids, name, lock holder, locking time and volume are all set
    // before the call.
    app->SetCustomer(customerId, 1);
    app->SetAppId(appId, 1);
    app->SetName(name, 1);
    const VZSession& s = Session();
    CopyText(app->currentProfile.lockingPc, s.lockingPc);
    app->currentProfile.StampLockingTime();
    CopyText(app->currentProfile.lockingUser, s.userId);
    app->currentProfile.volumeId = volumeId;
    rc = VZApplication::New(&app->currentProfile, customerId, appId, name, volumeId, &app->currentEDPath,
                            &app->newEDPath, s.lockingPc.c_str(), s.userId.c_str());
    if (rc != 0) {
        // An entry that was added but could not be read back is not left half-made and locked.
        LdapErrorRecord added{};
        // Worked out before the object is deleted, because newEDPath belongs to it, and before
        // DropNewApplication makes directory calls of its own.
        bool wasAdded = CLDAP::Instance()->FindError(kLdapSuccessWithData, &added) || !app->newEDPath.empty();
        delete app;
        if (wasAdded) DropNewApplication(customerId, appId, -1);
        return rc;
    }
    app->workingProfile.CopyFrom(app->currentProfile);
    rc = postFileOpen(app, appId, name, 1);
    if (rc != 0) {
        // Copied out because the profile goes with the object, while DropNewApplication still
        // needs the version.
        const int working = app->currentProfile.appVerNum;
        delete app;
        DropNewApplication(customerId, appId, working);
        return rc;
    }
    return 0;
}

// Settles an existing lock with the user, opens and locks the application, marks the previous
// version's profile with the new lock, and hands over to postFileOpen. An application already open
// here or a declined question returns before an object exists, so there is nothing to undo.
int VZQuillmakerApp::fileOpen(int customerId, int appId, const char* name, int volumeId) {
    LogMessage(kLogTrace, "VZQuillmakerApp::fileOpen, custID=%d, appID=%d, appName=%s, VolumeID=%d.\n", customerId,
               appId, Text(name).c_str(), volumeId);
    if (FindOpenApp(customerId, appId)) return kRcAlreadyOpen;
    int version = 0;
    // Called for the version number, which Open receives below.
    CLDAP::Instance()->QueryApplicationExists(customerId, appId, &version, name);
    const VZSession& s = Session();
    // The lock is the application entry's: the saved version's profile is told of it last and
    // may not know (a designer killed in between), and a new application has no saved version.
    // A take-over releases exactly the lock that the question was about.
    VZAppLock lock;
    if (VZApplication::ReadLock(customerId, appId, &lock) == 0 && lock.found) {
        // Another user's lock can be taken over only when its holder is "sysadmin", and then only
        // after a yes. For the user's own lock the answer alone decides. With no lock found, the
        // open goes straight on.
        const int owner = lock.Owner(s.userId.c_str());
        if (owner == kLockedByOther) {
            if (lock.holder != "sysadmin") return kRcOpenLockedByOther;
            if (!AskYesNo("This application has been locked by the previous version of Quillmaker. If opened, it "
                          "can no longer be recovered from another copy. Do you want to open this application?"))
                return kRcOpenLockedByOther;
            // The lock is closed in its holder's name, not in this user's, and for the working
            // version that was read with it.
            VZApplication::Close(nullptr, customerId, appId, lock.holder.c_str(), lock.workingVersion);
        } else if (owner == kLockedByMe) {
            if (!AskYesNo("Application is locked. If opened, it can no longer be recovered from another copy. Do "
                          "you want to open this application?"))
                return kRcOpenDeclinedOwnLock;
            VZApplication::Close(nullptr, customerId, appId, lock.holder.c_str(), lock.workingVersion);
        }
    }
    auto* app = new VZQuillmakerApp();
    app->currentProfile.volumeId = volumeId;
    int rc = VZApplication::Open(&app->currentProfile, customerId, appId, version, name, volumeId,
                                 &app->currentEDPath, &app->newEDPath, s.lockingPc.c_str(), s.userId.c_str());
    if (rc != 0) {
        delete app;
        // Another administrator took the lock between the question and the lock itself.
        LdapErrorRecord record{};
        if (CLDAP::Instance()->FindError(kLdapLockTaken, &record)) return kRcOpenLockedByOther;
        return rc;
    }
    app->workingProfile.CopyFrom(app->currentProfile);
    app->SetCustomer(customerId, 0);
    app->SetAppId(appId, 0);
    app->SetName(name, 0);
    // Numbers from kFirstUnusedVersion on stand for no saved version, so there is no second
    // profile to mark.
    if (app->currentProfile.appPreviousVerNum < kFirstUnusedVersion) {
        VZAppProfile previous;
        if (VZAppProfileInterface::Search(&previous, customerId, appId, app->currentProfile.appPreviousVerNum) == 0 &&
            previous.appId != 0) {
            // Starts as a full copy and then differs from previous only in the lock fields, so
            // that Update changes nothing else. Its result is not passed on, as this marking does
            // not decide whether the open succeeds.
            VZAppProfile values;
            values.CopyFrom(previous);
            CopyText(values.lockingPc, s.lockingPc);
            CopyText(values.lockingUser, s.userId);
            VZAppProfileInterface::Update(previous, &values);
        }
    }
    rc = postFileOpen(app, appId, name, 0);
    if (rc != 0) {
        // Releases the lock that Open took. It reads the object's profile and so must stand before
        // the delete.
        VZApplication::Close(&app->currentProfile, customerId, appId, s.userId.c_str(), app->currentProfile.appVerNum);
        delete app;
        return rc;
    }
    return 0;
}

// The common end of fileNew and fileOpen. Registration is the last step, so after a nonzero result
// the callers can delete the object without having to take it off the list.
int VZQuillmakerApp::postFileOpen(VZQuillmakerApp* app, int appId, const char* name, int flag) {
    LogMessage(kLogTrace, "VZQuillmakerApp::postFileOpen, appID=%d, appName=%s, flag=%d.\n", appId,
               Text(name).c_str(), flag);
    app->state.complete = app->currentProfile.compiledOk ? 1 : 0;
    app->state.importable = app->currentProfile.importable ? 1 : 0;
    app->state.lockOwner = kLockedByMe;
    if (app->state.complete) {
        // The service record is looked up only for a complete application, and there a failed
        // search fails the whole open.
        if (int rc = VZAppService::Search(Session().customerId, appId, kServiceId, &app->serviceRecord)) return rc;
    }
    if (int rc = CWXV::Instance()->SendFileToClient(kProductKey, name, app->currentEDPath.c_str(), kExtProgram))
        return rc;
    AddOpenApp(app);
    return 0;
}

// Rebuilds from the caller's record what fileOpen would have read from the server: ids, both
// profiles, the saved and working lists and the new path.
void VZQuillmakerApp::Restore(const VZRecoveryInfo& recovery) {
    VZFileInfo current{}, working{};
    std::memcpy(&current, recovery.current, sizeof recovery.current);
    std::memcpy(&working, recovery.working, sizeof recovery.working);
    // The terminators are set before the texts are read as C strings. Without them an appName that
    // fills its field would let SetName read past the end.
    current.appName[sizeof current.appName - 1] = 0;
    current.newEDPath[sizeof current.newEDPath - 1] = 0;
    SetCustomer(current.customerId, 0);
    SetAppId(current.appId, 0);
    SetName(current.appName, 0);
    currentProfile.FromFileInfo(current);
    workingProfile.FromFileInfo(working);
    SetImports(recovery.savedImports, recovery.workingImports);
    SetResPerms(recovery.savedResPerms, recovery.workingResPerms);
    currentEDPath.clear();
    newEDPath = current.newEDPath;
    // Takes the place of the directory search that postFileOpen makes for a complete application.
    if (currentProfile.compiledOk) serviceRecord.FillFrom(currentProfile);
}

// Unlike postFileOpen, this sends no program file to the client. The state is derived from the
// restored profile, and the lock is taken to be the user's own without being read again.
int VZQuillmakerApp::OpenOnRecovery(const VZRecoveryInfo& recovery) {
    auto* app = new VZQuillmakerApp();
    app->Restore(recovery);
    AddOpenApp(app);
    app->state.lockOwner = kLockedByMe;
    app->state.complete = app->currentProfile.compiledOk ? 1 : 0;
    app->state.importable = app->currentProfile.importable ? 1 : 0;
    return 0;
}

// Puts the saved lists back where the working ones differ, unlocks the version and deletes the
// object, so app must not be used afterwards, whatever the result. The steps hang on rc: if a list
// cannot be restored, the unlock is skipped and the lock stays on the server.
int VZQuillmakerApp::Close(VZQuillmakerApp* app) {
    // Taken off first, so that FindOpenApp can no longer hand out an object that is being closed.
    RemoveOpenApp(app);
    int rc = 0;
    // A version whose lock was taken over gets none of its lists put back; the unlock below
    // says so again.
    if (!app->lockLost_ && app->ImportsChanged()) {
        // WriteImports may already have put the working list on the server, so the saved one is
        // written over it under the same version.
        rc = VZAppImpInterface::Update(app->customerId_, app->appId_, app->currentProfile.appVerNum, app->savedImports);
        if (rc == 0) app->workingImports = app->savedImports;
    }
    if (rc == 0 && !app->lockLost_ && app->ResPermsChanged()) {
        rc = VZAppRPLInterface::Update(app->customerId_, app->appId_, app->currentProfile.appVerNum,
                                       app->savedResPerms);
        if (rc == 0) app->workingResPerms = app->savedResPerms;
    }
    if (rc == 0)
        rc = VZApplication::Close(&app->currentProfile, app->customerId_, app->appId_, Session().userId.c_str(),
                                  app->currentProfile.appVerNum);
    // The object goes in every case: the designer counts the application as closed, a lock left
    // on the server is offered for takeover at the next open, and a lock taken over (kRcLockLost)
    // is somebody else's now.
    delete app;
    return rc;
}

// The new path is held by the object itself, so it is written after ToFileInfo has filled the
// record from the profile.
int VZQuillmakerApp::FillFileInfo(VZFileInfo* info) const {
    currentProfile.ToFileInfo(info);
    CopyText(info->newEDPath, sizeof info->newEDPath, newEDPath);
    return 0;
}

// The time goes into the caller's record first and reaches workingProfile with the rest of it.
// currentProfile is not changed.
void VZQuillmakerApp::StampProperties(VZFileInfo* info) {
    std::time_t now = std::time(nullptr);
    info->lockingDateTime = ToBrokenDownTime(now);
    workingProfile.FromFileInfo(*info);
}

// Either pointer may be null to leave that list alone. The exports pass null for saved, which
// keeps the list that Close compares with and may have to restore.
void VZQuillmakerApp::SetImports(const VZImportedApp* saved, const VZImportedApp* working) {
    auto make = [](const VZImportedApp& e) { return VZImportedAppRec{e.customerId, e.appId, e.third}; };
    ArrayToList(&savedImports, saved, make);
    ArrayToList(&workingImports, working, make);
}

void VZQuillmakerApp::SetResPerms(const VZUsedResPerm* saved, const VZUsedResPerm* working) {
    auto make = [](const VZUsedResPerm& e) {
        return VZUsedResPermRec{e.customerId, e.appId, e.version, e.rplId, e.count};
    };
    ArrayToList(&savedResPerms, saved, make);
    ArrayToList(&workingResPerms, working, make);
}

bool VZQuillmakerApp::ImportsChanged() const { return ListsDiffer(savedImports, workingImports); }
bool VZQuillmakerApp::ResPermsChanged() const { return ListsDiffer(savedResPerms, workingResPerms); }

// Writes under the current version number, the same one under which Close writes the saved list,
// so that the one replaces the other.
int VZQuillmakerApp::WriteImports() {
    return VZAppImpInterface::Update(customerId_, appId_, currentProfile.appVerNum, workingImports);
}

int VZQuillmakerApp::WriteResPerms() {
    return VZAppRPLInterface::Update(customerId_, appId_, currentProfile.appVerNum, workingResPerms);
}

}  // namespace quillserv
