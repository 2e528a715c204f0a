// The main frame's life, layout, status texts, menus and its own commands.
#include "vzui/uimdiframe.h"

#include "canvas/printservices.h"
#include "model/clipboardprogram.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/vzfault.h"
#include "vzui/dlgfindpb.h"
#include "vzui/dlgsimple.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uicommandlink.h"
#include "vzui/uisettings.h"
#include "vzui/vzcontroller.h"
#include "vzplt/vzmainframe.h"

#include <owl/applicat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Runs the main frame from construction to closing and carries out its own commands. Messages and
// menu commands come in through a lookup that tries the response table, then the command table,
// then the base class, so the first match wins. Construction makes the strips and loads the recent
// list, while work that needs the window and its menu waits for SetupWindow. Size changes go
// through one layout message. Commands reach a page through ActivePageWindow or its warning
// variants, and closing first collects the windows that agree and then closes their programs.
bool UIMDIFrame::Find(TEventInfo& info) {
    if (owl::SearchEntries(ResponseTableEntries(), info)) return true;
    if (owl::SearchEntries(CommandTableEntries(), info)) return true;
    return TMDIFrame::Find(info);
}

OWL_RESPONSE_TABLE_BODY(UIMDIFrame)
    EV_MESSAGE(LayoutChildrenMessage, EvLayoutChildren),
    EV_MESSAGE(EngineNotifyMessage, EvEngineNotify),
    EV_MESSAGE(CapabilityQuery, EvCapabilityQuery),
    EV_MESSAGE(ShowBlockMessage, EvShowBlock),
    EV_MESSAGE(OpenProgramFileMessage, EvOpenProgramFile),
    EV_MESSAGE(ProgramChangedMessage, EvProgramChanged),
    EV_MESSAGE(EngineBusyTextMessage, EvEngineBusyText),
    EV_MESSAGE(ArrangeChildrenMessage, EvArrangeChildren),
    EV_MESSAGE(FrameMessage2126, EvMessage2126),
    EV_MESSAGE(GroupIconChosenMessage, EvGroupIconChosen),
    EV_MESSAGE(QueryActiveCanvasMessage, EvQueryActiveCanvas),
    EV_WM_SIZE,
    EV_WM_CLOSE,
    EV_WM_GETMINMAXINFO,
    EV_WM_TIMER,
    EV_WM_ACTIVATEAPP,
    EV_WM_MENUSELECT,
    EV_WM_INITMENUPOPUP,
    EV_MESSAGE(NonClientMouseMove, EvNCMouseMove),
END_RESPONSE_TABLE;

namespace {
// Shared by all frames in the process and null until SetupWindow first runs.
ClipboardProgram* g_clipboard = nullptr;
void SetClipboard(ClipboardProgram* clipboard) { g_clipboard = clipboard; }
} // namespace

ClipboardProgram* UIMDIFrame::Clipboard() { return g_clipboard; }

UIMDIFrame::UIMDIFrame(TMDIClient& client, const LayoutTable& layout, TModule* module)
    : TMDIFrame(UIApp::ProductName(), "MAINMENU", client, module), Layout(&layout) {
    MainWindowObject = new VZMainFrame();
    StatusLine = commandlink::MakeStatusLine(this);
    ToolBar = commandlink::MakeToolBar(this);
    // Only the list is read here; its menu entries are built in SetupWindow, once there is a menu
    // to hold them. The destructor writes the list back.
    Recent.Load();
    commandlink::RegisterButtonClass();
}

UIMDIFrame::~UIMDIFrame() {
    // Stays set for the rest of the destruction, so IsClosing tells the objects being torn down
    // that the frame is going.
    Closing = 1;
    // The page windows and their programs go after the frame, when a block can no longer
    // tell it that it is gone: the current block is forgotten now.
    EvShowBlock(WPARAM(-1), 0);
    DestroyPalettes();
    VZSetMainWindow(nullptr); // message boxes from now on have no owner
    Recent.Save();
    // The vector holds plain pointers, so clearing it forgets the page windows without deleting
    // them.
    Children.clear();
}

