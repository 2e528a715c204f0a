// The exports: each runs inside the common frame (offline answer, catch-all, directory-error
// mapping) and calls the open-application manager, the save engine or the list queries.
#include "quillserv.h"

#include "ldapinterface.h"
#include "offline.h"
#include "progfolder.h"
#include "vzapp.h"
#include "vzappimp.h"
#include "vzlog.h"
#include "vzresults.h"
#include "wxvinterface.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace quillserv {
namespace {

// Frame alone raises and lowers this. No export may call another one, as the inner call would find
// it above 0 and be refused.
int g_depth = 0;  // exports running now: a relogin dialog may let a timer call in again

// kNoMap passes results through, kMap looks for the three space errors, and kMap3 looks for
// kLdapTimeLimit as well.
enum Mapping { kNoMap, kMap, kMap3 };

// 62, 63, 64 (and 72 for new and save as) when the last failed directory call recorded one of
// the space errors (or error 3); else the result as it is.
int MapDirectoryError(int rc, Mapping mapping) {
    // A success is never remapped, even if some directory call failed on the way. Below, the first
    // match wins: with a disk and a database error both on record the answer is kRcDiskFull.
    if (rc == 0 || mapping == kNoMap) return rc;
    CLDAP* ldap = CLDAP::Instance();
    LdapErrorRecord record{};
    if (ldap->FindError(kLdapDiskFull, &record)) return kRcDiskFull;
    if (ldap->FindError(kLdapDatabaseFull, &record)) return kRcDatabaseFull;
    if (ldap->FindError(kLdapMediaSpaceFull, &record)) return kRcMediaSpaceFull;
    if (mapping == kMap3 && ldap->FindError(kLdapTimeLimit, &record)) return kRcLimitReached;
    return rc;
}

// Runs the body of an export so that no C++ exception leaves the library; the caller gets
// kRcFailed instead. The line number serves the log message, where it tells the exports apart.
template <typename Body>
int Frame(Mapping mapping, int line, Body body) {
    // A call that comes in while another export waits in a dialog is turned away rather than run
    // on half-changed state.
    if (g_depth > 0) return kRcFailed;
    ++g_depth;
    int rc = kRcFailed;
    try {
        // Each export is judged by its own directory calls, never by an older failure.
        if (!IsOffline()) CLDAP::Instance()->ForgetErrors();
        // The mapping stands inside the try too, so an exception thrown while the errors are
        // looked up also ends as kRcFailed.
        rc = MapDirectoryError(body(), mapping);
    } catch (...) {
        LogMessage(kLogError, "Exception occurred @ File: %s, line %d\n", ".\\src\\quillserv", line);
        rc = kRcFailed;
    }
    // Reached on both paths because the handler swallows the exception. Without it each later
    // export would be refused.
    --g_depth;
    return rc;
}

// The body is variadic because a comma outside parentheses, as in an initializer list, would
// otherwise split it into several macro arguments. __LINE__ expands to the line of the export that
// uses the macro.
#define FRAME(mapping, ...) Frame(mapping, __LINE__, [&]() -> int __VA_ARGS__)

// The offline answer for a file record: zeros except for the name and appId of the request.
// strnlen stops at the end of the field, so a name that fills it without a terminator is not read
// beyond it.
void ClearedInfo(VZFileInfo* info, const VZFileRequest* request) {
    if (!info) return;
    std::memset(info, 0, sizeof *info);
    if (!request) return;
    CopyText(info->appName, std::string_view(request->name, strnlen(request->name, sizeof request->name)));
    info->appId = request->appId;
}

// An application name that can only name one file of the program folder.
bool IsPlainFileName(const char* name) {
    if (!name || !*name) return false;
    // The cast matters where char is signed: byte 0xE4 would compare as -28 and pass for a control
    // character, but as 228 it is accepted.
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':' || static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    return std::strstr(name, "..") == nullptr;
}

// Makes a new program by copying the default one under the requested name. info is written before
// the checks, so it holds the name and id even when the copy fails.
int OfflineNew(const VZFileRequest* request, VZFileInfo* info) {
    ClearedInfo(info, request);
    if (!request) return kRcObjectMissing;
    std::string name(request->name, strnlen(request->name, sizeof request->name));
    // Checked before the name is joined to the folder, since a separator or ".." in it could lead
    // out of that folder.
    if (!IsPlainFileName(name.c_str())) return kRcObjectMissing;
    std::string folder;
    ReadProgramFolder(kProductKey, &folder);
    std::error_code error;
    std::filesystem::path target = folder + name + kExtProgram;
    std::filesystem::path partial = target;
    partial += ".new";
    // The copy goes to a ".new" file that is renamed once it is whole. A failed copy therefore
    // leaves nothing half-written under the final name, and a ".new" file left from an earlier
    // attempt is simply overwritten.
    std::filesystem::copy_file(folder + "default/default" + kExtProgram, partial,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (!error) std::filesystem::rename(partial, target, error);
    if (error) {
        // remove overwrites error, so the cause of the failure cannot be read from it after this
        // point.
        std::filesystem::remove(partial, error);
        return kRcObjectMissing;
    }
    return 0;
}

// Read in place of a null item pointer, so that the item exports can use a zeroed record instead
// of testing for null at each use.
const VZMediaItemRef kNoItem{};

}  // namespace
}  // namespace quillserv

