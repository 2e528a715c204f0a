// The demo window, as a user would see it: menu bar and drawn content, checked by pixels.
// The picture is kept as screenshots/windemo.png in the build folder for reviewers.
#include "demo_window.h"

#include <win/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(ScreenshotTest, DemoWindowShowsMenuBarAndDrawing) {
    HWND hwnd = windemo::CreateDemoWindow(nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    win::test::ProcessEvents();

    RECT window, client;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    const int menuHeight = (window.bottom - window.top) - client.bottom;
    ASSERT_GT(menuHeight, 10); // a real menu bar above the client area
    EXPECT_EQ(client.right, window.right - window.left);

    auto at = [&](int x, int y) { return win::test::WindowPixel(hwnd, x, y + menuHeight); };
    // Each block's inside, the white background, a grid line, and the goto line between
    // the first two blocks.
    EXPECT_EQ(at(50, 45), windemo::kBlock);
    EXPECT_EQ(at(350, 95), windemo::kBlock);
    EXPECT_EQ(at(145, 225), windemo::kBlock);
    EXPECT_EQ(at(30, 150), windemo::kBackground);
    EXPECT_EQ(at(20, 150), windemo::kGrid);
    EXPECT_EQ(at(200, 70), RGB(0, 0, 0));
    // The menu bar is not the client's white.
    bool menuDrawn = false;
    for (int x = 0; x < 200 && !menuDrawn; ++x) menuDrawn = win::test::WindowPixel(hwnd, x, menuHeight / 2) != windemo::kBackground;
    EXPECT_TRUE(menuDrawn);
    // The labels are drawn in white on the blocks.
    int white = 0;
    for (int x = 40; x < 160; ++x)
        for (int y = 40; y < 100; ++y) white += at(x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 10);

    // Clicking a block selects it: it turns red.
    win::test::Mouse(hwnd, WM_LBUTTONDOWN, 250, 50);
    win::test::Mouse(hwnd, WM_LBUTTONUP, 250, 50);
    win::test::ProcessEvents();
    EXPECT_EQ(at(350, 95), windemo::kSelected);
    EXPECT_EQ(at(50, 45), windemo::kBlock);

    // Switching the grid off through the menu command takes the grid lines away.
    PostMessage(hwnd, WM_COMMAND, windemo::kCmdGrid, 0);
    win::test::ProcessEvents();
    EXPECT_EQ(at(20, 150), windemo::kBackground);

    const char* binary = std::getenv("QUILL_BINARY_DIR");
    std::filesystem::path out = std::filesystem::path(binary ? binary : ".") / "screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(win::test::SaveWindowPng(hwnd, (out / "windemo.png").string()));
    EXPECT_TRUE(std::filesystem::file_size(out / "windemo.png") > 1000);
    DestroyWindow(hwnd);
}

} // namespace
