// The goto-line router: its pieces (budget, steps, estimate, ordering, the cheapest paths
// per point, storage, debugging text), and searched scenes, ESC and messages during a search,
// and a property test over generated pages, all routed by the designer's page pane with
// "Smart Routing" on.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include <screenshots.h>
#include <win/testing.h>

#include "../canvas/pane_routing.h"
#include "canvas/displayobjects.h"
#include "canvas/drawutil.h"
#include "model/router.h"

namespace {

// A window of the test's own beside the designer: the router's pump hands it its paint
// messages, so what it does when painted happens in the middle of a search.
struct Probe {
    std::function<void()> onPaint;
    int paints = 0;
    std::vector<std::string> log;
};
Probe* g_probe = nullptr;

LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        if (g_probe) {
            ++g_probe->paints;
            if (g_probe->onPaint) {
                auto f = std::move(g_probe->onPaint);
                f();
            }
        }
        return 0;
    }
    if (m == WM_TIMER && g_probe) {
        g_probe->log.push_back(RouterIsSearching() ? "timer during search" : "timer after search");
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

// The designer's status line, watched: the router sets its text before the poll at the
// search's first step and extends it after every poll, so the line is painted at each poll
// of the search from the first step on; the count of those paints says which poll it is.
WNDPROC g_statusProc = nullptr;
std::function<void(int)> g_onStatusPaint;
int g_statusPaints = 0;

LRESULT CALLBACK StatusProbeProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    const LRESULT result = CallWindowProc(g_statusProc, h, m, wp, lp);
    if (m == WM_PAINT && g_onStatusPaint)
        g_onStatusPaint(++g_statusPaints);
    return result;
}

class RouterTest : public PaneRoutingTest {
protected:
    void SetUp() override
    {
        PaneRoutingTest::SetUp();
        SetSmartRouting(true);
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = ProbeProc;
            wc.lpszClassName = "RouterProbe";
            registered = RegisterClass(&wc) != 0;
        }
        probeWindow = CreateWindowEx(0, "RouterProbe", "Probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                     nullptr, nullptr);
        ASSERT_NE(probeWindow, nullptr);
        ShowWindow(probeWindow, SW_SHOW);
        win::test::ProcessEvents();
        g_probe = &probe;
        win::test::ClearMessageBoxes();
    }
    void TearDown() override
    {
        if (g_statusProc) {
            SetWindowLongPtr(Frame()->GetStatusLine()->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_statusProc));
            g_statusProc = nullptr;
        }
        g_onStatusPaint = nullptr;
        g_probe = nullptr;
        DestroyWindow(probeWindow);
        FreeRouterBlocks();
        SetRouterBlockLimit(NoRouterBlockLimit);
        PaneRoutingTest::TearDown();
    }
    // A path from start to goal round a target rectangle, and one step of it.
    Path* First(int sx, int sy, int gx, int gy, RECT target = {100, -20, 300, 20}, Goto* g = nullptr)
    {
        return new Path(View(), g, sx, sy, gx, gy, target);
    }
    Path* Step(Path* from, int x, int y, int direction, bool keepId = false)
    {
        Path* p = new Path(*from, keepId);
        EXPECT_TRUE(p->Extend(x, y, direction));
        return p;
    }
    // The goto's objects made afresh by the pane, as for a line just drawn; true when the
    // router searched for it (its pump ran).
    bool RecreateSearching(Goto* g)
    {
        probe.paints = 0;
        InvalidateRect(probeWindow, nullptr, FALSE);
        RemoveObjectsOf(g);
        AddObjectsOf(g);
        const bool searched = probe.paints > 0;
        ValidateRect(probeWindow, nullptr);
        return searched;
    }
    bool MainWindowEnabled() const { return IsWindowEnabled(Frame()->GetHandle()) != 0; }
    // Runs `action` at the status line's paints from now on, with their count.
    void AtStatusPaints(std::function<void(int)> action)
    {
        win::test::ProcessEvents();
        HWND line = Frame()->GetStatusLine()->GetHandle();
        g_statusProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(line, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusProbeProc)));
        g_statusPaints = 0;
        g_onStatusPaint = std::move(action);
    }
    // The line is whole: it leaves its output box's anchor and ends at its target's entry,
    // each segment straight across or down and starting where the one before it ends.
    void ExpectWhole(Goto* g)
    {
        PowerBlock* from = g->StartBlock();
        ASSERT_NE(from, nullptr);
        const std::string name = from->name + "." + g->outputName;
        std::int32_t sx, sy, w, tx = 0, ty = 0, l1 = 0, l2 = 0;
        View().GetOutputBoxAnchor(from, g->outputName.c_str(), sx, sy, w);
        View().GetBlockAnchor(g->target, tx, ty, l1, l2);
        const auto& s = g->segments;
        ASSERT_FALSE(s.empty()) << name;
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_TRUE(s[i]->fromX == s[i]->toX || s[i]->fromY == s[i]->toY) << name << " segment " << i;
            if (i + 1 < s.size()) {
                EXPECT_TRUE(s[i]->fromX == s[i + 1]->toX && s[i]->fromY == s[i + 1]->toY) << name << " breaks at " << i;
            }
        }
        EXPECT_EQ(s.back()->fromX, sx) << name;
        EXPECT_EQ(s.back()->fromY, sy) << name;
        EXPECT_EQ(s.front()->toX, tx) << name;
        EXPECT_EQ(s.front()->toY, ty) << name;
    }
    // The texts of the message boxes shown, and their icons.
    static std::vector<std::string> Messages() { return win::test::MessageBoxTexts(); }

    // A line from A to a target B shut in by a closed ring of End blocks (no outputs)
    // whose icon boxes lie edge to edge: the search uses its whole budget.
    Goto* EnclosedLine()
    {
        PowerBlock* b = Block("B", 800, 300);
        int n = 0;
        auto wall = [&](int x0, int y0, int dx, int dy, int count) {
            for (int i = 0; i < count; ++i)
                Block(("R" + std::to_string(n++)).c_str(), x0 + i * dx, y0 + i * dy, 396);
        };
        wall(700, 240, 50, 0, 5);
        wall(700, 360, 50, 0, 5);
        wall(700, 265, 0, 25, 4);
        wall(900, 265, 0, 25, 4);
        return Connect(Block("A", 100, 300), "Next", b);
    }

    HWND probeWindow = nullptr;
    Probe probe;
};

