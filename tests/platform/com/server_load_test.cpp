// The in-process server modules load once, and every caller waits for them: a caller that
// comes while another loads them must not be told the class does not exist.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "objbase.h"

#include <cstdlib>

// The slow module is the only server module, also when the binary is run by hand: the class
// table reads the list at its first miss.
[[maybe_unused]] static const bool kOnlyTheSlowServer = setenv("QUILL_COM_SERVERS", COM_SLOW_SERVER, 1) == 0;

TEST(ServerModules, ConcurrentFirstLookupsAllFindTheClass)
{
    std::vector<HRESULT> results(4, E_FAIL);
    std::vector<std::thread> threads;
    for (auto& hr : results)
        threads.emplace_back([&hr] {
            CLSID clsid{};
            hr = CLSIDFromProgID(u"Test.Slow", &clsid);
        });
    for (auto& t : threads) t.join();
    for (HRESULT hr : results) EXPECT_EQ(hr, S_OK);
}
