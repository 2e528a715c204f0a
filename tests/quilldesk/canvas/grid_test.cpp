// The spatial grid: which cells an object occupies, the hit test by layer, the rectangle
// walk and the paint query with their own state, cell spans, removal, and coordinates near
// the 32-bit limits.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "canvas/dispobj.h"
#include "canvas/grid.h"
#include "model/uiprog.h"

namespace {

// A display object of a given layer: the protocol the grid reads.
class LayeredObject : public DisplayObject {
public:
    LayeredObject(UIObject* model, RECT r, int layer) : DisplayObject(nullptr, model, r), layer_(layer) {}
    int Layer() const override { return layer_; }

private:
    int layer_;
};

class GridTest : public ::testing::Test {
protected:
    LayeredObject* Make(RECT r, int layer = 1)
    {
        objects.push_back(std::make_unique<LayeredObject>(&model, r, layer));
        return objects.back().get();
    }
    std::set<std::pair<int, int>> CellsHolding(const DisplayObject* o) const
    {
        std::set<std::pair<int, int>> out;
        for (int c = -3; c <= 5; ++c)
            for (int r = -3; r <= 5; ++r)
                if (const GridElement* cell = grid.Cell(c, r))
                    for (const DisplayObject* p : cell->objects)
                        if (p == o)
                            out.insert({c, r});
        return out;
    }
    std::vector<DisplayObject*> Walk(GridWalk& walk)
    {
        std::vector<DisplayObject*> out;
        while (DisplayObject* o = grid.NextInRect(walk))
            out.push_back(o);
        return out;
    }