// Everything a display object of a block (its name, icon and type boxes), output box or fan
// covers, in units widened as a move's rectangle is, meets the segment?
bool MeetsBlocks(EditChild* pane, PaneGotoView& view, const Segment* s)
{
    RECT u{std::min(s->fromX, s->toX), std::min(s->fromY, s->toY), std::max(s->fromX, s->toX),
           std::max(s->fromY, s->toY)};
    if (s->fromY == s->toY)
        u.top -= 2, u.bottom += 2;
    else
        u.left -= 2, u.right += 2;
    RECT r;
    view.UnitsToLogical(u.left, u.top, r.left, r.top);
    view.UnitsToLogical(u.right, u.bottom, r.right, r.bottom);
    for (int layer = 0; layer < ObjectChild::LayerCount; ++layer)
        for (DisplayObject* o : pane->Layer(layer))
            if ((o->isA() == BlockDisplayClass || o->isA() == OutputBoxDisplayClass || o->isA() == BranchDisplayClass) &&
                o->IntersectsRect(r))
                return true;
    return false;
}

// The page window as the designer shows the routes, saved under the build's screenshots to
// look at.
void SaveScenePng(UIMDIFrame* frame, const std::string& name)
{
    win::test::ProcessEvents();
    EXPECT_TRUE(win::test::SaveWindowPng(frame->ActivePageWindow()->GetHandle(),
                                         quill::testing::ScreenshotPath("router/" + name + ".png")));
}

int Bends(const Goto* g)
{
    int bends = 0;
    for (std::size_t i = 1; i < g->segments.size(); ++i)
        bends += (g->segments[i]->fromX == g->segments[i]->toX) != (g->segments[i - 1]->fromX == g->segments[i - 1]->toX);
    return bends;
}

