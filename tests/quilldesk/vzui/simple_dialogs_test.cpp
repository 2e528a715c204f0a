// SAVEAS, NAMEPB, SCALE and ABOUT through their templates, driven as a user drives them.
#include <cstring>
#include <filesystem>

#include "dialog_fixture.h"
#include <quillhelp.h>

#include "vzui/dlgsimple.h"

namespace {

using win::test::ClickDlgButton;
using win::test::ScriptNextDialog;
using win::test::TypeDlgItemText;

// Starts each test with one saved program, billing, made of three files: the program, its
// description and its run file. The base SetUp runs before they are written into the program
// folder. The tests then go through the two halves of a save: AskSaveProgramName runs the dialog
// and gives the name, and FinishSaveProgramName is told whether the save worked.
class SaveAsTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        WriteFile(progDir + "/billing.ed", "old program");
        // The length is given because the text contains a null: 16 characters plus the null make
        // 17. Without it the string would stop before the null.
        WriteFile(progDir + "/billing.dsc", std::string("Old billing line\0", 17));
        WriteFile(progDir + "/billing.run", "old run");
    }
    std::string Read(const std::string& name) const { return ReadWholeFile(progDir + "/" + name); }
};

TEST_F(SaveAsTest, ListsBareNamesWithDescriptionsAndRefusesBadNames)
{
    std::vector<std::string> items;
    // The script is only stored here and runs when the next dialog opens, inside
    // AskSaveProgramName below. What it captures by reference must therefore live until that call
    // returns.
    ScriptNextDialog([&](HWND d) {
        items = ListItems(d, 101);
        SendDlgItemMessage(d, 101, LB_SETCURSEL, 0, 0);
        // LB_SETCURSEL selects without notifying the dialog, so the double-click message is sent
        // by hand. It copies the bare name, without its extension or description, into the name
        // field.
        SendMessage(d, WM_COMMAND, MAKEWPARAM(101, LBN_DBLCLK), LPARAM(GetDlgItem(d, 101)));
        EXPECT_EQ(ItemText(d, 100), "billing");
        Picture(d, "saveas");
        // A dot, a question mark, no name at all and a leading space. Each gives one message box
        // and leaves the dialog open, which makes the four boxes counted below.
        for (const char* bad : {"a.b", "a?b", "", " ab"}) {
            TypeDlgItemText(d, 100, bad);
            ClickDlgButton(d, IDOK);
            EXPECT_TRUE(IsWindow(d)) << bad;
        }
        TypeDlgItemText(d, 100, "abc-1");
        TypeDlgItemText(d, 102, "New one");
        ClickDlgButton(d, IDOK);
    });
    // The buffer starts with other text to show that the call replaces it; the typed name comes
    // back with .ed added.
    char name[16] = "x";
    ASSERT_EQ(AskSaveProgramName(name), 1);
    EXPECT_STREQ(name, "abc-1.ed");
    EXPECT_EQ(items, std::vector<std::string>{"billing\tOld billing line"});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(4, "Invalid filename."));
    EXPECT_FALSE(std::filesystem::exists(progDir + "/abc-1.dsc")); // not before the save
    FinishSaveProgramName(name, true);
    EXPECT_EQ(Read("abc-1.dsc"), std::string("New one\0", 8));
}

TEST_F(SaveAsTest, OverwriteKeepsTheOldFilesUntilTheSaveSucceeds)
{
    // Plays one overwrite of billing and returns what AskSaveProgramName answered. finishOk stands
    // for the result of the save itself, which this test does not perform.
    auto run = [&](int answer, bool finishOk) {
        win::test::ClearMessageBoxes();
        // Answers are used up in order, one for each question. The No case needs two, No and then
        // Yes, because the script presses OK a second time.
        if (answer == IDNO)
            win::test::AnswerNextMessageBox(IDNO);
        win::test::AnswerNextMessageBox(answer == IDNO ? IDYES : answer);
        ScriptNextDialog([&](HWND d) {
            TypeDlgItemText(d, 100, "billing");
            TypeDlgItemText(d, 102, "New billing");
            ClickDlgButton(d, IDOK);
            if (answer == IDNO) { // No keeps the dialog; the second OK is answered Yes
                EXPECT_TRUE(IsWindow(d));
                ClickDlgButton(d, IDOK);
            }
        });
        char name[16] = "";
        // FinishSaveProgramName is called only after an answer of 1; a cancelled dialog has no
        // save to finish.
        int r = AskSaveProgramName(name);
        if (r)
            FinishSaveProgramName(name, finishOk);
        return r;
    };
    // Yes, then a save that fails: every old file is still there, as it was.
    EXPECT_EQ(run(IDYES, false), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"That file already exists. Do you wish to overwrite it?"});
    EXPECT_EQ(Read("billing.ed"), "old program");
    EXPECT_EQ(Read("billing.dsc"), std::string("Old billing line\0", 17));
    EXPECT_EQ(Read("billing.run"), "old run");
    // Cancel saves nothing.
    EXPECT_EQ(run(IDCANCEL, true), 0);
    EXPECT_EQ(Read("billing.dsc"), std::string("Old billing line\0", 17));
    // No returns to the dialog; then Yes and a save that works replaces the description.
    EXPECT_EQ(run(IDNO, true), 1);
    // run clears the recorded boxes at its start, so these two are the question answered No and
    // the same question answered Yes.
    EXPECT_EQ(win::test::MessageBoxes().size(), 2u);
    EXPECT_EQ(Read("billing.dsc"), std::string("New billing\0", 12));
    for (const auto& e : std::filesystem::directory_iterator(progDir))
        EXPECT_NE(e.path().filename().string()[0], '.') << "a staged file was left behind";
}

