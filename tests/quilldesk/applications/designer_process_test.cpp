// The designer's start-up against the process's private test server: the program itself
// (bin/quilldesk) started as the login library starts it, with its launch line as arguments
// and the session through the inherited pipe; offscreen nobody answers its message boxes, so
// the window layer takes each box's default button and writes the box to standard error,
// which the test reads. Then the version gate of the designer started in this process.
#include "designer_process.h"

#include "canvas/canvaspanes.h"
#include "model/uiprog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr const char kNotAvailable[] =
    "\"Quillmaker\" / \"Server not available.Please check connection.\" answered 1";

class DesignerProgram : public DesignerProcessTest {};

TEST_F(DesignerProgram, AFailedStartSaysWhyAndEndsWithANonzeroCode)
{
    if (!std::filesystem::exists(DesignerPath())) GTEST_SKIP() << "the designer is not built";
    std::string noServer = LaunchLine();
    noServer.replace(noServer.find("127.0.0.1"), 9, "127.0.0.2");
    struct Case {
        const char* what;
        std::string line, handover;
    } cases[] = {
        {"no hand-over", LaunchLine(), ""},
        {"a session the server does not know", LaunchLine(),
         quillgate::FormatSessionHandover("0000000000000000.unknown", SessionWinApp::encodedPassword)},
        {"no server at the line's address", noServer, Handover()},
    };
    for (const Case& c : cases) {
        DesignerProcess p = Launch(c.line, c.handover, "designer_process_failed.png");
        ASSERT_GT(p.pid, 0) << c.what;
        const int status = WaitForDesigner(p.pid, 120);
        const std::string errors = ReadFile(Errors());
        ASSERT_TRUE(WIFEXITED(status)) << c.what << "\n" << errors;
        EXPECT_EQ(WEXITSTATUS(status), VZWinApp::kStartFailedExitCode) << c.what << "\n" << errors;
        EXPECT_NE(errors.find(kNotAvailable), std::string::npos) << c.what << "\n" << errors;
        ExpectNothingSecret(p, Errors());
    }
}

TEST_F(DesignerProgram, AnEmptyLineStartsInLocalModeAndOffersNoRecovery)
{
    if (!std::filesystem::exists(DesignerPath())) GTEST_SKIP() << "the designer is not built";
    // A program file left in the program folder: online it would be offered for recovery.
    std::filesystem::copy_file(QUILL_DEFAULT_PROGRAM, LocalFile("Left Behind"));
    const std::string before = ReadFile(LocalFile("Left Behind"));
    DesignerProcess p = Launch("", "", "designer_process_local.png");
    ASSERT_GT(p.pid, 0);
    EXPECT_EQ(p.environ.find(quillgate::kSessionFdVariable), std::string::npos);
    const int status = WaitForDesigner(p.pid, 120);
    const std::string errors = ReadFile(Errors());
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_EQ(errors.find("MessageBox"), std::string::npos) << errors;
    EXPECT_EQ(ReadFile(LocalFile("Left Behind")), before);
    EXPECT_TRUE(std::filesystem::exists(PicturePath("designer_process_local.png")));
}

// The designer process of the gate test: started with its launch line in the environment and
// the session in the pipe, it writes its title, whether it calls the server current, whether
// it leaves out Custom Commands (415) and whether its palette offers 415 and Menu (402), then
// ends as the user ends it.
TEST(GateChild, ReportsWhatTheServerVersionMeans)
{
    const std::string report = Env("QUILL_GATE_REPORT");
    if (report.empty()) GTEST_SKIP() << "started only by the gate test";
    InstallCanvasPanes();
    InstallWinApp();
    const std::string line = Env("QUILL_GATE_LINE");
    UIApp app("Quillmaker", nullptr, nullptr, line.c_str(), SW_SHOW);
    app.InitInstance();
    win::test::ProcessEvents();
    auto* controller = dynamic_cast<VZWinApp*>(VZController::Get());
    ASSERT_NE(controller, nullptr);
    char title[256] = "";
    GetWindowText(app.GetMainFrame()->GetHandle(), title, sizeof title);
    std::ofstream(report) << title << "\n"
                          << controller->IsServerVersionSupported() << controller->IsBlockTypeUnsupported(415)
                          << (PaletteIconSet::FindIconByType(415) != nullptr)
                          << (PaletteIconSet::FindIconByType(402) != nullptr) << "\n";
    app.GetMainFrame()->SendMessage(WM_CLOSE);
    win::test::ProcessEvents();
}

// The server's version decides, in the designer process, the title, whether the server is
// current and which blocks the palette offers (Custom Commands since 1.06.04).
TEST_F(DesignerProgram, AServerBelow1_06_04IsGated)
{
    auto setVersion = [&](const std::string& version) {
        return server().Apply("dn: sysserviceid=3," + Suffix() + "\nchangetype: modify\nreplace: vernum\nvernum: " +
                              version + "\n");
    };
    struct Case {
        const char* version;
        const char* report;  // supported, 415 left out, 415 offered, 402 offered
    } cases[] = {{"1.06.04", "1011"}, {"1.06 d", "1011"}, {"1.06.03", "0101"}, {"1.06 b", "0101"}};
    const std::filesystem::path report = dir_ / "gate-report.txt";
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const Case& c : cases) {
        ASSERT_TRUE(setVersion(c.version)) << server().failure();
        std::filesystem::remove(report);
        DesignerProcess p = SpawnDesigner(exe, {exe, "--gtest_filter=GateChild.*"}, Handover(),
                                          {"QUILL_GATE_REPORT=" + report.string(), "QUILL_GATE_LINE=" + LaunchLine()},
                                          Errors());
        ASSERT_GT(p.pid, 0);
        const int status = WaitForDesigner(p.pid, 120);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.version << "\n" << ReadFile(Errors());
        EXPECT_EQ(ReadFile(report), std::string("Quillmaker - test-system (Tessavone Server Version ") + c.version +
                                        ")\n" + c.report + "\n");
        ExpectNothingSecret(p, Errors());
        NewSession();  // the designer that ended closed its session
    }
    ASSERT_TRUE(setVersion("1.06.04"));
}

} // namespace