    Segment model;
    Grid grid{nullptr};
    std::vector<std::unique_ptr<LayeredObject>> objects;
};

TEST_F(GridTest, ObjectsOccupyEveryCellTheirRectangleMeets)
{
    struct Case {
        RECT r;
        std::set<std::pair<int, int>> cells;
    };
    const Case cases[] = {
        {{-100, 10, 50, 30}, {{0, 0}}},
        {{230, 110, 250, 130}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {{-300, -130, -250, -121}, {{-1, -1}}},
        {{0, 0, 480, 0}, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        LayeredObject* o = Make(c.r);
        ASSERT_TRUE(grid.Add(o));
        EXPECT_EQ(CellsHolding(o), c.cells) << c.r.left << "," << c.r.top;
        grid.Remove(o);
        EXPECT_TRUE(CellsHolding(o).empty());
    }
    EXPECT_EQ(grid.InternalErrors(), 0);
}

TEST_F(GridTest, HitTestFindsTheTopLayerAndWithinALayerTheFirstAdded)
{
    LayeredObject* block = Make({0, 0, 100, 60}, 1);
    LayeredObject* segment = Make({40, 20, 80, 28}, 4);
    LayeredObject* joint = Make({76, 20, 84, 28}, 5);
    LayeredObject* second = Make({50, 10, 150, 70}, 1);
    for (LayeredObject* o : {block, segment, joint, second})
        ASSERT_TRUE(grid.Add(o));
    EXPECT_EQ(grid.FindAt(78, 24), joint);
    EXPECT_EQ(grid.FindAt(50, 24), segment);
    EXPECT_EQ(grid.FindAt(60, 50), block); // two blocks: the one added first
    EXPECT_EQ(grid.FindAt(140, 50), second);
    EXPECT_EQ(grid.FindAt(200, 100), nullptr);
    EXPECT_EQ(grid.FindAt(1000, 1000), nullptr); // no such cell
    EXPECT_EQ(grid.FindAt(100, 60), block);      // edges included
}

TEST_F(GridTest, RectangleWalksKeepTheirOwnStateAndRepeatObjectsPerCell)
{
    LayeredObject* wide = Make({200, 10, 300, 20});
    LayeredObject* left = Make({10, 10, 20, 20});
    LayeredObject* far = Make({600, 10, 610, 20});
    for (LayeredObject* o : {wide, left, far})
        ASSERT_TRUE(grid.Add(o));
    GridWalk walk(RECT{0, 0, 400, 50});
    EXPECT_EQ(Walk(walk), (std::vector<DisplayObject*>{left, wide, wide}));
    // The same walk again starts from the beginning.
    EXPECT_EQ(Walk(walk), (std::vector<DisplayObject*>{left, wide, wide}));

    // Two walks interleaved do not disturb each other.
    GridWalk a(RECT{0, 0, 400, 50}), b(RECT{550, 0, 700, 50});
    EXPECT_EQ(grid.NextInRect(a), left);
    EXPECT_EQ(grid.NextInRect(b), far);
    EXPECT_EQ(grid.NextInRect(a), wide);
    EXPECT_EQ(grid.NextInRect(b), nullptr);
    EXPECT_EQ(grid.NextInRect(a), wide);
    EXPECT_EQ(grid.NextInRect(a), nullptr);
}

TEST_F(GridTest, PaintQueryGivesDistinctObjectsLowerLayersFirst)
{
    LayeredObject* wideLine = Make({100, 10, 400, 18}, 4);
    LayeredObject* block = Make({10, 10, 60, 60}, 1);
    LayeredObject* box = Make({300, 30, 330, 40}, 5);
    LayeredObject* laterBlock = Make({250, 40, 290, 60}, 1);
    for (LayeredObject* o : {wideLine, block, box, laterBlock})
        ASSERT_TRUE(grid.Add(o));
    PaintQuery query(RECT{0, 0, 479, 119});
    std::vector<DisplayObject*> got;
    while (DisplayObject* o = grid.NextToPaint(query))
        got.push_back(o);
    // Cells are visited column by column: the block of cell 0 first, then the later one,
    // which stands before it in its layer.
    EXPECT_EQ(got, (std::vector<DisplayObject*>{laterBlock, block, wideLine, box}));
    PaintQuery again(RECT{0, 0, 479, 119});
    EXPECT_EQ(grid.NextToPaint(again), laterBlock);
}

// A large paint takes from the cells exactly what a walk of the layers would draw, in the
// same order: objects of several cells once, lower layers first, in the order taken in.
TEST_F(GridTest, ObjectsInLayerOrderAreWhatTheLayersHoldInTheRectangle)
{
    unsigned seed = 7;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    std::vector<std::vector<DisplayObject*>> layers(6);
    for (int i = 0; i < 400; ++i) {
        const int x = next(3000) - 500, y = next(2000) - 300;
        LayeredObject* o = Make(RECT{x, y, x + 1 + next(600), y + 1 + next(300)}, next(6));
        o->added = static_cast<std::uint64_t>(i + 1);
        ASSERT_TRUE(grid.Add(o));
        layers[static_cast<std::size_t>(o->Layer())].push_back(o);
    }
    const RECT rects[] = {{0, 0, 1000, 700}, {-400, -200, 50, 60}, {239, 119, 241, 121}, {-1000, -1000, 4000, 4000},
                          {700, 300, 700, 900}};
    std::vector<DisplayObject*> got;
    for (const RECT& r : rects) {
        std::vector<DisplayObject*> want;
        for (const auto& layer : layers)
            for (DisplayObject* o : layer)
                if (o->IntersectsRect(r))
                    want.push_back(o);
        grid.ObjectsInLayerOrder(r, got);
        EXPECT_EQ(got, want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(GridTest, CellSpanCountsColumnAndRowDifferences)
{
    const std::pair<RECT, int> cases[] = {
        {{0, 0, 100, 100}, 0},      {{0, 0, 239, 5000}, 0}, {{0, 0, 480, 240}, 4},
        {{0, 0, 720, 240}, 6},      {{-240, 0, 240, 120}, 2},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, INT32_MAX},
    };
    for (const auto& [r, want] : cases)
        EXPECT_EQ(grid.CellSpan(r), want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

TEST_F(GridTest, RemovingAndAddingAgainLeavesOnlyEmptyOldCells)
{
    LayeredObject* o = Make({10, 10, 50, 50});
    ASSERT_TRUE(grid.Add(o));
    grid.Remove(o);
    o->rect = RECT{500, 300, 520, 320};
    ASSERT_TRUE(grid.Add(o));
    ASSERT_NE(grid.Cell(0, 0), nullptr);
    EXPECT_TRUE(grid.Cell(0, 0)->objects.empty());
    EXPECT_EQ(CellsHolding(o), (std::set<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(grid.InternalErrors(), 0);
    // A rectangle changed while gridded: the old cells lack it, which is counted.
    o->rect = RECT{10, 10, 50, 50};
    grid.Remove(o);
    EXPECT_EQ(grid.InternalErrors(), 1);
    EXPECT_EQ(CellsHolding(o), (std::set<std::pair<int, int>>{{2, 2}}));
    EXPECT_FALSE(grid.Add(nullptr));
    grid.Flush();
    EXPECT_EQ(grid.CellCount(), 0u);
    EXPECT_EQ(model.displayObjects.size(), objects.size()); // objects stay
}

TEST_F(GridTest, CoordinatesNearTheLimits)
{
    LayeredObject* huge = Make({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_FALSE(grid.Add(huge)); // would take billions of cells
    EXPECT_EQ(grid.CellCount(), 0u);
    grid.Remove(huge);
    LayeredObject* edge = Make({INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX});
    LayeredObject* low = Make({INT32_MIN, INT32_MIN, INT32_MIN + 10, INT32_MIN + 10});
    ASSERT_TRUE(grid.Add(edge));
    ASSERT_TRUE(grid.Add(low));
    EXPECT_EQ(grid.FindAt(INT32_MAX, INT32_MAX), edge);
    EXPECT_EQ(grid.FindAt(INT32_MIN, INT32_MIN), low);
    // A walk over the whole plane looks only at the cells that exist; each object lies in
    // two rows (indices truncate toward zero).
    GridWalk walk(RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(Walk(walk), (std::vector<DisplayObject*>{low, low, edge, edge}));
    PaintQuery query(RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(grid.NextToPaint(query), edge); // one layer: the one found later first
    EXPECT_EQ(grid.NextToPaint(query), low);
    EXPECT_EQ(grid.NextToPaint(query), nullptr);
}

TEST(DisplayObjectTest, EntersAndLeavesItsModelObjectsLists)
{
    Segment segment;
    auto* o = new DisplayObject(nullptr, &segment, RECT{0, 0, 10, 10});
    EXPECT_EQ(segment.displayObjects, std::vector<DisplayObject*>{o});
    EXPECT_EQ(o->isA(), 0);
    EXPECT_STREQ(o->nameOf(), "QPFOBJECT");
    EXPECT_EQ(o->Layer(), 1);
    EXPECT_TRUE(o->RefersTo(&segment));
    EXPECT_TRUE(o->ContainsPoint(10, 10));
    EXPECT_FALSE(o->IntersectsRect(RECT{10, 0, 20, 10})); // touching edges do not meet
    EXPECT_TRUE(o->IntersectsRect(RECT{9, 9, 20, 20}));
    o->SetBounds(5, 6, 10, 20);
    EXPECT_EQ(o->rect.right, 15);
    EXPECT_EQ(o->rect.bottom, 26);
    o->SetBounds(INT32_MAX - 1, 0, 100, 1);
    EXPECT_EQ(o->rect.right, INT32_MAX);
    delete o;
    EXPECT_TRUE(segment.displayObjects.empty());
}

} // namespace
