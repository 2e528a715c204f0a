// MDI: the client window class, child creation, activation, maximising, tiling and closing.
#include <windows.h>
#include <win/testing.h>

#include "internal/control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>

#include <vector>

namespace {

// Drives an MDI frame, client and children through window messages and checks activation,
// placement, closing and where keys arrive. The child procedure notes activations and close
// requests in two global logs before the default handling runs. The frame procedure needs the
// client's handle, which SetUp hands it through g_client. SetUp therefore creates the frame, then
// the client, and clears the logs last.
struct Activation {
    HWND to;   // the child that heard it
    HWND from; // wParam: losing activation
    HWND gain; // lParam: gaining activation
};
std::vector<Activation> g_activations;
std::vector<HWND> g_closed;

// Only observes: DefMDIChildProc still does the work, including destroying the child on WM_CLOSE.
LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_MDIACTIVATE) g_activations.push_back({h, reinterpret_cast<HWND>(wp), reinterpret_cast<HWND>(lp)});
    if (m == WM_CLOSE) g_closed.push_back(h);
    return DefMDIChildProc(h, m, wp, lp);
}

// Null until the first client exists, so the first frame's creation messages reach DefFrameProc
// without a client.
HWND g_client = nullptr;
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProc(h, g_client, m, wp, lp); }

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static runs the registration once per process, since registering a name twice fails;
        // the stored result is still asserted for every test.
        static bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ChildProc;
            wc.lpszClassName = "MdiTestChild";
            bool ok = RegisterClass(&wc) != 0;
            wc.lpfnWndProc = FrameProc;
            wc.lpszClassName = "MdiTestFrame";
            return ok && RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        frame = CreateWindowEx(0, "MdiTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
        // Children are numbered from 5000 in the order they are created, so the second gets 5001.
        // The null member means there is no window menu to list them in.
        CLIENTCREATESTRUCT ccs{nullptr, 5000};
        // For a child window the menu argument is its control id, here 1.
        g_client = client = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                           800, 600, frame, reinterpret_cast<HMENU>(1), nullptr, &ccs);
        ASSERT_TRUE(IsWindow(client));
        g_activations.clear();
        g_closed.clear();
    }
    // The client and the children still open go with the frame.
    void TearDown() override { DestroyWindow(frame); }
    // CW_USEDEFAULT leaves position and size to the client. The structure may live on the stack
    // because SendMessage returns only after the message is handled.
    HWND Create(const char* title) {
        MDICREATESTRUCT mcs{"MdiTestChild", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
        return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    // Passing null for maximized asks for the handle alone.
    HWND Active(BOOL* maximized = nullptr) {
        return reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    }
    HWND frame = nullptr, client = nullptr;
};

TEST_F(MdiTest, NewChildrenBecomeActive) {
    HWND a = Create("A");
    ASSERT_TRUE(IsWindow(a));
    EXPECT_EQ(GetParent(a), client);
    EXPECT_EQ(GetDlgCtrlID(a), 5000);
    EXPECT_EQ(Active(), a);
    HWND b = Create("B");
    EXPECT_EQ(GetDlgCtrlID(b), 5001);
    EXPECT_EQ(Active(), b);
    char title[8];
    GetWindowText(b, title, sizeof title);
    EXPECT_STREQ(title, "B");
    EXPECT_GT(GetWindowLong(b, GWL_EXSTYLE) & WS_EX_MDICHILD, 0);

    // Creating A and B already logged activations, which would upset the count below.
    g_activations.clear();
    SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_EQ(Active(), a);
    // One switch is told to both children, the loser first. The loser's message names b as losing
    // and a as gaining.
    ASSERT_EQ(g_activations.size(), 2u);
    EXPECT_EQ(g_activations[0].to, b);
    EXPECT_EQ(g_activations[0].from, b);
    EXPECT_EQ(g_activations[0].gain, a);
    EXPECT_EQ(g_activations[1].to, a);
    EXPECT_EQ(GetFocus(), a);
    // Moves on from a; with two children the next one can only be b.
    SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_EQ(Active(), b);
}

TEST_F(MdiTest, MaximiseTileAndClose) {
    HWND a = Create("A");
    HWND b = Create("B");
    SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
    BOOL maximized = FALSE;
    // The maximised state is read twice, from the client's answer and from the child itself, and
    // the two must agree.
    EXPECT_EQ(Active(&maximized), b);
    EXPECT_TRUE(maximized);
    EXPECT_TRUE(IsZoomed(b));
    SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(b), 0);
    EXPECT_FALSE(IsZoomed(b));

    SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL | MDITILE_SKIPDISABLED, 0);
    RECT ra, rb, rc;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    GetWindowRect(client, &rc);
    RECT overlap;
    // IntersectRect returns FALSE for rectangles that merely share an edge, so tiles that touch
    // still pass.
    EXPECT_FALSE(IntersectRect(&overlap, &ra, &rb)); // tiled side by side
    EXPECT_GE(ra.left, rc.left);
    EXPECT_LE(rb.right, rc.right);

    // Closing the active child through its default handling destroys it and activates
    // the other; Ctrl+F4 closes that one.
    SendMessage(b, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(Active(), a);
    SetFocus(a);
    // Injects the press without a release.
    win::test::Key(a, VK_F4, MK_CONTROL, nullptr, true, false);
    MSG msg;
    bool taken = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // TranslateMDISysAccel must see a message before it is dispatched, and one it takes must
        // not be dispatched as well.
        if (TranslateMDISysAccel(client, &msg)) taken = true;
        else DispatchMessage(&msg);
    }
    EXPECT_TRUE(taken);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(Active(), nullptr);
    // Both ways of closing went through the child's WM_CLOSE, once for b and once for a.
    EXPECT_EQ(g_closed.size(), 2u);
}

