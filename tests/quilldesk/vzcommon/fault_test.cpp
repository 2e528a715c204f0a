/*
 * Drives the fault handler's Report against recorded message boxes and beeps, and checks the box
 * type, the answer code, the caption, the owner and the optional log box. The fixture empties both
 * recordings before a test and unregisters any handler after it, because that state outlives a
 * single test. A press scripted with AnswerNextMessageBox has to be set before the call that shows
 * the box; without one the box takes its default button.
 */
#include "vzcommon/vzexception.h"
#include "vzcommon/vzfault.h"

#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using win::test::MessageBoxes;

class FaultReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        win::test::ClearMessageBoxes();
        win::test::ClearMessageBeeps();
    }
    // Clears the registration so that the next test starts from the base handler.
    void TearDown() override { SetFaultHandler(nullptr); }
};

// Every button set with its default answers: the icon and buttons shown, the default
// button, and the code the pressed button gives back.
TEST_F(FaultReport, ShowsIconButtonsAndDefaultAndAnswersTheCodeOfTheButton)
{
    struct Case {
        int severity, buttonSet, defaultAnswer;
        UINT type;
        int pressed, code;
    };
    // The default is given as an answer code, not as a position. In {4, 2, 2} the set is
    // retry/cancel and code 2 is Retry, the first button, so no MB_DEFBUTTON flag is expected;
    // pressing Cancel then answers 1. A default of 0 in a set without OK also leaves the first
    // button as the default.
    const Case cases[] = {
        {1, 0, 0, MB_ICONEXCLAMATION | MB_OK, IDOK, 0},
        {2, 1, 0, MB_ICONINFORMATION | MB_OKCANCEL, IDOK, 0},
        {2, 1, 1, MB_ICONINFORMATION | MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, 1},
        {4, 2, 1, MB_ICONINFORMATION | MB_RETRYCANCEL | MB_DEFBUTTON2, IDRETRY, 2},
        {4, 2, 2, MB_ICONINFORMATION | MB_RETRYCANCEL, IDCANCEL, 1},
        {3, 3, 4, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2, IDNO, 4},
        {3, 3, 4, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2, IDYES, 3},
        {3, 3, 3, MB_ICONQUESTION | MB_YESNO, IDYES, 3},
        {1, 4, 1, MB_ICONEXCLAMATION | MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL, 1},
        {1, 4, 4, MB_ICONEXCLAMATION | MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO, 4},
        {1, 4, 0, MB_ICONEXCLAMATION | MB_YESNOCANCEL, IDYES, 3},
        {0, 5, 2, MB_ICONSTOP | MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT, 5},
        {0, 5, 6, MB_ICONSTOP | MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE, 6},
        {0, 5, 0, MB_ICONSTOP | MB_ABORTRETRYIGNORE, IDRETRY, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "severity " << c.severity << " set " << c.buttonSet << " default "
                                        << c.defaultAnswer << " pressed " << c.pressed);
        // The recording grows with each box, and the checks below look at entry 0.
        win::test::ClearMessageBoxes();
        win::test::AnswerNextMessageBox(c.pressed);
        int answer = GetFaultHandler()->Report(VZCAUSE_USER, c.severity, c.buttonSet, c.defaultAnswer,
                                               VZArgList(60005, "A", "3"), nullptr, 0, __FILE__, __LINE__);
        EXPECT_EQ(answer, c.code);
        // Ends the test when no box was recorded, since the next line would index an empty list.
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].type, c.type);
    }
}

// Nobody answers under the offscreen platform: the box takes its default button.
TEST_F(FaultReport, TheDefaultAnswerIsTheAnswerOfTheDefaultButton)
{
    struct Case {
        int buttonSet, defaultAnswer, code;
    };
    // A default that the set does not contain falls back to the first button: {1, 4, 0} asks for
    // No in an ok/cancel set and gets OK, code 0. {4, 3, 3} asks for Yes in the yes/no/cancel set
    // and gets 3.
    const Case cases[] = {
        {0, 4, 0}, {1, 1, 1}, {1, 4, 0}, {2, 1, 1}, {2, 0, 2}, {3, 4, 4}, {3, 1, 3},
        {4, 1, 1}, {4, 4, 4}, {4, 3, 3}, {5, 2, 2}, {5, 6, 6}, {5, 1, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFaultHandler()->Report(VZCAUSE_USER, 1, c.buttonSet, c.defaultAnswer, VZArgList(60005), nullptr,
                                            0, __FILE__, __LINE__),
                  c.code)
            << "set " << c.buttonSet << " default " << c.defaultAnswer;
    }
}

