// Window classes, creation, messages, the queue and timers, against the real layer.
#include <windows.h>
#include <win/testing.h>

#include "message_wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the window layer with real calls and checks what a recording window procedure heard.
// RecordingProc appends each message to the shared g_seen, and the fixture's Messages and First
// read that log back by window handle. The log outlives a test, so SetUp empties it, and some
// tests empty it again just before the step whose traffic they check. A sent message is logged
// inside the call that sends it, a posted one only once a message loop dispatches it. The message
// box test needs no window and reads the layer's own records instead.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<Seen> g_seen;

// Logs the message before acting on it, so a nested send lands after its cause: WM_USER + 7 with
// wp 2 is followed by WM_USER + 8 with wp 2. The nested send re-enters this procedure and grows
// g_seen, so hold no reference into the log across it.
LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    g_seen.push_back({h, m, wp, lp});
    if (m == WM_USER + 7) {
        // A message sent while handling a posted one: it is handled at once.
        SendMessage(h, WM_USER + 8, wp, 0);
    }
    return DefWindowProc(h, m, wp, lp);
}

class MessageTest : public ::testing::Test {
protected:
    // Registers once for the whole suite, because registering the same name a second time returns
    // 0 and would fail the assertion.
    static void SetUpTestSuite() {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "MessageTestClass";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void SetUp() override { g_seen.clear(); }

    static std::vector<UINT> Messages(HWND h) {
        std::vector<UINT> out;
        for (const Seen& s : g_seen)
            if (s.hwnd == h) out.push_back(s.msg);
        return out;
    }
    // The pointer leads into g_seen itself: use it before another message is recorded or the log
    // is cleared, since either can invalidate it.
    static const Seen* First(HWND h, UINT msg) {
        for (const Seen& s : g_seen)
            if (s.hwnd == h && s.msg == msg) return &s;
        return nullptr;
    }
    // Runs the message loop until the queue is empty.
    static void Pump() {
        MSG msg;
        // PeekMessage returns FALSE on an empty queue where GetMessage would block, and the null
        // window with range 0 to 0 lets messages for every window of the thread through.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
};

TEST_F(MessageTest, CreationSendsCreateSequenceAndSize) {
    HWND top = CreateWindowEx(0, "MessageTestClass", "Top", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(IsWindow(top));
    // The lower-case class name must still match, as class names ignore case. With WS_CHILD the
    // menu argument carries the control id, here 42.
    HWND child = CreateWindowEx(0, "messagetestclass", "", WS_CHILD | WS_VISIBLE, 5, 6, 120, 80, top,
                                reinterpret_cast<HMENU>(42), nullptr, nullptr);
    ASSERT_TRUE(IsWindow(child));

    std::vector<UINT> seq = Messages(child);
    ASSERT_GE(seq.size(), 3u);
    EXPECT_EQ(seq[0], WM_NCCREATE);
    EXPECT_EQ(seq[1], WM_CREATE);
    const Seen* size = First(child, WM_SIZE);
    ASSERT_NE(size, nullptr);
    // WM_SIZE packs the client width in the low word and the height in the high word. The child
    // has no border, so its client is the full 120 by 80.
    EXPECT_EQ(LOWORD(size->lp), 120);
    EXPECT_EQ(HIWORD(size->lp), 80);
    const Seen* notify = First(top, WM_PARENTNOTIFY);
    ASSERT_NE(notify, nullptr);
    // For a creation the low word of wParam is the event and the high word the child's id.
    EXPECT_EQ(LOWORD(notify->wp), WM_CREATE);
    EXPECT_EQ(HIWORD(notify->wp), 42);

    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgItem(top, 42), child);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_TRUE(IsChild(top, child));
    RECT rc;
    GetClientRect(child, &rc);
    EXPECT_EQ(rc.right, 120);
    EXPECT_EQ(rc.bottom, 80);

    char text[16];
    EXPECT_EQ(GetWindowText(top, text, sizeof text), 3);
    EXPECT_STREQ(text, "Top");

    g_seen.clear();
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    // The parent hears WM_DESTROY before its children; WM_NCDESTROY comes children first.
    std::vector<UINT> order;
    std::vector<HWND> who;
    for (const Seen& s : g_seen)
        if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) {
            order.push_back(s.msg);
            who.push_back(s.hwnd);
        }
    // Two windows with two messages each give four entries: top and child WM_DESTROY, then child
    // and top WM_NCDESTROY.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(who[0], top);
    EXPECT_EQ(order[0], WM_DESTROY);
    EXPECT_EQ(who[2], child);
    EXPECT_EQ(order[2], WM_NCDESTROY);
    EXPECT_EQ(who[3], top);
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(MessageTest, CreateFailsCleanly) {
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // Read the error right after the failing call, before another call can replace it.
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // A child needs a live parent.
    EXPECT_EQ(CreateWindowEx(0, "MessageTestClass", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // A procedure that refuses WM_CREATE leaves no window behind.
    WNDCLASS wc{};
    // Returning -1 from WM_CREATE makes CreateWindowEx destroy the window and return null.
    // WM_NCCREATE has to reach DefWindowProc, because a zero result there would end creation
    // earlier.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return m == WM_CREATE ? -1 : DefWindowProc(h, m, wp, lp);
    };
    wc.lpszClassName = "RefusingClass";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_EQ(CreateWindowEx(0, "RefusingClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A class is found by its atom too.
    WNDCLASS ok{};
    ok.lpfnWndProc = DefWindowProc;
    ok.lpszClassName = "AtomClass";
    ATOM okAtom = RegisterClass(&ok);
    // MAKEINTRESOURCE passes the atom in the low word of the name pointer, so no string is read.
    HWND byAtom = CreateWindowEx(0, MAKEINTRESOURCE(okAtom), "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(byAtom));
    char name[32];
    GetClassName(byAtom, name, sizeof name);
    EXPECT_STREQ(name, "AtomClass");
    EXPECT_FALSE(UnregisterClass("AtomClass", nullptr)); // a window of it still exists
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClass("AtomClass", nullptr));
    WNDCLASS info{};
    // The failed creation did not unregister the class, so it is still found, in any case.
    EXPECT_TRUE(GetClassInfo(nullptr, "refusingclass", &info));
    EXPECT_EQ(info.lpfnWndProc, wc.lpfnWndProc);
}

TEST_F(MessageTest, PostedArriveInOrderAfterSent) {
    HWND h = CreateWindowEx(0, "MessageTestClass", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    g_seen.clear();
    PostMessage(h, WM_USER + 1, 1, 0);
    PostMessage(h, WM_USER + 7, 2, 0);
    PostMessage(h, WM_USER + 1, 3, 0);
    // Sent last but handled first: the call runs the procedure directly, while the three posted
    // messages wait for Pump.
    SendMessage(h, WM_USER + 2, 0, 0);
    Pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Seen& s : g_seen)
        if (s.msg >= WM_USER) got.emplace_back(s.msg, s.wp);
    // WM_USER + 8 stands between the second and third posted messages because the procedure sends
    // it while handling WM_USER + 7.
    std::vector<std::pair<UINT, WPARAM>> want = {
        {WM_USER + 2, 0}, {WM_USER + 1, 1}, {WM_USER + 7, 2}, {WM_USER + 8, 2}, {WM_USER + 1, 3}};
    EXPECT_EQ(got, want);
    // Posting to a window that is gone fails; its queued messages are dropped.
    PostMessage(h, WM_USER + 3, 0, 0);
    DestroyWindow(h);
    EXPECT_FALSE(PostMessage(h, WM_USER + 3, 0, 0));
    g_seen.clear();
    Pump();
    EXPECT_EQ(First(h, WM_USER + 3), nullptr);
}

TEST_F(MessageTest, GetMessageEndsOnQuit) {
    PostMessage(nullptr, WM_USER + 5, 9, 0);
    // The quit request is reported only after the posted messages are taken, and its exit code 3
    // arrives as wParam.
    PostQuitMessage(3);
    MSG msg;
    // Each GetMessage is preceded by this bounded wait, since GetMessage alone would block forever
    // if the message were lost.
    ASSERT_TRUE(win_test::MessageQueued("the posted message"));
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 5);
    EXPECT_EQ(msg.wParam, 9u);
    ASSERT_TRUE(win_test::MessageQueued("WM_QUIT"));
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageTest, PeekFiltersByRangeAndKeeps) {
    PostMessage(nullptr, WM_USER + 10, 0, 0);
    PostMessage(nullptr, WM_USER + 20, 0, 0);
    MSG msg;
    // Equal bounds select one message number and pass over the earlier WM_USER + 10. PM_NOREMOVE
    // leaves both queued, so the unfiltered peeks below still return 10, then 20, then nothing.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 20, WM_USER + 20, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 20);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 10);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 20);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, TimerFiresUntilKilled) {
    HWND h = CreateWindowEx(0, "MessageTestClass", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(SetTimer(h, 7, 20, nullptr), 7u);
    int ticks = 0;
    // The callback counts a tick before it is dispatched, and the condition is tested before each
    // further message, so the loop stops at exactly two.
    EXPECT_TRUE(win_test::PumpUntil([&] { return ticks == 2; }, "two WM_TIMER messages", [&](const MSG& msg) {
        if (msg.message == WM_TIMER && msg.hwnd == h) {
            EXPECT_EQ(msg.wParam, 7u);
            ++ticks;
        }
    }));
    EXPECT_TRUE(KillTimer(h, 7));
    EXPECT_FALSE(KillTimer(h, 7));

    // A timer with a procedure and no window calls the procedure.
    static int calls = 0;
    // Without a window the requested id is ignored; KillTimer needs the one returned.
    UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(win_test::PumpUntil([] { return calls > 0; }, "the timer procedure's call"));
    EXPECT_TRUE(KillTimer(nullptr, id));
    DestroyWindow(h);
}

TEST_F(MessageTest, WindowDataAndStyles) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = "ExtraBytesClass";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, "ExtraBytesClass", "", WS_POPUP | WS_BORDER, 0, 0, 50, 50, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    // On a 64-bit build the value fills bytes 8 to 15, the last slot of the 16 extra bytes.
    SetWindowLongPtr(h, 8, 0x1234);
    EXPECT_EQ(GetWindowLongPtr(h, 8), 0x1234);
    // GWLP_USERDATA is a negative index with storage of its own, apart from the extra bytes.
    SetWindowLongPtr(h, GWLP_USERDATA, 77);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 77);
    EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE), static_cast<LONG>(WS_EX_TOOLWINDOW));
    EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE);
    ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetWindowLongPtr(h, 64), 0); // past the extra bytes
    SetProp(h, "k", reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetProp(h, "k"), reinterpret_cast<HANDLE>(5));
    DestroyWindow(h);
}

