// The goto-line router on generated pages over the real engine, beside a plain A* run in
// the same iteration over the same moves and the same grid walk.
//
// Scenes: route_scenes.h.
// Modes: 0 every line routed alone with the rest present; 1 one block moved a snap step and
// its lines rerouted; 2 the whole page rerouted.
// Counters per routed line: p50/p95 time (us), bends, length / Manhattan, block hits,
// crossings, expansions; the same for the baseline (base_*), and router / baseline for p50
// and p95. Beside the times, the share of searched lines that found no route within the
// budget and took the fixed pattern (fallback_share, base_fallback_share for the baseline's
// cap) and the p50 of the lines that found one (found_p50_us): a line given up on is no
// faster route, so each run also prints both figures side by side.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <queue>
#include <random>
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "model/router.h"
#include "route_scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Line {
    std::vector<RECT> segments; // (from x, from y, to x, to y)
};

// Figures of one kind of route over all lines of a run.
struct Figures {
    std::vector<double> micros;
    std::vector<double> foundMicros; // lines whose search found a route
    double bends = 0, lengthRatio = 0, hits = 0, crossings = 0, expansions = 0, fallbacks = 0, searched = 0;
    int lines = 0;

    static double Percentile(std::vector<double>& v, double p)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
    }
    double Percentile(double p) { return Percentile(micros, p); }
    double FallbackShare() const { return searched > 0 ? fallbacks / searched : 0; }
};

bool Horizontal(const RECT& s) { return s.top == s.bottom; }

// ---- the baseline: a plain A* -------------------------------------------------------------

struct BaseResult {
    std::vector<POINT> points; // goal end first
    bool found = false;
    std::int64_t expansions = 0;
};

BaseResult PlainAStar(TestPageView& view, POINT start, POINT goal)
{
    // A plain A* has no budget; this cap only ends a search that cannot succeed.
    constexpr std::int64_t Cap = 10000;
    struct Node {
        POINT p;
        int dir;
        std::int64_t g;
        int parent;
    };
    std::vector<Node> nodes{{start, 0, 0, -1}};
    using Entry = std::tuple<std::int64_t, std::int64_t, int>; // f, order, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    std::unordered_map<std::uint64_t, std::int64_t> best;
    auto key = [](POINT p, int d) {
        return (std::uint64_t(std::uint32_t(p.x)) << 32 | std::uint32_t(p.y)) * 16 + std::uint64_t(d);
    };
    auto h = [&](POINT p) { return std::int64_t(std::abs(goal.x - p.x)) + std::abs(goal.y - p.y); };
    std::int64_t order = 0;
    open.push({h(start), order++, 0});
    BaseResult result;
    while (!open.empty() && result.expansions < Cap) {
        const int at = std::get<2>(open.top());
        open.pop();
        const Node n = nodes[std::size_t(at)];
        if (auto it = best.find(key(n.p, n.dir)); it != best.end() && it->second < n.g)
            continue;
        ++result.expansions;
        if (n.p.x == goal.x && n.p.y == goal.y) {
            for (int i = at; i >= 0; i = nodes[std::size_t(i)].parent)
                result.points.push_back(nodes[std::size_t(i)].p);
            result.found = true;
            return result;
        }
        const std::int32_t hs = std::abs(goal.x - n.p.x) >= 120 ? 40 : 12;
        const std::int32_t vs = std::abs(goal.y - n.p.y) >= 60 ? 20 : 6;
        for (int d : {8, 2, 1, 4}) {
            if ((d == 8 && n.dir == 2) || (d == 2 && n.dir == 8) || (d == 1 && n.dir == 4) || (d == 4 && n.dir == 1))
                continue;
            POINT q = n.p;
            if (d == 8 || d == 2) {
                q.y += d == 8 ? -vs : vs;
                if (std::abs(q.y - goal.y) < vs)
                    q.y = goal.y;
            } else {
                q.x += d == 4 ? -hs : hs;
                if (std::abs(q.x - goal.x) < hs)
                    q.x = goal.x;
            }
            RECT u = d == 1 || d == 4 ? RECT{std::min(n.p.x, q.x), q.y - 2, std::max(n.p.x, q.x), q.y + 2}
                                      : RECT{q.x - 2, std::min(n.p.y, q.y), q.x + 2, std::max(n.p.y, q.y)};
            RECT r;
            view.UnitsToLogical(u.left, u.top, r.left, r.top);
            view.UnitsToLogical(u.right, u.bottom, r.right, r.bottom);
            ObjectWalk walk(r);
            ViewObject o;
            bool blocked = false;
            while (!blocked && view.NextObjectInRect(walk, o))
                blocked = o.classId == BlockDisplayClass || o.classId == OutputBoxDisplayClass ||
                          o.classId == BranchDisplayClass;
            if (blocked)
                continue;
            const std::int64_t g = n.g + std::abs(q.x - n.p.x) + std::abs(q.y - n.p.y) + (n.dir && n.dir != d ? 50 : 0);
            auto [it, fresh] = best.try_emplace(key(q, d), g);
            if (!fresh && it->second <= g)
                continue;
            it->second = g;
            nodes.push_back({q, d, g, at});
            open.push({g + h(q), order++, int(nodes.size() - 1)});
        }
    }
    return result;
}

