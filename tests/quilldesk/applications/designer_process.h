// A designer process started as the login library starts one: the session through an
// inherited pipe (the launcher's own spawn), its standard error into a file of the test's, and
// what every user of the machine can read of it (/proc/<pid>/cmdline and environ).
#pragma once

#include "online_designer.h"

#include <quillkit/spawn.h>
#include <session_handover.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A variable of the environment, empty when unset (how a child test learns its part).
inline std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct DesignerProcess {
    pid_t pid = -1;
    std::string cmdline;  // NULs read as blanks
    std::string environ;  // NULs read as newlines
};

// Reads a file of /proc with its NULs replaced.
inline std::string ReadProcFile(pid_t pid, const char* name, char nul)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    for (char& c : text)
        if (c == '\0') c = nul;
    return text;
}

// Starts the program with the session in the pipe (none when `handover` is empty); the child
// writes its standard error into `errors`.
inline DesignerProcess SpawnDesigner(const std::string& path, const std::vector<std::string>& args,
                                     const std::string& handover, const std::vector<std::string>& environment,
                                     const std::filesystem::path& errors)
{
    DesignerProcess p;
    const int saved = dup(2);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (saved < 0 || file < 0) {
        ADD_FAILURE() << "cannot redirect the designer's standard error";
        return p;
    }
    dup2(file, 2);
    close(file);
    int error = 0;
    p.pid = quillkit::SpawnDetached(path, args, handover, quillgate::kSessionFdVariable, &error, environment);
    dup2(saved, 2);
    close(saved);
    EXPECT_GT(p.pid, 0) << "errno " << error;
    if (p.pid > 0) {
        // posix_spawn returns once the exec has begun; the new arguments show a moment later.
        for (int i = 0; i < 500 && p.cmdline.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            p.cmdline = ReadProcFile(p.pid, "cmdline", ' ');
        }
        p.environ = ReadProcFile(p.pid, "environ", '\n');
    }
    return p;
}

// Waits for the process to end by itself, or until `until` holds; kills it when the time is up.
// The wait status, or -1 when it had to be killed.
inline int WaitForDesigner(pid_t pid, int seconds, const std::function<bool()>& until = {})
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (until && until()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The launch line as the launcher passes it: each field an argument, ":" between them.
inline std::vector<std::string> LaunchArguments(const std::string& program, const std::string& line)
{
    std::vector<std::string> args = {program};
    std::size_t start = 0;
    for (std::size_t at; (at = line.find(" : ", start)) != std::string::npos; start = at + 3) {
        args.push_back(line.substr(start, at - start));
        args.push_back(":");
    }
    if (!line.empty()) args.push_back(line.substr(start));
    return args;
}

// Every file under the folder (recursively) that holds one of the texts.
inline std::vector<std::string> FilesHolding(const std::filesystem::path& folder, const std::vector<std::string>& texts)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string content = s.str();
        for (const std::string& t : texts)
            if (!t.empty() && content.find(t) != std::string::npos) found.push_back(it->path().string());
    }
    return found;
}

// The designer programs of a test: the session of the fixture, what must stay secret.
class DesignerProcessTest : public OnlineDesigner {
protected:
    static std::string DesignerPath() { return quillgate::test::BinaryDir() + "/bin/quilldesk"; }
    std::string Handover() const
    {
        return quillgate::FormatSessionHandover(SessionWinApp::contextId, SessionWinApp::encodedPassword);
    }
    std::vector<std::string> Secrets() const
    {
        const std::string& context = SessionWinApp::contextId;
        return {context, SessionWinApp::encodedPassword, "Good-pass-3700", context.substr(context.find('.') + 1)};
    }
    // The designer started with the launch line (empty: no arguments) and the hand-over (empty:
    // none); it saves a picture of its main window once started and closes itself.
    DesignerProcess Launch(const std::string& line, const std::string& handover, const std::string& picture)
    {
        std::filesystem::create_directories(dir_ / "runtime");
        return SpawnDesigner(DesignerPath(), LaunchArguments(DesignerPath(), line), handover,
                             {"QUILL_SCREENSHOT=" + PicturePath(picture), "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(),
                              std::string(quillgate::kServerAddressVariable) + "=127.0.0.1"},
                             Errors());
    }
    static std::string PicturePath(const std::string& name)
    {
        const std::string folder = quillgate::test::BinaryDir() + "/screenshots";
        std::filesystem::create_directories(folder);
        return folder + "/" + name;
    }
    std::filesystem::path Errors() const { return dir_ / "designer-errors.txt"; }
    // Nothing secret where other users of the machine can read it, on standard error or in
    // any file the run left in the test's folders (settings, logs, program folder).
    void ExpectNothingSecret(const DesignerProcess& p, const std::filesystem::path& errors)
    {
        for (const std::string& s : Secrets()) {
            EXPECT_EQ(p.cmdline.find(s), std::string::npos) << "a secret on the command line";
            EXPECT_EQ(p.environ.find(s), std::string::npos) << "a secret in the environment";
            EXPECT_EQ(ReadFile(errors).find(s), std::string::npos) << "a secret on standard error";
        }
        EXPECT_EQ(FilesHolding(dir_, Secrets()), std::vector<std::string>{});
    }
};
