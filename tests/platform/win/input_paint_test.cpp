// Mouse and key input turned into messages, capture, and painting into the backing image.
#include <windows.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Injects mouse, wheel and key input and checks the window messages that come of it, then checks
// that drawing lands in the pixels a window shows. Both window classes share one procedure, which
// logs what it receives in g_seen; the tests filter that log by window and message. The usual
// order is to inject, run ProcessEvents, then compare. Since the log is global, SetUp clears it
// once the windows exist.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<Seen> g_seen;
// The pixel test repeats this colour as a literal, so the two must change together.
COLORREF g_paintColour = RGB(0, 128, 0);

// Logs a message before handling it, so messages sent from within the handling come after it in
// g_seen.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    g_seen.push_back({h, m, wp, lp});
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region, which is why GetUpdateRect finds nothing left
        // after a paint.
        HDC dc = BeginPaint(h, &ps);
        HBRUSH b = CreateSolidBrush(g_paintColour);
        // FillRect leaves out the right and bottom edges, so pixels 10 to 29 are filled: (15, 15)
        // is green, while (50, 50) keeps the white class background.
        RECT r{10, 10, 30, 30};
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

// Gives each test a visible top window with a child pane at (20, 30) of its client area. The
// capture and pixel tests count with these offsets.
class InputPaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The classes differ in name and in CS_DBLCLKS alone. They are registered once for the
        // suite, because a second registration of the same name would fail.
        for (auto [name, style] : {std::pair{"InputClass", UINT(CS_DBLCLKS)}, std::pair{"NoDblClass", UINT(0)}}) {
            WNDCLASS wc{};
            wc.style = style;
            wc.lpfnWndProc = Proc;
            wc.hbrBackground = GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = name;
            RegisterClass(&wc);
        }
    }
    void SetUp() override {
        top = CreateWindowEx(0, "InputClass", "Input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
        pane = CreateWindowEx(0, "InputClass", "", WS_CHILD | WS_VISIBLE, 20, 30, 340, 200, top, nullptr, nullptr,
                              nullptr);
        // Creating and showing the windows causes messages; they are processed before the clear so
        // that a test starts with an empty log.
        win::test::ProcessEvents();
        g_seen.clear();
    }
    void TearDown() override {
        // Covers a test that stopped at a failed assertion while it still held the capture.
        ReleaseCapture();
        // Destroying the top window also destroys the pane and any further children a test made.
        DestroyWindow(top);
    }
    // Picks one window's mouse messages in the order they arrived. A plain Mouse in a test is this
    // filter; win::test::Mouse injects.
    std::vector<Seen> Mouse(HWND h) {
        std::vector<Seen> out;
        for (const Seen& s : g_seen)
            if (s.hwnd == h && s.msg >= WM_MOUSEFIRST && s.msg <= WM_MOUSELAST) out.push_back(s);
        return out;
    }
    HWND top = nullptr;
    HWND pane = nullptr;
};