// Only a stop report sounds, with the hand icon's sound, and before its box; the log box
// (stop icon too) and a report without a message stay silent.
TEST_F(FaultReport, AStopReportBeepsBeforeItsBox)
{
    struct Case {
        int severity;
        bool message, log;
        std::size_t boxes;
        bool beeps;
    };
    // {0, true, true, 2, true} gives two boxes but a single beep. {0, false, true, 1, false} is a
    // log alone, so the one box is the log and nothing sounds although the severity is 0.
    const Case cases[] = {
        {0, true, false, 1, true},  {1, true, false, 1, false}, {2, true, false, 1, false},
        {3, true, false, 1, false}, {4, true, false, 1, false}, {0, false, false, 0, false},
        {0, true, true, 2, true},   {1, true, true, 2, false},  {0, false, true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "severity " << c.severity << " message " << c.message << " log " << c.log);
        win::test::ClearMessageBoxes();
        win::test::ClearMessageBeeps();
        // Both lists are named locals because Report gets their addresses; a null pointer means no
        // message or no log.
        VZArgList message(60005, "A", "3"), log(60005, "B", "4");
        GetFaultHandler()->Report(VZCAUSE_SERVER, c.severity, 0, 0, c.message ? &message : nullptr,
                                  c.log ? &log : nullptr, 0, __FILE__, __LINE__);
        EXPECT_EQ(MessageBoxes().size(), c.boxes);
        const auto& beeps = win::test::MessageBeeps();
        if (!c.beeps) {
            EXPECT_TRUE(beeps.empty());
            continue;
        }
        ASSERT_EQ(beeps.size(), 1u);
        EXPECT_EQ(beeps[0].type, static_cast<UINT>(MB_ICONHAND));
        // Zero boxes before the beep proves the order, which the two counts alone could not show.
        EXPECT_EQ(beeps[0].boxesBefore, 0u);
    }
}

