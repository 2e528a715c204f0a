// Waiting for messages in tests, the way a person waits: for a while, then giving up. A
// broken timer or a lost message fails its test with a message instead of hanging it until
// the test runner's time-out.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace win_test {

inline constexpr std::chrono::milliseconds kMessageWait{5000};

// Runs the message loop (each message seen by `seen` first, then dispatched) until `done`
// holds; fails, naming `what`, when the wait is over first.
inline ::testing::AssertionResult PumpUntil(const std::function<bool()>& done, const char* what,
                                            const std::function<void(const MSG&)>& seen = {},
                                            std::chrono::milliseconds wait = kMessageWait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    MSG msg;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "gave up after " << wait.count() << " ms waiting for " << what;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (seen) seen(msg);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return ::testing::AssertionSuccess();
}

// True once a message (WM_QUIT included) waits in the queue, so that GetMessage returns.
inline ::testing::AssertionResult MessageQueued(const char* what, std::chrono::milliseconds wait = kMessageWait) {
    MSG msg;
    return PumpUntil([&] { return PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE; }, what, {}, wait);
}

}  // namespace win_test
