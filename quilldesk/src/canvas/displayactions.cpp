// What the display objects say on the status line and do when clicked.
#include <cstdio>
#include <cstring>

#include "canvas/displayobjects.h"
#include "canvas/editchild.h"
#include "canvas/objectchild.h"
#include "canvas/panegotoview.h"
#include "model/uiprog.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include <quillcore.h>

namespace {


// Null counts as not a stub, so a caller that goes on to use the line has to test the pointer
// itself.
bool IsStub(const Goto* g) { return g && g->TestFlags(GotoStub | GotoLabelledStub); }

void Notify(UIObject* object, int kind, int flags)
{
    if (UIMDIFrame* frame = UIApp::MainFrame())
        frame->NotifyObjectChanged(object, kind, flags);
}

void ClearStatus()
{
    if (UIMDIFrame* frame = UIApp::MainFrame())
        frame->SetStatusText(nullptr, 0);
}

// Runs the block's property dialog and shows what changed.
int EditProperties(PowerBlock* block)
{
    // The call reports through differ, which picks the notices: a changed block sends 3, has its
    // gotos synced, then sends 4, so the two notices enclose the sync. An unchanged block sends
    // just 1. The result is 1 in both cases.
    bool differ = false;
    block->UpdateFromProperties(differ);
    if (differ) {
        Notify(block, 3, 2);
        block->SyncGotosWithEngine(false, true, false);
        Notify(block, 4, 2);
    } else {
        Notify(block, 1, 0);
    }
    return 1;
}

} // namespace

// ---- PowerBlockObject -------------------------------------------------------------------

const char* PowerBlockObject::HoverHint()
{
    // With a goto block first in the selection, the hover offers the connection and the
    // description is not shown.
    UIObject* first = pane->FirstSelected();
    if (first && first->isA() == GotoBlockClassId)
        return "Click to connect selected output to this Block.";
    // One static buffer serves all power blocks, so the returned text lasts until the next call
    // that fills it. It holds the description up to the first carriage return, cut to 127
    // characters: "Greeting\r\nPlays it" gives "Greeting".
    static char text[128];
    const std::string& description = static_cast<PowerBlock*>(model)->description;
    std::size_t n = description.find('\r');
    if (n == std::string::npos)
        n = description.size();
    n = std::min<std::size_t>(n, sizeof text - 1);
    std::memcpy(text, description.data(), n);
    text[n] = '\0';
    return text;
}

const char* PowerBlockObject::DragHint() { return "Moving..."; }

const char* PowerBlockObject::SelectHint()
{
    return "Drag Block to new location or double click to edit properties.";
}

int PowerBlockObject::Action(std::int32_t, std::int32_t, int kind)
{
    auto* block = static_cast<PowerBlock*>(model);
    // The result is 1 for a handled click and 0 for a kind not listed, except for a custom block,
    // which passes on the answer of qpfOpenCustomPB. A right double click counts as handled though
    // nothing is done.
    switch (kind) {
    case ActionDoubleClick: return EditProperties(block);
    case ActionRightDoubleClick: return 1;
    case ActionCtrlDoubleClick:
        // A superblock call leads to the page found under its type name. A window already open on
        // that page is activated instead of opening a second one; without a page or a main frame
        // the property dialog opens instead.
        if (block->type == SuperBlockCallType) {
            Program* program = block->GetProgram();
            Page* page = program ? program->FindPage(BlockTypeName(block)) : nullptr;
            UIMDIFrame* frame = UIApp::MainFrame();
            if (page && frame) {
                if (EditMDI* window = frame->FindPageWindow(page)) {
                    frame->SetCurrentPage(page);
                    frame->ActivatePageWindow(window);
                } else {
                    frame->OpenPageWindow(program, page);
                }
                return 1;
            }
            return EditProperties(block);
        }
        if (block->type == CustomBlockType) {
            // The program file keeps the definitions the editor changes.
            const int answer = qpfOpenCustomPB(BlockTypeName(block));
            if (answer == qpfOK && block->GetProgram())
                block->GetProgram()->SetModified();
            return answer;
        }
        return EditProperties(block);
    default: return 0;
    }
}

// ---- GotoBlockObject --------------------------------------------------------------------

const char* GotoBlockObject::HoverHint()
{
    return pane->FirstSelected() == model ? "Select Block to connect to." : "Click to connect this output to a Block.";
}

const char* GotoBlockObject::SelectHint() { return "Select Block to connect to."; }

// ---- goto lines -------------------------------------------------------------------------