TEST_F(FaultReport, WithoutAMessageShowsNothingAndAnswersZero)
{
    // The default 4 would come back as the answer if a box were shown, so the 0 shows that the
    // default is not used without a message.
    EXPECT_EQ(GetFaultHandler()->Report(VZCAUSE_SERVER, 3, 3, 4, nullptr, nullptr, 0, __FILE__, __LINE__), 0);
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(FaultReport, AHandlerGoneAwayLeavesTheBaseHandler)
{
    VZFaultHandlerObj* base = GetFaultHandler();
    {
        // The handler goes out of scope while still registered; its destruction has to undo the
        // registration or GetFaultHandler would return a dangling pointer.
        VZFaultHandlerObj handler;
        SetFaultHandler(&handler);
        EXPECT_EQ(GetFaultHandler(), &handler);
    }
    EXPECT_EQ(GetFaultHandler(), base);
}

TEST_F(FaultReport, TheStopFlagEndsTheProgram)
{
    // The 1 after the two null lists is the stop flag. It has to end the process even with nothing
    // to show; the death test makes the call in a child process, so this one goes on.
    EXPECT_DEATH(GetFaultHandler()->Report(1, 1, 0, 0, nullptr, nullptr, 1, __FILE__, __LINE__), "vzfault");
}

TEST_F(FaultReport, SetParentRefusesNull)
{
    VZFaultHandlerObj handler;
    EXPECT_DEATH(handler.SetParent(nullptr), "Parent!=0");
}


// The controller's caption names the open application; the report asks for it afresh
// every time.
class CaptionHandler : public VZFaultHandlerObj {
public:
    void LoadCaption() override
    {
        // Going back to the base version replaces a caption set for an earlier report, which would
        // otherwise stay in place.
        if (appName == nullptr) {
            VZFaultHandlerObj::LoadCaption();
            return;
        }
        CString caption;
        caption.FormatMessage(IDS_APP_CAPTION, appName);
        SetCaption(caption);
    }
    // Borrowed, so the text must outlive the reports that use it; null selects the base caption.
    const char* appName = nullptr;
};

TEST_F(FaultReport, TheRegisteredHandlerSuppliesTheCaptionOfEachReport)
{
    CaptionHandler handler;
    SetFaultHandler(&handler);
    ASSERT_EQ(GetFaultHandler(), &handler);
    handler.appName = "Sales Line";
    GetFaultHandler()->Report(VZCAUSE_USER, 1, 0, 0, VZArgList(IDS_OUT_OF_MEMORY), nullptr, 0, __FILE__, __LINE__);
    // The same handler stays registered while the name changes, so a caption cached from the first
    // report would show up in the second box.
    handler.appName = nullptr;
    GetFaultHandler()->Report(VZCAUSE_USER, 1, 0, 0, VZArgList(IDS_OUT_OF_MEMORY), nullptr, 0, __FILE__, __LINE__);
    ASSERT_EQ(MessageBoxes().size(), 2u);
    EXPECT_EQ(MessageBoxes()[0].caption, "Sales Line - Quillmaker");
    EXPECT_EQ(MessageBoxes()[1].caption, "Quillmaker");
    EXPECT_EQ(MessageBoxes()[0].text,
              "The system is out of memory. Please close down some applications and try again.");
}

TEST_F(FaultReport, OutOfMemoryIsAWarningWithMessage8003OwnedByTheActiveWindow)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VZFaultTestOwner";
    RegisterClass(&wc);
    HWND active = CreateWindow("VZFaultTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
    // VZReportOutOfMemory takes no window, so the box has to find its owner itself; activating
    // this window gives the check a known handle.
    SetActiveWindow(active);
    EXPECT_EQ(VZReportOutOfMemory(__FILE__, __LINE__), VZANS_OK);
    DestroyWindow(active);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    // The window is gone by now, and only the recorded handle value is compared.
    EXPECT_EQ(MessageBoxes()[0].owner, active);
    EXPECT_EQ(MessageBoxes()[0].type, MB_ICONEXCLAMATION | MB_OK);
    EXPECT_EQ(MessageBoxes()[0].caption, "Quillmaker");
    EXPECT_EQ(MessageBoxes()[0].text,
              "The system is out of memory. Please close down some applications and try again.");
}

TEST_F(FaultReport, ALogFollowsTheMessageWithTheAnswer)
{
    // This answers the message box, which is shown first. IDNO becomes code 4, and the log prints
    // that code as its action.
    win::test::AnswerNextMessageBox(IDNO);
    VZArgList logText(60005, "B", "4");
    // The cause 0x40000 appears in the log in decimal, as 262144.
    GetFaultHandler()->Report(0x40000, 3, 3, 4, VZArgList(60005, "A", "3"), &logText, 0, "page.cpp", 77);
    ASSERT_EQ(MessageBoxes().size(), 2u);
    const auto& log = MessageBoxes()[1];
    EXPECT_EQ(log.caption, "Output Log Message");
    EXPECT_EQ(log.type, MB_SYSTEMMODAL | MB_ICONSTOP);
    EXPECT_EQ(log.text, "Cause:\t262144\nSeverity:\t3\nLog:\tProgram B has 4 pages\nAction:\t4\nFile:\tpage.cpp\nLine:\t77");
}

TEST_F(FaultReport, ExceptionShowsItsMessageOnce)
{
    VZException x(1553, "defs.cpp", 12);
    x.ShowMessage();
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].owner, nullptr);
    EXPECT_EQ(MessageBoxes()[0].caption, "Exception");
    EXPECT_EQ(MessageBoxes()[0].type, MB_OK);
    EXPECT_EQ(MessageBoxes()[0].text, "Error# 1553\nCannot load resource\n\nDEBUG info:\n\n   File: \"defs.cpp\"\n   Line: 12");
    EXPECT_TRUE(x.WasShown());
    // The first call set the shown flag, and a second call stops on the assertion, so a caller
    // that may meet an exception twice has to ask WasShown first.
    EXPECT_DEATH(x.ShowMessage(), "m_bMsgShown==0");
}

} // namespace
