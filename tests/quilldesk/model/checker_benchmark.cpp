// The program checker at the diagnostic level high (loops and unreachable blocks) over a
// call flow every block of which the caller reaches: Begin, then a chain of announcements in
// which every tenth block (an Express Voice Messaging block) also leads back five blocks, so
// the chain holds a loop every ten blocks, and one block in a hundred besides that nothing
// leads to. 2,000 and 20,000 blocks; prints the median and minimum of the check beside its
// goal (20,000 blocks in at most 50 ms).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "large_program.h"
#include "model/appchecker.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_CheckProgram(benchmark::State& state)
{
    const int blocks = static_cast<int>(state.range(0));
    EnsureIconSets();
    Program* program = new Program("check.ed", 0);
    Page* main = new Page(program, "Main", MainPageType, 0);
    program->AddPage(main);
    main->Activate();
    auto add = [&](int type, const std::string& name) {
        PowerBlockIcon* icon = BlockIconSet->FindIconByType(type);
        int retry = 0;
        auto* b = new PowerBlock(main, name.c_str(), icon->info, icon, 0, 0, retry);
        main->AddPowerBlock(b);
        return b;
    };
    PowerBlock* previous = add(StartBlockType, "Begin");
    std::vector<PowerBlock*> chain;
    for (int i = 0; i < blocks; ++i) {
        const bool orphan = i % 100 == 50;
        PowerBlock* b = add(i % 10 == 9 ? 397 : 393, (orphan ? "Orphan" : "Block") + std::to_string(i));
        if (orphan)
            continue;
        ConnectNextFreeOutput(previous, b);
        if (i % 10 == 9)
            ConnectNextFreeOutput(b, chain[chain.size() - 5]);
        chain.push_back(b);
        previous = b;
    }
    std::vector<double> seconds;
    std::size_t loops = 0, unreachable = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ProgramDiagnostics d = CheckProgramDiagnostics(program, DiagnosticHigh);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        loops = d.loopText.GetLength();
        unreachable = d.unreachableText.GetLength();
        benchmark::DoNotOptimize(loops);
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2] * 1000, min = seconds.front() * 1000;
    state.counters["blocks"] = blocks;
    state.counters["median_ms"] = median;
    state.counters["min_ms"] = min;
    state.counters["loop_text"] = double(loops);
    state.counters["unreachable_text"] = double(unreachable);
    if (blocks >= 20000) {
        state.counters["goal_ms"] = 50;
        std::printf("check %d blocks: median %.1f ms, min %.1f ms (goal at most 50 ms)\n", blocks, median, min);
    } else {
        std::printf("check %d blocks: median %.1f ms, min %.1f ms\n", blocks, median, min);
    }
    delete program;
}
BENCHMARK(BM_CheckProgram)->Arg(2000)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckProgram)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
