// The page pane's editing: drops and outlines of blocks, notes, segments and palette icons,
// moving a selection, new blocks, connecting outputs to a clicked block, new text notes and
// the comments of a page and its program.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "canvas/bandlist.h"
#include "canvas/commentdlg.h"
#include "canvas/displayobjects.h"
#include "canvas/editchild.h"
#include "canvas/panegotoview.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/uirsrc.h"
#include "vzui/dlgsimple.h"
#include "vzui/uiapp.h"
#include "vzui/uicommandlink.h"
#include "vzui/uimdiframe.h"

namespace {

// Both OutlineAt and DropAt test this bit, so the outline shows the same snapped point that the
// drop will use.
constexpr unsigned SnapToGridOption = 0x20;
constexpr unsigned LabelStubsOption = 0x10;
constexpr unsigned AutoNameOption = 0x400;
// Automatic names the engine refuses are tried this often before the dialog asks.
constexpr int AutoNameAttempts = 20;

// Without an application object an option reads as off.
bool OptionSet(unsigned option)
{
    UIApp* app = UIApp::Get();
    return app && app->IsOptionSet(option);
}

// Without a main frame the notification is dropped. In this file kind 2 follows a move or a new
// route, kind 4 follows an addition, and kind 3 with flags 0 goes out before a line is deleted.
void Notify(UIObject* object, int kind, int flags)
{
    if (UIMDIFrame* frame = UIApp::MainFrame())
        frame->NotifyObjectChanged(object, kind, flags);
}

// The IsProgramObject test is what makes the downcast valid; null and other objects have no page
// here.
Page* PageOf(UIObject* object)
{
    return object && object->IsProgramObject() ? static_cast<ProgramObject*>(object)->GetPage() : nullptr;
}

// The caller must have checked that the object is a segment: it is cast and dereferenced without a
// test. The result is null when the segment has no owner or its owner is not a goto.
Goto* GotoOfSegment(UIObject* object)
{
    auto* s = static_cast<Segment*>(object);
    return s->owner && s->owner->isA() == GotoClassId ? static_cast<Goto*>(s->owner) : nullptr;
}

} // namespace

// Answers 2 for what DropAt can handle and 0 for a refusal. The page of a dragged block or note is
// not tested here; MoveSelection does that at the drop and shows a message.
int EditChild::QueryDrop(DragInfo& info, int, int)
{
    UIObject* grabbed = info.GrabbedModel();
    if (!grabbed)
        return 0;
    switch (grabbed->isA()) {
    case PowerBlockClassId:
    case PowerBlockIconClassId:
    case TextNoteClassId: return 2;
    case SegmentClassId: {
        // A line can be bent only on the page it belongs to, and not while it is shown as a stub.
        Goto* g = GotoOfSegment(grabbed);
        if (!g || g->GetPage() != ShownPage || g->TestFlags(GotoStub | GotoLabelledStub))
            return 0;
        return 2;
    }
    default: return 0;
    }
}

void EditChild::BeginDragFeedback(DragInfo& info)
{
    UIObject* grabbed = info.GrabbedModel();
    if (grabbed && grabbed->isA() == SegmentClassId)
        if (Goto* g = GotoOfSegment(grabbed)) {
            // The whole line is reported, not just the grabbed segment, and the base class is
            // called directly so that this pane alone is told. UpdateWindow then paints at once
            // instead of waiting for the next paint message.
            ObjectChild::ObjectChanged(g, 1, 0);
            UpdateWindow();
        }
}

void EditChild::EndDragFeedback(DragInfo& info, bool dropFailed)
{
    UIObject* grabbed = info.GrabbedModel();
    // After a successful drop there is nothing to do, since the move or the new block has sent its
    // own notifications. A failed drop changed no model object, so this pane just has to show the
    // grabbed one again.
    if (!dropFailed || !grabbed)
        return;
    UIObject* owner = grabbed->isA() == SegmentClassId ? GotoOfSegment(grabbed) : grabbed;
    if (owner) {
        ObjectChild::ObjectChanged(owner, 1, 0);
        UpdateWindow();
    }
}

