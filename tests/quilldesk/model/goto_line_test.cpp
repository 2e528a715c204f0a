// Goto-line geometry on real pages over the real engine, laid out by a page pane's view:
// leads, stubs, the fixed pattern, hand-made lines kept when blocks move, folded ends, and
// the segment edits of the page panes.
#include <functional>
#include <ostream>

#include "model_fixture.h"
#include "page_view.h"

namespace {

struct Seg {
    int fx, fy, tx, ty;
    bool operator==(const Seg&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seg& s)
{
    return out << "(" << s.fx << "," << s.fy << ")->(" << s.tx << "," << s.ty << ")";
}

std::vector<Seg> Segs(const Goto* g)
{
    std::vector<Seg> out;
    for (const Segment* s : g->segments)
        out.push_back({s->fromX, s->fromY, s->toX, s->toY});
    return out;
}

class GotoLineTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        view = std::make_unique<TestPageView>(main);
    }
    void TearDown() override
    {
        view.reset();
        ModelTest::TearDown();
    }
    PowerBlock* Block(const char* name, int x, int y, int type = 393) { return AddBlock(main, type, name, x, y); }
    Goto* Connect(PowerBlock* from, const char* output, PowerBlock* to)
    {
        Goto* g = from->AddGoto(to, output, 0);
        EXPECT_NE(g, nullptr) << from->name << "." << output;
        return g;
    }
    // Moves blocks together, as a drag of a selection does, then lays the page out again.
    void MoveTogether(std::initializer_list<std::tuple<PowerBlock*, int, int>> moves)
    {
        for (auto [b, x, y] : moves)
            b->MoveTo(x, y);
        view->Rebuild();
    }
    // A forward line A(100,100).Next -> B(600,150), made hand-made by dragging its middle
    // vertical from x 426 to 400.
    Goto* HandMadeLine(PowerBlock*& a, PowerBlock*& b)
    {
        a = Block("A", 100, 100);
        b = Block("B", 600, 150);
        Goto* g = Connect(a, "Next", b);
        view->Rebuild();
        g->MoveSegment(*view, g->segments[2], 400, 0);
        EXPECT_EQ(Segs(g), (std::vector<Seg>{{570, 163, 600, 163}, {400, 163, 570, 163}, {400, 109, 400, 163},
                                              {283, 109, 400, 109}, {225, 109, 283, 109}}));
        EXPECT_TRUE(g->TestFlags(GotoManual));
        return g;
    }

    std::unique_ptr<TestPageView> view;
};

