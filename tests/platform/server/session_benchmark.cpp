// What sessions left behind by killed designers cost everyone else: a lock and unlock, and a
// search, with none of the user's sessions left over and with 1,000, in the same run. The
// counter "ratio" of the second run is its time over the first's; it should stay under 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "bean_client.h"
#include "testserver/test_server.h"

using quill::testing::BeanClient;
using quill::testing::TestServer;

namespace {

constexpr int kApplication = 1000;

struct Fixture {
    BeanClient bean;
    std::string context;
    int staleSessions = 0;
    double baseline[2] = {0, 0};  // seconds per operation with no stale sessions

    Fixture()
    {
        auto& server = TestServer::Shared();
        const auto& a = server.admin();
        bean.Login(a.mailbox, a.location, a.password);
        context = bean.Context();
        const std::string dn = "appid=" + std::to_string(kApplication) + "+customerid=1," + server.config().suffix;
        bean.Add(context, dn, "volumeid~{value}~1~{attrib}~lockingpc~{value}~1.1.1.1~{attrib}~lockinguser~{value}~" +
                                  a.mailbox + "~{attrib}~appname~{value}~Bench");
        Unlock();
    }
    // Sessions of the administrator that nobody closed and that have not run out.
    void LeaveStaleSessions(int count)
    {
        auto& server = TestServer::Shared();
        std::ostringstream ldif;
        for (; staleSessions < count; ++staleSessions) {
            char sid[17];
            std::snprintf(sid, sizeof sid, "p%015x", staleSessions + 1);
            ldif << "dn: quillsessionid=" << sid << ",ou=sessions," << server.config().suffix
                 << "\nobjectClass: QUILLSESSION\nquillsessionid: " << sid
                 << "\nuserPassword: left-behind\nquillsessionuser: " << server.admin().dn
                 << "\nquillsessionexpires: 99999999999\nquillsessionrestricted: 0\nauthzTo: dn:" << server.admin().dn
                 << "\n\n";
        }
        server.Apply(ldif.str());
    }
    void CleanUp()
    {
        quill::com::ComPtr<IWXVConfigWizard> wizard;
        if (quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()) == S_OK &&
            wizard->Connect(quill::com::Bstr(context), quill::com::Bstr("32"), quill::com::Bstr("127.0.0.1")) == S_OK)
            wizard->CleanUpDeleted(quill::com::Bstr(context), quill::com::Bstr(""), 0);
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

template <class Op> void Measure(benchmark::State& state, int which, Op op)
{
    Fixture& f = Shared();
    const int stale = int(state.range(0));
    f.LeaveStaleSessions(stale);
    f.CleanUp();  // each run starts from the same versions
    double total = 0;
    long n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!op(f)) state.SkipWithError("the operation failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++n;
    }
    const double perOp = n ? total / double(n) : 0;
    if (stale == 0) f.baseline[which] = perOp;
    else if (f.baseline[which] > 0) state.counters["ratio"] = perOp / f.baseline[which];
}

void BM_LockAndUnlock(benchmark::State& state)
{
    Measure(state, 0, [](Fixture& f) { return FAILED(f.Lock()) && f.bean.Value("appvernum") != "" && f.Unlock() == S_OK; });
}

void BM_Search(benchmark::State& state)
{
    Measure(state, 1, [](Fixture& f) {
        return f.bean.Search("(&(objectclass=APPLICATION)(appid=" + std::to_string(kApplication) + "))", "appname",
                             f.context) == S_OK;
    });
}
// Every run without stale sessions first: the sessions stay once they are left behind.
BENCHMARK(BM_LockAndUnlock)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockAndUnlock)->Arg(1000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
