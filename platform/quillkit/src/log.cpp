/*
 * Appends time-stamped lines to a log file. A log opened with a name holds its stream until
 * destruction, while the user's login log works out its path, opens and closes the file for each
 * entry. Both go through the same opening step, which makes missing folders and restricts the
 * mode, and an entry is dropped silently when that step gave no stream.
 */
#include "quillkit/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

std::string StateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value such as "state" is passed over, and HOME decides instead.
    if (state && *state == '/') return state;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state";
}

void MakeFolders(const std::string& path) {
    // Starting at 1 skips the root: "/a/b/c.txt" makes "/a" and then "/a/b". Folders that already
    // exist just make mkdir fail, which is ignored.
    for (std::size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at)
        mkdir(path.substr(0, at).c_str(), 0700);
}

}  // namespace

std::string CLog::DefaultFileName() { return StateHome() + "/quillmaker/LoginLog.txt"; }

std::FILE* CLog::Open(const std::string& path) {
    MakeFolders(path);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    // A log made by an older version, or by hand, may be readable by others: it becomes the
    // user's alone before anything is added; one that cannot be made so is not written.
    std::FILE* file = nullptr;
    // Once fdopen succeeds the stream owns the descriptor; on either failure it must be closed
    // here.
    if (fchmod(fd, 0600) != 0 || !(file = fdopen(fd, "a"))) close(fd);
    return file;
}

CLog::CLog(const std::string& fileName)
    : usersLog_(fileName.empty()), path_(usersLog_ ? DefaultFileName() : fileName) {
    if (!usersLog_) file_ = Open(path_);
}

CLog::~CLog() {
    if (file_) std::fclose(file_);
}

CLog& CLog::operator<<(const CLogEntry& entry) {
    if (usersLog_) {
        path_ = DefaultFileName();
        file_ = Open(path_);
    }
    if (!file_) return *this;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line;
    for (char c : entry.Text()) {
        if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else line += c;
    }
    std::fprintf(file_, "%s [%d] %s\n", stamp, static_cast<int>(getpid()), line.c_str());
    if (usersLog_) {
        std::fclose(file_);
        file_ = nullptr;
    } else {
        // The stream stays open, so flushing hands each entry to the system even if the process
        // later crashes.
        std::fflush(file_);
    }
    return *this;
}
void InitVZToolkit() {}