const char* LineSegmentObject::HoverHint()
{
    // An unselected line or a stub shows where it leads, in a static buffer that snprintf cuts at
    // 79 characters; the rerouting hints below are for a selected line that is no stub.
    if (!pane->IsSelected(gotoLine) || IsStub(gotoLine)) {
        static char text[80];
        const PowerBlock* target = gotoLine ? gotoLine->target.get() : nullptr;
        std::snprintf(text, sizeof text, "Connected to: %s / %s", BlockTypeName(target),
                      target ? target->name.c_str() : "");
        return text;
    }
    if (pane->IsReselected())
        return "Double click to break line into separate segments for rerouting.";
    if (pane->SelectionCount() == 1)
        return "Click again to break line into smaller lines or drag line to manually reroute.";
    return nullptr;
}

const char* LineSegmentObject::DragHint() { return "Manually rerouting line..."; }

const char* LineSegmentObject::SelectHint()
{
    if (IsStub(gotoLine))
        return nullptr;
    if (pane->IsReselected())
        return "Double click to break line into separate segments for rerouting.";
    return "Click again to break line into smaller lines or drag line to manually reroute.";
}

int LineSegmentObject::Action(std::int32_t x, std::int32_t y, int kind)
{
    if (kind != ActionDoubleClick || !gotoLine || IsStub(gotoLine))
        return 0;
    // Splitting takes a reselected line. On any other line the double click goes no further than
    // SelectObject, and the 0 returned tells that nothing was split.
    if (!pane->IsReselected()) {
        pane->SelectObject(gotoLine, false, 3);
        return 0;
    }
    // The click is converted and both pointers are copied before notice 5, because pane, gotoLine
    // and model are members of this object, which does not survive the notice.
    std::int32_t ux, uy;
    pane->LogicalToUnits(x, y, ux, uy);
    Goto* g = gotoLine;
    auto* segment = static_cast<Segment*>(model);
    Notify(g, 5, 0);
    // This object is gone now; only locals are used from here.
    g->SplitSegment(segment, ux, uy);
    Notify(g, 6, 0);
    ClearStatus();
    return 1;
}

const char* LineBlockObject::HoverHint()
{
    if (!pane->IsSelected(gotoLine) || IsStub(gotoLine))
        return nullptr;
    if (pane->IsReselected())
        return "Double click to remove break and join line segments.";
    if (pane->SelectionCount() == 1)
        return "Click again to add/remove line segments for rerouting.";
    return nullptr;
}

const char* LineBlockObject::SelectHint()
{
    if (IsStub(gotoLine))
        return nullptr;
    if (pane->IsReselected())
        return "Double click to remove break and join line segments.";
    return "Click again to break line into smaller lines or drag line to manually reroute.";
}

int LineBlockObject::Action(std::int32_t, std::int32_t, int kind)
{
    if (kind != ActionDoubleClick || !gotoLine || IsStub(gotoLine))
        return 0;
    if (!pane->IsReselected()) {
        pane->SelectObject(gotoLine, false, 3);
        return 0;
    }
    // As in a split, whatever the join needs is taken from the members before notice 5 goes out;
    // the pane also supplies the view with its grid, scale and page metrics.
    ObjectChild* owner = pane;
    Goto* g = gotoLine;
    auto* segment = static_cast<Segment*>(model);
    PaneGotoView view(owner, owner->GetGrid(), owner->GetUnitScale(), owner->GetPageMetrics());
    Notify(g, 5, 0);
    g->JoinSegment(view, segment);
    Notify(g, 6, 0);
    ClearStatus();
    return 1;
}

// ---- VZTextDObj -------------------------------------------------------------------------

const char* VZTextDObj::HoverHint()
{
    // Tabs, carriage returns and line feeds each become one blank to keep the note on a single
    // line, so "Hi\r\nyou" shows two blanks between the words. At most 2047 characters are copied,
    // and a null text gives an empty string.
    static char text[2048];
    const char* from = static_cast<VZTextUI*>(model)->text;
    std::size_t n = 0;
    for (; from && from[n] && n < sizeof text - 1; ++n) {
        const char c = from[n];
        text[n] = (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    }
    text[n] = '\0';
    return text;
}

const char* VZTextDObj::DragHint() { return "Moving..."; }

const char* VZTextDObj::SelectHint() { return "Drag Text Note to new location or double click to modify text."; }

int VZTextDObj::Action(std::int32_t, std::int32_t, int kind)
{
    if (kind != ActionDoubleClick && kind != ActionCtrlDoubleClick)
        return 0;
    // The pane opens the editor and takes the note's display objects (this one too) away.
    return pane->BeginTextNoteEdit(static_cast<VZTextUI*>(model)) ? 1 : 0;
}
