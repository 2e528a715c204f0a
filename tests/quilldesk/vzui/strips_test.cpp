// The tool-bar strip and the status line as real windows under a frame of their own: the
// buttons' places, hints and clicks, the tool bar's view, the strips' placement and the
// status line's priorities and timer.
#include "vzui/iconbox.h"
#include "vzui/statusline.h"

#include <owl/owl.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Stands in for the designer's main frame. It records what the strips send to their parent: hint
// texts, commands and requests for a new layout.
class StripFrame : public TWindow, public VZStatusTextSink {
public:
    StripFrame() : TWindow(nullptr, "strips")
    {
        Attr.Style = WS_OVERLAPPEDWINDOW;
        Attr.X = Attr.Y = 0;
        Attr.W = 560;
        Attr.H = 200;
    }
    void SetStatusText(const char* text, int temporary) override
    {
        // A null text clears the hint; it is stored as a word because a std::string cannot be made
        // from null.
        texts.push_back(text ? text : "(none)");
        (void)temporary;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND)
            commands.push_back({LOWORD(wParam), lParam});
        // The strips send this message when their visibility is set. It is counted and still
        // passed on, as commands are.
        if (msg == 2024)
            ++relayouts;
        return TWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<std::string> texts;
    std::vector<std::pair<UINT, LPARAM>> commands;
    int relayouts = 0;
};

class StripsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A window class can be registered once in a process and a second try returns 0, so the
        // static keeps the first result for the later tests.
        static ATOM atom = RegisterBitButtonClass();
        ASSERT_NE(atom, 0);
        frame = new StripFrame;
        // Both strips are made before Create, so that their windows are created together with the
        // frame's.
        box = new IconBoxChild(frame, &ToolBarLayoutRecord);
        line = new StatusLineChild(frame);
        ASSERT_TRUE(frame->Create());
        frame->ShowWindow(SW_SHOW);
        win::test::ProcessEvents();
    }
    void TearDown() override
    {
        frame->Destroy();
        // The strips are not deleted here: as child windows they belong to the frame, which
        // deletes them with itself.
        delete frame;
    }
    HWND Button(UINT id) { return GetDlgItem(box->GetHandle(), static_cast<int>(id)); }

    StripFrame* frame = nullptr;
    IconBoxChild* box = nullptr;
    StatusLineChild* line = nullptr;
};

TEST_F(StripsTest, FifteenButtonsInSixGroupsWithTheirPictures)
{
    const UINT ids[15] = {4128, 4129, 4130, 4135, 4142, 4143, 4165, 4138, 4139, 4140, 4141, 4202, 4174, 4221, 4160};
    // Buttons in a group stand 23 apart, their own width; a new group adds a gap of 8. The first
    // group ends with the button at 54, so the next starts at 54 + 23 + 8 = 85.
    const int xs[15] = {8, 31, 54, 85, 108, 131, 154, 185, 208, 231, 262, 285, 316, 339, 370};
    for (int i = 0; i < 15; ++i) {
        HWND b = Button(ids[i]);
        ASSERT_NE(b, nullptr) << ids[i];
        RECT r;
        GetWindowRect(b, &r);
        POINT p = {r.left, r.top};
        // GetWindowRect gives screen coordinates, while the expected places are counted from the
        // strip's corner.
        ScreenToClient(box->GetHandle(), &p);
        EXPECT_EQ(p.x, xs[i]) << ids[i];
        EXPECT_EQ(p.y, 5);
        EXPECT_EQ(r.right - r.left, 23);
        EXPECT_EQ(r.bottom - r.top, 22);
        char cls[32] = {};
        GetClassName(b, cls, sizeof cls);
        EXPECT_STREQ(cls, "BITBUTTON");
    }
    EXPECT_EQ(VZGetToolBar(), box->GetToolBar());
    EXPECT_EQ(box->GetToolBar()->GetBoxWindow(), box->GetHandle());
}

TEST_F(StripsTest, APassingPointerShowsTheHintAndAClickRunsTheCommand)
{
    win::test::Mouse(Button(4130), WM_MOUSEMOVE, 5, 5);
    win::test::ProcessEvents();
    ASSERT_FALSE(frame->texts.empty());
    EXPECT_EQ(frame->texts.back(), "Save the current application.");
    // The last button ends at 370 + 23 = 393, so 450 is bare strip, and moving there must clear
    // the hint.
    win::test::Mouse(box->GetHandle(), WM_MOUSEMOVE, 450, 10);
    win::test::ProcessEvents();
    EXPECT_EQ(frame->texts.back(), "(none)");

    frame->commands.clear();
    win::test::Mouse(Button(4141), WM_LBUTTONDOWN, 5, 5);
    win::test::Mouse(Button(4141), WM_LBUTTONUP, 5, 5);
    win::test::ProcessEvents();
    // Pressing and releasing together make one command.
    ASSERT_EQ(frame->commands.size(), 1u);
    EXPECT_EQ(frame->commands[0].first, 4141u);
    EXPECT_EQ(frame->commands[0].second, 1);
}

