// Without a designer's own hooks, the model talks to the main window the main frame
// registered: a real window under the offscreen platform receives 2027 and 2029.
#include <vector>

#include <gtest/gtest.h>

#include "model/modelhooks.h"
#include "model/uiprog.h"
#include "model_fixture.h"
#include "vzcommon/msgbox.h"

namespace {

// Runs the model with no hooks installed and records what a registered main window receives. The
// window procedure keeps two kinds of message in gReceived, and the test compares that list after
// a rename and a removal. The window has to be registered before the first block changes.
std::vector<std::pair<UINT, LPARAM>> gReceived;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    // WPARAM is unsigned, so w is cast before the arithmetic: w -1 with l 0 is kept as -10.
    if (msg == ForgetCurrentBlockMessage || msg == BlockChangedMessage)
        gReceived.push_back({msg, LPARAM(w) * 10 + l});
    return DefWindowProc(hwnd, msg, w, l);
}

TEST(MainWindow, BlockChangesReachTheRegisteredMainWindow)
{
    EnsureIconSets();
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "ModelTestMain";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND main = CreateWindowEx(0, "ModelTestMain", "main", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    VZSetMainWindow(main);
    SetModelHooks(nullptr);
    {
        // The program dies inside this scope while the window is still registered, so a message
        // from its destructor would be recorded too.
        Program program("w.ed", 0);
        auto* page = new Page(&program, "Main", MainPageType, 0);
        program.AddPage(page);
        PowerBlockIcon* icon = BlockIconSet->FindIconByType(393);
        int retry = 0;
        auto* b = new PowerBlock(page, "A", icon->info, icon, 0, 0, retry);
        page->AddPowerBlock(b);
        ASSERT_TRUE(b->Rename("B", retry));
        b->flags |= BlockCurrent;
        page->RemovePowerBlock(b);
    }
    VZSetMainWindow(nullptr);
    DestroyWindow(main);
    const std::vector<std::pair<UINT, LPARAM>> expected{{BlockChangedMessage, 1}, {ForgetCurrentBlockMessage, -10}};
    EXPECT_EQ(gReceived, expected);
}

} // namespace
