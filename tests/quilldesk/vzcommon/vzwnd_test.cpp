// The palette's window layer against real windows of the window layer.
#include "vzcommon/vzwnd.h"

#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr const char* kClass = "VZWnd Test Class";

struct Call {
    const char* what;
    UINT flags;
    int x, y;
};

class ProbeWnd : public VZWnd {
public:
    void OnLButtonDown(UINT f, int x, int y) override { calls.push_back({"down", f, x, y}); }
    void OnMouseMove(UINT f, int x, int y) override { calls.push_back({"move", f, x, y}); }
    void OnSize(UINT t, int cx, int cy) override { calls.push_back({"size", t, cx, cy}); }
    void OnAddItem(LPARAM l) override { calls.push_back({"additem", 0, static_cast<int>(l), 0}); }
    std::vector<Call> calls;
};

class VZWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = [] {
            WNDCLASS wc = {};
            wc.lpfnWndProc = VZWndProc;
            wc.hInstance = GetModuleHandle(nullptr);
            wc.lpszClassName = kClass;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        parent = CreateWindow("STATIC", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                              GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override { DestroyWindow(parent); }

    std::unique_ptr<ProbeWnd> MakeChild(int x = 0, int y = 0, int w = 400, int h = 100)
    {
        auto wnd = std::make_unique<ProbeWnd>();
        EXPECT_EQ(wnd->CreateEx(0, kClass, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr), 1);
        return wnd;
    }

    HWND parent = nullptr;
};

TEST_F(VZWndTest, CreatedWindowsAreConnectedUntilDestroyedAndTheTableGrowsWithThem)
{
    const int before = VZWndImpl::ConnectedCount();
    // More windows at one time than the ten entries the palette ever needed.
    std::vector<std::unique_ptr<ProbeWnd>> windows;
    for (int i = 0; i < 15; ++i)
        windows.push_back(MakeChild(i, i, 50, 50));
    EXPECT_EQ(VZWndImpl::ConnectedCount(), before + 15);
    for (auto& w : windows)
        EXPECT_EQ(VZWnd::FromHandle(w->m_hWnd), w.get());
    for (auto& w : windows) {
        HWND h = w->m_hWnd;
        EXPECT_TRUE(w->DestroyWindow());
        EXPECT_EQ(w->m_hWnd, nullptr);
        EXPECT_EQ(VZWnd::FromHandle(h), nullptr);
    }
    EXPECT_EQ(VZWndImpl::ConnectedCount(), before);

    // Create and destroy many times: the entries never pile up.
    for (int i = 0; i < 40; ++i) {
        auto w = MakeChild();
        w->DestroyWindow();
    }
    EXPECT_EQ(VZWndImpl::ConnectedCount(), before);
}

TEST_F(VZWndTest, AWindowDestroyedFromOutsideLosesItsHandleAndEntry)
{
    auto w = MakeChild();
    HWND h = w->m_hWnd;
    ::DestroyWindow(h);
    EXPECT_EQ(w->m_hWnd, nullptr);
    EXPECT_EQ(VZWnd::FromHandle(h), nullptr);
}

TEST_F(VZWndTest, ACreationTheSystemRefusesAnswersZeroAndLeavesNoMark)
{
    ProbeWnd orphan;
    EXPECT_EQ(orphan.CreateEx(0, "No Such Class", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr), 0);
    EXPECT_EQ(orphan.m_hWnd, nullptr);
    EXPECT_EQ(VZWndImpl::m_pNextWndToConnect, nullptr);
    auto next = MakeChild();  // the next creation is not refused by a stale mark
    EXPECT_NE(next->m_hWnd, nullptr);
    next->DestroyWindow();

    VZListCtrl control;
    EXPECT_EQ(control.CreateControl(0, "No Such Control", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr), 0);
}

TEST_F(VZWndTest, MessagesReachTheirHandlersWithSignedPositions)
{
    auto w = MakeChild();
    w->calls.clear();
    win::test::Mouse(w->m_hWnd, WM_LBUTTONDOWN, 300, 40);
    win::test::ProcessEvents();
    ASSERT_FALSE(w->calls.empty());
    const Call& down = w->calls.back();
    EXPECT_STREQ(down.what, "down");
    EXPECT_EQ(down.x, 300);
    EXPECT_EQ(down.y, 40);

    // A captured mouse left of and above the window.
    w->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, -7));
    EXPECT_STREQ(w->calls.back().what, "move");
    EXPECT_EQ(w->calls.back().flags, static_cast<UINT>(MK_LBUTTON));
    EXPECT_EQ(w->calls.back().x, -5);
    EXPECT_EQ(w->calls.back().y, -7);

    w->MoveWindow(0, 0, 123, 45);
    EXPECT_STREQ(w->calls.back().what, "size");
    EXPECT_EQ(w->calls.back().x, 123);
    EXPECT_EQ(w->calls.back().y, 45);

    w->SendMessage(VZWM_ADDITEM, 0, 77);
    EXPECT_STREQ(w->calls.back().what, "additem");
    EXPECT_EQ(w->calls.back().x, 77);
    w->DestroyWindow();
}

TEST_F(VZWndTest, TheDesktopWrapperIsOneObjectForTheRun)
{
    VZWnd* first = VZWnd::GetDesktopWindow();
    auto w = MakeChild();
    VZWnd* second = VZWnd::GetDesktopWindow();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->m_hWnd, ::GetDesktopWindow());
    w->DestroyWindow();
}

TEST_F(VZWndTest, TheDeviceContextIsCachedUntilReleased)
{
    auto w = MakeChild();
    VZDC* a = w->GetDC();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(w->GetDC(), a);
    EXPECT_EQ(w->GetDCEx(nullptr, DCX_CACHE), a);
    EXPECT_NE(w->ReleaseDC(a), 0);
    VZDC* b = w->GetDC();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->m_hDC, nullptr);
    w->ReleaseDC(b);
    w->DestroyWindow();
}

TEST_F(VZWndTest, ProgrammingErrorsStopWithTheirExpression)
{
    auto w = MakeChild();
    EXPECT_DEATH(w->SetWindowPos(nullptr, 0, 0, 10, 10, SWP_NOMOVE), "Assertion failed: \\(nFlags ?& ?0x0004\\)");
    EXPECT_DEATH(w->SendMessage(VZWM_CLEARALL), "Assertion failed: \\(0\\)");
    EXPECT_TRUE(w->SetWindowPos(nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOMOVE));
    w->DestroyWindow();
}

TEST_F(VZWndTest, TheTabControlIsASystemControlThatIsNotConnected)
{
    auto host = MakeChild();
    VZTabCtrl tabs;
    RECT r = {0, 0, 200, 80};
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, r, host.get(), 5));
    EXPECT_EQ(VZWnd::FromHandle(tabs.m_hWnd), nullptr);
    char cls[64] = {};
    GetClassName(tabs.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "SysTabControl32");
    char title[32] = {};
    GetWindowText(tabs.m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Tab Ctrl");
    TCITEM item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>("One");
    EXPECT_EQ(tabs.InsertItem(0, &item), 0);
    tabs.DestroyWindow();
    host->DestroyWindow();
}

} // namespace
