// Two designers in two processes, logged in as two administrators, open the same application
// at the same moment, round after round: the directory gives the lock to exactly one.
#include "directory_fixture.h"
#include "new_app.h"
#include "vzapp.h"
#include "vzresults.h"

#include <quillserv.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

extern char** environ;

using namespace quillserv;

namespace {

// One child designer with a program folder and registry file of its own.
class Child {
public:
    Child(const std::string& context, const quill::testing::TestUser& user, const std::filesystem::path& dir,
          const std::string& account, const std::string& password) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "registry.conf") << "[HKEY_LOCAL_MACHINE\\" << kProductKey << "]\nProgDir=" << dir.string()
                                             << "/\nFileTransferAccount=" << account
                                             << "\nFileTransferPassword=" << password << "\n";
        int toChild[2], fromChild[2];
        EXPECT_EQ(pipe(toChild), 0);
        EXPECT_EQ(pipe(fromChild), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            setenv("QUILLSERV_CHILD_CONTEXT", context.c_str(), 1);
            setenv("QUILLSERV_CHILD_MAILBOX", user.mailbox.c_str(), 1);
            setenv("QUILLSERV_CHILD_LOCATION", user.location.c_str(), 1);
            setenv("QUILL_CONFIG", (dir / "registry.conf").c_str(), 1);
            std::string program = std::string(std::getenv("QUILL_BINARY_DIR")) + "/tests/quillserv_session_child";
            execl(program.c_str(), program.c_str(), nullptr);
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
    }
    ~Child() {
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    void Send(const std::string& line) {
        std::fprintf(in_, "%s\n", line.c_str());
        std::fflush(in_);
    }
    int Answer() {
        int rc = -100;
        if (std::fscanf(out_, "%d", &rc) != 1) return -100;
        return rc;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

class LockRaceTest : public test::DirectoryTest {};

TEST_F(LockRaceTest, ExactlyOneOfTwoAdministratorsGetsTheLockInEveryRound) {
    test::PutProgramTemplate(server_.StoreRoot());
    Session().userId = server_.Admin().mailbox;
    int id = 0;
    ASSERT_EQ(VZGetUnusedID(&id), 0);
    std::ofstream(folder_ + "Race.ed") << "race";
    VZFileInfo info{};
    ASSERT_EQ(test::CreateApp(id, "Race", &info), 0) << Log();
    ASSERT_EQ(VZFileClose(1, id), 0) << Log();

    static int serial = 0;
    auto second = server_.AddUser("77" + std::to_string(::getpid() % 1000) + std::to_string(++serial), "Secret-Pass-91",
                                  true);
    const auto& config = server_.Config();
    Child a(server_.Login(), server_.Admin(), dir_ / "a", config.fileTransferAccount, config.fileTransferPassword);
    Child b(server_.Login(second), second, dir_ / "b", config.fileTransferAccount, config.fileTransferPassword);
    for (int round = 0; round < 30; ++round) {
        a.Send("open " + std::to_string(id) + " Race");
        b.Send("open " + std::to_string(id) + " Race");
        int ra = a.Answer(), rb = b.Answer();
        std::vector<int> got = {ra, rb};
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, (std::vector<int>{0, kRcOpenLockedByOther})) << "round " << round << ": " << ra << ", " << rb;
        Child& winner = ra == 0 ? a : b;
        winner.Send("close " + std::to_string(id));
        ASSERT_EQ(winner.Answer(), 0) << "round " << round;
    }
    a.Send("quit");
    b.Send("quit");
}

}  // namespace
