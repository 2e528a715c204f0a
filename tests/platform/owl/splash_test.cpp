// The splash window: a bitmap file with its gauge, the time-out and the click that close it.
#include <owl/owl.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A 24-bit bitmap file of one colour.
std::string WriteBitmap(int w, int h, COLORREF colour) {
    // Bitmap rows are padded to a multiple of four bytes: 120 pixels take 360 bytes and need no
    // padding, while 5 pixels take 15 and are stored as 16.
    const int row = (w * 3 + 3) & ~3;
    // The pixels follow 14 bytes of file header and 40 of info header, so a 120 by 60 bitmap comes
    // to 54 + 360 * 60 = 21654 bytes.
    const std::uint32_t size = 54 + static_cast<std::uint32_t>(row * h);
    std::vector<unsigned char> b(size, 0);
    auto put16 = [&](int at, std::uint16_t v) { b[at] = v & 0xFF, b[at + 1] = v >> 8; };
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    put16(26, 1);
    put16(28, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &b[54 + y * row + x * 3];
            // A 24-bit pixel is stored blue first, the reverse of the order RGB() takes.
            p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
        }
    // An unset or empty TMPDIR falls back to /tmp. The process id keeps test processes that run
    // side by side off each other's file.
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/owl_splash_" + std::to_string(::getpid()) + ".bmp";
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
    return path;
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override { path = WriteBitmap(120, 60, RGB(200, 0, 0)); }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
};

TEST_F(SplashTest, ShowsTheBitmapAndItsProgressAndClosesByItsTimeOut) {
    TDib dib(path.c_str());
    ASSERT_TRUE(dib.IsOK());
    EXPECT_EQ(dib.Width(), 120);
    // The size asked for is far larger than the bitmap, so the 120 pixels checked below can only
    // come from ShrinkToFit.
    TSplashWindow splash(dib, 800, 600, TSplashWindow::ShrinkToFit | TSplashWindow::MakeGauge |
                                            TSplashWindow::CaptureMouse, 300);
    ASSERT_TRUE(splash.Create());
    splash.ShowWindow(SW_SHOW);
    splash.SetText("");
    splash.SetPercentDone(50);
    // Shrunk to the bitmap with the gauge under it, centred on the screen.
    TRect client = splash.GetClientRect();
    EXPECT_EQ(client.Width(), 120);
    EXPECT_EQ(client.Height(), 60 + TSplashWindow::GaugeHeight);
    win::test::SaveWindowPng(splash.GetHandle(), std::string(std::getenv("QUILL_BINARY_DIR")) + "/owl_splash.png");
    HDC dc = GetDC(splash.GetHandle());
    EXPECT_EQ(GetPixel(dc, 60, 30), RGB(200, 0, 0));
    // At 50 percent the bar should end near x = 60 of 120, so the samples at 30 and 90 lie well
    // clear of its edge.
    const int gaugeY = 60 + TSplashWindow::GaugeHeight / 2;
    EXPECT_EQ(GetPixel(dc, 30, gaugeY), GetSysColor(COLOR_HIGHLIGHT)); // half done
    EXPECT_NE(GetPixel(dc, 90, gaugeY), GetSysColor(COLOR_HIGHLIGHT));
    ReleaseDC(splash.GetHandle(), dc);
    EXPECT_EQ(GetCapture(), splash.GetHandle());

    // The time-out closes the window; the object stays and takes further progress quietly.
    const DWORD start = GetTickCount();
    // The limit of five seconds turns a window that never closes into a failure instead of a hang.
    while (splash.IsWindow() && GetTickCount() - start < 5000) {
        win::test::ProcessEvents();
        Sleep(10);
    }
    EXPECT_FALSE(splash.IsWindow());
    // The clock was started only after the window had been shown and checked, so part of its 300
    // ms may already be gone; hence the lower bound of 200.
    EXPECT_GE(GetTickCount() - start, 200u);
    splash.SetPercentDone(100);
    EXPECT_EQ(splash.GetPercentDone(), 100);
}

TEST_F(SplashTest, AClickOrTheCloseCommandEndsItButKeepsTheObject) {
    TDib dib(path.c_str());
    for (bool click : {true, false}) {
        TSplashWindow splash(dib, 300, 200, TSplashWindow::CaptureMouse);
        ASSERT_TRUE(splash.Create());
        // Without ShrinkToFit the window keeps the width asked for, although the bitmap is only
        // 120 wide.
        EXPECT_EQ(splash.GetClientRect().Width(), 300);
        if (click) win::test::Mouse(splash.GetHandle(), WM_LBUTTONDOWN, 5, 5);
        else splash.SendMessage(WM_CLOSE);
        win::test::ProcessEvents();
        EXPECT_FALSE(splash.IsWindow());
        // CaptureMouse took the mouse for the window, and closing must give it back either way.
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // A file that cannot be opened is reported through IsOK, not by an exception.
    TDib missing("/nonexistent/splash.bmp");
    EXPECT_FALSE(missing.IsOK());
}

} // namespace
