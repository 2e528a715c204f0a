// Processes a test starts, stopped by their process id when the test ends, also when an
// assertion ended it half-way; and started so that they end with the test process should
// that be interrupted.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quill::testing {

// fork(), the child ending (SIGKILL) when this process ends, whatever way it ends.
pid_t ForkChild();

// The running children of this process whose program is `name` (as /proc/<pid>/stat names it).
std::vector<pid_t> ChildrenNamed(const std::string& name);

// A child process, ended and reaped by its process id when this object goes.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess() { End(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // SIGTERM, then SIGKILL when it has not ended after `seconds`; reaped. Its wait status,
    // or -1 when there was none to end.
    int End(int seconds = 5);

private:
    pid_t pid_;
};

}  // namespace quill::testing
