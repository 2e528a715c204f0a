// Starting the designer: the eighteen fields of its command line, the session through the
// inherited pipe, nothing secret where other users can read it, and the failures.
#include "server_world.h"

#include <child_process.h>
#include <quillinfo/systems_repository.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace quillgate::test {
namespace {

// The designer's rule: the command line behind the program path, split on " : ".
std::vector<std::string> SplitLaunchLine(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find(" : ", start)) != std::string::npos; start = at + 3)
        fields.push_back(line.substr(start, at - start));
    fields.push_back(line.substr(start));
    return fields;
}

struct Record {
    std::vector<std::string> argv;
    std::map<std::string, std::string> values;
    std::map<int, std::string> descriptors;  // what the designer inherited, by number
};

// Descriptors of the launching process that no child may inherit: a file and a socket, open
// without close-on-exec, as a launcher's own connections and files may be.
struct LauncherDescriptors {
    explicit LauncherDescriptors(const std::filesystem::path& file) : path(file.string()) {
        this->file = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        socketpair(AF_UNIX, SOCK_STREAM, 0, sockets);
    }
    ~LauncherDescriptors() {
        close(file);
        close(sockets[0]);
        close(sockets[1]);
    }
    // Every way the child could see them: the file by its path, the sockets by their inodes.
    bool Among(const std::map<int, std::string>& targets) const {
        for (const auto& [fd, target] : targets)
            for (int mine : {file, sockets[0], sockets[1]}) {
                char own[512] = {};
                ssize_t n = readlink(("/proc/self/fd/" + std::to_string(mine)).c_str(), own, sizeof own - 1);
                if (n > 0 && target == std::string(own, n)) return true;
            }
        return false;
    }
    std::string path;
    int file = -1;
    int sockets[2] = {-1, -1};
};

// The descriptors a running process holds, by number, with what each one is.
std::map<int, std::string> DescriptorsOf(pid_t pid) {
    std::map<int, std::string> targets;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            char target[512] = {};
            ssize_t n = readlink((folder + "/" + e->d_name).c_str(), target, sizeof target - 1);
            if (n > 0) targets[std::atoi(e->d_name)] = std::string(target, n);
        }
        closedir(d);
    }
    return targets;
}

class Launch : public ServerWorld {
protected:
    void SetUp() override {
        ServerWorld::SetUp();
        record_ = (dir_ / "designer.record").string();
        setenv("QUILLGATE_RECORD", record_.c_str(), 1);
        SetValue("BinDir", BinaryDir() + "/tests/designer-recorder");
    }
    void TearDown() override {
        // The stand-in designers this test started have ended: they leave no zombie behind.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        unsetenv("QUILLGATE_RECORD");
        ServerWorld::TearDown();
    }
    // What the stand-in designer recorded, once it has.
    Record WaitForRecord() {
        Record r;
        for (int i = 0; i < 200 && !std::filesystem::exists(record_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::istringstream lines(ReadFile(record_));
        for (std::string line; std::getline(lines, line);) {
            auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            if (line.compare(0, eq, "argv") == 0) {
                r.argv.push_back(line.substr(eq + 1));
            } else if (line.compare(0, eq, "fd") == 0) {
                auto colon = line.find(':', eq);
                r.descriptors[std::atoi(line.c_str() + eq + 1)] = line.substr(colon + 1);
            } else {
                r.values[line.substr(0, eq)] = line.substr(eq + 1);
            }
        }
        return r;
    }
    void StoreSystem(const CSystemInfo& s) {
        CSystemsRepository repository(1);
        ASSERT_TRUE(repository.Set(s));
        ASSERT_TRUE(repository.Write());
    }

    std::string record_;
};

TEST_F(Launch, TheLoginDialogStartsTheDesignerWithTheSessionInThePipe)
{
    auto user = server().AddUser("3301", "Launch-pass-3301", true);
    CSystemInfo system;
    system.name = "Local";
    system.serverAddress = "127.0.0.1";
    system.location = "Main Site";
    system.sslLevel = 0;
    system.sslPort = 1636;
    StoreSystem(system);
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::SelectDlgItem(dialog, 1000, 1);  // "Local", behind "<new system>"
        win::test::TypeDlgItemText(dialog, 21000, user.mailbox.c_str());
        win::test::TypeDlgItemText(dialog, 21001, user.password.c_str());
        win::test::TypeDlgItemText(dialog, 21002, "Main");
        win::test::ClickDlgButton(dialog, 51001);
        if (IsWindowVisible(dialog)) win::test::ClickDlgButton(dialog, 51002);
    });
    ASSERT_EQ(VZQuillmakerLogin(), 0) << ::testing::PrintToString(Boxes());
    Record r = WaitForRecord();
    ASSERT_EQ(r.argv.size(), 36u);
    EXPECT_EQ(r.argv[0], BinaryDir() + "/tests/designer-recorder/quilldesk");
    EXPECT_EQ(r.argv[1], "Quillmaker");
    for (std::size_t i = 2; i < r.argv.size(); i += 2) EXPECT_EQ(r.argv[i], ":") << i;

