// The record of one telephone application (definition 22004, edited in sheet 18002). One
// class serves three roles: the open application the designer edits (it points to the
// program of its page windows and owns the lists of voice and fax items, imports, user
// functions and used restriction/permission lists), an entry of an application list fetched
// from the server, and an imported application in an open application's imports list (only
// "Name" and "ID" matter there). Its life on the server, its build and its imports are the
// operations below; every server call passes customer 1.
#pragma once

#include "vzsdo/softrec.h"
#include "vzui/vzcontroller.h"

#include <vzrecords.h>

#include <string>

class Page;
class PowerBlock;
class Program;
class VZObArray;

class VZUserApp : public VZSoftRecDataLink, public VZActiveApp {
public:
    enum : WORD {
        kRecordID = 22004,
        kPropSheetID = 18002,
        kFunctions = 25250,
        kVoiceItems = 25251,
        kFaxItems = 25252,
        kImports = 25253,
        kCustomer = 25254,
        kID = 25255,
        kName = 25256,
        kDescription = 25257,
        kLockingPC = 25258,
        kLockingUser = 25259,
        kLockingTime = 25260,
        kMediaType = 25261,
        kSpokenNameRecorded = 25262,
        kSpokenName = 25263,
        kVerfFaxNum = 25264,
        kVerfFaxNumModifiable = 25265,
        kVerfContact = 25266,
        kPasswordNeeded = 25267,
        kPassword = 25268,
        kPasswordConfirm = 25269,
        kMonitorThruDial = 25270,
        kExpansionDigits = 25271,
        kEnforceDial = 25272,
        kExported = 25273,
        kComplete = 25274,
        kFaxConfModifiable = 25275,
        kModNum = 25276,
        kLockedStatus = 25277,
        kVisible = 25278,
        kVersion = 25279,
        kPrevVersion = 25280,
        kVolumeID = 25281,
        kRllPath = 25282,
        kRunPath = 25283,
        kMisaPath = 25284,
        kEdPath = 25285,
        kUsedResPerms = 25286,
    };
    // Open modes.
    enum : int { kOpen = 0, kNew = 1, kRecover = 2 };
    // What the two password fields hold instead of a password that came from the server
    // (18 characters). While the typed password still equals it, the stored encoded password
    // is kept; it is never stored in a file or sent to the server.
    static const char kPasswordPlaceholder[];
    // The description the server gives an application restored from a backup.
    static const char kRestoredMarker[];
    // The "Continue" block an export adds to the active page, and where.
    static constexpr int kContinueX = 505;
    static constexpr int kContinueY = 300;

    // From a program file path: the name is the file's base name; every other field has its
    // default (customer 1, ID 0, volume 1, flags "No", passwords the placeholder). Null or
    // empty gives an empty name.
    explicit VZUserApp(const char* pszPath = nullptr);
    // From an entry of a server application list; null gives the defaults above.
    explicit VZUserApp(const VZAppListEntry* pEntry);
    ~VZUserApp() override;
    VZUserApp(const VZUserApp&) = delete;
    VZUserApp& operator=(const VZUserApp&) = delete;

    // Soft record
    void StoreField(WORD nFieldID) override { OnFieldChanged(nFieldID); }
    void* GetFieldStorage(WORD nFieldID) override { return GetListField(nFieldID); }
    // An application has no engine symbol of its own.
    BOOL CreateSymbol() override { return TRUE; }
    BOOL DeleteSymbol() override { return TRUE; }
    void OnFieldChanged(WORD nFieldID);
    void* GetListField(WORD nFieldID);

    static bool IsValidApplicationId(LONG nID) { return nID >= 1000 && nID <= 49999; }
    static bool IsNonEmptyName(const char* pszText) { return pszText && *pszText; }
    // A name that names exactly one file of the program folder: not empty, no folder
    // separators, drive colons, control characters or "..".
    static bool IsPlainFileName(const char* pszText);

