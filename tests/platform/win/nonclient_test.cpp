// The non-client area: child windows with a border, frame or caption get a frame the layer
// draws, with metrics that AdjustWindowRectEx, GetClientRect, GetWindowRect and
// WM_NCCALCSIZE agree on; the hit test names its parts; the mouse over a top-level
// window's menu bar and an MDI child's title bar is reported as WM_NCMOUSEMOVE.
#include <windows.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Heard {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
};
std::vector<Heard> g_heard;
int g_extraInset = 0; // what the custom procedure adds to the default client rectangle

LRESULT CALLBACK RecordProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CLOSE: g_heard.push_back({h, m, wp}); break;
    case WM_NCCALCSIZE:
        if (g_extraInset) {
            DefWindowProc(h, m, wp, lp);
            InflateRect(reinterpret_cast<RECT*>(lp), -g_extraInset, -g_extraInset);
            return 0;
        }
        break;
    }
    return DefWindowProc(h, m, wp, lp);
}

RECT WindowRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

RECT ClientRect(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return r;
}

POINT ClientOrigin(HWND h) {
    POINT p{0, 0};
    ClientToScreen(h, &p);
    return p;
}

LRESULT HitAt(HWND h, int x, int y) { // a point relative to the window rectangle
    RECT r = WindowRect(h);
    return SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y));
}

std::vector<UINT> HeardOf(HWND h, UINT msg, std::vector<WPARAM>* codes = nullptr) {
    std::vector<UINT> out;
    for (const Heard& e : g_heard)
        if (e.hwnd == h && e.msg == msg) {
            out.push_back(e.msg);
            if (codes) codes->push_back(e.wp);
        }
    return out;
}

class NonClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = RecordProc;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = "NonClientRecord";
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        g_heard.clear();
        g_extraInset = 0;
        top = CreateWindowEx(0, "NonClientRecord", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 600, 450, nullptr,
                             nullptr, nullptr, nullptr);
        ASSERT_TRUE(top);
    }
    void TearDown() override { DestroyWindow(top); }
    HWND Child(DWORD style, DWORD exStyle = 0, const char* cls = "NonClientRecord", int x = 20, int y = 30,
               int w = 200, int h = 120) {
        return CreateWindowEx(exStyle, cls, "Frame title", WS_CHILD | WS_VISIBLE | style, x, y, w, h, top, nullptr,
                              nullptr, nullptr);
    }
    HWND top = nullptr;
};

