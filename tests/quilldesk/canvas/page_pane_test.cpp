// The page pane in a real page window of the real main frame over the real engine: what it
// builds from a program page, how it paints, zooms and scrolls.
#include <gtest/gtest.h>

#include "page_fixture.h"

#include "canvas/displayobjects.h"
#include "canvas/panegotoview.h"
#include "model/router.h"
#include "vzui/statusline.h"
#include "vzui/uiframehooks.h"
#include "vzcommon/uirsrc.h"

#include <quillcore.h>
#include <quillcore/records.h>
#include <win/dialog_testing.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

int CountClass(const EditChild& pane, int classId)
{
    int n = 0;
    for (int layer = 0; layer < ObjectChild::LayerCount; ++layer)
        for (const DisplayObject* d : pane.Layer(layer))
            n += d->isA() == classId;
    return n;
}

} // namespace

TEST_F(PageWindowTest, OpeningAProgramShowsItsPageWithBlocksLinesAndNotes)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(CountClass(*pane, BlockDisplayClass), 4);
    EXPECT_EQ(CountClass(*pane, BranchDisplayClass), 4);
    EXPECT_GE(CountClass(*pane, OutputBoxDisplayClass), 4);
    EXPECT_GE(CountClass(*pane, LineSegmentDisplayClass), 4);
    EXPECT_EQ(CountClass(*pane, LineLabelDisplayClass), 1);
    EXPECT_EQ(CountClass(*pane, TextNoteDisplayClass), 1);
    EXPECT_EQ(pane->GetZoom(), 100);
    EXPECT_EQ(pane->LineUnit(false), EditChild::ScrollLineUnit);
    win::test::ProcessEvents();
    HWND window = Frame()->ActivePageWindow()->GetHandle();
    EXPECT_TRUE(win::test::SaveWindowPng(window, PngPath("flow-100.png")));
    pane->SetZoom(35, true);
    win::test::ProcessEvents();
    EXPECT_TRUE(win::test::SaveWindowPng(window, PngPath("flow-35.png")));
}

// At each of the 11 levels, block corners go to device pixels and back through the pane's
// own mapping, also at a scrolled origin; and a block lands on the pixels it should.
TEST_F(PageWindowTest, EveryZoomLevelMapsBlockCornersToDeviceAndBack)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    pane->ScrollTo(2, true);
    pane->ScrollTo(1, false);
    const POINT origin = pane->GetScrollOrigin();
    EXPECT_EQ(origin.x, 2 * EditChild::ScrollLineUnit);
    EXPECT_EQ(origin.y, EditChild::ScrollLineUnit);
    for (int step = 1; step <= 11; ++step) {
        const int zoom = ZoomOfStep(step);
        pane->SetZoom(zoom, step);
        for (const DisplayObject* d : pane->Layer(1)) {
            if (d->isA() != BlockDisplayClass)
                continue;
            // Corners on the scaling grid (100 logical units from the origin) convert exactly.
            auto onGrid = [](LONG v, LONG o) { return o + (v - o) / 100 * 100; };
            for (POINT corner : {POINT{onGrid(d->rect.left, origin.x), onGrid(d->rect.top, origin.y)},
                                 POINT{onGrid(d->rect.right, origin.x), onGrid(d->rect.bottom, origin.y)}}) {
                std::int32_t dx, dy, lx, ly;
                pane->LogicalToDevice(corner.x, corner.y, dx, dy);
                EXPECT_EQ(dx, (corner.x - origin.x) * zoom / 100) << zoom;
                EXPECT_EQ(dy, (corner.y - origin.y) * zoom / 100) << zoom;
                pane->DeviceToLogical(dx, dy, lx, ly);
                EXPECT_EQ(lx, corner.x) << zoom;
                EXPECT_EQ(ly, corner.y) << zoom;
            }
        }
    }
}

TEST_F(PageWindowTest, ScrollBarsScrollOnReleaseAndScrollIntoViewCentresOutsideBlocks)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    auto* child = dynamic_cast<UIMDIChild*>(pane->GetParentO());
    ASSERT_NE(child, nullptr);
    auto* vbar = dynamic_cast<ScrollBar*>(child->FindPane(PaneVScrollBar));
    ASSERT_NE(vbar, nullptr);
    EXPECT_EQ(vbar->GetScrolledPane(), pane);
    EXPECT_EQ(vbar->GetRangeMax(), EditChild::ScrollCount);
    // Dragging the thumb moves nothing; its release scrolls.
    vbar->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7), reinterpret_cast<LPARAM>(vbar->GetControl()));
    EXPECT_EQ(pane->GetScrollOrigin().y, 0);
    vbar->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), reinterpret_cast<LPARAM>(vbar->GetControl()));
    EXPECT_EQ(pane->GetScrollOrigin().y, 7 * EditChild::ScrollLineUnit);
    vbar->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(vbar->GetControl()));
    EXPECT_EQ(pane->GetScrollOrigin().y, 8 * EditChild::ScrollLineUnit);

    // A block outside the view is centred, origin never negative, and selected.
    PowerBlock* welcome = pane->GetPage()->FindPowerBlock("Welcome");
    ASSERT_NE(welcome, nullptr);
    pane->ScrollIntoView(welcome, 1);
    EXPECT_GE(pane->GetScrollOrigin().x, 0);
    EXPECT_EQ(pane->GetScrollOrigin().y, 0);
    EXPECT_TRUE(pane->IsSelected(welcome));
    // Inside: no move.
    pane->ScrollTo(0, false);
    const POINT before = pane->GetScrollOrigin();
    pane->ScrollIntoView(welcome, 0);
    EXPECT_EQ(pane->GetScrollOrigin().x, before.x);
    EXPECT_EQ(pane->GetScrollOrigin().y, before.y);
    // Below the view: centred on the block.
    PowerBlock* goodbye = pane->GetPage()->FindPowerBlock("Goodbye");
    const RECT block = pane->FindDisplayObject(goodbye, BlockDisplayClass)->rect;
    RECT client;
    ::GetClientRect(pane->GetHandle(), &client);
    const RECT view = pane->DeviceToLogical(POINT{0, 0}, POINT{client.right, client.bottom});
    const LONG height = view.bottom - view.top;
    ASSERT_GT(block.bottom, height);
    pane->ScrollIntoView(goodbye, 0);
    EXPECT_EQ(pane->GetScrollOrigin().y, block.top - (height - (block.bottom - block.top)) / 2);
    EXPECT_GE(pane->GetScrollOrigin().x, 0);
}

