// The designer's main window: an MDI frame whose client area holds the tool bar, the MDI
// client with the page windows and the status line. It keeps the list of page windows,
// the current program and page and the recent-files list, answers the menu commands and
// the frame messages, and opens and saves program files by path.
#pragma once

#include "vzui/iconbox.h"
#include "vzui/uilayout.h"
#include "vzui/uimessages.h"
#include "vzui/uirecent.h"

#include <owl/mdi.h>

#include <string>
#include <vector>

class EditMDI;
class IconBoxChild;
class Icons;
class PaletteMDI;
class VZMainFrame;
class Page;
class Program;
class StatusLineChild;
class UIMDIChild;
class UIObject;
class UIPane;

// The tool-bar strip shows its buttons' hints through the frame's status text.
class UIMDIFrame : public TMDIFrame, public VZStatusTextSink {
public:
    UIMDIFrame(TMDIClient& client, const LayoutTable& layout, TModule* module = nullptr);
    ~UIMDIFrame() override;

    void SetupWindow() override;
    const char* GetClassName() override;
    void GetWindowClass(WNDCLASS& wc) override;
    bool CanClose() override;
    bool IdleAction(long idleCount) override;

    // The first field of the status line: a temporary text holds for 4 seconds against
    // ordinary ones; null clears it.
    void SetStatusText(const char* text, int temporary) override;
    // A string-table text; a missing entry changes nothing.
    void SetStatusTextById(int id, int temporary);
    // The popup of the menu bar that holds the command (nested popups not searched).
    HMENU FindSubMenuOf(UINT id) const;
    void CheckMenuCommand(UINT id, bool check);
    bool IsMenuCommandChecked(UINT id) const;
    // The framework window under a screen point, or null.
    TWindow* WindowAtPoint(const TPoint& screenPoint) const;

    StatusLineChild* GetStatusLine() const { return StatusLine; }
    IconBoxChild* GetToolBar() const { return ToolBar; }
    const LayoutTable& GetLayoutTable() const { return *Layout; }
    bool IsClosing() const { return Closing != 0; }
    // Inside the close check: a page window whose program may close once every window
    // agreed, and whether the program was asked about through another window already.
    void AgreeToClose(EditMDI* window);
    bool HasAgreedToClose(const Program* program) const;
    // The palette windows: the current one ("Blocks") decides what the block palette shows.
    bool HasCurrentPalette() const { return CurrentPalette != nullptr; }
    PaletteMDI* GetCurrentPalette() const { return CurrentPalette; }
    // The "Old PowerBlocks" palette window, once made.
    PaletteMDI* GetOldPalette() const { return OldPalette; }
    // A palette window over the set ("Blocks" when current, else "Old PowerBlocks"); its
    // window is never created. A current one becomes the current palette and fills the
    // block palette's tabs.
    PaletteMDI* CreatePaletteWindow(Icons* icons, bool current);
    // Called by the palette window's destructor.
    void RemovePaletteWindow(PaletteMDI* palette);
    // The main-window object (block drags, full screen, the block palette's manager).
    VZMainFrame* GetMainWindowObject() const { return MainWindowObject; }
    // The palette's block icons drawn at that zoom (per cent), keeping the selected tab.
    void RescalePaletteIcons(int zoom);

    // Page windows and programs.
    EditMDI* OpenPageWindow(Program* program, Page* page);
    EditMDI* FindPageWindow(Page* page) const;
    void RemovePageWindow(UIMDIChild* window);
    void SetCurrentProgram(Program* program);
    void SetCurrentPage(Page* page);
    // A program about to be deleted takes its page with it.
    void ForgetCurrentPage() { CurrentPage = nullptr; }
    Program* GetCurrentProgram() const { return CurrentProgram; }
    Page* GetCurrentPage() const { return CurrentPage; }
    void ActivatePageWindow(UIMDIChild* window);
    void NotifyObjectChanged(UIObject* object, int kind, int flags);
    void RefreshAllChildren();
    void RecalcAllChildren();
    void UpdateWindowTitles();
    const std::vector<UIMDIChild*>& GetPageWindows() const { return Children; }

    // 0 shown, 1 failed (the loader told the user).
    int OpenProgramFile(const char* path);
    // 1 saved, 0 not.
    int SaveActiveProgram();
    // Where an "Untitled" program is first saved: "$QPF/UPROG" when that folder exists,
    // else the program folder. The process's current folder is never changed.
    static std::string UntitledSaveFolder();

