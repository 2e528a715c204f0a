// The application controller: the launch line, the start-up arguments, the version gate and
// a failed start-up, with the client-server library's calls recorded; then the controller
// made by the real application object and frame, offline.
#include "applications/vzlaunchline.h"
#include "applications/vzwinapp.h"
#include "vzui/commandids.h"
#include "vzui/frame_fixture.h"

#include <gtest/gtest.h>
#include <screenshots.h>
#include <win/testing.h>

#include <cstring>
#include <stdexcept>

namespace {

// ---- the launch line -------------------------------------------------------------------

TEST(LaunchLine, FieldsAreSplitAtTheSeparatorAndTheLastReadsEmpty)
{
    // Fields count from 1. A row lists just the fields worth checking, `texts` read through Field
    // and `numbers` through Number.
    struct Case {
        const char* line;
        bool local;
        std::vector<std::pair<int, std::string>> texts;
        std::vector<std::pair<int, int>> numbers;
    } cases[] = {
        {"", true, {{1, ""}, {3, ""}, {17, ""}}, {{6, 0}, {16, 0}}},
        // fewer than eighteen fields: the last one present and all behind it read empty
        {"Q : LAB : sys", false, {{1, "Q"}, {2, "LAB"}, {3, ""}, {4, ""}}, {{4, 0}}},
        // blanks inside text fields stay; number fields are read without them
        {"  Q :  my sys  :  12  : x", false, {{1, "Q"}, {2, " my sys "}, {3, " 12 "}, {4, ""}}, {{3, 12}}},
        {"a : -5x : +7 : 99999999999 : x", false, {{2, "-5x"}}, {{2, -5}, {3, 7}, {4, 2147483647}, {1, 0}}},
        // a full line of eighteen: the launch code in the last field reads empty and 0
        {"Quillmaker : Lab : sys : 0 : 10.0.0.1 : 0 : 0 : 0 : admin : 0 : 42 : 1 :  : L1 :  : 636 : 1 : 12345678",
         false,
         {{3, "sys"}, {5, "10.0.0.1"}, {9, "admin"}, {13, ""}, {14, "L1"}, {15, ""}, {18, ""}},
         {{11, 42}, {16, 636}, {17, 1}, {18, 0}}},
    };
    for (const Case& c : cases) {
        // The separator takes one blank on each side of its colon and surplus blanks stay with the
        // field, so "  Q :  my sys  :  12  : x" gives " my sys " and " 12 "; the blanks that open
        // the line are dropped. A number ends at the first character that cannot belong to it:
        // "-5x" reads -5 and "a" reads 0.
        VZLaunchLine line = SplitLaunchLine(c.line);
        EXPECT_EQ(line.localMode, c.local) << c.line;
        for (auto& [field, text] : c.texts) EXPECT_EQ(line.Field(field), text) << c.line << " field " << field;
        for (auto& [field, number] : c.numbers) EXPECT_EQ(line.Number(field), number) << c.line << " field " << field;
    }
    // Numbers out of range stop at the nearest int at both ends. The lowest int is written as a
    // subtraction because 2147483648 itself does not fit an int.
    EXPECT_EQ(ReadLaunchNumber("-99999999999"), -2147483647 - 1);
    // A null line counts as an empty one, which means local mode.
    EXPECT_TRUE(SplitLaunchLine(nullptr).localMode);
}

TEST(LaunchLine, InitArgumentsOnlineAndOffline)
{
    // Counted from 1, field 5 is the server address, 7 is notRead1, 9 the user, 11 the customer,
    // 14 the location, 16 the port and 17 the SSL level. Most values differ from one another, so a
    // field taken from the wrong place shows.
    const char* online =
        "Quillmaker : Lab : sys : 0 : 10.0.0.1 : 2 : 7 : 0 : admin : 0 : 42 : 1 :  : L1 :  : 1636 : 1 : 12345678";
    // The log level, log interval, context and password are arguments of their own and do not come
    // from the line.
    VZInitArguments on = MakeInitArguments(SplitLaunchLine(online), 2, 30, "ctx-9", "secret");
    EXPECT_TRUE(on.hasServer);
    EXPECT_EQ(on.notRead1, 7);
    EXPECT_EQ(on.customerId, 42);
    EXPECT_EQ(on.failAfterInit, 2);
    EXPECT_EQ(on.encodedPassword, "secret"); // from the hand-over, never the line
    EXPECT_EQ(on.systemName, "sys");
    EXPECT_EQ(on.serverAddress, "10.0.0.1");
    EXPECT_EQ(on.notRead2, 0);
    EXPECT_EQ(on.userId, "admin");
    EXPECT_EQ(on.logLevel, 2);
    EXPECT_EQ(on.logInterval, 30);
    EXPECT_EQ(on.contextId, "ctx-9");
    EXPECT_EQ(on.locationId, "L1");
    EXPECT_EQ(on.sslPort, 1636);
    EXPECT_EQ(on.sslLevel, 1);

    // Without a server the context and password passed in are dropped: the password is empty, and
    // context and location both become "2". The port falls back to 636, while the log level still
    // comes from the argument.
    VZInitArguments off = MakeInitArguments(SplitLaunchLine(""), 3, 0, "ignored", "ignored");
    EXPECT_FALSE(off.hasServer);
    EXPECT_EQ(off.encodedPassword, "");
    EXPECT_EQ(off.userId, "");
    EXPECT_EQ(off.customerId, 0);
    EXPECT_EQ(off.contextId, "2");
    EXPECT_EQ(off.locationId, "2");
    EXPECT_EQ(off.sslPort, 636);
    EXPECT_EQ(off.sslLevel, 0);
    EXPECT_EQ(off.logLevel, 3);
}

// ---- versions ----------------------------------------------------------------------------

TEST(Versions, ParsingAndOrder)
{
    // The fourth number tells the letter form (1) from the dotted form (0). A letter in either
    // case gives the third number: b is 2, c is 3, but d is 30. What follows the third number is
    // ignored, as is a letter with no minor version before it ("2 x").
    struct Parse {
        const char* text;
        VZWinApp::VersionNumbers numbers;
    } parses[] = {
        {"1.06.04", {1, 6, 4, 0}}, {"1.06 b", {1, 6, 2, 1}}, {"1.06c", {1, 6, 3, 1}}, {"1.06 D", {1, 6, 30, 1}},
        {"", {0, 0, 0, 0}},       {"2", {2, 0, 0, 0}},      {"2 x", {2, 0, 0, 0}},   {"1.7-rc", {1, 7, 0, 0}},
        {"1.06.04.9 extra", {1, 6, 4, 0}},
    };
    for (const Parse& p : parses) EXPECT_EQ(VZWinApp::ParseVersionText(p.text), p.numbers) << p.text;

    // The answer is 0 for equal versions, 1 when the first is newer and 2 when the second is.
    // "1.06 d" beats "1.06.04" because its third number is 30 against 4, while "1.06 b" loses with
    // 2 against 4.
    struct Order {
        const char* first;
        const char* second;
        int answer;
    } orders[] = {
        {"1.06 b", "1.06.04", 2}, {"1.06.04", "1.06 d", 2}, {"1.06 d", "1.06.04", 1}, {"1.06.04", "1.06.04", 0},
        {"1.06.03", "1.06.04", 2}, {"", "1.06.04", 2},      {"2.0", "1.06.04", 1},    {"1.6.4", "1.06.04", 0},
    };
    for (const Order& o : orders)
        EXPECT_EQ(VZWinApp::CompareVersionTexts(o.first, o.second), o.answer) << o.first << " vs " << o.second;
}

// ---- start-up with the library's calls recorded -------------------------------------------

struct FailedStart : std::runtime_error {
    FailedStart() : std::runtime_error("ended") {}
};

// Replaces the calls that would reach the library, the session or the process's end. A test sets
// the answers before Init and reads the records afterwards.
class RecordingWinApp : public VZWinApp {
public:
    RecordingWinApp() : VZWinApp(nullptr) {}
    // For both answers 0 means success.
    int initAnswer = 0;
    int versionAnswer = 0;
    std::string version = "1.06.04";
    bool sessionRead = false;
    std::vector<VZInitArguments> inits;
    int versionCalls = 0;

protected:
    int CallInit(const VZInitArguments& args) override
    {
        // The vector keeps its own copy, so the arguments can be checked after Init has returned
        // or thrown.
        inits.push_back(args);
        return initAnswer;
    }
    int CallGetServerVersion(int, const char*, std::string& text) override
    {
        ++versionCalls;
        // The text is filled in even when the answer is an error, so a test can tell whether the
        // controller ignores it then.
        text = version;
        return versionAnswer;
    }
    // The override must not return either, so it throws; the exception leaves Init and the test
    // catches it.
    [[noreturn]] void EndAfterFailedStart() override { throw FailedStart(); }
    bool ReadSession(std::string& contextId, std::string& encodedPassword) override
    {
        sessionRead = true;
        contextId = "ctx";
        encodedPassword = "pw";
        return true;
    }
};

// The two literals join as "L :  : 636", which leaves field 15 empty and keeps the port in field
// 16.
constexpr const char kOnline[] = "Quillmaker : Lab : sys : 0 : 10.0.0.1 : 0 : 0 : 0 : admin : 0 : 1 : 1 :  : L : "
                                 " : 636 : 0 : 12345678";

TEST(ControllerStart, OfflineAsksNoVersionAndSupportsEveryBlock)
{
    RecordingWinApp app;
    // Constructing the controller is enough to make it the current one, before Init runs.
    EXPECT_EQ(VZController::Get(), &app);
    app.Init("");
    EXPECT_TRUE(app.IsLocalMode());
    EXPECT_FALSE(app.sessionRead);
    // The library is initialised offline too, just without a server.
    ASSERT_EQ(app.inits.size(), 1u);
    EXPECT_FALSE(app.inits[0].hasServer);
    EXPECT_EQ(app.versionCalls, 0);
    EXPECT_STREQ(app.CaptionText(), "");
    // With no server to be too old, the version counts as supported and block 415 stays available.
    EXPECT_EQ(app.IsServerVersionSupported(), 1);
    EXPECT_EQ(app.IsBlockTypeUnsupported(415), 0);
}

TEST(ControllerStart, OnlineVersionGate)
{
    struct Case {
        const char* version;
        int versionAnswer;
        int supported;
        const char* title;
    } cases[] = {
        {"1.06.04", 0, 1, "sys (Tessavone Server Version 1.06.04)"},
        {"1.06 d", 0, 1, "sys (Tessavone Server Version 1.06 d)"},
        {"1.06.03", 0, 0, "sys (Tessavone Server Version 1.06.03)"},
        {"1.06 b", 0, 0, "sys (Tessavone Server Version 1.06 b)"},
        // an unanswered version request is not reported: no version, the old server's blocks
        {"9.9", 5, 0, "sys"},
    };
    for (const Case& c : cases) {
        // A new controller for each row, so no version or recorded call carries over from the row
        // before.
        RecordingWinApp app;
        app.version = c.version;
        app.versionAnswer = c.versionAnswer;
        app.Init(kOnline);
        EXPECT_FALSE(app.IsLocalMode());
        EXPECT_TRUE(app.sessionRead);
        ASSERT_EQ(app.inits.size(), 1u);
        EXPECT_EQ(app.inits[0].contextId, "ctx");
        EXPECT_EQ(app.inits[0].locationId, "L");
        EXPECT_EQ(app.IsServerVersionSupported(), c.supported) << c.version;
        // Block 415 is held back exactly when the server is not supported; 414 does not depend on
        // the version.
        EXPECT_EQ(app.IsBlockTypeUnsupported(415), 1 - c.supported) << c.version;
        EXPECT_EQ(app.IsBlockTypeUnsupported(414), 0);
        EXPECT_STREQ(app.CaptionText(), c.title);
    }
}

TEST(ControllerStart, TitleAndVersionAreBounded)
{
    RecordingWinApp app;
    app.version = std::string(300, '7');
    // The system name opens the title, so 400 characters of it fill the title alone. The cut of
    // the version has to be checked through its own getter.
    std::string line = "Q : L : " + std::string(400, 's') + " : 0 : h : 0 : 0 : 0 : u : 0 : 1 : 1 :  : L :  : 636 : 0 : 1";
    app.Init(line.c_str());
    EXPECT_EQ(std::strlen(app.CaptionText()), 254u);
    EXPECT_EQ(app.GetServerVersionText().size(), 49u);
}

TEST(ControllerStart, AFailedInitShowsWhyAndEnds)
{
    struct Case {
        int answer;
        const char* text;
    } cases[] = {
        {74, "Unsupported server version."},
        {60, "Server not available.Please check connection."},
        {73, "Server not available.Please check connection."},
        // The product key without the file-transfer account: its values named, not the connection.
        {75, "The product key SOFTWARE\\Corvan\\Tessavone\\Quillmaker names no file-transfer account (the values "
             "\"FileTransferAccount\" and \"FileTransferPassword\"), so no application could be opened or saved on "
             "the server.\nPlease ask the administrator of this installation."},
    };
    for (const Case& c : cases) {
        // The list of shown boxes is shared by all rows, so it is emptied first for the count of
        // one to hold.
        win::test::ClearMessageBoxes();
        RecordingWinApp app;
        app.initAnswer = c.answer;
        // The answer is queued beforehand because the box opens inside Init, which does not come
        // back.
        win::test::AnswerNextMessageBox(IDOK);
        EXPECT_THROW(app.Init(kOnline), FailedStart);
        ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
        EXPECT_EQ(win::test::MessageBoxes()[0].text, c.text);
        EXPECT_EQ(win::test::MessageBoxes()[0].caption, "Quillmaker");
        // A failed initialisation ends the start before the version is asked for.
        EXPECT_EQ(app.versionCalls, 0);
    }
}

// ---- the controller the designer makes -------------------------------------------------

class DesignerStart : public FrameTest {
protected:
    void SetUp() override { InstallWinApp(); }
    void TearDown() override
    {
        FrameTest::TearDown();
        // Without this the factory would stay set for tests that run later in the same process.
        VZController::SetFactory(nullptr);
    }
};

TEST_F(DesignerStart, AnEmptyLineStartsOfflineWithTheController)
{
    Start();
    auto* controller = dynamic_cast<VZWinApp*>(VZController::Get());
    ASSERT_NE(controller, nullptr);
    // The controller also serves as the fault handler while it lives.
    EXPECT_EQ(GetFaultHandler(), controller);
    EXPECT_TRUE(controller->IsLocalMode());
    EXPECT_EQ(controller->IsServerVersionSupported(), 1);
    char title[256];
    GetWindowText(Frame()->GetHandle(), title, sizeof title);
    // Offline there is no system name or version to add, so the title is the bare program name.
    EXPECT_STREQ(title, "Quillmaker");

    // The command states as the menu bar shows them: what needs an application waits for one.
    HMENU bar = GetMenu(Frame()->GetHandle());
    // MF_BYCOMMAND also searches the submenus, so the menu bar's handle is enough for every
    // command.
    auto grayed = [&](UINT id) { return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    struct Row {
        UINT id;
        bool grayed;
    } rows[] = {
        {CM_FILENEW, false},  {CM_FILEOPEN, false},  {CM_FILEDELETE, false}, {CM_AUTOSAVEOPTIONS, false},
        {CM_FILESAVE, true},  {CM_FILESAVEAS, true}, {CM_FILECLOSE, true},   {CM_EDITPASTE, true},
        {CM_FILEEXIT, false},
    };
    for (const Row& r : rows) EXPECT_EQ(grayed(r.id), r.grayed) << r.id;
    EXPECT_TRUE(controller->IsBlockClipboardEmpty());
    EXPECT_EQ(controller->GetActiveUserApp(), nullptr);
    win::test::SaveWindowPng(Frame()->GetHandle(), quill::testing::ScreenshotPath("applications/controller_offline_start.png"));

    Stop();
    EXPECT_EQ(VZController::Get(), nullptr);
    // The pointer is only compared here; the controller is gone after Stop and must not be used
    // through it.
    EXPECT_NE(GetFaultHandler(), controller);
}

} // namespace