// Closing one of two page windows of a program keeps it open without a question; the last
// one asks (Yes/No/Cancel) about a changed program; a removed page closes its window.
TEST_F(PageWindowTest, OnlyTheLastPageWindowOfAProgramAsksAndClosesIt)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    Program* program = pane->GetProgram();
    Page* main = pane->GetPage();
    EditMDI* first = Frame()->ActivePageWindow();
    EditMDI* second = Frame()->OpenPageWindow(program, main);
    win::test::ProcessEvents();
    ASSERT_EQ(program->openPageWindows, 2);
    program->SetModified();
    win::test::ClearMessageBoxes();
    first->CloseWindow();
    win::test::ProcessEvents();
    EXPECT_TRUE(win::test::MessageBoxes().empty());
    EXPECT_EQ(program->openPageWindows, 1);
    EXPECT_EQ(second->GetWindowNumber(), 1);
    // The last window asks; Cancel keeps it.
    win::test::AnswerNextMessageBox(IDCANCEL);
    second->CloseWindow();
    win::test::ProcessEvents();
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Save changes to flow?");
    EXPECT_EQ(win::test::MessageBoxes()[0].type & MB_YESNOCANCEL, UINT(MB_YESNOCANCEL));
    ASSERT_EQ(Frame()->GetPageWindows().size(), 1u);
    // No closes it without saving.
    win::test::AnswerNextMessageBox(IDNO);
    second->CloseWindow();
    win::test::ProcessEvents();
    EXPECT_TRUE(Frame()->GetPageWindows().empty());
}

TEST_F(PageWindowTest, ARemovedPageClosesItsWindowAndADeletedBlockLeavesTheSelection)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    PowerBlock* menu = pane->GetPage()->FindPowerBlock("Menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(pane->SelectObject(menu, true, 1));
    // The frame removes the block's display objects and its lines before deleting it.
    Frame()->NotifyObjectChanged(menu, 3, 3);
    EXPECT_FALSE(pane->IsSelected(menu));
    EXPECT_EQ(pane->FindDisplayObject(menu, BlockDisplayClass), nullptr);
    for (Goto* g : menu->gotos)
        EXPECT_EQ(pane->FindDisplayObject(g, LineSegmentDisplayClass), nullptr);
    EXPECT_EQ(pane->SelectionCount(), 0);
    Frame()->NotifyObjectChanged(menu, 4, 3);
    EXPECT_NE(pane->FindDisplayObject(menu, BlockDisplayClass), nullptr);
    // The page's removal closes the window.
    Frame()->NotifyObjectChanged(pane->GetPage(), 3, 0);
    win::test::ProcessEvents();
    EXPECT_TRUE(Frame()->GetPageWindows().empty());
}

namespace {

// Whether the colour shows at the device point or a pixel next to it (lines of one pixel
// land within a pixel of their logical place at every zoom).
bool ShowsNear(HWND hwnd, POINT p, COLORREF colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (win::test::WindowPixel(hwnd, p.x + dx, p.y + dy) == colour)
                return true;
    return false;
}

POINT Device(EditChild& pane, LONG x, LONG y)
{
    std::int32_t dx, dy;
    pane.LogicalToDevice(x, y, dx, dy);
    return POINT{dx, dy};
}

} // namespace