TEST_F(StripsTest, HiddenStripsGiveTheirRoomAway)
{
    box->SetVisible(true);
    line->SetVisible(true);
    // One request for a new layout from each of the two calls.
    EXPECT_EQ(frame->relayouts, 2);
    TRect r(0, 0, 500, 300);
    // Each strip takes its room out of the rectangle it is handed, so what remains after both
    // calls is the space for the windows between them.
    box->PlaceAtTop(r);
    line->PlaceAtBottom(r);
    EXPECT_EQ(r.top, 31);
    EXPECT_EQ(r.bottom, 300 - line->GetLineHeight());
    EXPECT_GT(line->GetLineHeight(), 10);
    EXPECT_EQ(box->GetWindowRect().Height(), 31);
    EXPECT_EQ(line->GetWindowRect().Width(), 500);

    box->SetVisible(false);
    line->SetVisible(false);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_FALSE(line->IsWindowVisible());  // the status line's window goes with its flag
    TRect all(0, 0, 500, 300);
    box->PlaceAtTop(all);
    line->PlaceAtBottom(all);
    // A hidden strip leaves the rectangle as it was.
    EXPECT_EQ(all, TRect(0, 0, 500, 300));
}

TEST_F(StripsTest, StatusTextsFollowTheirPriorities)
{
    EXPECT_STREQ(line->GetText(), "Initializing...");
    line->SetText(0, "Ready", false);
    EXPECT_STREQ(line->GetText(), "Ready");
    line->SetText(3, "Select window containing a program before executing this command.", true);
    EXPECT_EQ(line->GetPriority(), 3);
    // Priority 0 is below the 3 now showing, so this text is dropped.
    line->SetText(0, "ignored", false);
    EXPECT_STREQ(line->GetText(), "Select window containing a program before executing this command.");
    // The temporary text's time is up: the next text of any priority replaces it, and the
    // timer is stopped rather than firing every four seconds.
    line->SendMessage(WM_TIMER, 1, 0);
    EXPECT_EQ(line->GetPriority(), 0);
    // KillTimer fails when there is no such timer, which shows that the line has already stopped
    // it.
    EXPECT_FALSE(KillTimer(line->GetHandle(), 1));
    line->SetText(0, nullptr, false);
    EXPECT_STREQ(line->GetText(), "");

    line->SetText(0, "Routing", false);
    line->AppendText(0, "...", false);
    EXPECT_STREQ(line->GetText(), "Routing...");
    // Below the current priority of 0, so nothing is appended.
    line->AppendText(-1, "no", false);
    EXPECT_STREQ(line->GetText(), "Routing...");
    // A higher priority replaces the text instead of adding to it, and becomes the current one.
    line->AppendText(1, "Other", false);
    EXPECT_STREQ(line->GetText(), "Other");
    EXPECT_EQ(line->GetPriority(), 1);
    // An equal priority is accepted, so this empties the line for the length checks.
    line->SetText(1, "", false);
    const std::string dots(300, '.');
    line->AppendText(1, dots.c_str(), false);
    // The line holds at most 255 characters: 300 appended dots are cut, and so is a text of 400
    // set at once.
    EXPECT_EQ(std::string(line->GetText()).size(), 255u);
    line->SetText(1, std::string(400, 'x').c_str(), false);
    EXPECT_EQ(std::string(line->GetText()).size(), 255u);
}

TEST_F(StripsTest, TheFramesStripsAsAUserSeesThem)
{
    box->SetVisible(true);
    line->SetVisible(true);
    TRect r = frame->GetClientRect();
    box->PlaceAtTop(r);
    line->PlaceAtBottom(r);
    line->SetText(3, "Select window containing a program before executing this command.", true);
    frame->Invalidate(true);
    frame->UpdateWindow();
    win::test::ProcessEvents();
    // The size grip's light ridge at the line's bottom-right corner, the strip's divider.
    const TRect lineRect = line->GetClientRect();
    HWND lh = line->GetHandle();
    bool ridge = false;
    // Steps left along the bottom row from the corner; one grey pixel is enough, so the exact
    // place of the ridge does not matter.
    for (int d = 0; d < lineRect.Height() && !ridge; ++d)
        ridge = win::test::WindowPixel(lh, lineRect.right - 1 - d, lineRect.bottom - 1) == RGB(128, 128, 128);
    EXPECT_TRUE(ridge);
    // The divider is a black row with a white one below it, sampled at one column.
    EXPECT_EQ(win::test::WindowPixel(box->GetHandle(), 100, 0), RGB(0, 0, 0));
    EXPECT_EQ(win::test::WindowPixel(box->GetHandle(), 100, 1), RGB(255, 255, 255));
    bool red = false;
    for (int x = 0; x < 200 && !red; ++x)
        for (int y = 0; y < lineRect.Height() && !red; ++y)
            red = win::test::WindowPixel(lh, x, y) == RGB(255, 0, 0);
    EXPECT_TRUE(red);  // a temporary text is red
    // The picture is an extra for people to look at; without the variable the test still passes.
    if (const char* binary = std::getenv("QUILL_BINARY_DIR")) {
        std::filesystem::create_directories(std::string(binary) + "/screenshots");
        win::test::SaveWindowPng(frame->GetHandle(), std::string(binary) + "/screenshots/strips.png");
    }
}

} // namespace
