#include "canvas/editchild.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "canvas/displayobjects.h"
#include "canvas/drawutil.h"
#include "canvas/panegotoview.h"
#include "canvas/printservices.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/uirsrc.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

namespace {

bool OptionSet(unsigned option)
{
    UIApp* app = UIApp::Get();
    return app && app->IsOptionSet(option);
}

void NotifyFrame(UIObject* object, int kind, int flags)
{
    if (UIMDIFrame* frame = UIApp::MainFrame())
        frame->NotifyObjectChanged(object, kind, flags);
}

bool IsStub(const Goto* g) { return g->TestFlags(GotoStub | GotoLabelledStub); }

} // namespace

const char* BlockTypeName(const PowerBlock* block)
{
    if (!block)
        return "";
    if (!block->customType.empty())
        return block->customType.c_str();
    return block->info && block->info->name ? block->info->name : "";
}

EditChild::EditChild(TWindow* parent, const LayoutEntry& entry, Program* program, Page* page)
    : ObjectChild(parent, entry), ShownProgram(program), ShownPage(page)
{
    ComputeMetrics();
}

EditChild::~EditChild() { ClearDisplayObjects(); }

void EditChild::SetupWindow()
{
    ObjectChild::SetupWindow();
    SetZoom(100, 11);
}

void EditChild::ComputeMetrics()
{
    ObjectChild::ComputeMetrics();
    TextWidths.clear();
    const LayoutEntry& e = *Entry;
    std::int32_t unused;
    UnitsToLogical(e.itemWidth, 0, Metrics.iconSize, unused);
    UnitsToLogical(e.metric1, 0, Metrics.blockWidth, unused);
    UnitsToLogical(0, e.metric2, unused, Metrics.labelHeight);
    UnitsToLogical(e.metric3, 0, Metrics.outputOffset, unused);
    UnitsToLogical(0, e.spacingY, unused, Metrics.gapY);
    UnitsToLogical(e.spacingX, 0, Metrics.gapX, unused);
}

std::int32_t EditChild::TextWidth(const char* text)
{
    if (!text || !*text)
        return 0;
    HDC dc = PaneDC();
    if (!dc)
        return static_cast<std::int32_t>(std::strlen(text)) * (static_cast<std::int32_t>(Scale.kx / 1024));
    HFONT font = static_cast<HFONT>(GetFont()->GetHandle());
    const bool screen = !(CapabilityBits() & PaneCapabilityPrinting);
    SIZE extent{};
    ::GetViewportExtEx(dc, &extent);
    // A page names the same outputs and types over and over: each text is measured once per
    // font and zoom (the metrics, and so the cache, are made anew when the font changes).
    std::string key;
    if (screen) {
        key.reserve(std::strlen(text) + 32);
        key.append(reinterpret_cast<const char*>(&font), sizeof font);
        key.append(reinterpret_cast<const char*>(&extent), sizeof extent);
        key += text;
        if (auto it = TextWidths.find(key); it != TextWidths.end())
            return it->second;
    }
    HGDIOBJ was = ::SelectObject(dc, font);
    const int length = static_cast<int>(std::strlen(text));
    SIZE size{};
    ::GetTextExtentPoint32(dc, text, length, &size);
    if (screen) {
        // The widest the text is drawn at any zoom level (a small font rounds its letters
        // up), so that a box measured now still covers its text after the zoom changes.
        for (int step = ZoomMinimumStep; step <= ZoomMaximumStep; ++step) {
            const int zoom = ZoomOfStep(step);
            ::SetViewportExtEx(dc, zoom, zoom, nullptr);
            SIZE at{};
            ::GetTextExtentPoint32(dc, text, length, &at);
            size.cx = std::max(size.cx, at.cx);
        }
        ::SetViewportExtEx(dc, extent.cx, extent.cy, nullptr);
        TextWidths.emplace(std::move(key), size.cx);
    }
    ::SelectObject(dc, was);
    return size.cx;
}

void EditChild::SetPrintPageSize(std::int32_t width, std::int32_t height)
{
    PageWidthUnits = width;
    PageHeightUnits = height;
}

// ---- building ---------------------------------------------------------------------------

void EditChild::Add(DisplayObject* d, bool invalidate, bool& ok)
{
    if (!AddDisplayObject(d)) {
        delete d;
        ok = false;
        return;
    }
    if (invalidate)
        InvalidateObject(d);
}

std::vector<RECT> EditChild::LayoutOutputBoxes(PowerBlock* block, const RECT& iconBox)
{
    const int shown = block->CountShownOutputs();
    const bool small = !block->info || block->info->numOutputs < 2;
    std::int32_t widest = 0;
    if (!small)
        for (GotoBlock* box : block->gotoBlocks)
            if (block->IsOutputShown(box->outputName.c_str()))
                widest = std::max(widest, TextWidth(box->outputName.c_str()));
    return ::LayoutOutputBoxes(Metrics, Scale, iconBox, shown, small, widest);
}

