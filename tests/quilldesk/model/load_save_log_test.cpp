// The problem log and the question: what is logged, when the user is asked, and how the
// answer mode silences one operation.
#include <filesystem>
#include <regex>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <win/testing.h>

#include "model/lslog.h"
#include "temp_dir.h"

namespace {

// Answers as a user would, ticking the check box first when told to.
class ScriptedQuestion : public LoadSaveQuestion {
public:
    int Ask(short* answerMode, const std::string& message) override
    {
        messages.push_back(message);
        *answerMode = LoadSaveAsk; // the dialog starts with the box clear
        for (int i = 0; i < ticks; ++i)
            *answerMode = *answerMode == LoadSaveGoOn ? LoadSaveAsk : LoadSaveGoOn;
        return answer;
    }
    int answer = 1;
    int ticks = 0;
    std::vector<std::string> messages;
};

class LoadSaveLog : public ::testing::Test {
protected:
    // Each case a run of its own: the count of logged problems starts again.
    void SetUp() override
    {
        ResetLoadSaveProblemCount();
        SetLoadSaveLogPath(dir / "qpflslog.txt");
        SetLoadSaveQuestion(&question);
    }
    void TearDown() override
    {
        SetLoadSaveQuestion(nullptr);
        SetLoadSaveLogPath("");
        ResetLoadSaveProblemCount();
    }
    TempDir dir;
    ScriptedQuestion question;
};

TEST_F(LoadSaveLog, EntryIsLoggedAndAsked)
{
    short mode = LoadSaveAsk;
    question.answer = 0;
    EXPECT_EQ(ReportLoadSaveError(&mode, "Load Error.\nContinue?", 4), 0);
    ASSERT_EQ(question.messages.size(), 1u);
    EXPECT_EQ(question.messages[0], "Load and Save Error!!\n\nLoad Error.\nContinue?");
    std::string log = ReadWholeFile(dir / "qpflslog.txt");
    EXPECT_TRUE(std::regex_match(log, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d 4 Load Error\.\r\nContinue\?\r\n)")))
        << log;
}

TEST_F(LoadSaveLog, TickedBoxSilencesTheRestOfTheOperationOnly)
{
    short mode = LoadSaveAsk;
    question.ticks = 1;
    question.answer = 0; // ticked, then Abort: this one aborts
    EXPECT_EQ(ReportLoadSaveError(&mode, "first", 3), 0);
    EXPECT_EQ(mode, LoadSaveGoOn);
    EXPECT_EQ(ReportLoadSaveError(&mode, "second", 3), 1); // not asked
    EXPECT_EQ(question.messages.size(), 1u);

    short next = LoadSaveAsk; // the next operation starts asking again
    question.ticks = 2;       // ticked twice: still asks next time
    question.answer = 1;
    EXPECT_EQ(ReportLoadSaveError(&next, "third", 3), 1);
    EXPECT_EQ(ReportLoadSaveError(&next, "fourth", 3), 1);
    EXPECT_EQ(question.messages.size(), 3u);
    EXPECT_NE(ReadWholeFile(dir / "qpflslog.txt").find("second"), std::string::npos);
}

// This test program holds none of the designer's resources: the default dialog cannot
// find its template, says so, and the problem aborts.
TEST_F(LoadSaveLog, DialogWithoutItsTemplateAborts)
{
    SetLoadSaveQuestion(nullptr);
    win::test::ClearMessageBoxes();
    short mode = LoadSaveAsk;
    EXPECT_EQ(ReportLoadSaveError(&mode, "x", 1), 0);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Unable to load dialog.");
}

TEST_F(LoadSaveLog, AtMost49EntriesPerRunButEveryProblemIsAnswered)
{
    short mode = LoadSaveGoOn;
    while (LoadSaveProblemCount() < 60)
        EXPECT_EQ(ReportLoadSaveError(&mode, "p", 2), 1);
    std::string log = ReadWholeFile(dir / "qpflslog.txt");
    std::size_t lines = 0;
    for (char c : log)
        lines += c == '\n';
    EXPECT_LE(lines, 49u);
    EXPECT_GT(lines, 0u);

    mode = LoadSaveAsk;
    question.answer = 1;
    EXPECT_EQ(ReportLoadSaveError(&mode, "late", 2), 1);
    EXPECT_EQ(question.messages.size(), 1u);
    EXPECT_EQ(ReadWholeFile(dir / "qpflslog.txt"), log);
}

TEST_F(LoadSaveLog, UnwritableLogStillAsks)
{
    SetLoadSaveLogPath(dir / "missing-folder/qpflslog.txt");
    short mode = LoadSaveAsk;
    EXPECT_EQ(ReportLoadSaveError(&mode, "x", 1), 1);
    EXPECT_EQ(question.messages.size(), 1u);
}

} // namespace

namespace {

// The default log is an absolute path in the folder the program started in: changing the
// current folder later does not move it.
TEST(LoadSaveLogPlace, DefaultIsAbsoluteInTheStartFolder)
{
    const std::string start = std::filesystem::current_path().string();
    TempDir elsewhere;
    ASSERT_EQ(::chdir(elsewhere.path().c_str()), 0);
    SetLoadSaveLogPath("");
    const std::string path = LoadSaveLogPath();
    ASSERT_EQ(::chdir(start.c_str()), 0);
    EXPECT_EQ(path, start + "/qpflslog.txt");
}

} // namespace
