/*
 * Answers the goto-line router's questions about one page pane: it finds display objects, turns
 * their logical rectangles into units, and hands out what the grid walk meets as model pointers.
 * The router's status texts go straight to the main frame's status line, or, while a
 * LineRoutingBatch lives, into the shared g_batched first. In a batch the line is then repainted
 * only when it shows something else, and a clear is just noted until the outermost batch ends.
 */
#include "canvas/panegotoview.h"

#include <string>

#include "canvas/displayobjects.h"
#include "canvas/drawutil.h"
#include "model/uiprog.h"
#include "vzui/statusline.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

namespace {

// The status line's priority for the router's texts.
constexpr int RoutingPriority = 2;

StatusLineChild* StatusLine()
{
    UIMDIFrame* frame = UIApp::MainFrame();
    return frame ? frame->GetStatusLine() : nullptr;
}

void ShowRoutingText(const char* text)
{
    if (StatusLineChild* line = StatusLine())
        line->SetText(RoutingPriority, text, true);
}

void ClearRoutingText()
{
    // A cleared progress text holds nothing back: the hints that follow show again.
    if (StatusLineChild* line = StatusLine()) {
        line->SetText(RoutingPriority, nullptr, true);
        // Another text may have taken the line since; its priority is then left alone.
        if (line->GetPriority() == RoutingPriority)
            line->ResetPriority();
    }
}

// The router's text while a LineRoutingBatch lives: what the status line would say now. A
// clear waits for the batch's end, so between two lines the text stays up.
struct BatchedText {
    int batches = 0;
    std::string text;
    bool cleared = false;
};

BatchedText g_batched;

// The line already shows the router's text, or the text and the dots of polls since.
bool ShowsWithDots(const StatusLineChild& line, const std::string& text)
{
    // For the text "Routing", a line showing "Routing.." matches and "Routing. Done" does not.
    const std::string shown = line.GetText();
    return line.GetPriority() == RoutingPriority && shown.compare(0, text.size(), text) == 0 &&
           shown.find_first_not_of('.', text.size()) == std::string::npos;
}

} // namespace

LineRoutingBatch::LineRoutingBatch() { ++g_batched.batches; }

LineRoutingBatch::~LineRoutingBatch()
{
    // Only the outermost batch acts. A text set after the last clear stays on the line; the state
    // is reset either way for the next batch.
    if (--g_batched.batches == 0) {
        if (g_batched.cleared)
            ClearRoutingText();
        g_batched = BatchedText{};
    }
}

std::int32_t PaneGotoView::WidthInUnits(std::int32_t width) const
{
    std::int32_t ux, uy;
    ::LogicalToUnits(scale_, width, 0, ux, uy);
    return ux;
}

void PaneGotoView::GetOutputBoxAnchor(PowerBlock* block, const char* outputName, std::int32_t& x, std::int32_t& y,
                                      std::int32_t& halfWidth)
{
    x = y = halfWidth = 0;
    GotoBlock* box = block ? block->FindGotoBlock(outputName) : nullptr;
    const DisplayObject* shown = FindDisplayObject(box, pane_, OutputBoxDisplayClass);
    if (!shown)
        return;
    const RECT& r = shown->rect;
    // Halved in logical units first, so the centre and the half width agree: a box from 100 to 141
    // has h = 20 and its centre at 120.
    const std::int32_t h = (r.right - r.left) / 2;
    ::LogicalToUnits(scale_, r.left + h, r.top + (r.bottom - r.top) / 2, x, y);
    halfWidth = WidthInUnits(h);
}