const char* UIMDIFrame::GetClassName() { return "UIFRAME"; }

void UIMDIFrame::GetWindowClass(WNDCLASS& wc) {
    TMDIFrame::GetWindowClass(wc);
    // The icon is part of the registered window class, which is why the frame has a class name of
    // its own. If the resource is missing, the base class's icon stays.
    if (HICON icon = GetProgramModule().LoadIcon("QPFICON")) wc.hIcon = icon;
}

void UIMDIFrame::SetupWindow() {
    // Zero means the page grid has not been measured yet.
    PageGridWidth = 0;
    PageGridHeight = 0;
    UIApp::SplashProgress(80);
    TMDIFrame::SetupWindow();
    VZSetMainWindow(GetHandle());
    SetupPalette();

    UIApp* app = UIApp::Get();
    // The check mark and the strip are switched together, so the menu agrees with what is visible
    // from the start.
    if (app && app->IsOptionSet(settings::OptStatusLine)) {
        CheckMenuCommand(4157, true);
        commandlink::ShowStatusLine(StatusLine, true);
    }
    if (app && app->IsOptionSet(settings::OptToolBar)) {
        CheckMenuCommand(4156, true);
        commandlink::ShowToolBar(ToolBar, true);
    }
    // The other option items, in the order the options are listed for the menu.
    static const unsigned kMarks[] = {settings::OptSmartRouting,   settings::OptLabelStubGotos,
                                      settings::OptConfirmDeletes, settings::OptAutoName,
                                      settings::OptOldVariableTypes, settings::OptSnapToGrid,
                                      settings::OptPrintGrid,      settings::OptPrintFrame};
    // Each option bit is looked up in OptionKeys to find its menu command. A bit without an entry
    // there, or a missing application object, leaves the menu as loaded.
    for (unsigned bit : kMarks)
        for (const settings::OptionKey& o : settings::OptionKeys)
            if (o.bit == bit && app && app->IsOptionSet(bit)) CheckMenuCommand(o.menuCommand, true);

    FindDynamicPopups();
    // A later frame finds the clipboard already made and shares it, so programs copied from one
    // frame are not lost to another.
    if (!Clipboard()) SetClipboard(new ClipboardProgram());
    AddRecentFile(nullptr);
    commandlink::RefreshCommands();
}

// A nested popup has no command id of its own, so each one is recognised by the id of its first
// item. This has to run while those first items are still the ones from the menu resource;
// afterwards the stored handles identify the popups. Empty popups are skipped because they have no
// first item.
void UIMDIFrame::FindDynamicPopups() {
    HMENU bar = GetMenu();
    for (int i = 0, n = GetMenuItemCount(bar); i < n; ++i) {
        HMENU popup = ::GetSubMenu(bar, i);
        for (int j = 0, m = popup ? GetMenuItemCount(popup) : 0; j < m; ++j) {
            HMENU nested = ::GetSubMenu(popup, j);
            if (!nested || GetMenuItemCount(nested) == 0) continue;
            switch (GetMenuItemID(nested, 0)) {
            case 4096: OutputsPopup = nested; break;
            case 4253: DiagnosticsPopup = nested; break;
            case 4254: LogLevelPopup = nested; break;
            default: break;
            }
        }
    }
}

