// The designer's start-up against the process's private test server: the program itself
// (bin/quilldesk) started as the login library starts it, with its launch line as arguments
// and the session through the inherited pipe; offscreen nobody answers its message boxes, so
// the window layer takes each box's default button and writes the box to standard error,
// which the test reads. Then the version gate of the designer started in this process.
#include "designer_process.h"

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

// The server's version decides the title, whether the designer calls the server current and
// which blocks its palette offers (Custom Commands since 1.06.04).
TEST_F(DesignerProgram, AServerBelow1_06_04IsGated)
{
    auto setVersion = [&](const std::string& version) {
        return server().Apply("dn: sysserviceid=3," + Suffix() + "\nchangetype: modify\nreplace: vernum\nvernum: " +
                              version + "\n");
    };
    struct Case {
        const char* version;
        bool supported;
    } cases[] = {{"1.06.04", true}, {"1.06 d", true}, {"1.06.03", false}, {"1.06 b", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(setVersion(c.version)) << server().failure();
        Start();
        ASSERT_NE(Controller(), nullptr);
        char title[256] = "";
        GetWindowText(Frame()->GetHandle(), title, sizeof title);
        EXPECT_EQ(std::string(title), std::string("Quillmaker - test-system (Tessavone Server Version ") + c.version + ")");
        EXPECT_EQ(Controller()->IsServerVersionSupported(), c.supported ? 1 : 0) << c.version;
        EXPECT_EQ(Controller()->IsBlockTypeUnsupported(415), c.supported ? 0 : 1) << c.version;
        EXPECT_EQ(PaletteIconSet::FindIconByType(415) != nullptr, c.supported) << c.version;
        EXPECT_NE(PaletteIconSet::FindIconByType(402), nullptr) << c.version;
        EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
        Stop();
        NewSession();
    }
    ASSERT_TRUE(setVersion("1.06.04"));
}

} // namespace