using namespace quillserv;

int VZInitQuillmaker(int, int customerId, int failAfterInit, const char* encodedPassword, const char* systemName,
                     const char* serverAddress, int, const char* userId, int logLevel, int logInterval,
                     const char* contextId, const char* locationId, int sslPort, int sslLevel) {
    return Frame(kNoMap, __LINE__, [&] {
        // Opened first so that the messages below can reach the log; a level of 0 or less leaves
        // it unopened.
        if (logLevel > 0) LogOpen(logLevel, logInterval);
        // Only a null address means offline. An empty text goes on to the normal start-up.
        if (!serverAddress) {
            SetOffline(true);
            return 0;
        }
        LogMessage(kLogDetail, "COM libraries initialized.\n");
        LogMessage(kLogDetail, "COM security initialized.\n");
        LogMessage(kLogDetail, "WinSock Initialized\n");
        LogMessage(kLogTrace, "SSL Settings:  Port=%d, Level=%d.\n", sslPort, sslLevel);
        // The order of arguments differs from the export's own: encodedPassword comes after
        // locationId here. The neighbours are of the same type, so the compiler would not notice a
        // swap.
        int rc = VZQuillmakerApp::initQuillmaker(customerId, failAfterInit, systemName, serverAddress, userId,
                                                 contextId, locationId, encodedPassword, sslPort, sslLevel);
        // A failed start-up ends the designer: the session it was handed would stay valid for
        // hours with nobody to use or close it.
        if (rc != 0)
            VZQuillmakerApp::endSession(systemName, serverAddress, userId, contextId, locationId, sslPort, sslLevel);
        return rc;
    });
}

// Closes the session that the parameters describe, so it does not depend on an earlier start-up in
// this process. Without an address or a context ID there is nothing to close, and that counts as
// success.
int VZEndSession(const char* systemName, const char* serverAddress, const char* userId, const char* contextId,
                 const char* locationId, int sslPort, int sslLevel) {
    return FRAME(kNoMap, {
        if (!serverAddress || !contextId || !*contextId) return 0;
        VZQuillmakerApp::endSession(systemName, serverAddress, userId, contextId, locationId, sslPort, sslLevel);
        return 0;
    });
}

// CleanUpDeleted has to run before termQuillmaker, which destroys the CWXV object it is called on.
int VZTermQuillmaker() {
    return FRAME(kNoMap, {
        if (IsOffline()) return 0;
        CWXV::Instance()->CleanUpDeleted();
        VZQuillmakerApp::termQuillmaker();
        LogMessage(kLogDetail, "COM libraries uninitialized.\n");
        return 0;
    });
}