// Turns the device point into a logical one and hands it to the method for the grabbed kind.
// OutlineAt takes the same steps in the same order; a change to one must be made in the other, or
// objects land away from their outline.
void EditChild::DropAt(DragInfo& info, int dx, int dy)
{
    std::int32_t x, y;
    DeviceToLogical(dx, dy, x, y);
    UIObject* grabbed = info.GrabbedModel();
    const int kind = grabbed ? grabbed->isA() : 0;
    // A segment follows the pointer itself, so neither the grab offset nor the grid is applied to
    // it.
    if (kind == SegmentClassId)
        return MoveSegmentTo(info, x, y);
    if (kind != PowerBlockClassId && kind != TextNoteClassId && kind != PowerBlockIconClassId) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    // The offset comes off before snapping, so the object's own corner lands on the grid and not
    // the point where the mouse holds it.
    const POINT offset = info.GrabOffset();
    x -= offset.x;
    y -= offset.y;
    if (OptionSet(SnapToGridOption))
        SnapLogicalPoint(x, y);
    if (kind == PowerBlockIconClassId)
        AddBlockFromPaletteDrag(info, x, y);
    else
        MoveSelection(info, x, y);
}

void EditChild::OutlineAt(DragInfo& info, BandList& bands, int dx, int dy)
{
    std::int32_t x, y;
    DeviceToLogical(dx, dy, x, y);
    UIObject* grabbed = info.GrabbedModel();
    const int kind = grabbed ? grabbed->isA() : 0;
    if (kind == SegmentClassId)
        return OutlineSegment(info, bands, x, y);
    if (kind != PowerBlockClassId && kind != TextNoteClassId && kind != PowerBlockIconClassId) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    const POINT offset = info.GrabOffset();
    x -= offset.x;
    y -= offset.y;
    if (OptionSet(SnapToGridOption))
        SnapLogicalPoint(x, y);
    if (kind == PowerBlockIconClassId)
        OutlinePaletteBlock(info, bands, x, y);
    else
        OutlineSelection(info, bands, x, y);
}

// ---- moving -----------------------------------------------------------------------------

void EditChild::MoveSelection(DragInfo& info, std::int32_t x, std::int32_t y)
{
    // Moves the blocks and notes of the dragged selection by one common shift, so their distances
    // to each other stay the same. The shift is the way from the grabbed object's anchor to the
    // drop point, both converted to units first.
    UIObject* grabbed = info.GrabbedModel();
    if (!grabbed || !info.selection)
        return;
    // Just the grabbed object's page is compared; a drag that began on another page ends here with
    // a message.
    if (PageOf(grabbed) != ShownPage) {
        MessageBoxById(52, "Error!", MB_ICONEXCLAMATION);
        return;
    }
    std::int32_t tx, ty, ax, ay;
    LogicalToUnits(x, y, tx, ty);
    const RECT anchor = info.grabbed->AnchorRect();
    LogicalToUnits(anchor.left, anchor.top, ax, ay);
    // The true minimum of the moved objects, so the leftmost or topmost one lands at 20
    // whatever its position.
    std::int64_t minX = INT64_MAX, minY = INT64_MAX;
    bool tooFarX = false, tooFarY = false;
    // A copy of the list, so that notifications sent during the move cannot disturb the loops if
    // they change the selection.
    const std::vector<UIObject*> moved = info.selection->items();
    for (UIObject* o : moved) {
        std::int64_t ox, oy;
        if (o->isA() == PowerBlockClassId) {
            ox = static_cast<PowerBlock*>(o)->x;
            oy = static_cast<PowerBlock*>(o)->y;
        } else if (o->isA() == TextNoteClassId) {
            ox = static_cast<VZTextUI*>(o)->left;
            oy = static_cast<VZTextUI*>(o)->top;
        } else {
            continue;
        }
        minX = std::min(minX, ox);
        minY = std::min(minY, oy);
        // A coordinate below 1 after the shift is too far left or up. With blocks at 30 and 200
        // and a shift of -50 the first would reach -20, so the shift becomes 20 - 30 = -10 and
        // they land at 20 and 190. The two axes are corrected independently. The 64-bit ox and oy
        // keep these sums from overflowing.
        tooFarX = tooFarX || ox + tx - ax < 1;
        tooFarY = tooFarY || oy + ty - ay < 1;
    }
    // No block or note was in the selection, so there is nothing to move or reroute.
    if (minX == INT64_MAX)
        return;
    std::int64_t shiftX = std::int64_t(tx) - ax, shiftY = std::int64_t(ty) - ay;
    if (tooFarX)
        shiftX = 20 - minX;
    if (tooFarY)
        shiftY = 20 - minY;
    auto clamp32 = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    std::vector<PowerBlock*> blocks;
    for (UIObject* o : moved) {
        if (o->isA() == PowerBlockClassId) {
            auto* b = static_cast<PowerBlock*>(o);
            b->MoveTo(clamp32(b->x + shiftX), clamp32(b->y + shiftY));
            blocks.push_back(b);
            Notify(b, 2, 0);
        } else if (o->isA() == TextNoteClassId) {
            auto* n = static_cast<VZTextUI*>(o);
            // SetRect takes left, right, top, bottom, not the order of a RECT.
            n->SetRect(clamp32(n->left + shiftX), clamp32(n->right + shiftX), clamp32(n->top + shiftY),
                       clamp32(n->bottom + shiftY));
            Notify(n, 2, 0);
        }
    }
    // Lines come after the loop, when the moved blocks have their final places; rerouting inside
    // it would work against blocks still at their old positions.
    AddAllGotoLines();
    for (PowerBlock* b : blocks)
        RerouteCrossedLines(b);
}

