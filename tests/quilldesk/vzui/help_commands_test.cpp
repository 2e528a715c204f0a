// The Help menu's commands through the main frame, and the documentation address.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <win/dialog_testing.h>

#include "frame_fixture.h"
#include "recording_pane.h"
#include "vzui/commandids.h"
#include "vzui/helpcommands.h"

namespace {

TEST(DocumentationAddress, TheFirstWordNamesTheHostOrNothing)
{
    const struct {
        const char* caption;
        const char* address;
    } rows[] = {
        {"", "http://localhost/tqmgr/tqaa/en-us/default.asp"},
        {"tess01 (Tessavone Server Version 2.01)", "http://tess01/tqmgr/tqaa/en-us/default.asp"},
        {"voice.example.com (Tessavone Server Version 2.0)", "http://voice.example.com/tqmgr/tqaa/en-us/default.asp"},
        {"10.1.2.3 (x)", "http://10.1.2.3/tqmgr/tqaa/en-us/default.asp"},
        {"NoBlank", "http://NoBlank/tqmgr/tqaa/en-us/default.asp"},
        {"evil.com/x?y= (v)", "http://localhost/tqmgr/tqaa/en-us/default.asp"},
        {"a;rm${IFS}-rf (v)", "http://localhost/tqmgr/tqaa/en-us/default.asp"},
        {"user@host (v)", "http://localhost/tqmgr/tqaa/en-us/default.asp"},
        {"host:8080 (v)", "http://localhost/tqmgr/tqaa/en-us/default.asp"},
        {"-bad-.com (v)", "http://localhost/tqmgr/tqaa/en-us/default.asp"},
        {"a..b (v)", "http://localhost/tqmgr/tqaa/en-us/default.asp"},
        {"`x` (v)", "http://localhost/tqmgr/tqaa/en-us/default.asp"},
        {"file:///etc/passwd (v)", "http://localhost/tqmgr/tqaa/en-us/default.asp"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DocumentationAddress(row.caption), row.address) << row.caption;
    // A single label may hold 63 characters, the DNS limit; these two lines pin both sides of that
    // boundary.
    EXPECT_FALSE(IsValidHostName(std::string(64, 'a')));
    EXPECT_TRUE(IsValidHostName(std::string(63, 'a')));
}

// Runs the Help commands against a started frame, with a private help folder and configuration
// file under the fixture's directory and shell launches intercepted, so that tests can inspect
// what would have been opened.
class HelpCommands : public FrameTest {
protected:
    void SetUp() override
    {
        SetPaneFactory(&MakeRecordingPane);
        Start();
        ASSERT_NE(Frame(), nullptr);
        helpDir = dir.root() + "/help";
        std::filesystem::create_directories(helpDir);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before QUILL_CONFIG points to it. Its version value is the one the About check
        // expects.
        std::ofstream(dir.root() + "/registry.conf") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n"
                                                     << "HelpDir=" << helpDir << "/\n"
                                                     << "\"Quillmaker Version\"=\"3.0.1\"\n";
        ::setenv("QUILL_CONFIG", (dir.root() + "/registry.conf").c_str(), 1);
        win::test::InterceptShell(true);
        win::test::ClearMessageBoxes();
    }
    // Closes the help window while the frame still exists, then undoes the process-wide settings,
    // which would otherwise leak into later tests.
    void TearDown() override
    {
        WinHelp(nullptr, nullptr, HELP_QUIT, 0);
        win::test::InterceptShell(false);
        ::unsetenv("QUILL_CONFIG");
        FrameTest::TearDown();
        SetPaneFactory(nullptr);
    }
    // SendMessage returns only after the handler has finished, so a modal dialog must be scripted
    // before this call. Pending events are then processed so that results can be checked at once.
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        win::test::ProcessEvents();
    }
    std::vector<std::string> Boxes()
    {
        return win::test::MessageBoxTexts();
    }
    // Has no trailing slash; the configuration entry adds one, and the tests add their own when
    // building paths.
    std::string helpDir;
};

TEST_F(HelpCommands, HelpTutorialDocumentationAndAbout)
{
    // Without the help page every help command says so.
    for (UINT id : {CM_HELPTOPICS, CM_HELPOVERVIEW, CM_USINGHELP})
        Command(id);
    // Comparing whole vectors checks the count as well as the text: one box for each of the three
    // commands.
    EXPECT_EQ(Boxes(), std::vector<std::string>(3, "Could not load WinHelp program."));
    win::test::ClearMessageBoxes();
    EXPECT_EQ(win::test::ShownHelp().window, nullptr);

    // With the program's help page each opens the help window inside the program at its
    // topic: F1 (as the message loop reads the key) and Help Topics the contents, Help on
    // Quillmaker the overview, Using Help how to use help. No browser is asked.
    std::filesystem::copy_file(std::string(std::getenv("QUILL_BINARY_DIR")) + "/help/quilldesk.html",
                               helpDir + "/quilldesk.html");
    const struct {
        UINT id;
        const char* topic;
        const char* top;
    } topics[] = {
        {CM_HELPOVERVIEW, "10020", "Quillmaker at a glance"},
        {CM_USINGHELP, "helponhelp", "Using Help"},
        {CM_HELPTOPICS, "contents", "Quillmaker Help"},
    };
    for (const auto& t : topics) {
        Command(t.id);
        EXPECT_EQ(win::test::ShownHelp().topic, t.topic);
        EXPECT_EQ(win::test::ShownHelp().topText, t.top);
        if (t.id == CM_HELPOVERVIEW)
            win::test::SaveWindowPng(win::test::ShownHelp().window,
                                     std::string(std::getenv("QUILL_BINARY_DIR")) + "/screenshots/help_overview.png");
    }
    // The loop above ended on the contents topic, so the overview is shown first; otherwise the F1
    // check would pass even if the key did nothing.
    Command(CM_HELPOVERVIEW);
    win::test::Key(Frame()->GetHandle(), VK_F1);
    MSG msg;
    // Mirrors a message loop: only messages ProcessAppMsg declines are translated and dispatched.
    // The bound of 100 keeps a steady stream of messages from hanging the test.
    for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        if (!app->ProcessAppMsg(msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    EXPECT_EQ(win::test::ShownHelp().topText, "Quillmaker Help");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(win::test::ShellOpened().empty());

    // The tutorial only from the help folder.
    Command(CM_TUTORIAL);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Could not start the Quillmaker tutorial."});
    std::string tutorial = helpDir + "/qwtutor";
    std::ofstream(tutorial) << "#!/bin/sh\n";
    // The tutorial must be executable by its owner, which a newly written file normally is not.
    std::filesystem::permissions(tutorial, std::filesystem::perms::owner_all);
    win::test::ClearMessageBoxes();
    // The shell record accumulates, so later checks count from this baseline: one more entry after
    // the tutorial, two after the documentation.
    std::size_t opened = win::test::ShellOpened().size();
    Command(CM_TUTORIAL);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(win::test::ShellOpened().size(), opened + 1);
    // The path is quoted and followed by two empty quoted arguments.
    EXPECT_EQ(win::test::ShellOpened().back(), "\"" + tutorial + "\" \"\" \"\"");

    // Offline the documentation is the local host's.
    Command(CM_ONLINEDOCUMENTATION);
    ASSERT_EQ(win::test::ShellOpened().size(), opened + 2);
    EXPECT_EQ(win::test::ShellOpened().back(), "http://localhost/tqmgr/tqaa/en-us/default.asp");

    std::string about;
    // Queued before the command because the dialog has to be read and closed while Command is
    // still waiting; the text is copied out before the click ends it.
    win::test::ScriptNextDialog([&](HWND d) {
        char text[128];
        GetDlgItemText(d, 102, text, sizeof text);
        about = text;
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_ABOUT);
    EXPECT_EQ(about, "Quillmaker for Tessavone (Build 3.0.1)");
}

TEST_F(HelpCommands, SuperBlockCommandsWorkOnTheActiveProgram)
{
    ASSERT_EQ(Frame()->OpenProgramFile(MakeProgramFile("alpha.ed").c_str()), 0);
    win::test::ProcessEvents();
    Program* program = Frame()->GetCurrentProgram();
    ASSERT_NE(program, nullptr);
    // Supplies the new page's name, which the checks below use to find the page, its "Begin" block
    // and its window.
    win::test::ScriptNextDialog([](HWND d) {
        win::test::TypeDlgItemText(d, 100, "Billing");
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_NEWSUPERBLOCK);
    Page* billing = program->FindPage("Billing");
    ASSERT_NE(billing, nullptr);
    EXPECT_NE(billing->FindPowerBlock("Begin"), nullptr);
    EXPECT_NE(Frame()->FindPageWindow(billing), nullptr);

    // View: the chosen page's window comes up.
    win::test::ScriptNextDialog([](HWND d) {
        // Starting at -1 searches the list from the top. LB_FINDSTRING matches by prefix, ignoring
        // case, so an earlier entry that merely begins with "Sub" would be chosen instead.
        int sub = int(SendDlgItemMessage(d, 100, LB_FINDSTRING, WPARAM(-1), LPARAM("Sub")));
        win::test::SelectDlgItem(d, 100, sub);
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_VIEWSUPERBLOCKS);
    EXPECT_EQ(Frame()->GetCurrentPage(), program->FindPage("Sub"));
    win::test::AnswerNextMessageBox(IDNO); // the changed program is not saved at the end
}

} // namespace
