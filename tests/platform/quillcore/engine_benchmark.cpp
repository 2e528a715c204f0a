// A program of 2,000 blocks and 5,000 connections: writing and reading the engine's part of
// the program file, and building the run file.
#include <benchmark/benchmark.h>
#include <quillcore.h>

#include "memory_stream.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void setShort(qpfHandleType* b, int type, const char* sym, short v) {
    auto off = qpfSDOGetSymbolOffset(type, sym);
    *static_cast<short*>(qpfSDOGetSymbolPtr(type, sym, b, off)) = v;
}

// Begin, End, 1,500 menus (three keys each) and 498 announcements: 2,000 blocks, 5,000
// connections, every block finished.
qpfHandleType* bigProgram() {
    auto* program = qpfAddProgram(nullptr, 0);
    qpfCreatePage("Main", 1, 0);
    int retry = 0;
    auto* begin = qpfCreatePowerBlock(142, "Begin", retry, nullptr);
    auto* end = qpfCreatePowerBlock(396, "End", retry, nullptr);
    std::vector<qpfHandleType*> menus, notes;
    char name[32];
    for (int i = 0; i < 1500; ++i) {
        std::snprintf(name, sizeof name, "Menu%04d", i);
        auto* m = qpfCreatePowerBlock(402, name, retry, nullptr);
        setShort(m, 402, "Prompt", 1);
        menus.push_back(m);
    }
    for (int i = 0; i < 498; ++i) {
        std::snprintf(name, sizeof name, "Note%04d", i);
        auto* a = qpfCreatePowerBlock(393, name, retry, nullptr);
        setShort(a, 393, "Prompt", 2);
        notes.push_back(a);
    }
    qpfCreateGoto(begin, menus[0], 0);
    for (size_t i = 0; i < menus.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            size_t t = i * 3 + size_t(k) + 1;
            qpfCreateGoto(menus[i], t < menus.size() ? menus[t] : notes[t % notes.size()], k);
        }
    for (auto* a : notes) qpfCreateGoto(a, end, 0);
    qpfCreateGoto(menus[0], menus[0], 13);  // Invalid back to itself
    return program;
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

// A part far larger than any real program, as a damaged or hostile file may be: reading it
// must grow linearly with its records, not with their square.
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
    for (auto _ : state) {
        part.pos = 0;
        if (qpfReadProgram(nullptr, &part, 0, nullptr) != 0) state.SkipWithError("read failed");
    }
    state.SetComplexityN(n);
    qpfRemoveProgram(copy);
}

}  // namespace

BENCHMARK(BM_ReadPartOfManyRecords)
    ->RangeMultiplier(4)
    ->Range(4096, 65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_WriteEnginePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEnginePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRunFile)->Unit(benchmark::kMillisecond);