    // Field access.
    LONG GetInt(WORD nFieldID);
    CString GetText(WORD nFieldID);
    bool GetFlag(WORD nFieldID);  // a bool field: not "No"
    void SetInt(WORD nFieldID, LONG nValue);
    void SetText(WORD nFieldID, const char* pszText);
    void SetFlag(WORD nFieldID, bool bValue);  // "Yes" or "No"
    CString GetName() { return GetText(kName); }
    LONG GetAppID() { return GetInt(kID); }

    // The program being edited; null for list entries, imports and after a failed close.
    Program* GetProgram() const { return m_pProgram; }
    void SetProgram(Program* pProgram) { m_pProgram = pProgram; }
    // After a failed close the record stays open while the program goes with its last page
    // window: it keeps no reference to it.
    void DetachProgram() { m_pProgram = nullptr; }
    // The program's modified flag (both need a program).
    bool IsModified();
    void SetModified();
    void ClearModified();
    bool HasSpokenName() { return GetFlag(kSpokenNameRecorded); }
    void SetExported(bool bExported);
    // Program folder + "Name" + ".ed".
    CString GetLocalProgramPath();
    static CString LocalProgramPathOf(const char* pszName);
    // Offline the program folder's list names every program file with placeholder numbers:
    // ID and Volume ID become those the program file keeps, 0 (shown as none) where it keeps none.
    void TakeStoredNumbers();
    const unsigned char* GetEncodedPassword() const { return m_TelsetMaintPsswd; }

    // VZActiveApp: the active page window's selection, the program's state and zoom.
    int GetSelectionKind() override;
    int GetSelectionCount() override;
    bool IsEditingTextNote() override;
    bool IsComplete() override;
    bool IsExported() override { return GetFlag(kExported); }
    int GetImportCount() override;
    int GetZoomLevel() override;
    void SetZoomLevel(int nPercent) override;
    VZSoftRec* GetApplicationRecord() override { return this; }

    // Byte-exact exchange with the client-server library and the program header.
    void FillServerKey(VZFileRequest& rRequest);
    void FillServerRecord(VZFileInfo& rInfo);
    void CopyFromServerRecord(const VZFileInfo& rInfo);
    // The recovery record of a recovered application: the record (FillServerRecord) as both
    // the current and the working profile, the import and used-list arrays as both lists.
    void FillRecoveryInfo(VZRecoveryInfo& rRecovery);
    void CopyToProgramHeader();
    void CopyFromProgramHeader();

    // ---- lifecycle on the server. 0 success.
    // 1 failed (shown), -1 already open in this workspace.
    int Open(int nMode);
    // Opens the local program file in a page window and starts the auto-save timer.
    int OnOpened();
    int Save(BOOL bToServer);
    // The target holds the new "Name", "ID" and "Volume ID"; the caller keeps it.
    int SaveAs(VZUserApp* pTarget);
    int Export();
    int UndoExport();
    // -1 when the dialog was cancelled.
    int UpdateProperties(BOOL bRunDialog);
    // The auto-save copy: local file only.
    int SaveLocalCopy();
    // 1 when the server could not close it (nothing shown); kCloseLockLost when it was closed
    // here but its lock had been taken over on the server (nothing shown either).
    int Close();
    static constexpr int kCloseLockLost = 2;
    // Every file of the program folder with the name and any extension; empty: "Name".
    void DeleteLocalFiles(const char* pszName = nullptr);
    // VZIsImported's code; the flag out.
    int IsImported(int& rImported);

    // ---- build, run files, imports
    // Writes the program file; with the build flag and a complete program also builds the run
    // file (and the library file when exported). 0 done, 1 the build failed (shown).
    int SaveAndBuild(BOOL bBuild);
    int RunDiagnostics();
    // "name.ID", shorter than 32 characters; the buffer holds at least 32 bytes.
    static void MakeRllName(LONG nID, const char* pszName, char* pszOut);
    int FindImportIndex(LONG nID);
    // 0 imported, 1 refused by the engine or the server, -1 already imported or the own ID.
    // Takes the record in every case: the imports list keeps it, or it is deleted.
    int AddImport(VZUserApp* pImport);
    // 0 removed, 1 the server refused, -1 still used by a block.
    int RemoveImport(VZUserApp* pImport);
    void LoadImports();
    // Mode 1 VZGetDataFromQW, any other VZFileImport; the export's code.
    int UpdateImportsOnServer(int nMode);
    void BuildImportArray();
    void FreeImportArray();
    const VZImportedApp* GetImportArray() const { return m_pAppArray; }