// With no matching entry the result is 0 and the caller's buffer keeps its content. Should several
// entries come back, the value of the last one stays.
int VZGetServerVersion(int, const char*, char* version) {
    return FRAME(kNoMap, {
        if (IsOffline()) return 0;
        CLDAP* ldap = CLDAP::Instance();
        CLDAPFilter filter("SYSTEMSERVICEPROF");
        filter.AddIntCondition("sysserviceid", kServiceId, kOpEqual);
        CAttrList attributes;
        attributes.Add({"vernum"});
        if (FAILED(ldap->Search(filter, attributes, 1))) {
            ldap->LogLastError("VZGetServerVersion");
            return kRcStartupFailed;
        }
        for (;;) {
            std::optional<std::string> entry;
            if (FAILED(ldap->GetNext(&entry))) {
                ldap->LogLastError("VZGetServerVersion (2)");
                return kRcStartupFailed;
            }
            // An empty optional after a successful GetNext is the end of the results, not an
            // error.
            if (!entry) return 0;
            std::string_view rest = *entry;
            std::string value;
            // The caller's buffer holds 50 bytes.
            if (version && GetNextStringValue(rest, &value)) CopyText(version, 50, value);
        }
    });
}

// Online, appId must point to an int, because a found ID is read back through it for the log.
int VZGetUnusedID(int* appId) {
    return FRAME(kNoMap, {
        if (IsOffline()) {
            if (appId) *appId = 1000;
            return 0;
        }
        int rc = CWXV::Instance()->GetUnusedAppID(1, appId);
        if (rc == 0) LogMessage(kLogDetail, "Unused appID generates ID: %d.\n", *appId);
        else LogMessage(kLogDetail, "Cannot generate unused appID.\n");
        return rc;
    });
}

// The output is written only when an entry holds a value, so the caller should set its own default
// first. A value that does not start with a number counts as 0, as in the other number takers.
int VZGetCustProf(int, short* minPasswordLength) {
    return FRAME(kNoMap, {
        if (IsOffline()) return 0;
        CLDAP* ldap = CLDAP::Instance();
        CLDAPFilter filter("SECURITYPROF");
        CAttrList attributes;
        attributes.Add({"minpsswdlen"});
        if (FAILED(ldap->Search(filter, attributes, 1))) return kRcFailed;
        for (;;) {
            std::optional<std::string> entry;
            if (FAILED(ldap->GetNext(&entry))) return kRcFailed;
            if (!entry) return 0;
            std::string_view rest = *entry;
            std::int32_t value = 0;
            if (minPasswordLength && GetNextIntValue(rest, &value)) *minPasswordLength = static_cast<short>(value);
        }
    });
}

// kMap lets a full disk or database met by the query come back under its own code instead of as a
// general failure.
int VZFilesToDisplay(VZAppListEntry** list, int listMode, int customerId, int currentAppId) {
    return FRAME(kMap, { return CLDAP::Instance()->RetrieveApplicationList(list, listMode, customerId, currentAppId); });
}

// The end record is one zeroed entry from calloc, to be released with VZFreeAllocatedMemory. When
// memory runs out, *list is not touched.
int VZFilesToPump(VZAppListEntry** list) {
    // The designer's list is already complete: only its end record is handed back, so nothing is
    // appended twice.
    return FRAME(kNoMap, {
        auto* end = static_cast<VZAppListEntry*>(std::calloc(1, sizeof(VZAppListEntry)));
        if (!end) return kRcNoMemory;
        *list = end;
        return 0;
    });
}

int VZLanguagesToDisplay(VZLanguageEntry** list) {
    return FRAME(kMap, { return CLDAP::Instance()->RetrieveLanguageList(list); });
}

int VZResPermToDisplay(VZResPermEntry** list) {
    return FRAME(kMap, { return CLDAP::Instance()->RetrieveResPermList(list); });
}

int VZVolumeToDisplay(VZVolumeEntry** list) {
    return FRAME(kMap, { return CLDAP::Instance()->RetrieveVolumeList(list); });
}

