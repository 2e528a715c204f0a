// The README's online walk as a newcomer follows it: its commands run as they stand, from a
// tree of the sources with the build in its place, under a home of their own; the launcher's
// line is this process calling the login (the launcher is only that call), whose dialogs are
// answered as the README's steps say; the designer the login starts must come up online.
#include <quillgate.h>
#include <testserver/test_server.h>

#include <win/dialog_testing.h>
#include <win/propsheet.h>
#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using quill::testing::RunCommand;

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The walk's section of the README: its text and the commands of its code blocks, in order.
struct Walk {
    std::string text;
    std::vector<std::string> commands;
};

Walk ReadWalk()
{
    const std::string readme = Read(Env("QUILL_SOURCE_DIR") + "/README.md");
    const std::string heading = "## Online: from a test server to the designer\n";
    Walk walk;
    const std::size_t start = readme.find(heading);
    if (start == std::string::npos) return walk;
    const std::size_t end = readme.find("\n## ", start + heading.size());
    walk.text = readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::istringstream lines(walk.text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos)
            walk.commands.push_back(line.substr(4));
    return walk;
}

// The text after `before` up to the next blank or the end of its line.
std::string Word(const std::string& text, const std::string& before)
{
    std::size_t at = text.find(before);
    if (at == std::string::npos) return {};
    at += before.size();
    return text.substr(at, text.find_first_of(" \n", at) - at);
}

// The environment a command line ends with, as NUL-separated entries.
std::map<std::string, std::string> ParseEnvironment(const std::string& entries)
{
    std::map<std::string, std::string> env;
    std::size_t at = 0;
    while (at < entries.size()) {
        const std::size_t end = entries.find('\0', at);
        const std::string entry = entries.substr(at, end - at);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return env;
}

// The designer processes of this walk: the build's program running with the walk's home.
std::vector<pid_t> DesignersOf(const std::string& home)
{
    std::vector<pid_t> found;
    std::error_code ec;
    const fs::path program = fs::canonical(Env("QUILL_BINARY_DIR") + "/bin/quilldesk", ec);
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "exe", gone) != program) continue;
        std::string environ = Read(entry.path() / "environ");
        if (environ.find(std::string("HOME=") + home + '\0') != std::string::npos) found.push_back(pid);
    }
    return found;
}

HWND CurrentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

class ReadmeWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::path(Env("TMPDIR").empty() ? "/tmp" : Env("TMPDIR")) / "quill-walk-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        home_ = root_ / "home";
        tree_ = root_ / "tree";
        fs::create_directories(home_);
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        // The sources as a newcomer has them, with this build where the README expects it.
        fs::create_directories(tree_);
        for (const auto& entry : fs::directory_iterator(Env("QUILL_SOURCE_DIR"))) {
            const std::string name = entry.path().filename();
            if (name.rfind("build", 0) != 0 && name != ".git") fs::create_directory_symlink(entry.path(), tree_ / name);
        }
        fs::create_directory_symlink(Env("QUILL_BINARY_DIR"), tree_ / "build");
        // Whatever happens to this process, the server the walk starts stops and the folder goes.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        watcher_ = fork();
        if (watcher_ == 0) {
            dup2(fds[0], 0);
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            execl("/bin/bash", "bash", "-c", "read -r _; \"$0\" stop \"$1\" >/dev/null 2>&1; rm -rf \"$2\"",
                  (tree_ / "tools" / "testserver").c_str(), (home_ / "quill-server").c_str(), root_.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        watcherPipe_ = fds[1];
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    void TearDown() override
    {
        for (pid_t pid : DesignersOf(home_.string())) kill(pid, SIGKILL);
        // The designer the login started has ended: it leaves no zombie behind.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (watcherPipe_ >= 0) close(watcherPipe_);  // the watcher stops the server and removes the folder
        if (watcher_ > 0) waitpid(watcher_, nullptr, 0);
        for (const char* name : {"QUILL_CONFIG", "QUILL_SERVER_CONFIG", "QUILL_SCREENSHOT"}) unsetenv(name);
    }

    // Runs command lines in one shell, from the tree, under the walk's home; answers what
    // they printed, and the environment they leave in `after`.
    int Shell(const std::vector<std::string>& lines, std::string& printed, std::map<std::string, std::string>* after)
    {
        std::string script = "set -e\ncd " + tree_.string() + "\n";
        for (const std::string& line : lines) script += line + "\n";
        if (after) script += "env -0 > " + (root_ / "env").string() + "\n";
        const int rc = RunCommand({"env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME", "-u", "XDG_STATE_HOME",
                                   "-u", "QUILL_CONFIG", "-u", "QUILL_SERVER_CONFIG", "HOME=" + home_.string(),
                                   "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(), "bash", "-c", script},
                                  {}, printed);
        if (after) *after = ParseEnvironment(Read(root_ / "env"));
        return rc;
    }

    fs::path root_, home_, tree_;
    pid_t watcher_ = -1;
    int watcherPipe_ = -1;
};

TEST_F(ReadmeWalk, FromATestServerToADesignerOnline)
{
    const Walk walk = ReadWalk();
    ASSERT_EQ(walk.commands.size(), 5u) << walk.text;
    const std::vector<std::string> setUp(walk.commands.begin(), walk.commands.begin() + 3);
    ASSERT_EQ(walk.commands[3], "build/bin/quillmaker");
    ASSERT_TRUE(fs::is_regular_file(Env("QUILL_BINARY_DIR") + "/bin/quillmaker"));
    // The values the steps name, as the dialogs below type them.
    for (const char* named : {"**Add System**", "`127.0.0.1`", "`Test server`", "**For the entire session**",
                              "user ID `2000`", "**Trust**"})
        EXPECT_NE(walk.text.find(named), std::string::npos) << named;

    // The commands before the launcher, as they stand.
    std::string printed;
    std::map<std::string, std::string> env;
    ASSERT_EQ(Shell(setUp, printed, &env), 0) << printed;
    const std::string port = Word(printed, "SSL port ");
    const std::string fingerprint = Word(printed, "SHA-256 fingerprint: ");
    const std::string password = Word(printed, "designer user: mailbox 2000, location 2, password ");
    ASSERT_FALSE(port.empty()) << printed;
    ASSERT_EQ(fingerprint.size(), 95u) << printed;
    ASSERT_FALSE(password.empty()) << printed;
    EXPECT_LE(password.size(), 20u);

    // The launcher in the shell they leave: their exports, the walk's home.
    setenv("HOME", home_.c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) unsetenv(name);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    for (const char* name : {"QUILL_SERVER_CONFIG", "QUILL_CONFIG"}) {
        ASSERT_TRUE(env.count(name)) << name << " is not exported";
        setenv(name, env[name].c_str(), 1);
    }
    // The designer the login starts shows itself once in a picture and closes, as a user would.
    const fs::path picture = root_ / "designer.png";
    setenv("QUILL_SCREENSHOT", picture.c_str(), 1);

    std::string shownCertificate;
    win::test::ScriptNextDialog([&](HWND login) {
        // 1. <new system>, Add System, and the wizard's pages.
        char system[64] = "";
        GetDlgItemText(login, 1000, system, sizeof system);
        EXPECT_STREQ(system, "<new system>");
        win::test::ScriptNextDialog([&](HWND sheet) {
            // The address and the name are typed on the keys each page gives, as a user does.
            win::test::ClickDlgButton(sheet, ID_WIZNEXT);
            win::test::Type("127.0.0.1");
            win::test::ClickDlgButton(sheet, ID_WIZNEXT);
            win::test::Type("Test server");
            win::test::ClickDlgButton(sheet, ID_WIZNEXT);
            win::test::ClickDlgButton(CurrentPage(sheet), 20223);
            win::test::TypeDlgItemText(CurrentPage(sheet), 20225, port.c_str());
            win::test::ClickDlgButton(sheet, ID_WIZFINISH);
        });
        win::test::ClickDlgButton(login, 21011);
        GetDlgItemText(login, 1000, system, sizeof system);
        EXPECT_STREQ(system, "Test server");
        // 2. User ID and password, OK; 3. the certificate, Trust.
        win::test::TypeDlgItemText(login, 21000, "2000");
        win::test::TypeDlgItemText(login, 21001, password.c_str());
        win::test::ScriptNextDialog([&](HWND question) {
            for (const auto& c : win::test::DescribeDialog(question).controls) shownCertificate += c.text + "\n";
            win::test::ClickDlgButton(question, IDOK);
        });
        win::test::ClickDlgButton(login, 51001);
        if (IsWindowVisible(login)) win::test::ClickDlgButton(login, 51002);
    });
    ASSERT_EQ(VZQuillmakerLogin(), 0) << ::testing::PrintToString(win::test::MessageBoxTexts());
    EXPECT_EQ(win::test::MessageBoxTexts(), std::vector<std::string>{});
    // The fingerprint the question showed (in two lines) is the one start printed.
    EXPECT_NE(shownCertificate.find(fingerprint.substr(0, 48)), std::string::npos) << shownCertificate;
    EXPECT_NE(shownCertificate.find(fingerprint.substr(48)), std::string::npos) << shownCertificate;

    // The designer came up online and closed by itself: its picture, its library's log of the
    // online start for user 2000 over SSL, and no designer left running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ended = fs::exists(picture) && DesignersOf(home_.string()).empty();
    }
    EXPECT_TRUE(ended) << "the designer did not come up and close by itself";
    EXPECT_EQ(Read(picture).substr(1, 3), "PNG");
    const std::string log = Read(home_ / ".local/share/quillmaker/programs/QuillmakerLog.txt");
    EXPECT_NE(log.find("VZQuillmakerApp::initQuillmaker, CustID=1, ServerIP=127.0.0.1, UserID=2000"), std::string::npos)
        << log;
    EXPECT_NE(log.find("SSL Port: " + port + ", SSL Level: 1"), std::string::npos) << log;
    const std::string loginLog = Read(home_ / ".local/state/quillmaker/LoginLog.txt");
    EXPECT_NE(loginLog.find("Quillmaker launched successfully"), std::string::npos) << loginLog;

    // And the README's last command stops the server.
    ASSERT_EQ(Shell({walk.commands[4]}, printed, nullptr), 0) << printed;
    EXPECT_EQ(walk.commands[4], "tools/testserver stop ~/quill-server");
    EXPECT_FALSE(fs::exists(home_ / "quill-server" / "slapd.pid"));
}

}  // namespace
