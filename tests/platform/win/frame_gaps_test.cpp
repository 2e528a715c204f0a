// What frames ask of the window layer beyond plain windows: hit tests that move and size
// windows, non-client mouse moves, size limits asked at every resize, MDI tiling with its
// flags, the window under a point by stacking order, and the size grip.
#include <windows.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window whose hit test is set by the test: a caption band at the top, a sizing strip at
// the right, a transparent corner; everything it hears is recorded.
struct Heard {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    POINT pt;
};
std::vector<Heard> g_heard;
MINMAXINFO g_limits{};  // nonzero fields replace the defaults
int g_minMaxAsked = 0;

LRESULT CALLBACK HitProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(h, &p);
        RECT rc;
        GetClientRect(h, &rc);
        if (p.x >= rc.right - 5) return HTRIGHT;
        if (p.y < 10) return HTCAPTION;
        if (p.x < 5 && p.y >= rc.bottom - 5) return HTTRANSPARENT;
        return HTCLIENT;
    }
    case WM_GETMINMAXINFO: {
        ++g_minMaxAsked;
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        if (g_limits.ptMinTrackSize.x) mmi->ptMinTrackSize = g_limits.ptMinTrackSize;
        if (g_limits.ptMaxTrackSize.x) mmi->ptMaxTrackSize = g_limits.ptMaxTrackSize;
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        g_heard.push_back({h, m, wp, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}});
        break;
    }
    return DefWindowProc(h, m, wp, lp);
}

RECT WindowRect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

// The mouse at a screen point, delivered to the window's widget as Qt would.
void MouseAt(HWND h, UINT msg, POINT screen, WPARAM keys = 0) {
    POINT p = screen;
    ScreenToClient(h, &p);
    win::test::Mouse(h, msg, p.x, p.y, keys);
    win::test::ProcessEvents();
}

class FrameGapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = HitProc;
            wc.lpszClassName = "FrameGapsHit";
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        g_heard.clear();
        g_limits = MINMAXINFO{};
        g_minMaxAsked = 0;
        top = CreateWindowEx(0, "FrameGapsHit", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 500, 400, nullptr,
                             nullptr, nullptr, nullptr);
        ASSERT_TRUE(top);
    }
    void TearDown() override { DestroyWindow(top); }
    HWND Child(int x, int y, int w, int h, DWORD style = 0) {
        return CreateWindowEx(0, "FrameGapsHit", "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, top, nullptr, nullptr,
                              nullptr);
    }
    HWND top = nullptr;
};

TEST_F(FrameGapsTest, HitTestAnswersMoveAndSizeAWindow) {
    HWND pane = Child(10, 10, 100, 200);
    g_limits.ptMaxTrackSize = {160, 0x7FFF};
    RECT before = WindowRect(pane);

    // Over the sizing strip: a non-client move with the answer, no client move.
    POINT edge{before.right - 2, before.top + 50};
    g_heard.clear();
    MouseAt(pane, WM_MOUSEMOVE, edge);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].msg, WM_NCMOUSEMOVE);
    EXPECT_EQ(g_heard[0].wp, static_cast<WPARAM>(HTRIGHT));
    EXPECT_EQ(g_heard[0].pt.x, edge.x);
    EXPECT_EQ(g_heard[0].pt.y, edge.y);

    // Dragging it sizes the width, within the limit asked at every step.
    MouseAt(pane, WM_LBUTTONDOWN, edge);
    EXPECT_EQ(GetCapture(), pane);
    int asked = g_minMaxAsked;
    MouseAt(pane, WM_MOUSEMOVE, {edge.x + 30, edge.y + 40}, MK_LBUTTON);
    EXPECT_GT(g_minMaxAsked, asked);
    RECT r = WindowRect(pane);
    EXPECT_EQ(r.right - r.left, 130);
    EXPECT_EQ(r.bottom - r.top, 200); // only the right edge moves
    EXPECT_EQ(r.left, before.left);
    MouseAt(pane, WM_MOUSEMOVE, {edge.x + 200, edge.y}, MK_LBUTTON);
    r = WindowRect(pane);
    EXPECT_EQ(r.right - r.left, 160);
    MouseAt(pane, WM_LBUTTONUP, {edge.x + 200, edge.y});
    EXPECT_EQ(GetCapture(), nullptr);
    std::vector<UINT> frames;
    for (const Heard& h : g_heard)
        if (h.msg == WM_ENTERSIZEMOVE || h.msg == WM_EXITSIZEMOVE) frames.push_back(h.msg);
    EXPECT_EQ(frames, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));

    // The caption band moves it without sizing it.
    before = WindowRect(pane);
    POINT caption{before.left + 20, before.top + 3};
    MouseAt(pane, WM_LBUTTONDOWN, caption);
    MouseAt(pane, WM_MOUSEMOVE, {caption.x + 15, caption.y + 25}, MK_LBUTTON);
    MouseAt(pane, WM_LBUTTONUP, {caption.x + 15, caption.y + 25});
    r = WindowRect(pane);
    EXPECT_EQ(r.left - before.left, 15);
    EXPECT_EQ(r.top - before.top, 25);
    EXPECT_EQ(r.right - r.left, before.right - before.left);

    // A client point stays a client message; a transparent one goes to the parent.
    g_heard.clear();
    MouseAt(pane, WM_MOUSEMOVE, {r.left + 50, r.top + 50});
    r = WindowRect(pane);
    MouseAt(pane, WM_MOUSEMOVE, {r.left + 1, r.bottom - 2});
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].hwnd, pane);
    EXPECT_EQ(g_heard[0].msg, WM_MOUSEMOVE);
    EXPECT_EQ(g_heard[1].hwnd, top);
    EXPECT_EQ(g_heard[1].msg, WM_MOUSEMOVE);
}

