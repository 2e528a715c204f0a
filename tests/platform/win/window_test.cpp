// Geometry, visibility, family, activation, own device contexts, scripted message boxes
// and assertions.
#include <windows.h>
#include <win/testing.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "message_wait.h"

namespace {

// Drives the window calls and checks them by their results, by the Qt widgets behind the windows
// and by the messages that arrive. Proc appends each message it gets to this shared log, and Count
// searches it for one window and message. The fixture builds a top-level window with one child,
// lets the pending events run and empties the log, and tests empty it again before a step they
// want to count. The tests after the fixture's first group register window procedures of their
// own, mostly to destroy windows in the middle of a click, a paint or an enumeration.
std::vector<std::pair<HWND, UINT>> g_seen;

// Records before it passes the message on, so messages sent from inside the default handling come
// later in the log than the one that caused them.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    g_seen.emplace_back(h, m);
    return DefWindowProc(h, m, wp, lp);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A class name can be registered only once in a process, while SetUp runs for each test.
        // The static initialiser registers both classes the first time and keeps the result for
        // the later tests.
        static bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "WindowTestClass";
            bool ok = RegisterClass(&wc) != 0;
            // The second class reuses the same structure and differs only in its name and in
            // having a device context of its own.
            wc.style = CS_OWNDC;
            wc.lpszClassName = "OwnDcClass";
            return ok && RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        top = CreateWindowEx(0, "WindowTestClass", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
        child = CreateWindowEx(0, "WindowTestClass", "", WS_CHILD | WS_VISIBLE, 10, 20, 200, 100, top, nullptr, nullptr,
                               nullptr);
        // Messages from creating and showing the windows are handled here and then dropped, so the
        // counts in a test start at zero.
        win::test::ProcessEvents();
        g_seen.clear();
    }
    // Destroying the top-level window takes the child along, so the child needs no call of its
    // own.
    void TearDown() override { DestroyWindow(top); }
    // Counts exact pairs of window and message since the log was last cleared; the parameters of
    // the messages are not kept.
    int Count(HWND h, UINT m) const {
        int n = 0;
        for (auto& [w, msg] : g_seen) n += (w == h && msg == m);
        return n;
    }
    HWND top = nullptr, child = nullptr;
};

TEST_F(WindowTest, GeometryAndCoordinateSpaces) {
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right - r.left, 400);
    GetWindowRect(child, &r);
    // The child's place counts from the client origin of its parent, which is also the window's
    // corner here: 100 + 10 is 110, and 80 + 20 is 100.
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 100);
    POINT p{5, 6};
    ClientToScreen(child, &p);
    // From the child's origin at 110, 100 the point 5, 6 lands on 115, 106. Going back through the
    // parent at 100, 80 gives 15, 26 and not the starting point, as the two spaces differ by the
    // child's offset.
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 106);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 26);
    POINT q{1, 1};
    MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q.x, 11);
    // The child covers 110 to 309 across and 100 to 199 down on the screen, so the first point
    // hits it and 390, 370 falls through to the parent.
    EXPECT_EQ(WindowFromPoint(POINT{115, 106}), child);
    EXPECT_EQ(WindowFromPoint(POINT{390, 370}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 25}), child);

    // Moving and sizing: WM_SIZE with the new client size, once.
    MoveWindow(child, 30, 40, 120, 60, TRUE);
    EXPECT_EQ(Count(child, WM_SIZE), 1);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom, 60);
    g_seen.clear();
    // SWP_NOSIZE makes the two zero sizes count for nothing: the child moves, keeps its width of
    // 120 and gets no WM_SIZE.
    SetWindowPos(child, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Count(child, WM_SIZE), 0);
    EXPECT_EQ(Count(child, WM_MOVE), 1);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.right - r.left, 120);
}

TEST_F(WindowTest, VisibilityEnablingAndFamily) {
    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child)); // a hidden parent hides its children
    // The child's own style bit stays set while its parent is hidden, which is why showing the
    // parent alone brings it back.
    EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_VISIBLE);
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
    // EnableWindow returns whether the window was disabled before the call: false the first time,
    // true when it is enabled again.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, TRUE));

    HWND second = CreateWindowEx(0, "WindowTestClass", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    // The later child comes after the earlier one in the order of siblings.
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), second);
    HWND other = CreateWindowEx(0, "WindowTestClass", "Other", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    // SetParent returns the former parent. The moved window leaves the old list of siblings, so
    // the first child has no next one afterwards.
    EXPECT_EQ(SetParent(second, other), top);
    EXPECT_EQ(GetParent(second), other);
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetAncestor(second, GA_ROOT), other);
    // Destroying the new parent takes the moved child with it.
    DestroyWindow(other);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(FindWindow("WindowTestClass", "Top"), top);
}

