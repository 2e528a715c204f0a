// tools/testserver as a new user finds it: its help, what it prints, what it writes into
// server.conf, and set-ups it refuses without leaving anything behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testserver/test_server.h"

#include <child_process.h>

namespace fs = std::filesystem;
using quill::testing::RunCommand;

namespace {

std::string Tool() { return std::string(QUILL_TESTSERVER_SOURCE_DIR) + "/tools/testserver"; }

class TestserverTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quill-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
    }
    void TearDown() override
    {
        std::string out;
        RunCommand({Tool(), "stop", base_ + "/srv"}, {}, out);
        fs::remove_all(base_);
    }
    int Start(const std::vector<std::string>& options, std::string& out)
    {
        std::vector<std::string> args = {Tool(), "start", base_ + "/srv", "--owner-pid", std::to_string(getpid())};
        args.insert(args.end(), options.begin(), options.end());
        return RunCommand(args, {}, out);
    }
    std::string base_;
};

}  // namespace

TEST_F(TestserverTool, HelpListsEveryOption)
{
    std::string out;
    ASSERT_EQ(RunCommand({Tool(), "--help"}, {}, out), 0);
    for (const char* option : {"--suffix", "--admin-mailbox", "--admin-password-file", "--file-transfer-account",
                               "--file-transfer-password-file", "--page-size", "--max-applications",
                               "--program-template", "--build", "--owner-pid", "stop DIR", "adduser DIR MAILBOX",
                               "registry.conf", "FileTransferAccount", "BinDir"})
        EXPECT_NE(out.find(option), std::string::npos) << option;
    EXPECT_EQ(RunCommand({Tool(), "start", base_ + "/srv", "--help"}, {}, out), 0);
    EXPECT_NE(out.find("--max-applications"), std::string::npos);
    EXPECT_FALSE(fs::exists(base_ + "/srv"));
}

TEST_F(TestserverTool, StartTellsWhereAndHowAndKeepsItsSetUp)
{
    std::string out;
    ASSERT_EQ(Start({"--page-size", "7"}, out), 0) << out;
    EXPECT_NE(out.find("administrator DN: uid="), std::string::npos) << out;
    EXPECT_NE(out.find("ldapsearch -x -H ldap://127.0.0.1:"), std::string::npos) << out;
    std::ifstream conf(base_ + "/srv/server.conf");
    std::stringstream text;
    text << conf.rdbuf();
    EXPECT_NE(text.str().find("\nldapi_url=ldapi://%2F"), std::string::npos) << text.str();
    // The ready line works as printed, with the manager's socket.
    auto at = text.str().find("\nldapi_url=");
    std::string url = text.str().substr(at + 11, text.str().find('\n', at + 1) - at - 11);
    ASSERT_EQ(RunCommand({"ldapsearch", "-Q", "-LLL", "-Y", "EXTERNAL", "-H", url, "-b", "cn=server,o=tessavone", "-s",
                          "base", "maxapplications"},
                         {}, out),
              0)
        << out;
    EXPECT_NE(out.find("maxapplications: 49000"), std::string::npos) << out;

    ASSERT_EQ(RunCommand({Tool(), "stop", base_ + "/srv"}, {}, out), 0);
    // Options that differ from the set-up are refused; the same ones, or none, start it.
    for (const std::vector<std::string>& different :
         {std::vector<std::string>{"--page-size", "9"}, {"--suffix", "o=other"}, {"--max-applications", "5"}}) {
        EXPECT_NE(Start(different, out), 0) << different.front();
        EXPECT_NE(out.find("was set up with"), std::string::npos) << out;
        EXPECT_TRUE(fs::exists(base_ + "/srv/server.conf"));
    }
    EXPECT_EQ(Start({"--page-size", "7"}, out), 0) << out;
}

TEST_F(TestserverTool, ARefusedSetUpLeavesNoFolder)
{
    std::string out;
    // 21 characters: more than the login dialog takes.
    std::ofstream(base_ + "/long-pw") << std::string(21, 'a') << "\n";
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"--suffix", "dc=example"}, {"--file-transfer-account", "a b"},
          {"--admin-password-file", "/nonexistent/pw"}, {"--admin-password-file", base_ + "/long-pw"}}) {
        EXPECT_NE(Start(refused, out), 0) << refused.front();
        EXPECT_FALSE(fs::exists(base_ + "/srv")) << refused.front() << ": " << out;
    }
}