// ---- measuring ---------------------------------------------------------------------------

Line LineOf(const Goto* g)
{
    Line l;
    for (const Segment* s : g->segments)
        l.segments.push_back({s->fromX, s->fromY, s->toX, s->toY});
    return l;
}

// The baseline's whole line: the router's lead-in, the searched middle (or the fixed
// pattern's three segments when nothing was found) and the router's lead-out.
Line BaselineLine(TestPageView& view, const Goto* g, Figures& f)
{
    Line l;
    if (g->segments.size() < 2)
        return LineOf(g);
    const Segment* in = g->segments.front();
    const Segment* out = g->segments.back();
    const POINT start{out->toX, out->toY}, goal{in->fromX, in->fromY};
    const auto t0 = Clock::now();
    BaseResult r = PlainAStar(view, start, goal);
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    f.micros.push_back(micros);
    if (r.found)
        f.foundMicros.push_back(micros);
    f.searched += 1;
    f.expansions += double(r.expansions);
    l.segments.push_back({in->fromX, in->fromY, in->toX, in->toY});
    if (r.found) {
        for (std::size_t i = 0; i + 1 < r.points.size(); ++i)
            l.segments.push_back({r.points[i + 1].x, r.points[i + 1].y, r.points[i].x, r.points[i].y});
    } else {
        f.fallbacks += 1;
        const std::int32_t xm = start.x + (goal.x - start.x) / 2;
        l.segments.push_back({xm, goal.y, goal.x, goal.y});
        l.segments.push_back({xm, start.y, xm, goal.y});
        l.segments.push_back({start.x, start.y, xm, start.y});
    }
    l.segments.push_back({out->fromX, out->fromY, out->toX, out->toY});
    return l;
}

void Measure(TestPageView& view, const Line& line, const std::vector<Line>& others, Figures& f)
{
    const auto& s = line.segments;
    if (s.empty())
        return;
    ++f.lines;
    std::int64_t length = 0;
    int bends = 0, last = 0; // orientation of the last segment with a length: 1 across, 2 down
    for (const RECT& seg : s) {
        const std::int64_t n = std::abs(seg.right - seg.left) + std::abs(seg.bottom - seg.top);
        length += n;
        if (n == 0)
            continue;
        const int now = Horizontal(seg) ? 1 : 2;
        bends += last && now != last;
        last = now;
    }
    f.bends += bends;
    const std::int64_t manhattan = std::abs(s.front().right - s.back().left) + std::abs(s.front().bottom - s.back().top);
    f.lengthRatio += manhattan ? double(length) / double(manhattan) : 1.0;
    // Block hits of the middle part, as the search counts them.
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        RECT u{std::min(s[i].left, s[i].right), std::min(s[i].top, s[i].bottom), std::max(s[i].left, s[i].right),
               std::max(s[i].top, s[i].bottom)};
        if (Horizontal(s[i]))
            u.top -= 2, u.bottom += 2;
        else
            u.left -= 2, u.right += 2;
        RECT r;
        view.UnitsToLogical(u.left, u.top, r.left, r.top);
        view.UnitsToLogical(u.right, u.bottom, r.right, r.bottom);
        for (const auto& o : view.Objects())
            if ((o->classId == BlockDisplayClass || o->classId == OutputBoxDisplayClass ||
                 o->classId == BranchDisplayClass) &&
                TestPageView::Meets(*o, r)) {
                f.hits += 1;
                break;
            }
    }
    // Crossings with the other lines: a horizontal run through a vertical one, inside both.
    for (const Line& other : others) {
        if (&other == &line)
            continue;
        for (const RECT& a : s)
            for (const RECT& b : other.segments) {
                if (Horizontal(a) == Horizontal(b))
                    continue;
                const RECT& hz = Horizontal(a) ? a : b;
                const RECT& vt = Horizontal(a) ? b : a;
                if (std::min(hz.left, hz.right) < vt.left && vt.left < std::max(hz.left, hz.right) &&
                    std::min(vt.top, vt.bottom) < hz.top && hz.top < std::max(vt.top, vt.bottom))
                    f.crossings += 1;
            }
    }
}

