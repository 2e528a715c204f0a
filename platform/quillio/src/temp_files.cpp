/*
 * An flock held by the writer tells temporaries in use from abandoned ones. Making a private
 * folder first sweeps the temp directory for leftovers under the same prefix, then creates and
 * locks a fresh folder, and the lock stays until the destructor has deleted it. The sweep removes
 * an entry only once it has won that same lock itself. Both sides look at the path again after
 * locking, because a lock belongs to the opened object and not to its name.
 */
#include "quillio/temp_files.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillio {

namespace {

// Whether the name still stands for the object open as fd (a clean-up may have removed it).
bool StillNamed(int fd, const std::string& path) {
    struct stat mine, named;
    return ::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
           mine.st_ino == named.st_ino;
}

}  // namespace

bool LockAsWriter(int fd, const std::string& path) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    // The lock may have been won on an object that a clean-up had just deleted; a writer going on
    // with it would fill something no path leads to.
    if (StillNamed(fd, path)) return true;
    ::flock(fd, LOCK_UN);
    return false;
}

bool RemoveIfWriterGone(const std::string& path, TempKind kind) {
    // Non-blocking: a pipe of that name must not hold the clean-up up.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool removed = false;
    const bool folder = kind == TempKind::Folder;
    // The order matters: the type is checked first, then a living writer's lock makes flock fail
    // at once, and only then is the name compared.
    if (::fstat(fd, &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) {
        // Removed while locked: no writer can take it up in between.
        std::error_code ec;
        if (folder)
            removed = std::filesystem::remove_all(path, ec) > 0 && !ec;
        else
            removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

void RemoveStaleTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& isTemporary,
                            TempKind kind) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* e = ::readdir(dir.get())) {
        std::string name = e->d_name;
        if (name != "." && name != ".." && isTemporary(name)) RemoveIfWriterGone(prefix + name, kind);
    }
}

bool IsTempName(const std::string& name, const std::string& stem, std::size_t length) {
    // With stem "ab" and length 6, "abX1y2Z3" passes, "abX1y2Z" fails on its size and "abX1y2-3"
    // on the hyphen.
    if (name.size() != stem.size() + length || name.compare(0, stem.size(), stem) != 0) return false;
    for (std::size_t i = stem.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

PrivateTempFolder::PrivateTempFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    RemoveStaleTemporaries(folder, [&](const std::string& name) { return IsTempName(name, prefix); }, TempKind::Folder);
    // A clean-up elsewhere may take a new folder before it is locked: then another one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string pattern = folder + "/" + prefix + "XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && LockAsWriter(fd, pattern)) {
            path_ = pattern;
            fd_ = fd;
            return;
        }
        if (fd >= 0) ::close(fd);
    }
}

PrivateTempFolder::~PrivateTempFolder() {
    if (fd_ < 0) return;
    std::error_code ignored;
    // Deleted before the descriptor is closed, so the lock keeps other sweeps away while the
    // contents go.
    std::filesystem::remove_all(path_, ignored);
    ::close(fd_);
}

}  // namespace quillio