bool EditChild::AddOutputBoxes(PowerBlock* block, const RECT& iconBox, std::vector<RECT>& boxes, bool invalidate)
{
    boxes = LayoutOutputBoxes(block, iconBox);
    bool ok = true;
    std::size_t next = 0;
    for (GotoBlock* box : block->gotoBlocks) {
        if (next >= boxes.size())
            break;
        if (!block->IsOutputShown(box->outputName.c_str()))
            continue;
        Add(new GotoBlockObject(this, box, boxes[next++], block), invalidate, ok);
    }
    return ok;
}

bool EditChild::AddBranch(PowerBlock* block, const RECT& iconBox, const std::vector<RECT>& boxes, bool invalidate)
{
    BranchGeometry fan = BranchGeometryOf(Scale, iconBox, boxes);
    bool ok = true;
    Add(new BranchObject(this, block, fan.rect, fan.start, fan.points), invalidate, ok);
    return ok;
}

bool EditChild::AddBlockObjects(PowerBlock* block, bool invalidate)
{
    std::int32_t x, y;
    UnitsToLogical(block->x, block->y, x, y);
    bool ok = true;
    auto* shown = new PowerBlockObject(this, block, BlockRectAt(x, y), Metrics, TextWidth(block->name.c_str()),
                                       TextWidth(BlockTypeName(block)));
    Add(shown, invalidate, ok);
    if (!ok)
        return false;
    std::vector<RECT> boxes;
    ok = AddOutputBoxes(block, shown->AnchorRect(), boxes, invalidate);
    return AddBranch(block, shown->AnchorRect(), boxes, invalidate) && ok;
}

bool EditChild::AddGotoObjects(Goto* g, bool invalidate)
{
    // Routing replaces the goto's segments: the other panes that show them let go first
    // and show the new line afterwards.
    std::vector<ObjectChild*> others;
    if (g->NeedsRouting()) {
        for (DisplayObject* d : g->displayObjects)
            if (d->pane != this && std::find(others.begin(), others.end(), d->pane) == others.end())
                others.push_back(d->pane);
        for (ObjectChild* pane : others)
            pane->RemoveDisplayObjectsOf(g, false);
    }
    PaneGotoView view(this, Objects, Scale, Metrics);
    InsertArray<Segment*>& segments = g->GetSegments(view);
    bool ok = true;
    RECT lastJoint{};
    for (Segment* s : segments) {
        POINT from, to;
        UnitsToLogical(s->fromX, s->fromY, from.x, from.y);
        UnitsToLogical(s->toX, s->toY, to.x, to.y);
        bool horizontal = false;
        const RECT r = SegmentRect(Metrics, from, to, horizontal);
        Add(new LineSegmentObject(this, s, r, horizontal), invalidate, ok);
        lastJoint = JointRect(Metrics, r, s->Direction());
        Add(new LineBlockObject(this, s, lastJoint), invalidate, ok);
    }
    if (g->TestFlags(GotoLabelledStub) && !segments.empty()) {
        const char* name = g->target ? g->target->name.c_str() : "";
        Add(new LineLabelObject(this, g, LabelRect(lastJoint, TextWidth(name), Metrics.pitch)), invalidate, ok);
    }
    for (ObjectChild* pane : others)
        pane->AddDisplayObjects(g, true);
    return ok;
}

bool EditChild::AddTextNoteObject(VZTextUI* note, bool invalidate)
{
    RECT r;
    UnitsToLogical(note->left, note->top, r.left, r.top);
    UnitsToLogical(note->right, note->bottom, r.right, r.bottom);
    bool ok = true;
    Add(new VZTextDObj(this, note, r), invalidate, ok);
    return ok;
}

void EditChild::AddDisplayObjects(UIObject* object, bool /*invalidate*/)
{
    if (!object || !object->IsProgramObject() || static_cast<ProgramObject*>(object)->GetPage() != ShownPage)
        return;
    switch (object->isA()) {
    case PowerBlockClassId:
        AddBlockObjects(static_cast<PowerBlock*>(object), true);
        UpdateWindow();
        break;
    case GotoClassId:
        AddGotoObjects(static_cast<Goto*>(object), true);
        break;
    case TextNoteClassId:
        AddTextNoteObject(static_cast<VZTextUI*>(object), true);
        UpdateWindow();
        break;
    default:
        break;
    }
}

void EditChild::Rebuild() { RebuildPage(true); }

void EditChild::RebuildKeepingLines() { RebuildPage(false); }