TEST_F(WindowTest, OwnDeviceContextKeepsItsMapping) {
    HWND pane = CreateWindowEx(0, "OwnDcClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
    HDC dc = GetDC(pane);
    // The mode has to come first, because extents are ignored in the fixed mapping modes.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 150, 150, nullptr);
    ReleaseDC(pane, dc);
    HDC again = GetDC(pane);
    EXPECT_EQ(again, dc);
    EXPECT_EQ(GetMapMode(again), MM_ANISOTROPIC);
    PAINTSTRUCT ps;
    InvalidateRect(pane, nullptr, FALSE);
    HDC paint = BeginPaint(pane, &ps);
    // BeginPaint hands out the same context too, so the mapping set before ReleaseDC holds while
    // painting: 100 logical units times 150 / 100 give 150 pixels.
    EXPECT_EQ(paint, dc);
    POINT p{100, 100};
    LPtoDP(paint, &p, 1);
    EXPECT_EQ(p.x, 150);
    EndPaint(pane, &ps);
    ReleaseDC(pane, again);
    // A plain window's DCs start fresh each time.
    HDC a = GetDC(child);
    SetMapMode(a, MM_LOMETRIC);
    ReleaseDC(child, a);
    HDC b = GetDC(child);
    EXPECT_EQ(GetMapMode(b), MM_TEXT);
    ReleaseDC(child, b);
}

TEST_F(WindowTest, LockWindowUpdateHoldsDrawingBack) {
    // Finishes the child's pending painting before the lock, so it does not mix with the fills
    // tested below.
    UpdateWindow(child);
    ASSERT_TRUE(LockWindowUpdate(top));
    HDC dc = GetDC(child);
    RECT r{0, 0, 10, 10};
    FillRect(dc, &r, GetStockObject(BLACK_BRUSH));
    // FillRect ran under the lock, but the pixel read back is not black: the drawing did not reach
    // the window.
    EXPECT_NE(GetPixel(dc, 5, 5), RGB(0, 0, 0));
    ReleaseDC(child, dc);
    // The lock-aware device context draws through the lock.
    HDC through = GetDCEx(child, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    FillRect(through, &r, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetPixel(through, 5, 5), RGB(0, 0, 0));
    ReleaseDC(child, through);
    // The top-level window still holds the lock, so a second request fails and changes nothing;
    // null in the next call releases it.
    EXPECT_FALSE(LockWindowUpdate(child)); // one lock at a time
    LockWindowUpdate(nullptr);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE)); // unlocking repaints
}

