// Goto-line geometry on real pages over the real engine, laid out by the designer's page pane:
// leads, stubs, the fixed pattern, hand-made lines kept when blocks move, folded ends, and
// the segment edits of the page panes.
#include <functional>
#include <ostream>

#include "../canvas/pane_routing.h"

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

class GotoLineTest : public PaneRoutingTest {
protected:
    // Moves blocks together, as a drag of a selection does, then lays the page out again.
    void MoveTogether(std::initializer_list<std::tuple<PowerBlock*, int, int>> moves)
    {
        for (auto [b, x, y] : moves)
            b->MoveTo(x, y);
        Rebuild();
    }
    // A forward line A(100,100).Next -> B(600,150), made hand-made by dragging its middle
    // vertical from x 424 to 400.
    Goto* HandMadeLine(PowerBlock*& a, PowerBlock*& b)
    {
        a = Block("A", 100, 100);
        b = Block("B", 600, 150);
        Goto* g = Connect(a, "Next", b);
        Rebuild();
        MoveSegment(g, g->segments[2], 400, 0);
        EXPECT_EQ(Segs(g), (std::vector<Seg>{{565, 163, 600, 163}, {400, 163, 565, 163}, {400, 108, 400, 163},
                                              {283, 108, 400, 108}, {225, 108, 283, 108}}));
        EXPECT_TRUE(g->TestFlags(GotoManual));
        return g;
    }
};

