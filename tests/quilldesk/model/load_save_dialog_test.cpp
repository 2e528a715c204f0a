// The load and save problem dialog from the designer's resources, driven as a user would
// drive it under the offscreen platform: its texts, its answers, the box that silences the
// rest of an operation, Help, and a damaged program file loaded through it.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include "model/lslog.h"
#include "model/lsmsg.h"
#include "model/lsmsgids.h"
#include "model/uifile.h"
#include "model_fixture.h"
#include "temp_dir.h"

namespace {

using win::test::DialogsShown;

// Clicks the controls in turn; the last click should end the dialog. No clicks: the
// dialog is left to the offscreen platform, which closes it as Esc would.
void ScriptClicks(const std::vector<int>& clicks)
{
    if (clicks.empty())
        return;
    // The clicks are captured by value because the dialog opens only after this function has
    // returned. Each call scripts one dialog, so a test expecting two dialogs calls it twice
    // beforehand.
    win::test::ScriptNextDialog([clicks](HWND dialog) {
        for (int id : clicks)
            win::test::ClickDlgButton(dialog, id);
    });
}

// Returns a pointer into the given record, or null if the dialog had no such control. It is valid
// only as long as the record is, so read it before the list of shown dialogs is cleared.
const win::test::DialogControlRecord* Control(const win::test::DialogRecord& d, int id)
{
    for (const auto& c : d.controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

class LoadSaveDialog : public ::testing::Test {
protected:
    // The question handler and the records of dialogs and message boxes are shared by the whole
    // test program, so each test sets them afresh. The log goes into the temporary folder.
    void SetUp() override
    {
        SetLoadSaveLogPath(dir / "qpflslog.txt");
        SetLoadSaveQuestion(nullptr); // the dialog
        win::test::ClearDialogsShown();
        win::test::ClearMessageBoxes();
    }
    TempDir dir;
};

TEST_F(LoadSaveDialog, ShowsTheProblemUntickedWithItsButtons)
{
    short mode = LoadSaveAsk;
    ScriptClicks({IDOK});
    EXPECT_EQ(ReportLoadSaveError(&mode, "Load Error.\nContinue?", 4), 1);
    // Asserted rather than expected, since the next line takes the first element.
    ASSERT_EQ(DialogsShown().size(), 1u);
    const win::test::DialogRecord& d = DialogsShown()[0];
    EXPECT_EQ(d.caption, "LOAD AND SAVE ERROR");
    const std::pair<int, const char*> texts[] = {
        {IDC_LSMSG_TEXT, "Load and Save Error!!\n\nLoad Error.\nContinue?"},
        {IDC_LSMSG_NOMORE, "Do not display further warnings"},
        {IDOK, "Continue"},
        {IDCANCEL, "Abort"},
        {IDHELP, "Help"},
    };
    for (const auto& [id, text] : texts) {
        const auto* c = Control(d, id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->text, text) << id;
        EXPECT_TRUE(c->visible && c->enabled) << id;
    }
    EXPECT_EQ(Control(d, IDC_LSMSG_NOMORE)->check, BST_UNCHECKED);
}

// The button decides the return value and the tick box decides the mode, independently. So
// "ticked, Abort" returns 0 for this problem yet leaves LoadSaveGoOn, and the next report returns
// 1 without asking. Ticking twice clears the box again and leaves LoadSaveAsk.
TEST_F(LoadSaveDialog, AnswersAndTheAnswerMode)
{
    struct Case {
        const char* name;
        std::vector<int> clicks;
        int goOn;
        short mode; // after the dialog
    };
    const Case cases[] = {
        {"Continue", {IDOK}, 1, LoadSaveAsk},
        {"Abort", {IDCANCEL}, 0, LoadSaveAsk},
        {"closed", {}, 0, LoadSaveAsk},
        {"ticked, Continue", {IDC_LSMSG_NOMORE, IDOK}, 1, LoadSaveGoOn},
        {"ticked, Abort", {IDC_LSMSG_NOMORE, IDCANCEL}, 0, LoadSaveGoOn},
        {"ticked twice", {IDC_LSMSG_NOMORE, IDC_LSMSG_NOMORE, IDOK}, 1, LoadSaveAsk},
    };
    for (const Case& c : cases) {
        win::test::ClearDialogsShown();
        short mode = LoadSaveAsk;
        ScriptClicks(c.clicks);
        EXPECT_EQ(ReportLoadSaveError(&mode, "p", 3), c.goOn) << c.name;
        EXPECT_EQ(mode, c.mode) << c.name;
        EXPECT_EQ(DialogsShown().size(), 1u) << c.name;
        // A silenced operation goes on without showing anything; otherwise it asks again.
        const bool silenced = mode == LoadSaveGoOn;
        // Scripted only when a second dialog is due; a script nobody used could otherwise answer
        // the dialog of the next case.
        if (!silenced)
            ScriptClicks({IDOK});
        EXPECT_EQ(ReportLoadSaveError(&mode, "q", 3), 1) << c.name;
        // The list is not cleared between the two reports, so it holds one dialog if the second
        // was silenced and two if it was shown.
        EXPECT_EQ(DialogsShown().size(), silenced ? 1u : 2u) << c.name;
    }
}

// Constructing the dialog resets the caller's mode to LoadSaveAsk, even from LoadSaveGoOn. The
// dialog keeps the pointer, and a ticked box writes LoadSaveGoOn back through it once Execute has
// run.
TEST_F(LoadSaveDialog, EveryQuestionStartsUnsilenced)
{
    short mode = LoadSaveGoOn;
    TLSMsg dialog(nullptr, &mode, "m");
    EXPECT_EQ(mode, LoadSaveAsk);
    ScriptClicks({IDC_LSMSG_NOMORE, IDOK});
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(mode, LoadSaveGoOn);
}

// Help opens the contents of the designer's help from the configured help folder in the help
// window; without a help file it says so. Either way the dialog stays until answered.
TEST_F(LoadSaveDialog, HelpOpensTheHelpContentsAndTheDialogStays)
{
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before Help looks up the folder.
    std::ofstream(dir / "registry.conf") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n"
                                         << "HelpDir=" << dir.path() << "\n";
    ::setenv("QUILL_CONFIG", (dir / "registry.conf").c_str(), 1);
    win::test::InterceptShell(true);
    // The order matters: the first round needs the help file to be absent, and the file made in
    // the second stays until the folder goes.
    for (bool helpFile : {false, true}) {
        if (helpFile)
            std::ofstream(dir / "quilldesk.html") << "<html></html>";
        win::test::ClearDialogsShown();
        win::test::ClearMessageBoxes();
        // The record of opened items is not cleared here, so its size is taken first and compared
        // afterwards; Help must add nothing to it in either round.
        const std::size_t opened = win::test::ShellOpened().size();
        short mode = LoadSaveAsk;
        // The second click works only if the dialog is still open after Help, which is how the
        // test shows that Help does not end it.
        ScriptClicks({IDHELP, IDOK});
        EXPECT_EQ(ReportLoadSaveError(&mode, "p", 3), 1) << helpFile;
        ASSERT_EQ(DialogsShown().size(), 1u) << helpFile;
        EXPECT_EQ(DialogsShown()[0].result, IDOK) << helpFile;
        if (helpFile) {
            EXPECT_TRUE(win::test::MessageBoxes().empty());
            EXPECT_EQ(win::test::ShellOpened().size(), opened);
            EXPECT_EQ(win::test::ShownHelp().page, dir / "quilldesk.html");
            EXPECT_EQ(win::test::ShownHelp().topic, "contents");
        } else {
            EXPECT_EQ(win::test::ShellOpened().size(), opened);
            ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
            EXPECT_EQ(win::test::MessageBoxes()[0].text, "Could not load WinHelp program.");
            // The type also carries other bits, such as the buttons, so only the icon part is
            // compared.
            EXPECT_EQ(win::test::MessageBoxes()[0].type & MB_ICONMASK, MB_ICONWARNING);
        }
    }
    // Closes the help window left open by the second round before the shell is given back.
    WinHelp(nullptr, nullptr, HELP_QUIT, 0);
    win::test::InterceptShell(false);
}

// A program file with two unreadable lines among its pages, loaded through the dialog.
class DamagedFileDialog : public ModelTest {
protected:
    // Saves a sound program of two connected blocks, then damages the file on disk, so the two
    // inserted lines are all that is wrong with it.
    void SetUp() override
    {
        ModelTest::SetUp();
        SetLoadSaveLogPath(dir / "qpflslog.txt");
        SetLoadSaveQuestion(nullptr);
        PowerBlock* a = AddBlock(main, 393, "A");
        PowerBlock* b = AddBlock(main, 393, "B");
        ASSERT_NE(a->AddGoto(b, "Next", 0), nullptr);
        path = dir / "app.ed";
        ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
        // Cleared because the base fixture's TearDown still runs and must not meet a deleted
        // program.
        program = nullptr;

        std::string content = ReadWholeFile(path);
        // The search for the end of the pages starts at the program part, passing over any such
        // marker before it. If the part is not found, the second search starts at npos and fails
        // too, so the one assertion covers both.
        std::size_t part = content.find("{Program}");
        std::size_t at = content.find("{EndofPages}", part);
        ASSERT_NE(at, std::string::npos);
        content.insert(at, "garbage one\r\ngarbage two\r\n");
        WriteWholeFile(path, content);
        win::test::ClearDialogsShown();
        hooks.messages.clear();
    }
    void TearDown() override
    {
        delete loaded;
        ModelTest::TearDown();
    }
    TempDir dir;
    std::string path;
    Program* loaded = nullptr;
};

// Each inner list is one dialog, so the number of lists is also the number of dialogs expected.
// Two bad lines ask twice, unless the first answer silences the second or aborts the load.
TEST_F(DamagedFileDialog, ContinueSkipsTheDamageAndAbortEndsTheLoad)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> dialogs; // the clicks of each dialog shown
        bool loads;
    };
    const Case cases[] = {
        {"Continue twice", {{IDOK}, {IDOK}}, true},
        {"ticked, Continue: not asked again", {{IDC_LSMSG_NOMORE, IDOK}}, true},
        {"Abort", {{IDCANCEL}}, false},
        {"Continue, then Abort", {{IDOK}, {IDCANCEL}}, false},
    };
    for (const Case& c : cases) {
        win::test::ClearDialogsShown();
        hooks.messages.clear();
        // All dialogs are scripted before the load begins, because the load runs to its end in one
        // call and takes the scripts in order.
        for (const auto& clicks : c.dialogs)
            ScriptClicks(clicks);
        // The program of the case before is deleted here and the pointer replaced at once;
        // TearDown deletes the last one.
        delete loaded;
        loaded = LoadProgramFile(path.c_str());
        EXPECT_EQ(loaded != nullptr, c.loads) << c.name;
        ASSERT_EQ(DialogsShown().size(), c.dialogs.size()) << c.name;
        for (const auto& d : DialogsShown())
            EXPECT_EQ(Control(d, IDC_LSMSG_TEXT)->text, "Load and Save Error!!\n\nLoad Error.\nContinue?") << c.name;
        if (loaded) {
            // Going on loses the bad lines alone: both saved blocks are still there, and no
            // closing message appears. An aborted load returns null and reports one message
            // through the hooks, apart from the dialogs.
            EXPECT_EQ(loaded->FindMainPage()->blocks.size(), 2u) << c.name;
            EXPECT_TRUE(hooks.messages.empty()) << c.name;
        } else {
            ASSERT_EQ(hooks.messages.size(), 1u) << c.name;
            EXPECT_EQ(hooks.messages[0].text, "Error reading file or unexpected end of file") << c.name;
        }
    }
}

} // namespace
