// The goto-line router: its pieces (budget, steps, estimate, ordering, the cheapest paths
// per point, storage, debugging text), searched scenes on real pages, ESC and messages
// during a search through the canvas's real pump, and a property test over generated pages.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include <win/testing.h>

#include "canvas/drawutil.h"
#include "model/router.h"
#include "model_fixture.h"
#include "page_view.h"

namespace {

class RouterTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        view = std::make_unique<TestPageView>(main);
        view->options = SmartRoutingOption;
    }
    void TearDown() override
    {
        FreeRouterBlocks();
        SetRouterBlockLimit(NoRouterBlockLimit);
        view.reset();
        ModelTest::TearDown();
    }
    PowerBlock* Block(const char* name, int x, int y, int type = 393) { return AddBlock(main, type, name, x, y); }
    Goto* Connect(PowerBlock* from, const char* output, PowerBlock* to)
    {
        Goto* g = from->AddGoto(to, output, 0);
        EXPECT_NE(g, nullptr);
        return g;
    }
    // A path from start to goal round a target rectangle, and one step of it.
    Path* First(int sx, int sy, int gx, int gy, RECT target = {100, -20, 300, 20}, Goto* g = nullptr)
    {
        return new Path(*view, g, sx, sy, gx, gy, target);
    }
    Path* Step(Path* from, int x, int y, int direction, bool keepId = false)
    {
        Path* p = new Path(*from, keepId);
        EXPECT_TRUE(p->Extend(x, y, direction));
        return p;
    }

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

    std::unique_ptr<TestPageView> view;
};

// Everything a display object of a block, output box or fan covers, in units widened as a
// move's rectangle is, meets the segment?
bool MeetsBlocks(TestPageView& view, const Segment* s)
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
    for (const auto& o : view.Objects())
        if ((o->classId == BlockDisplayClass || o->classId == OutputBoxDisplayClass ||
             o->classId == BranchDisplayClass) &&
            TestPageView::Meets(*o, r))
            return true;
    return false;
}

// Draws what the view holds into a window and saves it as a PNG under the build folder,
// so a reviewer can look at the routes: block boxes grey, output boxes blue, lines black.
TestPageView* g_drawn = nullptr;

LRESULT CALLBACK SceneProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m != WM_PAINT)
        return DefWindowProc(h, m, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT all;
    GetClientRect(h, &all);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH grey = CreateSolidBrush(RGB(160, 160, 160)), blue = CreateSolidBrush(RGB(60, 90, 200));
    HPEN line = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, line);
    for (const auto& o : g_drawn->Objects()) {
        if (o->classId == BlockDisplayClass) {
            for (const RECT& box : o->boxes)
                FrameRect(dc, &box, grey);
        } else if (o->classId == OutputBoxDisplayClass) {
            FrameRect(dc, &o->rect, blue);
        } else if (o->classId == LineSegmentDisplayClass) {
            const RECT& r = o->rect;
            if (r.right - r.left > r.bottom - r.top) {
                MoveToEx(dc, r.left, (r.top + r.bottom) / 2, nullptr);
                LineTo(dc, r.right + 1, (r.top + r.bottom) / 2);
            } else {
                MoveToEx(dc, (r.left + r.right) / 2, r.top, nullptr);
                LineTo(dc, (r.left + r.right) / 2, r.bottom + 1);
            }
        }
    }
    SelectObject(dc, oldPen);
    DeleteObject(line);
    DeleteObject(grey);
    DeleteObject(blue);
    EndPaint(h, &ps);
    return 0;
}