bool UIMDIFrame::CanClose() {
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement requires the length to be filled in beforehand. The rectangle saved is
    // the restored one even for a maximized frame, and showCmd records the maximized state
    // separately. Both are written before the windows are asked, so they are kept even if the
    // close is cancelled.
    placement.length = sizeof placement;
    if (::GetWindowPlacement(GetHandle(), &placement) && placement.showCmd != 0)
        settings::WritePlacement(placement.rcNormalPosition, static_cast<int>(placement.showCmd));
    if (UIPane* pane = ActiveCanvasOrWarn()) settings::WriteZoomLevel(pane->GetZoom());

    // Every window is asked before any application closes: a Cancel on a later window
    // keeps the earlier applications open (and, online, locked) as well.
    Closing = 1;
    AgreedWindows.clear();
    // While this call asks the windows, those that agree are gathered through AgreeToClose;
    // nothing is closed yet.
    bool ok = TMDIFrame::CanClose();
    // The printer settings are released whatever the windows answered.
    PrintCleanup();
    // The loop runs over a copy, so changes to AgreedWindows during a close cannot invalidate the
    // iteration. Each window is activated first because CloseApplication takes no argument.
    if (ok)
        if (VZController* controller = VZController::Get())
            for (EditMDI* window : std::vector<EditMDI*>(AgreedWindows)) {
                // The controller closes the application of the active window.
                ActivatePageWindow(window);
                controller->CloseApplication();
            }
    AgreedWindows.clear();
    // Reset on both outcomes: after a Cancel the frame goes on working and must not report itself
    // as closing.
    Closing = 0;
    return ok;
}

void UIMDIFrame::AgreeToClose(EditMDI* window) {
    // Keeps one window per program. With two windows open on the same program, the second adds
    // nothing, so CloseApplication is called once for that program.
    if (window && !HasAgreedToClose(window->GetProgram())) AgreedWindows.push_back(window);
}

bool UIMDIFrame::HasAgreedToClose(const Program* program) const {
    for (const EditMDI* window : AgreedWindows)
        if (window->GetProgram() == program) return true;
    return false;
}

bool UIMDIFrame::IdleAction(long idleCount) { return TMDIFrame::IdleAction(idleCount); }

// ---- status line and menus --------------------------------------------------------------

void UIMDIFrame::SetStatusText(const char* text, int temporary) {
    commandlink::SetStatusText(StatusLine, temporary ? 3 : 0, text, temporary != 0);
}

void UIMDIFrame::SetStatusTextById(int id, int temporary) {
    HWND active = ::GetActiveWindow();
    // The text comes from the module that owns the active window, which may be a library with its
    // own string table. GetActiveWindow gives null when no window of this thread is active, and
    // then the frame's module is used. Text beyond 127 characters is cut off.
    HINSTANCE module = active ? reinterpret_cast<HINSTANCE>(::GetWindowLongPtr(active, GWLP_HINSTANCE)) : nullptr;
    char text[128];
    if (::LoadString(module ? module : GetProgramModule().GetHandle(), static_cast<UINT>(id), text, sizeof text) <= 0)
        return;
    SetStatusText(text, temporary);
}

HMENU UIMDIFrame::FindSubMenuOf(UINT id) const {
    HMENU bar = GetMenu();
    for (int i = 0, n = bar ? GetMenuItemCount(bar) : 0; i < n; ++i) {
        HMENU popup = ::GetSubMenu(bar, i);
        if (!popup) continue;
        // GetMenuItemID returns -1 for an item that opens a nested popup, so such an item does not
        // match an ordinary command id.
        for (int j = 0, m = GetMenuItemCount(popup); j < m; ++j)
            if (GetMenuItemID(popup, j) == id) return popup;
    }
    return nullptr;
}

