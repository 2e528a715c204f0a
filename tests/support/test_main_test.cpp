// The test main's scratch folder: it goes when a test process is killed, interrupted or
// crashes, and a child a test forks that calls exit() leaves its parent's folder alone.
#include "child_process.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Started by the first test below as a test process of its own (its scratch folder and watcher
// are made before this runs): says it runs, then waits to be ended.
[[maybe_unused]] const bool g_child = [] {
    if (!std::getenv("QUILL_TEST_MAIN_CHILD"))
        return false;
    std::ofstream("ready") << getpid();
    for (;;)
        pause();
}();

bool Empty(const fs::path& folder)
{
    std::error_code ec;
    return fs::is_empty(folder, ec) && !ec;
}

// Polls `done` for up to `seconds`.
template <class F>
bool Within(int seconds, F done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(TestMain, TheScratchFolderGoesWithAProcessEndedBeforeItsExitHandlers)
{
    for (int signal : {SIGKILL, SIGTERM, SIGINT, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string root = quill::testing::MakeTempFolder("scratch-of-a-child-");
        ASSERT_FALSE(root.empty());
        // A test process of its own, not a child of this test: a scratch folder made under root.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QUILL_TEST_SCRATCH=", 19) != 0 && std::strncmp(*e, "TMPDIR=", 7) != 0)
                env.push_back(*e);
        env.push_back("TMPDIR=" + root);
        env.push_back("QUILL_TEST_MAIN_CHILD=1");
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        char* argv[] = {self.data(), nullptr};

        quill::testing::ChildProcess child(quill::testing::ForkChild());
        if (child.pid() == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        ASSERT_GT(child.pid(), 0);
        ASSERT_TRUE(Within(20, [&] {
            std::error_code ec;
            for (const auto& scratch : fs::directory_iterator(root, ec))
                if (fs::exists(scratch.path() / "work" / "ready", ec))
                    return true;
            return false;
        })) << "the child never ran";
        kill(child.pid(), signal);
        int status = 0;
        ASSERT_EQ(waitpid(child.pid(), &status, 0), child.pid());
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_TRUE(Within(10, [&] { return Empty(root); })) << "its scratch folder stayed in " << root;
        fs::remove_all(root);
    }
}

TEST(TestMain, AForkedChildThatCallsExitLeavesItsParentsScratchFolder)
{
    const fs::path tmp = std::getenv("TMPDIR"), home = std::getenv("HOME");
    const fs::path mine = tmp / "still-in-use";
    std::ofstream(mine) << "x";
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::is_directory(home));
    fs::remove(mine);
}

}  // namespace
