#include "vzlog.h"

#include "progfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace quillserv {
namespace {

constexpr std::size_t kEntryBytes = 512;
constexpr char kLogFileName[] = "QuillmakerLog.txt";

struct LogState {
    std::FILE* file = nullptr;
    int level = 0;
    int interval = 0;
    int countdown = 0;
};

// Constant-initialised and trivially destroyed, so the library object can close the log at unload
// whatever the order of static destruction.
constinit LogState g_state;

LogState& State() { return g_state; }

// Counts the call and flushes on every (interval + 1)-th one; entries that the level drops
// count too, so the flush rhythm does not depend on the level.
void CountAndFlush(LogState& s) {
    if (s.countdown > 0) {
        --s.countdown;
    } else {
        s.countdown = s.interval;
        std::fflush(s.file);
    }
}

void Write(int level, const char* text) {
    LogState& s = State();
    if (!s.file || s.level == 0) return;
    if (s.level >= level) std::fputs(text, s.file);
    CountAndFlush(s);
}

}  // namespace

void LogOpen(int level, int interval) {
    if (level <= 0) return;
    LogClose();
    std::string folder;
    ReadProgramFolder(kProductKey, &folder);  // a failure leaves the name relative to the current folder
    // Only its owner may read the log: it names users, servers and applications. An old log
    // made with wider permissions is narrowed before anything is written to it.
    int fd = ::open((folder + kLogFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    std::FILE* file = ::fchmod(fd, 0600) == 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file) {
        ::close(fd);
        return;
    }
    // Fully buffered: what reaches the disk between flushes is governed by the log interval alone.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    LogState& s = State();
    s.file = file;
    s.level = level;
    s.interval = interval;
    s.countdown = interval;
    LogMessage(kLogError, "Start Logging -> Log Level:%d LogInterval:%d\n", level, interval);
}

void LogClose() {
    LogState& s = State();
    if (s.file) std::fclose(s.file);
    s = LogState{};
}

bool LogIsOpen() { return State().file != nullptr; }

void LogMessage(int level, const char* format, ...) {
    LogState& s = State();
    if (!s.file || s.level == 0) return;
    char entry[kEntryBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(entry, sizeof entry, format, args);
    va_end(args);
    Write(level, entry);
}

void LogText(int level, const char* text) {
    LogState& s = State();
    if (!s.file || s.level == 0) return;
    char entry[kEntryBytes];
    std::snprintf(entry, sizeof entry, "%s", text ? text : "");
    Write(level, entry);
}

const char* LogMask(const char* secret) {
    return secret && *secret ? "********" : "(none)";
}

}  // namespace quillserv
