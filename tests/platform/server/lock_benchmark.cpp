// What a lock costs as an application keeps versions: a lock and unlock of an application that
// has kept one committed version, and of one that has kept 272. The counter "ratio" of the
// second run is its time over the first's; it should stay near 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bean_client.h"
#include "testserver/test_server.h"

using quill::testing::BeanClient;
using quill::testing::TestServer;

namespace {

struct Fixture {
    BeanClient bean;
    std::string context;
    std::string user;
    double baseline = 0;  // seconds per lock and unlock of the application with one version

    Fixture()
    {
        auto& server = TestServer::Shared();
        const auto& a = server.admin();
        user = a.mailbox;
        bean.Login(a.mailbox, a.location, a.password);
        context = bean.Context();
    }
    std::string Dn(int app) { return "appid=" + std::to_string(app) + "+customerid=1," + TestServer::Shared().config().suffix; }
    // An application that has committed and kept `versions` versions.
    bool Make(int app, int versions)
    {
        bean.Add(context, Dn(app), "volumeid~{value}~1~{attrib}~lockingpc~{value}~1.1.1.1~{attrib}~lockinguser~{value}~" +
                                       user + "~{attrib}~appname~{value}~Kept " + std::to_string(app));
        for (int v = 0; v < versions; ++v)
            if (SUCCEEDED(bean.Modify(context, Dn(app), "lockinguser~{value}~" + user + "~{attrib}~lockingpc~{value}~1.1.1.1")))
                return false;
        return Unlock(app) == S_OK;
    }
    HRESULT Unlock(int app)
    {
        return bean.Lock(context, 1, app, "(&(objectclass=APPLICATION)(apppreviousvernum=65535))", 1);
    }
    bool LockAndUnlock(int app)
    {
        HRESULT locked = bean.Lock(context, 1, app,
                                   "(&(objectclass=APPLICATION)(lockingpc=1.1.1.1)(lockinguser=" + user + "))", 0);
        return FAILED(locked) && !bean.Value("appvernum").empty() && Unlock(app) == S_OK;
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_LockAndUnlock(benchmark::State& state)
{
    Fixture& f = Shared();
    const int versions = int(state.range(0));
    const int app = 1000 + versions;
    if (!f.Make(app, versions)) state.SkipWithError("the application could not be made");
    double total = 0;
    long n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!f.LockAndUnlock(app)) state.SkipWithError("the lock failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++n;
    }
    const double perOp = n ? total / double(n) : 0;
    if (versions == 1) f.baseline = perOp;
    else if (f.baseline > 0) state.counters["ratio"] = perOp / f.baseline;
}
BENCHMARK(BM_LockAndUnlock)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockAndUnlock)->Arg(272)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
