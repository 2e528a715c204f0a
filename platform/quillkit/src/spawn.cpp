/*
 * Finds programs and starts them with posix_spawn, passing the arguments as a vector, so no shell
 * interprets them. SpawnDetached starts a child in its own session and returns at once, optionally
 * leaving it data in a pipe. RunAndWait feeds a child its input, gathers its output and returns
 * its exit code. Both build their pointer arrays with Argv from strings that must outlive the
 * spawn call.
 */
#include "quillkit/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace quillkit {

namespace {

// The pointers borrow the strings' storage, so `args` must stay alive and unchanged while the
// result is in use. The closing null marks the end of the list.
std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    // A name with a slash is taken as a path and PATH is not searched.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // Empty and relative PATH elements are skipped, so the current directory does not supply a
        // program through them.
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + "/" + name;
            struct stat st{};
            // Directories can pass the X_OK test as well, hence the check for a regular file.
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

namespace {

// True when the entry "NAME=value" sets the variable `name`.
bool Sets(const char* entry, const std::string& name) {
    // A match of the full name proves that the entry is at least that long, so the index stays
    // inside it. The "=" test keeps "PATH" from matching "PATHS=x".
    return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

}  // namespace

// Returns the child's process id without waiting for it, or -1 with the error number in `error`. A
// non-empty `handover` needs a non-null `handoverVariable`, since the variable tells the child
// which descriptor to read.
int SpawnDetached(const std::string& path, const std::vector<std::string>& args, const std::string& handover,
                  const char* handoverVariable, int* error, const std::vector<std::string>& environment) {
    int pipeFds[2] = {-1, -1};
    std::vector<std::string> replaced;
    // The variable is dropped from the inherited environment even when there is no hand-over, so
    // the child is not pointed at a descriptor it does not have.
    if (handoverVariable) replaced.emplace_back(handoverVariable);
    for (const auto& e : environment) replaced.push_back(e.substr(0, e.find('=')));
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        bool keep = true;
        for (const auto& name : replaced) keep = keep && !Sets(*e, name);
        if (keep) env.emplace_back(*e);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!handover.empty()) {
        // The pipe holds the whole hand-over before the child starts (it is far below the
        // pipe's capacity), so the child reads it at its own pace and nobody waits.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            if (error) *error = errno;
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        if (write(pipeFds[1], handover.data(), handover.size()) != static_cast<ssize_t>(handover.size())) {
            if (error) *error = errno ? errno : EPIPE;
            close(pipeFds[0]);
            close(pipeFds[1]);
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        // Closing the write end before the spawn means the child reads the data and then end of
        // file.
        close(pipeFds[1]);
        // In the child the read end moves to a descriptor without close-on-exec.
        const int childFd = 3;
        // If the read end already is descriptor 3, glibc's spawn clears its close-on-exec flag
        // instead of duplicating it.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], childFd);
        env.push_back(std::string(handoverVariable) + "=" + std::to_string(childFd));
    }
    // Nothing else the caller holds open (its server connections, files, other pipes) reaches
    // the child: only the standard streams and the hand-over.
    posix_spawn_file_actions_addclosefrom_np(&actions, handover.empty() ? 3 : 4);
    // Pointers are taken only now that `env` is complete; a later push_back could move the
    // strings.
    std::vector<char*> envp = Argv(env);
    std::vector<char*> argv = Argv(args);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child leads a session of its own, so it outlives the caller's terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    // posix_spawn returns its error number directly rather than through errno.
    if (rc != 0) {
        if (error) *error = rc;
        return -1;
    }
    return pid;
}

// Returns the child's exit code, or -1 if it could not be started or was ended by a signal.
// `output` receives standard output and standard error together, and a null `input` gives the
// child /dev/null.
int RunAndWait(const std::vector<std::string>& args, std::string* output, const std::string* input) {
    if (args.empty()) return -1;
    int out[2] = {-1, -1}, in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    // A socket for the input, so a program that stops reading early costs no SIGPIPE.
    if (input && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
        close(out[0]);
        close(out[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<char*> argv = Argv(args);
    pid_t pid = -1;
    int rc = args[0].find('/') != std::string::npos
                 ? posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ)
                 : posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or reading would never reach end of file.
    close(out[1]);
    if (input) close(in[0]);
    if (rc != 0) {
        close(out[0]);
        if (input) close(in[1]);
        return -1;
    }
    // The input goes in while the output comes out, so neither pipe can fill and stall both.
    std::string text;
    std::size_t written = 0;
    int to = input ? in[1] : -1;
    // With empty input there is nothing to send, so closing at once shows the child end of file.
    if (to >= 0 && input->empty()) {
        close(to);
        to = -1;
    }
    // The loop lasts until every process holding the output pipe's write end has closed it, which
    // can be later than the child's own exit.
    for (bool reading = true; reading;) {
        pollfd p[2] = {{out[0], POLLIN, 0}, {to, POLLOUT, 0}};
        if (poll(p, to >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (to >= 0 && p[1].revents) {
            bool done = !(p[1].revents & POLLOUT);
            if (!done) {
                // A send may take only part: if 4096 of 10000 bytes go out, `written` marks where
                // the next round resumes. MSG_DONTWAIT keeps a full socket from blocking the
                // reading below.
                ssize_t n = send(to, input->data() + written, input->size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) written += static_cast<std::size_t>(n);
                // An interrupted or full socket is tried again after the next poll; other errors,
                // such as a reader that has gone, end the input but not the reading.
                done = n > 0 ? written == input->size() : errno != EINTR && errno != EAGAIN;
            }
            if (done) {
                close(to);
                to = -1;
            }
        }
        // A hang-up can arrive with data still in the pipe, so it leads to a read as well; only a
        // read of 0 bytes means that all was collected.
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n > 0) text.append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) reading = false;
        }
    }
    if (to >= 0) close(to);
    close(out[0]);
    int status = 0;
    // A signal can interrupt the wait, so it is repeated until the child has been collected.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quillkit
