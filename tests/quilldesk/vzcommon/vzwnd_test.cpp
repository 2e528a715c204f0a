// The palette's window layer against real windows of the window layer.
#include "vzcommon/vzbitmap.h"
#include "vzcommon/vzwnd.h"

#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr const char* kClass = "VZWnd Test Class";

// One recorded handler call. The meaning of the numbers depends on what: for "size" they are the
// type, width and height, and for "additem" x holds the item value. what points to a string
// literal, so copies need no care.
struct Call {
    const char* what;
    UINT flags;
    int x, y;
};

// Stands in for a palette window: its overrides record the call instead of running the base
// handler, and a test reads the last entry of calls.
class ProbeWnd : public VZWnd {
public:
    // Paints its client area with a pattern brush of a 2-by-2 checker bitmap when asked.
    void OnPaint() override
    {
        if (!paintChecker) {
            VZWnd::OnPaint();
            return;
        }
        VZPaintDC dc(this);
        // Rows of a monochrome bitmap are a multiple of two bytes, hence one WORD each. The low
        // byte comes first in memory and its top bit is the leftmost pixel: 0x80 sets pixel 0 of
        // the even rows, 0x40 pixel 1 of the odd ones.
        static const WORD kRows[8] = {0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40};  // 10 / 01
        VZBitmapBW bits;
        bits.Create(8, 8, kRows);
        VZBrush brush;
        brush.CreatePatternBrush(&bits);
        RECT r;
        GetClientRect(&r);
        FillRect(dc.m_hDC, &r, brush.m_hObject);
    }
    bool paintChecker = false;
    void OnLButtonDown(UINT f, int x, int y) override { calls.push_back({"down", f, x, y}); }
    void OnMouseMove(UINT f, int x, int y) override { calls.push_back({"move", f, x, y}); }
    void OnSize(UINT t, int cx, int cy) override { calls.push_back({"size", t, cx, cy}); }
    void OnAddItem(LPARAM l) override { calls.push_back({"additem", 0, static_cast<int>(l), 0}); }
    std::vector<Call> calls;
};

