// The designer's application controller: it starts the client-server library from the
// launch command line, gates old servers, titles the frame, keeps the command state and
// carries out the commands that need the server. There is one; the application object makes
// it at start-up (through the factory InstallWinApp registers) and deletes it at exit.
#pragma once

#include "applications/itemserver.h"
#include "applications/vzserverrec.h"
#include "applications/vzusrapp.h"
#include "vzcommon/vzfault.h"
#include "vzcommon/vzobarray.h"
#include "vzsdo/softcontroller.h"
#include "vzui/vzcontroller.h"
#include "vzui/vzcpycon.h"

#include <array>
#include <memory>
#include <string>

class VZCommandHandler;
class VZObArray;
struct VZInitArguments;
struct VZMediaItemRef;

class VZWinApp : public VZFaultHandlerObj, public VZController, public VZSoftController, public VZItemServer,
                 public VZServerRecOwner {
public:
    // The four numbers of a version text: major, minor, build, letter flag.
    using VersionNumbers = std::array<int, 4>;
    // The oldest server version whose PowerBlock types the designer offers in full.
    static constexpr const char kOldestFullServer[] = "1.06.04";
    // The block type an older server cannot run.
    static constexpr int kNewServerBlockType = 415;
    // VZInitQuillmaker's answer for a server too old for this designer.
    static constexpr int kUnsupportedServerAnswer = 74;
    // Its answer when the product key names no file-transfer account.
    static constexpr int kNoTransferAccountAnswer = 75;
    // The exit code of a start-up that could not reach the server.
    static constexpr int kStartFailedExitCode = 3;

    explicit VZWinApp(HINSTANCE instance);
    ~VZWinApp() override;
    VZWinApp(const VZWinApp&) = delete;
    VZWinApp& operator=(const VZWinApp&) = delete;

    static VZWinApp* GetWinApp();
    static HINSTANCE GetInstance();

    // The fault report's caption: "<application> - Quillmaker" with an active application.
    void LoadCaption() override;
    virtual void AssertValid() const {}

    static VersionNumbers ParseVersionText(const char* text);
    // 0 equal, 2 the first lower, 1 the first higher.
    static int CompareVersionTexts(const char* first, const char* second);
    const std::string& GetServerVersionText() const { return m_serverVersion; }
    const std::string& GetTitle() const { return m_szTitle; }

    // The string table entry of a failed start-up's message.
    static int StartFailureMessage(int initAnswer)
    {
        switch (initAnswer) {
        case kUnsupportedServerAnswer: return 8116;
        case kNoTransferAccountAnswer: return 8180;
        default: return 8115;
        }
    }

    // Cursors around server work.
    static void SetWaitCursor();
    static void SetArrowCursor();
    static void SetCrossCursor();
    static void SetNoCursor();

    // The command states recomputed and pushed to the menu bar and the tool bar.
    static void RefreshCommands();
    void ShowAboutDialog();


    // VZController
    void Init(const char* commandLine) override;
    bool IsLocalMode() override { return m_bLocalMode; }
    int IsServerVersionSupported() override;
    const char* CaptionText() override { return m_szTitle.c_str(); }
    int Terminate() override;
    // A run refused at start (another instance runs) ends the session its login handed over.
    static void EndRefusedStart(const char* commandLine);
    bool CarriesOut(unsigned commandId) override;
    const char* ServerVersionText() override { return m_serverVersion.c_str(); }

    // ---- applications: the open list, the File commands, the chooser, auto-save and recovery
    // (vzwinapp_files.cpp, vzwinapp_chooser.cpp, vzwinapp_autosave.cpp). Commands answer 0
    // when done, 1 when they failed and said why, -1 when refused before any server work or
    // cancelled.

    // The open application of the active page window, found by its program file's base name.
    VZUserApp* GetActiveUserApp() override;
    // The first open application with that Name (compared with case) or that ID.
    VZUserApp* FindUserAppByName(const char* name);
    VZUserApp* FindUserAppById(LONG id);
    // Deletes an open application's record and takes it off the open list.
    void RemoveUserApp(VZUserApp* app);
    int GetUserAppCount() const;
    VZUserApp* GetUserAppAt(int index) const;

    int NewApplication() override;
    // With a recent-file entry "Name|ID|VolumeID" that one, else the ones the chooser gives.
    int OpenApplication(const char* entry) override;
    int CloseApplication() override;
    int SaveApplication() override;
    int SaveApplicationAs() override;
    int EditProperties() override;
    int ImportApplication() override;
    int RemoveImport() override;
    int ExportApplication() override;
    int UndoExport() override;
    int DeleteApplication() override;
    int ShowLocks() override;

    // A recent-file entry read back: the ID is 1 and the Volume ID 0 when missing.
    struct RecentEntry {
        std::string name;
        LONG id = 1;
        LONG volumeId = 0;
    };
    static RecentEntry ParseRecentEntry(const char* entry);
    static std::string MakeRecentEntry(const char* name, LONG id, LONG volumeId);
    // Whether a name holds one of \ / : * ? " < > | (no file could carry it).
    static bool HasForbiddenFileCharacter(const char* name);
    // The message of a refused delete by the library's answer.
    static int DeleteFailureMessage(int answer);

    // The chooser of each command: its dialog definition, help id and the three flags.
    enum ChooserKind { kChooseNew, kChooseOpen, kChooseSaveAs, kChooseImport, kChooseRemoveImport, kChooseDelete, kChooseLocks };
    struct ChooserRow {
        WORD dialogId, helpId;
        BOOL newId, idCheck, nameCheck;
    };
    static const ChooserRow kChoosers[kChooseLocks + 1];
    int RunChooser(ChooserKind kind, VZSoftRec* singleResult, VZObArray* resultList);
    // The chooser: runs dialog definition dialogId until a valid choice (1) or a cancel (0).
    // The single result receives ID, Name and Volume ID; the result list receives one plain
    // application record per chosen application (the caller owns and deletes them).
    int RunApplicationChooser(WORD dialogId, WORD helpId, BOOL newId, BOOL idCheck, BOOL nameCheck,
                              VZSoftRec* singleResult, VZObArray* resultList);
    // 1 when the candidate passes the requested checks, else says why (8004-8006) and 0.
    int ValidateApplicationChoice(BOOL idCheck, BOOL nameCheck, VZSoftRec* candidate);
    // One plain application record per name of the text (a quote ends a name); the count.
    static int ParseApplicationNames(const char* text, VZObArray& list);
    // Pre-fills the chooser record with an application ID no application uses, volume 1; the
    // entry it added (the caller deletes it after the chooser record), null when the server
    // gave no ID.
    VZSoftRec* AssignNewApplicationId(VZSoftRec* chooser);
    // Offline: the lowest application ID from first on that no program file of the program
    // folder and no open application keeps.
    LONG UnusedLocalApplicationId(LONG first);

    // Auto-save: settings "Auto Save Enabled" / "Auto Save Interval" of [Main], timer 7 of
    // the frame window.
    static constexpr UINT kAutoSaveTimerId = 7;
    struct AutoSaveSettings {
        bool enabled = true;
        int minutes = 10;
    };
    // An interval outside 1-60 in the file (hand-edited) reads as the default 10.
    static AutoSaveSettings ReadAutoSaveSettings();
    int EditAutoSaveOptions() override;
    // Sets timer 7 when auto-save is enabled (after every successful open).
    void StartAutoSaveTimer() override;
    // Kills timer 7 once no application is open.
    void StopAutoSaveTimer();
    int OnAutoSaveTimer() override;
    int RecoverApplications() override;

protected:
    // The chooser's record for one showing, and the customer's complete application list
    // (a test replaces them to run the chooser without a server).
    virtual VZSoftRec* MakeChooserRecord();
    virtual VZSoftRec* FetchCompleteApplicationList(std::unique_ptr<VZSoftRec>& keep);
    // The window that owns timer 7.
    virtual HWND AutoSaveWindow();

private:
    // What the chooser's dialog handed back, checked against the server's list; true when the
    // choice is valid and delivered to the results.
    bool AcceptChoice(VZSoftRec* chooser, BOOL idCheck, BOOL nameCheck, VZSoftRec* singleResult,
                      VZObArray* resultList);
    // Runs the New or Save As chooser until the chosen Name can name a file of the program
    // folder (8121 or 8132 otherwise); false when cancelled. New starts each showing over a fresh record.
    bool ChooseNewName(ChooserKind kind, std::unique_ptr<VZUserApp>& target, bool freshRecord);
    // Opens a new record with the three values; 0 opened and on the list.
    int OpenChosen(const char* name, LONG id, LONG volumeId, bool addRecent);
    void AddRecentEntry(VZUserApp& app);
    // Whether an open application with that Name still has its program.
    bool HasOpenProgram(const char* name);
    // Offline the program folder is the store: Delete removes the application's program files,
    // and refuses (26, as the server does) one that is open here. 0 deleted, else the code.
    int DeleteLocalApplication(const char* name);
    // The name of the program file of the folder that a chosen name means: the chooser matches
    // typed names without regard to case, the folder's file names keep theirs.
    static std::string LocalProgramName(const char* name);

    VZObArray* m_pUserAppArray = nullptr;  // VZUserApp, owned, in the order they were opened

public:
    // ---- end of applications


    // ---- softctl: lists, command state, item commands and the item clipboard ----------
    // (vzwinapp_lists.cpp, vzwinapp_items.cpp, vzwinapp_callouts.cpp)

    // Lists by list type 2301-2316 for the soft dialogs.
    void GetListValue(WORD nListType, VZFieldValue& rValue) override;
    void RefreshList(WORD nListType) override;
    void PumpList(WORD nListType, int nFirst) override;
    // The server-lists record, made with the kind of the request that finds none.
    VZServerRec* GetServerRec(int nListKind) override;
    void ReleaseServerRec() override;
    int FindResPermListIndex(LONG nListID) override;
    int FindLanguageIndex(LONG nLocalLanguageID) override;
    // The list kind of application list types 2305-2310; -1 for any other type.
    static int ListKindOfType(WORD nListType);

    // The customer's minimum telset password length, 0 in local mode. Online, a failed read
    // is reported and answers a length no password reaches, so a new password is refused
    // rather than accepted unchecked.
    WORD GetCustomerProfileValue() override;
    static constexpr WORD kUnknownPasswordLength = 0xFFFF;

    // What the client-server library knows of the dialog that runs now.
    void AttachView(void* pView) override;
    void DetachView(void* pView) override;
    BOOL HasAttachedView() override { return m_pAttachedView != nullptr; }
    void ShowHelp(DWORD nContextID) override;
    HINSTANCE GetInstanceHandle() const override { return m_hInstance; }
    BOOL IsLocalMode() const override { return m_bLocalMode; }
    int IsBlockTypeUnsupported(int blockType) override;

    // Command state: the main menu and the tool bar views.
    static void UpdateMainMenu();
    static void UpdateToolBar();
    bool IsPaletteShown() override;
    bool IsFullScreen() override;
    bool IsBlockClipboardEmpty() override { return !m_bClipBlocks; }
    BOOL IsVoiceClipboardEmpty() override { return !m_bClipVoiceItems; }
    BOOL IsFaxClipboardEmpty() override { return !m_bClipFaxItems; }

    // Item services of the active application.
    VZSoftRec* CreateVoiceItemRecord() override;
    VZSoftRec* CreateFaxItemRecord() override;
    BOOL IsVoiceItemIdInUse(int nID);
    BOOL IsFaxItemIdInUse(int nID);
    BOOL CheckVoiceItemNameAndId(const char* pszName, int nID, BOOL& rNameFree, BOOL& rIdFree) override;
    BOOL CheckFaxItemNameAndId(const char* pszName, int nID, BOOL& rNameFree, BOOL& rIdFree) override;
    BOOL CheckVoiceItem(VZSoftRec* pItem, BOOL& rNameFree, BOOL& rIdFree) override;
    BOOL CheckFaxItem(VZSoftRec* pItem, BOOL& rNameFree, BOOL& rIdFree) override;
    void AddVoiceItemReference(SHORT nItemID) override;
    void ReleaseVoiceItemReference(SHORT nItemID) override;
    void AddFaxItemReference(SHORT nItemID) override;
    void ReleaseFaxItemReference(SHORT nItemID) override;
    VZSoftRec* CreateTypedRecord(WORD nRecordID) override;

    // Server item commands the item records call (VZItemServer); 0 or -1.
    int AddVoiceItemOnServer(const char* pszName, int nID, const char* pszDescription) override;
    int DeleteVoiceItemOnServer(const char* pszName, int nID, const char* pszDescription) override;
    int AddFaxItemOnServer(const char* pszName, int nID, const char* pszDescription) override;
    int DeleteFaxItemOnServer(const char* pszName, int nID, const char* pszDescription) override;

    // Define Voice Items (4145) and Define Fax Items (4146).
    void DefineVoiceItems() override;
    void DefineFaxItems() override;

    // Call-outs 32000-32007 of the item dialogs: 0 done, 1 failed and shown, -1 refused or
    // cancelled.
    int RecordVoiceItem(VZSoftRec* pContext) override;
    int ImportVoiceItem(VZSoftRec* pContext) override;
    int ImportFaxItem(VZSoftRec* pContext) override;
    int RecordFaxItemPrompt(VZSoftRec* pContext) override;
    int ImportFaxItemPrompt(VZSoftRec* pContext) override;
    int RecordSpokenName(VZSoftRec* pContext) override;
    int ImportSpokenName(VZSoftRec* pContext) override;
    int DeleteFaxItemContent(VZSoftRec* pContext) override;
    // The message a call-out shows for the server's answer (0: the record or the recorder
    // reported it, or it was cancelled), and the call-out's own answer then.
    struct CallOutFailure {
        int message;
        int answer;
    };
    static CallOutFailure CallOutFailureOf(WORD nCode, int nServerAnswer);
    // The message shown when a call-out runs without an active application.
    static int CallOutRefusalOf(WORD nCode);

    // The item clipboard.
    // Blocks were copied: set once the copy succeeded, over the clipboard the copy started
    // with ClearClipboardState and filled with their items.
    int SetBlocksOnClipboard() override;
    void ClearClipboardState() override;
    void CopyVoiceItemToClipboard(VZSoftRec* pItem, BOOL bFirst, BOOL bResetInUse) override;
    void CopyFaxItemToClipboard(VZSoftRec* pItem, BOOL bFirst, BOOL bResetInUse) override;
    void CopyVoiceItemIdToClipboard(SHORT nItemID, BOOL bFirst, BOOL bResetInUse) override;
    void CopyFaxItemIdToClipboard(SHORT nItemID, BOOL bFirst, BOOL bResetInUse) override;
    int CopyImportToClipboard(const char* pszLibraryName) override;
    int CopyResPermToClipboard(VZSoftRec* pUsedList, BOOL bFirst);
    void CopyResPermListToClipboard(LONG nListID, BOOL bFirst) override;
    int PasteVoiceItems(TClipInfoList& rConflicts, int nConflicts) override;
    int PasteFaxItems(TClipInfoList& rConflicts, int nConflicts) override;
    int PasteImports();
    // The page canvas's paste: the conflict dialogs ask the active application's items
    // through the source; then the items, imports and lists are pasted by the choices.
    VZPasteItemSource* GetPasteItemSource() override;
    bool PasteClipboardReferences(TClipInfoList& rResolved, int nCount) override;
    int PasteResPerms();
    BOOL IsClipboardFromActiveApp() override;
    BOOL FindClipboardItem(int nMedia, LONG nID, const char* pszName);
    VZUserApp* GetClipboardApp() const { return m_pClipUserApp.get(); }

    // Restriction and permission lists and languages of the active application.
    void AddResPermReference(LONG nListID) override;
    void RemoveResPermReference(LONG nListID) override;
    void SaveResPermUsage() override;
    void CheckLanguageReferences() override;
    // ---- end softctl ---------------------------------------------------------------------

protected:
    // The client-server library's start-up call; a test replaces it to see the arguments.
    virtual int CallInit(const VZInitArguments& args);
    virtual int CallGetServerVersion(int field6, const char* serverAddress, std::string& version);
    // Ends the process after a failed start-up (the message is shown by then).
    [[noreturn]] virtual void EndAfterFailedStart();
    // The session the login library handed over; false when there is none.
    virtual bool ReadSession(std::string& contextId, std::string& encodedPassword);

private:
    std::string m_szTitle;  // at most 254 characters
    bool m_bLocalMode = false;
    bool m_bClipBlocks = false;
    bool m_bClipVoiceItems = false;
    bool m_bClipFaxItems = false;
    bool m_bClipImports = false;
    bool m_bClipResPerms = false;
    void* m_pAttachedView = nullptr;
    // softctl
    std::unique_ptr<VZServerRec> m_pServerRec;
    std::unique_ptr<VZUserApp> m_pClipUserApp;
    std::unique_ptr<VZUserApp> m_pNoUserApp;  // empty lists for dialogs without an application
    // Pastes the clipboard's items of one media: 0 done (or nothing to do), 1 failed and
    // shown, 2 the conflict resolution was cancelled, -1 no such items on the clipboard.
    int PasteItems(BOOL bFax, TClipInfoList& rConflicts, int nConflicts, bool bResolve);
    std::unique_ptr<VZPasteItemSource> m_pPasteSource;
    void CopyItemToClipboard(BOOL bFax, VZSoftRec* pItem, BOOL bFirst, BOOL bResetInUse);
    int ItemOnServer(int nKind, const char* pszName, int nID, const char* pszDescription);
    int ResPermService(int nKind, LONG nListID);
    VZUserApp* ClipboardAppFor(VZUserApp* pActive);
    int RunCallOut(WORD nCode, VZSoftRec* pContext);
    // Offline nothing keeps a recording or an imported file: said once per run in a box, and
    // on the status line with the warning beep after that.
    void TellMediaNotKept();
    bool m_bToldMediaNotKept = false;
    // An item reference from an item record: ID, media 14 or 15, name and description cut.
    static void FillItemRef(VZMediaItemRef& rRef, VZSoftRec* pItem, BOOL bFax);
    std::unique_ptr<VZCommandHandler> m_pCommandHandler;
    std::string m_serverVersion;  // bounded, empty until start-up fetched it
    HINSTANCE m_hInstance = nullptr;
};

// What the paste conflict dialogs ask the controller about its clipboard and items.
std::unique_ptr<VZPasteItemSource> MakePasteItemSource(VZWinApp& app);

// Registers the factory with which the application object makes the controller at start-up.
void InstallWinApp();
