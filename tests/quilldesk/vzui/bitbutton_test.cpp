// The "BITBUTTON" class under the mouse: press, release inside and outside, dragging out
// and back, the disabled look, and its raised and pressed edges by pixels.
#include "vzui/bitbutton.h"

#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One WM_COMMAND as the parent received it, with wParam split into the control id (low word) and
// the notification code (high word).
struct Notice {
    WORD id;
    WORD code;
    LPARAM lParam;
};
// Window procedures are plain functions without access to the fixture, so what they record lives
// in globals that SetUp resets for each test.
std::vector<Notice> g_notices;

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND)
        g_notices.push_back({LOWORD(wp), HIWORD(wp), lp});
    return DefWindowProc(h, msg, wp, lp);
}

int g_paints = 0;
WNDPROC g_buttonProc = nullptr;
// Sits in front of the button's own procedure and forwards every message to it. CallWindowProc is
// required since the value SetWindowLongPtr returned may be a handle and not a callable address.
LRESULT CALLBACK CountPaints(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT)
        ++g_paints;
    return CallWindowProc(g_buttonProc, h, msg, wp, lp);
}

class BitButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registering a class name twice in one process fails, so the static initialiser does it
        // once and keeps the result for later tests.
        static bool registered = [] {
            WNDCLASS wc = {};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = "BitButton Test Parent";
            // Windows expects a system colour index plus one here, so that index 0 is not taken
            // for a null brush.
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
            return RegisterClass(&wc) != 0 && RegisterBitButtonClass() != 0;
        }();
        ASSERT_TRUE(registered);
        parent = CreateWindow("BitButton Test Parent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 40, nullptr, nullptr,
                              nullptr, nullptr);
        BitButtonCreateParams params{2, nullptr, 10};  // Save's picture, all picture
        // For a child window the menu argument is its id, and 4130 comes back in the notices. At
        // 23 by 22 pixels the last column is 22 and the last row 21, which the pixel checks rely
        // on.
        button = CreateWindow("BITBUTTON", "", WS_CHILD | WS_VISIBLE, 8, 5, 23, 22, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(4130)), nullptr, &params);
        ASSERT_NE(button, nullptr);
        g_buttonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountPaints)));
        // Events from creation and the first paint are drained before the records are cleared;
        // otherwise they would count towards the test.
        win::test::ProcessEvents();
        g_notices.clear();
        g_paints = 0;
    }
    // Destroying the parent also destroys the button, its child.
    void TearDown() override { DestroyWindow(parent); }

    bool IsDown() { return SendMessage(button, BM_GETSTATE, 0, 0) == 1; }
    COLORREF At(int x, int y) { return win::test::WindowPixel(button, x, y); }
    // Pointer notices land in the same list, so clicks are picked out by code instead of taking
    // the list's size.
    int Clicks()
    {
        int n = 0;
        for (const Notice& notice : g_notices)
            n += notice.code == BitButtonClicked;
        return n;
    }

    HWND parent = nullptr, button = nullptr;
};

TEST_F(BitButtonTest, AClickReleasedInsideNotifiesTheParentWithTheCommandId)
{
    win::test::Mouse(button, WM_LBUTTONDOWN, 10, 10);
    win::test::ProcessEvents();
    EXPECT_TRUE(IsDown());
    // Capture is what brings the moves and the release to the button once the pointer has left it.
    EXPECT_EQ(GetCapture(), button);
    win::test::Mouse(button, WM_LBUTTONUP, 10, 10);
    win::test::ProcessEvents();
    EXPECT_FALSE(IsDown());
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(Clicks(), 1);
    const Notice& n = g_notices.back();
    EXPECT_EQ(n.id, 4130);
    EXPECT_EQ(n.code, BitButtonClicked);
    EXPECT_EQ(n.lParam, 0);  // not the button's handle
}

TEST_F(BitButtonTest, ReleasedOutsideItComesBackUpAndSendsNothing)
{
    win::test::Mouse(button, WM_LBUTTONDOWN, 10, 10);
    // x = 40 is beyond the 23-pixel width. The later x = -3 leaves on the left, which works only
    // if coordinates are read as signed.
    win::test::Mouse(button, WM_MOUSEMOVE, 40, 10, MK_LBUTTON);
    win::test::ProcessEvents();
    EXPECT_FALSE(IsDown());
    win::test::Mouse(button, WM_MOUSEMOVE, 5, 5, MK_LBUTTON);  // back in: down again
    win::test::ProcessEvents();
    EXPECT_TRUE(IsDown());
    win::test::Mouse(button, WM_MOUSEMOVE, -3, 5, MK_LBUTTON);
    win::test::Mouse(button, WM_LBUTTONUP, -3, 5);
    win::test::ProcessEvents();
    EXPECT_FALSE(IsDown());
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // Dragged out and back in, then released inside: a click.
    win::test::Mouse(button, WM_LBUTTONDOWN, 10, 10);
    win::test::Mouse(button, WM_MOUSEMOVE, 40, 10, MK_LBUTTON);
    win::test::Mouse(button, WM_MOUSEMOVE, 10, 10, MK_LBUTTON);
    win::test::Mouse(button, WM_LBUTTONUP, 10, 10);
    win::test::ProcessEvents();
    // The list was not cleared between the two drags; the count is 1 because the first one added
    // no click.
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(BitButtonTest, APassingPointerIsReportedEvenWhenDisabled)
{
    win::test::Mouse(button, WM_MOUSEMOVE, 3, 3);
    win::test::ProcessEvents();
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.back().code, BitButtonPointerOver);
    SetBitButtonDisabled(button, TRUE);
    // Drops the notice from the enabled button, so the one found below must come from the disabled
    // one.
    g_notices.clear();
    win::test::Mouse(button, WM_LBUTTONDOWN, 10, 10);
    win::test::Mouse(button, WM_MOUSEMOVE, 11, 10);
    win::test::Mouse(button, WM_LBUTTONUP, 10, 10);
    win::test::ProcessEvents();
    EXPECT_FALSE(IsDown());
    EXPECT_EQ(Clicks(), 0);
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.back().code, BitButtonPointerOver);
}

