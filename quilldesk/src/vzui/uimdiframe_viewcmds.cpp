// The frame's View and Options commands and the scrolling keys: the tool bar and page
// grid, the four zoom commands, scrolling the active page, the option toggles and the
// diagnostic and log levels.
#include "vzui/uimdiframe.h"

#include "canvas/objectchild.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/vzfault.h"
#include "vzui/dlgsimple.h"
#include "vzui/editmdi.h"
#include "vzui/pagecommands.h"
#include "vzui/uiapp.h"
#include "vzui/uicommandlink.h"
#include "vzui/uisettings.h"
#include "vzui/vzcontroller.h"

#include <win/commdlg.h>
#include <win/global_memory.h>

namespace {

bool PrintLayerHasDefaultPrinter()
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT;
    if (!::PrintDlg(&pd))
        return false;
    if (pd.hDevMode)
        ::GlobalFree(pd.hDevMode);
    if (pd.hDevNames)
        ::GlobalFree(pd.hDevNames);
    return true;
}

bool (*g_printerQuery)() = PrintLayerHasDefaultPrinter;

} // namespace

bool HasDefaultPrinter() { return g_printerQuery(); }

void SetDefaultPrinterQuery(bool (*query)()) { g_printerQuery = query ? query : PrintLayerHasDefaultPrinter; }

ZoomLevel NextZoomLevel(int zoom, int step, int direction)
{
    if (direction > 0) {
        const int z = zoom + step + 1;
        return z > 100 ? ZoomLevel{100, 11} : ZoomLevel{z, step + 1};
    }
    const int z = zoom - step;
    return z > 34 ? ZoomLevel{z, step - 1} : ZoomLevel{35, 1};
}

