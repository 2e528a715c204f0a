// The view pane's pointer machine: selecting, dragging with outlines, the rubber band, paste
// and note placement, in-place note editing and the context menus.
#include <algorithm>
#include <cstdlib>

#include <quillcore.h>

#include "canvas/bandlist.h"
#include "canvas/blockimages.h"
#include "canvas/displayobjects.h"
#include "canvas/editchild.h"
#include "canvas/objectchild.h"
#include "canvas/scrollbar.h"
#include "canvas/textnotes.h"
#include "model/clipboardprogram.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uicommandlink.h"
#include "vzui/uimdiframe.h"
#include "vzui/vzcontroller.h"
#include "vzui/vzcpycon.h"
#include "vzui/vzcommand.h"
#include "vzcommon/vzimagelist.h"
#include "vzplt/palettemdi.h"
#include "vzplt/vzmainframe.h"
#include "vzplt/vzpalette.h"

namespace {

constexpr unsigned SnapToGridOption = 0x20;
// In device pixels on either axis: a move of 3 by 3 is still a click, one of 4 by 0 starts a drag.
constexpr int DragThreshold = 4;

bool OptionSet(unsigned option)
{
    UIApp* app = UIApp::Get();
    return app && app->IsOptionSet(option);
}

LPARAM PackPoint(const TPoint& p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

bool IsOutlineDrag(const DragInfo& info)
{
    // Outlines stand for a line segment, a text note or several selected objects; a lone block is
    // dragged as an image instead. The mouse handlers and CancelDrag ask this so that a drag ends
    // the same way it began.
    UIObject* grabbed = info.GrabbedModel();
    const int kind = grabbed ? grabbed->isA() : 0;
    return kind == SegmentClassId || kind == TextNoteClassId || (info.selection && info.selection->count() > 1);
}

// The pane under a screen point: the window there or the nearest pane that holds it.
ChildWindow* PaneAtScreen(POINT screen)
{
    UIMDIFrame* frame = UIApp::MainFrame();
    TWindow* w = frame ? frame->WindowAtPoint(TPoint(screen.x, screen.y)) : nullptr;
    // The frame's answer comes first. Otherwise the walk climbs from the window under the point to
    // the first one with a TWindow; when that is not a ChildWindow the answer is null.
    if (!w) {
        HWND hwnd = ::WindowFromPoint(screen);
        while (hwnd && !w) {
            w = TWindow::GetWindowPtr(hwnd);
            if (!w)
                hwnd = ::GetParent(hwnd);
        }
    }
    return dynamic_cast<ChildWindow*>(w);
}

EditMDI* PageWindowOf(TWindow* pane)
{
    return pane ? dynamic_cast<EditMDI*>(pane->GetParentO()) : nullptr;
}

} // namespace

POINT DragInfo::GrabOffset() const
{
    if (!grabbed)
        return POINT{0, 0};
    // Both points are logical. A press at (130, 60) on an object anchored at (100, 50) gives (30,
    // 10), the part of the object the pointer holds.
    const RECT a = grabbed->AnchorRect();
    return POINT{x - a.left, y - a.top};
}

// Mode is the pane's state: 0 idle, 1 pressed on an object but not yet moved, 2 dragging, 3 rubber
// band, 4 waiting for the paste's click, 5 waiting for a new note's first corner, 6 spanning the
// note's rectangle, 7 editing a note. Going idle gives the capture back, if this pane holds it;
// code that enters the other modes assigns Mode directly and takes the capture itself where it
// needs it.
void ObjectChild::SetMode(int mode)
{
    Mode = mode;
    if (mode == 0 && ::GetCapture() == GetHandle())
        ::ReleaseCapture();
}

void ObjectChild::ShowStatus(const char* text)
{
    if (UIMDIFrame* frame = GetMainFrame())
        frame->SetStatusText(text, 0);
}

// ---- text notes -------------------------------------------------------------------------

void ObjectChild::EndOpenNoteEdits()
{
    if (EditedNote && NoteEditor && NoteEditor->GetEditWindow())
        EndTextNoteEdit();
}

void ObjectChild::EndTextNoteEdit()
{
    if (Mode != 7 && !NoteEditor)
        return;
    VZTextUI* note = EditedNote;
    VZTextBase* editor = NoteEditor;
    // The members are cleared and the mode reset before the editor closes: a call that comes back
    // here meanwhile finds no editor and mode 0 and returns at the first test.
    EditedNote = nullptr;
    NoteEditor = nullptr;
    SetMode(0);
    if (::GetCapture() == GetHandle())
        ::ReleaseCapture();
    RECT device{};
    // The note's rectangle changes only when an editor really closed.
    if (editor && note && editor->EndEdit(device)) {
        // The editor reports device pixels, the note keeps units, so the rectangle passes through
        // logical coordinates. SetRect takes left and right before top and bottom.
        RECT r = DeviceToLogical(POINT{device.left, device.top}, POINT{device.right, device.bottom});
        RectLogicalToUnits(r);
        note->SetRect(r.left, r.right, r.top, r.bottom);
    }
    delete editor;
    if (note) {
        ObjectChanged(note, 6, 0);
        ClearSelection();
    }
}

bool EditChild::BeginTextNoteEdit(VZTextUI* note)
{
    if (!note || !GetHandle())
        return false;
    // One editor at a time: another note's is closed, and its rectangle stored, before this one
    // opens.
    if (NoteEditor && EditedNote != note)
        EndTextNoteEdit();
    auto* shown = FindDisplayObject(note, TextNoteDisplayClass);
    if (!shown)
        return false;
    std::int32_t l, t, r, b;
    LogicalToDevice(shown->rect.left, shown->rect.top, l, t);
    LogicalToDevice(shown->rect.right, shown->rect.bottom, r, b);
    auto* editor = new VZTextBase(*note);
    if (!editor->BeginEdit(GetHandle(), l, t, r, b, Zoom)) {
        // The note stays shown and the pane idle.
        delete editor;
        SetMode(0);
        return false;
    }
    NoteEditor = editor;
    EditedNote = note;
    Mode = 7;
    ObjectChanged(note, 5, 0);
    return true;
}

void ObjectChild::BeginTextNotePlacement()
{
    ::SetCapture(GetHandle());
    ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
    Mode = 5;
}

void ObjectChild::UpdateNoteBand(std::int32_t x, std::int32_t y)
{
    const RECT next{std::min<LONG>(NoteAnchor.x, x), std::min<LONG>(NoteAnchor.y, y), std::max<LONG>(NoteAnchor.x, x),
                    std::max<LONG>(NoteAnchor.y, y)};
    // Drawing the band a second time in the same place takes it off the screen, so the old one is
    // redrawn before the new. While BandPending is set no band is on the screen yet and that step
    // is left out, or it would leave a stray one.
    if (!BandPending)
        DrawRubberBand(NoteRect);
    NoteRect = next;
    DrawRubberBand(NoteRect);
}

// ---- rubber band ------------------------------------------------------------------------

void ObjectChild::UpdateRubberBand(std::int32_t x, std::int32_t y)
{
    // The corners are sorted, so the band may be pulled any way: from (50, 40) to (20, 70) gives
    // 20, 40, 50, 70.
    const RECT next{std::min<LONG>(BandAnchor.x, x), std::min<LONG>(BandAnchor.y, y), std::max<LONG>(BandAnchor.x, x),
                    std::max<LONG>(BandAnchor.y, y)};
    if (!BandPending)
        DrawRubberBand(BandRect);
    BandRect = next;
    DrawRubberBand(BandRect);
}

void ObjectChild::SelectInRect(const RECT& r)
{
    // Copies: selecting repaints, which leaves the layers alone, but stay safe.
    const std::vector<DisplayObject*> notes = Layers[0], blocks = Layers[1];
    // Only notes and blocks are caught; lines in the band are passed over. Each is added without
    // clearing the selection, which the press that began the band has already done.
    for (DisplayObject* d : notes)
        if (d->isA() == TextNoteDisplayClass && d->IntersectsRect(r))
            SelectObject(d->model, false, 1);
    for (DisplayObject* d : blocks)
        if (d->isA() == BlockDisplayClass && d->IntersectsRect(r))
            SelectObject(d->model, false, 1);
}

// ---- paste placement --------------------------------------------------------------------

void ObjectChild::BeginPastePlacement()
{
    ::SetCapture(GetHandle());
    ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
    Mode = 4;
}

namespace {

class PaneSelection : public PasteView {
public:
    explicit PaneSelection(ObjectChild& pane) : pane_(pane) {}
    void AddToSelection(UIObject* object) override { pane_.SelectObject(object, false, 1); }

private:
    ObjectChild& pane_;
};

} // namespace

// Ends paste placement: how 1 pastes at the logical point, any other value cancels. The target is
// the page pane of the active page window, not necessarily this pane, which is why the caller
// activates the window under the pointer first. Answers 0 after a cancel or without a page window,
// 1 when there is no page pane or the conflicts are not settled, and otherwise what the clipboard
// answers.
int ObjectChild::PasteAt(std::int32_t x, std::int32_t y, int how)
{
    UIMDIFrame* frame = GetMainFrame();
    EditMDI* window = frame ? frame->ActivePageWindow() : nullptr;
    SetMode(0);
    if (how != 1 || !window) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return 0;
    }
    auto* pane = dynamic_cast<ObjectChild*>(window->FindPane(PanePage));
    if (!pane) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return 1;
    }
    if (OptionSet(SnapToGridOption))
        pane->SnapLogicalPoint(x, y);
    std::int32_t ux, uy;
    pane->LogicalToUnits(x, y, ux, uy);
    ClipboardProgram* clipboard = UIMDIFrame::Clipboard();
    int result = 1;
    if (clipboard && window->GetPage()) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        // Name conflicts between the clipboard and the program are settled first; declining
        // the conflict dialog pastes nothing. The controller then pastes the items, imports
        // and lists the blocks need, by the choices made, before the blocks follow.
        VZController* controller = VZController::Get();
        TClipInfoList conflicts;
        qpfGetAllNameConflicts(conflicts);
        TConflictResolveObj resolution(conflicts, controller ? controller->GetPasteItemSource() : nullptr);
        // The || stops at unsettled conflicts, so the controller brings in nothing then. Without a
        // conflict ResolveAll is not called at all.
        if ((resolution.GetCount() > 0 && resolution.ResolveAll() != 1) ||
            (controller && !controller->PasteClipboardReferences(conflicts, conflicts.count))) {
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
            return 1;
        }
        clipboard->pasteX = ux;
        clipboard->pasteY = uy;
        PaneSelection selection(*pane);
        // Notes follow only after a 0 from Paste; another answer is returned as it is.
        result = clipboard->Paste(window->GetPage(), &selection, 0);
        if (result == 0)
            result = clipboard->PasteTextNotes(window->GetPage(), &selection);
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    window->RefreshPanes();
    // A paste may bring imported applications: the palette shows the program's groups again.
    if (PaletteMDI* palette = frame ? frame->GetCurrentPalette() : nullptr) {
        Program* program = window->GetProgram();
        palette->SetProgram(nullptr);
        if (program)
            program->OnProgramChanged();
        palette->SetProgram(program);
    }
    return result;
}