// What the page shows, checked by pixels at zoom 100 and 35: finished and unfinished
// frames, current and breakpoint names, selected, normal and stub lines, the stub's label,
// raised boxes and the page grid.
TEST_F(PageWindowTest, APageIsDrawnWithItsColoursAtZoom100And35)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    Page* page = pane->GetPage();
    PowerBlock* begin = nullptr;
    for (PowerBlock* b : page->blocks)
        if (b->type == StartBlockType)
            begin = b;
    PowerBlock* welcome = page->FindPowerBlock("Welcome");
    PowerBlock* menu = page->FindPowerBlock("Menu");
    PowerBlock* goodbye = page->FindPowerBlock("Goodbye");
    ASSERT_TRUE(begin && welcome && menu && goodbye);
    menu->flags |= BlockCurrent;
    goodbye->flags |= BlockMarked;
    Goto* line = welcome->FindGoto(welcome->gotoBlocks.at(0)->outputName.c_str());
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(pane->SelectObject(line, true, 1));
    pane->SetPrintPageSize(400, 300);
    pane->Rebuild();
    const HWND hwnd = pane->GetHandle();
    for (int zoom : {100, 35}) {
        pane->SetZoom(zoom, true);
        pane->UpdateWindow();
        win::test::ProcessEvents();
        EXPECT_TRUE(win::test::SaveWindowPng(Frame()->ActivePageWindow()->GetHandle(),
                                             PngPath("colours-" + std::to_string(zoom) + ".png")));
        auto icon = [&](PowerBlock* b) {
            return static_cast<PowerBlockObject*>(pane->FindDisplayObject(b, BlockDisplayClass))->iconBox;
        };
        const RECT beginIcon = icon(begin), welcomeIcon = icon(welcome);
        EXPECT_TRUE(ShowsNear(hwnd, Device(*pane, beginIcon.left + 20, beginIcon.top), RGB(192, 192, 192))) << zoom;
        EXPECT_TRUE(ShowsNear(hwnd, Device(*pane, welcomeIcon.left + 20, welcomeIcon.top), RGB(255, 0, 255))) << zoom;
        auto* menuShown = static_cast<PowerBlockObject*>(pane->FindDisplayObject(menu, BlockDisplayClass));
        auto* goodbyeShown = static_cast<PowerBlockObject*>(pane->FindDisplayObject(goodbye, BlockDisplayClass));
        EXPECT_TRUE(ShowsNear(hwnd, Device(*pane, menuShown->nameBox.left + 2, menuShown->nameBox.top + 2),
                              RGB(0, 128, 0)))
            << zoom;
        EXPECT_TRUE(ShowsNear(hwnd, Device(*pane, goodbyeShown->nameBox.left + 2, goodbyeShown->nameBox.top + 2),
                              RGB(255, 0, 0)))
            << zoom;
        // Lines: the selected one red, the stub magenta, its label pink.
        for (DisplayObject* d : pane->Layer(4)) {
            auto* s = static_cast<LineSegmentObject*>(d);
            // Near the far end: a line starts under its output box, which lies over it.
            const POINT mid = s->horizontal ? Device(*pane, d->rect.right - 3, (d->rect.top + d->rect.bottom) / 2)
                                            : Device(*pane, (d->rect.left + d->rect.right) / 2, (d->rect.top + d->rect.bottom) / 2);
            if (s->gotoLine == line) {
                EXPECT_TRUE(ShowsNear(hwnd, mid, RGB(255, 0, 0))) << zoom;
            } else if (s->gotoLine->TestFlags(GotoStub | GotoLabelledStub)) {
                EXPECT_TRUE(ShowsNear(hwnd, mid, RGB(255, 0, 255))) << zoom;
            } else if ((d->rect.right - d->rect.left) > 20 || (d->rect.bottom - d->rect.top) > 20) {
                EXPECT_TRUE(ShowsNear(hwnd, mid, RGB(0, 0, 0))) << zoom;
            }
        }
        ASSERT_EQ(pane->Layer(3).size(), 1u);
        const RECT label = pane->Layer(3).front()->rect;
        EXPECT_TRUE(ShowsNear(hwnd, Device(*pane, label.right - 2, label.top + 1), RGB(255, 204, 204))) << zoom;
        // The page grid's first vertical line.
        const LONG gx = pane->PageGridSpacingX();
        ASSERT_GT(gx, 0);
        EXPECT_TRUE(ShowsNear(hwnd, Device(*pane, gx, 20), RGB(192, 192, 192))) << zoom;
    }
}

// The print build makes a printing pane's objects from the page and leaves the screen
// pane's alone; a note of blanks is not printed.
TEST_F(PageWindowTest, ThePrintBuildLeavesTheScreenPaneAlone)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    auto* blank = new VZTextUI(pane->GetPage(), 0, 100, 0, 50, TextNoteFont{"Arial", -13, 400, 0});
    blank->SetText("   ");
    pane->GetPage()->AddTextNote(blank);
    Frame()->NotifyObjectChanged(blank, 4, 0);
    const std::size_t screenNotes = pane->Layer(0).size(), screenBlocks = pane->Layer(1).size();
    ASSERT_EQ(screenNotes, 2u);
    auto* window = dynamic_cast<UIMDIChild*>(pane->GetParentO());
    EditChild printing(window, pane->GetLayoutEntry(), pane->GetProgram(), pane->GetPage());
    ASSERT_TRUE(printing.BuildPrintObjects());
    EXPECT_EQ(printing.Layer(0).size(), 1u);
    EXPECT_EQ(printing.Layer(1).size(), screenBlocks);
    EXPECT_FALSE(printing.Layer(4).empty());
    EXPECT_EQ(pane->Layer(0).size(), screenNotes);
    EXPECT_EQ(pane->Layer(1).size(), screenBlocks);
    EXPECT_FALSE(pane->Layer(4).empty());
    // Both panes' objects lead to live segments: the screen pane still paints.
    pane->Invalidate();
    pane->UpdateWindow();
    win::test::ProcessEvents();
}

namespace {

// Whether any pixel of the device rectangle (clipped to the window) is the colour, or with
// no colour given, dark as the edges of black text are.
bool AnyPixel(HWND hwnd, RECT r, COLORREF colour = CLR_INVALID)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    IntersectRect(&r, &r, &client);
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
            const COLORREF c = win::test::WindowPixel(hwnd, x, y);
            if (colour == CLR_INVALID ? GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128 : c == colour)
                return true;
        }
    return false;
}