TEST_F(MdiTest, FrameSizeFillsTheClient) {
    // Nothing in the test resizes the client; it has to follow through the frame's default
    // handling.
    MoveWindow(frame, 0, 0, 640, 480, TRUE);
    RECT fc, cc;
    GetClientRect(frame, &fc);
    GetClientRect(client, &cc);
    EXPECT_EQ(cc.right, fc.right);
    EXPECT_EQ(cc.bottom, fc.bottom);
}

TEST_F(MdiTest, TilingAndCascadingHonourTheirFlags) {
    // Braces evaluate left to right, so the indexes 0, 1, 2 are also the creation order.
    HWND kids[] = {Create("A"), Create("B"), Create("C")};
    EnableWindow(kids[1], FALSE);
    RECT rc;
    GetClientRect(client, &rc);
    // Gives a child's rectangle in client coordinates: the top left corner is converted from the
    // screen, then width and height are added.
    auto Placed = [&](HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        POINT tl{r.left, r.top};
        ScreenToClient(client, &tl);
        return RECT{tl.x, tl.y, tl.x + r.right - r.left, tl.y + r.bottom - r.top};
    };
    struct Case {
        UINT msg;
        WPARAM flags;
        std::vector<int> placed; // indexes of the children arranged, in order
        bool rows;               // tiled one above another (else side by side)
    } cases[] = {
        {WM_MDITILE, MDITILE_VERTICAL, {0, 1, 2}, false},
        {WM_MDITILE, MDITILE_HORIZONTAL, {0, 1, 2}, true},
        {WM_MDITILE, MDITILE_HORIZONTAL | MDITILE_SKIPDISABLED, {0, 2}, true},
        {WM_MDITILE, MDITILE_VERTICAL | MDITILE_SKIPDISABLED, {0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Repeated for each case, because the cases without the skip flag tile this child as well.
        MoveWindow(kids[1], 7, 9, 50, 40, TRUE); // where the skipped one must stay
        SendMessage(client, c.msg, c.flags, 0);
        const int n = static_cast<int>(c.placed.size());
        for (int i = 0; i < n; ++i) {
            RECT r = Placed(kids[c.placed[static_cast<std::size_t>(i)]]);
            // Multiplying before dividing leaves no gaps when the size does not divide evenly: a
            // height of 100 for three rows gives edges 0, 33, 66 and 100.
            RECT want = c.rows ? RECT{0, rc.bottom * i / n, rc.right, rc.bottom * (i + 1) / n}
                               : RECT{rc.right * i / n, 0, rc.right * (i + 1) / n, rc.bottom};
            EXPECT_EQ(r.left, want.left) << i;
            EXPECT_EQ(r.top, want.top) << i;
            EXPECT_EQ(r.right, want.right) << i;
            EXPECT_EQ(r.bottom, want.bottom) << i;
        }
        // Two placed children means the disabled one was skipped.
        if (n == 2) {
            EXPECT_EQ(Placed(kids[1]).left, 7);
        }
    }
    // Cascading skips the disabled child too, and steps the others down and right.
    SendMessage(client, WM_MDICASCADE, MDITILE_SKIPDISABLED, 0);
    RECT a = Placed(kids[0]), c = Placed(kids[2]), b = Placed(kids[1]);
    EXPECT_EQ(b.left, 7);
    // If both stood at the same place, the equal steps checked next would be 0 and prove nothing.
    EXPECT_NE(a.left, c.left);
    EXPECT_EQ(c.left - a.left, c.top - a.top);
}

} // namespace

namespace {

// With no child (or the client itself focused), keys are the client's key messages, as the
// program's message loop reads them; the client does not scroll itself with them.
TEST_F(MdiTest, KeysOnTheClientItselfAreItsKeyMessages) {
    SetFocus(client);
    win::test::ProcessEvents();
    ASSERT_EQ(GetFocus(), client);
    MSG msg;
    // Drains the queue so that the first WM_KEYDOWN found later comes from the injected key.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    for (int vk : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_HOME}) {
        win::test::Key(client, vk, 0, nullptr, true, false);
        // The filter admits WM_KEYDOWN alone, so other queued messages cannot be mistaken for it.
        ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << vk;
        EXPECT_EQ(msg.hwnd, client);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(vk));
        // The release is injected apart and drained, so the next key starts with an empty queue.
        win::test::Key(client, vk, 0, nullptr, false, true);
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

// The window system gives Qt's focus to the frame of the child it activates: the keys are
// still the child's key messages, not the client's scrolling.
TEST_F(MdiTest, KeysOnAChildsFrameAreTheChildsKeyMessages) {
    HWND a = Create("A");
    ASSERT_TRUE(IsWindow(a));
    // Climbs from the child's own widget to the QMdiSubWindow around it; null would mean there is
    // no such frame.
    QWidget* w = win::detail::WidgetOf(a);
    while (w && !qobject_cast<QMdiSubWindow*>(w)) w = w->parentWidget();
    ASSERT_NE(w, nullptr);
    // Qt reports a focus widget only in an active window, so activation is processed before
    // setFocus.
    w->window()->activateWindow();
    win::test::ProcessEvents();
    w->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    for (int key : {Qt::Key_Right, Qt::Key_PageDown}) {
        // Sent straight to the frame widget, because the test is about keys that Qt delivers there
        // and not to the child's own widget.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << key;
        EXPECT_EQ(msg.hwnd, a);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

} // namespace
