// Open plus complete save of a generated 2,000-block application through the exports, beside
// the same number of raw directory searches and program-file transfers that it makes, in the
// same run. The counter "ratio" of the second benchmark is the exports' time over the raw calls'.
#include "menu_tree_program.h"
#include "server_bench.h"
#include "wrapped_objects.h"

#include <benchmark/benchmark.h>
#include <memory_stream.h>
#include <quillcore.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace quillserv;
namespace fs = std::filesystem;

namespace {

// Begin, End, 1,498 menus of three keys and 500 announcements.
void WriteProgram(const std::string& path) {
    qpfHandleType* program = MakeMenuTreeProgram(1498, 500, false).program;
    MemoryLineStream out;
    qpfWriteProgram(nullptr, &out, 0);
    qpfRemoveProgram(program);
    std::ofstream file(path);
    for (const auto& line : out.lines) file << line << "\n";
}

struct World {
    test::BenchFolder folder;
    fs::path dir = folder.dir();
    int appId = 0;
    double exportsSeconds = 0, rawSeconds = 0;
    int ldapCalls = 0, transfers = 0;

    World() {
        test::InstallWrappers();
        test::StartLibraryAsAdministrator();
        VZGetUnusedID(&appId);
        WriteProgram((dir / "Bench.ed").string());
        for (const char* ext : {".run", ".rll"}) fs::copy_file(dir / "Bench.ed", dir / ("Bench" + std::string(ext)));
        VZFileInfo info{};
        test::CreateApp(appId, "Bench", &info);
        VZFileSave(1, appId, 1, 11, &info);
        VZFileClose(1, appId);
    }
    int OpenSaveClose() { return test::OpenSaveClose(appId, "Bench"); }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_OpenAndCompleteSaveThroughTheExports(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        test::g_faults.Arm(0);
        auto start = std::chrono::steady_clock::now();
        if (w.OpenSaveClose() != 0) state.SkipWithError("the save failed");
        w.exportsSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        w.ldapCalls = test::g_faults.calls;
    }
    w.exportsSeconds /= double(state.iterations());
    state.counters["server_calls"] = w.ldapCalls;
}

// As many plain searches and program-file transfers as the exports made server calls: what the
// same round trips cost without the library's work around them.
void BM_SameNumberOfRawCalls(benchmark::State& state) {
    World& w = TheWorld();
    CLDAPFilter filter("APPPROFILE");
    filter.AddIntCondition("appprofid", w.appId, kOpEqual);
    CAttrList attributes;
    attributes.Add({"appname"});
    VZAppProfile profile;
    VZAppProfileInterface::Search(&profile, 1, w.appId, -1);
    std::string serverPath = "d:\\bench\\raw.ed";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int transfers = 3;  // the program file down, program and run file up
        for (int i = 0; i < w.ldapCalls - transfers; ++i) {
            CLDAP::Instance()->Search(filter, attributes, 0);
            std::optional<std::string> entry;
            CLDAP::Instance()->GetNext(&entry);
        }
        for (int i = 0; i < transfers; ++i)
            CWXV::Instance()->SendFileToServer(kProductKey, "Bench", serverPath.c_str(), ".ed");
        w.rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    w.rawSeconds /= double(state.iterations());
    if (w.rawSeconds > 0) state.counters["ratio"] = w.exportsSeconds / w.rawSeconds;
}

BENCHMARK(BM_OpenAndCompleteSaveThroughTheExports)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SameNumberOfRawCalls)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
