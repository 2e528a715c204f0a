// Opening a large program in the designer: File > Open by path through the real main frame,
// which loads the file, opens the page window and lays out every goto line of the main page
// again with "Smart Routing" on (the default), then closing the window. Programs of 2,000
// and 20,000 blocks from one generator (large_program.h): rows of blocks of every type, each
// block's first output led to the next block and every tenth block's second output back to
// an earlier one. Each size is opened several times (five and three), so that the median and
// the minimum it prints beside its goal are of more than one open; beside them, the share of
// lines the search left to the fixed pattern.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../model/large_program.h"
#include "../temp_home.h"
#include "canvas/canvaspanes.h"
#include "model/router.h"
#include "model/uifile.h"
#include "model/uiprog.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include <win/testing.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Designer {
    Designer()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        InstallCanvasPanes();
        app = std::make_unique<UIApp>("Quillmaker", nullptr, nullptr, "", SW_SHOW);
        app->InitInstance();
        win::test::ProcessEvents();
    }
    ~Designer()
    {
        if (UIMDIFrame* frame = app->GetMainFrame(); frame && frame->GetHandle()) {
            for (int i = 0; i < 4; ++i)
                win::test::AnswerNextMessageBox(IDNO);
            frame->SendMessage(WM_CLOSE);
        }
        win::test::ProcessEvents();
        app.reset();
        SetPaneFactory(nullptr);
    }
    // The program file of that many blocks, made once.
    const std::string& File(int blocks)
    {
        std::string& path = files[blocks];
        if (path.empty()) {
            path = home.root + "/large" + std::to_string(blocks) + ".ed";
            Program* program = MakeLargeProgram(path.c_str(), blocks);
            SaveProgramFile(path.c_str(), program);
            delete program;
        }
        return path;
    }

    TempHome home{"quill-open"};
    std::unique_ptr<UIApp> app;
    std::map<int, std::string> files;
};

Designer& TheDesigner()
{
    static Designer designer;
    return designer;
}

// Counts the searched routes of an open and those that ended in the fixed pattern.
struct RouteCount {
    std::int64_t searched = 0, fellBack = 0;
};

// The router's searches from its construction on.
class RouteSearchCounter {
public:
    std::int64_t Searched() const { return RouterCounts().searches - start_.searches; }
    std::int64_t FellBack() const { return RouterCounts().failed - start_.failed; }

private:
    RouteCounts start_ = RouterCounts();
};

void BM_OpenProgram(benchmark::State& state)
{
    Designer& d = TheDesigner();
    const int blocks = static_cast<int>(state.range(0));
    const double goal = blocks <= 2000 ? 1.0 : 10.0; // seconds
    const std::string& path = d.File(blocks);
    UIMDIFrame* frame = d.app->GetMainFrame();
    std::vector<double> seconds;
    RouteCount routes;
    for (auto _ : state) {
        RouteSearchCounter counter;
        const auto t0 = Clock::now();
        const int rc = frame->OpenProgramFile(path.c_str());
        win::test::ProcessEvents();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        routes.searched += counter.Searched();
        routes.fellBack += counter.FellBack();
        if (rc != 0) {
            state.SkipWithError("the open failed");
            break;
        }
        state.PauseTiming();
        if (EditMDI* window = frame->ActivePageWindow())
            window->SendMessage(WM_CLOSE);
        win::test::ProcessEvents();
        state.ResumeTiming();
    }
    std::sort(seconds.begin(), seconds.end());
    const double min = seconds.empty() ? 0 : seconds.front();
    const double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
    state.counters["blocks"] = blocks;
    state.counters["min_s"] = min;
    state.counters["median_s"] = median;
    state.counters["goal_s"] = goal;
    state.counters["lines"] = double(routes.searched) / double(std::max<std::size_t>(1, seconds.size()));
    state.counters["fallback_share"] = routes.searched ? double(routes.fellBack) / double(routes.searched) : 0;
    std::printf("open %d blocks: median %.3f s, min %.3f s (goal at most %.0f s); %.1f%% of searched lines "
                "took the fixed pattern\n",
                blocks, median, min, goal, routes.searched ? 100.0 * double(routes.fellBack) / double(routes.searched) : 0.0);
}
BENCHMARK(BM_OpenProgram)->Arg(2000)->Iterations(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_OpenProgram)->Arg(20000)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace
