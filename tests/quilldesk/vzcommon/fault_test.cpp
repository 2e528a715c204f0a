#include "vzcommon/vzexception.h"
#include "vzcommon/vzfault.h"

#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using win::test::MessageBoxes;

class FaultReport : public ::testing::Test {
protected:
    void SetUp() override { win::test::ClearMessageBoxes(); }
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
        win::test::ClearMessageBoxes();
        win::test::AnswerNextMessageBox(c.pressed);
        int answer = GetFaultHandler()->Report(VZCAUSE_USER, c.severity, c.buttonSet, c.defaultAnswer,
                                               VZArgList(60005, "A", "3"), nullptr, 0, __FILE__, __LINE__);
        EXPECT_EQ(answer, c.code);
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

TEST_F(FaultReport, WithoutAMessageShowsNothingAndAnswersZero)
{
    EXPECT_EQ(GetFaultHandler()->Report(VZCAUSE_SERVER, 3, 3, 4, nullptr, nullptr, 0, __FILE__, __LINE__), 0);
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(FaultReport, AHandlerGoneAwayLeavesTheBaseHandler)
{
    VZFaultHandlerObj* base = GetFaultHandler();
    {
        VZFaultHandlerObj handler;
        SetFaultHandler(&handler);
        EXPECT_EQ(GetFaultHandler(), &handler);
    }
    EXPECT_EQ(GetFaultHandler(), base);
}

TEST_F(FaultReport, TheStopFlagEndsTheProgram)
{
    EXPECT_DEATH(GetFaultHandler()->Report(1, 1, 0, 0, nullptr, nullptr, 1, __FILE__, __LINE__), "vzfault");
}

TEST_F(FaultReport, SetParentRefusesNull)
{
    VZFaultHandlerObj handler;
    EXPECT_DEATH(handler.SetParent(nullptr), "Parent!=0");
}


} // namespace
