// Another process at work on a temporary: it holds the writer's lock on the path (a file or a
// folder) until this object goes, as a save, a conversion or a recording running in another
// process would. Going, it ends that process as a kill would.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class LockHeldElsewhere {
public:
    explicit LockHeldElsewhere(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int ready[2];
        if (fd < 0 || ::pipe(ready) != 0) {
            if (fd >= 0) ::close(fd);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            bool locked = ::flock(fd, LOCK_EX) == 0;
            ssize_t told = ::write(ready[1], locked ? "1" : "0", 1);
            (void)told;
            for (;;) ::pause();
        }
        ::close(fd);
        char answer = 0;
        if (pid_ < 0 || ::read(ready[0], &answer, 1) != 1 || answer != '1') Release();
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockHeldElsewhere() { Release(); }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

    bool held() const { return pid_ > 0; }
    // The writer is killed: its lock goes with it.
    void Release() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};