    // ---- items and restriction/permission lists loaded at open
    void LoadItemsOfMedia(BOOL bFax);
    void LoadResPermItems();
    int AddResPermReference(LONG nListID);
    int RemoveResPermReference(LONG nListID, BOOL bRemove);
    // The used array for the server; freed after each exchange.
    void BuildResPermArray();
    void FreeResPermArray();
    const VZUsedResPerm* GetResPermArray() const { return m_pResPermArray; }
    // Reference checks against the server's lists (restriction/permission lists, languages).
    int SyncResPermWithServer(int nMode);
    void CheckResPermReferences();
    void CheckLanguageReferences();

    // ---- item operations, defined in vzusrapp_items.cpp
    BOOL FindVoiceItemIndex(SHORT nID);
    BOOL FindFaxItemIndex(SHORT nID);
    static int NextFreeItemId(VZObArray* pItems, WORD nIdField);
    VZSoftRec* NewVoiceItemRecord();
    VZSoftRec* NewFaxItemRecord();
    void ChangeVoiceItemReference(SHORT nID, BOOL bAdd);
    void ChangeFaxItemReference(SHORT nID, BOOL bAdd);
    int AddVoiceItemOnServer(const char* pszName, int nID, const char* pszDescription);
    int DeleteVoiceItemOnServer(const char* pszName, int nID, const char* pszDescription);
    int AddFaxItemOnServer(const char* pszName, int nID, const char* pszDescription);
    int DeleteFaxItemOnServer(const char* pszName, int nID, const char* pszDescription);
    int DeleteFaxItemContent(VZSoftRec* pFaxItem);
    int CreateSpokenNameItem();

    VZObArray* GetVoiceItems() const { return m_pVoiceItems; }
    VZObArray* GetFaxItems() const { return m_pFaxItems; }
    VZObArray* GetImportedApps() const { return m_pImportedApps; }
    VZObArray* GetUserFuncs() const { return m_pUserFuncs; }
    VZObArray* GetUsedResPerms() const { return m_pUsedResPerms; }

protected:
    // The first step of every server save: a restored application's description is cleared
    // and the properties sent. 0 to go on, 1 the update failed (shown).
    int ClearRestoredMarker();
    // The "Continue" block of an export on the active page of the program: made (null when
    // the engine refused it), or removed (false when there was none).
    Page* ExportPage();
    PowerBlock* AddContinueBlock();
    bool RemoveContinueBlock();
    bool IsLocalMode();
    // After a successful server save: the server's record into the fields and the header,
    // the program no longer modified.
    void TakeSavedRecord(const VZFileInfo& rInfo);
    // The program file keeps the expansion digits and the enforce-dial flag the server does
    // not: a field the server left empty takes the program's value.
    void KeepDesignerValues();
    // Writes the program file (the old one kept as ".BAK"); false when it could not.
    bool WriteProgramFile();

private:
    void SetDefaults();
    void DeleteLists();
    // What the server record and the program header share, written and read alike.
    void PutCommonFields(VZFileInfo& rInfo);
    void TakeCommonFields(const VZFileInfo& rInfo);

    Program* m_pProgram = nullptr;
    VZObArray* m_pVoiceItems = nullptr;
    VZObArray* m_pFaxItems = nullptr;
    VZObArray* m_pImportedApps = nullptr;
    VZObArray* m_pUserFuncs = nullptr;
    VZObArray* m_pUsedResPerms = nullptr;
    VZImportedApp* m_pAppArray = nullptr;
    VZUsedResPerm* m_pResPermArray = nullptr;
    unsigned char m_TelsetMaintPsswd[8] = {};
};

// A lock time as the lists show it: weekday, month, day, time and year in 24 characters,
// then a line break.
std::string VZLockTimeText(const VZTime& t);