namespace {

// The text after `before` up to the end of its line.
std::string After(const std::string& text, const std::string& before)
{
    auto at = text.find(before);
    if (at == std::string::npos) return {};
    at += before.size();
    return text.substr(at, text.find('\n', at) - at);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// True when the password opens the entry named by the DN (handed over in a private file).
bool Binds(const std::string& folder, const std::string& conf, const std::string& dn, const std::string& password)
{
    const std::string file = folder + "/bind-pw";
    std::ofstream(file) << password;
    std::string out;
    const int rc = RunCommand({"ldapwhoami", "-x", "-H", "ldap://127.0.0.1:" + After(conf, "\nldap_port="), "-D", dn,
                               "-y", file},
                              {}, out);
    fs::remove(file);
    return rc == 0;
}

// A password the login dialog takes: letters and digits, at least the 8 the server asks for
// and at most the 20 the dialog's field holds.
void ExpectLoginPassword(const std::string& password)
{
    EXPECT_GE(password.size(), 8u) << password;
    EXPECT_LE(password.size(), 20u) << password;
    for (char c : password) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << password;
}

}  // namespace

// What a newcomer types into the login dialog comes from start and adduser: the passwords fit
// its field and open their entries, and the product key names the build and the server's
// file-transfer account, readable by its owner alone.
TEST_F(TestserverTool, PasswordsFitTheLoginDialogAndTheProductKeyIsReadyToUse)
{
    std::string out;
    ASSERT_EQ(Start({"--build", std::getenv("QUILL_BINARY_DIR")}, out), 0) << out;
    const std::string adminPassword = After(out, "location 2, password ");
    ExpectLoginPassword(adminPassword);
    const std::string conf = ReadText(base_ + "/srv/server.conf");
    EXPECT_TRUE(Binds(base_, conf, After(conf, "\nadmin_dn="), adminPassword));
    EXPECT_NE(out.find("for the launcher: export QUILL_SERVER_CONFIG=" + base_ + "/srv/server.conf QUILL_CONFIG=" +
                       base_ + "/srv/registry.conf"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("address 127.0.0.1, SSL port " + After(conf, "\nldaps_port=")), std::string::npos) << out;
    EXPECT_EQ(After(out, "SHA-256 fingerprint: ").size(), 95u) << out;

    const std::string key = base_ + "/srv/registry.conf";
    EXPECT_EQ(fs::status(key).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    const std::string product = ReadText(key);
    const std::string build = std::getenv("QUILL_BINARY_DIR");
    for (const std::string& line : std::vector<std::string>{
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n",
          "\nQuillmaker Version=" QUILL_BUILD_VERSION "\n", "\nBinDir=" + build + "/bin\n",
          "\nHelpDir=" + build + "/help/\n", "\nProgDir=${XDG_DATA_HOME}/quillmaker/programs/\n",
          "\ndatadir=${XDG_DATA_HOME}/quillmaker/\n",
          "\nFileTransferAccount=" + After(conf, "\nfile_transfer_account=") + "\n",
          "\nFileTransferPassword=" + After(conf, "\nfile_transfer_password=") + "\n"})
        EXPECT_NE(product.find(line), std::string::npos) << line << " in\n" << product;

    // A designer user: its password printed once, its entry one that administers applications.
    ASSERT_EQ(RunCommand({Tool(), "adduser", base_ + "/srv", "2000"}, {}, out), 0) << out;
    const std::string password = After(out, "designer user: mailbox 2000, location 2, password ");
    ExpectLoginPassword(password);
    EXPECT_NE(password, adminPassword);
    EXPECT_NE(out.find("shown only this once"), std::string::npos) << out;
    const std::string url = After(conf, "\nldapi_url=");
    ASSERT_EQ(RunCommand({"ldapsearch", "-Q", "-LLL", "-Y", "EXTERNAL", "-H", url, "-b", "o=tessavone",
                          "(&(objectClass=TESSAVONEUSER)(usermailboxnum=2000))", "isadministrator", "locationid"},
                         {}, out),
              0)
        << out;
    EXPECT_NE(out.find("isadministrator: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("locationid: 2"), std::string::npos) << out;
    EXPECT_TRUE(Binds(base_, conf, After(out, "dn: "), password));

    // Refused, each with its reason: the mailbox taken, not a number, no server running.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"adduser", base_ + "/srv", "2000"}, "already has a user"},
        {{"adduser", base_ + "/srv", "20a0"}, "digits only"},
        {{"adduser", base_ + "/srv"}, "usage"},
        {{"adduser", base_ + "/none", "2001"}, "no server in"},
    };
    for (const auto& [args, reason] : refused) {
        std::vector<std::string> command = {Tool()};
        command.insert(command.end(), args.begin(), args.end());
        EXPECT_NE(RunCommand(command, {}, out), 0) << args.back();
        EXPECT_NE(out.find(reason), std::string::npos) << out;
    }
    ASSERT_EQ(RunCommand({Tool(), "stop", base_ + "/srv"}, {}, out), 0);
    EXPECT_NE(RunCommand({Tool(), "adduser", base_ + "/srv", "2001"}, {}, out), 0);
    EXPECT_NE(out.find("is not running"), std::string::npos) << out;

    // Without a build the key is not written, and the start says why.
    ASSERT_EQ(Start({"--build", base_ + "/no-build"}, out), 0) << out;
    EXPECT_NE(out.find("no product key written"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(key));
}

// A server whose owner ends is stopped even when the owner removed its folder first (as a
// test's scratch folder goes), and neither slapd nor its watcher holds a descriptor of the
// process that started it (a lock held that way would never be let go).
TEST_F(TestserverTool, AServerEndsWithItsOwnerAndHoldsNoDescriptorOfTheCaller)
{
    const pid_t pid = quill::testing::ForkChild();
    if (pid == 0) {
        pause();
        _exit(0);
    }
    quill::testing::ChildProcess owner(pid);
    const std::string held = base_ + "/held-by-the-caller";
    int fd = open(held.c_str(), O_RDWR | O_CREAT, 0600);  // inherited by everything started
    ASSERT_GE(fd, 0);
    std::string out;
    ASSERT_EQ(RunCommand({Tool(), "start", base_ + "/owned", "--owner-pid", std::to_string(owner.pid())}, {}, out), 0) << out;
    close(fd);
    std::ifstream pidFile(base_ + "/owned/slapd.pid");
    pid_t slapd = 0;
    pidFile >> slapd;
    ASSERT_GT(slapd, 0);
    auto holders = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator("/proc"))
            if (std::atoi(e.path().filename().c_str()) > 0) {
                std::error_code error;
                for (const auto& f : fs::directory_iterator(e.path() / "fd", error))
                    if (fs::read_symlink(f.path(), error) == held) ++n;
            }
        return n;
    };
    EXPECT_EQ(holders(), 0) << "slapd or the watcher holds the caller's file";

    fs::remove_all(base_ + "/owned");
    owner.End();
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = kill(slapd, 0) != 0;
        if (!ended) usleep(100000);
    }
    EXPECT_TRUE(ended) << "slapd " << slapd << " outlived its owner";
    if (!ended) kill(slapd, SIGTERM);
}

// A server set up by an earlier version (here: without the values check on add, the monitor
// and an index) gets the shipped rules, indexes and databases at its next start.
TEST_F(TestserverTool, AnExistingServerGetsTheShippedRulesAndIndexes)
{
    const fs::path old = base_ + "/old";
    fs::create_directories(old / "tools");
    fs::create_directories(old / "platform/server/directory");
    fs::copy_file(Tool(), old / "tools/testserver");
    const fs::path shipped = fs::path(QUILL_TESTSERVER_SOURCE_DIR) / "platform/server/directory";
    for (const char* f : {"schema.ldif", "seed.ldif"}) fs::copy_file(shipped / f, old / "platform/server/directory" / f);
    std::ifstream in(shipped / "database.ldif");
    std::ofstream earlier(old / "platform/server/directory/database.ldif");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("dn: olcDatabase={2}monitor", 0) == 0) break;
        if (line == "olcAddContentAcl: TRUE" || line == "olcDbIndex: objectClass eq") continue;
        earlier << line << "\n";
    }
    earlier.close();
    std::string out;
    ASSERT_EQ(RunCommand({(old / "tools/testserver").string(), "start", base_ + "/srv", "--owner-pid", std::to_string(getpid())},
                         {}, out),
              0)
        << out;
    ASSERT_EQ(RunCommand({Tool(), "stop", base_ + "/srv"}, {}, out), 0);
    ASSERT_EQ(Start({}, out), 0) << out;
    std::ifstream conf(base_ + "/srv/server.conf");
    std::string line, url;
    while (std::getline(conf, line))
        if (line.rfind("ldapi_url=", 0) == 0) url = line.substr(10);
    ASSERT_EQ(RunCommand({"ldapsearch", "-Q", "-LLL", "-o", "ldif_wrap=no", "-Y", "EXTERNAL", "-H", url, "-b", "cn=config",
                          "(|(olcDatabase={1}mdb)(olcDatabase={2}monitor))", "olcAddContentAcl", "olcDbIndex"},
                         {}, out),
              0)
        << out;
    EXPECT_NE(out.find("olcAddContentAcl: TRUE"), std::string::npos) << out;
    EXPECT_NE(out.find("olcDbIndex: objectClass eq"), std::string::npos) << out;
    EXPECT_NE(out.find("dn: olcDatabase={2}monitor,cn=config"), std::string::npos) << out;
    // A second start finds nothing to change and the server as it was.
    ASSERT_EQ(RunCommand({Tool(), "stop", base_ + "/srv"}, {}, out), 0);
    ASSERT_EQ(Start({}, out), 0) << out;
}

// The fixtures' command runner feeds a large input to a command that answers as it reads (an
// ldapmodify of a thousand entries) without either side waiting for the other for good.
TEST(RunCommand, ALargeInputMeetsALargeOutput)
{
    std::string input;
    for (int i = 0; input.size() < (1u << 20); ++i) input += "line " + std::to_string(i) + "\n";
    std::string out;
    ASSERT_EQ(RunCommand({"cat"}, input, out), 0);
    EXPECT_EQ(out, input);
}