// ---- dragging ---------------------------------------------------------------------------

bool ObjectChild::TrackDrag(bool drop, int x, int y)
{
    POINT screen{x, y};
    ::ClientToScreen(GetHandle(), &screen);
    ChildWindow* target = PaneAtScreen(screen);
    BandList& bands = TheBandList();
    // During a move a refusal is no failure, so the answer is true; on a drop it beeps and answers
    // false, which EvLButtonUp hands to the source as failed.
    auto refuse = [&](bool clear) {
        if (clear)
            bands.Clear();
        if (!drop)
            return true;
        ::MessageBeep(MB_ICONWARNING);
        return false;
    };
    if (!target)
        return refuse(true);
    // The target judges and draws in its own client coordinates, so the point goes by way of the
    // screen when it is another pane.
    POINT at{x, y};
    if (target != this) {
        at = screen;
        ::ScreenToClient(target->GetHandle(), &at);
    }
    // As used here, 0 takes no drop and shows no outline, 1 shows the outline but refuses the
    // drop, 2 shows it and accepts. Any other answer leaves outlines and objects alone.
    switch (target->QueryDrop(TheDragInfo, at.x, at.y)) {
    case 0: return refuse(true);
    case 1:
        if (!drop) {
            target->OutlineAt(TheDragInfo, bands, at.x, at.y);
            return true;
        }
        return refuse(true);
    case 2:
        if (!drop) {
            target->OutlineAt(TheDragInfo, bands, at.x, at.y);
            return true;
        }
        // The outlines go first, before the activated window and the drop change what lies under
        // them.
        bands.Clear();
        if (UIMDIFrame* frame = GetMainFrame())
            if (EditMDI* window = PageWindowOf(target))
                frame->ActivatePageWindow(window);
        target->DropAt(TheDragInfo, at.x, at.y);
        return true;
    default: return true;
    }
}