ObjectChild* ActivePagePane(UIMDIFrame& frame, bool commitNote, int statusId)
{
    EditMDI* window = frame.ActivePageWindow();
    if (!window) {
        frame.SetStatusTextById(statusId, 1);
        ::MessageBeep(MB_ICONEXCLAMATION);
        return nullptr;
    }
    ObjectChild* pane = PagePaneOf(window);
    if (!pane) {
        MessageBoxById(19, "Error!", MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (commitNote)
        pane->EndTextNoteEdit();
    return pane;
}

ObjectChild* PagePaneOf(EditMDI* window)
{
    return window ? dynamic_cast<ObjectChild*>(window->FindPane(PanePage)) : nullptr;
}

namespace {

// The check mark of an option item follows the option bit, the one place it is kept: the
// items without a place in the menu bar (Smart Routing, Status Line, Label Stub Gotos, Snap
// to Grid, Old Variable Types) have no mark to read, and still toggle. The new state.
bool ToggleOption(UIMDIFrame& frame, UINT id, unsigned bit)
{
    UIApp* app = UIApp::Get();
    if (!app)
        return false;
    const bool on = !app->IsOptionSet(bit);
    app->SetOption(bit, on);
    frame.CheckMenuCommand(id, on);
    return on;
}

} // namespace

// ---- panels ------------------------------------------------------------------------------

void UIMDIFrame::CmViewToolBar()
{
    UIApp* app = UIApp::Get();
    if (!app)
        return;
    const bool show = !app->IsOptionSet(settings::OptToolBar);
    app->SetOption(settings::OptToolBar, show);
    CheckMenuCommand(CM_VIEWTOOLBAR, show);
    commandlink::ShowToolBar(ToolBar, show);
    SendMessage(LayoutChildrenMessage);
}

void UIMDIFrame::CmPageGrid()
{
    PageGridWidth = 0;
    PageGridHeight = 0;
    UIApp* app = UIApp::Get();
    if (!app)
        return;
    if (app->IsOptionSet(settings::OptPrintGrid)) {
        app->SetOption(settings::OptPrintGrid, false);
        CheckMenuCommand(CM_PAGEGRID, false);
    } else if (HasDefaultPrinter()) {
        app->SetOption(settings::OptPrintGrid, true);
        CheckMenuCommand(CM_PAGEGRID, true);
    } else {
        CheckMenuCommand(CM_PAGEGRID, false);
        GetFaultHandler()->Report(VZCAUSE_ITEM, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(8051), nullptr, 0,
                                  __FILE__, __LINE__);
    }
    RecalcAllChildren();
    RefreshAllChildren();
}

// ---- zoom --------------------------------------------------------------------------------

namespace {

void ApplyZoom(ObjectChild& pane, ZoomLevel level)
{
    pane.SetZoom(level.zoom, level.step);
    if (VZController* controller = VZController::Get())
        if (VZActiveApp* app = controller->GetActiveUserApp())
            app->SetZoomLevel(level.zoom);
}

} // namespace

void UIMDIFrame::CmZoomIn()
{
    ObjectChild* pane = ActivePagePane(*this, true);
    if (!pane)
        return;
    const int step = pane->QuantizeZoom();
    const ZoomLevel level = NextZoomLevel(pane->GetZoom(), step, +1);
    ApplyZoom(*pane, level);
    RescalePaletteIcons(pane->GetZoom());
    ApplyZoom(*pane, level);
}

void UIMDIFrame::CmZoomOut()
{
    ObjectChild* pane = ActivePagePane(*this, true);
    if (!pane)
        return;
    const int step = pane->QuantizeZoom();
    ApplyZoom(*pane, NextZoomLevel(pane->GetZoom(), step, -1));
    RescalePaletteIcons(pane->GetZoom());
}

void UIMDIFrame::CmZoomNormal()
{
    ObjectChild* pane = ActivePagePane(*this, true, 34);
    if (!pane)
        return;
    ApplyZoom(*pane, ZoomLevel{100, 11});
    RescalePaletteIcons(pane->GetZoom());
}

void UIMDIFrame::CmSetZoom()
{
    ObjectChild* pane = ActivePagePane(*this, true, 34);
    if (!pane)
        return;
    long percent = pane->GetZoom();
    TScaleDialog dialog(this, &percent);
    if (dialog.Execute() == IDOK)
        ApplyZoom(*pane, ZoomLevel{static_cast<int>(percent), 0});
    RescalePaletteIcons(pane->GetZoom());
}

// ---- scrolling ---------------------------------------------------------------------------

namespace {

constexpr int VerticalBar = 0, HorizontalBar = 1;
constexpr int Back = 2, Forward = 3;
constexpr int ByLine = 4, ByPage = 5, ToStart = 6;

// Steps the pane's bar and scrolls the pane to its new position. While a note is edited
// the key (0: none) goes to the note's editor instead, so the caret moves.
void Scroll(UIMDIFrame& frame, int bar, int direction, int kind, WPARAM noteKey)
{
    ObjectChild* pane = ActivePagePane(frame, false);
    if (!pane)
        return;
    if (pane->PointerMode() == 7) {
        if (noteKey)
            SendKeyPress(NoteEditWindow(pane), noteKey);
        return;
    }
    pane->StepScrollBar(bar, direction, kind);
    if (bar == VerticalBar)
        pane->ScrollTo(pane->GetVertScrollPos(), false);
    else
        pane->ScrollTo(pane->GetHorzScrollPos(), true);
}

} // namespace

// Page Up and Down move the note's caret by a page as the editor's own keys do.
void UIMDIFrame::CmPageUp() { Scroll(*this, VerticalBar, Back, ByPage, VK_PRIOR); }
void UIMDIFrame::CmPageDown() { Scroll(*this, VerticalBar, Forward, ByPage, VK_NEXT); }
void UIMDIFrame::CmPageLeft() { Scroll(*this, HorizontalBar, Back, ByPage, 0); }
void UIMDIFrame::CmPageRight() { Scroll(*this, HorizontalBar, Forward, ByPage, 0); }
void UIMDIFrame::CmLineUp() { Scroll(*this, VerticalBar, Back, ByLine, VK_UP); }
void UIMDIFrame::CmLineDown() { Scroll(*this, VerticalBar, Forward, ByLine, VK_DOWN); }
void UIMDIFrame::CmLineLeft() { Scroll(*this, HorizontalBar, Back, ByLine, VK_LEFT); }
void UIMDIFrame::CmLineRight() { Scroll(*this, HorizontalBar, Forward, ByLine, VK_RIGHT); }
void UIMDIFrame::CmScrollTop() { Scroll(*this, VerticalBar, Back, ToStart, 0); }

void UIMDIFrame::CmScrollHome()
{
    ObjectChild* pane = ActivePagePane(*this, false);
    if (!pane)
        return;
    if (pane->PointerMode() == 7) {
        SendKeyPress(NoteEditWindow(pane), VK_HOME);
        return;
    }
    Scroll(*this, VerticalBar, Back, ToStart, 0);
    Scroll(*this, HorizontalBar, Back, ToStart, 0);
}

// ---- options and levels ------------------------------------------------------------------

void UIMDIFrame::CmSmartRouting() { ToggleOption(*this, CM_SMARTROUTING, settings::OptSmartRouting); }
void UIMDIFrame::CmLabelStubGotos() { ToggleOption(*this, CM_LABELSTUBGOTOS, settings::OptLabelStubGotos); }
void UIMDIFrame::CmSnapToGrid() { ToggleOption(*this, CM_SNAPTOGRID, settings::OptSnapToGrid); }

// The engine shows the obsolete data types while the option is set, as at start-up.
void UIMDIFrame::CmOldVariableTypes()
{
    if (!UIApp::Get())
        return;
    UIApp::BackTypesToggle();
    ToggleOption(*this, CM_OLDVARIABLETYPES, settings::OptOldVariableTypes);
}

void UIMDIFrame::CmViewStatusLine()
{
    if (!UIApp::Get())
        return;
    commandlink::ShowStatusLine(StatusLine, ToggleOption(*this, CM_VIEWSTATUSLINE, settings::OptStatusLine));
    SendMessage(LayoutChildrenMessage);
}

void UIMDIFrame::CmConfirmPasteDelete() { ToggleOption(*this, CM_CONFIRMPASTEDELETE, settings::OptConfirmDeletes); }
void UIMDIFrame::CmPrintFrame() { ToggleOption(*this, CM_PRINTFRAME, settings::OptPrintFrame); }
void UIMDIFrame::CmAutoName() { ToggleOption(*this, CM_AUTONAME, settings::OptAutoName); }

void UIMDIFrame::CmDiagLevel(UINT id)
{
    static const struct { UINT id; int level; } kLevels[] = {
        {CM_DIAGLOW, 2}, {CM_DIAGMEDIUM, 4}, {CM_DIAGHIGH, 8}, {CM_DIAGNONE, 1}};
    if (UIApp* app = UIApp::Get())
        for (const auto& l : kLevels)
            if (l.id == id)
                app->SetDiagLevel(l.level);
}

// The client-server library takes the level when it starts: a change holds from the next run.
void UIMDIFrame::CmLogLevel(UINT id)
{
    if (UIApp* app = UIApp::Get())
        if (id >= CM_LOGLOW && id <= CM_LOGHIGH)
            app->SetLogLevel(static_cast<int>(id - CM_LOGLOW) + 1);
}
