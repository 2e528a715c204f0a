// Kernel handles: named events (seen across the user's processes) and started processes.
#include "internal/paths.h"
#include "win/messages.h"
#include "win/system.h"
#include "win/window.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

// Emulates kernel handles on POSIX: a handle is a key into one table whose entries point to an
// event or a child process, and the wait, signal and close calls look it up there. A named event
// is found first among this process's own events, then through a lock on a file in the user's
// runtime folder. That lock tells other processes only that the name exists; the signalled state
// stays in memory here. Processes are started with posix_spawnp and must be collected with
// waitpid, by a wait, an exit code query or, after an early close, the orphan list. The tables
// have no locks, so calls belong on one thread.
extern char** environ;

namespace fs = std::filesystem;

namespace win::detail {
namespace {

// Only s is lowered before comparing, so suffix must be given in lower case: "TOOL.EXE" matches
// ".exe", but nothing matches ".EXE".
bool EqualNoCaseSuffix(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

// Handles to the same event in this process share one of these through shared_ptr, so a signal
// through one is seen through the others, and closing the last one destroys it.
struct EventObject {
    std::string name;
    bool manualReset = false;
    bool signalled = false;
    int lockFd = -1; // held while this process owns the name
    // Closing the descriptor drops the flock, which frees the name for other processes.
    ~EventObject() {
        if (lockFd >= 0) ::close(lockFd);
    }
};

struct ProcessObject {
    pid_t pid = 0;
    // Set once the child has been collected. waitpid must not be called for the pid again after
    // that, as the system may give the number to another process; status then holds the answer for
    // later queries.
    bool reaped = false;
    int status = 0;
};

// Exactly one of the two pointers is set. WaitForSingleObject relies on this: it uses process
// unchecked when event is null.
struct KernelObject {
    std::shared_ptr<EventObject> event;
    std::shared_ptr<ProcessObject> process;
};

std::map<HANDLE, KernelObject>& Handles() {
    static std::map<HANDLE, KernelObject> handles;
    return handles;
}
// Weak pointers, so that this table does not keep an event, and with it the name's lock, alive
// after its last handle is closed. An expired entry stays until the name is made or opened again,
// so a lookup must also test lock().
std::map<std::string, std::weak_ptr<EventObject>>& NamedEvents() {
    static std::map<std::string, std::weak_ptr<EventObject>> events;
    return events;
}
std::uintptr_t g_nextHandle = 0x40000;

// Values count up by 4 instead of being reused, so a handle that was closed fails its lookup
// rather than reaching a newer object.
HANDLE NewHandle(KernelObject object) {
    auto h = reinterpret_cast<HANDLE>(g_nextHandle);
    g_nextHandle += 4;
    Handles()[h] = std::move(object);
    return h;
}

// The pointer leads into the map and holds until that handle is closed; adding other handles does
// not move it.
KernelObject* FindHandle(HANDLE h) {
    auto it = Handles().find(h);
    return it == Handles().end() ? nullptr : &it->second;
}

// The lock file of a name: the name made safe as one file name in the user's own folder.
std::string LockPath(const std::string& name) {
    std::string safe;
    // Other characters become underscores, so a name cannot leave the folder: "Local\App 1" gives
    // "event-Local_App_1".
    for (char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
    if (safe.empty() || safe[0] == '.') safe = "_" + safe;
    return RuntimeFolder() + "/event-" + safe;
}

// Children whose handles were closed before they ended: reaped when they do.
std::vector<pid_t>& Orphans() {
    static std::vector<pid_t> orphans;
    return orphans;
}

void ReapOrphans() {
    // waitpid gives 0 while the child still runs, which keeps it listed. Its pid (collected now)
    // or -1 (no such child any more) takes it off the list.
    std::erase_if(Orphans(), [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Returns whether the child has ended, blocking for it only when wait is true. ECHILD means there
// is no child left to collect, so it counts as ended with status 0.
bool Reap(ProcessObject& p, bool wait) {
    if (p.reaped) return true;
    int status = 0;
    pid_t r = ::waitpid(p.pid, &status, wait ? 0 : WNOHANG);
    if (r == p.pid || (r < 0 && errno == ECHILD)) {
        p.reaped = true;
        p.status = status;
        return true;
    }
    return false;
}

// Splits a command line the way the system's programs do: blanks separate arguments,
// double quotes group, a backslash escapes a quote.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::string current;
    // any records that an argument has begun even if it holds no characters yet, so a pair of
    // quotes gives an empty argument while a run of blanks gives none: a "b c" "" splits into a, b
    // c and an empty text.
    bool inQuotes = false, any = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
            current += '"';
            ++i;
            any = true;
        } else if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) args.push_back(current);
    return args;
}

// "name.exe" is the program "name": beside this program, then on PATH.
std::string ProgramPath(std::string name) {
    name = win::NativePath(name.c_str());
    // The length test leaves a name that is just ".exe" alone instead of emptying it.
    if (name.size() > 4 && EqualNoCaseSuffix(name, ".exe")) name.resize(name.size() - 4);
    if (name.find('/') != std::string::npos) return name;
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For a program at /opt/app/lib/main and the name "tool", this tries /opt/app/lib/tool,
        // then /opt/app/bin/tool. The error_code overloads keep a failed lookup from throwing.
        fs::path beside = self.parent_path() / name;
        if (fs::exists(beside, ec)) return beside.string();
        fs::path bin = self.parent_path().parent_path() / "bin" / name;
        if (fs::exists(bin, ec)) return bin.string();
    }
    return name; // posix_spawnp searches PATH
}

} // namespace

} // namespace win::detail

using namespace win::detail;

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    // Cleared first because callers tell a new event from an existing one by GetLastError, as both
    // return a handle.
    SetLastError(ERROR_SUCCESS);
    if (!name || !*name) {
        auto e = std::make_shared<EventObject>();
        e->manualReset = manualReset;
        e->signalled = initialState;
        return NewHandle({e, nullptr});
    }
    std::string n = name;
    if (auto it = NamedEvents().find(n); it != NamedEvents().end()) {
        if (auto existing = it->second.lock()) {
            SetLastError(ERROR_ALREADY_EXISTS);
            // The new handle shares the existing object; manualReset and initialState are ignored,
            // so the event keeps its mode and state.
            return NewHandle({existing, nullptr});
        }
    }
    auto e = std::make_shared<EventObject>();
    e->name = n;
    e->manualReset = manualReset;
    e->signalled = initialState;
    // The lock on the name's file is held for as long as the event lives here; the system
    // drops it when the process ends, however it ends.
    int fd = ::open(LockPath(n).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    bool existsElsewhere = false;
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            e->lockFd = fd;
        } else {
            // errno must be read before close, which may change it. EWOULDBLOCK means another open
            // of the file holds the lock, so the name is taken; other failures leave an event
            // known only in this process.
            existsElsewhere = errno == EWOULDBLOCK;
            ::close(fd);
        }
    }
    NamedEvents()[n] = e;
    HANDLE h = NewHandle({e, nullptr});
    // Set last, so that nothing done while making the handle can overwrite it.
    if (existsElsewhere) SetLastError(ERROR_ALREADY_EXISTS);
    return h;
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR name) {
    if (!name) return nullptr;
    if (auto it = NamedEvents().find(name); it != NamedEvents().end())
        if (auto existing = it->second.lock()) return NewHandle({existing, nullptr});
    // Without O_CREAT, since opening must not bring a name into being. The file alone proves
    // nothing, as it is not removed when its event goes; only a held lock shows a live owner, so
    // the lock is tried and the descriptor closed again.
    int fd = ::open(LockPath(name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    if (!held) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // This object takes no lock, so the name stays owned by the process that made it.
    auto e = std::make_shared<EventObject>();
    e->name = name;
    NamedEvents()[name] = e;
    return NewHandle({e, nullptr});
}

BOOL SetEvent(HANDLE event) {
    KernelObject* k = FindHandle(event);
    if (!k || !k->event) return FALSE;
    k->event->signalled = true;
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    KernelObject* k = FindHandle(event);
    if (!k || !k->event) return FALSE;
    k->event->signalled = false;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    KernelObject* k = FindHandle(handle);
    if (!k) return WAIT_FAILED;
    if (k->event) {
        // One thread: nobody can signal while we wait, so only the state now counts.
        if (!k->event->signalled) {
            if (ms != INFINITE && ms > 0) Sleep(ms);
            return k->event->signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        }
        // An auto-reset event is used up by the wait that succeeds; a manual-reset one stays
        // signalled until ResetEvent.
        if (!k->event->manualReset) k->event->signalled = false;
        return WAIT_OBJECT_0;
    }
    ProcessObject& p = *k->process;
    if (ms == INFINITE) return Reap(p, true) ? WAIT_OBJECT_0 : WAIT_FAILED;
    DWORD waited = 0;
    // The child is polled before the time is checked, so ms of 0 is a plain test. The limit is
    // rounded up to steps of 10: with 25, it sleeps three times and gives up when waited is 30.
    while (!Reap(p, false)) {
        if (waited >= ms) return WAIT_TIMEOUT;
        Sleep(10);
        waited += 10;
    }
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle) {
    auto it = Handles().find(handle);
    if (it == Handles().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A child still running is handed to the orphan list, because once the handle is gone nothing
    // else would collect it and it would remain a zombie after ending.
    if (it->second.process && !Reap(*it->second.process, false)) Orphans().push_back(it->second.process->pid);
    Handles().erase(it);
    ReapOrphans();
    return TRUE;
}

BOOL CreateProcess(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                   LPVOID, LPCSTR directory, STARTUPINFO*, PROCESS_INFORMATION* info) {
    ReapOrphans();
    std::vector<std::string> args = SplitCommandLine(commandLine ? commandLine : "");
    std::string program = application ? std::string(application) : (args.empty() ? std::string() : args[0]);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    program = ProgramPath(program);
    if (args.empty()) args.push_back(program);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not be changed from here until the spawn.
    // The first argument stays as the command line wrote it; only program holds the resolved path.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string dir = directory ? win::NativePath(directory) : std::string();
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
#endif
    pid_t pid = 0;
    // posix_spawnp returns its error code instead of setting errno, and searches PATH only for a
    // name without a slash.
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    auto p = std::make_shared<ProcessObject>();
    p->pid = pid;
    HANDLE h = NewHandle({nullptr, p});
    if (info) {
        info->hProcess = h;
        info->hThread = nullptr;
        info->dwProcessId = static_cast<DWORD>(pid);
        info->dwThreadId = static_cast<DWORD>(pid);
    } else {
        // The caller has no use for the handle; closing it leaves the child running and moves it
        // to the orphans.
        CloseHandle(h);
    }
    return TRUE;
}

UINT WinExec(LPCSTR commandLine, UINT) {
    std::string line = commandLine ? commandLine : "";
    PROCESS_INFORMATION pi{};
    if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) return 2;
    CloseHandle(pi.hProcess);
    // Callers of WinExec take a result above 31 as success; the 2 returned above is the
    // file-not-found code.
    return 33;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* code) {
    KernelObject* k = FindHandle(process);
    if (!k || !k->process || !code) return FALSE;
    if (!Reap(*k->process, false)) {
        *code = STILL_ACTIVE;
        return TRUE;
    }
    // An exit status is passed on as it is; a child ended by a signal gives 128 plus its number,
    // as shells do, so SIGKILL (9) reads as 137.
    int st = k->process->status;
    *code = WIFEXITED(st) ? static_cast<DWORD>(WEXITSTATUS(st)) : static_cast<DWORD>(128 + WTERMSIG(st));
    return TRUE;
}

LPSTR GetCommandLine() {
    // Built on the first call and kept, so the returned pointer stays valid and each caller gets
    // the same buffer. The kernel separates arguments with null bytes; they are joined with
    // blanks, and those containing blanks are quoted so that the line can be split again.
    static std::string line = [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string out;
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t end = all.find('\0', start);
            if (end == std::string::npos) end = all.size();
            std::string arg = all.substr(start, end - start);
            if (!out.empty()) out += ' ';
            out += arg.find_first_of(" \t") != std::string::npos ? "\"" + arg + "\"" : arg;
            start = end + 1;
        }
        return out;
    }();
    return line.data();
}

DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size) {
    const char* v = name ? std::getenv(name) : nullptr;
    if (!v) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    DWORD n = static_cast<DWORD>(std::strlen(v));
    // When the buffer is too small the result counts the terminating null, on success it does not:
    // for "abc", size 3 returns 4 and writes nothing, while size 4 copies the text and returns 3.
    if (!buffer || size <= n) return n + 1;
    std::memcpy(buffer, v, n + 1);
    return n;
}