// Beeps are recorded in order with the number of boxes shown before them, so a test can
// tell a beep before a box from one after; clearing either record leaves the other.
TEST(MessageBoxTest, BoxesAndBeepsAreRecordedInTheirOrder) {
    win::test::ClearMessageBoxes();
    win::test::ClearMessageBeeps();
    MessageBeep(MB_ICONHAND);
    // The prepared answer serves one box only, so the second falls back to IDOK.
    win::test::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Save?", "Caption", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Done", nullptr, MB_OK), IDOK); // nobody answers: the default
    MessageBeep(0xFFFFFFFF);
    const auto& beeps = win::test::MessageBeeps();
    ASSERT_EQ(beeps.size(), 2u);
    EXPECT_EQ(beeps[0].type, static_cast<UINT>(MB_ICONHAND));
    EXPECT_EQ(beeps[0].boxesBefore, 0u);
    EXPECT_EQ(beeps[1].type, 0xFFFFFFFFu);
    // Both boxes came before this beep, hence 2, against 0 for the first.
    EXPECT_EQ(beeps[1].boxesBefore, 2u);
    ASSERT_EQ(win::test::MessageBoxes().size(), 2u);
    EXPECT_EQ(win::test::MessageBoxes()[0].answer, IDNO);
    // A null caption is recorded as the default title.
    EXPECT_EQ(win::test::MessageBoxes()[1].caption, "Error");

    win::test::ClearMessageBeeps();
    EXPECT_TRUE(win::test::MessageBeeps().empty());
    EXPECT_EQ(win::test::MessageBoxes().size(), 2u);
    win::test::ClearMessageBoxes();
    EXPECT_TRUE(win::test::MessageBoxes().empty());
}

} // namespace