void ObjectChild::AutoScrollDuringDrag(POINT client)
{
    POINT screen = client;
    ::ClientToScreen(GetHandle(), &screen);
    // Scrolling needs the pointer outside the pane and not on its way back. Below the window,
    // moving further down or only sideways scrolls on; moving up stops it. LastDragPos is stored
    // before the returns, so each direction is measured from the move just before.
    const bool left = screen.x < LastDragPos.x, right = screen.x > LastDragPos.x;
    const bool up = screen.y < LastDragPos.y, down = screen.y > LastDragPos.y;
    LastDragPos = screen;
    RECT window;
    if (!::GetWindowRect(GetHandle(), &window))
        return;
    if (screen.x >= window.left && screen.x < window.right && screen.y >= window.top && screen.y < window.bottom)
        return;
    if (VBar) {
        const int before = VBar->GetPosition();
        if (screen.y >= window.bottom && !up)
            VBar->Step(3, 4);
        else if (screen.y < window.top && !down)
            VBar->Step(2, 4);
        if (VBar->GetPosition() != before)
            ScrollTo(VBar->GetPosition(), false);
    }
    if (HBar) {
        const int before = HBar->GetPosition();
        if (screen.x >= window.right && !left)
            HBar->Step(3, 4);
        else if (screen.x < window.left && !right)
            HBar->Step(2, 4);
        if (HBar->GetPosition() != before)
            ScrollTo(HBar->GetPosition(), true);
    }
}