// Uses free, so the block must come from the C allocator, as the entry of VZFilesToPump does; null
// is allowed. It runs outside the frame and therefore also works while another export is active.
int VZFreeAllocatedMemory(void* list) {
    std::free(list);
    return 0;
}

// Creates and opens the application, then saves it at once as incomplete. info is filled whether
// or not that save succeeds, since the application is on the open list by then.
int VZFileNew(const VZFileRequest* request, VZFileInfo* info) {
    return FRAME(kMap3, {
        if (IsOffline()) return OfflineNew(request, info);
        std::string name(request->name, strnlen(request->name, sizeof request->name));
        int rc = VZQuillmakerApp::fileNew(request->customerId, request->appId, name.c_str(), request->volumeId);
        if (rc != 0) return rc;
        VZQuillmakerApp* app = FindOpenApp(request->customerId, request->appId);
        if (!app) return kRcObjectMissing;
        rc = app->SaveIncomplete();
        if (info) app->FillFileInfo(info);
        return rc;
    });
}

// Offline, info merely echoes the name and id of the request. Online, fileOpen returns just a
// code, so the object it registered is fetched with FindOpenApp to fill info.
int VZFileOpen(const VZFileRequest* request, VZFileInfo* info) {
    return FRAME(kMap, {
        if (IsOffline()) return ClearedInfo(info, request), 0;
        std::string name(request->name, strnlen(request->name, sizeof request->name));
        int rc = VZQuillmakerApp::fileOpen(request->customerId, request->appId, name.c_str(), request->volumeId);
        if (rc != 0) return rc;
        VZQuillmakerApp* app = FindOpenApp(request->customerId, request->appId);
        if (!app) return kRcObjectMissing;
        if (info) app->FillFileInfo(info);
        return 0;
    });
}

// A missing record means that there is nothing to recover and gives 0.
int VZFileOpenOnRecovery(VZRecoveryInfo* recovery) {
    return FRAME(kNoMap, {
        if (IsOffline() || !recovery) return 0;
        return VZQuillmakerApp::OpenOnRecovery(*recovery);
    });
}

// Close deletes the object whatever its result, so a second call for the same ids gets kRcNotOpen.
int VZFileClose(int customerId, int appId) {
    return FRAME(kMap, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = FindOpenApp(customerId, appId);
        if (!app) return kRcNotOpen;
        return VZQuillmakerApp::Close(app);
    });
}

int VZFileSave(int customerId, int appId, int complete, int saveType, VZFileInfo* info) {
    return Frame(kNoMap, __LINE__, [&] {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = FindOpenApp(customerId, appId);
        if (!app) return kRcNotOpen;
        // Remembered because the flag is raised before the save, where the save methods can see
        // it, and must fall back on failure: 0 before, a complete save that fails, 0 again. An
        // incomplete save does not lower the flag here.
        const int wasComplete = app->state.complete;
        if (complete) app->state.complete = 1;
        // Remains the answer for a saveType outside 11 to 13; with 14 nothing is saved and the
        // flag is put back.
        int rc = kRcNoStateRow;
        switch (saveType) {
        case 11: rc = complete ? app->SaveComplete() : app->SaveIncomplete(); break;
        case 12: rc = complete ? app->ExportComplete() : app->ExportIncomplete(); break;
        case 13: rc = complete ? app->UnexportComplete() : app->UnexportIncomplete(); break;
        default: break;
        }
        if (rc == 0 && info) app->FillFileInfo(info);
        // A failed save leaves the application as complete as it was.
        if (rc != 0) app->state.complete = wasComplete;
        // The frame gets kNoMap because the mapping is needed here: a recognised space error
        // returns before CleanUpDeleted, while a success or another failure still goes through it.
        int mapped = MapDirectoryError(rc, kMap);
        if (mapped != rc) return mapped;
        CWXV::Instance()->CleanUpDeleted();
        return rc;
    });
}

