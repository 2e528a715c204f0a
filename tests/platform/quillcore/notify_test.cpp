// Notifications reach the program's registered window as posted messages whose records
// stay readable when they are handled.
#include "engine_fixture.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <temp_folder.h>

namespace {

// wParam carries the notification code. What lParam points to depends on that code: the tests read
// it as text for code 5 and as a qpfNotifyBlock for codes 8 and 1.
struct Seen {
    WPARAM code;
    LPARAM data;
};
std::vector<Seen> g_seen;
constexpr UINT kEngineMessage = 2025;

// Stores the address in lParam without reading it. The tests follow it only after Pump() has
// returned, so a record has to outlive the handling of its own message.
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == kEngineMessage) g_seen.push_back({wp, lp});
    return DefWindowProc(h, m, wp, lp);
}

class NotifyTest : public ::testing::Test {
protected:
    // Done once for the suite, because a class name can be registered only once.
    static void SetUpTestSuite() {
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = "EngineNotifyFrame";
        RegisterClass(&wc);
    }
    void SetUp() override {
        g_seen.clear();
        frame = CreateWindowEx(0, "EngineNotifyFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(IsWindow(frame));
        qpfSetNotificationMessage(kEngineMessage);
        program = qpfAddProgram(frame, 0);
        main = qpfCreatePage("Main", 1, 0);
    }
    void TearDown() override {
        // The program goes before its window, so the engine is not left with a program whose
        // window is gone.
        qpfRemoveProgram(program);
        DestroyWindow(frame);
    }
    static void Pump() {
        // PeekMessage returns at once on an empty queue, where GetMessage would wait for ever.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (auto& s : g_seen) out.push_back(int(s.code));
        return out;
    }
    HWND frame = nullptr;
    qpfHandleType* program = nullptr;
    qpfHandleType* main = nullptr;
};

}  // namespace

TEST_F(NotifyTest, BuildReportsBusyStatusAndIdleAfterTheCallReturned) {
    const std::string tmpl = quill::testing::MakeTempFolder("quillcore-notify-");
    ASSERT_FALSE(tmpl.empty());
    std::string ed = std::string(tmpl) + "/Empty.ed";
    EXPECT_EQ(qpfBuildProgram(ed.c_str(), 1, 1000, 0, nullptr, 0, 0, 0), qpfErrNoBegin);
    EXPECT_TRUE(g_seen.empty());  // posted, not sent
    Pump();
    // The exact list also shows that adding the program and creating its page in SetUp posted
    // nothing.
    ASSERT_EQ(codes(), (std::vector<int>{3, 5, 4}));
    EXPECT_NE(std::string(reinterpret_cast<const char*>(g_seen[1].data)).find("Begin"), std::string::npos);
    std::filesystem::remove_all(tmpl);
}

TEST_F(NotifyTest, DefinitionChangesNameTheProgramAndBlock) {
    int retry = 0;
    auto* block = qpfCreatePowerBlock(393, "Hello", retry, nullptr);
    qpfUpdatePowerblockDefinitions("");
    Pump();
    bool found = false;
    for (auto& s : g_seen)
        if (s.code == 8) {
            auto* r = reinterpret_cast<const qpfNotifyBlock*>(s.data);
            EXPECT_EQ(r->program, program);
            EXPECT_EQ(r->block, block);
            found = true;
        }
    // Without this flag the test would pass when no message of code 8 came at all.
    EXPECT_TRUE(found);
    EXPECT_EQ(codes().back(), 6);
}

TEST_F(NotifyTest, ProgramsWithoutAWindowGetNothing) {
    auto* quiet = qpfAddProgram(nullptr, 0);
    qpfCreatePage("Main", 1, 0);
    qpfUpdatePowerblockDefinitions("");
    qpfRemoveProgram(quiet);
    Pump();
    for (auto& s : g_seen) {
        // The code is checked before the cast, since other codes may carry something else, such as
        // text.
        if (s.code == 8 || s.code == 1) {
            EXPECT_EQ(reinterpret_cast<const qpfNotifyBlock*>(s.data)->program, program);
        }
    }
}