void ObjectChild::CancelDrag()
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    if (Mode == 2) {
        SetMode(0);
        // TheDragInfo names the pane the drag began in; the feedback is ended here only when that
        // is this pane.
        if (TheDragInfo.source == this) {
            if (IsOutlineDrag(TheDragInfo))
                TheBandList().Clear();
            else if (frame)
                frame->CancelDrag();
        }
    }
    // A drag from the block palette ends too.
    if (VZInTabWnd* tabs = frame ? frame->GetTabWnd() : nullptr) {
        if (tabs->IsDragging())
            frame->CancelDrag();
        tabs->CancelIconDrag();
    }
}

bool ObjectChild::StartImageDrag(const TPoint& point)
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    UIObject* model = Grabbed ? Grabbed->model : nullptr;
    if (!frame || !ZoomedBlockIconList || !model || model->isA() != PowerBlockClassId)
        return false;
    // The common controls keep one drag image at a time, so an earlier drag is ended before a new
    // one begins.
    ImageList_EndDrag();
    const SIZE cell = ZoomedBlockIconList->GetCellSize();
    const int image = BlockImageIndex(static_cast<PowerBlock*>(model)->type);

    VZDC screen(::GetDC(nullptr));
    VZBitmapColor colour;
    VZBitmapBW mask, checker;
    const bool made = colour.Create(&screen, cell.cx, cell.cy) && mask.Create(cell.cx, cell.cy) &&
                      checker.Create(cell.cx, cell.cy);
    ::ReleaseDC(nullptr, screen.m_hDC);
    // The handle is released by hand, as a DC from GetDC must be, and then dropped from the
    // wrapper so that it does not keep a released DC.
    screen.m_hDC = nullptr;
    if (!made)
        return false;
    ZoomedBlockIconList->CopyImage(image, &colour, ILD_NORMAL);
    ZoomedBlockIconList->CopyMask(image, &mask);
    checker.BuildMask(&mask, 0x10);
    VZImageList list;
    if (!list.Create(cell.cx, cell.cy, ILC_COLOR24 | ILC_MASK, 1, 0) || list.Add(&colour, &checker) < 0)
        return false;

    std::int32_t x, y;
    // Snapping works in logical coordinates, so the device point goes there and back before it
    // becomes the screen point where the image starts.
    DeviceToLogical(point.x, point.y, x, y);
    if (OptionSet(SnapToGridOption))
        SnapLogicalPoint(x, y);
    LogicalToDevice(x, y, x, y);
    POINT at{x, y};
    ::ClientToScreen(GetHandle(), &at);
    LastDragPos = at;
    frame->BeginDrag(list.m_hImageList, at.x, at.y, 0, nullptr, 1);
    return true;
}

