// A page window driven by the keyboard and the mouse as a user drives it: the input arrives
// through the window layer and the program's message loop (the frame's keys first), and
// the test looks at where the page went.
#include <gtest/gtest.h>

#include "../canvas/page_fixture.h"
#include "recording_controller.h"

#include "vzui/pagecommands.h"
#include "vzui/uilayout.h"
#include "vzui/vzcommand.h"

#include <win/testing.h>

namespace {

class PageInput : public PageWindowTest {
protected:
    void SetUp() override
    {
        PageWindowTest::SetUp();
        // An application is active, so the page's keys are offered (the application object
        // deletes the controller at exit).
        auto* controller = new RecordingController;
        controller->active = true;
        VZController::Set(controller);
        Start();
        VZCmdInterface::SetCommandHandler(&handler);
        VZRefreshCommands();
        Frame()->MoveWindow(0, 0, 900, 640, true);
        pane = Open(MakeFlowFile());
        ASSERT_NE(pane, nullptr);
        window = Frame()->ActivePageWindow();
        vbar = dynamic_cast<ScrollBar*>(window->FindPane(PaneVScrollBar));
        hbar = dynamic_cast<ScrollBar*>(window->FindPane(PaneHScrollBar));
        ASSERT_TRUE(vbar && hbar && vbar->GetControl() && hbar->GetControl());
        Pump();
    }
    void TearDown() override
    {
        PageWindowTest::TearDown();
        VZController::Set(nullptr);
        if (VZCmdInterface::GetCommandHandler() == &handler)
            VZCmdInterface::SetCommandHandler(nullptr);
    }
    // Runs the queue as the program's message loop does, the frame's keys first, then what
    // the window system has pending.
    void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!app->ProcessAppMsg(msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        win::test::ProcessEvents();
    }
    // A key pressed on whatever window has the keyboard, as the user presses it.
    void Press(int vk, WPARAM keys = 0, const char* text = nullptr)
    {
        win::test::Key(nullptr, vk, keys, text, true, false);
        Pump();
        win::test::Key(nullptr, vk, keys, text, false, true);
        Pump();
    }
    void Click(HWND h, int x, int y)
    {
        win::test::Mouse(h, WM_LBUTTONDOWN, x, y);
        win::test::Mouse(h, WM_LBUTTONUP, x, y);
        Pump();
    }
    // A point of the pane where nothing lies.
    void ClickEmptyPage() { Click(pane->GetHandle(), 600, 330); }
    POINT Bars() const { return POINT{pane->GetHorzScrollPos(), pane->GetVertScrollPos()}; }

