// The real designer refused at start because another instance runs: the session its login
// handed over through the pipe ends with it, instead of staying valid for hours.
#include <bean_client.h>
#include <config_dir.h>
#include <session_handover.h>
#include <testserver/test_server.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

std::string Designer() { return std::string(std::getenv("QUILL_BINARY_DIR")) + "/bin/quilldesk"; }

// Starts the designer with `args`; with a hand-over, its session reaches the designer through
// an inherited pipe, as the login library passes it.
pid_t Start(const std::vector<std::string>& args, const std::string& handover = {})
{
    int pipeFds[2] = {-1, -1};
    if (!handover.empty()) {
        if (pipe(pipeFds) != 0) return -1;
        if (write(pipeFds[1], handover.data(), handover.size()) != ssize_t(handover.size())) return -1;
        close(pipeFds[1]);
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (!handover.empty()) setenv(quillgate::kSessionFdVariable, std::to_string(pipeFds[0]).c_str(), 1);
        std::vector<char*> argv = {const_cast<char*>(Designer().c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::string path = Designer();
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    return pid;
}

// Waits up to `seconds` for the process to end; its exit status, or -1 when it did not end.
int WaitFor(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        usleep(50000);
    }
    return -1;
}

TEST(RefusedStart, TheSessionHandedToASecondInstanceEnds)
{
    auto& server = quill::testing::TestServer::Shared();
    ASSERT_TRUE(server.running()) << server.failure();
    ConfigDir dir;
    pid_t first = Start({});  // offline, holding the start-up event
    ASSERT_GT(first, 0);
    ASSERT_TRUE(dir.WaitUntilStartupEventHeld());

    const auto& admin = server.admin();
    quill::testing::BeanClient login;
    ASSERT_EQ(login.Login(admin.mailbox, admin.location, admin.password), S_OK);
    const std::string context = login.Context(), sid = context.substr(0, context.find('.'));
    ASSERT_EQ(server.Values("(quillsessionid=" + sid + ")", "dn").size(), 1u);
    // The launch line as the login library writes it: fields 13 and 15 (the secrets) empty.
    const std::vector<std::string> fields = {"Main", "Local", "0", "127.0.0.1", "0", "0", "0", admin.mailbox, "0", "1",
                                             "1", "", admin.location, "", std::to_string(server.config().ldapsPort),
                                             "0", "40175512"};
    std::vector<std::string> args = {"Quillmaker"};
    for (const auto& f : fields) args.insert(args.end(), {":", f});
    pid_t second = Start(args, quillgate::FormatSessionHandover(context, "encoded"));
    ASSERT_GT(second, 0);
    const int status = WaitFor(second, 30);
    if (status < 0) kill(second, SIGKILL), waitpid(second, nullptr, 0);
    kill(first, SIGTERM);
    waitpid(first, nullptr, 0);
    EXPECT_EQ(status, 1);  // refused, after its message
    EXPECT_TRUE(server.Values("(quillsessionid=" + sid + ")", "dn").empty());
}

}  // namespace