void EditChild::RebuildPage(bool reroute)
{
    if (!ShownPage) {
        MessageBoxById(50, "Error!", MB_ICONEXCLAMATION);
        return;
    }
    // The printable page size is measured once for all page panes and kept by the frame.
    if (UIMDIFrame* frame = UIApp::MainFrame(); frame && OptionSet(PrintGridOption)) {
        int width = 0, height = 0;
        frame->GetPageGridSize(width, height);
        if (width == 0 || height == 0) {
            std::int32_t w = 0, h = 0;
            GetPrintPageSize(this, w, h, PrinterChanged);
            width = w, height = h;
            frame->SetPageGridSize(width, height);
        }
        SetPrintPageSize(width, height);
    }
    if (OptionSet(PrintGridOption) && PageWidthUnits > 0 && PageHeightUnits > 0) {
        std::int32_t w, h;
        UnitsToLogical(PageWidthUnits, PageHeightUnits, w, h);
        GridSpacingX = w;
        GridSpacingY = h;
    } else {
        GridSpacingX = GridSpacingY = 0;
    }
    PrinterChanged = 0;
    ClearDisplayObjects();
    HCURSOR was = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    auto fail = [&] {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        MessageBoxById(49, "Error!", MB_ICONEXCLAMATION);
    };
    std::vector<Goto*> aside;
    if (!AddPageObjects(false, reroute, aside))
        return fail();
    ConfigureScrollBar(VBar, ScrollLineUnit, ScrollCount);
    ConfigureScrollBar(HBar, ScrollLineUnit, ScrollCount);
    PageExtentHeight = (VLineUnit + 7) * ScrollCount;
    PageExtentWidth = (HLineUnit + 9) * ScrollCount;
    ::SetCursor(was ? was : ::LoadCursor(nullptr, IDC_ARROW));
    if (GetHandle()) {
        // Blocks and notes show before any line is routed.
        Invalidate();
        UpdateWindow();
    }
    bool built = true;
    {
        // The main window goes off once for all the lines, not once per line, and the status
        // line shows the router's text without a repaint per line.
        LineRoutingBatch routing;
        for (auto it = aside.begin(); built && it != aside.end(); ++it)
            built = AddGotoObjects(*it, true);
    }
    if (!built)
        fail();
}

bool EditChild::AddPageObjects(bool skipBlankNotes, bool reroute, std::vector<Goto*>& aside)
{
    for (VZTextUI* note : ShownPage->textNotes) {
        const char* text = note->text;
        if (skipBlankNotes && (!text || text[std::strspn(text, " ")] == '\0'))
            continue;
        if (!AddTextNoteObject(note, false))
            return false;
    }
    for (PowerBlock* block : ShownPage->blocks)
        if (!AddBlockObjects(block, false))
            return false;
    for (PowerBlock* block : ShownPage->blocks) {
        if (reroute)
            ShownPage->RerouteGotosOf(block);
        for (Goto* g : block->gotos) {
            // Kept lines stay as they are, also a hidden output's line that waits for a route:
            // it has nothing to show.
            if (!reroute && !block->IsOutputShown(g->outputName.c_str()))
                continue;
            if (g->NeedsRouting())
                aside.push_back(g);
            else if (!AddGotoObjects(g, false))
                return false;
        }
    }
    return true;
}

bool EditChild::BuildPrintObjects()
{
    if (!ShownPage) {
        MessageBoxById(50, "Error!", MB_ICONEXCLAMATION);
        return false;
    }
    ClearDisplayObjects();
    auto fail = [] {
        MessageBoxById(49, "Error!", MB_ICONEXCLAMATION);
        return false;
    };
    // The sheets show the lines as the page shows them: printing never routes them again, so
    // the program keeps them as they were.
    std::vector<Goto*> aside;
    if (!AddPageObjects(true, false, aside))
        return fail();
    for (Goto* g : aside)
        if (!AddGotoObjects(g, false))
            return fail();
    return true;
}

void EditChild::Paint(HDC dc, const RECT& logical)
{
    if (OptionSet(PrintGridOption) && GridSpacingX > 0 && GridSpacingY > 0) {
        PenObject* pen = FindPen("page_grid");
        HGDIOBJ was = pen ? ::SelectObject(dc, pen->GetHandle()) : nullptr;
        DrawPageGrid(dc, logical);
        if (was)
            ::SelectObject(dc, was);
    }
    ObjectChild::Paint(dc, logical);
}