TEST_F(WindowTest, ActivationAndApplicationActivation) {
    HWND second = CreateWindowEx(0, "WindowTestClass", "B", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    // Creating a visible top-level window activates it, so the switch below starts from this one.
    EXPECT_EQ(GetActiveWindow(), second);
    g_seen.clear();
    SetActiveWindow(top);
    EXPECT_EQ(GetActiveWindow(), top);
    // One message tells the old window that it lost the activation, the other tells the new one
    // that it gained it.
    EXPECT_EQ(Count(second, WM_ACTIVATE), 1);
    EXPECT_EQ(Count(top, WM_ACTIVATE), 1);
    EXPECT_EQ(GetFocus(), top); // the default activation handling focuses the window
    SetFocus(child);
    EXPECT_EQ(Count(top, WM_KILLFOCUS), 1);
    EXPECT_EQ(Count(child, WM_SETFOCUS), 1);

    g_seen.clear();
    win::test::SetApplicationActive(false);
    // WM_ACTIVATEAPP goes to both top-level windows, not just to the active one.
    EXPECT_EQ(Count(top, WM_ACTIVATEAPP), 1);
    EXPECT_EQ(Count(second, WM_ACTIVATEAPP), 1);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    win::test::SetApplicationActive(true);
    // The log was not cleared in between, so this counts the message for leaving and the one for
    // coming back.
    EXPECT_EQ(Count(top, WM_ACTIVATEAPP), 2);
    DestroyWindow(second);
}

// A top-level window active again gives the keys back to the window inside it that had them
// when another top-level window took the activation, also after that one went away; a window
// inside it that can no longer take keys leaves them to the top-level window itself.
TEST_F(WindowTest, ActivatedAgainATopLevelWindowGivesTheKeysBackToTheChildThatHadThem) {
    struct Case {
        const char* what;
        // False keeps the other window alive, so the activation is taken from a living window and
        // not from one already gone.
        bool destroyOther;
        bool hideChild; // the child that had the keys is hidden meanwhile
        bool childAfter; // the child has the keys afterwards, else the top-level window
    };
    const Case cases[] = {
        {"the other window destroyed", true, false, true},
        {"switched back to from the other window", false, false, true},
        {"the child hidden meanwhile", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may have hidden the child, so it is shown again first and the order of the table
        // does not matter.
        ShowWindow(child, SW_SHOW);
        SetFocus(child);
        HWND other = CreateWindowEx(0, "WindowTestClass", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 80, 60,
                                    nullptr, nullptr, nullptr, nullptr);
        win::test::ProcessEvents();
        // Both must have moved to the new window, or the case would not show the keys coming back.
        ASSERT_EQ(GetActiveWindow(), other);
        ASSERT_EQ(GetFocus(), other);
        if (c.destroyOther) DestroyWindow(other);
        if (c.hideChild) ShowWindow(child, SW_HIDE);
        // From here only the return is logged, so exactly one WM_SETFOCUS is expected at the
        // window that ends up with the keys.
        g_seen.clear();
        SetActiveWindow(top); // as the window manager does
        win::test::ProcessEvents();
        EXPECT_EQ(GetFocus(), c.childAfter ? child : top);
        EXPECT_EQ(Count(c.childAfter ? child : top, WM_SETFOCUS), 1);
        if (IsWindow(other)) DestroyWindow(other);
    }
}

TEST_F(WindowTest, FocusFollowsQtIntoControls) {
    HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 80, 20, child, nullptr, nullptr,
                               nullptr);
    ASSERT_TRUE(IsWindow(edit));
    SetFocus(child);
    QWidget* frame = nullptr;
    // Finds the Qt widget of the fixture's window by its title. Being visible is required as well,
    // since a hidden window may bear the same title.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Top") frame = w;
    ASSERT_NE(frame, nullptr);
    // Qt moves its focus into a control only while the window around it is the active one.
    QApplication::setActiveWindow(frame);
    g_seen.clear();
    // A click (or Tab) gives the control Qt's focus: the focus window follows.
    for (QWidget* w : frame->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::ClickFocus && w->isVisible()) {
            // The first visible widget that takes focus by a click is the edit control's. Qt's
            // focus is set directly, without SetFocus, to see whether GetFocus follows it.
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Count(child, WM_KILLFOCUS), 1);
}

TEST_F(WindowTest, ScriptedMessageBoxesAnswerAndRecord) {
    // Records are kept outside the fixture, so those of earlier tests must go before the count of
    // three below.
    win::test::ClearMessageBoxes();
    // Answers wait in a queue and are used in order: the first box gets IDNO, the second IDCANCEL.
    win::test::AnswerNextMessageBox(IDNO);
    win::test::AnswerNextMessageBox(IDCANCEL);
    EXPECT_EQ(MessageBox(top, "Save changes?", "Quillmaker", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Really?", "Warning", MB_OKCANCEL), IDCANCEL);
    // Unscripted without a display: the default button, so nothing waits forever.
    EXPECT_EQ(MessageBox(nullptr, "Done", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
    const auto& shown = win::test::MessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].owner, top);
    EXPECT_EQ(shown[0].text, "Save changes?");
    EXPECT_EQ(shown[0].caption, "Quillmaker");
    // One number carries both the set of buttons and the icon, so each is masked out before it is
    // compared.
    EXPECT_EQ(shown[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONQUESTION);
    // The third box was given no caption, and the record shows the default title in its place.
    EXPECT_EQ(shown[2].caption, "Error");
    EXPECT_TRUE(MessageBeep(MB_ICONWARNING));
}

TEST_F(WindowTest, ScrollPositionsOfControlsAndWindows) {
    HWND bar = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 14, 100, top, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(IsWindow(bar));
    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 0, 250, TRUE));
    SetScrollPos(bar, SB_CTL, 40, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 250);
    // A window's own bars keep their position inside the range.
    SetScrollRange(child, SB_HORZ, 0, 10, FALSE);
    // SetScrollPos returns the position before the call, 0, while the new one is cut from 50 to
    // the end of the range, 10.
    EXPECT_EQ(SetScrollPos(child, SB_HORZ, 50, FALSE), 0);
    EXPECT_EQ(GetScrollPos(child, SB_HORZ), 10);
    // The two bars are separate; scrolling across leaves the vertical position alone.
    EXPECT_EQ(GetScrollPos(child, SB_VERT), 0);
}

TEST(WindowDeathTest, AssertionNamesExpressionFileAndLine) {
    // The assertion ends the process, so the macro runs it in a child process and matches its
    // error output. The line number is a pattern, so the test survives lines being added above.
    EXPECT_DEATH(WIN_ASSERT(1 + 1 == 3), "Assertion failed: \\(1 \\+ 1 == 3\\), file .*window_test.cpp, line [0-9]+");
}

} // namespace

namespace {

// A QPointer turns null when its widget is deleted, so it shows whether the widget still lives
// without touching it.
QPointer<QWidget> g_button;
bool g_aliveAfterNestedLoop = false;

// Destroys the button from within its own click notification, then runs a nested message loop
// before it returns. The widget must stay alive until the click handler below has finished, or
// that handler would go on inside a deleted object.
LRESULT CALLBACK DestroyOnClickProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        // The button's own click handler is still on the stack below this procedure.
        DestroyWindow(reinterpret_cast<HWND>(lp));
        // The timer fires only when events are processed, so the arrival of WM_USER proves that
        // the nested loop really ran.
        QTimer::singleShot(0, [] { PostMessage(nullptr, WM_USER, 0, 0); });
        bool posted = false;
        EXPECT_TRUE(win_test::PumpUntil([&] { return posted; }, "WM_USER in the nested loop",
                                        [&](const MSG& msg) { posted = posted || msg.message == WM_USER; }));
        // Taken while the click handler is still on the stack; the test reads it after the click
        // has returned.
        g_aliveAfterNestedLoop = !g_button.isNull();
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

} // namespace

TEST(WindowDestroyTest, ControlDestroyedByItsNotificationOutlivesANestedMessageLoop) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DestroyOnClickProc;
    wc.lpszClassName = "DestroyOnClickClass";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND top = CreateWindowEx(0, "DestroyOnClickClass", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control's identifier, here 7.
    HWND button = CreateWindowEx(0, "BUTTON", "Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24, top,
                                 reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(button);
    // The widget behind a control is found by its win.hwnd property, which holds the window handle
    // as a number.
    for (QWidget* w : QApplication::allWidgets())
        if (w->property("win.hwnd").toULongLong() == reinterpret_cast<std::uintptr_t>(button)) g_button = w;
    auto* clickable = qobject_cast<QAbstractButton*>(g_button.data());
    ASSERT_TRUE(clickable);

    // click() returns only after the notification, the destruction and the nested loop have all
    // run, so the results can be checked on the next lines.
    clickable->click();
    EXPECT_TRUE(g_aliveAfterNestedLoop);
    // The handle is dead at once even though the widget may outlive it.
    EXPECT_FALSE(IsWindow(button));
    // Once nothing runs inside it any more, the widget goes.
    win::test::ProcessEvents();
    EXPECT_TRUE(g_button.isNull());
    DestroyWindow(top);
}

TEST(WindowDestroyTest, DestroyingAnOwnerTakesOwnedWindowsWithTheirChildrenAndOwnedOnes) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PlainOwnerClass";
    ASSERT_TRUE(RegisterClass(&wc));
    // The style decides what the second argument means: a WS_CHILD window gets it as parent, a
    // WS_POPUP window as owner.
    auto make = [](DWORD style, HWND parent) {
        return CreateWindowEx(0, "PlainOwnerClass", "", style, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
    };
    // An owner, a dialog it owns with a control, and a window that dialog owns in turn: the
    // first owned window takes the others along while its owner is still being destroyed.
    HWND owner = make(WS_OVERLAPPEDWINDOW, nullptr);
    HWND dialog = make(WS_POPUP, owner);
    HWND control = make(WS_CHILD, dialog);
    HWND tool = make(WS_POPUP, dialog);
    // Owned by the first window and created after the dialog's own tool window, so the owner still
    // has a window to destroy after the dialog has gone with its family.
    HWND later = make(WS_POPUP, owner);
    for (HWND h : {owner, dialog, control, tool, later}) ASSERT_TRUE(IsWindow(h));
    EXPECT_TRUE(DestroyWindow(owner));
    for (HWND h : {owner, dialog, control, tool, later}) EXPECT_FALSE(IsWindow(h));
    win::test::ProcessEvents();
}

namespace {
// Ends the paint properly and then destroys the window while WM_PAINT is still being handled, so
// the caller gets control back with the window gone.
LRESULT CALLBACK DestroyOnPaintProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        DestroyWindow(h);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}
} // namespace

TEST(WindowDestroyTest, WindowDestroyedWhilePaintingEndsItsUpdate) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DestroyOnPaintProc;
    wc.lpszClassName = "DestroyOnPaintClass";
    ASSERT_TRUE(RegisterClass(&wc));
    // The host gets the default procedure, so only the pane destroys itself when it paints.
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PaneHostClass";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND top = CreateWindowEx(0, "PaneHostClass", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
    HWND pane = CreateWindowEx(0, "DestroyOnPaintClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, top, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(pane);
    InvalidateRect(pane, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT directly and returns after it has been handled. It has to report
    // success although the window it was given no longer exists.
    EXPECT_TRUE(UpdateWindow(pane));
    EXPECT_FALSE(IsWindow(pane));
    DestroyWindow(top);
    win::test::ProcessEvents();
}

TEST(WindowDestroyTest, EnumerationGoesOnPastChildrenItsProcedureDestroys) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "EnumHostClass";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND top = CreateWindowEx(0, "EnumHostClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
    std::vector<HWND> kids;
    for (int i = 0; i < 3; ++i)
        kids.push_back(CreateWindowEx(0, "EnumHostClass", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr));
    int visited = 0;
    EXPECT_TRUE(EnumChildWindows(
        top,
        [](HWND h, LPARAM lp) -> BOOL {
            // A plain function pointer is wanted here, so the lambda cannot capture, and the
            // address of the counter travels through the LPARAM.
            ++*reinterpret_cast<int*>(lp);
            // A nonzero result keeps the enumeration going, so destroying each child successfully
            // also asks for the next one.
            return DestroyWindow(h);
        },
        reinterpret_cast<LPARAM>(&visited)));
    // Each of the three is visited although the one before it was already destroyed when the
    // enumeration moved on.
    EXPECT_EQ(visited, 3);
    for (HWND h : kids) EXPECT_FALSE(IsWindow(h));
    DestroyWindow(top);
}

// A child with WS_THICKFRAME has a sizing border round its client, and dragging the border
// resizes it: the window rectangle and the client grow together.
TEST_F(WindowTest, AThickFrameChildIsResizedByItsBorder) {
    // The size of 120 by 60 is that of the whole window, so the border takes its room from the
    // client.
    HWND edit = CreateWindowEx(0, "edit", "", WS_CHILD | WS_VISIBLE | WS_THICKFRAME | ES_MULTILINE, 30, 40, 120, 60,
                               top, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    RECT window{}, client{};
    GetWindowRect(edit, &window);
    GetClientRect(edit, &client);
    EXPECT_EQ(window.right - window.left, 120);
    EXPECT_EQ(window.bottom - window.top, 60);
    // The border lies on both sides, so the client loses it twice in each direction.
    EXPECT_EQ(client.right, 120 - 2 * fx);
    EXPECT_EQ(client.bottom, 60 - 2 * fy);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    // The client begins one border width inside the window, so coordinates in the control do not
    // start at its outer corner.
    EXPECT_EQ(origin.x, window.left + fx);
    EXPECT_EQ(origin.y, window.top + fy);

    // The drag adds 50 and 30 to the size: 120 becomes 170, and 60 becomes 90. The client grows by
    // the same amounts, as the border keeps its width.
    ASSERT_TRUE(win::test::DragSizingBorder(edit, 50, 30));
    GetWindowRect(edit, &window);
    GetClientRect(edit, &client);
    EXPECT_EQ(window.right - window.left, 170);
    EXPECT_EQ(window.bottom - window.top, 90);
    EXPECT_EQ(client.right, 170 - 2 * fx);
    // Never smaller than its border.
    ASSERT_TRUE(win::test::DragSizingBorder(edit, -500, -500));
    GetWindowRect(edit, &window);
    // A drag of -500 goes far beyond the width of 170, so the size must stop at a minimum that
    // still leaves some client.
    EXPECT_GT(window.right - window.left, 2 * fx);
    // A plain child has no border to drag.
    EXPECT_FALSE(win::test::DragSizingBorder(child, 10, 10));
    DestroyWindow(edit);
}