void EditChild::MoveSegmentTo(DragInfo& info, std::int32_t x, std::int32_t y)
{
    // DropAt calls this for segments alone, which the cast in GotoOfSegment relies on. The point
    // is converted to units before the goto gets it, and the notification names the goto, since
    // moving one segment affects its neighbours.
    UIObject* grabbed = info.GrabbedModel();
    Goto* g = grabbed ? GotoOfSegment(grabbed) : nullptr;
    if (!g)
        return;
    std::int32_t ux, uy;
    LogicalToUnits(x, y, ux, uy);
    PaneGotoView view(this, Objects, Scale, Metrics);
    g->MoveSegment(view, static_cast<Segment*>(grabbed), ux, uy);
    Notify(g, 2, 0);
}

// ---- outlines ---------------------------------------------------------------------------

void EditChild::OutlineSelection(DragInfo& info, BandList& bands, std::int32_t x, std::int32_t y)
{
    // The rectangles are built on the first call for this pane; later calls shift the finished set
    // to the new point.
    if (bands.Pane() == this) {
        bands.MoveTo(x, y);
        return;
    }
    bands.Begin(this, x, y);
    const RECT anchor = info.grabbed->AnchorRect();
    // The logical shift from the anchor to the proposed point, applied alike to each outlined
    // object.
    const std::int32_t dx = x - anchor.left, dy = y - anchor.top;
    if (info.selection)
        for (UIObject* o : info.selection->items()) {
            if (o->isA() == PowerBlockClassId) {
                auto* b = static_cast<PowerBlock*>(o);
                std::int32_t bx, by;
                UnitsToLogical(b->x, b->y, bx, by);
                // A block is outlined by its icon box alone, without the name and type lines.
                bands.AddRect(IconBoxAt(bx + dx, by + dy));
            } else if (o->isA() == TextNoteClassId) {
                auto* n = static_cast<VZTextUI*>(o);
                RECT r;
                UnitsToLogical(n->left, n->top, r.left, r.top);
                UnitsToLogical(n->right, n->bottom, r.right, r.bottom);
                OffsetRect(&r, dx, dy);
                bands.AddRect(r);
            }
        }
    bands.Show(true);
}

void EditChild::OutlinePaletteBlock(DragInfo&, BandList& bands, std::int32_t x, std::int32_t y)
{
    // As with a selection, the box is built once per pane and then moved.
    if (bands.Pane() == this) {
        bands.MoveTo(x, y);
        return;
    }
    bands.Begin(this, x, y);
    bands.AddRect(IconBoxAt(x, y));
    bands.Show(true);
}

void EditChild::OutlineSegment(DragInfo& info, BandList& bands, std::int32_t x, std::int32_t y)
{
    // The grabbed object must be a segment, which OutlineAt has checked. Unlike the other outlines
    // this one is rebuilt on each call, because the lines change their length as the pointer
    // moves.
    auto* s = static_cast<Segment*>(info.GrabbedModel());
    bands.Clear();
    bands.Begin(this, x, y);
    POINT a, b;
    UnitsToLogical(s->fromX, s->fromY, a.x, a.y);
    UnitsToLogical(s->toX, s->toY, b.x, b.y);
    // A horizontal segment moves up or down and ignores the pointer's x; a vertical one moves
    // sideways and ignores its y. Two connecting lines keep it joined to its old ends: from
    // (10,40) to (90,40) with the pointer at y 70 gives a line down at x 10, one across at y 70
    // and one back up at x 90.
    if (a.y == b.y) {
        bands.AddLine(a.x, a.y, a.x, y);
        bands.AddLine(a.x, y, b.x, y);
        bands.AddLine(b.x, y, b.x, b.y);
    } else {
        bands.AddLine(a.x, a.y, x, a.y);
        bands.AddLine(x, a.y, x, b.y);
        bands.AddLine(x, b.y, b.x, b.y);
    }
    bands.Show(true);
}