TEST_F(DialogTest, BlockNameIsTrimmedOnOkAndKeptOnCancel)
{
    char name[31] = "Menu1";
    std::string shown;
    ScriptNextDialog([&](HWND d) {
        shown = ItemText(d, 101);
        EXPECT_EQ(win::test::DescribeDialog(d).caption, "Add Menu Block");
        Picture(d, "namepb");
        // The outer spaces are dropped and the inner one becomes an underscore, which gives
        // my_block. The change is made only on OK; Cancel below leaves the caller's buffer alone.
        TypeDlgItemText(d, 101, "  my block  ");
        ClickDlgButton(d, IDOK);
    });
    TNamePBDialog add(nullptr, name, "Add Menu Block", false);
    EXPECT_EQ(add.GetHelpContext(), FindHelpID("Add block"));
    ASSERT_EQ(add.Execute(), IDOK);
    EXPECT_EQ(shown, "Menu1");
    EXPECT_STREQ(name, "my_block");
    ScriptNextDialog([&](HWND d) {
        TypeDlgItemText(d, 101, "other");
        ClickDlgButton(d, IDCANCEL);
    });
    TNamePBDialog rename(nullptr, name, "Rename Block my_block", true);
    EXPECT_EQ(rename.Execute(), IDCANCEL);
    EXPECT_STREQ(name, "my_block");
}

TEST_F(DialogTest, ScaleAcceptsOnlyValidEntries)
{
    // The dialog is given the address of this value: it fills both fields from it and writes the
    // new percentage back on OK.
    long percent = 80;
    std::vector<std::string> levels;
    ScriptNextDialog([&](HWND d) {
        levels = ListItems(d, 205, true);
        EXPECT_EQ(ItemText(d, 204), "80");
        EXPECT_EQ(ItemText(d, 205), "80");
        Picture(d, "scale");
        // 34 and 101 are out of range, and a percent sign may stand only once and at the end. Six
        // refusals give the six boxes counted below.
        for (const char* bad : {"34", "101", "%50", "5%0", "50%%", ""}) {
            TypeDlgItemText(d, 205, bad);
            ClickDlgButton(d, IDOK);
            EXPECT_TRUE(IsWindow(d)) << bad;
        }
        // Index 1 is the second level in the list, 60. Typing 75% afterwards shows that a value
        // between the levels is accepted and its sign dropped.
        win::test::SelectDlgItem(d, 205, 1);
        EXPECT_EQ(ItemText(d, 205), "60");
        TypeDlgItemText(d, 205, "75%");
        ClickDlgButton(d, IDOK);
    });
    TScaleDialog dialog(nullptr, &percent);
    ASSERT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(levels, (std::vector<std::string>{"50", "60", "70", "80", "90", "100"}));
    EXPECT_EQ(percent, 75);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(6, "     Invalid Entry  \n    Please try again"));
}

// SCALE has no place of its own: it stands centred over the window it belongs to, wherever
// that window is.
TEST_F(DialogTest, ScaleStandsCentredOverItsOwner)
{
    TWindow owner(nullptr, "Owner");
    owner.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    owner.Attr.X = 40, owner.Attr.Y = 30, owner.Attr.W = 700, owner.Attr.H = 500;
    ASSERT_TRUE(owner.Create());
    RECT o{}, d{};
    GetWindowRect(owner.GetHandle(), &o);
    long percent = 80;
    ScriptNextDialog([&](HWND h) {
        // The rectangle has to be read while the dialog is open, since its window is gone once
        // Execute returns.
        GetWindowRect(h, &d);
        ClickDlgButton(h, IDCANCEL);
    });
    TScaleDialog dialog(&owner, &percent);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    // Halving whole pixels can round either way, so the centres may differ by one.
    EXPECT_NEAR((d.left + d.right) / 2, (o.left + o.right) / 2, 1);
    EXPECT_NEAR((d.top + d.bottom) / 2, (o.top + o.bottom) / 2, 1);
    owner.Destroy();
}