// info is filled only after a success, so a failed save leaves the caller's record alone.
int VZFileSaveAs(int customerId, int appId, int complete, int newCustomerId, int newAppId, const char* newName,
                 int newVolumeId, int, VZFileInfo* info) {
    return FRAME(kMap3, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = FindOpenApp(customerId, appId);
        if (!app) return kRcNotOpen;
        int rc = complete ? app->fileSaveAsComplete(newCustomerId, newAppId, newName, newVolumeId, 0)
                          : app->fileSaveAsIncomplete(newCustomerId, newAppId, newName, newVolumeId, 0);
        if (rc == 0 && info) app->FillFileInfo(info);
        return rc;
    });
}

// Replaces and writes the working import list but leaves savedImports alone, so that Close can
// tell the difference and put the former list back.
int VZFileImport(const VZImportList* list) {
    return FRAME(kMap, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = list ? FindOpenApp(list->customerId, list->appId) : nullptr;
        if (!app) return kRcNotOpen;
        app->SetImports(nullptr, list->imports);
        return app->WriteImports();
    });
}

// Unlike VZFileImport, this makes the written list the saved one, so Close finds nothing to put
// back. If the write fails, savedImports stays and a later Close restores it. Missing or
// unexported applications only cause a message; the list is written all the same. An application
// that is not open gives 0 here.
int VZGetDataFromQW(const VZImportList* list) {
    return FRAME(kNoMap, {
        if (IsOffline() || !list) return 0;
        VZQuillmakerApp* app = FindOpenApp(list->customerId, list->appId);
        if (!app) return 0;
        app->SetImports(nullptr, list->imports);
        if (VZAppImpInterface::CheckImportedApps(app->workingImports) != 0)
            Tell("Some of the imported applications do not exist or not exported");
        if (int rc = app->WriteImports()) return rc;
        app->savedImports = app->workingImports;
        return 0;
    });
}

// Does for permissions what VZFileImport does for imports. A null list leaves the working
// permissions as they are, and they are written again unchanged.
int VZResPermUsed(int customerId, int appId, const VZImportList* list) {
    return FRAME(kMap, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = FindOpenApp(customerId, appId);
        if (!app) return kRcNotOpen;
        app->SetResPerms(nullptr, list ? list->resPerms : nullptr);
        return app->WriteResPerms();
    });
}

// Follows VZGetDataFromQW: once the write has succeeded the working permissions become the saved
// ones, and Close will not undo them.
int VZGetResPermDataFromQW(int customerId, int appId, const VZUsedResPerm* array) {
    return FRAME(kNoMap, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = FindOpenApp(customerId, appId);
        if (!app) return 0;
        app->SetResPerms(nullptr, array);
        if (int rc = app->WriteResPerms()) return rc;
        app->savedResPerms = app->workingResPerms;
        return 0;
    });
}

int VZFileDelete(int customerId, int appId, const char* name, int) {
    return FRAME(kMap, {
        if (IsOffline()) return 0;
        return VZQuillmakerApp::fileDelete(customerId, appId, name, 0);
    });
}

// info works both ways: its ids choose the application, and StampProperties writes the time into
// it before the working profile takes it over.
int VZFileProperties(VZFileInfo* info) {
    return FRAME(kNoMap, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = info ? FindOpenApp(info->customerId, info->appId) : nullptr;
        if (!app) return kRcNotOpen;
        app->StampProperties(info);
        return 0;
    });
}

// Refreshes the state of the open object from the directory before answering, so the object is
// changed too. Offline the answer is kRcNotOpen, not the 0 that many other exports give.
int VZIsImported(int customerId, int appId, int* imported) {
    return FRAME(kNoMap, {
        VZQuillmakerApp* app = IsOffline() ? nullptr : FindOpenApp(customerId, appId);
        if (!app) return kRcNotOpen;
        if (CLDAP::Instance()->RetrieveInUseState(customerId, appId, 0, &app->state) != 0) return kRcQueryFailed;
        if (imported) *imported = app->state.usage == kImported || app->state.usage == kImportedAndAssigned;
        return 0;
    });
}

