// Loading and saving a generated program of 2,000 and of 20,000 blocks of every type, each
// repetition paired with reading and writing the same bytes raw in the same iteration: the
// raw write makes the same durable steps as the program file's atomic save (the bytes to a
// temporary file beside the target and fsync, the old file linked as the backup's temporary,
// both renamed into place, the folder synced), so the ratio is the save's own work. The two
// sides take turns going first. Prints the median and minimum of the ratios (load + save over
// raw read + raw write) beside the goal, at most 8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "../../side_by_side.h"
#include "model/engine.h"
#include "model/uifile.h"
#include "model/uiprog.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoal = 8;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Every block type the palette offers, in turn, each joined to the next by a goto from its
// first output that is no group header, with a line of two segments and a description.
struct Fixture {
    std::string folder;
    std::string path;
    std::string bytes;
    std::size_t types = 0, blocks = 0;

    explicit Fixture(int count)
    {
        if (!BlockIconSet) {
            IconInfoTable current = nullptr, old = nullptr;
            qpfGetPowerBlockList(current, 0, 1, 1, 1, 1);
            qpfGetPowerBlockList(old, 1, 0, 0, 0, 0);
            BlockIconSet = new Icons(current);
            OldBlockIconSet = new Icons(old);
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        path = folder + "/big.ed";

        Program program("big.ed", 0);
        auto* main = new Page(&program, "Main", MainPageType, 0);
        program.AddPage(main);
        std::vector<PowerBlockIcon*> icons;
        for (GroupIcon* g : BlockIconSet->groups)
            for (PowerBlockIcon* i : g->icons)
                if (i->info && i->info->type != VerificationEndType)
                    icons.push_back(i);
        types = icons.size();
        PowerBlock* previous = nullptr;
        for (int i = 0; i < count; ++i) {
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
        // What a save of the program read from the file writes (lists come back in the other
        // order), the bytes the raw side writes.
        Program* loaded = LoadProgramFile(path.c_str());
        const std::string again = folder + "/again.ed";
        if (loaded && SaveProgramFile(again.c_str(), loaded))
            bytes = Read(again);
        delete loaded;
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    static std::string Read(const std::string& file)
    {
        std::string text;
        if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
            char buf[65536];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }
};

Fixture& Shared(int blocks)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[blocks];
    if (!f)
        f = std::make_unique<Fixture>(blocks);
    return *f;
}

// The bytes read as one file read.
void RawRead(const std::string& path, std::string& into)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return;
    benchmark::DoNotOptimize(std::fread(into.data(), 1, into.size(), in));
    std::fclose(in);
}

// The bytes written durably with the atomic save's steps, and nothing else.
void RawAtomicWrite(const std::string& folder, const std::string& target, const std::string& bytes)
{
    const std::string temp = target + ".tmp-raw", bak = folder + "/raw.BAK", staged = bak + ".tmp-raw";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return;
    benchmark::DoNotOptimize(::write(out, bytes.data(), bytes.size()));
    ::fsync(out);
    ::close(out);
    ::unlink(staged.c_str());
    ::link(target.c_str(), staged.c_str());
    std::rename(temp.c_str(), target.c_str());
    std::rename(staged.c_str(), bak.c_str());
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
}

void BM_LoadAndSaveBesideRaw(benchmark::State& state)
{
    Fixture& f = Shared(static_cast<int>(state.range(0)));
    const std::string saved = f.folder + "/saved.ed", raw = f.folder + "/raw.ed";
    // Both targets exist, so both sides replace a file and keep a backup.
    std::filesystem::copy_file(f.path, saved, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(f.path, raw, std::filesystem::copy_options::overwrite_existing);
    std::string buffer(f.bytes.size(), '\0');
    std::vector<double> load, save, read, write, ratios;
    bool programFirst = true;
    for (auto _ : state) {
        double l = 0, s = 0, r = 0, w = 0;
        auto program = [&] {
            auto t0 = Clock::now();
            Program* p = LoadProgramFile(f.path.c_str());
            l = Since(t0);
            if (!p) {
                state.SkipWithError("load failed");
                return;
            }
            t0 = Clock::now();
            if (!SaveProgramFile(saved.c_str(), p))
                state.SkipWithError("save failed");
            s = Since(t0);
            state.PauseTiming();
            delete p;
            state.ResumeTiming();
        };
        auto plain = [&] {
            auto t0 = Clock::now();
            RawRead(f.path, buffer);
            r = Since(t0);
            t0 = Clock::now();
            RawAtomicWrite(f.folder, raw, f.bytes);
            w = Since(t0);
        };
        if (programFirst) {
            program();
            plain();
        } else {
            plain();
            program();
        }
        programFirst = !programFirst;
        load.push_back(l), save.push_back(s), read.push_back(r), write.push_back(w);
        ratios.push_back((l + s) / (r + w));
    }
    if (Fixture::Read(saved) != f.bytes)
        state.SkipWithError("the save wrote other bytes than the raw side");
    const double median = Median(ratios), min = *std::min_element(ratios.begin(), ratios.end());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.bytes.size()));
    state.counters["blocks"] = double(f.blocks);
    state.counters["types"] = double(f.types);
    state.counters["load_ms"] = Median(load) * 1000;
    state.counters["save_ms"] = Median(save) * 1000;
    state.counters["raw_read_ms"] = Median(read) * 1000;
    state.counters["raw_write_ms"] = Median(write) * 1000;
    state.counters["ratio_median"] = median;
    state.counters["ratio_min"] = min;
    state.counters["goal"] = kGoal;
    std::printf("load + save of %zu blocks (%zu bytes) over raw read + raw write: median %.2f, min %.2f "
                "(goal at most %.0f); load %.1f ms, save %.1f ms, raw read %.2f ms, raw write %.2f ms\n",
                f.blocks, f.bytes.size(), median, min, kGoal, Median(load) * 1000, Median(save) * 1000,
                Median(read) * 1000, Median(write) * 1000);
}
BENCHMARK(BM_LoadAndSaveBesideRaw)->Arg(2000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndSaveBesideRaw)->Arg(20000)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