    // The no-page-window rule: the active child when it is exactly a page window, else
    // status text 33 as a temporary text and the warning beep, and null.
    EditMDI* ActivePageWindowOrWarn();
    // The page pane of the active page window; without a page window as above, without a
    // page pane message 19; null in both cases.
    UIPane* ActiveCanvasOrWarn();
    // The active child when it is exactly a page window, else null; no message.
    EditMDI* ActivePageWindow() const;

    // Recent files.
    void AddRecentFile(const char* entry);
    int RemoveRecentFile(const char* entry);
    int MoveRecentFileToTop(int position);
    const char* GetRecentFile(int position) const;
    const RecentFileList& GetRecentFiles() const { return Recent; }

    // The commands the frame answers itself.
    void CmFileOpen();
    void CmFindBlock();
    void CmEditRename();
    void CmRecentFile(UINT id);

    // Messages.
    LRESULT EvLayoutChildren(WPARAM, LPARAM);
    LRESULT EvEngineNotify(WPARAM code, LPARAM data);
    LRESULT EvCapabilityQuery(WPARAM, LPARAM) { return 1; }
    LRESULT EvShowBlock(WPARAM forget, LPARAM record);
    LRESULT EvOpenProgramFile(WPARAM, LPARAM path);
    // The same file by another path is the same program: a program already open shows its main page.
    bool ShowOpenProgram(const char* path);
    void ReactivateActiveProgram();
    LRESULT EvProgramChanged(WPARAM, LPARAM) { return 0; }
    LRESULT EvEngineBusyText(WPARAM, LPARAM text);
    LRESULT EvArrangeChildren(WPARAM how, LPARAM);
    LRESULT EvMessage2126(WPARAM, LPARAM) { return 0; }
    LRESULT EvGroupIconChosen(WPARAM, LPARAM group);
    LRESULT EvQueryActiveCanvas(WPARAM, LPARAM);
    void EvSize(UINT sizeType, const TSize& size);
    void EvClose();
    void EvGetMinMaxInfo(MINMAXINFO& info);
    void EvTimer(UINT timerId);
    void EvActivateApp(bool active, DWORD threadId);
    // The non-client mouse move (message 0x00A0, over the frame's border, caption or menu bar).
    LRESULT EvNCMouseMove(WPARAM hitTest, LPARAM screenPoint);
    void EvMenuSelect(UINT itemId, UINT flags, HMENU menu);
    void EvInitMenuPopup(HMENU popup, UINT position, bool systemMenu);

    // The printable page in page-pane units the page grids are drawn with, measured once for
    // all page panes; 0 x 0 until measured (commands that change the printer or the block
    // font clear it).
    void GetPageGridSize(int& width, int& height) const { width = PageGridWidth, height = PageGridHeight; }
    void SetPageGridSize(int width, int height) { PageGridWidth = width, PageGridHeight = height; }

    // The file name of a path without folder and extension.
    static std::string BaseName(const char* path);
    // The clipboard program, made by the first frame's set-up and kept for the whole run.
    static class ClipboardProgram* Clipboard();
    // The block made current by message 2027 (flag 4), or null.
    static class PowerBlock* CurrentBlock();

private:
    void FindDynamicPopups();
    // The palette parts of set-up, layout and destruction.
    void SetupPalette();
    void LayoutPalette();
    void DestroyPalettes();
    void SetCurrentBlock(class PowerBlock* block);
    bool IsPageWindow(UIMDIChild* child) const;

    const LayoutTable* Layout;
    IconBoxChild* ToolBar = nullptr;
    StatusLineChild* StatusLine = nullptr;
    std::vector<UIMDIChild*> Children;
    VZMainFrame* MainWindowObject = nullptr;
    PaletteMDI* CurrentPalette = nullptr;
    PaletteMDI* OldPalette = nullptr;
    Program* CurrentProgram = nullptr;
    Page* CurrentPage = nullptr;
    int Closing = 0;
    std::vector<EditMDI*> AgreedWindows; // one per program, while the close check runs
    RecentFileList Recent;
    int PageGridWidth = 0;
    int PageGridHeight = 0;
    // The three popups rebuilt at every opening, recognised by their handles.
    HMENU OutputsPopup = nullptr;
    HMENU DiagnosticsPopup = nullptr;
    HMENU LogLevelPopup = nullptr;

public:
    // The command table's handlers and enablers.
#include "vzui/uimdiframe_commands.inc"

    DECLARE_RESPONSE_TABLE(UIMDIFrame);
};