    // The designer joins its arguments with blanks and splits on " : ": eighteen fields.
    std::string joined;
    for (std::size_t i = 1; i < r.argv.size(); ++i) joined += (i > 1 ? " " : "") + r.argv[i];
    std::vector<std::string> fields = SplitLaunchLine(joined);
    std::vector<std::string> expected = {"Quillmaker", "Main Site", "Local", "0", "127.0.0.1", "0", "0", "0", "3301",
                                         "0", "1", "1", "", "2", "", "1636", "0", "31415926"};
    EXPECT_EQ(fields, expected);

    // The session came through the pipe, and it works.
    EXPECT_EQ(r.values["handover"], "yes");
    std::string context = r.values["contextid"], encoded = r.values["encodedpassword"];
    EXPECT_TRUE(Works(context));
    EXPECT_FALSE(encoded.empty());
    // Nothing secret where other users of the machine can read it, nor in the log.
    for (const std::string& place : {r.values["cmdline"], r.values["environ"], LoginLog()})
        ExpectNoSecretIn(place, {context, encoded, user.password, context.substr(context.find('.') + 1)});
    EXPECT_NE(LoginLog().find("Quillmaker launched successfully"), std::string::npos);
    // The designer learns which server it was started for, to ask its client address.
    EXPECT_NE(r.values["environ"].find("QUILL_LOGIN_SERVER=127.0.0.1|"), std::string::npos);
}

TEST_F(Launch, ALaunchByArgumentsAsksOnlyForThePassword)
{
    auto user = server().AddUser("3302", "Launch-pass-3302", true);
    ScriptRelogin(user.password);
    ASSERT_EQ(VZLaunchQuillmaker("", "Remote", "127.0.0.1", "3302", "1", "x", "2", "y", 0, 636), 0)
        << ::testing::PrintToString(Boxes());
    Record r = WaitForRecord();
    std::string joined;
    for (std::size_t i = 1; i < r.argv.size(); ++i) joined += (i > 1 ? " " : "") + r.argv[i];
    // An empty location leaves two blanks between its separators.
    EXPECT_EQ(joined.substr(0, 18), "Quillmaker :  : Re");
    EXPECT_EQ(SplitLaunchLine(joined).size(), 18u);
    EXPECT_TRUE(Works(r.values["contextid"]));
}

TEST_F(Launch, TheDesignerInheritsTheStandardStreamsAndTheHandOverOnly)
{
    auto user = server().AddUser("3306", "Launch-pass-3306", true);
    LauncherDescriptors launcher(dir_ / "launcher-file");
    ScriptRelogin(user.password);
    ASSERT_EQ(VZLaunchQuillmaker("", "Remote", "127.0.0.1", "3306", "1", "", "2", "", 0, 636), 0)
        << ::testing::PrintToString(Boxes());
    Record r = WaitForRecord();
    ASSERT_FALSE(r.descriptors.empty());
    EXPECT_FALSE(launcher.Among(r.descriptors)) << ::testing::PrintToString(r.descriptors);
    for (const auto& [fd, target] : r.descriptors) EXPECT_LE(fd, 3) << target;
    ASSERT_TRUE(r.descriptors.count(3));
    EXPECT_EQ(r.descriptors[3].rfind("pipe:", 0), 0u) << r.descriptors[3];
    EXPECT_EQ(r.values["handover"], "yes");
}

TEST_F(Launch, FailuresAreLoggedShownAndAnswered60)
{
    auto user = server().AddUser("3303", "Launch-pass-3303", true);
    const std::string recorder = BinaryDir() + "/tests/designer-recorder", empty = (dir_ / "bin").string();
    // The box says why: the program that could not be started and the system's reason.
    const std::string noProgram = "Failed to launch Quillmaker.\n\n" + empty + "/quilldesk: No such file or directory.";
    struct Case {
        const char* name;
        const char* binDir;  // null: missing
        const char* system;
        const char* box;
        const char* log;
    } cases[] = {
        {"no BinDir", nullptr, "Remote",
         "Failed to launch Quillmaker.\n\nThe product key SOFTWARE\\Corvan\\Tessavone\\Quillmaker has no value "
         "\"BinDir\".",
         "Quillmaker Launcher: BinDir registry entry not found!"},
        {"no program", empty.c_str(), "Remote", noProgram.c_str(), "Error launching Quillmaker. errno = 2, Error text: \""},
        {"a field that splits", recorder.c_str(), "Re : mote", nullptr, "cannot be passed to Quillmaker"},
    };
    for (const auto& c : cases) {
        SetValue("BinDir", c.binDir);
        win::test::ClearMessageBoxes();
        ScriptRelogin(user.password);
        EXPECT_EQ(VZLaunchQuillmaker("", c.system, "127.0.0.1", "3303", "1", "", "2", "", 0, 636), 60) << c.name;
        ASSERT_FALSE(Boxes().empty()) << c.name;
        if (c.box) {
            EXPECT_EQ(Boxes().back(), c.box) << c.name;
        }
        EXPECT_NE(LoginLog().find(c.log), std::string::npos) << c.name;
        EXPECT_FALSE(std::filesystem::exists(record_)) << c.name;
        // The session of the designer that did not start ends with the launch.
        EXPECT_TRUE(server().Values("(quillsessionuser=" + user.dn + ")", "dn").empty()) << c.name;
    }
}