// Announcement blocks at (x, y): output "Next" at (x + 125, y + 9) with half width 48; the
// icon's left edge and middle at (x, y + 13); the type name sticks out 22 units to the left
// (lead-in 30); the block covers (x - 101, y - 12) to (x + 155, y + 39).
TEST_F(GotoLineTest, GeometryOfSimpleScenes)
{
    struct Scene {
        const char* name;
        std::function<Goto*()> make;
        std::vector<Seg> want;
    };
    const std::vector<Scene> scenes = {
        {"output not shown",
         [&] {
             PowerBlock* a = Block("A", 100, 100);
             Goto* g = Connect(a, "Next", Block("B", 600, 150));
             a->FindGotoBlock("Next")->shown = 0;
             return g;
         },
         {}},
        {"stub",
         [&] {
             Goto* g = Connect(Block("A", 100, 100), "Next", Block("B", 600, 150));
             g->SetFlags(GotoStub);
             return g;
         },
         {{225, 109, 291, 109}}},
        {"labelled stub",
         [&] {
             Goto* g = Connect(Block("A", 100, 100), "Next", Block("B", 50, 400));
             g->SetFlags(GotoLabelledStub);
             return g;
         },
         {{225, 109, 291, 109}}},
        // Begin with only "Start" shown: one box of half width 24 centred at (189, 113); the
        // target's entry 20 to the right and 10 lower: lead-out w + 4, lead-in 10, and the
        // fixed pattern runs back below both blocks.
        {"close single output",
         [&] {
             PowerBlock* a = Block("A", 100, 100, 142);
             a->FindGotoBlock("Rotary")->shown = 0;
             return Connect(a, "Start", Block("B", 209, 110));
         },
         {{199, 123, 209, 123}, {199, 159, 199, 123}, {217, 159, 199, 159}, {217, 113, 217, 159},
          {189, 113, 217, 113}}},
        {"forward without Smart Routing",
         [&] { return Connect(Block("A", 100, 100), "Next", Block("B", 600, 150)); },
         {{570, 163, 600, 163}, {426, 163, 570, 163}, {426, 109, 426, 163}, {283, 109, 426, 109},
          {225, 109, 283, 109}}},
        {"backward, start above",
         [&] { return Connect(Block("A", 600, 100), "Next", Block("B", 100, 300)); },
         {{70, 313, 100, 313}, {70, 213, 70, 313}, {783, 213, 70, 213}, {783, 109, 783, 213},
          {725, 109, 783, 109}}},
        {"backward, target above",
         [&] { return Connect(Block("A", 600, 300), "Next", Block("B", 100, 100)); },
         {{70, 113, 100, 113}, {70, 213, 70, 113}, {783, 213, 70, 213}, {783, 309, 783, 213},
          {725, 309, 783, 309}}},
        {"backward, overlapping: below both",
         [&] { return Connect(Block("A", 600, 100), "Next", Block("B", 100, 120)); },
         {{70, 133, 100, 133}, {70, 169, 70, 133}, {783, 169, 70, 169}, {783, 109, 783, 169},
          {725, 109, 783, 109}}},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        for (Page* p : {main})
            while (!p->blocks.empty())
                p->RemovePowerBlock(p->blocks.front());
        Goto* g = scene.make();
        ASSERT_NE(g, nullptr);
        view->Rebuild();
        EXPECT_EQ(Segs(g), scene.want);
        EXPECT_FALSE(g->NeedsRouting());
        EXPECT_FALSE(g->TestFlags(GotoManual));
    }
}

TEST_F(GotoLineTest, LabelledStubGetsItsLabelAndNoOtherLineDoes)
{
    PowerBlock* a = Block("A", 100, 100);
    PowerBlock* b = Block("B", 600, 150);
    Goto* stub = Connect(a, "Next", b);
    Goto* plain = Connect(a, "Key Pressed", b);
    stub->SetFlags(GotoLabelledStub);
    view->Rebuild();
    int labels = 0;
    for (const auto& o : view->Objects())
        if (o->classId == LineLabelDisplayClass) {
            ++labels;
            EXPECT_EQ(o->gotoLine, stub);
        }
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(plain->segments.size(), 5u);
}