TEST_F(RouterTest, BudgetGrowsWithDistanceBetweenItsBounds)
{
    const int cases[][3] = {{100, 0, 250}, {200, 0, 400}, {150, 50, 400}, {2000, 0, 1000}, {-300, 250, 1000}, {0, 0, 250}};
    for (const auto& c : cases)
        EXPECT_EQ(RouteBudget(0, 0, c[0], c[1]), c[2]) << c[0] << "," << c[1];
    EXPECT_EQ(RouteBudget(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 1000);
}

TEST_F(RouterTest, StepsShrinkNearTheGoalAndSnapOntoIt)
{
    struct Offer {
        int d, x, y;
        bool operator==(const Offer&) const = default;
    };
    struct Case {
        int sx, sy, gx, gy, last;
        std::vector<Offer> want;
    };
    const std::vector<Case> cases = {
        {0, 0, 100, 0, 0, {{8, 0, -6}, {2, 0, 6}, {1, 12, 0}, {4, -12, 0}}},
        {0, 0, 2000, 0, 0, {{8, 0, -6}, {2, 0, 6}, {1, 40, 0}, {4, -40, 0}}},
        {0, 0, 2000, 1000, 0, {{8, 0, -20}, {2, 0, 20}, {1, 40, 0}, {4, -40, 0}}},
        {90, 96, 100, 100, 0, {{8, 90, 90}, {2, 90, 100}, {1, 100, 96}, {4, 78, 96}}},
        // Never straight back: the opposite of the last move is skipped.
        {0, 0, 100, 0, 1, {{8, 0, -6}, {2, 0, 6}, {1, 12, 0}}},
        {0, 0, 100, 0, 4, {{8, 0, -6}, {2, 0, 6}, {4, -12, 0}}},
        {0, 0, 100, 0, 8, {{8, 0, -6}, {1, 12, 0}, {4, -12, 0}}},
        {0, 0, 100, 0, 2, {{2, 0, 6}, {1, 12, 0}, {4, -12, 0}}},
    };
    for (const Case& c : cases) {
        Path* p = First(c.sx, c.sy, c.gx, c.gy);
        std::vector<Offer> got;
        std::int32_t x, y;
        while (int d = p->NextStep(x, y, c.last))
            got.push_back({d, x, y});
        EXPECT_EQ(got, c.want) << c.sx << "," << c.sy << " to " << c.gx << "," << c.gy << " after " << c.last;
        EXPECT_EQ(p->NextStep(x, y, c.last), 0);
        FreeRouterBlocks();
    }
}

TEST_F(RouterTest, EstimateOfWhatRemains)
{
    // Goal (100, 0); the target (100, -20, 300, 20) enlarged to (96, -24, 304, 24).
    struct Case {
        int sx, sy, x, y, d;
        std::int64_t want;
    };
    const Case cases[] = {
        {0, 0, 50, 0, 1, 50},        {0, 10, 50, 10, 1, 110},   {0, 10, 150, 10, 1, 298},
        {150, 0, 150, 10, 2, 248},   {100, -30, 100, -10, 2, 10}, {100, 30, 100, 10, 8, 10},
        {100, 30, 100, -10, 8, 60},  {50, 30, 50, 10, 8, 110},  {80, 5, 50, 5, 4, 155},
        {200, 0, 150, 0, 4, 198},    {0, 30, 0, 50, 2, 250},
    };
    for (const Case& c : cases) {
        Path* p = Step(First(c.sx, c.sy, 100, 0), c.x, c.y, c.d);
        EXPECT_EQ(p->Heuristic(), c.want) << c.x << "," << c.y << " d" << c.d;
        EXPECT_EQ(p->estimate, c.want);
        FreeRouterBlocks();
    }
    EXPECT_EQ(First(0, 0, 100, 0)->Heuristic(), 100);
}

TEST_F(RouterTest, OrderingByCostThenDistanceThenId)
{
    Path* first = First(0, 0, 100, 0);
    Path* near = Step(first, 60, 0, 1);
    Path* far = Step(first, 50, 0, 1);
    auto set = [](Path* p, std::int64_t cost, std::int32_t id) {
        p->cost = cost;
        p->id = id;
    };
    set(near, 100, 7);
    set(far, 101, 2);
    EXPECT_TRUE(near->isLessThan(*far));
    EXPECT_FALSE(far->isLessThan(*near));
    set(far, 100, 2);
    EXPECT_TRUE(near->isLessThan(*far)); // equal cost: nearer the goal first
    Path* twin = Step(first, 60, 0, 1);
    set(twin, 100, 9);
    EXPECT_TRUE(near->isLessThan(*twin)); // equal distance: smaller id first
    set(twin, 100, 7);
    EXPECT_FALSE(near->isLessThan(*twin));
    EXPECT_FALSE(twin->isLessThan(*near));
}

TEST_F(RouterTest, TheCheapestPathsPerPointAreKept)
{
    Path* first = First(0, 0, 100, 0);
    OpenSet open;
    PathPointerList points;
    auto at = [&](std::int64_t cost) {
        Path* p = Step(first, 40, 0, 1, true);
        p->cost = cost;
        return p;
    };
    auto listed = [&](Path* p) {
        std::vector<Path*> out;
        if (PathPointer* ptr = points.FindPointer(p))
            for (Path* q = ptr->first; q; q = q->nextAtPoint)
                out.push_back(q);
        return out;
    };
    Path* a = at(100);
    points.AddPath(open, a);
    Path* b = at(100); // equal cost, distance and id: both kept
    points.AddPath(open, b);
    EXPECT_EQ(open.size(), 2u);
    EXPECT_EQ(listed(a), (std::vector<Path*>{a, b}));
    Path* c = at(90); // cheaper: evicts both
    points.AddPath(open, c);
    EXPECT_EQ(open.size(), 1u);
    EXPECT_EQ(listed(c), std::vector<Path*>{c});
    Path* d = at(95); // dearer: dropped
    points.AddPath(open, d);
    EXPECT_EQ(open.size(), 1u);
    EXPECT_EQ(*open.begin(), c);
    points.UnregisterPath(c);
    EXPECT_TRUE(listed(c).empty());
    points.UnregisterPath(c); // twice: nothing left to take
    EXPECT_EQ(open.size(), 1u);
}

TEST_F(RouterTest, PathThatCouldNotBeRegisteredCanBeUnregistered)
{
    Path* first = First(0, 0, 100, 0);
    Path* p = Step(first, 12, 0, 1);
    // The chain's only block is full and no second one can be had.
    SetRouterBlockLimit(1);
    for (std::size_t n : {512, 8})
        while (RouterStorage()->Allocate(n)) {
        }
    win::test::ClearMessageBoxes();
    PathPointerList points;
    points.RegisterPath(p);
    EXPECT_EQ(points.FindPointer(p), nullptr);
    points.UnregisterPath(p);
    ASSERT_EQ(Messages(), std::vector<std::string>{"Error allocating memory."});
    EXPECT_EQ(win::test::MessageBoxes()[0].type & 0xF0u, UINT(MB_ICONEXCLAMATION));
}

TEST_F(RouterTest, StorageChainsBlocksRefusesOversizeRequestsAndResets)
{
    auto* chain = new OBJECT_BLOCK;
    EXPECT_EQ(chain->capacity, 0x7FFFu);
    EXPECT_EQ(chain->last, chain);
    auto* p = static_cast<unsigned char*>(chain->Allocate(100));
    ASSERT_NE(p, nullptr);
    const auto* header = reinterpret_cast<const std::uint32_t*>(p - 8);
    EXPECT_EQ(header[0], 100u);
    EXPECT_EQ(header[1], 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(chain->used, 112u);
    chain->Reset();
    // 32 entries of 1000 bytes fill a block; the 33rd starts the next.
    for (int i = 0; i < 32; ++i)
        ASSERT_NE(chain->Allocate(1000), nullptr);
    EXPECT_EQ(chain->BlockCount(), 1u);
    void* chained = chain->Allocate(1000);
    EXPECT_EQ(chain->BlockCount(), 2u);
    EXPECT_EQ(chained, chain->next->Data() + 8);
    EXPECT_EQ(chain->last, chain->next);
    // Larger than a block holds: refused instead of written past the block.
    EXPECT_EQ(chain->Allocate(0x7FFF), nullptr);
    EXPECT_EQ(chain->Allocate(40000), nullptr);
    EXPECT_EQ(chain->BlockCount(), 2u);
    EXPECT_NE(chain->Allocate(0x7FFF - 16), nullptr); // the most a fresh block takes
    EXPECT_EQ(chain->BlockCount(), 3u);
    chain->Reset();
    EXPECT_EQ(chain->BlockCount(), 1u);
    EXPECT_EQ(chain->used, 0u);
    EXPECT_EQ(chain->last, chain);
    delete chain;
}

TEST_F(RouterTest, DebuggingText)
{
    Path* first = First(0, 0, 100, 0);
    Path* p = Step(Step(first, 12, 0, 1), 12, -6, 8);
    EXPECT_EQ(p->isA(), 364);
    EXPECT_STREQ(p->nameOf(), "QPFOBJECT");
    std::ostringstream text;
    p->printOn(text);
    EXPECT_EQ(text.str(), "Value: 262 PB Intersect: 0 Goto Intersect: 0 Parallels: 0 Turns:1 Distance: 18 ID: 3"
                          " Up to (12, -6) Right to (12, 0) Start (0, 0)");
}

TEST_F(RouterTest, CollinearNodesAreDropped)
{
    Path* p = First(0, 0, 100, 0);
    for (auto [x, y, d] : {std::tuple{12, 0, 1}, {24, 0, 1}, {24, 6, 2}, {24, 12, 2}, {36, 12, 1}})
        p = Step(p, x, y, d);
    p->DropCollinearNodes();
    std::vector<std::pair<int, int>> nodes;
    for (const PathSeg* n = p->newest; n; n = n->older)
        nodes.push_back({n->x, n->y});
    EXPECT_EQ(nodes, (std::vector<std::pair<int, int>>{{36, 12}, {24, 12}, {24, 0}}));
    EXPECT_EQ(p->nodeCount, 3);
}

// A move along a goto's segment: beside a goto to another target it costs 150; beside one
// to the same target it snaps onto that segment's end instead.
TEST_F(RouterTest, MovesBesideGotosCostOrSnap)
{
    PowerBlock* x = Block("X", 100, 491); // "Next" at (225, 500)
    PowerBlock* y = Block("Y", 800, 487); // entry (800, 500)
    PowerBlock* w = Block("W", 100, 700);
    PowerBlock* z = Block("Z", 800, 700);
    SetSmartRouting(false);
    Goto* line = Connect(x, "Next", y);
    Goto* other = Connect(w, "Next", z);
    Goto* same = Connect(w, "Key Pressed", y);
    Rebuild();
    ASSERT_EQ(line->segments[1]->toX, 765); // the run (524, 500) -> (765, 500)
    for (Goto* g : {other, same}) {
        SCOPED_TRACE(g == same ? "same target" : "other target");
        RemoveObjectsOf(g);
        Path* first = First(300, 500, 900, 500, RECT{700, 470, 956, 521}, g);
        Path* p = Step(first, 312, 500, 1);  // inside one cell of the pane's grid
        if (g == same) {
            // Onto the end of the run it met, (283, 500) -> (524, 500); the runs it then
            // lies on lead into the same block and cost nothing.
            EXPECT_EQ(p->newest->x, 524);
            EXPECT_EQ(p->parallels, 0);
            EXPECT_EQ(p->crossings, 0);
            EXPECT_EQ(p->length, 224);
        } else {
            EXPECT_EQ(p->newest->x, 312);
            EXPECT_EQ(p->parallels, 1);
            EXPECT_EQ(p->cost, 150 + 12 + p->estimate);
        }
        FreeRouterBlocks();
    }
}

TEST_F(RouterTest, SearchedScenes)
{
    struct Scene {
        const char* name;
        std::function<Goto*()> make;
        bool found;
        int bends;
    };
    const std::vector<Scene> scenes = {
        {"round a block",
         [&] {
             Block("C", 500, 100);
             return Connect(Block("A", 100, 100), "Next", Block("B", 900, 100));
         },
         true, 4},
        // The start inside a U of End blocks that opens away from the target, its closed
        // side two icons thick: the line leaves through the open side and goes round.
        {"out of a U",
         [&] {
             int n = 0;
             auto wall = [&](int x0, int y0, int dx, int dy, int count) {
                 for (int i = 0; i < count; ++i)
                     Block(("U" + std::to_string(n++)).c_str(), x0 + i * dx, y0 + i * dy, 396);
             };
             wall(520, 260, 0, 25, 5);
             wall(570, 260, 0, 25, 5);
             wall(420, 260, 50, 0, 2);
             wall(420, 360, 50, 0, 2);
             return Connect(Block("A", 300, 300), "Next", Block("B", 1000, 300));
         },
         true, 6},
        {"straight", [&] { return Connect(Block("A", 100, 100), "Next", Block("B", 900, 100)); }, true, 2},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        RemoveAllBlocks();
        Goto* g = scene.make();
        Rebuild();
        const RouteStats stats = LastRouteStats();
        EXPECT_EQ(stats.found, scene.found);
        EXPECT_EQ(stats.hits, 0);
        EXPECT_LE(stats.expansions, stats.budget + 1);
        EXPECT_EQ(Bends(g), scene.bends);
        ExpectWhole(g);
        for (std::size_t i = 1; i + 1 < g->segments.size(); ++i)
            EXPECT_FALSE(MeetsBlocks(pane, View(), g->segments[i])) << i;
        EXPECT_EQ(RouterStorage(), nullptr);
        EXPECT_EQ(Status(), "");
        EXPECT_TRUE(MainWindowEnabled());
        std::string file = scene.name;
        std::replace(file.begin(), file.end(), ' ', '-');
        SaveScenePng(Frame(), file);
    }
}

TEST_F(RouterTest, LineSnapsOntoAGotoToTheSameTarget)
{
    PowerBlock* b = Block("B", 900, 300);
    Goto* upper = Connect(Block("A1", 100, 100), "Next", b);
    Rebuild();
    Goto* lower = Connect(Block("A2", 100, 200), "Next", b);
    Recreate(lower);
    EXPECT_TRUE(LastRouteStats().found);
    EXPECT_EQ(LastRouteStats().parallels, 0);
    ExpectWhole(lower);
    // The lower line joins the upper one at one of its bends.
    bool joined = false;
    for (const Segment* s : lower->segments)
        for (const Segment* t : upper->segments)
            if (t != upper->segments.front() && s->toX == t->toX && s->toY == t->toY && s != lower->segments.front())
                joined = true;
    EXPECT_TRUE(joined);
    SaveScenePng(Frame(), "snap-onto-same-target");
}

TEST_F(RouterTest, EnclosedTargetFallsBackWithinTheBudget)
{
    Goto* g = EnclosedLine();
    Rebuild();
    const RouteStats stats = LastRouteStats();
    EXPECT_FALSE(stats.found);
    EXPECT_EQ(stats.expansions, stats.budget + 1);
    EXPECT_EQ(RouterStorage(), nullptr);
    std::vector<std::tuple<int, int, int, int>> searched;
    for (const Segment* s : g->segments)
        searched.push_back({s->fromX, s->fromY, s->toX, s->toY});
    SetSmartRouting(false);
    g->MarkForRouting();
    Recreate(g);
    std::vector<std::tuple<int, int, int, int>> fixed;
    for (const Segment* s : g->segments)
        fixed.push_back({s->fromX, s->fromY, s->toX, s->toY});
    EXPECT_EQ(searched, fixed); // the fixed pattern
    SaveScenePng(Frame(), "enclosed-target");
}

TEST_F(RouterTest, SceneRoutedTwiceGivesIdenticalLines)
{
    std::mt19937 random(7);
    std::vector<PowerBlock*> blocks;
    for (int i = 0; i < 12; ++i)
        blocks.push_back(Block(("B" + std::to_string(i)).c_str(), int(random() % 40) * 34, int(random() % 30) * 17));
    for (int i = 0; i < 12; ++i)
        Connect(blocks[i], "Next", blocks[(i * 5 + 3) % 12]);
    auto snapshot = [&] {
        std::vector<std::int32_t> all;
        for (PowerBlock* b : page->blocks)
            for (Goto* g : b->gotos)
                for (Segment* s : g->segments)
                    all.insert(all.end(), {s->fromX, s->fromY, s->toX, s->toY});
        return all;
    };
    Rebuild();
    const auto once = snapshot();
    Rebuild();
    EXPECT_EQ(snapshot(), once);
    SaveScenePng(Frame(), "twelve-blocks");
}

TEST_F(RouterTest, SearchFailsCleanlyWhenMemoryRunsOut)
{
    PowerBlock* b = Block("B", 900, 100);
    Block("C", 500, 100);
    Goto* g = Connect(Block("A", 100, 100), "Next", b);
    SetRouterBlockLimit(0); // not even the first block
    win::test::ClearMessageBoxes();
    Rebuild();
    EXPECT_TRUE(LastRouteStats().outOfMemory);
    EXPECT_EQ(RouterStorage(), nullptr);
    EXPECT_EQ(g->segments.size(), 5u); // the fixed pattern
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error allocating memory."});
}

TEST_F(RouterTest, ExtendingWithoutMemoryFails)
{
    Path* p = new Path(*First(0, 0, 100, 0), false);
    SetRouterBlockLimit(1);
    for (std::size_t n : {512, 8})
        while (RouterStorage()->Allocate(n)) {
        }
    win::test::ClearMessageBoxes();
    EXPECT_FALSE(p->Extend(12, 0, 1));
    EXPECT_EQ(p->nodeCount, 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Error allocating memory.",
                                                    "Out of memory while routing goto.  Goto line may be drawn incompletely."}));
}