// The build's own version where the product key names none (a key without the value, a
// value too long for a version, no key at all), never an empty "(Build )".
TEST_F(DialogTest, AboutShowsTheBuildFromTheRegistry)
{
    // Opens the About box once, reads its version line and closes it. The registry is written
    // before each call, so every call shows what the box makes of the current contents.
    auto shown = [&]() {
        std::string text;
        ScriptNextDialog([&](HWND d) {
            text = ItemText(d, 102);
            Picture(d, "about");
            ClickDlgButton(d, IDOK);
        });
        ShowAboutDialog();
        return text;
    };
    WriteRegistry("\"Quillmaker Version\"=\"2.01.05\"\n");
    EXPECT_EQ(shown(), "Quillmaker for Tessavone (Build 2.01.05)");
    // QUILL_BUILD_VERSION is joined to the texts on both sides by the compiler, so it has to be
    // defined as a quoted string.
    const std::string ownBuild = "Quillmaker for Tessavone (Build " QUILL_BUILD_VERSION ")";
    WriteRegistry("");
    EXPECT_EQ(shown(), ownBuild);
    WriteRegistry("\"Quillmaker Version\"=\"\"\n");
    EXPECT_EQ(shown(), ownBuild);
    WriteRegistry("\"Quillmaker Version\"=\"" + std::string(40, '9') + "\"\n");
    EXPECT_EQ(shown(), ownBuild);
    ::setenv("QUILL_CONFIG", (dir / "missing.conf").c_str(), 1);
    // The configuration path now names a file that does not exist, which is the case with no key
    // at all.
    EXPECT_EQ(shown(), ownBuild);
}

TEST_F(DialogTest, AMissingTemplateIsToldAndAnswersCancel)
{
    TBaseDialog dialog(nullptr, "NO_SUCH_TEMPLATE");
    EXPECT_FALSE(dialog.HasTemplate());
    // The message has already been shown by the constructor, before Execute is called. Execute
    // then answers Cancel without opening a window, so callers can treat a missing template like a
    // cancelled dialog.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to load dialog."});
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(win::test::DialogsShown().empty());
}

TEST_F(DialogTest, HelpOpensTheContextOrTellsItFailed)
{
    // Keeps requests to open something outside the program from reaching the desktop and records
    // them for the check at the end. It is switched off again on the last line so that later tests
    // are not affected.
    win::test::InterceptShell(true);
    // Without the help page the Help button, control 9, can only report its failure; the page is
    // copied back for the second half.
    std::filesystem::remove(dir / "quilldesk.html");
    ScriptNextDialog([&](HWND d) {
        ClickDlgButton(d, 9);
        ClickDlgButton(d, IDCANCEL);
    });
    char name[31] = "";
    TNamePBDialog dialog(nullptr, name, "Add", false);
    dialog.Execute();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Could not load WinHelp program."});

    // With the program's help page the Help button opens the help window inside the program
    // at the dialog's own topic, while the dialog stays open; no browser is asked.
    std::filesystem::copy_file(std::string(std::getenv("QUILL_BINARY_DIR")) + "/help/quilldesk.html",
                               dir / "quilldesk.html");
    // Drops the failure message of the first half, so the check after the loop covers only the
    // runs that have the help page.
    win::test::ClearMessageBoxes();
    const struct {
        bool renaming;
        const char* top;
    } cases[] = {{false, "Add block"}, {true, "Rename block"}};
    for (const auto& c : cases) {
        win::test::HelpShown shown, byKey;
        bool openWhileShown = false;
        ScriptNextDialog([&](HWND d) {
            ClickDlgButton(d, 9);
            shown = win::test::ShownHelp();
            // Read while the help window is up, to show that asking for help neither closes nor
            // hides the dialog.
            openWhileShown = IsWindowVisible(d);
            if (shown.window)
                Picture(shown.window, c.renaming ? "help_rename_block" : "help_add_block");
            // F1 in the name field asks the same; the help window goes first.
            WinHelp(nullptr, nullptr, HELP_QUIT, 0);
            // The help window from the button was closed just before, so what is read next can
            // only come from F1. The events are processed first to give the key time to act.
            win::test::Key(GetDlgItem(d, 101), VK_F1);
            win::test::ProcessEvents();
            byKey = win::test::ShownHelp();
            ClickDlgButton(d, IDCANCEL);
        });
        TNamePBDialog named(nullptr, name, "Add", c.renaming);
        named.Execute();
        EXPECT_TRUE(openWhileShown);
        EXPECT_NE(shown.window, nullptr);
        // The topic is the help context number as text. The renaming flag chooses it, so the add
        // and rename dialogs open different topics though they share one template.
        EXPECT_EQ(shown.topic, std::to_string(named.GetHelpContext()));
        EXPECT_EQ(shown.topText, c.top);
        EXPECT_EQ(byKey.topText, c.top);
    }
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(win::test::ShellOpened().empty());
    // The last pass leaves its help window open, so it is closed here before the test ends.
    WinHelp(nullptr, nullptr, HELP_QUIT, 0);
    win::test::InterceptShell(false);
}

} // namespace