TEST_F(InputPaintTest, MouseMessagesCarryClientPositionAndKeys) {
    win::test::Mouse(pane, WM_LBUTTONDOWN, 300, 40, MK_SHIFT);
    win::test::Mouse(pane, WM_MOUSEMOVE, 301, 42, MK_LBUTTON | MK_CONTROL);
    win::test::Mouse(pane, WM_LBUTTONUP, 302, 43);
    win::test::ProcessEvents();
    std::vector<Seen> got = Mouse(pane);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(got[0].lp), 300);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lp), 40);
    // The press was injected with MK_SHIFT alone; the message must add the button that just went
    // down. On release the button is already up, so wp is 0.
    EXPECT_EQ(got[0].wp, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(got[1].msg, WM_MOUSEMOVE);
    EXPECT_EQ(got[1].wp, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(got[2].msg, WM_LBUTTONUP);
    EXPECT_EQ(GET_X_LPARAM(got[2].lp), 302);
    EXPECT_EQ(got[2].wp, 0u);
}

TEST_F(InputPaintTest, DoubleClickNeedsTheClassStyle) {
    HWND plain = CreateWindowEx(0, "NoDblClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    // Both windows get the same four events. Without CS_DBLCLKS the double click must arrive as a
    // second plain WM_LBUTTONDOWN.
    for (HWND h : {pane, plain}) {
        win::test::Mouse(h, WM_LBUTTONDOWN, 5, 5);
        win::test::Mouse(h, WM_LBUTTONUP, 5, 5);
        win::test::Mouse(h, WM_LBUTTONDBLCLK, 5, 5);
        win::test::Mouse(h, WM_LBUTTONUP, 5, 5);
    }
    win::test::ProcessEvents();
    std::vector<UINT> withStyle, without;
    for (const Seen& s : Mouse(pane)) withStyle.push_back(s.msg);
    for (const Seen& s : Mouse(plain)) without.push_back(s.msg);
    EXPECT_EQ(withStyle, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(without, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputPaintTest, CaptureTakesMouseOutsideAndWithoutButtons) {
    HWND other = CreateWindowEx(0, "InputClass", "", WS_CHILD | WS_VISIBLE, 0, 240, 100, 30, top, nullptr, nullptr,
                                nullptr);
    EXPECT_EQ(SetCapture(pane), nullptr);
    EXPECT_EQ(GetCapture(), pane);
    // A move over another window, no button down: it reaches the capture window in its
    // own coordinates (negative below its origin is fine: y = 240 + 5 - 30 = 215).
    win::test::Mouse(other, WM_MOUSEMOVE, 5, 5);
    win::test::ProcessEvents();
    std::vector<Seen> got = Mouse(pane);
    ASSERT_EQ(got.size(), 1u);
    // The other window starts at x = 0 and the pane at 20, so the result is -15. GET_X_LPARAM
    // keeps the sign, where LOWORD would give 65521.
    EXPECT_EQ(GET_X_LPARAM(got[0].lp), 5 - 20);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lp), 215);
    EXPECT_TRUE(Mouse(other).empty());

    // Taking the capture away tells the old capture window.
    g_seen.clear();
    // The pane loses the capture to the other window, which then loses it to nobody: two
    // WM_CAPTURECHANGED in all.
    SetCapture(other);
    ReleaseCapture();
    int lost = 0;
    for (const Seen& s : g_seen)
        if (s.msg == WM_CAPTURECHANGED) ++lost;
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputPaintTest, KeysBecomeKeyDownCharAndKeyUp) {
    SetFocus(pane);
    EXPECT_EQ(GetFocus(), pane);
    g_seen.clear();
    // The text "a" is what yields WM_CHAR between down and up. Escape is injected without text, so
    // it has none. WM_KEYDOWN carries the key code 'A', WM_CHAR the character 'a'.
    win::test::Key(pane, 'A', 0, "a");
    win::test::Key(pane, VK_ESCAPE);
    win::test::ProcessEvents();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Seen& s : g_seen)
        if (s.hwnd == pane && s.msg >= WM_KEYFIRST && s.msg <= WM_KEYLAST) got.emplace_back(s.msg, s.wp);
    std::vector<std::pair<UINT, WPARAM>> want = {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'},
                                                 {WM_KEYDOWN, VK_ESCAPE}, {WM_KEYUP, VK_ESCAPE}};
    EXPECT_EQ(got, want);
}

TEST_F(InputPaintTest, WheelTurnsAndTiltsCarryTheirDistanceKeysAndScreenPoint) {
    win::test::Wheel(pane, 30, 40, -WHEEL_DELTA, MK_SHIFT);
    win::test::Wheel(pane, 30, 40, 2 * WHEEL_DELTA, 0, true);
    win::test::ProcessEvents();
    // Unlike the other mouse messages, wheel messages carry a screen position, so the expected
    // point is converted from the pane.
    POINT screen{30, 40};
    ClientToScreen(pane, &screen);
    std::vector<Seen> got;
    for (const Seen& s : g_seen)
        if (s.msg == WM_MOUSEWHEEL || s.msg == WM_MOUSEHWHEEL) got.push_back(s);
    // Each reaches the pane, and, unhandled there, its parent.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].hwnd, pane);
    EXPECT_EQ(got[1].hwnd, top);
    EXPECT_EQ(got[0].msg, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wp), -WHEEL_DELTA);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(got[0].wp), MK_SHIFT);
    EXPECT_EQ(GET_X_LPARAM(got[0].lp), screen.x);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lp), screen.y);
    // Entries 0 and 1 are the turn at the pane and its parent, so the tilt starts at 2.
    EXPECT_EQ(got[2].msg, WM_MOUSEHWHEEL);  // tilted right
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[2].wp), 2 * WHEEL_DELTA);
}

TEST_F(InputPaintTest, PaintDrawsIntoWhatTheWindowShows) {
    InvalidateRect(pane, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT directly, so this test needs no ProcessEvents.
    UpdateWindow(pane);
    // Pane at (20, 30) of the client; the frame has no menu, so client = window origin.
    EXPECT_EQ(win::test::WindowPixel(top, 20 + 15, 30 + 15), RGB(0, 128, 0));
    EXPECT_EQ(win::test::WindowPixel(top, 20 + 50, 30 + 50), RGB(255, 255, 255));
    bool painted = false;
    for (const Seen& s : g_seen) painted |= s.hwnd == pane && s.msg == WM_PAINT;
    EXPECT_TRUE(painted);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(pane, &r, FALSE));
}

TEST_F(InputPaintTest, XorDrawnTwiceRestoresThePixels) {
    // Any paint still due happens now, so that it cannot draw over the test's own pixels later.
    UpdateWindow(pane);
    HDC dc = GetDC(pane);
    HBRUSH red = CreateSolidBrush(RGB(200, 30, 40));
    RECT fill{0, 0, 100, 100};
    FillRect(dc, &fill, red);
    auto pixels = [&] {
        // Samples every third pixel. The width of 120 reaches past the 100 wide fill, so untouched
        // background is compared too.
        std::vector<COLORREF> out;
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 120; x += 3) out.push_back(GetPixel(dc, x, y));
        return out;
    };
    std::vector<COLORREF> before = pixels();
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 255, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // With no brush the rectangles change their outlines only.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // XOR with the same pen undoes itself: RGB(200, 30, 40) becomes RGB(55, 225, 40) under the
    // yellow pen, and the second pass turns it back.
    SetROP2(dc, R2_XORPEN);
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(dc, 5, 5, nullptr);
        LineTo(dc, 90, 60);
        LineTo(dc, 10, 95);
        Rectangle(dc, 20, 20, 70, 50);
        // Without this check the test would also pass if nothing were drawn at all.
        if (pass == 0) {
            EXPECT_NE(pixels(), before);
        }
    }
    EXPECT_EQ(pixels(), before);
    SetROP2(dc, R2_NOTXORPEN);
    Rectangle(dc, 3, 3, 40, 40);
    Rectangle(dc, 3, 3, 40, 40);
    EXPECT_EQ(pixels(), before);
    // The old objects go back first, because a pen must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(red);
    ReleaseDC(pane, dc);
}

} // namespace