// Gives each test a fresh parent window and the class whose messages go through VZWndProc to the
// connected object.
class VZWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static, so the class is registered once in the process; registering the same name
        // again would fail.
        static bool registered = [] {
            WNDCLASS wc = {};
            wc.lpfnWndProc = VZWndProc;
            wc.hInstance = GetModuleHandle(nullptr);
            wc.lpszClassName = kClass;
            // A system colour is given as its index plus one, so that index 0 is not taken for no
            // brush.
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        parent = CreateWindow("STATIC", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                              GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    // Destroying the parent also destroys child windows that a failed test has left behind.
    void TearDown() override { DestroyWindow(parent); }

    std::unique_ptr<ProbeWnd> MakeChild(int x = 0, int y = 0, int w = 400, int h = 100)
    {
        auto wnd = std::make_unique<ProbeWnd>();
        // CreateEx answers 1 for success, not a handle. EXPECT is used because an ASSERT cannot
        // return from a function with a result.
        EXPECT_EQ(wnd->CreateEx(0, kClass, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr), 1);
        return wnd;
    }

    HWND parent = nullptr;
};

TEST_F(VZWndTest, CreatedWindowsAreConnectedUntilDestroyedAndTheTableGrowsWithThem)
{
    // Counts are compared with this starting value, so windows connected earlier do not matter.
    const int before = VZWndImpl::ConnectedCount();
    // More windows at one time than the ten entries the palette ever needed.
    std::vector<std::unique_ptr<ProbeWnd>> windows;
    for (int i = 0; i < 15; ++i)
        windows.push_back(MakeChild(i, i, 50, 50));
    EXPECT_EQ(VZWndImpl::ConnectedCount(), before + 15);
    // Looked up after the last creation, so entries made before the table grew are checked as
    // well.
    for (auto& w : windows)
        EXPECT_EQ(VZWnd::FromHandle(w->m_hWnd), w.get());
    for (auto& w : windows) {
        // Kept aside because DestroyWindow clears m_hWnd, and the old handle is needed to show
        // that its entry is gone.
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
    // The call below goes past the wrapper, so the object can learn of it only through the
    // messages of its window.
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
    // The object waiting to be connected is noted in a static member. After a refused creation no
    // window will ever claim it, so it must be cleared again.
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
    // Creating the window has already caused calls, such as a size.
    w->calls.clear();
    win::test::Mouse(w->m_hWnd, WM_LBUTTONDOWN, 300, 40);
    win::test::ProcessEvents();
    ASSERT_FALSE(w->calls.empty());
    // This reference is good until the next recorded call, which may move the vector's contents.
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

    // The size message is handled inside this call, so the record is there without processing
    // events. A child without a border has a client area as large as the window.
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
    // While a device context is held, the flags of a further request make no difference: the
    // cached one comes back.
    EXPECT_EQ(w->GetDCEx(nullptr, DCX_CACHE), a);
    EXPECT_NE(w->ReleaseDC(a), 0);
    // The new object is not compared with a, because it may well get the same address.
    VZDC* b = w->GetDC();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->m_hDC, nullptr);
    w->ReleaseDC(b);
    w->DestroyWindow();
}

TEST_F(VZWndTest, ProgrammingErrorsStopWithTheirExpression)
{
    auto w = MakeChild();
    // The call lacks SWP_NOZORDER, which is 0x0004. EXPECT_DEATH runs the statement in a child
    // process, so w is still usable afterwards. The pattern accepts the expression with or without
    // spaces around the ampersand.
    EXPECT_DEATH(w->SetWindowPos(nullptr, 0, 0, 10, 10, SWP_NOMOVE), "Assertion failed: \\(nFlags ?& ?0x0004\\)");
    // ProbeWnd does not override the handler of this message, so the base class's stop is reached.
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
    // The system control keeps its own window procedure and is therefore not entered in the table
    // of connected windows.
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

TEST_F(VZWndTest, APaintDeviceContextAndAPatternBrushPaintTheWindow)
{
    auto w = MakeChild(0, 0, 40, 20);
    w->paintChecker = true;
    // paintChecker is set after the window was created, so it has to be painted again for the
    // pattern to show.
    w->Invalidate();
    UpdateWindow(w->m_hWnd);
    win::test::ProcessEvents();
    // Monochrome pattern bits: set ones take the background colour (white), clear ones the text colour (black).
    EXPECT_EQ(win::test::WindowPixel(w->m_hWnd, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(win::test::WindowPixel(w->m_hWnd, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(win::test::WindowPixel(w->m_hWnd, 1, 1), RGB(255, 255, 255));
    w->DestroyWindow();
}

TEST_F(VZWndTest, TheListViewTakesAnImageListAndItemsWithPictures)
{
    auto host = MakeChild();
    VZListCtrl list;
    ASSERT_TRUE(list.CreateControl(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_ICON, 0, 0, 300, 100, host->m_hWnd,
                                   reinterpret_cast<HMENU>(7)));
    HIMAGELIST images = ImageList_Create(20, 20, ILC_COLOR24 | ILC_MASK, 1, 1);
    list.SetImageList(images, LVSIL_NORMAL);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_NORMAL, 0)), images);
    // The list view just stores the picture number, so 13 can be given although the image list
    // holds no such picture.
    EXPECT_EQ(list.InsertItem(0, "Menu", 13), 0);
    EXPECT_EQ(list.InsertItem(1, "Announcement", 0), 1);
    EXPECT_EQ(list.SendMessage(LVM_GETITEMCOUNT), 2);
    LVITEM item = {};
    char text[32] = {};
    // The mask names the fields to be filled in. The text goes into the caller's buffer, so
    // pszText and cchTextMax must be set before the message is sent.
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    list.SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "Menu");
    EXPECT_EQ(item.iImage, 13);
    list.DestroyWindow();
    host->DestroyWindow();
    ImageList_Destroy(images);
}

} // namespace
