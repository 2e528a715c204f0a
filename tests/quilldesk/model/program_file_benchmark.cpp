// Loading and saving a generated program of 2,000 blocks of every type, beside reading and
// writing the same bytes raw in the same run, so the figures can be compared on any machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "model/uifile.h"
#include "model/engine.h"
#include "model/uiprog.h"

namespace {

constexpr int kBlocks = 2000;

struct Fixture {
    std::string folder;
    std::string path;
    std::string bytes;
    std::size_t types = 0, blocks = 0;
    // Seconds per operation of each line, for the ratio of the last one.
    double load = 0, save = 0, rawRead = 0, rawWrite = 0;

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
        // Every block type the palette offers, in turn, each joined to the next by a goto
        // from its first output that is no group header.
        std::vector<PowerBlockIcon*> icons;
        for (GroupIcon* g : BlockIconSet->groups)
            for (PowerBlockIcon* i : g->icons)
                if (i->info && i->info->type != 181)
                    icons.push_back(i);
        types = icons.size();
        PowerBlock* previous = nullptr;
        for (int i = 0; i < kBlocks; ++i) {
            int retry = 0;
            PowerBlockIcon* icon = icons[std::size_t(i) % icons.size()];
            std::string name = "Block" + std::to_string(i);
            main->Activate();
            auto* b = new PowerBlock(main, name.c_str(), icon->info, icon, 40 * (i % 50), 30 * (i / 50), retry);
            if (!b->handle) {
                delete b;
                continue;
            }
            main->AddPowerBlock(b);
            b->SetDescription("Plays the prompt, then goes on to the next block");
            if (previous) {
                const PowerBlockOutput* out = nullptr;
                for (int k = 0; k < InfoOutputCount(previous->info) && !out; ++k)
                    if (!(InfoOutput(previous->info, k).flags & OutputGroupHeader))
                        out = &InfoOutput(previous->info, k);
                if (Goto* g = out ? previous->AddGoto(b, OutputName(*out), 0) : nullptr) {
                    g->segments.push_back(new Segment(0, 0, 20, 0));
                    g->segments.back()->owner = g;
                    g->segments.push_back(new Segment(20, 0, 20, 30));
                    g->segments.back()->owner = g;
                }
            }
            previous = b;
            ++blocks;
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

// Runs the loop, timing each pass; the seconds per pass go to `perPass`.
template <class Op> void Timed(benchmark::State& state, double& perPass, Op op)
{
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        op();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    perPass = state.iterations() ? total / double(state.iterations()) : 0;
    Fixture& f = Shared();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
    state.counters["blocks"] = double(f.blocks);
    state.counters["types"] = double(f.types);
}

void BM_LoadProgramFile(benchmark::State& state)
{
    Fixture& f = Shared();
    // The load alone: the program read is deleted outside the timing.
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Program* p = LoadProgramFile(f.path.c_str());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!p)
            state.SkipWithError("load failed");
        state.PauseTiming();
        delete p;
        state.ResumeTiming();
    }
    f.load = state.iterations() ? total / double(state.iterations()) : 0;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
}
BENCHMARK(BM_LoadProgramFile)->Unit(benchmark::kMillisecond);

void BM_SaveProgramFile(benchmark::State& state)
{
    Fixture& f = Shared();
    Program* p = LoadProgramFile(f.path.c_str());
    std::string out = f.folder + "/save.ed";
    Timed(state, f.save, [&] {
        if (!SaveProgramFile(out.c_str(), p))
            state.SkipWithError("save failed");
    });
    delete p;
}
BENCHMARK(BM_SaveProgramFile)->Unit(benchmark::kMillisecond);

// The same bytes read raw.
void BM_RawRead(benchmark::State& state)
{
    Fixture& f = Shared();
    std::string buf(f.bytes.size(), '\0');
    Timed(state, f.rawRead, [&] {
        std::FILE* in = std::fopen(f.path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), in));
        std::fclose(in);
    });
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void WriteSynced(const std::string& path, const std::string& bytes)
{
    std::FILE* o = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), o);
    std::fflush(o);
    fsync(fileno(o));
    std::fclose(o);
}

// The same bytes written raw, flushed to the disk as a save is. Its counter "ratio" is the
// load and save of the program over the raw read and write of its bytes (the goal: at most 10).
void BM_RawWrite(benchmark::State& state)
{
    Fixture& f = Shared();
    std::string out = f.folder + "/raw.ed";
    Timed(state, f.rawWrite, [&] { WriteSynced(out, f.bytes); });
    if (f.load > 0 && f.save > 0)
        state.counters["ratio"] = (f.load + f.save) / (f.rawRead + f.rawWrite);
}
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);

// What keeping the last good file costs beside the raw write with the same fsync: the bytes
// written to a temporary file beside the target, the old file linked as the backup, both
// renamed into place and the folder synced.
void BM_SafeSaveSteps(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string target = f.folder + "/safe.ed", bak = f.folder + "/safe.BAK";
    WriteSynced(target, f.bytes);
    double perPass = 0;
    Timed(state, perPass, [&] {
        const std::string temp = target + ".tmp-bench", staged = bak + ".tmp-bench";
        WriteSynced(temp, f.bytes);
        link(target.c_str(), staged.c_str());
        std::rename(temp.c_str(), target.c_str());
        std::rename(staged.c_str(), bak.c_str());
        int fd = ::open(f.folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(fd);
        ::close(fd);
    });
    if (f.rawWrite > 0)
        state.counters["over_raw_write"] = perPass / f.rawWrite;
}
BENCHMARK(BM_SafeSaveSteps)->Unit(benchmark::kMillisecond);

} // namespace