// ---- the real pump -------------------------------------------------------------------------

// The pump polls before the search and then every 201 steps: the probe, painted at a poll,
// acts in the middle of the search.
using RouterPumpTest = RouterTest;

TEST_F(RouterPumpTest, EscapeTypedMidSearchFallsBackToTheFixedPattern)
{
    Goto* g = EnclosedLine();
    // Polls: before the search, at its step 1 and at step 202, where ESC is typed.
    std::string statusAtPoll;
    bool enabledDuringSearch = true;
    AtStatusPaints([&](int paint) {
        if (paint != 2)
            return;
        statusAtPoll = Status();
        enabledDuringSearch = MainWindowEnabled();
        win::test::Key(probeWindow, VK_ESCAPE);
    });
    Rebuild();
    EXPECT_TRUE(LastRouteStats().escaped);
    EXPECT_EQ(LastRouteStats().expansions, 201);
    EXPECT_EQ(statusAtPoll, "Routing goto lines..");
    EXPECT_FALSE(enabledDuringSearch);
    EXPECT_EQ(g->segments.size(), 5u);
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(MainWindowEnabled());
    EXPECT_EQ(RouterStorage(), nullptr);
}

// A repaint that lays out another line, at the poll before the search (1) and within it (2).
class RouterPumpPaintTest : public RouterPumpTest, public ::testing::WithParamInterface<int> {};

