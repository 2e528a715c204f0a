// Start-up and shut-down of the designer with the real engine: settings files against the
// state they give and the file the run writes back.
#include "frame_fixture.h"
#include "recording_pane.h"

#include "vzcommon/uirsrc.h"
#include "vzui/commandids.h"
#include "vzui/uisettings.h"

#include <child_process.h>
#include <owl/applicat.h>
#include <quillcore.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One row of the table: the text Start is given, a check made while the designer is still up, and
// the pieces of text its settings file must hold once the run has ended.
struct StartCase {
    const char* name;
    const char* settings; // null: no settings file
    // A plain function pointer, so the lambdas in the table cannot capture; they work from the
    // application, the frame and global lookups such as FindFont.
    void (*check)(UIApp& app, UIMDIFrame& frame);
    // Each entry is searched for anywhere in the file. "left=" therefore matches whatever number
    // follows it, while "[Edit]\nFont Typeface=" also ties the key to the section header directly
    // above.
    std::vector<std::string> written; // lines the file holds after the run
};

class StartUp : public FrameTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, SettingsGiveTheStateAndAreWrittenBack)
{
    const StartCase& c = GetParam();
    Start(c.settings);
    // An ASSERT, because the next line dereferences both the application and the frame.
    ASSERT_NE(Frame(), nullptr);
    c.check(*app, *Frame());
    // The check above needs the live objects and the search below needs the finished file, so Stop
    // has to stand between them.
    Stop();
    std::string text = dir.ReadSettings();
    for (const std::string& line : c.written) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// For rows judged by the written file alone. The test calls the pointer without looking at it, so
// such a row needs a real function and not null.
void NoCheck(UIApp&, UIMDIFrame&) {}

INSTANTIATE_TEST_SUITE_P(
    Files, StartUp,
    ::testing::Values(
        StartCase{"missing_file", nullptr,
                  [](UIApp& app, UIMDIFrame& frame) {
                      EXPECT_TRUE(app.IsOptionSet(settings::OptStatusLine | settings::OptToolBar));
                      EXPECT_FALSE(app.IsOptionSet(settings::OptAutoName));
                      EXPECT_EQ(app.GetDiagLevel(), 4);
                      EXPECT_EQ(app.GetLogLevel(), 3);
                      EXPECT_STREQ(app.GetCommandLineCopy(), "");
                      EXPECT_TRUE(frame.IsMenuCommandChecked(4156));
                      EXPECT_TRUE(frame.IsMenuCommandChecked(4195));
                      // Unchecked while Auto Name is off; the next row turns that option on and
                      // finds the same command checked.
                      EXPECT_FALSE(frame.IsMenuCommandChecked(4247));
                  },
                  {"[Main]", "Status Line=TRUE", "Auto Name=FALSE", "Diag Level=4", "Log Level=3", "Log Interval=0",
                   "WinState=", "left=", "[Edit]\nFont Typeface=", "[Palette]", "[TextNote]",
                   "Number of User Defined Types=0", "User Defined Name 1=Example",
                   "Number of Past Programs Opened=10", "Last Opened 10="}},
        StartCase{"truth_texts",
                  "[Main]\nAuto Name=true\nPrint Grid=1\nPrint Frame=YES\n",
                  [](UIApp& app, UIMDIFrame& frame) {
                      EXPECT_TRUE(app.IsOptionSet(settings::OptAutoName));
                      // The lower-case "true" above is taken as on, but 1 and YES are not truth
                      // texts here: both read as off and are written back as FALSE.
                      EXPECT_FALSE(app.IsOptionSet(settings::OptPrintGrid));
                      EXPECT_FALSE(app.IsOptionSet(settings::OptPrintFrame));
                      EXPECT_TRUE(frame.IsMenuCommandChecked(4247));
                      EXPECT_FALSE(frame.IsMenuCommandChecked(4195));
                  },
                  {"Auto Name=TRUE", "Print Grid=FALSE", "Print Frame=FALSE"}},
        StartCase{"diag_level_six", "[Main]\nDiag Level=6\n",
                  [](UIApp& app, UIMDIFrame&) {
                      // 6 is 4 + 2, so the level answers for 2 and for 4 but not for 8.
                      EXPECT_NE(app.HasDiagLevel(2), 0);
                      EXPECT_NE(app.HasDiagLevel(4), 0);
                      EXPECT_EQ(app.HasDiagLevel(8), 0);
                  },
                  {"Diag Level=6"}},
        StartCase{"font_sizes",
                  "[Edit]\nFont Typeface=DejaVu Sans\nFont Size=14\n[Palette]\nFont Typeface=\nFont Size=-30\n",
                  [](UIApp&, UIMDIFrame&) {
                      // A positive size is not kept as a height: 14 ends as -8, the same smallest
                      // height that a size of 0 gives.
                      EXPECT_EQ(FindFont("powerblock_label")->GetRequestedHeight(), -8);
                      EXPECT_STREQ(FindFont("powerblock_label")->GetFaceName(), "DejaVu Sans");
                      // The palette section has an empty typeface, and its size is then not taken
                      // either, although -30 would be a usable height.
                      EXPECT_NE(FindFont("icon_label")->GetRequestedHeight(), -30);
                  },
                  {"[Edit]\nFont Typeface=DejaVu Sans\n"}},
        // An empty size reads as 0, which the font raises to the smallest height.
        StartCase{"empty_font_size", "[TextNote]\nFont Typeface=DejaVu Sans\nFont Size=\nFont Weight=700\n",
                  [](UIApp&, UIMDIFrame&) {
                      EXPECT_EQ(FindFont("default_textnotes")->GetRequestedHeight(), -8);
                      // The face beside the empty size still counts, and the expected text shows
                      // the weight of 700 kept as well; the size is written back as -8.
                      EXPECT_STREQ(FindFont("default_textnotes")->GetFaceName(), "DejaVu Sans");
                  },
                  {"[TextNote]\nFont Typeface=DejaVu Sans\nFont Size=-8\nFont Weight=700\n"}},
        StartCase{"minimised_opens_maximised", "[Main]\nWinState=2\n",
                  [](UIApp&, UIMDIFrame& frame) { EXPECT_TRUE(frame.IsZoomed()); }, {"WinState=3"}},
        StartCase{"off_screen_placement",
                  "[Main]\nleft=-3000\ntop=-2000\nright=-2600\nbottom=-1700\nWinState=1\n",
                  [](UIApp&, UIMDIFrame& frame) {
                      // The saved rectangle is 400 wide and 300 high and lies wholly left of and
                      // above the screen. The frame has to be brought back so that all four edges
                      // are on the primary display.
                      TRect r = frame.GetWindowRect();
                      EXPECT_GE(r.left, 0);
                      EXPECT_GE(r.top, 0);
                      EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
                      EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
                  },
                  {"WinState=1"}},
        StartCase{"past_programs_fifteen",
                  "[Quillmaker Past Programs Opened]\nNumber of Past Programs Opened=15\nLast Opened 1=A|1|0\n",
                  [](UIApp&, UIMDIFrame& frame) {
                      // The count of 15 is cut to the limit of 10, which is also what the file
                      // gets back. One entry is given, so one is shown.
                      EXPECT_EQ(frame.GetRecentFiles().Limit(), 10);
                      EXPECT_EQ(frame.GetRecentFiles().Shown(), 1);
                  },
                  {"Number of Past Programs Opened=10", "Last Opened 1=A|1|0"}},
        StartCase{"past_programs_negative",
                  "[Quillmaker Past Programs Opened]\nNumber of Past Programs Opened=-3\nLast Opened 1=A|1|0\n",
                  [](UIApp&, UIMDIFrame& frame) { EXPECT_EQ(frame.GetRecentFiles().Shown(), 0); },
                  {"Number of Past Programs Opened=0", "Last Opened 1=A|1|0"}},
        StartCase{"user_types_zero",
                  "[User Defined Multimedia Sentence Types]\nNumber of User Defined Types=0\nUser Defined Name 1=Mine\n",
                  NoCheck, {"Number of User Defined Types=0", "User Defined Media 1=Voice", "User Defined Name 1=Example",
                            "User Defined Language Table 1=12"}},
        StartCase{"user_types_two",
                  "[User Defined Multimedia Sentence Types]\nNumber of User Defined Types=2\nUser Defined Name 1=Mine\n",
                  NoCheck, {"Number of User Defined Types=2", "User Defined Name 1=Mine"}},
        StartCase{"everything_off",
                  "[Main]\nSmart Routing=FALSE\nStatus Line=FALSE\nTool Bar=FALSE\nLabel Stub Gotos=FALSE\n"
                  "Snap to Grid=FALSE\nPrint Grid=FALSE\nPrint Frame=FALSE\n",
                  [](UIApp& app, UIMDIFrame& frame) {
                      // The text turns seven options off. For the whole word to be 0, those it
                      // does not mention, such as Auto Name, must be off by default.
                      EXPECT_EQ(app.GetOptionFlags(), 0u);
                      for (UINT id : {4156u, 4157u, 4163u, 4172u, 4175u, 4195u, 4196u, 4200u, 4210u, 4247u})
                          EXPECT_FALSE(frame.IsMenuCommandChecked(id)) << id;
                      // The MDI client fills the whole client area.
                      TRect client = frame.GetClientRect();
                      // Heights are compared because the tool bar takes its room from the top and
                      // the status line from the bottom; with both hidden nothing may be missing.
                      TRect mdi = frame.GetClientWindow()->GetClientRect();
                      EXPECT_EQ(mdi.Height(), client.Height());
                  },
                  {"Status Line=FALSE", "Tool Bar=FALSE"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One entry for each toggle call, true if a main window existed at that moment. The size therefore
// counts the calls and the values tell when they came.
std::vector<bool> g_mainWindowAtToggle;
// The application is tested first, so a call made before there is one records false instead of
// going through a null pointer.
void RecordToggle() { g_mainWindowAtToggle.push_back(UIApp::Get() && UIApp::Get()->GetMainWindow()); }

TEST_F(FrameTest, OldTypesToggledOnceBeforeTheMainWindow)
{
    // The hook is static and shared by the tests of this process, so its old value is kept to be
    // put back.
    auto saved = UIApp::BackTypesToggle;
    UIApp::BackTypesToggle = &RecordToggle;
    g_mainWindowAtToggle.clear();
    Start("[Main]\nOld Variable Types=TRUE\n");
    // Restored before the first ASSERT, since a failing ASSERT leaves the test at once and would
    // skip a later restore.
    UIApp::BackTypesToggle = saved;
    ASSERT_EQ(g_mainWindowAtToggle.size(), 1u);
    EXPECT_FALSE(g_mainWindowAtToggle[0]);
    // Holds as well when no menu has an item for the command, because there is then no check mark
    // to look at.
    EXPECT_TRUE(Frame()->IsMenuCommandChecked(4200) || Frame()->FindSubMenuOf(4200) == nullptr);
}

TEST_F(FrameTest, LongCommandLineIsKeptWhole)
{
    // 1000 characters is well beyond MAX_PATH, so a copy cut to a path-sized buffer would show up
    // as a difference.
    std::string line(1000, 'x');
    Start(nullptr, line.c_str());
    EXPECT_EQ(std::string(app->GetCommandLineCopy()), line);
}

TEST_F(FrameTest, EngineNotificationsReachTheFrame)
{
    // Set before the program is opened, so that the page window gets a recording pane; PagePane
    // would otherwise have none to return.
    SetPaneFactory(&MakeRecordingPane);
    Start();
    std::string path = MakeProgramFile("notify.ed");
    ASSERT_EQ(Frame()->OpenProgramFile(path.c_str()), 0);
    RecordingPane* pane = PagePane(Frame()->ActivePageWindow());
    ASSERT_NE(pane, nullptr);
    // New block definitions: the engine reports each block with message 2025, code 8.
    qpfUpdatePowerblockDefinitions("");
    // The notifications arrive as messages, so the queue is run before the changes are counted.
    win::test::ProcessEvents();
    ASSERT_EQ(pane->Changes.size(), 2u);
    // The order is part of the expectation: kind 3 comes before kind 4.
    EXPECT_EQ(pane->Changes[0].kind, 3);
    EXPECT_EQ(pane->Changes[1].kind, 4);
    Stop();
    // The factory is a global setting. It goes back to null after the designer is down, so that
    // later tests get ordinary panes.
    SetPaneFactory(nullptr);
}

TEST_F(FrameTest, SecondInstanceRefusedWhileTheFirstRuns)
{
    std::string exe = std::string(std::getenv("QUILL_BINARY_DIR")) + "/bin/quilldesk";
    const pid_t pid = quill::testing::ForkChild();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // execl returns only when it fails. _exit then ends the child without running the exit
        // handlers or flushing the buffers it inherited from the test process.
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    quill::testing::ChildProcess first(pid);
    // Without this wait the WinMain below could win the race, become the first instance itself and
    // start up normally.
    ASSERT_TRUE(dir.WaitUntilStartupEventHeld());
    win::test::ClearMessageBoxes();
    // Queued beforehand, because the message box opens inside WinMain and this thread cannot
    // answer it while it waits there.
    win::test::AnswerNextMessageBox(IDOK);
    // The refusal is reported as status 1, where a run that ends normally returns 0.
    EXPECT_EQ(WinMain(nullptr, nullptr, "", SW_SHOW), 1);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Cannot run more than one instance of Quillmaker.");
    EXPECT_EQ(win::test::MessageBoxes()[0].caption, "Quillmaker");
    first.End();
}

} // namespace

namespace {

TEST_F(FrameTest, ClosedMinimisedTheNextStartIsMaximised)
{
    Start();
    Frame()->ShowWindow(SW_MINIMIZE);
    // Lets the minimising take effect before the shutdown records the window state.
    win::test::ProcessEvents();
    Stop();
    EXPECT_NE(dir.ReadSettings().find("WinState=2"), std::string::npos) << dir.ReadSettings();
    // No settings text is passed this time, so the WinState=2 left by the first run decides: a
    // minimised state is reopened as a maximised one.
    Start();
    EXPECT_TRUE(Frame()->IsZoomed());
}

TEST_F(FrameTest, ClosingWithoutAPageWindowWritesNoZoomAndBeeps)
{
    Start();
    // Beeps from the start-up are dropped, so the single beep counted below belongs to the
    // shutdown.
    win::test::ClearMessageBeeps();
    Stop();
    EXPECT_EQ(dir.ReadSettings().find("Zoom Level"), std::string::npos);
    EXPECT_EQ(win::test::MessageBeeps().size(), 1u);
}

} // namespace

namespace {

// The whole entry in this process: it ends by itself once it has saved its picture.
int RunEntry(const std::string& picture)
{
    // The variable is set just around the one call; left in place, it would make later starts in
    // this process save a picture and end too.
    setenv(ScreenshotVariable, picture.c_str(), 1);
    int status = WinMain(nullptr, nullptr, "", SW_SHOW);
    unsetenv(ScreenshotVariable);
    return status;
}

TEST_F(FrameTest, SplashFromTheCurrentFolderFollowsTheStartUp)
{
#if !__has_include(<owl/splashwin.h>)
    GTEST_SKIP() << "no splash window in this build";
#endif
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The splash picture is looked for in the current folder, so the test moves into its own
    // folder, where none exists yet.
    ASSERT_EQ(chdir(dir.root().c_str()), 0);
    EXPECT_EQ(RunEntry(dir.root() + "/plain.png"), 0);
    // Without splash.bmp no splash window was shown, and the percentage stays at -1.
    EXPECT_EQ(UIApp::SplashPercent(), -1);
    // The picture is the one thing that differs between the two runs; the second then follows the
    // start-up to 100 percent.
    std::filesystem::copy_file(std::string(std::getenv("QUILL_SOURCE_DIR")) + "/tests/quilldesk/vzcommon/red5x3.bmp",
                               dir.root() + "/splash.bmp");
    EXPECT_EQ(RunEntry(dir.root() + "/splashed.png"), 0);
    EXPECT_EQ(UIApp::SplashPercent(), 100);
    EXPECT_TRUE(std::filesystem::exists(dir.root() + "/splashed.png"));
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(chdir(cwd), 0);
}

} // namespace

namespace {

TEST_F(FrameTest, ExitWritesOptionsLevelsFontsThenTheRecentFiles)
{
    Start();
    Stop();
    std::string text = dir.ReadSettings();
    // The font keys repeat in three sections, so the section headers stand for them here; each
    // text listed must first occur at its own place.
    std::vector<std::string> order = {"Status Line=", "Auto Name=", "Diag Level=", "Log Interval=", "[Edit]",
                                      "[Palette]", "[TextNote]", "[User Defined Multimedia Sentence Types]",
                                      "[Quillmaker Past Programs Opened]"};
    std::size_t last = 0;
    for (const std::string& part : order) {
        // Searches from the start each time, so a part written too early is found at its early
        // place and fails the comparison with the one before.
        std::size_t at = text.find(part);
        ASSERT_NE(at, std::string::npos) << part;
        EXPECT_GT(at, last) << part;
        last = at;
    }
}

} // namespace

namespace {

// The recent files as the real File menu shows them: ten items after one separator, the
// tenth with its 0 as mnemonic; the separator goes with the last item.
TEST_F(FrameTest, RecentFilesInTheFileMenu)
{
    std::string settings = "[Quillmaker Past Programs Opened]\n";
    // The last name holds an ampersand, which a menu would take for a mnemonic mark unless it is
    // doubled.
    const char* names[10] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Salt & Ten"};
    for (int i = 0; i < 10; ++i)
        settings += "Last Opened " + std::to_string(i + 1) + "=" + names[i] + "|" + std::to_string(1000 + i) + "|0\n";
    Start(settings.c_str());
    HMENU file = Frame()->FindSubMenuOf(CM_FILEEXIT);
    ASSERT_NE(file, nullptr);
    // Walks up from the last item to Exit and inserts at the front, so the result is in menu
    // order. A separator becomes "-", another item its command id and text, such as "4211 &1 One".
    // An empty result means that nothing follows Exit.
    auto tail = [&] {
        std::vector<std::string> out;
        int i = GetMenuItemCount(file) - 1;
        for (; i >= 0 && GetMenuItemID(file, i) != CM_FILEEXIT; --i) {
            char text[128] = "";
            GetMenuString(file, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            const bool separator = GetMenuState(file, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR;
            out.insert(out.begin(), separator ? "-" : std::to_string(GetMenuItemID(file, i)) + " " + text);
        }
        return out;
    };
    std::vector<std::string> items = tail();
    // The separator and ten entries.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0], "-");
    EXPECT_EQ(items[1], "4211 &1 One");
    // The tenth id is 4211 + 9. In the text "1&0" underlines the 0, and "&&" draws one ampersand.
    EXPECT_EQ(items[10], "4220 1&0 Salt && Ten");

    // Removing every entry takes the separator with the last one; adding again brings one back.
    for (int i = 0; i < 10; ++i) {
        // Entry 1 is taken each time because the rest move up after a removal; ten rounds empty
        // the list.
        std::string top = Frame()->GetRecentFile(1);
        EXPECT_EQ(Frame()->RemoveRecentFile(top.c_str()), 1) << top;
    }
    EXPECT_TRUE(tail().empty());
    Frame()->AddRecentFile("Again|2000|1");
    EXPECT_EQ(tail(), (std::vector<std::string>{"-", "4211 &1 Again"}));
    Stop();
    EXPECT_NE(dir.ReadSettings().find("Last Opened 1=Again|2000|1"), std::string::npos);
}

} // namespace
