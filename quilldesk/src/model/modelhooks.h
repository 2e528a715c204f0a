// Where the model calls into parts of the designer that sit above it: the main frame and
// its views, the snap grid of a page view, the message boxes, and the record over a
// PowerBlock's engine data. The designer installs one implementation at start-up; without
// one the model uses the common library's main window and message boxes and makes none of
// the other calls (no view is told, blocks keep the finished state the engine has).
#pragma once

#include <windows.h>

class UIObject;
class Page;
class PowerBlock;

class ModelHooks {
public:
    virtual ~ModelHooks() = default;

    // The main window: owner of qpfAddProgram's notifications and of messages 2027/2029;
    // by default the one the main frame registered with the common library.
    virtual HWND MainWindow();
    // UIMDIFrame::NotifyObjectChanged: kinds 1 repaint, 2 rebuild, 3 remove, 4 add.
    virtual void NotifyObjectChanged(UIObject* /*object*/, int /*kind*/, int /*flags*/) {}
    // UIMDIFrame::UpdateWindowTitles and VZWinApp::RefreshCommands, after the modified
    // flag of a program changes.
    virtual void ModifiedChanged() {}
    // A message to the main window (2027 forget the current block, 2029 block changed);
    // by default sent to MainWindow() when there is one.
    virtual void SendMainWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // SnapPointToGrid of the page's view: x to the grid, y to half of it.
    virtual void SnapPointToGrid(Page* /*page*/, POINT& /*point*/) {}
    // A message box: the string-table entry id, or (id 0) the text itself; icon is
    // ModelIconExclamation or ModelIconError.
    virtual void ShowMessage(int id, const char* text, UINT icon);

    // VZSoftRecPBV over a block (record RecordTypeForBlockType of its type):
    // UpdateFinishedState, Edit (1 accepted), and the release of its voice and fax item
    // and restriction-permission references before the block goes away.
    virtual int UpdateFinishedState(PowerBlock* /*block*/) { return 0; }
    virtual int EditBlockProperties(PowerBlock* /*block*/) { return 0; }
    virtual void ReleaseBlockReferences(PowerBlock* /*block*/) {}
    // Copy and paste of a block's references: its voice and fax items and restriction and
    // permission lists handed to the application's clipboard copy
    // (VZSoftRecPBV::CopyVoiceFaxItemsToClipboard and CopyResPermsToClipboard), the item
    // references a pasted block adds (VZSoftRecPBV::AddVoiceFaxItems), and the imported
    // application a copied call names (VZWinApp::CopyImportToClipboard).
    virtual void CopyBlockReferencesToClipboard(PowerBlock* /*block*/) {}
    virtual void AddPastedBlockReferences(PowerBlock* /*block*/) {}
    virtual void CopyImportToClipboard(const char* /*customType*/) {}

    // The server version text the application controller holds; empty offline.
    virtual const char* ServerVersionText() { return ""; }
    // The "Default Positions" section of "quilpref.ini": the integer of a key, or the default.
    virtual int ProfileInt(const char* /*section*/, const char* /*key*/, int defaultValue) { return defaultValue; }
};

// The installed hooks; a do-nothing instance until the designer installs its own.
ModelHooks& Hooks();
void SetModelHooks(ModelHooks* hooks);

// Message icons the model uses (the window system's stop and exclamation icons).
constexpr UINT ModelIconError = 0x10;
constexpr UINT ModelIconExclamation = 0x30;
