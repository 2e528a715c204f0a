// Auto-save and recovery for real: a designer process, given its session through the pipe
// as the login library gives it, opens an application of the test server, writes a text note
// through the frame's commands, and timer 7 writes the local copy; the process is killed with
// SIGKILL. The designer started again offers the copy: Yes opens it with the note, marked
// modified, and a save reaches the server; No leaves the file and opens nothing.
#include "designer_process.h"

#include "canvas/editchild.h"
#include "model/uiprog.h"
#include "vzui/commandids.h"
#include "vzui/editmdi.h"

#include <gtest/gtest.h>
#include <screenshots.h>

#include <chrono>
#include <thread>

namespace {

constexpr const char kSettings[] = "[Main]\nAuto Name=TRUE\nAuto Save Enabled=TRUE\nAuto Save Interval=1\n";
constexpr const char kNote[] = "Open from 8 to 6";

// The texts of a page's notes.
std::vector<std::string> Notes(Page* page)
{
    std::vector<std::string> texts;
    for (VZTextUI* note : page->textNotes) texts.push_back(static_cast<const char*>(note->text));
    return texts;
}

// The designer process the test kills: started by the test below with its launch line and
// the application's name in its environment and the session in the pipe, the real controller
// reads it there. It opens the application, writes the note, lets timer 7 write the local
// copy, says so through the marker file and waits.
TEST(RecoveryChild, RunsUntilKilled)
{
    const std::string marker = Env("QUILL_RECOVERY_CHILD");
    if (marker.empty()) GTEST_SKIP() << "started only by the recovery test";
    InstallCanvasPanes();
    InstallWinApp();
    const std::string line = Env("QUILL_RECOVERY_LINE");
    UIApp app("Quillmaker", nullptr, nullptr, line.c_str(), SW_SHOW);
    app.InitInstance();
    win::test::ProcessEvents();
    UIMDIFrame* frame = app.GetMainFrame();
    const std::string name = Env("QUILL_RECOVERY_NAME");
    win::test::ScriptNextDialog([name](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 102, name.c_str());
        win::test::ClickDlgButton(dialog, IDOK);
    });
    frame->SendMessage(WM_COMMAND, CM_FILEOPEN, 0);
    win::test::ProcessEvents();
    ASSERT_NE(frame->GetCurrentProgram(), nullptr) << "File > Open of " << name;
    auto* pane = dynamic_cast<EditChild*>(frame->ActivePageWindow()->FindPane(PanePage));
    ASSERT_NE(pane, nullptr);
    // Define > Create Text Note, drawn with the mouse and typed.
    frame->SendMessage(WM_COMMAND, CM_CREATETEXTNOTE, 0);
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONDOWN, 40, 300, MK_LBUTTON);
    win::test::Mouse(pane->GetHandle(), WM_MOUSEMOVE, 230, 380, MK_LBUTTON);
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONUP, 230, 380);
    win::test::ProcessEvents();
    HWND edit = ::GetFocus();
    ASSERT_NE(edit, nullptr);
    ::SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(kNote));
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONDOWN, 600, 600, MK_LBUTTON);
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONUP, 600, 600);
    win::test::ProcessEvents();
    ASSERT_EQ(Notes(frame->GetCurrentProgram()->FindMainPage()), std::vector<std::string>{kNote});
    ASSERT_TRUE(frame->GetCurrentProgram()->IsModified());
    // Timer 7 as the frame receives it.
    frame->SendMessage(WM_TIMER, VZWinApp::kAutoSaveTimerId, 0);
    std::ofstream(marker) << "saved";
    for (;;) {
        win::test::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class Recovery : public DesignerProcessTest {
protected:
    // The application made on the server by File > New and closed again.
    void MakeOnServer(const std::string& name)
    {
        Start();
        Choose(name);
        Command(CM_FILENEW);
        ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
        Command(CM_FILECLOSE);
        ASSERT_EQ(Controller()->GetUserAppCount(), 0);
        Stop();
        NewSession();
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    // Runs the designer process up to its auto-save and kills it.
    void RunAndKill(const std::string& name)
    {
        MakeOnServer(name);
        const std::filesystem::path marker = dir_ / "child-saved", errors = dir_ / "child-errors.txt";
        std::filesystem::remove(marker);
        const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
        DesignerProcess child =
            SpawnDesigner(exe, {exe, "--gtest_filter=RecoveryChild.RunsUntilKilled"},
                          quillgate::FormatSessionHandover(SessionWinApp::contextId, SessionWinApp::encodedPassword),
                          {"QUILL_RECOVERY_CHILD=" + marker.string(), "QUILL_RECOVERY_LINE=" + LaunchLine(),
                           "QUILL_RECOVERY_NAME=" + name},
                          errors);
        ASSERT_GT(child.pid, 0);
        EXPECT_NE(child.environ.find(std::string(quillgate::kSessionFdVariable) + "="), std::string::npos);
        const int status = WaitForDesigner(child.pid, 120, [&] { return std::filesystem::exists(marker); });
        const bool ended = status != 0 || !std::filesystem::exists(marker);
        if (!ended) {
            kill(child.pid, SIGKILL);
            int killed = 0;
            waitpid(child.pid, &killed, 0);
            EXPECT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL);
        }
        ASSERT_FALSE(ended) << "the designer process ended before its auto-save:\n" << ReadFile(errors);
        ExpectNothingSecret(child, errors);
        ASSERT_TRUE(std::filesystem::exists(LocalFile(name)));
    }
};

TEST_F(Recovery, AKilledDesignersAutoSavedEditIsOfferedAndReachesTheServer)
{
    const std::string name = "Recover Me";
    WriteSettings(kSettings);
    RunAndKill(name);
    ASSERT_TRUE(std::filesystem::exists(LocalFile(name)));

    // Started again: Yes opens the copy with the note, marked modified.
    win::test::AnswerNextMessageBox(IDYES);
    Start();
    ASSERT_EQ(Boxes(), std::vector<std::string>{"A recovery version of the application 'Recover Me' was found.\nDo you "
                                                "wish to restore the application now?"});
    EXPECT_EQ(win::test::MessageBoxes()[0].type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON1)) << "Yes is the default";
    ASSERT_EQ(ActiveName(), name);
    Program* program = Frame()->GetCurrentProgram();
    EXPECT_TRUE(program->IsModified());
    EXPECT_EQ(Notes(program->FindMainPage()), std::vector<std::string>{kNote});
    win::test::SaveWindowPng(Frame()->GetHandle(), quill::testing::ScreenshotPath("applications/filecmd_recovered.png"));

    // Saved to the server, closed, and opened from the server again: the note is there.
    win::test::ClearMessageBoxes();
    Command(CM_FILESAVE);
    EXPECT_FALSE(Frame()->GetCurrentProgram()->IsModified()) << ::testing::PrintToString(Boxes());
    Command(CM_FILECLOSE);
    ASSERT_EQ(Controller()->GetUserAppCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(LocalFile(name)));
    Choose(name);
    Command(CM_FILEOPEN);
    ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Notes(Frame()->GetCurrentProgram()->FindMainPage()), std::vector<std::string>{kNote});
}