// Whether the colour shows anywhere in a column of device pixels.
bool ColumnShows(HWND hwnd, LONG x, LONG y0, LONG y1, COLORREF colour)
{
    return AnyPixel(hwnd, RECT{x, y0, x + 1, y1 + 1}, colour);
}

} // namespace

// Output boxes raised and pressed, the magenta checkerboard of an output that still wants
// its line, a block's fan and a text note, checked by pixels at zoom 100 and 35.
TEST_F(PageWindowTest, BoxesFansAndNotesAreDrawnAtZoom100And35)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    Page* page = pane->GetPage();
    // An announcement whose required "Next" leads nowhere yet.
    PowerBlock* lonely = Block(page, 393, "Lonely", 340, 204);
    Frame()->NotifyObjectChanged(lonely, 4, 0);
    PowerBlock* welcome = page->FindPowerBlock("Welcome");
    PowerBlock* menu = page->FindPowerBlock("Menu");
    VZTextUI* note = page->textNotes.front();
    ASSERT_TRUE(welcome && menu);
    GotoBlock* pressed = welcome->FindGotoBlock("Next");
    GotoBlock* raised = menu->FindGotoBlock("Next");
    // The last box of a block, whose bottom edge no box below overlaps at small zooms.
    GotoBlock* lastRaised = menu->FindGotoBlock("Key Pressed");
    GotoBlock* wanting = lonely->FindGotoBlock("Next");
    ASSERT_TRUE(pressed && raised && lastRaised && wanting);
    ASSERT_TRUE(pane->SelectObject(pressed, true, 1));
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), face = ::GetSysColor(COLOR_BTNFACE);
    const HWND hwnd = pane->GetHandle();
    for (int zoom : {100, 35}) {
        SCOPED_TRACE(zoom);
        pane->SetZoom(zoom, true);
        pane->UpdateWindow();
        win::test::ProcessEvents();
        EXPECT_TRUE(win::test::SaveWindowPng(Frame()->ActivePageWindow()->GetHandle(),
                                             PngPath("boxes-" + std::to_string(zoom) + ".png")));
        // The left quarter of a box is free of its right-aligned name: the shadow edge lies
        // at the bottom of a raised box and at the top of a pressed one.
        auto edges = [&](GotoBlock* box, bool& top, bool& bottom) {
            const RECT r = pane->FindDisplayObject(box, OutputBoxDisplayClass)->rect;
            const POINT a = Device(*pane, r.left + (r.right - r.left) / 4, r.top);
            const POINT b = Device(*pane, r.left + (r.right - r.left) / 4, r.bottom - 1);
            top = ColumnShows(hwnd, a.x, a.y - 1, a.y + 1, shadow);
            bottom = ColumnShows(hwnd, b.x, b.y - 1, b.y + 1, shadow);
        };
        bool top = false, bottom = false;
        edges(raised, top, bottom);
        EXPECT_FALSE(top);
        // The bottom of a block's last box, whose long name may reach its left quarter at a
        // small zoom: most of the edge's row is shadow.
        {
            const RECT r = pane->FindDisplayObject(lastRaised, OutputBoxDisplayClass)->rect;
            const POINT a = Device(*pane, r.left, r.bottom - 1), b = Device(*pane, r.right, r.bottom - 1);
            int best = 0;
            for (LONG y = a.y - 1; y <= a.y + 1; ++y) {
                int n = 0;
                for (LONG x = a.x + 1; x < b.x - 1; ++x)
                    n += win::test::WindowPixel(hwnd, x, y) == shadow;
                best = std::max(best, n);
            }
            EXPECT_GT(2 * best, b.x - a.x - 2);
        }
        edges(pressed, top, bottom);
        EXPECT_TRUE(top);
        EXPECT_FALSE(bottom);
        // Magenta dots in the box of the unconnected required output; none in a connected one.
        const RECT want = pane->FindDisplayObject(wanting, OutputBoxDisplayClass)->rect;
        const RECT done = pane->FindDisplayObject(raised, OutputBoxDisplayClass)->rect;
        EXPECT_TRUE(ShowsNear(hwnd, Device(*pane, want.left + (want.right - want.left) / 4, (want.top + want.bottom) / 2),
                              RGB(255, 0, 255)));
        EXPECT_TRUE(ShowsNear(hwnd, Device(*pane, done.left + (done.right - done.left) / 4, (done.top + done.bottom) / 2),
                              face));
        EXPECT_FALSE(ShowsNear(hwnd, Device(*pane, done.left + (done.right - done.left) / 4, (done.top + done.bottom) / 2),
                               RGB(255, 0, 255)));
        // The fan: its trunk's shadow side halfway between the first and the last output.
        auto* fan = static_cast<BranchObject*>(pane->FindDisplayObject(welcome, BranchDisplayClass));
        ASSERT_NE(fan, nullptr);
        ASSERT_EQ(fan->points.size(), 2u);
        const LONG m = fan->rect.left + (fan->rect.right - fan->rect.left) / 2;
        EXPECT_TRUE(ShowsNear(hwnd, Device(*pane, m + 1, (fan->points[0].y + fan->points[1].y) / 2), shadow));
        // The note: ink where its text starts.
        const RECT n = pane->FindDisplayObject(note, TextNoteDisplayClass)->rect;
        const POINT first = Device(*pane, n.left, n.top);
        bool inked = false;
        for (LONG y = first.y; y < first.y + 12 * zoom / 100 + 2 && !inked; ++y)
            for (LONG x = first.x; x < first.x + 12 && !inked; ++x)
                inked = win::test::WindowPixel(hwnd, x, y) != RGB(255, 255, 255);
        EXPECT_TRUE(inked);
    }
}