// One row per frame: what each side of the window rectangle is taken by.
TEST_F(NonClientTest, ClientAndWindowRectanglesAgreeWithAdjustWindowRectEx) {
    const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    const int dx = GetSystemMetrics(SM_CXDLGFRAME), dy = GetSystemMetrics(SM_CYDLGFRAME);
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    const int cap = GetSystemMetrics(SM_CYCAPTION);
    struct Row {
        const char* what;
        const char* cls;
        DWORD style, exStyle;
        int left, top, right, bottom;
    } rows[] = {
        {"plain", "NonClientRecord", 0, 0, 0, 0, 0, 0},
        {"border", "NonClientRecord", WS_BORDER, 0, bx, by, bx, by},
        {"dialog frame", "NonClientRecord", WS_DLGFRAME, 0, dx, dy, dx, dy},
        {"modal frame", "NonClientRecord", 0, WS_EX_DLGMODALFRAME, dx, dy, dx, dy},
        {"sizing frame", "NonClientRecord", WS_THICKFRAME, 0, fx, fy, fx, fy},
        {"sizing frame and border", "NonClientRecord", WS_THICKFRAME | WS_BORDER, 0, fx, fy, fx, fy},
        {"caption", "NonClientRecord", WS_CAPTION, 0, dx, dy + cap, dx, dy},
        {"caption and sizing frame", "NonClientRecord", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, fx, fy + cap, fx, fy},
        {"client edge", "NonClientRecord", 0, WS_EX_CLIENTEDGE, ex, ey, ex, ey},
        {"border and client edge", "NonClientRecord", WS_BORDER, WS_EX_CLIENTEDGE, bx + ex, by + ey, bx + ex, by + ey},
        {"static edge", "NonClientRecord", 0, WS_EX_STATICEDGE, bx, by, bx, by},
        // Controls draw their own border; their sizing frame is the layer's.
        {"edit with border", "edit", WS_BORDER, 0, 0, 0, 0, 0},
        {"edit with sizing frame", "edit", WS_THICKFRAME | ES_MULTILINE, 0, fx, fy, fx, fy},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HWND h = Child(row.style, row.exStyle, row.cls, 20, 30, 200, 120);
        ASSERT_TRUE(h);
        RECT window = WindowRect(h), client = ClientRect(h);
        POINT origin = ClientOrigin(h);
        EXPECT_EQ(window.right - window.left, 200);
        EXPECT_EQ(window.bottom - window.top, 120);
        EXPECT_EQ(origin.x - window.left, row.left);
        EXPECT_EQ(origin.y - window.top, row.top);
        EXPECT_EQ(client.right, 200 - row.left - row.right);
        EXPECT_EQ(client.bottom, 120 - row.top - row.bottom);
        // The window sits where it was put in its parent's client.
        POINT corner{window.left, window.top};
        ScreenToClient(top, &corner);
        EXPECT_EQ(corner.x, 20);
        EXPECT_EQ(corner.y, 30);
        if (std::string(row.cls) != "edit") {
            // From the client rectangle back to the window rectangle.
            RECT back{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
            ASSERT_TRUE(AdjustWindowRectEx(&back, WS_CHILD | row.style, FALSE, row.exStyle));
            EXPECT_EQ(back.left, window.left);
            EXPECT_EQ(back.top, window.top);
            EXPECT_EQ(back.right, window.right);
            EXPECT_EQ(back.bottom, window.bottom);
            // The window's own procedure gives the same client rectangle.
            RECT calc = window;
            SendMessage(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
            EXPECT_EQ(calc.left, origin.x);
            EXPECT_EQ(calc.top, origin.y);
            EXPECT_EQ(calc.right - calc.left, client.right);
            EXPECT_EQ(calc.bottom - calc.top, client.bottom);
        }
        // Resizing keeps the frame: the client follows.
        MoveWindow(h, 10, 10, 150, 90, TRUE);
        client = ClientRect(h);
        EXPECT_EQ(client.right, 150 - row.left - row.right);
        EXPECT_EQ(client.bottom, 90 - row.top - row.bottom);
        DestroyWindow(h);
    }
}

// Top-level windows have the window manager's frame outside their rectangle: only the menu
// bar is theirs. MDI children have their sub-window's frame.
TEST_F(NonClientTest, TopLevelMenuBarAndMdiChildFramesAgreeWithAdjustWindowRectEx) {
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 100, "&File");
    SetMenu(top, bar);
    RECT window = WindowRect(top), client = ClientRect(top);
    POINT origin = ClientOrigin(top);
    RECT back{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    AdjustWindowRectEx(&back, WS_OVERLAPPEDWINDOW, TRUE, 0);
    EXPECT_EQ(back.top, window.top);
    EXPECT_EQ(back.bottom, window.bottom);
    EXPECT_EQ(back.left, window.left);
    EXPECT_EQ(back.right, window.right);
    EXPECT_EQ(origin.y - window.top, GetSystemMetrics(SM_CYMENU));

    CLIENTCREATESTRUCT ccs{nullptr, 1000};
    HWND mdi = CreateWindowEx(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 350, top, nullptr, nullptr, &ccs);
    ASSERT_TRUE(mdi);
    HWND child = CreateMDIWindow("NonClientRecord", "Page", 0, 10, 10, 300, 200, mdi, nullptr, 0);
    ASSERT_TRUE(child);
    window = WindowRect(child);
    client = ClientRect(child);
    origin = ClientOrigin(child);
    back = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    AdjustWindowRectEx(&back, static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(child, GWL_EXSTYLE)));
    EXPECT_EQ(back.left, window.left);
    EXPECT_EQ(back.top, window.top);
    EXPECT_EQ(back.right, window.right);
    EXPECT_EQ(back.bottom, window.bottom);
    DestroyWindow(mdi);
}

// A popup without a caption has no decoration from the window manager: its border or
// frame is the layer's, inside its window rectangle; a captioned one's is the manager's.
TEST_F(NonClientTest, UndecoratedPopupsHaveTheLayersFrame) {
    const int bx = GetSystemMetrics(SM_CXBORDER), fx = GetSystemMetrics(SM_CXFRAME);
    struct Row {
        DWORD style;
        int inset;
    } rows[] = {{WS_POPUP | WS_BORDER, bx}, {WS_POPUP | WS_THICKFRAME, fx}, {WS_POPUP, 0}, {WS_POPUP | WS_CAPTION, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        HWND h = CreateWindowEx(0, "NonClientRecord", "", row.style | WS_VISIBLE, 100, 100, 160, 90, top, nullptr,
                                nullptr, nullptr);
        ASSERT_TRUE(h);
        RECT window = WindowRect(h), client = ClientRect(h);
        POINT origin = ClientOrigin(h);
        EXPECT_EQ(window.right - window.left, 160);
        EXPECT_EQ(origin.x - window.left, row.inset);
        EXPECT_EQ(client.bottom, 90 - 2 * row.inset);
        RECT back{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
        AdjustWindowRectEx(&back, row.style, FALSE, 0);
        EXPECT_EQ(back.left, window.left);
        EXPECT_EQ(back.bottom, window.bottom);
        if (row.style & WS_THICKFRAME) {
            EXPECT_EQ(HitAt(h, 159, 89), HTBOTTOMRIGHT);
            win::test::MouseInWindow(h, WM_LBUTTONDOWN, 159, 45);
            win::test::ProcessEvents();
            win::test::MouseInWindow(h, WM_MOUSEMOVE, 179, 45, MK_LBUTTON);
            win::test::ProcessEvents();
            win::test::MouseInWindow(h, WM_LBUTTONUP, 179, 45);
            win::test::ProcessEvents();
            window = WindowRect(h);
            EXPECT_EQ(window.right - window.left, 180);
        }
        if (row.style == (WS_POPUP | WS_BORDER)) {
            EXPECT_EQ(win::test::WindowPixel(h, 0, 40), GetSysColor(COLOR_WINDOWFRAME));
        }
        DestroyWindow(h);
    }
}

// The window manager draws the frame of other top-level windows; the buttons it is asked for
// come from the style, so a dialog has no minimize or maximize button. Frames the layer draws
// itself stay undecorated for the window manager.
TEST_F(NonClientTest, TheWindowManagersButtonsFollowTheStyle) {
    constexpr Qt::WindowFlags kDialog = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowCloseButtonHint;
    constexpr Qt::WindowFlags kButtons = kDialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    constexpr Qt::WindowFlags kLooked = kButtons | Qt::FramelessWindowHint;
    struct Row {
        const char* what;
        DWORD style, exStyle;
        bool owned;
        Qt::WindowType type;
        Qt::WindowFlags hints; // of kLooked
    } rows[] = {
        {"an owned dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, true, Qt::Dialog, kDialog},
        {"an unowned dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, false, Qt::Window, kDialog},
        {"an overlapped window", WS_OVERLAPPEDWINDOW, 0, false, Qt::Window, kButtons},
        {"an owned window with a minimize box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, true,
         Qt::Dialog, kDialog | Qt::WindowMinimizeButtonHint},
        {"a caption without a system menu", WS_POPUP | WS_CAPTION | WS_MAXIMIZEBOX, 0, true, Qt::Dialog,
         Qt::CustomizeWindowHint | Qt::WindowTitleHint},
        {"a captioned tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, true, Qt::Tool,
         Qt::FramelessWindowHint},
        {"an undecorated popup", WS_POPUP | WS_BORDER, 0, true, Qt::Dialog, Qt::FramelessWindowHint},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HWND h = CreateWindowEx(row.exStyle, "NonClientRecord", row.what, row.style | WS_VISIBLE, 100, 100, 160, 90,
                                row.owned ? top : nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(h);
        win::test::ProcessEvents();
        QWidget* frame = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QString::fromUtf8(row.what)) frame = w;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->windowType(), row.type);
        EXPECT_EQ(frame->windowFlags() & kLooked, row.hints);
        DestroyWindow(h);
    }
}

// A captioned tool window (a floating palette) has the layer's frame and caption inside its
// window rectangle, not the window manager's, so its hit test decides what the caption does.
TEST_F(NonClientTest, ACaptionedToolWindowHasTheLayersFrameAndCaption) {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;
    HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, "NonClientRecord", "Tools", style, 100, 100, 200, 120, top, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(h);
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    const int cap = GetSystemMetrics(SM_CYCAPTION);
    RECT window = WindowRect(h);
    EXPECT_EQ(window.right - window.left, 200);
    EXPECT_EQ(window.bottom - window.top, 120);
    const POINT origin = ClientOrigin(h);
    EXPECT_EQ(origin.x - window.left, fx);
    EXPECT_EQ(origin.y - window.top, fy + cap);
    RECT back{origin.x, origin.y, origin.x + ClientRect(h).right, origin.y + ClientRect(h).bottom};
    AdjustWindowRectEx(&back, style, FALSE, WS_EX_TOOLWINDOW);
    EXPECT_TRUE(EqualRect(&back, &window));
    EXPECT_EQ(HitAt(h, 100, fy + cap / 2), HTCAPTION);
    EXPECT_EQ(HitAt(h, 199 - fx - 2 - (cap - 4) / 2, fy + cap / 2), HTCLOSE);
    EXPECT_EQ(HitAt(h, 199, 60), HTRIGHT);
    EXPECT_EQ(HitAt(h, 100, 60), HTCLIENT);
    EXPECT_EQ(win::test::WindowPixel(h, 120, fy + cap / 2), GetSysColor(COLOR_ACTIVECAPTION));

    // Left to the default procedure, a drag by the caption moves it.
    win::test::MouseInWindow(h, WM_LBUTTONDOWN, 60, fy + 3);
    win::test::ProcessEvents();
    win::test::MouseInWindow(h, WM_MOUSEMOVE, 85, fy + 18, MK_LBUTTON);
    win::test::ProcessEvents();
    const RECT moved = WindowRect(h);
    win::test::MouseInWindow(h, WM_LBUTTONUP, 60, fy + 3);
    win::test::ProcessEvents();
    EXPECT_EQ(moved.left - window.left, 25);
    EXPECT_EQ(moved.top - window.top, 15);
    DestroyWindow(h);
}

TEST_F(NonClientTest, HitTestNamesEveryPartOfTheFrame) {
    HWND h = Child(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, "NonClientRecord", 20, 30, 200, 120);
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    const int cap = GetSystemMetrics(SM_CYCAPTION);
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {100, 0, HTTOP},         {100, 119, HTBOTTOM},     {0, 60, HTLEFT},         {199, 60, HTRIGHT},
        {0, 0, HTTOPLEFT},       {199, 0, HTTOPRIGHT},     {0, 119, HTBOTTOMLEFT},  {199, 119, HTBOTTOMRIGHT},
        {fx + 2, 60, HTCLIENT},  {100, fy + 1, HTCAPTION}, {100, fy + cap - 1, HTCAPTION},
        {100, fy + cap, HTCLIENT}, {199 - fx - 2 - (cap - 4) / 2, fy + cap / 2, HTCLOSE},
        {-1, 60, HTNOWHERE},     {200, 60, HTNOWHERE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(HitAt(h, c.x, c.y), c.hit);
    }
    // A plain border or a dialog frame is only a border.
    HWND bordered = Child(WS_BORDER, 0, "NonClientRecord", 250, 30, 100, 50);
    EXPECT_EQ(HitAt(bordered, 0, 20), HTBORDER);
    EXPECT_EQ(HitAt(bordered, 50, 49), HTBORDER);
    EXPECT_EQ(HitAt(bordered, 1, 1), HTCLIENT);
    HWND dialog = Child(WS_DLGFRAME, 0, "NonClientRecord", 250, 100, 100, 50);
    EXPECT_EQ(HitAt(dialog, 0, 0), HTBORDER);
    // A top-level window's menu bar.
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 100, "&File");
    SetMenu(top, bar);
    EXPECT_EQ(HitAt(top, 200, 3), HTMENU);
    DestroyWindow(h);
    DestroyWindow(bordered);
    DestroyWindow(dialog);
}

// The mouse over the frame: non-client moves with the part, the caption moves the window,
// an edge sizes it, the close box closes it.
TEST_F(NonClientTest, TheMouseOverTheFrameMovesSizesAndClosesTheWindow) {
    HWND h = Child(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, "NonClientRecord", 20, 30, 200, 120);
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    const int cap = GetSystemMetrics(SM_CYCAPTION);
    // The mouse at a screen point, given to the window as Qt would.
    auto mouse = [&](UINT msg, POINT at, WPARAM keys = 0) {
        RECT r = WindowRect(h);
        win::test::MouseInWindow(h, msg, at.x - r.left, at.y - r.top, keys);
        win::test::ProcessEvents();
    };
    auto at = [&](int x, int y) { // a point of the window rectangle as it is now
        RECT r = WindowRect(h);
        return POINT{r.left + x, r.top + y};
    };
    std::vector<WPARAM> codes;
    mouse(WM_MOUSEMOVE, at(60, fy + 3));
    mouse(WM_MOUSEMOVE, at(0, 60));
    mouse(WM_MOUSEMOVE, at(100, 60));
    HeardOf(h, WM_NCMOUSEMOVE, &codes);
    EXPECT_EQ(codes, (std::vector<WPARAM>{HTCAPTION, HTLEFT}));
    EXPECT_EQ(HeardOf(h, WM_MOUSEMOVE).size(), 1u);

    // Dragging the caption moves the window without sizing it.
    RECT before = WindowRect(h);
    POINT grab = at(60, fy + 3), to{grab.x + 25, grab.y + 15};
    mouse(WM_LBUTTONDOWN, grab);
    mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
    mouse(WM_LBUTTONUP, to);
    RECT after = WindowRect(h);
    EXPECT_EQ(after.left - before.left, 25);
    EXPECT_EQ(after.top - before.top, 15);
    EXPECT_EQ(after.right - after.left, 200);

    // Dragging the left edge sizes it; the right edge stays.
    before = after;
    grab = at(1, 60);
    to = {grab.x - 30, grab.y};
    mouse(WM_LBUTTONDOWN, grab);
    mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
    mouse(WM_LBUTTONUP, to);
    after = WindowRect(h);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.right - after.left, 230);
    EXPECT_EQ(ClientRect(h).right, 230 - 2 * fx);
    EXPECT_EQ(GetCapture(), nullptr);

    // The close box closes it when the button comes up there.
    const POINT box = at(230 - fx - 2 - (cap - 4) / 2, fy + cap / 2);
    mouse(WM_LBUTTONDOWN, box);
    EXPECT_TRUE(IsWindow(h));
    mouse(WM_LBUTTONUP, box);
    EXPECT_EQ(HeardOf(h, WM_CLOSE).size(), 1u);
    EXPECT_FALSE(IsWindow(h));
}

// A window holding the capture for a mode of its own (a page editing a note) keeps it; the
// frame of its child still sizes the child, and the capture comes back afterwards.
TEST_F(NonClientTest, AFramedChildIsSizedWhileItsParentHoldsTheCapture) {
    HWND page = Child(0, 0, "NonClientRecord", 0, 0, 500, 400);
    HWND note = CreateWindowEx(0, "edit", "", WS_CHILD | WS_VISIBLE | WS_THICKFRAME | ES_MULTILINE, 40, 40, 120, 60,
                               page, nullptr, nullptr, nullptr);
    ASSERT_TRUE(note);
    SetCapture(page);
    g_heard.clear();
    ASSERT_TRUE(win::test::DragSizingBorder(note, 30, 20));
    RECT r = WindowRect(note);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 80);
    EXPECT_EQ(GetCapture(), page);
    EXPECT_TRUE(HeardOf(page, WM_MOUSEMOVE).empty());
    ReleaseCapture();
    DestroyWindow(page);
}

TEST_F(NonClientTest, AWindowProcedureMayChangeItsClientRectangle) {
    g_extraInset = 5;
    HWND h = Child(WS_BORDER, 0, "NonClientRecord", 20, 30, 100, 80);
    const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    RECT client = ClientRect(h);
    EXPECT_EQ(client.right, 100 - 2 * bx - 10);
    EXPECT_EQ(client.bottom, 80 - 2 * by - 10);
    EXPECT_EQ(HitAt(h, bx + 2, 40), HTBORDER); // what the window keeps is its own
    DestroyWindow(h);
}

TEST_F(NonClientTest, MouseOverTheMenuBarAndAnMdiTitleBarIsANonClientMove) {
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 100, "&File");
    SetMenu(top, bar);
    win::test::ProcessEvents();
    g_heard.clear();
    win::test::MouseInWindow(top, WM_MOUSEMOVE, 300, GetSystemMetrics(SM_CYMENU) / 2);
    win::test::ProcessEvents();
    std::vector<WPARAM> codes;
    HeardOf(top, WM_NCMOUSEMOVE, &codes);
    EXPECT_EQ(codes, (std::vector<WPARAM>{HTMENU}));
    // While a menu is open the mouse is the menu's.
    {
        QMenu open;
        open.addAction("Item");
        open.popup(QPoint(100, 100));
        win::test::ProcessEvents();
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        g_heard.clear();
        win::test::MouseInWindow(top, WM_MOUSEMOVE, 310, GetSystemMetrics(SM_CYMENU) / 2);
        win::test::ProcessEvents();
        EXPECT_TRUE(HeardOf(top, WM_NCMOUSEMOVE).empty());
        open.close();
    }

    CLIENTCREATESTRUCT ccs{nullptr, 1000};
    HWND mdi = CreateWindowEx(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 350, top, nullptr, nullptr, &ccs);
    HWND child = CreateMDIWindow("NonClientRecord", "Page", 0, 10, 10, 300, 200, mdi, nullptr, 0);
    ASSERT_TRUE(child);
    win::test::ProcessEvents();
    g_heard.clear();
    POINT origin = ClientOrigin(child);
    RECT window = WindowRect(child);
    win::test::MouseInWindow(child, WM_MOUSEMOVE, 150, (origin.y - window.top) / 2);
    win::test::ProcessEvents();
    codes.clear();
    HeardOf(child, WM_NCMOUSEMOVE, &codes);
    EXPECT_EQ(codes, (std::vector<WPARAM>{HTCAPTION}));
    DestroyWindow(mdi);
}