TEST_P(RouterPumpPaintTest, MessagesDuringASearchWaitExceptPainting)
{
    PowerBlock* b = Block("B", 900, 100);
    Block("C", 500, 100);
    Goto* g = Connect(Block("A", 100, 100), "Next", b);
    Goto* other = Connect(Block("D", 100, 400), "Next", Block("E", 900, 450));
    Rebuild();
    std::vector<std::tuple<int, int, int, int>> painted;
    bool enabledDuringSearch = true;
    // A pane repaint that lays out another line.
    std::function<void()> work = [&] {
        probe.log.push_back("paint");
        enabledDuringSearch = MainWindowEnabled();
        other->MarkForRouting();
        Recreate(other);
        for (const Segment* s : other->segments)
            painted.push_back({s->fromX, s->fromY, s->toX, s->toY});
    };
    if (GetParam() == 1) {
        probe.onPaint = work;
        InvalidateRect(probeWindow, nullptr, FALSE);
    } else {
        AtStatusPaints([&](int paint) {
            if (paint == 1)
                work();
        });
    }
    PostMessage(probeWindow, WM_TIMER, 1, 0);  // a timer tick
    g->MarkForRouting();
    Recreate(g);
    EXPECT_TRUE(LastRouteStats().found);
    EXPECT_EQ(probe.log, std::vector<std::string>{"paint"});
    // The main window was off during the search and is on again.
    EXPECT_FALSE(enabledDuringSearch);
    EXPECT_TRUE(MainWindowEnabled());
    win::test::ProcessEvents();
    EXPECT_EQ(probe.log, (std::vector<std::string>{"paint", "timer after search"}));
    // The line laid out during the search took the fixed pattern: it did not search.
    SetSmartRouting(false);
    other->MarkForRouting();
    Recreate(other);
    std::vector<std::tuple<int, int, int, int>> fixed;
    for (const Segment* s : other->segments)
        fixed.push_back({s->fromX, s->fromY, s->toX, s->toY});
    EXPECT_EQ(painted, fixed);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndWithin, RouterPumpPaintTest, ::testing::Values(1, 2));