// At every zoom level and a scrolled origin, a block's frame lands on the pixels its logical
// place gives through the zoom: (logical − origin) × zoom / 100.
TEST_F(PageWindowTest, ABlockAtAScrolledOriginLandsOnItsPixelsAtEveryZoom)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    pane->ScrollTo(2, true);
    pane->ScrollTo(1, false);
    const POINT origin = pane->GetScrollOrigin();
    PowerBlock* welcome = pane->GetPage()->FindPowerBlock("Welcome");
    ASSERT_NE(welcome, nullptr);
    const HWND hwnd = pane->GetHandle();
    for (int step = 1; step <= 11; ++step) {
        const int zoom = ZoomOfStep(step);
        SCOPED_TRACE(zoom);
        pane->SetZoom(zoom, step);
        pane->UpdateWindow();
        win::test::ProcessEvents();
        const RECT icon = static_cast<PowerBlockObject*>(pane->FindDisplayObject(welcome, BlockDisplayClass))->iconBox;
        ASSERT_GT(icon.left, origin.x);
        auto device = [&](LONG x, LONG y) {
            return POINT{(x - origin.x) * zoom / 100, (y - origin.y) * zoom / 100};
        };
        const LONG midX = (icon.left + icon.right) / 2, midY = (icon.top + icon.bottom) / 2;
        // The unfinished block's magenta frame: on its top and left edges, not 4 pixels out.
        const POINT top = device(midX, icon.top), left = device(icon.left, midY);
        EXPECT_TRUE(ShowsNear(hwnd, top, RGB(255, 0, 255)));
        EXPECT_TRUE(ShowsNear(hwnd, left, RGB(255, 0, 255)));
        EXPECT_FALSE(ShowsNear(hwnd, POINT{top.x, top.y - 4}, RGB(255, 0, 255)));
        EXPECT_FALSE(ShowsNear(hwnd, POINT{left.x - 4, left.y}, RGB(255, 0, 255)));
    }
}

namespace {

struct Seg {
    std::int32_t fx, fy, tx, ty;
    bool operator==(const Seg&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seg& s)
{
    return out << "(" << s.fx << "," << s.fy << ")->(" << s.tx << "," << s.ty << ")";
}

} // namespace

// Goto lines laid out by a real page pane from the anchors its own display objects give
// (the pane font's metrics, not a test's): leads, the fixed pattern forward and backward in
// its three heights, stubs and the labelled stub's label, one display object per segment.
TEST_F(PageWindowTest, APagePaneLaysGotoLinesOutFromItsOwnAnchors)
{
    Start("[Main]\nSmart Routing=FALSE\n");
    const std::string path = dir.root() + "/lines.ed";
    struct Scene {
        const char* name;
        int x1, y1, x2, y2; // the start block and the target block (units)
        int stub;           // goto flags
        int run;            // backward: 1 between with the start above, 2 between with the target
                            // above, 3 below both
    };
    const Scene scenes[] = {
        {"forward", 100, 100, 600, 150, 0, 0},
        {"stub", 100, 300, 600, 350, GotoStub, 0},
        {"labelled stub", 100, 500, 100, 700, GotoLabelledStub, 0},
        {"backward, start above", 1700, 100, 1200, 300, 0, 1},
        {"backward, target above", 1700, 700, 1200, 500, 0, 2},
        {"backward, overlapping", 1700, 900, 1200, 920, 0, 3},
    };
    {
        auto* program = new Program(path.c_str(), 0);
        auto* main = new Page(program, "Main", MainPageType, 0);
        program->AddPage(main);
        main->AddSubPageBlocks(MainPageType);
        int n = 0;
        for (const Scene& s : scenes) {
            PowerBlock* a = Block(main, 393, ("A" + std::to_string(n)).c_str(), s.x1, s.y1);
            PowerBlock* b = Block(main, 393, ("B" + std::to_string(n++)).c_str(), s.x2, s.y2);
            if (Goto* g = a->AddGoto(b, "Next", 0))
                g->SetFlags(s.stub);
        }
        ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
    }
    EditChild* pane = Open(path);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(win::test::SaveWindowPng(Frame()->ActivePageWindow()->GetHandle(), PngPath("lines.png")));
    PaneGotoView view(pane, pane->GetGrid(), pane->GetUnitScale(), pane->GetPageMetrics());
    int n = 0;
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        PowerBlock* a = pane->GetPage()->FindPowerBlock(("A" + std::to_string(n)).c_str());
        PowerBlock* b = pane->GetPage()->FindPowerBlock(("B" + std::to_string(n++)).c_str());
        ASSERT_TRUE(a && b && !a->gotos.empty());
        Goto* g = a->gotos.front();
        std::int32_t sx, sy, w, tx, ty, l1 = 0, l2 = 0;
        view.GetOutputBoxAnchor(a, "Next", sx, sy, w);
        view.GetBlockAnchor(b, tx, ty, l1, l2);
        ASSERT_GT(w, 0);
        std::vector<Seg> want;
        if (s.stub) {
            want = {{sx, sy, sx + w + 18, sy}};
        } else {
            std::int32_t in = std::max(l1, l2) + 8;
            if (in <= 10 || (std::abs(ty - sy) < 32 && sx < tx && tx - sx < 96))
                in = 10;
            const std::int32_t out = w + 10; // two outputs shown: never the short lead-out
            const std::int32_t x1 = sx + out, x2 = tx - in;
            want.push_back({x2, ty, tx, ty});
            ASSERT_EQ(x1 > x2, s.run != 0);
            if (x1 <= x2) {
                const std::int32_t xm = x1 + (x2 - x1) / 2;
                want.insert(want.end(), {{xm, ty, x2, ty}, {xm, sy, xm, ty}, {x1, sy, xm, sy}});
            } else {
                const RECT S = view.BlockRectAt(a->x, a->y), T = view.BlockRectAt(b->x, b->y);
                EXPECT_EQ(S.bottom + 10 <= T.top ? 1 : T.bottom + 10 < S.top ? 2 : 3, s.run);
                const std::int32_t y = S.bottom + 10 <= T.top  ? S.bottom + (T.top - S.bottom) / 2
                                       : T.bottom + 10 < S.top ? T.bottom + (S.top - T.bottom) / 2
                                                               : std::max(S.bottom, T.bottom) + 10;
                want.insert(want.end(), {{x2, y, x2, ty}, {x1, y, x2, y}, {x1, sy, x1, y}});
            }
            want.push_back({sx, sy, x1, sy});
        }
        std::vector<Seg> got;
        for (const Segment* seg : g->segments)
            got.push_back({seg->fromX, seg->fromY, seg->toX, seg->toY});
        EXPECT_EQ(got, want);
        // Each segment and its joint shown; a label for the labelled stub only.
        for (const Segment* seg : g->segments) {
            EXPECT_NE(pane->FindDisplayObject(seg, LineSegmentDisplayClass), nullptr);
            EXPECT_NE(pane->FindDisplayObject(seg, LineJointDisplayClass), nullptr);
        }
        EXPECT_EQ(pane->FindDisplayObject(g, LineLabelDisplayClass) != nullptr, s.stub == GotoLabelledStub);
    }
}