// What the frames look like: a one-pixel border in the window-frame colour, the raised
// sizing frame, the caption band with the title and a close box.
TEST_F(NonClientTest, FramesAreDrawnRoundTheClient) {
    HWND divider = Child(WS_BORDER, 0, "NonClientRecord", 20, 20, 200, 1);
    HWND bordered = Child(WS_BORDER, 0, "NonClientRecord", 20, 40, 200, 60);
    HWND captioned = Child(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, "NonClientRecord", 240, 40, 220, 140);
    HWND edged = Child(0, WS_EX_CLIENTEDGE, "NonClientRecord", 20, 120, 200, 60);
    HWND note = Child(WS_THICKFRAME | ES_MULTILINE | ES_AUTOVSCROLL, 0, "edit", 20, 200, 200, 80);
    SetWindowText(note, "A note being edited");
    win::test::ProcessEvents();
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME), window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(win::test::WindowPixel(divider, 100, 0), frame);
    EXPECT_EQ(win::test::WindowPixel(bordered, 0, 30), frame);
    EXPECT_EQ(win::test::WindowPixel(bordered, 199, 30), frame);
    EXPECT_EQ(win::test::WindowPixel(bordered, 100, 59), frame);
    EXPECT_EQ(win::test::WindowPixel(bordered, 100, 30), window);
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(win::test::WindowPixel(captioned, 0, 70), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(win::test::WindowPixel(captioned, 219, 70), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(win::test::WindowPixel(captioned, fx + 100, fy + 1), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(win::test::WindowPixel(captioned, fx + 100, fy + GetSystemMetrics(SM_CYCAPTION) + 5), window);
    EXPECT_EQ(win::test::WindowPixel(edged, 0, 30), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(win::test::WindowPixel(edged, 199, 30), GetSysColor(COLOR_3DHIGHLIGHT));
    if (const char* dir = std::getenv("QUILL_BINARY_DIR")) {
        EXPECT_TRUE(win::test::SaveWindowPng(top, std::string(dir) + "/tests/win_nonclient_frames.png"));
    }
}

} // namespace