void SaveScenePng(TestPageView& view, const std::string& name)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = SceneProc;
        wc.lpszClassName = "RouterScene";
        registered = RegisterClass(&wc) != 0;
    }
    g_drawn = &view;
    HWND w = CreateWindowEx(0, "RouterScene", name.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 1400, 1000, nullptr, nullptr,
                            nullptr, nullptr);
    win::test::ProcessEvents();
    const char* dir = std::getenv("QUILL_BINARY_DIR");
    const std::string folder = std::string(dir ? dir : ".") + "/router-scenes";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(win::test::SaveWindowPng(w, folder + "/" + name + ".png"));
    DestroyWindow(w);
    win::test::ProcessEvents();
    g_drawn = nullptr;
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
    hooks.messages.clear();
    PathPointerList points;
    points.RegisterPath(p);
    EXPECT_EQ(points.FindPointer(p), nullptr);
    points.UnregisterPath(p);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Error allocating memory.");
    EXPECT_EQ(hooks.messages[0].icon, ModelIconExclamation);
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
    view->options = 0;
    Goto* line = Connect(x, "Next", y);
    Goto* other = Connect(w, "Next", z);
    Goto* same = Connect(w, "Key Pressed", y);
    view->Rebuild();
    ASSERT_EQ(line->segments[1]->toX, 770); // the run (526, 500) -> (770, 500)
    for (Goto* g : {other, same}) {
        SCOPED_TRACE(g == same ? "same target" : "other target");
        view->RemoveGotoObjects(g);
        Path* first = First(300, 500, 900, 500, RECT{700, 470, 956, 521}, g);
        Path* p = Step(first, 340, 500, 1);
        if (g == same) {
            // Onto the end of the run it met, (283, 500) -> (526, 500); the runs it then
            // lies on lead into the same block and cost nothing.
            EXPECT_EQ(p->newest->x, 526);
            EXPECT_EQ(p->parallels, 0);
            EXPECT_EQ(p->crossings, 0);
            EXPECT_EQ(p->length, 226);
        } else {
            EXPECT_EQ(p->newest->x, 340);
            EXPECT_EQ(p->parallels, 1);
            EXPECT_EQ(p->cost, 150 + 40 + p->estimate);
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
        while (!main->blocks.empty())
            main->RemovePowerBlock(main->blocks.front());
        Goto* g = scene.make();
        view->Rebuild();
        const RouteStats stats = LastRouteStats();
        EXPECT_EQ(stats.found, scene.found);
        EXPECT_EQ(stats.hits, 0);
        EXPECT_LE(stats.expansions, stats.budget + 1);
        EXPECT_EQ(Bends(g), scene.bends);
        for (std::size_t i = 1; i + 1 < g->segments.size(); ++i)
            EXPECT_FALSE(MeetsBlocks(*view, g->segments[i])) << i;
        EXPECT_EQ(RouterStorage(), nullptr);
        EXPECT_EQ(view->status, "");
        EXPECT_EQ(view->disableLog, (std::vector<bool>{true, false}));
        view->disableLog.clear();
        std::string file = scene.name;
        std::replace(file.begin(), file.end(), ' ', '-');
        SaveScenePng(*view, file);
    }
}

TEST_F(RouterTest, LineSnapsOntoAGotoToTheSameTarget)
{
    PowerBlock* b = Block("B", 900, 300);
    Goto* upper = Connect(Block("A1", 100, 100), "Next", b);
    view->Rebuild();
    Goto* lower = Connect(Block("A2", 100, 200), "Next", b);
    view->RecreateGoto(lower);
    EXPECT_TRUE(LastRouteStats().found);
    EXPECT_EQ(LastRouteStats().parallels, 0);
    // The lower line joins the upper one at one of its bends.
    bool joined = false;
    for (const Segment* s : lower->segments)
        for (const Segment* t : upper->segments)
            if (t != upper->segments.front() && s->toX == t->toX && s->toY == t->toY && s != lower->segments.front())
                joined = true;
    EXPECT_TRUE(joined);
    SaveScenePng(*view, "snap-onto-same-target");
}

TEST_F(RouterTest, EnclosedTargetFallsBackWithinTheBudget)
{
    Goto* g = EnclosedLine();
    view->Rebuild();
    const RouteStats stats = LastRouteStats();
    EXPECT_FALSE(stats.found);
    EXPECT_EQ(stats.expansions, stats.budget + 1);
    EXPECT_EQ(RouterStorage(), nullptr);
    std::vector<std::tuple<int, int, int, int>> searched;
    for (const Segment* s : g->segments)
        searched.push_back({s->fromX, s->fromY, s->toX, s->toY});
    view->options = 0;
    g->MarkForRouting();
    view->RecreateGoto(g);
    std::vector<std::tuple<int, int, int, int>> fixed;
    for (const Segment* s : g->segments)
        fixed.push_back({s->fromX, s->fromY, s->toX, s->toY});
    EXPECT_EQ(searched, fixed); // the fixed pattern
    SaveScenePng(*view, "enclosed-target");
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
        for (PowerBlock* b : main->blocks)
            for (Goto* g : b->gotos)
                for (Segment* s : g->segments)
                    all.insert(all.end(), {s->fromX, s->fromY, s->toX, s->toY});
        return all;
    };
    view->Rebuild();
    const auto once = snapshot();
    view->Rebuild();
    EXPECT_EQ(snapshot(), once);
    SaveScenePng(*view, "twelve-blocks");
}

TEST_F(RouterTest, SearchFailsCleanlyWhenMemoryRunsOut)
{
    PowerBlock* b = Block("B", 900, 100);
    Block("C", 500, 100);
    Goto* g = Connect(Block("A", 100, 100), "Next", b);
    SetRouterBlockLimit(0); // not even the first block
    view->Rebuild();
    EXPECT_TRUE(LastRouteStats().outOfMemory);
    EXPECT_EQ(RouterStorage(), nullptr);
    EXPECT_EQ(g->segments.size(), 5u); // the fixed pattern
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Error allocating memory.");
}

