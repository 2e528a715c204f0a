// A program of 2,000 blocks and 5,000 connections: writing and reading the engine's part of
// the program file, and building the run file.
#include <benchmark/benchmark.h>
#include <quillcore.h>

#include "memory_stream.h"
#include "menu_tree_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr long kLargestPart = 65536;

// Begin, End, 1,500 menus (three keys each) and 498 announcements: 2,000 blocks, 5,000
// connections, every block finished.
qpfHandleType* bigProgram() {
    MenuTreeProgram t = MakeMenuTreeProgram(1500, 498, true);
    qpfCreateGoto(t.menus[0], t.menus[0], 13);  // Invalid back to itself
    return t.program;
}

void BM_WriteEnginePart(benchmark::State& state) {
    auto* program = bigProgram();
    for (auto _ : state) {
        MemoryLineStream out;
        qpfWriteProgram(nullptr, &out, 0);
        benchmark::DoNotOptimize(out.lines.data());
    }
    qpfRemoveProgram(program);
}

void BM_ReadEnginePart(benchmark::State& state) {
    auto* program = bigProgram();
    MemoryLineStream part;
    qpfWriteProgram(nullptr, &part, 0);
    auto* copy = qpfAddProgram(nullptr, 0);
    for (auto _ : state) {
        part.pos = 0;
        if (qpfReadProgram(nullptr, &part, 0, nullptr) != 0) state.SkipWithError("read failed");
    }
    qpfRemoveProgram(copy);
    qpfRemoveProgram(program);
}

void BM_BuildRunFile(benchmark::State& state) {
    auto* program = bigProgram();
    char tmpl[] = "/tmp/quillcore-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return state.SkipWithError("no temporary folder");
    std::string ed = std::string(tmpl) + "/Big.ed";
    for (auto _ : state)
        if (qpfBuildProgram(ed.c_str(), 1, 1000, 0, nullptr, 0, 0, 0) != 0) state.SkipWithError("build failed");
    std::filesystem::remove_all(tmpl);
    qpfRemoveProgram(program);
}

// Seconds per read by number of records, for the growth printed after the largest.
std::map<long, double> g_readSeconds;

// A part far larger than any real program, as a damaged or hostile file may be: reading it
// must grow linearly with its records, not with their square. After the largest part the
// growth for each fourfold of records is printed beside the linear growth, 4 (wall time also
// grows with the caches the larger tables outgrow; the instructions grow by 4).
void BM_ReadPartOfManyRecords(benchmark::State& state) {
    const long n = long(state.range(0));
    MemoryLineStream part;
    part.lines = {"{VERSION}",
                  "[QuillCore,1,1," + std::to_string(n) + ",0," + std::to_string(n) + ",0,0,]",
                  "{EndofVersion}", "{Symbols}", "[PAGE,Main,1,0,]"};
    for (long i = 0; i < n; ++i) part.lines.push_back("[VAR,V" + std::to_string(i) + ",1,0,]");
    part.lines.insert(part.lines.end(), {"{EndofSymbols}", "{PowerBlocks}"});
    for (long i = 0; i < n; ++i) part.lines.push_back("[0,B" + std::to_string(i) + ",396,,-1,0,0,]");
    part.lines.insert(part.lines.end(),
                      {"{EndofPowerBlocks}", "{SymbolsPointers}", "{EndofSymbolPointers}"});
    auto* copy = qpfAddProgram(nullptr, 0);
    std::vector<double> seconds;
    for (auto _ : state) {
        part.pos = 0;
        const auto t0 = std::chrono::steady_clock::now();
        if (qpfReadProgram(nullptr, &part, 0, nullptr) != 0) state.SkipWithError("read failed");
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetComplexityN(n);
    qpfRemoveProgram(copy);
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    state.counters["us_per_record"] = median / double(2 * n) * 1e6;
    g_readSeconds[n] = median;
    if (n == kLargestPart && g_readSeconds.size() > 1) {
        std::printf("reading a part of many records, median:");
        double before = 0;
        for (auto [records, s] : g_readSeconds) {
            std::printf(" %ld blocks %.1f ms", records, s * 1000);
            if (before > 0) std::printf(" (%.1fx)", s / before);
            before = s;
        }
        std::printf("; growth for 4x the records, linear: 4x\n");
    }
}

}  // namespace

BENCHMARK(BM_ReadPartOfManyRecords)
    ->RangeMultiplier(4)
    ->Range(4096, kLargestPart)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_WriteEnginePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEnginePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRunFile)->Unit(benchmark::kMillisecond);