// ---- mouse ------------------------------------------------------------------------------

void ObjectChild::TakeKeys()
{
    // The page's keys (arrows, pages, zoom) are the frame's accelerators: they work once the
    // keys come to this window, or to the note editor inside it, and not to a control
    // elsewhere that a click left them with.
    HWND focus = ::GetFocus();
    if (GetHandle() && focus != GetHandle() && !::IsChild(GetHandle(), focus))
        ::SetFocus(GetHandle());
}

// A press is read by mode: a waiting paste takes it first, then an open note editor, then note
// placement. What remains selects the object under the pointer and readies a drag, or starts a
// rubber band on empty canvas.
void ObjectChild::EvLButtonDown(UINT keys, const TPoint& point)
{
    TakeKeys();
    const bool shift = keys & MK_SHIFT;
    if (Mode == 4) {
        POINT screen{point.x, point.y};
        ::ClientToScreen(GetHandle(), &screen);
        // The capture brings the press here even when the pointer is over another page pane. Over
        // no page pane at all the paste is cancelled (2).
        auto* target = dynamic_cast<EditChild*>(PaneAtScreen(screen));
        if (!target) {
            PasteAt(0, 0, 2);
            return;
        }
        POINT client = screen;
        ::ScreenToClient(target->GetHandle(), &client);
        UIMDIFrame* frame = GetMainFrame();
        EditMDI* window = PageWindowOf(target);
        if (frame && window)
            frame->ActivatePageWindow(window);
        ClipboardProgram* clipboard = UIMDIFrame::Clipboard();
        // A pane without a page counts as Main. The End Block is accepted on super block pages
        // only; elsewhere the user is told and the placement ends.
        const int pageType = target->GetPage() ? target->GetPage()->type : MainPageType;
        if (clipboard && clipboard->holdsVerificationEnd && pageType != SuperBlockPageType) {
            ::MessageBox(frame ? frame->GetHandle() : nullptr,
                         pageType == MainPageType
                             ? "The clipboard contains an End Block, which cannot be added to Main."
                             : "The clipboard contains an End Block, which cannot be added to verification blocks.",
                         "Warning!", MB_ICONEXCLAMATION);
            PasteAt(0, 0, 2);
            return;
        }
        std::int32_t lx, ly;
        // The target's own conversion is used, since panes may differ in scroll and zoom.
        target->DeviceToLogical(client.x, client.y, lx, ly);
        PasteAt(lx, ly, 1);
        return;
    }
    std::int32_t x, y;
    DeviceToLogical(point.x, point.y, x, y);
    if (Mode == 7) {
        if (NoteEditor && NoteEditor->HitEdit(point.x, point.y)) {
            ::SendMessage(NoteEditor->GetEditWindow(), WM_LBUTTONDOWN, keys, PackPoint(point));
            return;
        }
        // The press also counts for what lies under it: after the editor closes it goes on to the
        // hit test.
        EndTextNoteEdit();
    } else {
        EndOpenNoteEdits();
        if (Mode == 5) {
            if (x < 0 || y < 0) {
                ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
                SetMode(0);
                return;
            }
            Mode = 6;
            ClearSelection();
            NoteAnchor = POINT{x, y};
            // Pending for the first draw only, as there is no old band to take off. The + 1 keeps
            // the first rectangle from being empty.
            BandPending = 1;
            UpdateNoteBand(x + 1, y + 1);
            BandPending = 0;
            ::SetCapture(GetHandle());
            return;
        }
    }
    if (Mode != 0)
        SetMode(0);
    DisplayObject* hit = HitTest(x, y);
    if (!hit) {
        ShowStatus(nullptr);
        // Shift keeps the selection for adding to it, so no band starts either.
        if (shift)
            return;
        ClearSelection();
        if (dynamic_cast<EditChild*>(this)) {
            Mode = 3;
            BandAnchor = POINT{x, y};
            BandRect = RECT{x, y, x, y};
            // Nothing is drawn until the first move. If none comes, the flag is still set at the
            // release and nothing gets selected.
            BandPending = 1;
            ::SetCapture(GetHandle());
        }
        return;
    }
    if (!hit->model)
        return;
    UIObject* model = hit->model;
    if (hit->Action(x, y, ActionLeftClick))
        return;
    if (!SelectObject(model, !shift, 1))
        return;
    // The selection may have re-created the object: look again.
    hit = HitTest(x, y);
    if (hit)
        ShowStatus(hit->SelectHint());
    // A drag is readied only if the object found now still shows the pressed model. Grabbed must
    // be this new object, since the earlier pointer may be gone.
    if (hit && hit->model == model && model->IsDraggable()) {
        Mode = 1;
        Grabbed = hit;
        Press = POINT{point.x, point.y};
        ::SetCapture(GetHandle());
    }
}

