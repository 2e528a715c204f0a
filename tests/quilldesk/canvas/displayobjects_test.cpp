// The page pane's geometry and display objects: block rectangles, output boxes and fans,
// segments, joints and labels; the three boxes of a block and what hits them; which model
// objects each object stands for; and goto lines routed over real display objects in a
// real grid through the pane's side of the goto-line view.
#include <gtest/gtest.h>

#include <memory>

#include "../model/model_fixture.h"
#include "canvas/displayobjects.h"
#include "canvas/grid.h"
#include "canvas/pagelayout.h"
#include "canvas/panegotoview.h"
#include "model/router.h"

namespace {

bool Same(const RECT& a, const RECT& b) { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }
std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The page pane's metrics with a font of 8 × 16 pixels at zoom 100.
const PageMetrics kMetrics{};
const UnitScale kScale(8, 16);

TEST(PageLayoutTest, BlockRectangleAroundItsIconBox)
{
    // A block at (100, 100) units is at logical (100, 200).
    EXPECT_EQ(Text(BlockRectAt(kMetrics, 100, 200)), "-1,176,255,277");
    EXPECT_EQ(Text(IconBoxAt(kMetrics, 100, 200)), "100,200,153,253");
}

TEST(PageLayoutTest, OutputBoxesStackRoundTheIconsMiddle)
{
    const RECT icon = IconBoxAt(kMetrics, 100, 200); // middle at y 226
    struct Case {
        int shown;
        bool small;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {1, false, {"165,218,205,234"}},                                     // offset 24 / 2, centred
        {2, false, {"177,210,217,226", "177,226,217,242"}},                  // one pitch above, at the middle
        {3, false, {"177,202,217,218", "177,218,217,234", "177,234,217,250"}}, // the middle one centred
        {5, false, {"189,186,229,202", "189,202,229,218", "189,218,229,234", "189,234,229,250", "189,250,229,266"}},
        {1, true, {"165,222,174,231"}}, // fewer than two outputs in the type: a small square
        {0, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const RECT& r : LayoutOutputBoxes(kMetrics, kScale, icon, c.shown, c.small, 32))
            got.push_back(Text(r));
        EXPECT_EQ(got, c.boxes) << c.shown << (c.small ? " small" : "");
    }
    // The fan of three: the middle line exactly level with the branch point.
    const auto boxes = LayoutOutputBoxes(kMetrics, kScale, icon, 3, false, 32);
    const BranchGeometry fan = BranchGeometryOf(kScale, icon, boxes);
    EXPECT_EQ(fan.start.x, 153);
    EXPECT_EQ(fan.start.y, 226);
    ASSERT_EQ(fan.points.size(), 3u);
    EXPECT_EQ(fan.points[1].y, fan.start.y);
    EXPECT_EQ(fan.points[0].x, 177);
    EXPECT_EQ(Text(fan.rect), "153,202,177,250");
    EXPECT_TRUE(BranchGeometryOf(kScale, icon, {}).points.empty());
}

TEST(PageLayoutTest, SegmentsJointsAndLabels)
{
    bool horizontal = false;
    const RECT across = SegmentRect(kMetrics, POINT{10, 50}, POINT{90, 50}, horizontal);
    EXPECT_TRUE(horizontal);
    EXPECT_EQ(Text(across), "10,46,90,54");
    const RECT down = SegmentRect(kMetrics, POINT{30, 10}, POINT{30, 70}, horizontal);
    EXPECT_FALSE(horizontal);
    EXPECT_EQ(Text(down), "26,10,34,70");
    EXPECT_EQ(Text(JointRect(kMetrics, down, 2)), "26,66,34,74");  // at the bottom when running down
    EXPECT_EQ(Text(JointRect(kMetrics, down, 8)), "26,6,34,14");   // at the top when running up
    EXPECT_EQ(Text(JointRect(kMetrics, across, 1)), "86,46,94,54");
    EXPECT_EQ(Text(JointRect(kMetrics, across, 4)), "6,46,14,54");
    EXPECT_EQ(Text(LabelRect(RECT{86, 46, 94, 54}, 40, 16)), "94,42,134,58");
    PageMetrics tiny;
    tiny.fontHeight = 6;
    EXPECT_EQ(LineThickness(tiny), 2);
}

class DisplayObjectsTest : public ModelTest {};

TEST_F(DisplayObjectsTest, BlockBoxesHitsAndNarrowing)
{
    PowerBlock* b = AddBlock(main, 393, "A", 100, 100);
    const RECT r = BlockRectAt(kMetrics, 100, 200);
    PowerBlockObject o(nullptr, b, r, kMetrics, 8, 96);
    // Each box centred in the rectangle, the odd pixel kept on the right: the icon box is
    // 54 wide in a 256-wide block. Its top lies one font line and a gap below the top.
    EXPECT_EQ(Text(o.nameBox), "122,176,132,192");
    EXPECT_EQ(Text(o.iconBox), "100,196,154,249");
    EXPECT_EQ(Text(o.typeBox), "78,253,176,269");
    EXPECT_EQ(Text(o.rect), "78,176,176,277"); // the widest box: the type's
    EXPECT_TRUE(Same(o.AnchorRect(), o.iconBox));
    EXPECT_TRUE(o.ContainsPoint(100, 196));
    EXPECT_FALSE(o.ContainsPoint(154, 220));  // right edge excluded
    EXPECT_FALSE(o.ContainsPoint(80, 180));   // an empty corner
    EXPECT_TRUE(o.IntersectsRect(RECT{120, 180, 124, 184}));
    EXPECT_FALSE(o.IntersectsRect(RECT{80, 178, 110, 190})); // meets the rectangle, no box
    EXPECT_EQ(o.IsMovable(), 1);
    EXPECT_EQ(o.Layer(), 1);
    // A name wider than the block widens its box, centred on the block, and the rectangle
    // with it: the whole name is the block's, for repaints and clicks alike.
    PowerBlockObject wide(nullptr, b, r, kMetrics, 400, 96);
    EXPECT_EQ(Text(wide.nameBox), "-74,176,328,192");
    EXPECT_EQ(Text(wide.rect), "-74,176,328,277");
    EXPECT_TRUE(Same(wide.iconBox, o.iconBox));
    EXPECT_TRUE(wide.ContainsPoint(-70, 180));
    EXPECT_FALSE(wide.ContainsPoint(-70, 220));  // beside the icon
}

TEST_F(DisplayObjectsTest, WhatEachObjectStandsFor)
{
    PowerBlock* a = AddBlock(main, 393, "A", 100, 100);
    PowerBlock* b = AddBlock(main, 393, "B", 600, 100);
    Goto* g = a->AddGoto(b, "Next", 0);
    ASSERT_NE(g, nullptr);
    Segment* s = g->AddSegment(0, 0, 10, 0);
    GotoBlock* box = a->FindGotoBlock("Next");
    {
        GotoBlockObject boxObject(nullptr, box, RECT{0, 0, 10, 10}, a);
        LineSegmentObject segmentObject(nullptr, s, RECT{0, 0, 10, 2}, true);
        LineBlockObject joint(nullptr, s, RECT{8, 0, 12, 4});
        LineLabelObject label(nullptr, g, RECT{12, 0, 40, 16});
        BranchObject fan(nullptr, a, RECT{0, 0, 20, 20}, POINT{0, 10}, {POINT{20, 5}, POINT{20, 15}});
        EXPECT_TRUE(boxObject.RefersTo(box));
        EXPECT_TRUE(boxObject.RefersTo(a));
        EXPECT_FALSE(boxObject.RefersTo(b));
        EXPECT_TRUE(segmentObject.RefersTo(g));
        EXPECT_TRUE(joint.RefersTo(s));
        EXPECT_EQ(segmentObject.gotoLine, g);
        EXPECT_FALSE(fan.ContainsPoint(10, 10));
        EXPECT_EQ(a->displayObjects.size(), 2u); // the box and the fan
        EXPECT_EQ(g->displayObjects.size(), 3u); // the segment, the joint and the label
        const std::pair<const DisplayObject*, std::pair<int, int>> classes[] = {
            {&boxObject, {309, 5}}, {&segmentObject, {310, 4}}, {&label, {311, 3}}, {&joint, {312, 5}}, {&fan, {313, 1}}};
        for (const auto& [o, want] : classes) {
            EXPECT_EQ(o->isA(), want.first);
            EXPECT_EQ(o->Layer(), want.second);
        }
        // The objects of another pane are not this pane's.
        auto* other = reinterpret_cast<ObjectChild*>(&joint);
        EXPECT_EQ(FindDisplayObject(box, other, OutputBoxDisplayClass), nullptr);
        EXPECT_EQ(FindDisplayObject(box, nullptr, OutputBoxDisplayClass), &boxObject);
    }
    EXPECT_TRUE(a->displayObjects.empty());
    EXPECT_TRUE(g->displayObjects.empty());
    EXPECT_TRUE(s->displayObjects.empty());
}

// A page's display objects built as the page pane builds them, into a real grid.
class PageObjects {
public:
    explicit PageObjects(Page* page) : page_(page) {}
    void Rebuild(GotoLineView& view)
    {
        Clear();
        for (PowerBlock* b : page_->blocks)
            AddBlock(b);
        for (PowerBlock* b : page_->blocks)
            page_->RerouteGotosOf(b);
        for (PowerBlock* b : page_->blocks)
            for (Goto* g : b->gotos)
                AddGoto(g, view);
    }
    void AddBlock(PowerBlock* b)
    {
        std::int32_t x, y;
        UnitsToLogical(kScale, b->x, b->y, x, y);
        const RECT r = BlockRectAt(kMetrics, x, y);
        auto* block = Keep(std::make_unique<PowerBlockObject>(nullptr, b, r, kMetrics, 8 * std::int32_t(b->name.size()),
                                                              8 * std::int32_t(std::string(b->icon->name).size())));
        std::vector<GotoBlock*> shown;
        std::size_t widest = 0;
        for (GotoBlock* box : b->gotoBlocks)
            if (b->IsOutputShown(box->outputName.c_str())) {
                shown.push_back(box);
                widest = std::max(widest, box->outputName.size());
            }
        const auto boxes = LayoutOutputBoxes(kMetrics, kScale, static_cast<PowerBlockObject*>(block)->iconBox,
                                             int(shown.size()), InfoOutputCount(b->info) < 2, 8 * std::int32_t(widest));
        for (std::size_t i = 0; i < shown.size(); ++i)
            Keep(std::make_unique<GotoBlockObject>(nullptr, shown[i], boxes[i], b));
        const BranchGeometry fan = BranchGeometryOf(kScale, static_cast<PowerBlockObject*>(block)->iconBox, boxes);
        Keep(std::make_unique<BranchObject>(nullptr, b, fan.rect, fan.start, fan.points));
    }
    void AddGoto(Goto* g, GotoLineView& view)
    {
        for (Segment* s : g->GetSegments(view)) {
            POINT from, to;
            UnitsToLogical(kScale, s->fromX, s->fromY, from.x, from.y);
            UnitsToLogical(kScale, s->toX, s->toY, to.x, to.y);
            bool horizontal = false;
            const RECT r = SegmentRect(kMetrics, from, to, horizontal);
            Keep(std::make_unique<LineSegmentObject>(nullptr, s, r, horizontal));
            Keep(std::make_unique<LineBlockObject>(nullptr, s, JointRect(kMetrics, r, s->Direction())));
        }
    }
    void Clear()
    {
        grid.Flush();
        objects_.clear();
    }
    Grid grid{nullptr};

private:
    DisplayObject* Keep(std::unique_ptr<DisplayObject> o)
    {
        EXPECT_TRUE(grid.Add(o.get()));
        objects_.push_back(std::move(o));
        return objects_.back().get();
    }
    Page* page_;
    std::vector<std::unique_ptr<DisplayObject>> objects_;
};

// The pane's view with "Smart Routing" as the test sets it (the application object is not
// started here).
class TestedPaneView : public PaneGotoView {
public:
    using PaneGotoView::PaneGotoView;
    bool IsOptionSet(std::uint32_t option) override { return (options & option) != 0; }
    std::uint32_t options = 0;
};

TEST_F(DisplayObjectsTest, LinesRoutedOverRealDisplayObjects)
{
    PageObjects page(main);
    TestedPaneView view(nullptr, page.grid, kScale, kMetrics);
    PowerBlock* a = AddBlock(main, 393, "A", 100, 100);
    PowerBlock* b = AddBlock(main, 393, "B", 600, 150);
    Goto* g = a->AddGoto(b, "Next", 0);
    page.Rebuild(view);
    // The fixed pattern: lead-out w + 10 from the box's centre, lead-in of the type name's
    // overhang + 8 into the icon box's left middle (the icon box of the block object, one
    // font line below the block's top, so 2 units above the stored position's middle).
    std::vector<std::string> got;
    for (const Segment* s : g->segments)
        got.push_back(std::to_string(s->fromX) + "," + std::to_string(s->fromY) + ">" + std::to_string(s->toX) + "," +
                      std::to_string(s->toY));
    EXPECT_EQ(got, (std::vector<std::string>{"570,161>600,161", "427,161>570,161", "427,107>427,161",
                                             "284,107>427,107", "226,107>284,107"}));

    // Searched round a block in the way.
    AddBlock(main, 393, "C", 350, 100);
    view.options = SmartRoutingOption;
    page.Rebuild(view);
    EXPECT_TRUE(LastRouteStats().found);
    EXPECT_EQ(LastRouteStats().hits, 0);
    EXPECT_EQ(RouterStorage(), nullptr);
    EXPECT_EQ(g->segments.front()->toX, 600);
    EXPECT_EQ(g->segments.back()->fromX, 226);
    page.Clear();
}

} // namespace