TEST_F(Launch, TheLoginDialogAnswers60WhenTheDesignerDidNotStart)
{
    auto user = server().AddUser("3304", "Launch-pass-3304", true);
    CSystemInfo system;
    system.name = "Local";
    system.serverAddress = "127.0.0.1";
    StoreSystem(system);
    SetValue("BinDir", (dir_ / "bin").string());
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::SelectDlgItem(dialog, 1000, 1);  // "Local", behind "<new system>"
        win::test::TypeDlgItemText(dialog, 21000, user.mailbox.c_str());
        win::test::TypeDlgItemText(dialog, 21001, user.password.c_str());
        win::test::ClickDlgButton(dialog, 51001);
        if (IsWindowVisible(dialog)) win::test::ClickDlgButton(dialog, 51002);
    });
    EXPECT_EQ(VZQuillmakerLogin(), 60);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Failed to launch Quillmaker.\n\n" + (dir_ / "bin").string() +
                                                "/quilldesk: No such file or directory."});
    EXPECT_EQ(win::test::DialogsShown().back().result, IDOK);
    EXPECT_TRUE(server().Values("(quillsessionuser=" + user.dn + ")", "dn").empty());
}

// The same over SSL: the session opened over TLS is closed over TLS, trusting the certificate
// accepted for the system at this login.
TEST_F(Launch, TheSessionOfADesignerThatDidNotStartIsClosedOverSslToo)
{
    auto user = server().AddUser("3391", "Launch-pass-3391", true);
    CSystemInfo system;
    system.name = "Secure";
    system.serverAddress = "127.0.0.1";
    system.hostName = "localhost";
    system.sslLevel = 1;
    system.sslPort = server().config().ldapsPort;
    StoreSystem(system);
    SetValue("BinDir", (dir_ / "bin").string());
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::SelectDlgItem(dialog, 1000, 1);  // "Secure", behind "<new system>"
        win::test::TypeDlgItemText(dialog, 21000, user.mailbox.c_str());
        win::test::TypeDlgItemText(dialog, 21001, user.password.c_str());
        // The certificate question that follows is answered with Trust.
        win::test::ScriptNextDialog([](HWND question) { win::test::ClickDlgButton(question, IDOK); });
        win::test::ClickDlgButton(dialog, 51001);
        if (IsWindowVisible(dialog)) win::test::ClickDlgButton(dialog, 51002);
    });
    EXPECT_EQ(VZQuillmakerLogin(), 60);
    ASSERT_EQ(Boxes(), std::vector<std::string>{"Failed to launch Quillmaker.\n\n" + (dir_ / "bin").string() +
                                                "/quilldesk: No such file or directory."});
    EXPECT_TRUE(server().Values("(quillsessionuser=" + user.dn + ")", "dn").empty());
    // And where a program launches the designer for a system it names.
    ScriptRelogin(user.password);
    EXPECT_EQ(VZLaunchQuillmaker("", "Secure", "127.0.0.1", user.mailbox.c_str(), "1", "", "2", "", 1,
                                 server().config().ldapsPort),
              60);
    EXPECT_TRUE(server().Values("(quillsessionuser=" + user.dn + ")", "dn").empty());
}

// The real designer this process started and that still runs: found among its children by
// its program (the stand-in has the same name, and those that ended may not be reaped yet).
// The designers this process launched end with the test, also when an assertion ended it early.
struct EndDesignersAtTheEnd {
    ~EndDesignersAtTheEnd() {
        for (pid_t pid : quill::testing::ChildrenNamed("quilldesk")) quill::testing::ChildProcess(pid).End();
    }
};