void ObjectChild::EvMouseMove(UINT keys, const TPoint& point)
{
    std::int32_t x, y;
    DeviceToLogical(point.x, point.y, x, y);
    switch (Mode) {
    case 0: {
        DisplayObject* hit = HitTest(x, y);
        ShowStatus(hit ? hit->HoverHint() : nullptr);
        break;
    }
    case 1: {
        if (std::abs(point.x - Press.x) < DragThreshold && std::abs(point.y - Press.y) < DragThreshold)
            return;
        if (!Grabbed) {
            SetMode(0);
            return;
        }
        ShowStatus(Grabbed->DragHint());
        TheBandList().Clear();
        Mode = 2;
        std::int32_t px, py;
        // The drag is measured from where the button went down, not from where the threshold was
        // passed, or the object would lag by those few pixels.
        DeviceToLogical(Press.x, Press.y, px, py);
        TheDragInfo = DragInfo{&Selection, Grabbed, this, px, py};
        BeginDragFeedback(TheDragInfo);
        UIObject* model = Grabbed ? Grabbed->model : nullptr;
        if (!model || model->isA() == GotoBlockClassId) {
            SetMode(0);
            Selection.flush();
            return;
        }
        if (model->isA() == PowerBlockClassId && Selection.count() < 2) {
            // A lone block is dragged as an image by the main window's drag manager;
            // without it no drag starts.
            if (!StartImageDrag(point))
                SetMode(0);
            return;
        }
        POINT screen{point.x, point.y};
        ::ClientToScreen(GetHandle(), &screen);
        LastDragPos = screen;
        TrackDrag(false, point.x, point.y);
        break;
    }
    case 2:
        if (!IsOutlineDrag(TheDragInfo)) {
            if (VZMainFrame* frame = VZMainFrame::GetFrameWindow()) {
                POINT screen{point.x, point.y};
                ::ClientToScreen(GetHandle(), &screen);
                frame->DragMove(keys, screen.x, screen.y, this);
            }
            break;
        }
        // Scrolling comes first, so the outlines are placed by the new scroll position.
        AutoScrollDuringDrag(POINT{point.x, point.y});
        TrackDrag(false, point.x, point.y);
        break;
    case 3:
        UpdateRubberBand(x, y);
        BandPending = 0;
        break;
    case 6: UpdateNoteBand(x, y); break;
    case 7:
        // The pane may hold the capture, so the editor gets its mouse messages passed on while the
        // pointer is over it.
        if (NoteEditor && NoteEditor->HitEdit(point.x, point.y))
            ::SendMessage(NoteEditor->GetEditWindow(), WM_MOUSEMOVE, keys, PackPoint(point));
        break;
    default: break;
    }
}