void EditChild::DrawPageGrid(HDC dc, const RECT& r)
{
    // Only the lines that cross the rectangle, each only across it: a unit more on every side
    // covers the pixels the rectangle rounds to. A solid pen puts the same pixels there as a
    // line across the whole page; a patterned one (counted from its line's start) is drawn
    // whole.
    LOGPEN pen{};
    const bool solid = ::GetObject(::GetCurrentObject(dc, OBJ_PEN), sizeof pen, &pen) && pen.lopnStyle == PS_SOLID;
    const std::int64_t left = std::int64_t(r.left) - 1, right = std::int64_t(r.right) + 1;
    const std::int64_t top = std::int64_t(r.top) - 1, bottom = std::int64_t(r.bottom) + 1;
    const std::int64_t y0 = solid ? std::max<std::int64_t>(0, top) : 0;
    const std::int64_t y1 = solid ? std::min<std::int64_t>(PageExtentHeight, bottom) : PageExtentHeight;
    const std::int64_t x0 = solid ? std::max<std::int64_t>(0, left) : 0;
    const std::int64_t x1 = solid ? std::min<std::int64_t>(PageExtentWidth, right) : PageExtentWidth;
    // The first line at or after a coordinate, as a multiple of the spacing.
    auto first = [](std::int64_t from, std::int64_t spacing) {
        return from <= spacing ? spacing : (from + spacing - 1) / spacing * spacing;
    };
    if (y0 < y1)
        for (std::int64_t x = first(left, GridSpacingX); x < PageExtentWidth && x <= right; x += GridSpacingX) {
            ::MoveToEx(dc, static_cast<int>(x), static_cast<int>(y0), nullptr);
            ::LineTo(dc, static_cast<int>(x), static_cast<int>(y1));
        }
    if (x0 < x1)
        for (std::int64_t y = first(top, GridSpacingY); y < PageExtentHeight && y <= bottom; y += GridSpacingY) {
            ::MoveToEx(dc, static_cast<int>(x0), static_cast<int>(y), nullptr);
            ::LineTo(dc, static_cast<int>(x1), static_cast<int>(y));
        }
}

// ---- change notifications ---------------------------------------------------------------

void EditChild::ObjectChanged(UIObject* object, int kind, int flags)
{
    if (!object)
        return;
    if (kind == 3) {
        if (object->isA() == PowerBlockClassId && flags == 3) {
            for (Goto* g : static_cast<PowerBlock*>(object)->gotos)
                if (!g->IsDeletable())
                    g->ClearFlags(GotoFixed);
        } else if (object->isA() == GotoClassId && !static_cast<Goto*>(object)->IsDeletable()) {
            return;
        }
    }
    ObjectChild::ObjectChanged(object, kind, flags);
    if (object->isA() == GotoClassId) {
        auto* g = static_cast<Goto*>(object);
        if (kind == 3)
            g->MarkForRouting();
        if (kind == 3 || kind == 4 || kind == 5)
            if (PowerBlock* start = g->StartBlock())
                ObjectChild::ObjectChanged(start, 1, 0);
        return;
    }
    if (object->isA() == PowerBlockClassId && ShownPage && (flags & 3)) {
        auto* block = static_cast<PowerBlock*>(object);
        // Copies: the handlers may change the lists underneath.
        if (flags & 1) {
            std::vector<Goto*> into;
            for (PowerBlock* b : ShownPage->blocks)
                for (Goto* g : b->gotos)
                    if (g->target == block)
                        into.push_back(g);
            for (Goto* g : into)
                ObjectChanged(g, kind, 0);
        }
        if (flags & 2) {
            std::vector<Goto*> from(block->gotos.begin(), block->gotos.end());
            for (Goto* g : from)
                ObjectChanged(g, kind, 0);
        }
    }
}

void EditChild::AddAllGotoLines()
{
    if (!ShownPage)
        return;
    std::vector<Goto*> order;
    for (PowerBlock* block : ShownPage->blocks) {
        for (Goto* g : block->gotos)
            if (g->NeedsRouting() && IsStub(g))
                order.push_back(g);
        for (Goto* g : block->gotos)
            if (g->NeedsRouting() && !IsStub(g))
                order.push_back(g);
    }
    LineRoutingBatch routing;
    for (Goto* g : order)
        NotifyFrame(g, 2, 0);
}

void EditChild::RerouteCrossedLines(PowerBlock* block)
{
    if (!block || !OptionSet(SmartRoutingOption))
        return;
    std::int32_t x, y;
    UnitsToLogical(block->x, block->y, x, y);
    GridWalk walk(BlockRectAt(x, y));
    std::vector<Goto*> crossed;
    while (DisplayObject* d = NextObjectInRect(walk)) {
        if (d->isA() != LineSegmentDisplayClass)
            continue;
        Goto* g = static_cast<LineSegmentObject*>(d)->gotoLine;
        if (!g || g->StartBlock() == block || g->target == block)
            continue;
        // A line met in several cells is re-created once.
        if (std::find(crossed.begin(), crossed.end(), g) != crossed.end())
            continue;
        g->MarkForRouting();
        g->ClearFlags(GotoManual);
        crossed.push_back(g);
    }
    LineRoutingBatch routing;
    for (Goto* g : crossed)
        NotifyFrame(g, 2, 0);
}