// ---- new blocks -------------------------------------------------------------------------

void EditChild::AddBlock(PowerBlockIcon* icon, std::int32_t x, std::int32_t y, bool autoName)
{
    // Repeats naming and creating until the engine accepts the block, refuses it for good or the
    // user cancels. The point is logical and is converted once, before the loop.
    if (!icon || !ShownPage)
        return;
    std::int32_t ux, uy;
    LogicalToUnits(x, y, ux, uy);
    // Kept across the rounds: it holds the last refused name, which the next proposal is compared
    // with and the dialog starts from.
    char name[31] = "";
    char caption[80];
    // The precision of 50 bounds the caption at 4 + 50 + 6 characters and the terminator, 61 of
    // the 80 bytes.
    std::snprintf(caption, sizeof caption, "Add %.50s Block", icon->name ? icon->name : "");
    PowerBlock* block = nullptr;
    // Zero attempts sends the first round straight to the dialog. With automatic naming, 20
    // differing refused names use up the count and round 21 asks.
    int autoAttempts = autoName ? AutoNameAttempts : 0;
    for (;;) {
        bool ask = true;
        if (autoAttempts > 0) {
            char proposed[20] = "";
            icon->MakeUniqueBlockName(proposed);
            // The proposal the engine has just refused would only be refused again: ask.
            if (std::strcmp(proposed, name) != 0) {
                --autoAttempts;
                std::snprintf(name, sizeof name, "%s", proposed);
                ask = false;
            } else {
                autoAttempts = 0;
            }
        }
        if (ask) {
            TNamePBDialog dialog(this, name, caption, false);
            if (dialog.Execute() != IDOK)
                return;
        }
        ShownPage->Activate();
        int retry = 0;
        block = new PowerBlock(ShownPage, name, icon->info, icon, ux, uy, retry);
        // A handle means success. No handle and no retry means a final refusal, which also leaves
        // the loop and is cleaned up below. Just a refusal with retry set starts another round,
        // with the failed object deleted first.
        if (block->handle || !retry)
            break;
        delete block;
        block = nullptr;
    }
    if (!block->handle) {
        delete block;
        return;
    }
    // The page must hold the block before the notification and rerouting that follow. The
    // notifications with flags 2 bracket SyncGotosWithEngine, so keep the three calls together and
    // in this order.
    ShownPage->AddPowerBlock(block);
    Notify(block, 4, 0);
    RerouteCrossedLines(block);
    Notify(block, 3, 2);
    block->SyncGotosWithEngine(false, false, true);
    Notify(block, 4, 2);
    // The new block is the sole selection.
    ClearSelection();
    // The base version is called directly, past the connecting logic in this class's own
    // SelectObject.
    ObjectChild::SelectObject(block, true, 1);
}

void EditChild::AddBlockFromIcon(PowerBlockIcon* icon, std::int32_t x, std::int32_t y)
{
    // The option decides here whether a name is proposed; a block dragged from the palette always
    // starts with the dialog.
    AddBlock(icon, x, y, OptionSet(AutoNameOption));
}

void EditChild::AddBlockFromPaletteDrag(DragInfo& info, std::int32_t x, std::int32_t y)
{
    UIObject* grabbed = info.GrabbedModel();
    if (grabbed && grabbed->isA() == PowerBlockIconClassId)
        AddBlock(static_cast<PowerBlockIcon*>(grabbed), x, y, false);
}

// ---- connecting outputs and selecting ---------------------------------------------------