TEST_F(FrameGapsTest, SizeLimitsAreAskedAtEveryResizeOfATopLevelWindow) {
    g_limits.ptMinTrackSize = {200, 100};
    g_limits.ptMaxTrackSize = {3000, 2000}; // larger than the screen: a full-screen frame
    struct Case {
        int w, h, wantW, wantH;
    } cases[] = {{50, 50, 200, 100}, {400, 300, 400, 300}, {2500, 1500, 2500, 1500}, {4000, 4000, 3000, 2000}};
    for (const Case& c : cases) {
        int asked = g_minMaxAsked;
        MoveWindow(top, 0, 0, c.w, c.h, TRUE);
        EXPECT_GT(g_minMaxAsked, asked);
        RECT r = WindowRect(top);
        EXPECT_EQ(r.right - r.left, c.wantW) << c.w;
        EXPECT_EQ(r.bottom - r.top, c.wantH) << c.h;
        asked = g_minMaxAsked;
        SetWindowPos(top, nullptr, 0, 0, c.w + 1, c.h + 1, SWP_NOZORDER | SWP_NOMOVE);
        EXPECT_GT(g_minMaxAsked, asked);
    }
    // Without an answer of its own the window may not outgrow the screen.
    g_limits = MINMAXINFO{};
    MoveWindow(top, 0, 0, 20000, 20000, TRUE);
    RECT r = WindowRect(top);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(FrameGapsTest, WindowFromPointFollowsTheStackingOrder) {
    HWND other = CreateWindowEx(0, "FrameGapsHit", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 300,
                                nullptr, nullptr, nullptr, nullptr);
    RECT o = WindowRect(other);
    POINT both{o.left + 10, o.top + 10}; // where the two overlap
    EXPECT_EQ(WindowFromPoint(both), other);
    BringWindowToTop(top);
    EXPECT_EQ(WindowFromPoint(both), top);
    SetActiveWindow(other);
    EXPECT_EQ(WindowFromPoint(both), other);
    SetWindowPos(other, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(both), top);
    DestroyWindow(other);

    // Children: the one raised last, and a disabled child leaves the point to its parent.
    HWND a = Child(10, 10, 100, 100);
    HWND b = Child(50, 50, 100, 100);
    RECT rb = WindowRect(b);
    POINT overlap{rb.left + 5, rb.top + 5};
    EXPECT_EQ(WindowFromPoint(overlap), b);
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(overlap), a);
    EnableWindow(a, FALSE);
    EXPECT_EQ(WindowFromPoint(overlap), top);
}

TEST_F(FrameGapsTest, TheSizeGripIsDrawnInTheBottomRightSquare) {
    HWND pane = Child(0, 0, 60, 20);
    HDC dc = GetDC(pane);
    RECT grip{40, 0, 60, 20};
    ASSERT_TRUE(DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP));
    // Along the bottom row, counted from the corner: face near it, then three ridges of a
    // light line over two shadow lines, one pixel of face between them.
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW),
                   face = GetSysColor(COLOR_BTNFACE);
    const COLORREF along[] = {face,   face,  shadow, shadow, light, face,   shadow,
                              shadow, light, face,   shadow, shadow, light, face};
    for (int t = 6; t < 20; ++t) EXPECT_EQ(GetPixel(dc, 59 - t, 19), along[t - 6]) << t;
    EXPECT_EQ(GetPixel(dc, 58, 18), face); // the corner itself stays plain
    EXPECT_FALSE(DrawFrameControl(dc, &grip, DFC_SCROLL, 0));
    ReleaseDC(pane, dc);
}

} // namespace