    VZCommandHandler handler;
    EditChild* pane = nullptr;
    EditMDI* window = nullptr;
    ScrollBar* vbar = nullptr;
    ScrollBar* hbar = nullptr;
};

TEST_F(PageInput, AClickOnAScrollBarLeavesTheKeysWithThePage)
{
    ClickEmptyPage();
    ASSERT_EQ(GetFocus(), pane->GetHandle());
    // The vertical bar's lower arrow: one line down, and the keys stay where they were.
    RECT bar{};
    GetClientRect(vbar->GetControl(), &bar);
    Click(vbar->GetControl(), bar.right / 2, bar.bottom - 4);
    EXPECT_EQ(Bars().y, 1);
    EXPECT_EQ(GetFocus(), pane->GetHandle());
    // The arrow keys scroll their own axis, one line each.
    Press(VK_RIGHT);
    EXPECT_EQ(Bars().x, 1);
    EXPECT_EQ(Bars().y, 1);
    Press(VK_DOWN);
    EXPECT_EQ(Bars().x, 1);
    EXPECT_EQ(Bars().y, 2);
    // Accelerators still arrive: Ctrl+PgUp returns to 100%.
    Press(VK_SUBTRACT);
    EXPECT_EQ(pane->GetZoom(), 89);
    Press(VK_PRIOR, MK_CONTROL);
    EXPECT_EQ(pane->GetZoom(), 100);

    // The horizontal bar's clicks scroll sideways and leave the keys too.
    GetClientRect(hbar->GetControl(), &bar);
    Click(hbar->GetControl(), bar.right - 4, bar.bottom / 2);
    EXPECT_EQ(Bars().x, 2);
    Press(VK_UP);
    EXPECT_EQ(Bars().x, 2);
    EXPECT_EQ(Bars().y, 1);
}

TEST_F(PageInput, AClickOnThePageTakesTheKeysBackFromAControlElsewhere)
{
    // The keys were left with another control of the window (the horizontal bar's), which
    // would turn Down into a step sideways.
    SetFocus(hbar->GetControl());
    ASSERT_EQ(GetFocus(), hbar->GetControl());
    ClickEmptyPage();
    EXPECT_EQ(GetFocus(), pane->GetHandle());
    Press(VK_DOWN);
    EXPECT_EQ(Bars().x, 0);
    EXPECT_EQ(Bars().y, 1);
    // A right click does the same (its menu dismissed).
    SetFocus(hbar->GetControl());
    win::test::AnswerNextPopupMenu(0);
    win::test::Mouse(pane->GetHandle(), WM_RBUTTONDOWN, 600, 330);
    win::test::Mouse(pane->GetHandle(), WM_RBUTTONUP, 600, 330);
    Pump();
    EXPECT_EQ(GetFocus(), pane->GetHandle());
}

TEST_F(PageInput, PlusAndMinusZoomFromTheMainKeyboardAndTheKeypad)
{
    ClickEmptyPage();
    struct Case {
        int vk;
        WPARAM keys;
        const char* text;
        int zoom;
    } cases[] = {
        {VK_OEM_MINUS, 0, "-", 89},        // the main keyboard's minus
        {VK_SUBTRACT, 0, "-", 79},         // the keypad's
        {VK_OEM_PLUS, MK_SHIFT, "+", 89},  // plus as Shift and "=" types it
        {VK_OEM_PLUS, 0, "+", 100},        // plus as a key of its own types it
        {VK_OEM_MINUS, 0, "-", 89},
        {VK_ADD, 0, "+", 100},             // the keypad's
    };
    for (const Case& c : cases) {
        Press(c.vk, c.keys, c.text);
        EXPECT_EQ(pane->GetZoom(), c.zoom) << c.vk << " " << c.text;
    }
    // "=" alone does not zoom.
    Press(VK_OEM_PLUS, 0, "=");
    EXPECT_EQ(pane->GetZoom(), 100);
}

TEST_F(PageInput, PlusAndMinusTypedIntoATextNoteAreText)
{
    VZTextUI* note = pane->GetPage()->textNotes.front();
    ASSERT_TRUE(pane->BeginTextNoteEdit(note));
    HWND edit = NoteEditWindow(pane);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    ::SendMessage(edit, EM_SETSEL, 0, 0);
    Press(VK_OEM_MINUS, 0, "-");
    Press(VK_OEM_PLUS, MK_SHIFT, "+");
    EXPECT_EQ(pane->GetZoom(), 100);
    EXPECT_EQ(pane->PointerMode(), 7);
    char text[256] = "";
    ::GetWindowText(edit, text, sizeof text);
    EXPECT_EQ(std::string(text).substr(0, 9), "-+Callers");
}

TEST_F(PageInput, TheWheelScrollsThePageByLinesAndSidewaysWithShift)
{
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    ASSERT_GT(lines, 0u);
    const int n = static_cast<int>(lines);
    HWND page = pane->GetHandle();
    win::test::Wheel(page, 300, 200, -WHEEL_DELTA);  // one notch toward the user: down
    Pump();
    EXPECT_EQ(Bars().y, n);
    EXPECT_EQ(pane->GetScrollOrigin().y, n * pane->LineUnit(false));
    win::test::Wheel(page, 300, 200, -2 * WHEEL_DELTA, MK_SHIFT);  // two notches, sideways
    Pump();
    EXPECT_EQ(Bars().x, 2 * n);
    EXPECT_EQ(Bars().y, n);
    win::test::Wheel(page, 300, 200, WHEEL_DELTA);  // back up
    Pump();
    EXPECT_EQ(Bars().y, 0);
    // A tilt to the left; half notches add up.
    win::test::Wheel(page, 300, 200, -WHEEL_DELTA, 0, true);
    Pump();
    EXPECT_EQ(Bars().x, n);
    win::test::Wheel(page, 300, 200, -WHEEL_DELTA / 2);
    Pump();
    EXPECT_EQ(Bars().y, 0);
    win::test::Wheel(page, 300, 200, -WHEEL_DELTA / 2);
    Pump();
    EXPECT_EQ(Bars().y, n);
    // Over a scroll bar the wheel steps that bar.
    RECT bar{};
    GetClientRect(hbar->GetControl(), &bar);
    win::test::Wheel(hbar->GetControl(), bar.right / 2, bar.bottom / 2, -WHEEL_DELTA);
    Pump();
    EXPECT_EQ(Bars().x, 2 * n);
    EXPECT_EQ(pane->GetScrollOrigin().x, 2 * n * pane->LineUnit(true));
}

} // namespace