TEST_F(GotoLineTest, HandMadeLinesFollowTheirBlocks)
{
    struct Case {
        const char* name;
        std::function<void(PowerBlock* a, PowerBlock* b)> move;
        std::vector<Seg> want;
        bool manual;
    };
    const std::vector<Case> cases = {
        {"both moved together: shifted whole",
         [&](PowerBlock* a, PowerBlock* b) { MoveTogether({{a, 150, 120}, {b, 650, 170}}); },
         {{620, 183, 650, 183}, {450, 183, 620, 183}, {450, 129, 450, 183}, {333, 129, 450, 129},
          {275, 129, 333, 129}},
         true},
        // Moved by different amounts: each end is fitted, so the line still ends at the
        // target's entry point (a whole shift would end 20 units off it).
        {"both moved apart: each end fitted",
         [&](PowerBlock* a, PowerBlock* b) { MoveTogether({{a, 150, 120}, {b, 630, 190}}); },
         {{620, 203, 630, 203}, {620, 163, 620, 203}, {400, 163, 620, 163}, {400, 109, 400, 163},
          {327, 109, 400, 109}, {327, 129, 327, 109}, {275, 129, 327, 129}},
         true},
        {"target across the start: routed anew",
         [&](PowerBlock*, PowerBlock* b) { view->MoveBlock(b, 100, 300); },
         {{70, 313, 100, 313}, {70, 213, 70, 313}, {283, 213, 70, 213}, {283, 109, 283, 213},
          {225, 109, 283, 109}},
         false},
        {"start alone moved: its end fitted",
         [&](PowerBlock* a, PowerBlock*) { view->MoveBlock(a, 100, 60); },
         {{570, 163, 600, 163}, {400, 163, 570, 163}, {400, 109, 400, 163}, {277, 109, 400, 109},
          {277, 69, 277, 109}, {225, 69, 277, 69}},
         true},
        {"target alone moved down: its end fitted",
         [&](PowerBlock*, PowerBlock* b) { view->MoveBlock(b, 600, 200); },
         {{590, 213, 600, 213}, {590, 163, 590, 213}, {400, 163, 590, 163}, {400, 109, 400, 163},
          {283, 109, 400, 109}, {225, 109, 283, 109}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (!main->blocks.empty())
            main->RemovePowerBlock(main->blocks.front());
        PowerBlock *a = nullptr, *b = nullptr;
        Goto* g = HandMadeLine(a, b);
        c.move(a, b);
        EXPECT_EQ(Segs(g), c.want);
        EXPECT_EQ(g->TestFlags(GotoManual), c.manual);
    }
}

TEST_F(GotoLineTest, FoldingBothEndsLeavesAConnectedLine)
{
    PowerBlock* a = Block("A", 100, 100);
    Goto* g = Connect(a, "Next", Block("B", 600, 150));
    for (Seg s : std::vector<Seg>{{100, 50, 200, 50}, {150, 50, 100, 50}, {150, 80, 150, 50}, {30, 80, 150, 80},
                                  {60, 80, 30, 80}, {0, 80, 60, 80}})
        g->AddSegment(s.fx, s.fy, s.tx, s.ty);
    g->MergeEndSegments();
    EXPECT_EQ(Segs(g), (std::vector<Seg>{{150, 50, 200, 50}, {150, 80, 150, 50}, {30, 80, 150, 80}, {0, 80, 30, 80}}));
}

TEST_F(GotoLineTest, SegmentEdits)
{
    const Seg leadIn{570, 163, 600, 163}, top{426, 163, 570, 163}, leadOut{225, 109, 283, 109}, low{283, 109, 426, 109};
    const std::vector<Seg> routed{leadIn, top, {426, 109, 426, 163}, low, leadOut};
    const char* refusedMove = "Can not move first or last segments in a goto line.";
    const char* refusedJoin = "Segments must be in same direction and aligned before they can be joined.";
    struct Case {
        const char* name;
        std::function<void(Goto*)> edit;
        std::vector<Seg> want;
        const char* message; // status message with a beep, or none
        bool modified;
    };
    const std::vector<Case> cases = {
        {"first refused", [&](Goto* g) { g->MoveSegment(*view, g->segments.front(), 0, 300); }, routed, refusedMove, false},
        {"last refused", [&](Goto* g) { g->MoveSegment(*view, g->segments.back(), 0, 300); }, routed, refusedMove, false},
        {"neighbours follow a moved segment",
         [&](Goto* g) { g->MoveSegment(*view, g->segments[1], 0, 140); },
         {leadIn, {570, 140, 570, 163}, {426, 140, 570, 140}, {426, 109, 426, 140}, low, leadOut}, nullptr, true},
        {"a parallel neighbour gets a connector",
         [&](Goto* g) {
             g->SplitSegment(g->segments[2], 426, 130);
             g->MoveSegment(*view, g->segments[3], 400, 0);
         },
         {leadIn, top, {426, 130, 426, 163}, {400, 130, 426, 130}, {400, 109, 400, 130}, {283, 109, 400, 109}, leadOut},
         nullptr, true},
        {"split off the segment at the projection",
         [&](Goto* g) { g->SplitSegment(g->segments[2], 500, 130); },
         {leadIn, top, {426, 130, 426, 163}, {426, 109, 426, 130}, low, leadOut}, nullptr, true},
        {"join straight",
         [&](Goto* g) {
             g->SplitSegment(g->segments[2], 426, 130);
             g->JoinSegment(*view, g->segments[3]);
         },
         routed, nullptr, true},
        {"join over a zero-length segment",
         [&](Goto* g) {
             g->SplitSegment(g->segments[2], 426, 130);
             g->SplitSegment(g->segments[3], 426, 130);
             ASSERT_TRUE(g->segments[3]->IsEmpty());
             g->JoinSegment(*view, g->segments[4]);
         },
         routed, nullptr, true},
        {"join refused", [&](Goto* g) { g->JoinSegment(*view, g->segments[2]); }, routed, refusedJoin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (!main->blocks.empty())
            main->RemovePowerBlock(main->blocks.front());
        Goto* g = Connect(Block("A", 100, 100), "Next", Block("B", 600, 150));
        view->Rebuild();
        ASSERT_EQ(Segs(g), routed);
        program->ClearModified();
        view->statusMessages.clear();
        c.edit(g);
        EXPECT_EQ(Segs(g), c.want);
        EXPECT_EQ(program->IsModified(), c.modified);
        EXPECT_EQ(g->TestFlags(GotoManual), c.modified);
        if (c.message) {
            ASSERT_EQ(view->statusMessages.size(), 1u);
            EXPECT_EQ(view->statusMessages[0].first, c.message);
            EXPECT_TRUE(view->statusMessages[0].second); // with the beep
        } else {
            EXPECT_TRUE(view->statusMessages.empty());
        }
        for (const Segment* s : g->segments)
            EXPECT_EQ(s->owner, g);
    }
}

TEST_F(GotoLineTest, SegmentArrayInsertsAndFindsByPosition)
{
    Goto* g = Connect(Block("A", 100, 100), "Next", Block("B", 600, 150));
    EXPECT_EQ(g->segments.isA(), 16);
    EXPECT_STREQ(g->segments.nameOf(), "Array");
    Segment* a = g->AddSegment(0, 0, 10, 0);
    Segment* c = g->AddSegment(20, 0, 30, 0);
    Segment* b = g->AddSegment(10, 0, 20, 0, 1);
    EXPECT_EQ(g->IndexOfSegment(a), 0);
    EXPECT_EQ(g->IndexOfSegment(b), 1);
    EXPECT_EQ(g->IndexOfSegment(c), 2);
    program->ClearModified();
    auto* loaded = new Segment(30, 0, 40, 0);
    g->AppendSegment(loaded);
    EXPECT_FALSE(program->IsModified()); // loading marks nothing
    EXPECT_EQ(loaded->owner, g);
    g->RemoveSegment(b);
    EXPECT_TRUE(program->IsModified());
    EXPECT_EQ(g->IndexOfSegment(b), -1);
    delete b;
}

TEST_F(GotoLineTest, HugeCoordinatesNeverOverflow)
{
    PowerBlock* a = Block("A", 100, 100);
    PowerBlock* b = Block("B", 600, 150);
    Goto* g = Connect(a, "Next", b);
    view->Rebuild();
    // A damaged file's hand-made line far off the page, then a move of both blocks.
    g->DeleteSegments();
    g->AddSegment(INT32_MAX - 5, 0, INT32_MAX, 0);
    g->AddSegment(INT32_MIN, 0, INT32_MAX - 5, 0);
    g->SetFlags(GotoManual);
    MoveTogether({{a, 150, 100}, {b, 650, 100}});
    ASSERT_FALSE(g->segments.empty());
    EXPECT_EQ(g->segments.back()->fromX, 275);
}

} // namespace
