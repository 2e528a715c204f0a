// The exports that need no server: version, client address, log, and their buffers.
#include "gate_fixture.h"

#include <quillgate.h>

#include <cstring>

namespace quillgate::test {
namespace {

// Calls the exported functions inside the test process and checks their return code, the caller's
// buffer and the log text. The fixture gives each test a fresh temporary folder and registry file,
// so stored values and log entries do not carry over. In these cases 0 means the call succeeded,
// even if the text was cut, and 60 means it failed.
class Exports : public GateWorld {};

TEST_F(Exports, VersionIsCopiedAndCutToTheBuffer)
{
    struct Case {
        const char* stored;  // null: the value is missing
        int length;
        int result;
        const char* copied;
    } cases[] = {
        {"5.1", 16, 0, "5.1"},
        {"1.06.04 build 7", 16, 0, "1.06.04 build 7"},
        {"1.06.04 build 77", 16, 0, "1.06.04 build 7"},  // as long as the buffer: length-1 characters
        {"", 16, 0, ""},
        {nullptr, 16, 60, "untouched"},
    };
    for (const auto& c : cases) {
        // A null `stored` picks the `const char*` overload, which removes the value instead of
        // writing an empty one.
        SetValue("Quillmaker Version", c.stored);
        char buffer[32];
        // Refilled for every case, so the missing-value row shows that a failed call leaves the
        // buffer alone.
        std::strcpy(buffer, "untouched");
        EXPECT_EQ(VZGetQuillmakerVersion(buffer, c.length), c.result) << (c.stored ? c.stored : "(missing)");
        EXPECT_STREQ(buffer, c.copied);
    }
    EXPECT_NE(LoginLog().find("CLoginApp::GetQuillmakerVersion. Could not read Quillmaker Version from the registry"),
              std::string::npos);
    // One byte has room for the terminator only, so the 'x' must become a null.
    char one[1] = {'x'};
    SetValue("Quillmaker Version", "5.1");
    EXPECT_EQ(VZGetQuillmakerVersion(one, 1), 0);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(VZGetQuillmakerVersion(nullptr, 16), 60);
    EXPECT_EQ(VZGetQuillmakerVersion(one, 0), 60);
}

TEST_F(Exports, ClientAddressIsThatOfTheRouteToTheServer)
{
    char buffer[16] = {};
    ASSERT_EQ(VZGetClientIPForServer("127.0.0.1", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "127.0.0.1");
    // Started for a server: the route to it.
    setenv("QUILL_LOGIN_SERVER", "127.0.0.1", 1);
    ASSERT_EQ(VZGetClientIP(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "127.0.0.1");
    // Has to go before the next call, which would otherwise still ask for the route to that
    // server.
    unsetenv("QUILL_LOGIN_SERVER");
    // Without a login in this process: an address of this machine, never Debian's 127.0.1.1.
    ASSERT_EQ(VZGetClientIP(buffer, sizeof buffer), 0);
    EXPECT_STRNE(buffer, "127.0.1.1");
    EXPECT_NE(std::strchr(buffer, '.'), nullptr);
    char tiny[4];
    // Four bytes hold "127" and the terminator.
    ASSERT_EQ(VZGetClientIPForServer("127.0.0.1", tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "127");
    // The `.invalid` domain is reserved and never resolves.
    EXPECT_EQ(VZGetClientIPForServer("no-such-host.invalid", buffer, sizeof buffer), 60);
    EXPECT_EQ(VZGetClientIP(nullptr, 16), 60);
}

TEST_F(Exports, LogWritesTheTextAsItStands)
{
    // Used as a format string, `%s` and `%n` would read or write through arguments that were never
    // passed. The line break is logged as a backslash and an n, keeping the entry on one line.
    EXPECT_EQ(VZLoginLog("plain %s %n entry\nsecond line"), 0);
    std::string log = LoginLog();
    EXPECT_NE(log.find("plain %s %n entry\\nsecond line"), std::string::npos) << log;
    EXPECT_EQ(std::filesystem::status(dir_ / "state" / "quillmaker" / "LoginLog.txt").permissions() &
                  std::filesystem::perms::group_all,
              std::filesystem::perms::none);
}

TEST_F(Exports, ALogThatOthersCouldReadBecomesTheUsersAlone)
{
    // Left by an older version, or made by hand, readable and writable by everybody.
    const auto path = dir_ / "state" / "quillmaker" / "LoginLog.txt";
    // The fixture makes only `state`, and a file stream creates no folders.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "earlier entry\n";
    std::filesystem::permissions(path, std::filesystem::perms::all);
    EXPECT_EQ(VZLoginLog("after the upgrade"), 0);
    // The whole mode is compared: 0777 has to become exactly 0600.
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Tightening the mode must keep what the file already held.
    std::string log = LoginLog();
    EXPECT_NE(log.find("earlier entry"), std::string::npos);
    EXPECT_NE(log.find("after the upgrade"), std::string::npos);
}

}  // namespace
}  // namespace quillgate::test
