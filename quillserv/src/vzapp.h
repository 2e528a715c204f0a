// VZQuillmakerApp: the library's object of one application open on the server, the list of
// them, and the login session every operation works in. The operations are spread over
// vzapp.cpp (session, new, open, recovery, close), vzappsave.cpp (saves, copies, delete and
// the state checks) and vzappmedia.cpp (voice and fax items).
#pragma once

#include "vzappprofile.h"
#include "vzapplists.h"
#include "vzappservice.h"
#include "vzrecords.h"
#include "vzstate.h"
#include "vzstatebehaviour.h"

#include <cstdint>
#include <string>

namespace quillserv {

// The login session's values, set at start-up and by every relogin.
struct VZSession {
    int customerId = 1;
    std::string userId;  // the mailbox number: lockinguser of every lock and commit
    std::string lockingPc = "1.1.1.1";
    std::string encodedPassword;
    std::string systemName;
    std::string serverAddress;
    std::string locationId;
    int sslPort = 636;
    int sslLevel = 0;
    std::string vpimAddress;
    short switchType = 0;
};
VZSession& Session();

class VZQuillmakerApp {
public:
    VZQuillmakerApp() = default;

    // Session.
    static int initQuillmaker(int customerId, int failAfterInit, const char* systemName, const char* serverAddress,
                              const char* userId, const char* contextId, const char* locationId,
                              const char* encodedPassword, int sslPort, int sslLevel);
    static int termQuillmaker();
    // Ends a session this process was handed and will not use (a start-up that failed or was
    // refused): nothing else would close it before it runs out.
    static void endSession(const char* systemName, const char* serverAddress, const char* userId,
                           const char* contextId, const char* locationId, int sslPort, int sslLevel);
    static int Relogin();

    // New, open, recovery and close.
    static int fileNew(int customerId, int appId, const char* name, int volumeId);
    static int fileOpen(int customerId, int appId, const char* name, int volumeId);
    static int postFileOpen(VZQuillmakerApp* app, int appId, const char* name, int flag);
    static int OpenOnRecovery(const VZRecoveryInfo& recovery);
    static int Close(VZQuillmakerApp* app);
    void Restore(const VZRecoveryInfo& recovery);
    int FillFileInfo(VZFileInfo* info) const;
    void StampProperties(VZFileInfo* info);

    // Lists.
    void SetImports(const VZImportedApp* saved, const VZImportedApp* working);
    void SetResPerms(const VZUsedResPerm* saved, const VZUsedResPerm* working);
    bool ImportsChanged() const;
    bool ResPermsChanged() const;
    int WriteImports();   // the working imports onto the current version's APPIMP entries
    int WriteResPerms();  // the working lists onto the current version's APPRPL entries

    void SetCustomer(int value, int alsoProfile);
    void SetAppId(int value, int alsoProfile);
    void SetName(const char* value, int alsoProfile);
    bool IsFor(int customerId, int appId) const { return customerId_ == customerId && appId_ == appId; }

    // State checks and the own-application operations.
    int CheckState(int customerId, int appId, VZState* state, const VZStateRow** row);
    static int CheckTargetState(int customerId, int appId, int version, VZState* state, const VZStateRow** row);
    int SaveIncomplete();
    int SaveComplete();
    int ExportIncomplete();
    int ExportComplete();
    int UnexportIncomplete();
    int UnexportComplete();

    // Save engine.
    int realFileSaveIncomplete(int mode);
    int realFileSaveComplete(int mode);
    int copy(int isNew, int newCustomerId, int newAppId, int version, const char* newName, int newVolumeId,
             int complete, int newFlag);
    int fileSaveAsIncomplete(int newCustomerId, int newAppId, const char* newName, int newVolumeId, int flag);
    int fileSaveAsComplete(int newCustomerId, int newAppId, const char* newName, int newVolumeId, int flag);
    static int fileDelete(int customerId, int appId, const char* name, int flag);
    static int realFileDelete(int customerId, int appId, const char* name);
    int Commit(int customerId, int appId, const char* name);

    // Media items.
    int AddMediaItem(int operation, int itemId);
    int AddFaxItem(int operation, int itemId);
    int recordVoice(int itemId, int mediaType);
    int importMedia(int kind, int itemId, int mediaType, const char* file);
    int CopyMediaItem(int operation, int srcCustomerId, int srcAppId, int srcItem, int dstCustomerId, int dstAppId,
                      int dstItem, int mediaType);
    static int EncryptString(const char* password, char* encoded);

    int customerId() const { return customerId_; }
    int appId() const { return appId_; }
    const std::string& name() const { return name_; }

    VZAppProfile currentProfile;
    VZAppProfile workingProfile;
    VZState state;
    VZAppServiceRec serviceRecord;
    ImportRecs savedImports, workingImports;
    ResPermRecs savedResPerms, workingResPerms;
    std::string currentEDPath;
    std::string newEDPath;

private:
    int RunOwnOperation(VZOperation operation);
    // 0 while the server's lock of this application is still this user's on the working
    // version this object saves to; kRcLockLost once it was taken over (remembered: nothing is
    // written onto that version any more), or the read's failure.
    int CheckOwnLock();
    int Dispatch(const VZStateRow& row, VZOperation operation, int targetCustomerId, int targetAppId,
                 const char* targetName, int targetVolumeId);
    int SaveFailed(int rc);
    int SaveSucceeded();
    int fileSaveAs(bool complete, int newCustomerId, int newAppId, const char* newName, int newVolumeId);

    int customerId_ = 0;
    int appId_ = 0;
    std::string name_;
    bool lockLost_ = false;
};

// The open applications of this process, in the order they were opened.
VZQuillmakerApp* FindOpenApp(int customerId, int appId);
void AddOpenApp(VZQuillmakerApp* app);
void RemoveOpenApp(VZQuillmakerApp* app);

// The program folder's file of an application: its name and one of these extensions.
inline constexpr char kExtProgram[] = ".ed";
inline constexpr char kExtRun[] = ".run";
inline constexpr char kExtLibrary[] = ".rll";

// The library's questions; a test answers them by script.
bool AskYesNo(const char* text);
void Tell(const char* text);

}  // namespace quillserv