void ObjectChild::EvLButtonUp(UINT keys, const TPoint& point)
{
    std::int32_t x, y;
    DeviceToLogical(point.x, point.y, x, y);
    switch (Mode) {
    case 0: {
        DisplayObject* hit = HitTest(x, y);
        ShowStatus(hit ? hit->HoverHint() : nullptr);
        break;
    }
    case 1: SetMode(0); break;
    case 2: {
        // The pane is idle and the capture given back before the drop, so messages the drop sets
        // off are not taken for part of the drag.
        SetMode(0);
        if (!IsOutlineDrag(TheDragInfo)) {
            // The image drag ends over a pane of the page window (message 1230) or with
            // message 52 elsewhere.
            if (VZMainFrame* frame = VZMainFrame::GetFrameWindow()) {
                POINT screen{point.x, point.y};
                ::ClientToScreen(GetHandle(), &screen);
                frame->EndDrag(screen.x, screen.y, FALSE);
            }
            TheBandList().Clear();
            // Reset only after EndDrag, since EvBlockDrop reads the grabbed object from it.
            TheDragInfo = DragInfo{};
            Grabbed = nullptr;
            break;
        }
        const bool failed = !TrackDrag(true, point.x, point.y);
        if (TheDragInfo.source)
            TheDragInfo.source->EndDragFeedback(TheDragInfo, failed);
        TheBandList().Clear();
        TheDragInfo = DragInfo{};
        Grabbed = nullptr;
        break;
    }
    case 3:
        SetMode(0);
        if (!BandPending) {
            DrawRubberBand(BandRect);
            SelectInRect(BandRect);
        }
        BandPending = 0;
        break;
    case 6: {
        SetMode(0);
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        DrawRubberBand(NoteRect);
        VZTextUI* note = CreateTextNote();
        if (!note)
            return;
        if (note->displayObjects.empty())
            return;
        // The note's last display object opens the editor through its double-click action. Mode 7
        // is set before; if the action does not take it, the pane goes idle again.
        DisplayObject* shown = note->displayObjects.back();
        ClearSelection();
        SelectObject(note, true, 1);
        Mode = 7;
        commandlink::RefreshCommands();
        ::SetCapture(GetHandle());
        if (!shown->Action(0, 0, ActionDoubleClick))
            SetMode(0);
        break;
    }
    case 7:
        if (NoteEditor && NoteEditor->HitEdit(point.x, point.y))
            ::SendMessage(NoteEditor->GetEditWindow(), WM_LBUTTONUP, keys, PackPoint(point));
        break;
    default: break;
    }
}

void ObjectChild::EvLButtonDblClk(UINT keys, const TPoint& point)
{
    if (Mode == 7 && NoteEditor && NoteEditor->HitEdit(point.x, point.y)) {
        ::SendMessage(NoteEditor->GetEditWindow(), WM_LBUTTONDBLCLK, keys, PackPoint(point));
        return;
    }
    std::int32_t x, y;
    DeviceToLogical(point.x, point.y, x, y);
    DisplayObject* hit = HitTest(x, y);
    if (!hit)
        return;
    if (hit->isA() == TextNoteDisplayClass) {
        ClearSelection();
        SelectObject(hit->model, true, 1);
        // Selecting may replace the display object, so it is looked up again. Mode 7 is set before
        // the action below opens the editor.
        hit = HitTest(x, y);
        if (!hit)
            return;
        Mode = 7;
        commandlink::RefreshCommands();
        ::SetCapture(GetHandle());
    }
    // Read before the action, after which the object may no longer exist.
    const char* hint = hit->SelectHint();
    if (!hit->Action(x, y, (keys & MK_CONTROL) ? ActionCtrlDoubleClick : ActionDoubleClick)) {
        if (Mode == 7 && !NoteEditor)
            SetMode(0);
        ShowStatus(hint);
    }
}