TEST_F(RouterTest, ExtendingWithoutMemoryFails)
{
    Path* p = new Path(*First(0, 0, 100, 0), false);
    SetRouterBlockLimit(1);
    for (std::size_t n : {512, 8})
        while (RouterStorage()->Allocate(n)) {
        }
    hooks.messages.clear();
    EXPECT_FALSE(p->Extend(12, 0, 1));
    EXPECT_EQ(p->nodeCount, 0);
    ASSERT_EQ(hooks.messages.size(), 2u);
    EXPECT_EQ(hooks.messages[0].text, "Error allocating memory.");
    EXPECT_EQ(hooks.messages[1].text, "Out of memory while routing goto.  Goto line may be drawn incompletely.");
}

// ---- the real pump -------------------------------------------------------------------------

struct Probe {
    std::function<void()> onPaint;
    std::vector<std::string> log;
};
Probe* g_probe = nullptr;

LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        if (g_probe && g_probe->onPaint) {
            g_probe->log.push_back("paint");
            auto f = std::move(g_probe->onPaint);
            f();
        }
        return 0;
    }
    if (m == WM_TIMER && g_probe) {
        g_probe->log.push_back(RouterIsSearching() ? "timer during search" : "timer after search");
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

class RouterPumpTest : public RouterTest {
protected:
    void SetUp() override
    {
        RouterTest::SetUp();
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = ProbeProc;
            wc.lpszClassName = "RouterProbe";
            registered = RegisterClass(&wc) != 0;
        }
        window = CreateWindowEx(0, "RouterProbe", "Probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        win::test::ProcessEvents();
        g_probe = &probe;
        view->pump = [] { return PumpMessagesUntilEscape(); };
    }
    void TearDown() override
    {
        g_probe = nullptr;
        DestroyWindow(window);
        win::test::ProcessEvents();
        RouterTest::TearDown();
    }
    HWND window = nullptr;
    Probe probe;
};

TEST_F(RouterPumpTest, EscapeTypedMidSearchFallsBackToTheFixedPattern)
{
    Goto* g = EnclosedLine();
    std::string statusAtPoll;
    view->pump = [&] {
        // Polls: before the search, at its step 1 and at step 202.
        if (view->pumps == 3) {
            statusAtPoll = view->status;
            win::test::Key(window, VK_ESCAPE);
        }
        return PumpMessagesUntilEscape();
    };
    view->Rebuild();
    EXPECT_TRUE(LastRouteStats().escaped);
    EXPECT_EQ(LastRouteStats().expansions, 201);
    EXPECT_EQ(statusAtPoll, "Routing goto lines..");
    EXPECT_EQ(g->segments.size(), 5u);
    EXPECT_EQ(view->status, "");
    EXPECT_EQ(view->disableLog, (std::vector<bool>{true, false}));
    EXPECT_EQ(RouterStorage(), nullptr);
}

// A repaint that lays out another line, at the pump before the search (1) and within it (2).
class RouterPumpPaintTest : public RouterPumpTest, public ::testing::WithParamInterface<int> {};

TEST_P(RouterPumpPaintTest, MessagesDuringASearchWaitExceptPainting)
{
    PowerBlock* b = Block("B", 900, 100);
    Block("C", 500, 100);
    Goto* g = Connect(Block("A", 100, 100), "Next", b);
    Goto* other = Connect(Block("D", 100, 400), "Next", Block("E", 900, 450));
    view->Rebuild();
    std::vector<std::tuple<int, int, int, int>> painted;
    view->disableLog.clear();
    view->pump = [&] {
        if (view->pumps == GetParam()) {
            // A pane repaint that lays out another line, and a timer tick.
            probe.onPaint = [&] {
                other->MarkForRouting();
                view->RecreateGoto(other);
                for (const Segment* s : other->segments)
                    painted.push_back({s->fromX, s->fromY, s->toX, s->toY});
            };
            InvalidateRect(window, nullptr, TRUE);
            PostMessage(window, WM_TIMER, 1, 0);
        }
        return PumpMessagesUntilEscape();
    };
    g->MarkForRouting();
    view->pumps = 0;
    view->RecreateGoto(g);
    EXPECT_TRUE(LastRouteStats().found);
    EXPECT_EQ(probe.log, std::vector<std::string>{"paint"});
    // The main window went off once and on once: the inner line did not search.
    EXPECT_EQ(view->disableLog, (std::vector<bool>{true, false}));
    win::test::ProcessEvents();
    EXPECT_EQ(probe.log, (std::vector<std::string>{"paint", "timer after search"}));
    // The line laid out during the search took the fixed pattern.
    view->options = 0;
    other->MarkForRouting();
    view->RecreateGoto(other);
    std::vector<std::tuple<int, int, int, int>> fixed;
    for (const Segment* s : other->segments)
        fixed.push_back({s->fromX, s->fromY, s->toX, s->toY});
    EXPECT_EQ(painted, fixed);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndWithin, RouterPumpPaintTest, ::testing::Values(1, 2));

TEST_F(RouterPumpTest, PumpDropsInputKeepsPostedMessagesAndPassesQuit)
{
    EXPECT_TRUE(PumpMessagesUntilEscape()); // empty queue
    win::test::Key(window, VK_ESCAPE);
    win::test::Key(window, VK_ESCAPE);
    win::test::Key(window, 'A', 0, "a");
    PostMessage(window, WM_TIMER, 1, 0);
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
        while (!main->blocks.empty())
            main->RemovePowerBlock(main->blocks.front());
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
            for (PowerBlock* b : main->blocks)
                for (Goto* g : b->gotos) {
                    std::int32_t sx, sy, w, tx = 0, ty = 0, l1 = 0, l2 = 0;
                    view->GetOutputBoxAnchor(b, g->outputName.c_str(), sx, sy, w);
                    view->GetBlockAnchor(g->target, tx, ty, l1, l2);
                    const auto& s = g->segments;
                    if (!b->IsOutputShown(g->outputName.c_str())) {
                        EXPECT_TRUE(s.empty());
                        continue;
                    }
                    ASSERT_FALSE(s.empty()) << b->name << "." << g->outputName;
                    EXPECT_FALSE(g->NeedsRouting());
                    for (std::size_t i = 0; i < s.size(); ++i) {
                        EXPECT_TRUE(s[i]->fromX == s[i]->toX || s[i]->fromY == s[i]->toY) << i;
                        if (i + 1 < s.size()) {
                            EXPECT_TRUE(s[i]->fromX == s[i + 1]->toX && s[i]->fromY == s[i + 1]->toY)
                                << b->name << "." << g->outputName << " breaks at " << i;
                        }
                    }
                    EXPECT_EQ(s.back()->fromX, sx);
                    EXPECT_EQ(s.back()->fromY, sy);
                    if (g->TestFlags(GotoStub | GotoLabelledStub)) {
                        ASSERT_EQ(s.size(), 1u);
                        EXPECT_EQ(s[0]->toX, sx + w + 18);
                    } else {
                        EXPECT_EQ(s.front()->toX, tx) << b->name << "." << g->outputName;
                        EXPECT_EQ(s.front()->toY, ty) << b->name << "." << g->outputName;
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
            for (PowerBlock* b : main->blocks)
                for (Goto* g : b->gotos) {
                    if (!g->NeedsRouting())
                        continue;
                    const std::size_t before = view->statusLog.size();
                    view->RecreateGoto(g);
                    bool searched = false;
                    for (std::size_t i = before; i < view->statusLog.size(); ++i)
                        searched |= view->statusLog[i] == "set:Routing goto lines.";
                    if (!searched)
                        continue;
                    checkSearch();
                    if (LastRouteStats().found && LastRouteStats().hits == 0) {
                        for (std::size_t i = 1; i + 1 < g->segments.size(); ++i)
                            EXPECT_FALSE(MeetsBlocks(*view, g->segments[i])) << g->outputName << " segment " << i;
                    }
                }
        };
        view->Clear();
        for (PowerBlock* b : main->blocks) {
            view->AddBlockObjects(b);
            main->RerouteGotosOf(b);
        }
        rerouteAll();
        checkAll();
        for (int step = 0; step < 25 && !failed; ++step) {
            PowerBlock* b = blocks[std::size_t(pick(count))];
            std::vector<Goto*> lines(b->gotos.begin(), b->gotos.end());
            Goto* g = lines.empty() ? nullptr : lines[std::size_t(pick(int(lines.size())))];
            switch (pick(5)) {
            case 0:
            case 1:
                view->RemoveBlockObjects(b);
                b->MoveTo(pick(40) * 34, pick(40) * 17);
                view->AddBlockObjects(b);
                break;
            case 2:
                if (g && g->segments.size() > 2) {
                    Segment* s = g->segments[std::size_t(1 + pick(int(g->segments.size()) - 2))];
                    view->RemoveGotoObjects(g);
                    g->MoveSegment(*view, s, s->fromX + pick(81) - 40, s->fromY + pick(41) - 20);
                    view->AddGotoObjects(g);
                }
                break;
            case 3:
                // The panes edit no stub's segments.
                if (g && !g->segments.empty() && !g->TestFlags(GotoStub | GotoLabelledStub)) {
                    Segment* s = g->segments[std::size_t(pick(int(g->segments.size())))];
                    view->RemoveGotoObjects(g);
                    if (pick(2))
                        g->SplitSegment(s, s->fromX + pick(50), s->fromY + pick(50));
                    else
                        g->JoinSegment(*view, s);
                    view->AddGotoObjects(g);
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