TEST_F(BitButtonTest, DisabledWhilePressedItLetsGoAndSendsNoClick)
{
    win::test::Mouse(button, WM_LBUTTONDOWN, 10, 10);
    win::test::ProcessEvents();
    SetBitButtonDisabled(button, TRUE);
    // The release arrives after the button was disabled. It must neither count as a click nor
    // leave the mouse captured, which would keep other windows from getting it.
    win::test::Mouse(button, WM_LBUTTONUP, 10, 10);
    win::test::ProcessEvents();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(BitButtonTest, SetStateRepaintsOnlyForANewState)
{
    // The return value is 1 whether or not the state changed, so only the paint count tells the
    // cases apart. No events are processed in between: the repaint has to happen within the
    // SendMessage call itself.
    EXPECT_EQ(SendMessage(button, BM_SETSTATE, 0, 0), 1);
    EXPECT_EQ(g_paints, 0);
    EXPECT_EQ(SendMessage(button, BM_SETSTATE, 1, 0), 1);
    EXPECT_EQ(g_paints, 1);
    EXPECT_TRUE(IsDown());
    // Masked to the two position bits, so other state bits do not affect the comparison.
    EXPECT_EQ(GetBitButtonState(button) & (BitButtonUp | BitButtonDown), BitButtonDown);
}

TEST_F(BitButtonTest, ItsEdgesPictureAndDisabledLookByPixels)
{
    RECT caption = GetBitButtonCaptionRect(button);
    EXPECT_EQ(caption.left, caption.right);  // a tool-bar button shows no text
    // The edges take two pixels on each side: 23 - 2 - 2 leaves the 19 columns from 2 up to, but
    // not including, 21.
    RECT picture = GetBitButtonPictureRect(button);
    EXPECT_EQ(picture.left, 2);
    EXPECT_EQ(picture.right, 21);

    // Raised: white top-left, grey and black bottom-right.
    EXPECT_EQ(At(0, 5), RGB(255, 255, 255));
    EXPECT_EQ(At(5, 0), RGB(255, 255, 255));
    EXPECT_EQ(At(22, 5), RGB(0, 0, 0));
    EXPECT_EQ(At(5, 21), RGB(0, 0, 0));
    EXPECT_EQ(At(21, 5), RGB(128, 128, 128));
    // The picture (a blue floppy) is centred: x = 2 + (19 - 16) / 2, y = 2 + (18 - 15) / 2.
    EXPECT_EQ(At(3 + 2, 3 + 2), RGB(0, 0, 128));

    SendMessage(button, BM_SETSTATE, 1, 0);  // pressed: white bottom-right, grey top-left, picture moved
    EXPECT_EQ(At(22, 5), RGB(255, 255, 255));
    EXPECT_EQ(At(21, 5), RGB(255, 255, 255));
    EXPECT_EQ(At(0, 5), RGB(128, 128, 128));
    // The same blue spot of the picture is now two pixels further right and down, its origin
    // having gone from (3, 3) to (5, 5).
    EXPECT_EQ(At(5 + 2, 5 + 2), RGB(0, 0, 128));
    SendMessage(button, BM_SETSTATE, 0, 0);

    SetBitButtonDisabled(button, TRUE);
    // UpdateWindow paints at once, so the pixels read next show the disabled look and not the
    // earlier drawing.
    InvalidateRect(button, nullptr, TRUE);
    UpdateWindow(button);
    // The loops cover just the picture area, 19 by 18 pixels, which keeps the grey edge line at
    // column 21 out of the count. No blue may remain, and enough grey shows that a picture was
    // still drawn.
    int grey = 0, blue = 0;
    for (int y = 2; y < 20; ++y)
        for (int x = 2; x < 21; ++x) {
            grey += At(x, y) == RGB(128, 128, 128);
            blue += At(x, y) == RGB(0, 0, 128);
        }
    EXPECT_GT(grey, 40);
    EXPECT_EQ(blue, 0);
    // The screenshot is optional and only for viewing. It is taken of the parent, so the button
    // appears against its surroundings.
    if (const char* binary = std::getenv("QUILL_BINARY_DIR")) {
        std::filesystem::create_directories(std::string(binary) + "/screenshots");
        win::test::SaveWindowPng(parent, std::string(binary) + "/screenshots/bitbutton_disabled.png");
    }
}

} // namespace
