// What the frame, its commands and the command-state rules ask of the application
// controller, the one object that owns every open application and does all server work.
// The controller registers itself with Set when it is made; until then Get answers null
// and the frame treats that as "no application open": commands only the controller
// carries out are grayed, and the designer works offline on local program files.
#pragma once

class VZSoftRec;
class VZPasteItemSource;
struct TClipInfoList;

// The active application as the frame and the enabling rules see it.
class VZActiveApp {
public:
    virtual ~VZActiveApp() = default;
    // The first selected object of the active page window: 1 PowerBlock, 2 text note,
    // 3 goto line, 0 anything else or nothing.
    virtual int GetSelectionKind() = 0;
    virtual int GetSelectionCount() = 0;
    virtual bool IsEditingTextNote() = 0;
    virtual bool IsComplete() = 0;
    virtual bool IsExported() = 0;
    virtual int GetImportCount() = 0;
    // Zoom in per cent, kept in the application's program.
    virtual int GetZoomLevel() = 0;
    virtual void SetZoomLevel(int percent) = 0;
    // The application record (name, id, voice and fax items) the printed reports read;
    // null when the controller keeps none.
    virtual VZSoftRec* GetApplicationRecord() { return nullptr; }
};

class VZController {
public:
    virtual ~VZController() = default;

    // The one controller of the run, or null before it exists.
    static VZController* Get();
    static void Set(VZController* controller);
    // The program installs how its controller is made; the application object makes it at
    // start-up (the controller registers itself with Set). Without a factory nothing is made.
    using Factory = VZController* (*)();
    static void SetFactory(Factory make);
    static VZController* MakeRegistered();
    // A start refused before any controller exists (another instance runs) still ends the
    // session the login handed to this run; the program installs how (none: nothing to end).
    using RefusedStart = void (*)(const char* commandLine);
    static void SetRefusedStart(RefusedStart end);
    static void EndRefusedStart(const char* commandLine);

    // Start-up and shut-down. Init splits the command line (empty: local mode) and
    // connects to the server; on failure it reports why and ends the process.
    virtual void Init(const char* commandLine) = 0;
    virtual bool IsLocalMode() = 0;
    // 1 offline or when the server's version is at least "1.06.04", else 0.
    virtual int IsServerVersionSupported() = 0;
    // "system (Tessavone Server Version x)" in server mode, empty offline.
    virtual const char* CaptionText() = 0;
    virtual int RecoverApplications() = 0;
    // Nonzero when the client-server library reported a failure.
    virtual int Terminate() = 0;
    // Timer 7 of the main frame: -1 with no active application.
    virtual int OnAutoSaveTimer() = 0;
    // An application has opened: the auto-save timer runs from now on (when auto-save is on).
    virtual void StartAutoSaveTimer() {}

    // State the command rules read.
    virtual VZActiveApp* GetActiveUserApp() = 0;
    virtual bool IsPaletteShown() = 0;
    virtual bool IsFullScreen() = 0;
    virtual bool IsBlockClipboardEmpty() = 0;
    // Whether the controller carries out a command it owns (Open, the recent files); the
    // ones it cannot carry out yet stay grayed.
    virtual bool CarriesOut(unsigned commandId) { (void)commandId; return true; }
    // The connected server's version for the program file's header; empty offline.
    virtual const char* ServerVersionText() { return ""; }

    // The item clipboard around the page canvas's copy and paste. A copy of blocks starts a
    // new clipboard (ClearClipboardState), which the voice and fax items, imported
    // applications and lists of the copied blocks join; once the copy succeeded the clipboard
    // holds blocks (SetBlocksOnClipboard). A paste asks the conflict resolution about the
    // active application's items (null: no application), then pastes the clipboard's items,
    // imports and lists by the resolution's choices before the blocks: false when that
    // failed and the blocks must not follow (the reason was shown).
    virtual void ClearClipboardState() {}
    virtual int SetBlocksOnClipboard() { return 0; }
    virtual int CopyImportToClipboard(const char* libraryName) { (void)libraryName; return 0; }
    virtual VZPasteItemSource* GetPasteItemSource() { return nullptr; }
    virtual bool PasteClipboardReferences(TClipInfoList& resolved, int count)
    {
        (void)resolved;
        (void)count;
        return true;
    }

    // The File and Define menus' commands it carries out: 0 done, 1 failed and said why, -1
    // refused before any server work or cancelled. OpenApplication with null runs
    // the chooser (-1 cancelled, 1 an open failed, 0 opened); with an entry "name|id|volume"
    // it opens that one (1 failed, 0 opened).
    virtual int OpenApplication(const char* entry) = 0;
    virtual int NewApplication() = 0;
    virtual int SaveApplicationAs() = 0;
    virtual int ImportApplication() = 0;
    virtual int RemoveImport() = 0;
    virtual int ExportApplication() = 0;
    virtual int UndoExport() = 0;
    virtual int DeleteApplication() = 0;
    virtual int ShowLocks() = 0;
    virtual int EditProperties() = 0;
    // 0 saved; -1 with no active application or an incomplete exported one.
    virtual int SaveApplication() = 0;
    // 0 closed, 1 closed locally after a failed unlock, -1 with no active application.
    virtual int CloseApplication() = 0;
    virtual void DefineVoiceItems() = 0;
    virtual void DefineFaxItems() = 0;
    virtual int EditAutoSaveOptions() = 0;
};