// Announcement blocks at (x, y), as the page pane lays them out: output "Next" at (x + 125, y + 8)
// with half width 48; the icon's left edge and middle at (x, y + 13); the type name sticks out
// 27 units to the left (lead-in 35); the block covers (x - 100, y - 12) to (x + 155, y + 42).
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
         {{225, 108, 291, 108}}},
        {"labelled stub",
         [&] {
             Goto* g = Connect(Block("A", 100, 100), "Next", Block("B", 50, 400));
             g->SetFlags(GotoLabelledStub);
             return g;
         },
         {{225, 108, 291, 108}}},
        // Begin with only "Start" shown: one box of half width 20 centred at (185, 113); the
        // target's entry 24 to the right and 10 lower: lead-out w + 4, lead-in 10, and the
        // fixed pattern runs back below both blocks.
        {"close single output",
         [&] {
             PowerBlock* a = Block("A", 100, 100, 142);
             a->FindGotoBlock("Rotary")->shown = 0;
             return Connect(a, "Start", Block("B", 209, 110));
         },
         {{199, 123, 209, 123}, {199, 161, 199, 123}, {209, 161, 199, 161}, {209, 113, 209, 161},
          {185, 113, 209, 113}}},
        {"forward without Smart Routing",
         [&] { return Connect(Block("A", 100, 100), "Next", Block("B", 600, 150)); },
         {{565, 163, 600, 163}, {424, 163, 565, 163}, {424, 108, 424, 163}, {283, 108, 424, 108},
          {225, 108, 283, 108}}},
        {"backward, start above",
         [&] { return Connect(Block("A", 600, 100), "Next", Block("B", 100, 300)); },
         {{65, 313, 100, 313}, {65, 215, 65, 313}, {783, 215, 65, 215}, {783, 108, 783, 215},
          {725, 108, 783, 108}}},
        {"backward, target above",
         [&] { return Connect(Block("A", 600, 300), "Next", Block("B", 100, 100)); },
         {{65, 113, 100, 113}, {65, 215, 65, 113}, {783, 215, 65, 215}, {783, 308, 783, 215},
          {725, 308, 783, 308}}},
        {"backward, overlapping: below both",
         [&] { return Connect(Block("A", 600, 100), "Next", Block("B", 100, 120)); },
         {{65, 133, 100, 133}, {65, 171, 65, 133}, {783, 171, 65, 171}, {783, 108, 783, 171},
          {725, 108, 783, 108}}},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        RemoveAllBlocks();
        Goto* g = scene.make();
        ASSERT_NE(g, nullptr);
        Rebuild();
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
    Rebuild();
    int labels = 0;
    for (int layer = 0; layer < ObjectChild::LayerCount; ++layer)
        for (DisplayObject* o : pane->Layer(layer))
            if (o->isA() == LineLabelDisplayClass) {
                ++labels;
                EXPECT_EQ(o->model, stub);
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
        // The pane's anchors move with a block exactly when its units meet whole logical
        // units: x by 4, y by 8 here.
        {"both moved together: shifted whole",
         [&](PowerBlock* a, PowerBlock* b) { MoveTogether({{a, 152, 148}, {b, 652, 198}}); },
         {{617, 211, 652, 211}, {452, 211, 617, 211}, {452, 156, 452, 211}, {335, 156, 452, 156},
          {277, 156, 335, 156}},
         true},
        // Moved by different amounts: each end is fitted, so the line still ends at the
        // target's entry point (a whole shift would end 20 units off it).
        {"both moved apart: each end fitted",
         [&](PowerBlock* a, PowerBlock* b) { MoveTogether({{a, 152, 124}, {b, 632, 196}}); },
         {{622, 209, 632, 209}, {622, 163, 622, 209}, {400, 163, 622, 163}, {400, 108, 400, 163},
          {329, 108, 400, 108}, {329, 132, 329, 108}, {277, 132, 329, 132}},
         true},
        {"target across the start: routed anew",
         [&](PowerBlock*, PowerBlock* b) { MoveBlock(b, 100, 300); },
         {{65, 313, 100, 313}, {65, 215, 65, 313}, {283, 215, 65, 215}, {283, 108, 283, 215},
          {225, 108, 283, 108}},
         false},
        {"start alone moved: its end fitted",
         [&](PowerBlock* a, PowerBlock*) { MoveBlock(a, 100, 60); },
         {{565, 163, 600, 163}, {400, 163, 565, 163}, {400, 108, 400, 163}, {277, 108, 400, 108},
          {277, 68, 277, 108}, {225, 68, 277, 68}},
         true},
        {"target alone moved down: its end fitted",
         [&](PowerBlock*, PowerBlock* b) { MoveBlock(b, 600, 200); },
         {{590, 213, 600, 213}, {590, 163, 590, 213}, {400, 163, 590, 163}, {400, 108, 400, 163},
          {283, 108, 400, 108}, {225, 108, 283, 108}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveAllBlocks();
        PowerBlock *a = nullptr, *b = nullptr;
        Goto* g = HandMadeLine(a, b);
        c.move(a, b);
        EXPECT_EQ(Segs(g), c.want);
        EXPECT_EQ(g->TestFlags(GotoManual), c.manual);
    }
}

TEST_F(GotoLineTest, FoldingBothEndsLeavesAConnectedLine)
{
    // A line of the model alone, not yet laid out by the pane.
    PowerBlock* a = Block("A", 100, 100);
    Goto* g = a->AddGoto(Block("B", 600, 150), "Next", 0);
    for (Seg s : std::vector<Seg>{{100, 50, 200, 50}, {150, 50, 100, 50}, {150, 80, 150, 50}, {30, 80, 150, 80},
                                  {60, 80, 30, 80}, {0, 80, 60, 80}})
        g->AddSegment(s.fx, s.fy, s.tx, s.ty);
    g->MergeEndSegments();
    EXPECT_EQ(Segs(g), (std::vector<Seg>{{150, 50, 200, 50}, {150, 80, 150, 50}, {30, 80, 150, 80}, {0, 80, 30, 80}}));
}

TEST_F(GotoLineTest, SegmentEdits)
{
    const Seg leadIn{565, 163, 600, 163}, top{424, 163, 565, 163}, leadOut{225, 108, 283, 108}, low{283, 108, 424, 108};
    const std::vector<Seg> routed{leadIn, top, {424, 108, 424, 163}, low, leadOut};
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
        {"first refused", [&](Goto* g) { MoveSegment(g, g->segments.front(), 0, 300); }, routed, refusedMove, false},
        {"last refused", [&](Goto* g) { MoveSegment(g, g->segments.back(), 0, 300); }, routed, refusedMove, false},
        {"neighbours follow a moved segment",
         [&](Goto* g) { MoveSegment(g, g->segments[1], 0, 140); },
         {leadIn, {565, 140, 565, 163}, {424, 140, 565, 140}, {424, 108, 424, 140}, low, leadOut}, nullptr, true},
        {"a parallel neighbour gets a connector",
         [&](Goto* g) {
             g->SplitSegment(g->segments[2], 424, 130);
             MoveSegment(g, g->segments[3], 400, 0);
         },
         {leadIn, top, {424, 130, 424, 163}, {400, 130, 424, 130}, {400, 108, 400, 130}, {283, 108, 400, 108}, leadOut},
         nullptr, true},
        {"split off the segment at the projection",
         [&](Goto* g) { g->SplitSegment(g->segments[2], 500, 130); },
         {leadIn, top, {424, 130, 424, 163}, {424, 108, 424, 130}, low, leadOut}, nullptr, true},
        {"join straight",
         [&](Goto* g) {
             g->SplitSegment(g->segments[2], 424, 130);
             JoinSegment(g, g->segments[3]);
         },
         routed, nullptr, true},
        {"join over a zero-length segment",
         [&](Goto* g) {
             g->SplitSegment(g->segments[2], 424, 130);
             g->SplitSegment(g->segments[3], 424, 130);
             ASSERT_TRUE(g->segments[3]->IsEmpty());
             JoinSegment(g, g->segments[4]);
         },
         routed, nullptr, true},
        {"join refused", [&](Goto* g) { JoinSegment(g, g->segments[2]); }, routed, refusedJoin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveAllBlocks();
        Goto* g = Connect(Block("A", 100, 100), "Next", Block("B", 600, 150));
        Rebuild();
        ASSERT_EQ(Segs(g), routed);
        program->ClearModified();
        win::test::ClearMessageBeeps();
        c.edit(g);
        EXPECT_EQ(Segs(g), c.want);
        EXPECT_EQ(program->IsModified(), c.modified);
        EXPECT_EQ(g->TestFlags(GotoManual), c.modified);
        if (c.message) {
            EXPECT_EQ(Status(), c.message);
            EXPECT_EQ(win::test::MessageBeeps().size(), 1u); // with the beep
        } else {
            EXPECT_TRUE(win::test::MessageBeeps().empty());
        }
        for (const Segment* s : g->segments)
            EXPECT_EQ(s->owner, g);
    }
}

TEST_F(GotoLineTest, SegmentArrayInsertsAndFindsByPosition)
{
    // A line of the model alone, not yet laid out by the pane.
    Goto* g = Block("A", 100, 100)->AddGoto(Block("B", 600, 150), "Next", 0);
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
    Rebuild();
    // A damaged file's hand-made line far off the page, then a move of both blocks. The pane
    // lets go of the line's segments before they are replaced, as a load does.
    RemoveObjectsOf(g);
    g->DeleteSegments();
    g->AddSegment(INT32_MAX - 5, 0, INT32_MAX, 0);
    g->AddSegment(INT32_MIN, 0, INT32_MAX - 5, 0);
    g->SetFlags(GotoManual);
    AddObjectsOf(g);
    MoveTogether({{a, 152, 100}, {b, 652, 100}});
    ASSERT_FALSE(g->segments.empty());
    EXPECT_EQ(g->segments.back()->fromX, 277);
}

} // namespace