// Counts the main frame's WM_ENABLE messages while it lives: the frame switched off and on.
class EnableCounter {
public:
    explicit EnableCounter(HWND frame) : frame_(frame)
    {
        previous_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(frame, GWLP_WNDPROC));
        counter_ = this;
        SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
    }
    ~EnableCounter()
    {
        SetWindowLongPtr(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        counter_ = nullptr;
    }
    int off = 0, on = 0;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_ENABLE)
            ++(w ? counter_->on : counter_->off);
        return CallWindowProc(counter_->previous_, h, m, w, l);
    }
    static inline EnableCounter* counter_ = nullptr;
    HWND frame_;
    WNDPROC previous_ = nullptr;
};

// Every searched line switches the main window off and on around its search, and each switch
// repaints the whole frame, menus, bars and panes, far more than the line costs: laying out
// all the lines of a page switches it off once and on again once.
// A program file of a row of blocks, each led to the next, up and down in turn.
class RowOfBlocksTest : public PageWindowTest {
protected:
    std::string SaveRow(int blocks)
    {
        const std::string path = dir.root() + "/row" + std::to_string(blocks) + ".ed";
        auto* program = new Program(path.c_str(), 0);
        auto* main = new Page(program, "Main", MainPageType, 0);
        program->AddPage(main);
        PowerBlock* previous = nullptr;
        for (int i = 0; i < blocks; ++i) {
            PowerBlock* b = Block(main, 393, ("B" + std::to_string(i)).c_str(), 34 + i * 340, 68 + (i % 2) * 170);
            if (previous)
                previous->AddGoto(b, "Next", 0);
            previous = b;
        }
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
        return path;
    }
};

TEST_F(RowOfBlocksTest, RoutingAllLinesOfAPageSwitchesTheMainWindowOffOnce)
{
    Start(); // with Smart Routing, as the designer starts
    const std::string path = SaveRow(6);
    EditChild* pane = nullptr;
    {
        EnableCounter opening(Frame()->GetHandle());
        pane = Open(path);
        EXPECT_EQ(opening.off, 1);
        EXPECT_EQ(opening.on, 1);
    }
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(IsWindowEnabled(Frame()->GetHandle()));
    int searched = 0;
    for (PowerBlock* b : pane->GetPage()->blocks)
        for (Goto* g : b->gotos) {
            g->MarkForRouting();
            ++searched;
        }
    ASSERT_EQ(searched, 5);
    EnableCounter rerouting(Frame()->GetHandle());
    pane->AddAllGotoLines();
    win::test::ProcessEvents();
    EXPECT_EQ(rerouting.off, 1);
    EXPECT_EQ(rerouting.on, 1);
    EXPECT_TRUE(IsWindowEnabled(Frame()->GetHandle()));
}

// Counts the status line's paints while it lives, and keeps the texts they showed.
class StatusPaintCounter {
public:
    explicit StatusPaintCounter(StatusLineChild* line) : line_(line)
    {
        previous_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(line->GetHandle(), GWLP_WNDPROC));
        counter_ = this;
        SetWindowLongPtr(line->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
    }
    ~StatusPaintCounter()
    {
        SetWindowLongPtr(line_->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        counter_ = nullptr;
    }
    std::vector<std::string> shown;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_PAINT)
            counter_->shown.emplace_back(counter_->line_->GetText());
        return CallWindowProc(counter_->previous_, h, m, w, l);
    }
    static inline StatusPaintCounter* counter_ = nullptr;
    StatusLineChild* line_;
    WNDPROC previous_ = nullptr;
};