// The media type decides between the voice and the fax method; another type gets kRcNoStateRow and
// changes nothing.
int VZManipulateItem(int customerId, int appId, int operation, const VZMediaItemRef* item) {
    return FRAME(kMap, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = FindOpenApp(customerId, appId);
        if (!app) return kRcNotOpen;
        const VZMediaItemRef& ref = item ? *item : kNoItem;
        if (ref.mediaType == kMediaVoice) return app->AddMediaItem(operation, ref.itemId);
        if (ref.mediaType == kMediaFax) return app->AddFaxItem(operation, ref.itemId);
        return kRcNoStateRow;
    });
}

int VZRecordVoiceItem(int customerId, int appId, const VZMediaItemRef* item) {
    return FRAME(kMap, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = FindOpenApp(customerId, appId);
        if (!app) return kRcNotOpen;
        const VZMediaItemRef& ref = item ? *item : kNoItem;
        return app->recordVoice(ref.itemId, ref.mediaType);
    });
}

// Differs from VZImportFaxItem in the fixed code, 22 here and 24 there. The media type still comes
// from the item.
int VZImportVoiceItem(int customerId, int appId, const VZMediaItemRef* item, const char* wavFile) {
    return FRAME(kMap, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = FindOpenApp(customerId, appId);
        if (!app) return kRcNotOpen;
        const VZMediaItemRef& ref = item ? *item : kNoItem;
        return app->importMedia(22, ref.itemId, ref.mediaType, wavFile);
    });
}

int VZImportFaxItem(int customerId, int appId, const VZMediaItemRef* item, const char* tiffFile) {
    return FRAME(kMap, {
        if (IsOffline()) return 0;
        VZQuillmakerApp* app = FindOpenApp(customerId, appId);
        if (!app) return kRcNotOpen;
        const VZMediaItemRef& ref = item ? *item : kNoItem;
        return app->importMedia(24, ref.itemId, ref.mediaType, tiffFile);
    });
}

// An open source object does the copying itself. Otherwise a temporary one is loaded with just the
// saved profile; it never enters the open list and goes at the end of the call. A search that
// succeeds but leaves appId 0 has found nothing and gives kRcNotOpen. The media type is taken from
// the source item alone.
int VZCutCopyPasteItem(int operation, int srcCustomerId, int srcAppId, const VZMediaItemRef* srcItem,
                       int dstCustomerId, int dstAppId, const VZMediaItemRef* dstItem) {
    return FRAME(kMap, {
        if (IsOffline()) return 0;
        const VZMediaItemRef& from = srcItem ? *srcItem : kNoItem;
        const VZMediaItemRef& to = dstItem ? *dstItem : kNoItem;
        if (VZQuillmakerApp* source = FindOpenApp(srcCustomerId, srcAppId))
            return source->CopyMediaItem(operation, srcCustomerId, srcAppId, from.itemId, dstCustomerId, dstAppId,
                                         to.itemId, from.mediaType);
        // A source that is not open is read as its saved, visible version.
        VZQuillmakerApp temporary;
        CLDAPFilter saved("APPPROFILE");
        saved.AddIntCondition("appprofid", srcAppId, kOpEqual);
        saved.AddIntCondition("customerid", srcCustomerId, kOpEqual);
        saved.AddIntCondition("visible", 1, kOpEqual);
        if (VZAppProfileInterface::SearchByFilter(&temporary.currentProfile, saved) != 0 ||
            temporary.currentProfile.appId == 0)
            return kRcNotOpen;
        return temporary.CopyMediaItem(operation, srcCustomerId, srcAppId, from.itemId, dstCustomerId, dstAppId,
                                       to.itemId, from.mediaType);
    });
}

int VZEncryptString(const char* password, char* encoded) {
    // Offline there is no key to encode with: the caller learns that nothing was written.
    if (IsOffline()) return FRAME(kNoMap, { return kRcEncodingFailed; });
    return FRAME(kMap, { return VZQuillmakerApp::EncryptString(password, encoded); });
}

// These three do nothing and answer 0, online or offline, without passing through the frame.
int VZAttachView(void*) { return 0; }
int VZDetachView(void*) { return 0; }
int VZAboutDlg() { return 0; }
