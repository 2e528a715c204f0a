// Loading and saving a generated program of 2,000 blocks, beside reading and writing the
// same bytes raw in the same run, so the figures can be compared on any machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "model/uifile.h"
#include "model/uiprog.h"

namespace {

constexpr int kBlocks = 2000;

struct Fixture {
    std::string folder;
    std::string path;
    std::string bytes;

    Fixture()
    {
        IconInfoTable current = nullptr, old = nullptr;
        qpfGetPowerBlockList(current, 0, 1, 1, 1, 1);
        qpfGetPowerBlockList(old, 1, 0, 0, 0, 0);
        BlockIconSet = new Icons(current);
        OldBlockIconSet = new Icons(old);

        std::string pattern = (std::filesystem::temp_directory_path() / "quill-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        path = folder + "/big.ed";

        Program program("big.ed", 0);
        auto* main = new Page(&program, "Main", MainPageType, 0);
        program.AddPage(main);
        PowerBlockIcon* icon = BlockIconSet->FindIconByType(393);
        PowerBlock* previous = nullptr;
        for (int i = 0; i < kBlocks; ++i) {
            int retry = 0;
            std::string name = "Block" + std::to_string(i);
            auto* b = new PowerBlock(main, name.c_str(), icon->info, icon, 40 * (i % 50), 30 * (i / 50), retry);
            main->AddPowerBlock(b);
            b->SetDescription("Plays the prompt, then goes on to the next block");
            if (previous) {
                Goto* g = previous->AddGoto(b, "Next", 0);
                g->segments.push_back(new Segment(0, 0, 20, 0));
                g->segments.back()->owner = g;
                g->segments.push_back(new Segment(20, 0, 20, 30));
                g->segments.back()->owner = g;
            }
            previous = b;
        }
        SaveProgramFile(path.c_str(), &program);
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                bytes.append(buf, n);
            std::fclose(f);
        }
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_LoadProgramFile(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        Program* p = LoadProgramFile(f.path.c_str());
        if (!p)
            state.SkipWithError("load failed");
        delete p;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}
BENCHMARK(BM_LoadProgramFile)->Unit(benchmark::kMillisecond);

void BM_SaveProgramFile(benchmark::State& state)
{
    Fixture& f = Shared();
    Program* p = LoadProgramFile(f.path.c_str());
    std::string out = f.folder + "/save.ed";
    for (auto _ : state)
        if (!SaveProgramFile(out.c_str(), p))
            state.SkipWithError("save failed");
    delete p;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}
BENCHMARK(BM_SaveProgramFile)->Unit(benchmark::kMillisecond);

// The same bytes read raw.
void BM_RawRead(benchmark::State& state)
{
    Fixture& f = Shared();
    std::string buf(f.bytes.size(), '\0');
    for (auto _ : state) {
        std::FILE* in = std::fopen(f.path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), in));
        std::fclose(in);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

// The same bytes written raw, flushed to the disk as a save is.
void BM_RawWrite(benchmark::State& state)
{
    Fixture& f = Shared();
    std::string out = f.folder + "/raw.ed";
    for (auto _ : state) {
        std::FILE* o = std::fopen(out.c_str(), "wb");
        std::fwrite(f.bytes.data(), 1, f.bytes.size(), o);
        std::fflush(o);
        fsync(fileno(o));
        std::fclose(o);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);

} // namespace
