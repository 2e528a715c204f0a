// An in-process server module that takes its time to register its class, as a large
// module with many static initialisers does.
#include <chrono>
#include <thread>

#include "objbase.h"

namespace {

constexpr CLSID kSlowClsid{0x1B1E7A30, 0x3333, 0x4A2B, {1, 2, 3, 4, 5, 6, 7, 8}};

const bool registered = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    quill::com::RegisterObjectClass(u"Test.Slow", kSlowClsid, [](REFIID, void**) { return E_NOINTERFACE; });
    return true;
}();

}  // namespace
