// The drawing and message utilities: centring, the main window switched off and on, the
// status message with and without its beep, and a palette bitmap drawn stretched.
#include <gtest/gtest.h>

#include <win/testing.h>
#include <windows.h>

#include "canvas/drawutil.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/uirsrc.h"

namespace {

// Each case runs CenterRect twice, once into a separate rectangle and once onto its own source.
// The fixture below gives each test a fresh main window registered through VZSetMainWindow, which
// the switching, ESC and status message tests rely on. The bitmap test needs no window: it draws
// into a memory bitmap and reads single pixels back.
TEST(CenterRectTest, ShrinksEvenlyKeepingTheOddPixelRightAndBelow)
{
    struct Case {
        RECT source;
        int w, h;
        RECT want;
    };
    const Case cases[] = {
        {{0, 0, 100, 50}, 40, 0, {30, 0, 70, 50}},
        {{0, 0, 101, 50}, 40, 0, {30, 0, 71, 50}},
        {{0, 0, 100, 50}, 0, 20, {0, 15, 100, 35}},
        {{0, 0, 100, 51}, 0, 20, {0, 15, 100, 36}},
        {{0, 0, 100, 50}, 100, 60, {0, 0, 100, 50}}, // never grows
        {{0, 0, 100, 50}, 150, 0, {0, 0, 100, 50}},
        {{-50, -20, 50, 20}, 10, 10, {-5, -5, 5, 5}},
        {{INT32_MIN, 0, INT32_MAX, 10}, 2, 0, {-2, 0, 1, 10}},
    };
    for (const Case& c : cases) {
        RECT out{};
        CenterRect(c.source, c.w, c.h, out);
        EXPECT_EQ(out.left, c.want.left);
        EXPECT_EQ(out.top, c.want.top);
        EXPECT_EQ(out.right, c.want.right);
        EXPECT_EQ(out.bottom, c.want.bottom);
        RECT same = c.source; // the source itself as the result
        CenterRect(same, c.w, c.h, same);
        EXPECT_EQ(same.left, c.want.left);
        EXPECT_EQ(same.right, c.want.right);
    }
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static because the window class outlives each test's fixture, and registering the same
        // name again in this process would fail.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = PlainProc;
            wc.lpszClassName = "DrawUtilMain";
            registered = RegisterClass(&wc) != 0;
        }
        main = CreateWindowEx(0, "DrawUtilMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        VZSetMainWindow(main);
        // Beeps recorded earlier would upset the exact counts checked below.
        win::test::ClearMessageBeeps();
    }
    void TearDown() override
    {
        // Unregistered before it is destroyed, so the utilities are not left with a dead handle.
        VZSetMainWindow(nullptr);
        DestroyWindow(main);
        win::test::ProcessEvents();
    }
    HWND main = nullptr;
};

TEST_F(MainWindowTest, DisablingSwitchesTheMainWindowOffAndOn)
{
    DisableMainWindow(true);
    EXPECT_FALSE(IsWindowEnabled(main));
    DisableMainWindow(false);
    EXPECT_TRUE(IsWindowEnabled(main));
}

// While a search runs the main window is off; ESC typed on it still ends the search.
TEST_F(MainWindowTest, EscapeReachesThePumpWhileTheMainWindowIsOff)
{
    ShowWindow(main, SW_SHOW);
    win::test::ProcessEvents();
    DisableMainWindow(true);
    win::test::Key(main, VK_ESCAPE);
    EXPECT_FALSE(PumpMessagesUntilEscape());
    DisableMainWindow(false);
    // The first pump consumed the ESC, so this one finds none and returns true.
    EXPECT_TRUE(PumpMessagesUntilEscape());
}

TEST_F(MainWindowTest, StatusMessageBeepsOnlyWhenWarning)
{
    ShowStatusMessage("Nothing to do.", false);
    EXPECT_TRUE(win::test::MessageBeeps().empty());
    ShowStatusMessage("Can not move first or last segments in a goto line.", true);
    ASSERT_EQ(win::test::MessageBeeps().size(), 1u);
    EXPECT_EQ(win::test::MessageBeeps()[0].type, UINT(MB_ICONWARNING));
}

// A palette icon naming its bitmap.
class NamedIcon : public Icon {
public:
    using Icon::Icon;
    int isA() const override { return PowerBlockIconClassId; }
};

TEST(DrawBitmapStretchedTest, FillsTheDestinationWithTheIconsBitmap)
{
    HMODULE library = LoadLibrary("canvas_test_bitmaps.dll");
    ASSERT_NE(library, nullptr);
    SetBitmapModule(library);
    NamedIcon icon("Red", "", "REDICON");
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it could not hold red.
    HBITMAP surface = CreateCompatibleBitmap(screen, 40, 30);
    HGDIOBJ old = SelectObject(dc, surface);
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawBitmapStretched(dc, &icon, RECT{5, 5, 25, 17});
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(255, 0, 0));
    // Right and bottom are exclusive, so (24, 16) is the last pixel of the box ending at 25, 17.
    EXPECT_EQ(GetPixel(dc, 24, 16), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 26, 10), RGB(255, 255, 255)); // nothing beyond the box
    EXPECT_EQ(GetPixel(dc, 4, 10), RGB(255, 255, 255));
    // An icon whose bitmap cannot be had draws nothing.
    NamedIcon missing("None", "", "NOSUCHBITMAP");
    // This box starts at x 28, clear of the red one, so its pixels are still the white background.
    DrawBitmapStretched(dc, &missing, RECT{28, 0, 40, 30});
    EXPECT_EQ(GetPixel(dc, 30, 10), RGB(255, 255, 255));
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    SetBitmapModule(nullptr);
}

} // namespace