void UIMDIFrame::CheckMenuCommand(UINT id, bool check) {
    if (HMENU popup = FindSubMenuOf(id)) ::CheckMenuItem(popup, id, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

bool UIMDIFrame::IsMenuCommandChecked(UINT id) const {
    HMENU popup = FindSubMenuOf(id);
    // GetMenuState returns -1 for an unknown id, which would read as checked. FindSubMenuOf has
    // already proved that the id is in this popup.
    return popup && (::GetMenuState(popup, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

TWindow* UIMDIFrame::WindowAtPoint(const TPoint& screenPoint) const {
    HWND hwnd = ::WindowFromPoint(POINT{screenPoint.x, screenPoint.y});
    return hwnd ? TWindow::GetWindowPtr(hwnd) : nullptr;
}

// ---- layout --------------------------------------------------------------------------------

LRESULT UIMDIFrame::EvLayoutChildren(WPARAM, LPARAM) {
    ::SendMessage(GetHandle(), WM_SETREDRAW, FALSE, 0);
    TRect rect = GetClientRect();
    // The strips are placed first, because the MDI client then gets the rectangle as this call
    // leaves it.
    commandlink::PlaceStrips(StatusLine, ToolBar, rect);
    TMDIClient* client = GetClientWindow();
    if (client && client->GetHandle() && !client->IsIconic())
        client->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutPalette();
    ::SendMessage(GetHandle(), WM_SETREDRAW, TRUE, 0);
    // Painting was switched off during the moves, so the client area is invalidated and repainted
    // explicitly.
    if (client && client->GetHandle()) {
        client->Invalidate(true);
        client->UpdateWindow();
    }
    return 0;
}

void UIMDIFrame::EvSize(UINT sizeType, const TSize&) {
    // A minimized frame keeps its last useful size in Attr, but the layout message is sent for
    // every size type.
    if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) {
        TRect client = GetClientRect();
        Attr.W = client.Width();
        Attr.H = client.Height();
    }
    SendMessage(LayoutChildrenMessage);
}

// ---- the no-page-window rule ------------------------------------------------------------

EditMDI* UIMDIFrame::ActivePageWindow() const {
    TMDIClient* client = GetClientWindow();
    TMDIChild* active = client ? client->GetActiveMDIChild() : nullptr;
    auto* page = dynamic_cast<EditMDI*>(active);
    // The cast alone would also accept classes derived from EditMDI; the typeid comparison
    // excludes them. The null test must come first, since typeid on a dereferenced null pointer
    // throws.
    return page && typeid(*page) == typeid(EditMDI) ? page : nullptr;
}

EditMDI* UIMDIFrame::ActivePageWindowOrWarn() {
    EditMDI* page = ActivePageWindow();
    if (!page) {
        SetStatusTextById(33, 1);
        ::MessageBeep(MB_ICONEXCLAMATION);
    }
    return page;
}

UIPane* UIMDIFrame::ActiveCanvasOrWarn() {
    EditMDI* page = ActivePageWindowOrWarn();
    if (!page) return nullptr;
    UIPane* pane = page->FindPane(PanePage);
    if (!pane) MessageBoxById(19, "Error!", MB_ICONEXCLAMATION);
    return pane;
}

// ---- recent files ------------------------------------------------------------------------

void UIMDIFrame::AddRecentFile(const char* entry) {
    // Command 4129 serves to find the popup that holds the recent entries. A null entry only
    // rebuilds them from the list.
    HMENU file = FindSubMenuOf(4129);
    if (!entry)
        Recent.Build(file);
    else
        Recent.Add(file, entry);
}

int UIMDIFrame::RemoveRecentFile(const char* entry) { return Recent.Remove(FindSubMenuOf(4129), entry); }

int UIMDIFrame::MoveRecentFileToTop(int position) { return Recent.MoveToTop(FindSubMenuOf(4129), position); }

const char* UIMDIFrame::GetRecentFile(int position) const { return Recent.Get(position); }

void UIMDIFrame::CmRecentFile(UINT id) {
    // Positions count from 1: the id RecentFileFirstId gives 1, and RecentFileFirstId + 2 gives 3.
    int position = static_cast<int>(id) - RecentFileFirstId + 1;
    VZController* controller = VZController::Get();
    const char* entry = Recent.Get(position);
    if (!controller || !entry) return;
    std::string text = entry; // the list changes below
    // A nonzero result means the file did not open, so its entry is dropped from the list.
    if (controller->OpenApplication(text.c_str()) != 0) {
        RemoveRecentFile(text.c_str());
        return;
    }
    AddRecentFile(text.c_str());
    if (UIPane* pane = ActiveCanvasOrWarn()) {
        if (VZActiveApp* app = controller->GetActiveUserApp()) {
            pane->SetZoom(app->GetZoomLevel(), true);
            // The palette follows the zoom read back from the pane, so the two match even if the
            // pane settled on a different value than the one requested.
            RescalePaletteIcons(pane->GetZoom());
        }
    }
}

// ---- the frame's own commands ----------------------------------------------------------

void UIMDIFrame::CmFileOpen() {
    VZController* controller = VZController::Get();
    if (!controller || controller->OpenApplication(nullptr) != 0) return;
    if (UIPane* pane = ActiveCanvasOrWarn()) {
        if (VZActiveApp* app = controller->GetActiveUserApp()) {
            pane->SetZoom(app->GetZoomLevel(), true);
            RescalePaletteIcons(pane->GetZoom());
        }
    }
}

void UIMDIFrame::CmFindBlock() {
    EditMDI* page = ActivePageWindowOrWarn();
    if (!page) return;
    // An open note edit is ended before the dialog appears. A window without a page pane can still
    // search, since the dialog works on the program.
    if (UIPane* pane = page->FindPane(PanePage)) pane->EndTextNoteEdit();
    ShowFindBlockDialog(this, page->GetProgram());
}

void UIMDIFrame::CmEditRename() {
    UIPane* pane = ActiveCanvasOrWarn();
    if (!pane) return;
    UIObject* first = pane->FirstSelected();
    // This class check is what makes the cast to PowerBlock below valid.
    if (!first || first->isA() != PowerBlockClassId) {
        MessageBoxById(23, "Error!", MB_ICONEXCLAMATION);
        return;
    }
    if (pane->SelectionCount() > 1) {
        MessageBoxById(24, "Error!", MB_ICONEXCLAMATION);
        return;
    }
    auto* block = static_cast<PowerBlock*>(first);
    // Blocks that keep their names.
    static const struct { int type; int message; } kFixed[] = {
        {StartBlockType, 25}, {EndBlockType, 74}, {ContinueBlockType, 75}, {RotaryDialBlockType, 73}};
    for (const auto& fixed : kFixed) {
        if (block->type != fixed.type) continue;
        GetFaultHandler()->Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(fixed.message), nullptr, 0,
                                  __FILE__, __LINE__);
        return;
    }
    Page* page = block->OwnerPage();
    // The block is fixed only on a verification page; on another kind of page, or without an owner
    // page, it can be renamed.
    if (block->type == VerificationEndType && page && page->type == VerificationPageType) {
        MessageBoxById(26, "Error!", MB_ICONERROR);
        return;
    }
    // Room for 30 characters and the terminator; a longer name is cut before it reaches the
    // dialog. The title takes at most 13 + 50 characters plus the terminator, 64 of its 80 bytes.
    char name[31];
    std::snprintf(name, sizeof name, "%s", block->name.c_str());
    char title[80];
    std::snprintf(title, sizeof title, "Rename Block %.50s", block->name.c_str());
    // Each round makes a new dialog on the same name buffer. The loop ends on success, on Cancel,
    // on a failed dialog, or on a refusal that leaves retry at 0; only a refusal that sets retry
    // asks again.
    for (;;) {
        TNamePBDialog dialog(this, name, title, true);
        int answer = dialog.Execute();
        // Execute gives -1 when the dialog could not be run, which is reported, unlike a Cancel.
        if (answer == -1) {
            MessageBoxById(27, "Error!", MB_ICONEXCLAMATION);
            return;
        }
        if (answer != IDOK) return;
        int retry = 0;
        if (block->Rename(name, retry)) {
            if (EditMDI* window = ActivePageWindow()) window->RefreshPanes();
            return;
        }
        if (!retry) return; // the engine refused without asking for another name
    }
}
