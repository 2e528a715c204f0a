// What sessions left behind by killed designers cost everyone else at the bean: a lock and
// unlock, and a search, with none of them in the directory and with 1,000 whose expiries are
// spread over the last and the next twelve hours, as designers killed at random times leave
// them (half have run out). The two cases take turns round by round in one run, so drift of the
// machine falls on both alike; the counters give each case's minimum, median and mean, and the
// ratio of the medians beside the goal (1.2), with those of the minimums and the means.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sstream>
#include <string>

#include "../../side_by_side.h"
#include "bean_client.h"
#include "testserver/test_server.h"

using quill::testing::BeanClient;
using quill::testing::TestServer;

namespace {

constexpr int kApplication = 1000;
constexpr int kStale = 1000;
constexpr double kGoal = 1.2;

struct Fixture {
    BeanClient bean;
    std::string context;
    std::string staleDn;

    Fixture()
    {
        auto& server = TestServer::Shared();
        const auto& a = server.admin();
        staleDn = server.AddUser("2991", "Killed-designers-8", true).dn;
        bean.Login(a.mailbox, a.location, a.password);
        context = bean.Context();
        const std::string dn = "appid=" + std::to_string(kApplication) + "+customerid=1," + server.config().suffix;
        bean.Add(context, dn, "volumeid~{value}~1~{attrib}~lockingpc~{value}~1.1.1.1~{attrib}~lockinguser~{value}~" +
                                  a.mailbox + "~{attrib}~appname~{value}~Bench");
        Unlock();
    }
    ~Fixture() { Leave(false); }

    // The stale sessions there (`stale`) or gone.
    void Leave(bool stale)
    {
        auto& server = TestServer::Shared();
        std::ostringstream ldif;
        const long long now = std::time(nullptr);
        for (int i = 0; i < kStale; ++i) {
            char sid[17];
            std::snprintf(sid, sizeof sid, "p%015x", 0x5e000 + i);
            ldif << "dn: quillsessionid=" << sid << ",ou=sessions," << server.config().suffix << "\n";
            if (!stale) {
                ldif << "changetype: delete\n\n";
                continue;
            }
            ldif << "changetype: add\nobjectClass: QUILLSESSION\nquillsessionid: " << sid
                 << "\nuserPassword: left-behind-by-a-killed-designer\nquillsessionuser: " << staleDn
                 << "\nquillsessionexpires: " << now - 12 * 3600 + 24LL * 3600 * i / kStale
                 << "\nquillsessionrestricted: 0\nauthzTo: dn:" << staleDn << "\n\n";
        }
        std::string uri = "ldapi://", out;
        for (char c : server.config().ldapi) uri += c == '/' ? std::string("%2F") : std::string(1, c);
        // -c: an entry already there, or already gone, is no stop.
        quill::testing::RunCommand({"ldapmodify", "-c", "-Q", "-Y", "EXTERNAL", "-H", uri}, ldif.str(), out);
    }
    HRESULT Unlock()
    {
        return bean.Lock(context, 1, kApplication, "(&(objectclass=APPLICATION)(apppreviousvernum=65535))", 1);
    }
    HRESULT Lock()
    {
        return bean.Lock(context, 1, kApplication,
                         "(&(objectclass=APPLICATION)(lockingpc=1.1.1.1)(lockinguser=" + TestServer::Shared().admin().mailbox +
                             "))",
                         0);
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

double Mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

// One iteration is a round: both cases set up in turn (not timed, nor the first few operations
// after it), each then timed over `state.range(0)` operations.
template <class Op> void Measure(benchmark::State& state, Op op)
{
    Fixture& f = Shared();
    const int perCase = int(state.range(0));
    std::vector<double> seconds[2];  // none, stale
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const int stale = (round + k) % 2;
            state.PauseTiming();
            f.Leave(stale != 0);
            // The directory settles after a thousand changes before anything is timed.
            for (int i = 0; i < 3; ++i) op(f);
            state.ResumeTiming();
            for (int i = 0; i < perCase; ++i) {
                auto start = std::chrono::steady_clock::now();
                if (!op(f)) state.SkipWithError("the operation failed");
                seconds[stale].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
        }
        ++round;
    }
    for (int stale = 0; stale < 2; ++stale) {
        const std::string name = stale ? "stale" : "none";
        state.counters["min_ms_" + name] = 1000 * *std::min_element(seconds[stale].begin(), seconds[stale].end());
        state.counters["median_ms_" + name] = 1000 * Median(seconds[stale]);
        state.counters["mean_ms_" + name] = 1000 * Mean(seconds[stale]);
    }
    if (Median(seconds[0]) > 0 && Mean(seconds[0]) > 0) {
        state.counters["ratio"] = Median(seconds[1]) / Median(seconds[0]);
        state.counters["ratio_mean"] = Mean(seconds[1]) / Mean(seconds[0]);
        state.counters["ratio_min"] = *std::min_element(seconds[1].begin(), seconds[1].end()) /
                                      *std::min_element(seconds[0].begin(), seconds[0].end());
    }
    state.counters["goal"] = kGoal;
}

void BM_LockAndUnlock(benchmark::State& state)
{
    Measure(state, [](Fixture& f) { return FAILED(f.Lock()) && f.bean.Value("appvernum") != "" && f.Unlock() == S_OK; });
}

void BM_Search(benchmark::State& state)
{
    Measure(state, [](Fixture& f) {
        return f.bean.Search("(&(objectclass=APPLICATION)(appid=" + std::to_string(kApplication) + "))", "appname",
                             f.context) == S_OK;
    });
}
BENCHMARK(BM_LockAndUnlock)->Arg(20)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(100)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