// Every searched line set the router's text, added a dot and cleared it again, each a repaint
// of the status line that cost more than the search: laying out all the lines of a page shows
// the text and the first poll's dot once and clears the line once at the end.
TEST_F(RowOfBlocksTest, RoutingAllLinesOfAPageRepaintsTheStatusLineOnlyWhenItsTextChanges)
{
    Start();
    const std::string path = SaveRow(41);
    StatusLineChild* line = Frame()->GetStatusLine();
    ASSERT_NE(line, nullptr);
    EditChild* pane = nullptr;
    for (const char* how : {"opening", "rerouting"}) {
        SCOPED_TRACE(how);
        StatusPaintCounter paints(line);
        const RouteCounts before = RouterCounts();
        if (pane) {
            for (PowerBlock* b : pane->GetPage()->blocks)
                for (Goto* g : b->gotos)
                    g->MarkForRouting();
            pane->AddAllGotoLines();
        } else {
            pane = Open(path);
            ASSERT_NE(pane, nullptr);
        }
        win::test::ProcessEvents();
        EXPECT_EQ(RouterCounts().searches - before.searches, 40);
        EXPECT_EQ(RouterCounts().failed, before.failed);
        EXPECT_EQ(paints.shown, (std::vector<std::string>{"Routing goto lines.", "Routing goto lines..", ""}));
        EXPECT_STREQ(line->GetText(), "");
        EXPECT_EQ(line->GetPriority(), 0);
    }
}

// The frame's answers to the model, counting how often it is told of the modified flag (each
// time it retitles every window and refreshes every menu and the tool bar).
class ModifiedCountingHooks : public FrameModelHooks {
public:
    ModifiedCountingHooks() : previous_(&Hooks()) { SetModelHooks(this); }
    ~ModifiedCountingHooks() override { SetModelHooks(previous_); }
    void ModifiedChanged() override
    {
        ++changes;
        FrameModelHooks::ModifiedChanged();
    }
    int changes = 0;

private:
    ModelHooks* previous_;
};

// Every line laid out on opening marks the program modified and the open clears the flag
// again: the designer is told once, at the end, and the window's title shows the program
// unmodified.
TEST_F(RowOfBlocksTest, OpeningAProgramTellsTheDesignerOfTheModifiedFlagOnce)
{
    Start();
    const std::string path = SaveRow(8);
    ModifiedCountingHooks hooks;
    EditChild* pane = Open(path);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->GetProgram()->IsModified());
    EXPECT_EQ(hooks.changes, 1);
    auto title = [&] {
        char text[256] = "";
        GetWindowText(Frame()->ActivePageWindow()->GetHandle(), text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(title(), "row8");
    // An edit afterwards is told, and shown.
    PowerBlock* b = pane->GetPage()->blocks.front();
    b->MoveTo(b->x + 34, b->y);
    EXPECT_TRUE(pane->GetProgram()->IsModified());
    EXPECT_EQ(hooks.changes, 2);
    EXPECT_EQ(title(), "row8 *");
}

// The pane keeps what it measured of names per font: a larger block font gives wider labels
// and boxes at the next layout.
TEST_F(PageWindowTest, ANewBlockFontMeasuresNamesAndOutputsAgain)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    PowerBlock* welcome = pane->GetPage()->FindPowerBlock("Welcome");
    ASSERT_NE(welcome, nullptr);
    auto nameWidth = [&] {
        auto* shown = static_cast<const PowerBlockObject*>(pane->FindDisplayObject(welcome, BlockDisplayClass));
        return shown ? shown->nameBox.right - shown->nameBox.left : 0;
    };
    auto boxWidth = [&] {
        const DisplayObject* box = pane->FindDisplayObject(welcome->FindGotoBlock("Next"), OutputBoxDisplayClass);
        return box ? box->rect.right - box->rect.left : 0;
    };
    const int name = nameWidth(), box = boxWidth();
    ASSERT_GT(name, 0);
    ASSERT_GT(box, 0);
    GetFonts()->AddFont(new FontObject("powerblock_label", "DejaVu Sans", -24, 700), 1);
    Frame()->RecalcAllChildren();
    Frame()->RefreshAllChildren();
    win::test::ProcessEvents();
    EXPECT_GT(nameWidth(), name);
    EXPECT_GT(boxWidth(), box);
}

// The last page window of a changed program answered Yes: the program is saved and the
// window closes.
TEST_F(PageWindowTest, TheLastPageWindowSavesOnYes)
{
    Start();
    const std::string path = MakeFlowFile();
    EditChild* pane = Open(path);
    ASSERT_NE(pane, nullptr);
    PowerBlock* menu = pane->GetPage()->FindPowerBlock("Menu");
    ASSERT_NE(menu, nullptr);
    menu->MoveTo(714, 119);
    ASSERT_TRUE(pane->GetProgram()->IsModified());
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    Frame()->ActivePageWindow()->CloseWindow();
    win::test::ProcessEvents();
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Save changes to flow?");
    EXPECT_TRUE(Frame()->GetPageWindows().empty());
    Program* saved = LoadProgramFile(path.c_str());
    ASSERT_NE(saved, nullptr);
    PowerBlock* moved = saved->FindMainPage()->FindPowerBlock("Menu");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->x, 714);
    EXPECT_EQ(moved->y, 119);
    delete saved;
}