bool EditChild::SelectObject(UIObject* object, bool exclusive, int how)
{
    // A click has two meanings. If the selection starts with an output box, clicking a block
    // connects the selected outputs to it; otherwise the object is selected, with a segment
    // standing for its whole goto.
    if (!object)
        return false;
    UIObject* first = Selection.first();
    if (object->isA() == PowerBlockClassId && first && first->isA() == GotoBlockClassId) {
        auto* target = static_cast<PowerBlock*>(object);
        // With how equal to 2 the connection is shown as a stub, labelled or plain by the option.
        const std::int32_t stubFlag = OptionSet(LabelStubsOption) ? GotoLabelledStub : GotoStub;
        const std::vector<UIObject*> boxes = Selection.items();
        for (UIObject* o : boxes) {
            if (o->isA() != GotoBlockClassId)
                continue;
            auto* box = static_cast<GotoBlock*>(o);
            auto* start = box->owner && box->owner->isA() == PowerBlockClassId ? static_cast<PowerBlock*>(box->owner)
                                                                                : nullptr;
            if (!start)
                continue;
            // The text belongs to the box and is used again by AddGoto after an old line is
            // deleted, so the box must outlive that deletion.
            const char* output = box->outputName.c_str();
            if (Goto* g = start->FindGoto(output)) {
                if (!g->IsDeletable())
                    continue;
                // The output already leads to this block, so its line is kept and routed again.
                // Both stub flags are cleared first, so a labelled stub turned into a plain one
                // does not end up with both.
                if (g->target == target) {
                    g->MarkForRouting();
                    g->ClearFlags(GotoStub | GotoLabelledStub);
                    if (how == 2)
                        g->SetFlags(stubFlag);
                    Notify(g, 2, 0);
                    continue;
                }
                // Sent while the goto still exists, because receivers get a pointer to it.
                Notify(g, 3, 0);
                start->DeleteGoto(g);
            }
            // When no goto comes back, the output stays unconnected and nothing is reported.
            if (Goto* g = start->AddGoto(target, output, 0)) {
                if (how == 2)
                    g->SetFlags(stubFlag);
                Notify(g, 4, 0);
            }
        }
        // The output boxes have served their purpose. False tells the caller that the clicked
        // block was not selected.
        ClearSelection();
        commandlink::RefreshCommands();
        return false;
    }
    if (object->isA() == SegmentClassId) {
        Goto* g = GotoOfSegment(object);
        if (!g)
            return false;
        object = g;
    }
    const bool result = ObjectChild::SelectObject(object, exclusive, how);
    commandlink::RefreshCommands();
    return result;
}

// ---- text notes and comments ------------------------------------------------------------

VZTextUI* EditChild::CreateTextNote()
{
    if (!ShownPage)
        return nullptr;
    RECT r = NoteRect;
    // A note drawn over the left or top edge is cut there, not shifted: -10 to 100 becomes 0 to
    // 100. This happens in logical coordinates, before the conversion to units.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    RectLogicalToUnits(r);
    TextNoteFont font;
    if (FontObject* base = FindFont("default_textnotes")) {
        font.faceName = base->GetFaceName();
        font.size = base->GetRequestedHeight();
        font.weight = base->GetWeight();
        font.italic = static_cast<std::uint8_t>(base->IsItalic() ? 1 : 0);
    } else {
        font = TextNoteFont{"Arial", -13, FW_NORMAL, 0};
    }
    // The constructor takes left, right, top, bottom, like SetRect. The font is complete by now,
    // either copied from the named default or set to the fallback.
    auto* note = new VZTextUI(ShownPage, r.left, r.right, r.top, r.bottom, font);
    note->hasFont = true;
    ShownPage->AddTextNote(note);
    ObjectChanged(note, 4, 0);
    return note;
}

int EditChild::EditSuperBlockComment()
{
    if (!ShownPage)
        return 0;
    // The dialog edits a copy, so cancelling leaves the page's description as it was. The result
    // is 1 when a text was stored and 0 otherwise.
    std::string text = static_cast<const char*>(ShownPage->description);
    if (!RunCommentDialog(this, "SuperBlock Comment", text))
        return 0;
    ShownPage->SetDescription(text.c_str());
    return 1;
}

int EditChild::EditProgramComment()
{
    // Works like the page comment, but needs a program and not a page.
    if (!ShownProgram)
        return 0;
    std::string text = static_cast<const char*>(ShownProgram->comment);
    if (!RunCommentDialog(this, "Program Comment", text))
        return 0;
    ShownProgram->SetComment(text.c_str());
    return 1;
}