TEST_F(RouterPumpTest, PumpDropsInputKeepsPostedMessagesAndPassesQuit)
{
    win::test::ProcessEvents();
    EXPECT_TRUE(PumpMessagesUntilEscape()); // empty queue
    win::test::Key(probeWindow, VK_ESCAPE);
    win::test::Key(probeWindow, VK_ESCAPE);
    win::test::Key(probeWindow, 'A', 0, "a");
    PostMessage(probeWindow, WM_TIMER, 1, 0);
    EXPECT_FALSE(PumpMessagesUntilEscape());
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    PostQuitMessage(3);
    EXPECT_FALSE(PumpMessagesUntilEscape());
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)); // still there for the main loop
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

// ---- the property test ---------------------------------------------------------------------

TEST_F(RouterTest, GeneratedPagesKeepEveryLineWhole)
{
    const int types[] = {393, 394, 395, 406, 410, 397};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        RemoveAllBlocks();
        std::vector<PowerBlock*> blocks;
        const int count = 6 + pick(6);
        for (int i = 0; i < count; ++i)
            blocks.push_back(Block(("P" + std::to_string(i)).c_str(), pick(40) * 34, pick(40) * 17, types[pick(6)]));
        for (PowerBlock* from : blocks)
            for (GotoBlock* box : from->gotoBlocks)
                if (pick(3) != 0) {
                    Goto* g = from->AddGoto(blocks[std::size_t(pick(count))], box->outputName.c_str(), 0);
                    if (g && pick(6) == 0)
                        g->SetFlags(pick(2) ? GotoStub : GotoLabelledStub);
                }

        // Checks every line after each change, the searches as they happen.
        bool failed = false;
        auto checkSearch = [&] {
            const RouteStats& st = LastRouteStats();
            EXPECT_LE(st.expansions, st.budget + 1);
            EXPECT_EQ(RouterStorage(), nullptr);
        };
        auto checkAll = [&] {
            for (PowerBlock* b : page->blocks)
                for (Goto* g : b->gotos) {
                    std::int32_t sx, sy, w;
                    View().GetOutputBoxAnchor(b, g->outputName.c_str(), sx, sy, w);
                    const auto& s = g->segments;
                    if (!b->IsOutputShown(g->outputName.c_str())) {
                        EXPECT_TRUE(s.empty());
                        continue;
                    }
                    ASSERT_FALSE(s.empty()) << b->name << "." << g->outputName;
                    EXPECT_FALSE(g->NeedsRouting());
                    if (g->TestFlags(GotoStub | GotoLabelledStub)) {
                        ASSERT_EQ(s.size(), 1u);
                        EXPECT_EQ(s[0]->fromX, sx);
                        EXPECT_EQ(s[0]->fromY, sy);
                        EXPECT_EQ(s[0]->toY, sy);
                        EXPECT_EQ(s[0]->toX, sx + w + 18);
                    } else {
                        ExpectWhole(g);
                        if (!g->TestFlags(GotoManual)) {
                            EXPECT_EQ(s.front()->fromY, s.front()->toY); // the lead-in
                            EXPECT_EQ(s.back()->fromY, s.back()->toY);   // the lead-out
                            EXPECT_LT(s.back()->fromX, s.back()->toX);
                        }
                    }
                    if (HasFailure())
                        failed = true;
                }
        };
        // Every line routed alone, as the pane re-creates it, checking its search.
        auto rerouteAll = [&] {
            for (PowerBlock* b : page->blocks)
                for (Goto* g : b->gotos) {
                    if (!g->NeedsRouting())
                        continue;
                    if (!RecreateSearching(g))
                        continue;
                    checkSearch();
                    if (LastRouteStats().found && LastRouteStats().hits == 0) {
                        for (std::size_t i = 1; i + 1 < g->segments.size(); ++i)
                            EXPECT_FALSE(MeetsBlocks(pane, View(), g->segments[i])) << g->outputName << " segment " << i;
                    }
                }
        };
        // The lines were laid out as they were made; each again alone, with the rest present.
        for (PowerBlock* b : page->blocks)
            page->RerouteGotosOf(b);
        rerouteAll();
        checkAll();
        for (int step = 0; step < 25 && !failed; ++step) {
            PowerBlock* b = blocks[std::size_t(pick(count))];
            std::vector<Goto*> lines(b->gotos.begin(), b->gotos.end());
            Goto* g = lines.empty() ? nullptr : lines[std::size_t(pick(int(lines.size())))];
            switch (pick(5)) {
            case 0:
            case 1:
                RemoveObjectsOf(b);
                b->MoveTo(pick(40) * 34, pick(40) * 17);
                AddObjectsOf(b);
                break;
            case 2:
                if (g && g->segments.size() > 2) {
                    Segment* s = g->segments[std::size_t(1 + pick(int(g->segments.size()) - 2))];
                    RemoveObjectsOf(g);
                    MoveSegment(g, s, s->fromX + pick(81) - 40, s->fromY + pick(41) - 20);
                    AddObjectsOf(g);
                }
                break;
            case 3:
                // The panes edit no stub's segments.
                if (g && !g->segments.empty() && !g->TestFlags(GotoStub | GotoLabelledStub)) {
                    Segment* s = g->segments[std::size_t(pick(int(g->segments.size())))];
                    RemoveObjectsOf(g);
                    if (pick(2))
                        g->SplitSegment(s, s->fromX + pick(50), s->fromY + pick(50));
                    else
                        JoinSegment(g, s);
                    AddObjectsOf(g);
                }
                break;
            default:
                if (g) {
                    g->flags ^= (pick(2) ? GotoStub : GotoLabelledStub);
                    g->MarkForRouting();
                }
                break;
            }
            rerouteAll();
            checkAll();
        }
        if (failed)
            break;
    }
}

} // namespace
