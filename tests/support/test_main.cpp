// The main of every test binary. Before the first test it gives the process a scratch folder of
// its own, points TMPDIR, HOME and the XDG folders into it and makes it the current folder, so
// no test can touch the user's files or leave anything in the system's temporary folder or in
// the build tree; it finds the source and build folders
// when the binary is run by hand; and after the last fixture is gone (the process's test server
// included) it fails the run when a test left something in the temporary folder, then removes
// the scratch folder. A test binary that a test starts (a death test's child, a designer in a
// process of its own) works in its parent's scratch folder and ends when its parent ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Set before the binary's static objects are made, so kept where their construction cannot reset it.
fs::path& Scratch()
{
    static fs::path scratch;
    return scratch;
}

// The process that made the scratch folder: a child forked by a test (a death test's) that
// calls exit() runs the exit handlers too, and must leave its parent's folder alone.
pid_t& ScratchOwner()
{
    static pid_t owner = 0;
    return owner;
}

constexpr const char* kScratchVariable = "QUILL_TEST_SCRATCH";  // the scratch folder a child works in
constexpr const char* kParentVariable = "QUILL_TEST_PARENT";    // the test process that started it

[[noreturn]] void Refuse(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(2);
}

// The build folder is the first folder above the binary that holds CMakeCache.txt; the source
// folder is the one that cache names. Either given in the environment (as ctest gives them) wins.
fs::path BuildFolderAbove(const fs::path& exe)
{
    std::error_code ec;
    for (fs::path at = exe.parent_path(); !at.empty(); at = at.parent_path()) {
        if (fs::exists(at / "CMakeCache.txt", ec))
            return at;
        if (at == at.root_path())
            break;
    }
    return {};
}

void FindProjectFolders()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const char* given = std::getenv("QUILL_BINARY_DIR");
    const fs::path build = given && *given ? fs::path(given) : BuildFolderAbove(exe);
    if (build.empty())
        Refuse("No build folder (one with CMakeCache.txt) above " + exe.string() + ": set QUILL_BINARY_DIR.");
    setenv("QUILL_BINARY_DIR", build.c_str(), 0);
    // The libraries loaded by name live in the build's lib folder, not beside the test binary.
    setenv("QUILL_LIB_DIR", (build / "lib").c_str(), 0);
    if (const char* source = std::getenv("QUILL_SOURCE_DIR"); source && *source)
        return;
    std::ifstream cache(build / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
        if (line.rfind(key, 0) == 0) {
            setenv("QUILL_SOURCE_DIR", line.substr(key.size()).c_str(), 1);
            return;
        }
    Refuse("The build folder " + build.string() + " names no source folder: set QUILL_SOURCE_DIR.");
}

// TMPDIR, HOME and the per-user folders inside the scratch folder, made under the temporary
// folder the run was given.
void MakeScratch()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quill-run-XXXXXX";
    if (!mkdtemp(pattern.data()))
        Refuse("Cannot make a scratch folder " + pattern + ": " + std::strerror(errno));
    Scratch() = pattern;
    ScratchOwner() = getpid();
    const struct {
        const char* variable;
        const char* folder;
    } places[] = {{"TMPDIR", "tmp"},
                  {"HOME", "home"},
                  {"XDG_CONFIG_HOME", "home/.config"},
                  {"XDG_DATA_HOME", "home/.local/share"},
                  {"XDG_STATE_HOME", "home/.local/state"},
                  {"XDG_CACHE_HOME", "home/.cache"},
                  {"XDG_RUNTIME_DIR", "runtime"},
                  {nullptr, "work"}};
    for (const auto& p : places) {
        const fs::path folder = Scratch() / p.folder;
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        if (p.variable)
            setenv(p.variable, folder.c_str(), 1);
    }
    setenv(kScratchVariable, Scratch().c_str(), 1);
    // What a test writes into its current folder (a log the product keeps beside the program
    // it was started in, say) lands in the scratch folder too, not in the build tree.
    if (chdir((Scratch() / "work").c_str()) != 0)
        Refuse("Cannot enter the scratch folder " + Scratch().string() + ": " + std::strerror(errno));
}

// Runs after every static object of the tests is gone.
void CheckAndRemoveScratch()
{
    if (Scratch().empty() || getpid() != ScratchOwner())
        return;
    std::error_code ec;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Scratch() / "tmp", ec))
        left.push_back(entry.path().string());
    fs::remove_all(Scratch(), ec);
    if (left.empty())
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "A test left these in its temporary folder (TMPDIR):\n");
    for (const auto& path : left)
        std::fprintf(stderr, "  %s\n", path.c_str());
    std::fflush(stderr);
    _exit(1);
}

// A process that removes the scratch folder once this one has ended, whatever way it ended: a
// signal (ctest's time-out, ^C, a stopped job), a crash or _exit run no exit handler. It waits
// for the end of a pipe whose writing end only this process holds (and children it forks
// without exec, which end with it). Started in a session of its own and detached from this
// process (forked twice), so neither a signal to the test's process group nor ctest's kill of
// the test's process tree ends it before it has done its work; it holds none of the test's
// files (ctest's output pipe would wait for it).
void WatchTheScratch()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        Refuse(std::string("Cannot watch the scratch folder: ") + std::strerror(errno));
    const pid_t middle = fork();
    if (middle < 0)
        Refuse(std::string("Cannot watch the scratch folder: ") + std::strerror(errno));
    if (middle == 0) {
        setsid();
        if (fork() != 0)
            _exit(0);
        const int watched = fcntl(ends[0], F_DUPFD, 3);
        if (watched != 3)
            dup2(watched, 3);
        close_range(4, ~0U, 0);
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            dup2(null, fd);
        if (null > 2)
            close(null);
        if (chdir("/") != 0) {  // only so as not to hold the folder; it is removed all the same
        }
        for (char byte;;) {
            const ssize_t n = read(3, &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
        // Again after a pause while something (a test server's watcher as it stops) still writes.
        std::error_code ec;
        for (int tries = 0; tries < 10; ++tries) {
            fs::remove_all(Scratch(), ec);
            if (!fs::exists(Scratch(), ec))
                break;
            usleep(500 * 1000);
        }
        _exit(0);
    }
    close(ends[0]);
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // ends[1] stays open, unseen, for the life of this process.
}

bool IsChildOfATest()
{
    const char* parent = std::getenv(kScratchVariable);
    std::error_code ec;
    return parent && *parent && fs::is_directory(parent, ec);
}

// A test binary a test started ends with that test's process, also when it was interrupted.
void EndWithTheParent()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const char* parent = std::getenv(kParentVariable);
    if (parent && kill(std::atoi(parent), 0) != 0)  // it ended before the line above
        _exit(1);
}

// Before every other static object of the binary is made, so that what the product takes once
// at start (the folder it was started in, say) is already the scratch folder's.
__attribute__((constructor(101))) void PrepareTheProcess()
{
    if (IsChildOfATest()) {
        EndWithTheParent();
    } else {
        FindProjectFolders();
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        MakeScratch();
        WatchTheScratch();
        std::atexit(CheckAndRemoveScratch);
    }
    setenv(kParentVariable, std::to_string(getpid()).c_str(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
