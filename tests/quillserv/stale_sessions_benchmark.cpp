// What sessions left behind by killed designers cost a designer that saves: open, complete
// save and close of an application through the exports, with no stale session in the
// directory, with 1,000 that have not run out yet and with 1,000 that have. The three cases
// take turns round by round in one run, so drift of the machine falls on each alike. The
// counters give each case's minimum, median and mean, and each stale case's ratio to none of
// the medians (what a noisy machine leaves steady; the goal, 1.2, is for them), of the
// minimums, and of the means (which a slow save or close, such as one running the clean-up,
// cannot hide in).
#include "../side_by_side.h"
#include "server_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quillserv;
namespace fs = std::filesystem;

namespace {

constexpr int kStale = 1000;
constexpr double kGoal = 1.2;
enum Case { kNone, kLive, kExpired, kCases };
const char* const kCaseNames[kCases] = {"none", "live", "expired"};

struct World {
    test::BenchFolder folder;
    int appId = 0;
    std::string staleDn;  // the user the stale sessions belong to

    World() {
        auto& server = quill::testing::TestServer::Shared();
        // Designers of another administrator were killed; this one saves.
        staleDn = server.AddUser("2990", "Killed-designers-8", true).dn;
        test::StartLibraryAsAdministrator();
        VZGetUnusedID(&appId);
        std::ifstream tpl(fs::path(server.config().storeRoot) / "templates" / "default.ed");
        std::stringstream program;
        program << tpl.rdbuf();
        for (const char* ext : {".ed", ".run", ".rll"})
            std::ofstream(folder.dir() / ("Stale" + std::string(ext))) << program.str();
        VZFileInfo info{};
        test::CreateApp(appId, "Stale", &info);
        VZFileSave(1, appId, 1, 11, &info);
        VZFileClose(1, appId);
    }
    ~World() { Clear(); }

    // The directory as the case has it: no stale sessions, or 1,000 whose expiries are spread
    // over the next (live) or the last (expired) twelve hours, as designers killed at random
    // times leave them. Filling again adds back only what a clean-up removed.
    void Clear() {
        std::ostringstream ldif;
        for (int i = 0; i < kStale; ++i) ldif << "dn: " << Dn(i) << "\nchangetype: delete\n\n";
        Leave(ldif.str());
    }
    void Fill(Case c) {
        std::ostringstream ldif;
        const long long now = std::time(nullptr);
        for (int i = 0; c != kNone && i < kStale; ++i) {
            const long long spread = 12LL * 3600 * (i + 1) / (kStale + 1);
            ldif << "dn: " << Dn(i) << "\nchangetype: add\nobjectClass: QUILLSESSION\nquillsessionid: " << Sid(i)
                 << "\nuserPassword: left-behind-by-a-killed-designer\nquillsessionuser: " << staleDn
                 << "\nquillsessionexpires: " << (c == kLive ? now + spread : now - spread)
                 << "\nquillsessionrestricted: 0\nauthzTo: dn:" << staleDn << "\n\n";
        }
        Leave(ldif.str());
    }
    static std::string Sid(int i) {
        char sid[17];
        std::snprintf(sid, sizeof sid, "p%015x", 0xbe000 + i);
        return sid;
    }
    static std::string Dn(int i) {
        return "quillsessionid=" + Sid(i) + ",ou=sessions," + quill::testing::TestServer::Shared().config().suffix;
    }
    // ldapmodify -c: an entry that is already there, or already gone, is no stop.
    void Leave(const std::string& ldif) {
        auto& server = quill::testing::TestServer::Shared();
        std::string uri = "ldapi://", out;
        for (char ch : server.config().ldapi) uri += ch == '/' ? std::string("%2F") : std::string(1, ch);
        quill::testing::RunCommand({"ldapmodify", "-c", "-Q", "-Y", "EXTERNAL", "-H", uri}, ldif, out);
    }

    int OpenSaveClose() { return test::OpenSaveClose(appId, "Stale"); }
};

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

// One iteration is a round: each case set up, then `perCase` operations, each timed alone after
// the stale sessions were filled up again (a clean-up may have removed some). The clean-up runs
// on its own schedule (at most once a minute), as in a designer that runs; its runs count in
// the means.
void BM_OpenSaveCloseWithStaleSessions(benchmark::State& state) {
    static World world;
    const int perCase = int(state.range(0));
    std::vector<double> seconds[kCases];
    int round = 0;
    for (auto _ : state) {
        // Each round starts with another case, so no case always follows the same one.
        for (int k = 0; k < kCases; ++k) {
            const int c = (round + k) % kCases;
            state.PauseTiming();
            world.Clear();
            state.ResumeTiming();
            for (int i = 0; i < perCase; ++i) {
                state.PauseTiming();
                world.Fill(Case(c));
                state.ResumeTiming();
                auto start = std::chrono::steady_clock::now();
                if (world.OpenSaveClose() != 0) state.SkipWithError("the open, save or close failed");
                seconds[c].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
        }
        ++round;
    }
    for (int c = 0; c < kCases; ++c) {
        state.counters[std::string("min_ms_") + kCaseNames[c]] = 1000 * *std::min_element(seconds[c].begin(), seconds[c].end());
        state.counters[std::string("median_ms_") + kCaseNames[c]] = 1000 * Median(seconds[c]);
        state.counters[std::string("mean_ms_") + kCaseNames[c]] = 1000 * Mean(seconds[c]);
    }
    if (Median(seconds[kNone]) > 0 && Mean(seconds[kNone]) > 0) {
        state.counters["ratio_live"] = Median(seconds[kLive]) / Median(seconds[kNone]);
        state.counters["ratio_expired"] = Median(seconds[kExpired]) / Median(seconds[kNone]);
        state.counters["ratio_mean_live"] = Mean(seconds[kLive]) / Mean(seconds[kNone]);
        state.counters["ratio_mean_expired"] = Mean(seconds[kExpired]) / Mean(seconds[kNone]);
        const double fastest = *std::min_element(seconds[kNone].begin(), seconds[kNone].end());
        state.counters["ratio_min_live"] = *std::min_element(seconds[kLive].begin(), seconds[kLive].end()) / fastest;
        state.counters["ratio_min_expired"] = *std::min_element(seconds[kExpired].begin(), seconds[kExpired].end()) / fastest;
    }
    state.counters["goal"] = kGoal;
}
BENCHMARK(BM_OpenSaveCloseWithStaleSessions)->Arg(8)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