// Auto Name proposes a name the program already uses for a voice item, which the engine
// refuses: the same proposal is not tried again, the block-name dialog asks at once.
TEST_F(PageWindowTest, AnAutoNameTheEngineRefusesIsNotProposedAgain)
{
    Start("[Main]\nAuto Name=TRUE\n");
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    pane->GetProgram()->Activate();
    Symbol* item = nullptr;
    ASSERT_EQ(qpfAddSymbol(item, "Announcement1", qpfSymVoiceFaxItem, 1, 1, 1, 0, nullptr), 1);
    PowerBlockIcon* icon = BlockIconSet->FindIconByType(393);
    ASSERT_NE(icon, nullptr);
    win::test::ClearMessageBoxes();
    win::test::ClearDialogsShown();
    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 101, "Named");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    pane->AddBlockFromIcon(icon, 300, 500);
    win::test::ProcessEvents();
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "The name 'Announcement1' is already in use in this program.");
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);
    EXPECT_EQ(win::test::DialogsShown()[0].caption, "Add Announcement Block");
    PowerBlock* named = pane->GetPage()->FindPowerBlock("Named");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(pane->FirstSelected(), named);
}


// A block whose name is wider than a block: the name's label box covers every pixel of the
// name at every zoom (so a repaint of the block repaints all of it, the selection's highlight
// included), and a move leaves nothing of the old name behind.
TEST_F(PageWindowTest, ALongNamesLabelCoversItsTextAtEveryZoomAndAMoveLeavesNoneOfIt)
{
    Start();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    PowerBlock* goodbye = pane->GetPage()->FindPowerBlock("Goodbye");
    ASSERT_NE(goodbye, nullptr);
    goodbye->name = "Goodbye_and_thank_you_for_calling_us";
    pane->RecreateDisplayObjects(goodbye);
    const HWND hwnd = pane->GetHandle();
    const COLORREF highlight = ::GetSysColor(COLOR_ACTIVECAPTION);
    auto nameRect = [&] {
        const RECT box = static_cast<PowerBlockObject*>(pane->FindDisplayObject(goodbye, BlockDisplayClass))->nameBox;
        const POINT a = Device(*pane, box.left, box.top), b = Device(*pane, box.right, box.bottom);
        return RECT{a.x, a.y, b.x, b.y};
    };
    for (int step = 1; step <= 11; ++step) {
        const int zoom = ZoomOfStep(step);
        SCOPED_TRACE(zoom);
        pane->SetZoom(zoom, step);
        pane->UpdateWindow();
        win::test::ProcessEvents();
        const RECT name = nameRect();
        EXPECT_TRUE(AnyPixel(hwnd, name));
        EXPECT_FALSE(AnyPixel(hwnd, RECT{name.right, name.top, name.right + 30, name.bottom}));
        EXPECT_FALSE(AnyPixel(hwnd, RECT{name.left - 30, name.top, name.left, name.bottom}));
    }
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->ActivePageWindow()->GetHandle(), PngPath("long-name-100.png")));
    // Selected: the highlight reaches the name's end.
    ASSERT_TRUE(pane->SelectObject(goodbye, true, 1));
    pane->UpdateWindow();
    win::test::ProcessEvents();
    const RECT name = nameRect();
    // The rightmost column of the row that shows the highlight reaches past the text's last.
    auto rightmost = [&](bool lit) {
        for (LONG x = name.right + 30; x > name.left; --x)
            for (LONG y = name.top; y < name.bottom; ++y)
                if (lit ? win::test::WindowPixel(hwnd, x, y) == highlight : AnyPixel(hwnd, RECT{x, y, x + 1, y + 1}))
                    return x;
        return name.left;
    };
    EXPECT_GE(rightmost(true), rightmost(false));
    EXPECT_GT(rightmost(true), name.left + (name.right - name.left) / 2);
    EXPECT_FALSE(AnyPixel(hwnd, RECT{name.right, name.top, name.right + 30, name.bottom}));
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->ActivePageWindow()->GetHandle(), PngPath("long-name-selected.png")));
    // Moved well down: where the name stood, nothing of it is left.
    DisplayObject* shown = pane->FindDisplayObject(goodbye, BlockDisplayClass);
    DragInfo info{&pane->GetSelection(), shown, pane, shown->AnchorRect().left, shown->AnchorRect().top};
    pane->MoveSelection(info, shown->AnchorRect().left, shown->AnchorRect().top + 120);
    pane->UpdateWindow();
    win::test::ProcessEvents();
    // What the move repainted there is what a full repaint shows (the line to the block
    // may pass there now; the old name and its highlight may not).
    auto pixels = [&] {
        std::vector<COLORREF> out;
        for (LONG y = name.top; y < name.bottom; ++y)
            for (LONG x = name.left - 30; x < name.right + 30; ++x)
                out.push_back(win::test::WindowPixel(hwnd, x, y));
        return out;
    };
    const std::vector<COLORREF> afterMove = pixels();
    EXPECT_FALSE(AnyPixel(hwnd, RECT{name.left - 30, name.top, name.right + 30, name.bottom}, highlight));
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->ActivePageWindow()->GetHandle(), PngPath("long-name-moved.png")));
    pane->Invalidate();
    pane->UpdateWindow();
    win::test::ProcessEvents();
    EXPECT_EQ(afterMove, pixels());
}