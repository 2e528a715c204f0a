/*
 * Starts, finds and ends a test's child processes. A fork yields a process id, ChildProcess holds
 * it, and ending the child reaps it and forgets the id, so a second call, such as the
 * destructor's, does nothing. Finding children keeps no state: it reads /proc afresh at each call.
 */
#include "child_process.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace quill::testing {

pid_t ForkChild()
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The setting is not inherited through fork, so the child makes it itself; it survives a
        // later execve of an ordinary program.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)  // it ended before the line above
            _exit(1);
    }
    return pid;
}

std::vector<pid_t> ChildrenNamed(const std::string& name)
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc)
        return children;
    while (dirent* e = readdir(proc)) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The name may itself hold ')' or spaces, so the fields start after the last ')': in "12
        // (a) b) S 7", close + 2 reaches the S.
        const auto close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(" + name + ")") == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == getpid() && state != 'Z')  // one that ended but was not reaped is none
            children.push_back(pid);
    }
    closedir(proc);
    return children;
}

int ChildProcess::End(int seconds)
{
    if (pid_ <= 0)
        return -1;
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    // Zero means still running; -1 means there is no such child to wait for, and then nothing may
    // be signalled.
    if (done == 0) {
        kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            kill(pid_, SIGKILL);
            done = waitpid(pid_, &status, 0);
        }
    }
    pid_ = -1;
    return done > 0 ? status : -1;
}

}  // namespace quill::testing