void PaneGotoView::GetBlockAnchor(PowerBlock* block, std::int32_t& x, std::int32_t& y, std::int32_t& nameOverhang,
                                  std::int32_t& typeOverhang)
{
    const auto* shown = static_cast<const PowerBlockObject*>(FindDisplayObject(block, pane_, BlockDisplayClass));
    if (!shown) {
        x = y = 0;
        return;
    }
    const RECT a = shown->AnchorRect();
    ::LogicalToUnits(scale_, a.left, a.top + (a.bottom - a.top) / 2, x, y);
    // How far each label sticks out to the left of the block: with a.left at 100 and the name box
    // at 88 that is 12. A label starting further right gives a negative number and counts as 0.
    const std::int32_t nameOut = a.left - shown->nameBox.left, typeOut = a.left - shown->typeBox.left;
    nameOverhang = WidthInUnits(nameOut >= 1 ? nameOut : 0);
    typeOverhang = WidthInUnits(typeOut >= 1 ? typeOut : 0);
}

RECT PaneGotoView::BlockRectAt(std::int32_t ux, std::int32_t uy)
{
    std::int32_t x, y;
    ::UnitsToLogical(scale_, ux, uy, x, y);
    RECT r = ::BlockRectAt(metrics_, x, y);
    RectLogicalToUnits(scale_, r);
    return r;
}

void PaneGotoView::UnitsToLogical(std::int32_t ux, std::int32_t uy, std::int32_t& x, std::int32_t& y)
{
    ::UnitsToLogical(scale_, ux, uy, x, y);
}

bool PaneGotoView::NextObjectInRect(ObjectWalk& walk, ViewObject& object)
{
    DisplayObject* d = grid_.NextInRect(walk);
    if (!d)
        return false;
    // Line segments and joints carry a Segment as their model and the line beside it; a label's
    // model is the line itself, so its segment stays null. Other classes report just their class.
    object = ViewObject{d->isA(), nullptr, nullptr};
    switch (d->isA()) {
    case LineSegmentDisplayClass:
        object.segment = static_cast<Segment*>(d->model);
        object.gotoLine = static_cast<LineSegmentObject*>(d)->gotoLine;
        break;
    case LineJointDisplayClass:
        object.segment = static_cast<Segment*>(d->model);
        object.gotoLine = static_cast<LineBlockObject*>(d)->gotoLine;
        break;
    case LineLabelDisplayClass:
        object.gotoLine = static_cast<Goto*>(d->model);
        break;
    default:
        break;
    }
    return true;
}

void PaneGotoView::SetStatusText(const char* text)
{
    if (g_batched.batches == 0)
        return ShowRoutingText(text);
    g_batched.text = text ? text : "";
    // A new text withdraws a waiting clear. If the line already shows this text, its dots may stay
    // and no repaint is needed.
    g_batched.cleared = false;
    StatusLineChild* line = StatusLine();
    if (line && !ShowsWithDots(*line, g_batched.text))
        ShowRoutingText(g_batched.text.c_str());
}

void PaneGotoView::AppendStatusText(const char* text)
{
    if (g_batched.batches == 0) {
        if (StatusLineChild* line = StatusLine())
            line->AppendText(RoutingPriority, text, true);
        return;
    }
    // After a clear the routing text is gone, and an appended one stands alone.
    if (g_batched.cleared)
        g_batched.text.clear();
    g_batched.text += text ? text : "";
    g_batched.cleared = false;
    StatusLineChild* line = StatusLine();
    // The dots start over with each line: when "Routing.." is left from the line before, the text
    // "Routing" plus "." differs and is shown.
    if (line && g_batched.text != line->GetText())
        ShowRoutingText(g_batched.text.c_str());
}

void PaneGotoView::ClearStatusText()
{
    if (g_batched.batches == 0)
        return ClearRoutingText();
    g_batched.text.clear();
    g_batched.cleared = true;
}

// The :: picks the free functions; without it these members would call themselves without end.
bool PaneGotoView::PumpMessagesUntilEscape() { return ::PumpMessagesUntilEscape(); }
void PaneGotoView::DisableMainWindow(bool disable) { ::DisableMainWindow(disable); }
void PaneGotoView::ShowStatusMessage(const char* text, bool warn) { ::ShowStatusMessage(text, warn); }

bool PaneGotoView::IsOptionSet(std::uint32_t option)
{
    UIApp* app = UIApp::Get();
    return app && app->IsOptionSet(option);
}