// A right press first ends what is under way: it cancels a drag, a paste or a note placement and
// shows no menu then. A running rubber band ignores it. Otherwise it may select the object and
// show the context menu, then offers the press to the object there.
void ObjectChild::EvRButtonDown(UINT keys, const TPoint& point)
{
    TakeKeys();
    std::int32_t x, y;
    DeviceToLogical(point.x, point.y, x, y);
    if (Mode == 3)
        return;
    if (Mode == 2) {
        // A right press mid-drag cancels the drag; no menu.
        SetMode(0);
        TheBandList().Clear();
        if (TheDragInfo.source)
            TheDragInfo.source->EndDragFeedback(TheDragInfo, true);
        TheDragInfo = DragInfo{};
        Grabbed = nullptr;
        return;
    }
    if (Mode == 4) {
        PasteAt(x, y, 2);
        return;
    }
    // In mode 7 the editor stays open for now: a press inside it belongs to the editor and is
    // passed on below.
    if (Mode != 7)
        EndOpenNoteEdits();
    if (Mode == 5 || Mode == 6) {
        if (Mode == 6)
            DrawRubberBand(NoteRect);
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        SetMode(0);
        ClearSelection();
        return;
    }
    if (Mode == 7) {
        if (NoteEditor && NoteEditor->HitEdit(point.x, point.y)) {
            ::SendMessage(NoteEditor->GetEditWindow(), WM_RBUTTONDOWN, keys, PackPoint(point));
            return;
        }
        EndTextNoteEdit();
    }
    if (Mode != 0)
        SetMode(0);
    const bool exclusive = !(keys & MK_SHIFT);
    DisplayObject* hit = HitTest(x, y);
    UIObject* first = Selection.first();
    UIMDIFrame* frame = GetMainFrame();
    POINT screen{point.x, point.y};
    ::ClientToScreen(GetHandle(), &screen);
    if (!first || first->isA() != GotoBlockClassId) {
        if (!hit) {
            TrackCanvasContextMenu(nullptr, screen.x, screen.y, frame ? frame->GetHandle() : nullptr);
        } else if (hit->model && (hit->model->isA() == PowerBlockClassId || hit->model->isA() == TextNoteClassId)) {
            UIObject* model = hit->model;
            if (!hit->Action(x, y, ActionLeftClick)) {
                SelectObject(model, exclusive, 1);
                TrackCanvasContextMenu(model->isA() == PowerBlockClassId ? static_cast<PowerBlock*>(model) : nullptr,
                                       screen.x, screen.y, frame ? frame->GetHandle() : nullptr);
            }
        }
    }
    // Looked up again, since selecting and the menu's commands can replace or remove the object
    // found before.
    hit = HitTest(x, y);
    if (hit && hit->model && !hit->Action(x, y, ActionRightClick))
        SelectObject(hit->model, exclusive, 2);
}

void ObjectChild::EvRButtonDblClk(UINT, const TPoint& point)
{
    std::int32_t x, y;
    DeviceToLogical(point.x, point.y, x, y);
    if (DisplayObject* hit = HitTest(x, y))
        hit->Action(x, y, ActionRightDoubleClick);
}

// ---- the block drag's messages ----------------------------------------------------------

LRESULT ObjectChild::EvBlockDragOver(WPARAM, LPARAM lParam)
{
    // The message carries a pointer to a point in client coordinates: changing it in place is how
    // the snapped position gets back to the sender. Without a point or without the option nothing
    // is changed.
    auto* p = reinterpret_cast<POINT*>(lParam);
    if (p && OptionSet(SnapToGridOption)) {
        std::int32_t x, y;
        DeviceToLogical(p->x, p->y, x, y);
        SnapLogicalPoint(x, y);
        LogicalToDevice(x, y, x, y);
        p->x = x;
        p->y = y;
    }
    return 0;
}

LRESULT ObjectChild::EvBlockDrop(WPARAM icon, LPARAM packed)
{
    // Screen coordinates are signed: a monitor left of or above the primary one.
    POINT screen{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
    ChildWindow* target = PaneAtScreen(screen);
    if (!target) {
        ::MessageBeep(0);
        return 0;
    }
    POINT client = screen;
    ::ScreenToClient(GetHandle(), &client);
    if (UIMDIFrame* frame = GetMainFrame())
        if (EditMDI* window = PageWindowOf(target))
            frame->ActivatePageWindow(window);
    std::int32_t x, y;
    DeviceToLogical(client.x, client.y, x, y);
    auto* page = dynamic_cast<EditChild*>(target);
    // A nonzero icon comes from the block palette and makes a new block. Zero means objects of the
    // flow are being moved, and TheDragInfo tells which.
    if (icon) {
        if (page)
            page->AddBlockFromIcon(reinterpret_cast<PowerBlockIcon*>(icon), x, y);
        return 0;
    }
    UIObject* grabbed = TheDragInfo.GrabbedModel();
    // Other grabbed objects, or a pane that is no page, get a beep and nothing moves.
    if (page && grabbed && (grabbed->isA() == PowerBlockClassId || grabbed->isA() == TextNoteClassId))
        page->MoveSelection(TheDragInfo, x, y);
    else
        ::MessageBeep(MB_ICONWARNING);
    return 0;
}