pid_t FindDesignerChild() {
    const std::string program = std::filesystem::canonical(BinaryDir() + "/bin/quilldesk").string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (DIR* proc = opendir("/proc")) {
            pid_t child = -1;
            while (dirent* e = readdir(proc)) {
                int pid = std::atoi(e->d_name);
                if (pid <= 0) continue;
                std::ifstream in("/proc/" + std::string(e->d_name) + "/stat");
                std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                auto close = stat.rfind(')');
                if (close == std::string::npos) continue;
                std::istringstream rest(stat.substr(close + 2));
                char state;
                int ppid = 0;
                rest >> state >> ppid;
                if (ppid != getpid() || state == 'Z') continue;
                std::error_code error;
                auto exe = std::filesystem::read_symlink("/proc/" + std::string(e->d_name) + "/exe", error);
                if (!error && exe == program) child = pid;
            }
            closedir(proc);
            if (child > 0) return child;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The real designer: its command line, as the system shows it to every user, holds no secret.
TEST_F(Launch, TheRealDesignersCommandLineHoldsNoSecret)
{
    auto user = server().AddUser("3305", "Launch-pass-3305", true);
    SetValue("BinDir", BinaryDir() + "/bin");
    if (!std::filesystem::exists(BinaryDir() + "/bin/quilldesk")) GTEST_SKIP() << "the designer is not built";
    ScriptRelogin(user.password);
    EndDesignersAtTheEnd designers;
    ASSERT_EQ(VZLaunchQuillmaker("Main", "Remote", "127.0.0.1", "3305", "1", "", "2", "", 0, 636), 0);
    // The designer is this process's child; find it and read what everybody can read.
    pid_t child = FindDesignerChild();
    ASSERT_GT(child, 0);
    std::string cmdline = ReadFile("/proc/" + std::to_string(child) + "/cmdline");
    for (char& c : cmdline)
        if (c == '\0') c = ' ';
    EXPECT_NE(cmdline.find("Quillmaker : Main : Remote"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find(user.password), std::string::npos);
    EXPECT_EQ(cmdline.find("$"), std::string::npos);  // no encoded password ("1$...")
}

// The real designer holds none of its launcher's files or connections.
TEST_F(Launch, TheRealDesignerHoldsNoDescriptorOfItsLauncher)
{
    auto user = server().AddUser("3307", "Launch-pass-3307", true);
    SetValue("BinDir", BinaryDir() + "/bin");
    if (!std::filesystem::exists(BinaryDir() + "/bin/quilldesk")) GTEST_SKIP() << "the designer is not built";
    LauncherDescriptors launcher(dir_ / "launcher-file");
    ScriptRelogin(user.password);
    EndDesignersAtTheEnd designers;
    ASSERT_EQ(VZLaunchQuillmaker("Main", "Remote", "127.0.0.1", "3307", "1", "", "2", "", 0, 636), 0);
    pid_t child = FindDesignerChild();
    ASSERT_GT(child, 0);
    std::map<int, std::string> held = DescriptorsOf(child);
    EXPECT_FALSE(held.empty()) << "the designer's descriptors could not be read";
    EXPECT_FALSE(launcher.Among(held)) << ::testing::PrintToString(held);
}

// The real designer holds the session from its first moment: no core file may carry it. The
// system shows a process's state to others by the owner of its /proc files: its own user and
// group while it may be dumped, root's once it may not. Run as root, the designer is started
// under another group so that the two states differ.
TEST_F(Launch, TheRealDesignerCannotBeDumped)
{
    auto user = server().AddUser("3308", "Launch-pass-3308", true);
    SetValue("BinDir", BinaryDir() + "/bin");
    if (!std::filesystem::exists(BinaryDir() + "/bin/quilldesk")) GTEST_SKIP() << "the designer is not built";
    const bool root = geteuid() == 0;
    constexpr gid_t kOtherGroup = 65534;
    if (root) {
        ASSERT_EQ(setresgid(kOtherGroup, kOtherGroup, kOtherGroup), 0);
    }
    ScriptRelogin(user.password);
    EndDesignersAtTheEnd designers;
    int rc = VZLaunchQuillmaker("Main", "Remote", "127.0.0.1", "3308", "1", "", "2", "", 0, 636);
    if (root) {
        ASSERT_EQ(setresgid(0, 0, 0), 0);
    }
    ASSERT_EQ(rc, 0);
    pid_t child = FindDesignerChild();
    ASSERT_GT(child, 0);
    const std::string fd = "/proc/" + std::to_string(child) + "/fd";
    struct stat owner {};
    bool sealed = false;
    for (int i = 0; i < 250 && !sealed; ++i) {
        sealed = stat(fd.c_str(), &owner) == 0 && owner.st_uid == 0 && owner.st_gid == 0;
        if (!sealed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(sealed) << "owner " << owner.st_uid << ":" << owner.st_gid;
}

}  // namespace
}  // namespace quillgate::test