// Lines to reroute in a mode: all of them (0, 2) or those of one block moved a snap step (1).
void RunScene(benchmark::State& state)
{
    const int which = int(state.range(0));
    const int mode = int(state.range(1));
    Scene scene(which);
    TestPageView& view = *scene.view;
    Figures router, baseline;
    std::size_t moved = 0;
    for (auto _ : state) {
        std::vector<Goto*> lines;
        if (mode == 1) {
            PowerBlock* b = scene.blocks[moved++ % scene.blocks.size()];
            const int step = moved % 2 ? 34 : -34;
            view.RemoveBlockObjects(b);
            b->MoveTo(b->x + step, b->y);
            view.AddBlockObjects(b);
            for (Goto* g : scene.Gotos())
                if (g->NeedsRouting())
                    lines.push_back(g);
        } else {
            lines = scene.Gotos();
            if (mode == 2) // all marked first, as a rebuild does
                for (Goto* g : lines)
                    g->MarkForRouting();
        }
        for (Goto* g : lines) {
            view.RemoveGotoObjects(g);
            g->MarkForRouting();
            const RouteCounts before = RouterCounts();
            const auto t0 = Clock::now();
            g->GetSegments(view);
            const double micros = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            router.micros.push_back(micros);
            const bool searched = RouterCounts().searches > before.searches;
            const bool fellBack = RouterCounts().failed > before.failed;
            router.searched += searched;
            router.fallbacks += fellBack;
            if (searched) {
                router.expansions += double(LastRouteStats().expansions);
                if (!fellBack)
                    router.foundMicros.push_back(micros);
            }
            view.AddGotoObjects(g);
        }
        state.PauseTiming();
        std::vector<Line> routed, based;
        for (Goto* g : lines)
            routed.push_back(LineOf(g));
        for (Goto* g : lines)
            based.push_back(BaselineLine(view, g, baseline));
        for (const Line& l : routed)
            Measure(view, l, routed, router);
        for (const Line& l : based)
            Measure(view, l, based, baseline);
        state.ResumeTiming();
    }
    auto per = [](double total, const Figures& f) { return f.lines ? total / f.lines : 0.0; };
    const double rp50 = router.Percentile(0.5), rp95 = router.Percentile(0.95);
    const double bp50 = baseline.Percentile(0.5), bp95 = baseline.Percentile(0.95);
    state.counters["lines"] = double(router.lines) / double(state.iterations());
    state.counters["p50_us"] = rp50;
    state.counters["p95_us"] = rp95;
    state.counters["bends"] = per(router.bends, router);
    state.counters["len_ratio"] = per(router.lengthRatio, router);
    state.counters["hits"] = per(router.hits, router);
    state.counters["crossings"] = per(router.crossings, router);
    state.counters["expansions"] = per(router.expansions, router);
    state.counters["fallback_share"] = router.FallbackShare();
    state.counters["found_p50_us"] = Figures::Percentile(router.foundMicros, 0.5);
    state.counters["base_p50_us"] = bp50;
    state.counters["base_p95_us"] = bp95;
    state.counters["base_bends"] = per(baseline.bends, baseline);
    state.counters["base_len_ratio"] = per(baseline.lengthRatio, baseline);
    state.counters["base_hits"] = per(baseline.hits, baseline);
    state.counters["base_crossings"] = per(baseline.crossings, baseline);
    state.counters["base_expansions"] = per(baseline.expansions, baseline);
    state.counters["base_fallback_share"] = baseline.FallbackShare();
    state.counters["base_found_p50_us"] = Figures::Percentile(baseline.foundMicros, 0.5);
    state.counters["p50_ratio"] = bp50 > 0 ? rp50 / bp50 : 0;
    state.counters["p95_ratio"] = bp95 > 0 ? rp95 / bp95 : 0;
    std::printf("S%d mode %d: %d lines, p50 %.0f us (%.2f x the plain A*), p50 of the routes found %.0f us; "
                "%.1f%% of searched lines fell back to the fixed pattern (the plain A*: %.1f%%)\n",
                int(state.range(0)), int(state.range(1)), router.lines / int(state.iterations()), rp50,
                bp50 > 0 ? rp50 / bp50 : 0.0, Figures::Percentile(router.foundMicros, 0.5),
                100 * router.FallbackShare(), 100 * baseline.FallbackShare());
}

void Scenes(benchmark::internal::Benchmark* b)
{
    for (int scene = 1; scene <= RouteSceneCount; ++scene)
        for (int mode = 0; mode <= 2; ++mode)
            b->Args({scene, mode});
    b->ArgNames({"S", "mode"});
    b->Unit(benchmark::kMillisecond);
    b->Iterations(2);
}

BENCHMARK(RunScene)->Apply(Scenes);

} // namespace
