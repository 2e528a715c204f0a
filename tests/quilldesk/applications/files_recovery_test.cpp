// Auto-save and recovery for real: a designer process opens a new application on the test
// server, makes an edit, and timer 7 writes the local copy; the process is killed with
// SIGKILL. The designer started again offers the copy: Yes opens it with the edit, marked
// modified, and a save reaches the server; No leaves the file and opens nothing.
#include "online_designer.h"

#include "canvas/editchild.h"
#include "model/uiprog.h"
#include "vzui/commandids.h"
#include "vzui/editmdi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

constexpr const char kSettings[] = "[Main]\nAuto Name=TRUE\nAuto Save Enabled=TRUE\nAuto Save Interval=1\n";

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The designer process the test kills: started by the test below with everything it needs in
// its environment (the server, registry and settings folders are the parent's); it makes the
// edit, lets timer 7 write the local copy, says so through the marker file and waits.
TEST(RecoveryChild, RunsUntilKilled)
{
    const std::string marker = Env("QUILL_RECOVERY_CHILD");
    if (marker.empty()) GTEST_SKIP() << "started only by the recovery test";
    InstallCanvasPanes();
    SessionWinApp::contextId = Env("QUILL_RECOVERY_CONTEXT");
    SessionWinApp::encodedPassword = Env("QUILL_RECOVERY_ENCODED");
    VZController::SetFactory([]() -> VZController* { return new SessionWinApp; });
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
    frame->SendMessage(WM_COMMAND, CM_FILENEW, 0);
    win::test::ProcessEvents();
    ASSERT_NE(frame->GetCurrentProgram(), nullptr);
    auto* pane = dynamic_cast<EditChild*>(frame->ActivePageWindow()->FindPane(PanePage));
    ASSERT_NE(pane, nullptr);
    pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(EndBlockType), 300, 200);
    // Timer 7 as the frame receives it.
    frame->SendMessage(WM_TIMER, VZWinApp::kAutoSaveTimerId, 0);
    std::ofstream(marker) << "saved";
    for (;;) {
        win::test::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class Recovery : public OnlineDesigner {
protected:
    // Runs the designer process up to its auto-save and kills it.
    void RunAndKill(const std::string& name)
    {
        const std::filesystem::path marker = dir_ / "child-saved";
        setenv("QUILL_RECOVERY_CHILD", marker.c_str(), 1);
        setenv("QUILL_RECOVERY_CONTEXT", SessionWinApp::contextId.c_str(), 1);
        setenv("QUILL_RECOVERY_ENCODED", SessionWinApp::encodedPassword.c_str(), 1);
        setenv("QUILL_RECOVERY_LINE", LaunchLine().c_str(), 1);
        setenv("QUILL_RECOVERY_NAME", name.c_str(), 1);
        std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=RecoveryChild.RunsUntilKilled";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
        for (const char* name : {"QUILL_RECOVERY_CHILD", "QUILL_RECOVERY_CONTEXT", "QUILL_RECOVERY_ENCODED",
                                 "QUILL_RECOVERY_LINE", "QUILL_RECOVERY_NAME"})
            unsetenv(name);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        bool ended = false;
        while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(std::filesystem::exists(marker)) << "the designer process ended before its auto-save";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
};

TEST_F(Recovery, AKilledDesignersAutoSavedEditIsOfferedAndReachesTheServer)
{
    const std::string name = "Recover Me";
    WriteSettings(kSettings);
    RunAndKill(name);
    ASSERT_TRUE(std::filesystem::exists(LocalFile(name)));

    // Started again: Yes opens the copy with the edit, marked modified.
    win::test::AnswerNextMessageBox(IDYES);
    Start();
    ASSERT_EQ(Boxes(), std::vector<std::string>{"A recovery version of the application 'Recover Me' was found.\nDo you "
                                                "wish to restore the application now?"});
    ASSERT_EQ(ActiveName(), name);
    Program* program = Frame()->GetCurrentProgram();
    EXPECT_TRUE(program->IsModified());
    const std::size_t blocks = program->FindMainPage()->blocks.size();
    EXPECT_EQ(blocks, 2u) << "Begin and the edit";
    win::test::SaveWindowPng(Frame()->GetHandle(), "filecmd_recovered.png");

    // Saved to the server, closed, and opened from the server again: the edit is there.
    win::test::ClearMessageBoxes();
    Command(CM_FILESAVE);
    EXPECT_FALSE(Frame()->GetCurrentProgram()->IsModified()) << ::testing::PrintToString(Boxes());
    Command(CM_FILECLOSE);
    ASSERT_EQ(Controller()->GetUserAppCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(LocalFile(name)));
    Choose(name);
    Command(CM_FILEOPEN);
    ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Frame()->GetCurrentProgram()->FindMainPage()->blocks.size(), blocks);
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
}

} // namespace