TEST_F(Recovery, NoLeavesTheCopyAndOpensNothing)
{
    const std::string name = "Leave Me";
    WriteSettings(kSettings);
    RunAndKill(name);
    const std::string copy = ReadFile(LocalFile(name));
    win::test::AnswerNextMessageBox(IDNO);
    Start();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Controller()->GetUserAppCount(), 0);
    EXPECT_EQ(Frame()->GetCurrentProgram(), nullptr);
    EXPECT_EQ(ReadFile(LocalFile(name)), copy);

    // The lock the killed designer left is this user's: File > Open asks whether to take it
    // over, and a No (the library's 29) opens nothing and says nothing more.
    win::test::ClearMessageBoxes();
    Choose(name);
    win::test::AnswerNextMessageBox(IDNO);
    Command(CM_FILEOPEN);
    ASSERT_EQ(Boxes().size(), 1u) << ::testing::PrintToString(Boxes());
    EXPECT_NE(Boxes()[0].find("Application is locked."), std::string::npos) << Boxes()[0];
    EXPECT_EQ(Controller()->GetUserAppCount(), 0);
    EXPECT_EQ(ReadFile(LocalFile(name)), copy);
}

// The designer program itself recovers the killed run: started as the login library starts
// it, it offers the copy (Yes is the default button, which the window layer takes offscreen),
// opens it, saves its picture and closes; the close asks whether to save (Yes again) and the
// note reaches the server.
TEST_F(Recovery, TheDesignerProgramRecoversTheKilledRunAndSavesItOnClose)
{
    if (!std::filesystem::exists(DesignerPath())) GTEST_SKIP() << "the designer is not built";
    const std::string name = "Program Recovers";
    WriteSettings(kSettings);
    RunAndKill(name);
    DesignerProcess p = Launch(LaunchLine(), Handover(), "designer_process_recovered.png");
    ASSERT_GT(p.pid, 0);
    EXPECT_NE(p.cmdline.find("Quillmaker : Lab : test-system : 0 : 127.0.0.1"), std::string::npos) << p.cmdline;
    const int status = WaitForDesigner(p.pid, 120);
    const std::string errors = ReadFile(Errors());
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_NE(errors.find("\"A recovery version of the application 'Program Recovers' was found.\nDo you wish to "
                          "restore the application now?\" answered 6"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(LocalFile(name))) << "closed normally\n" << errors;
    ExpectNothingSecret(p, Errors());

    NewSession();
    Start();
    EXPECT_TRUE(Boxes().empty()) << "nothing left to recover: " << ::testing::PrintToString(Boxes());
    Choose(name);
    Command(CM_FILEOPEN);
    ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Notes(Frame()->GetCurrentProgram()->FindMainPage()), std::vector<std::string>{kNote});
}

} // namespace
