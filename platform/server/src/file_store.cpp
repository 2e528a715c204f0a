/*
 * Keeps files under one root folder by turning a server path into checked components and walking
 * them with descriptor-relative calls. Each public FileStore operation first runs Split, then
 * OpenParent for the folder that holds the last component, and acts on that component through the
 * folder's descriptor. Contents pass through ReplaceAt, which writes a temporary file and renames
 * it; the local side of Get uses it too. Failures travel as StoreResult values, mostly built from
 * errno, so an error must be turned into a result before another system call overwrites it.
 */
#include "file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "directory_session.h"
#include "server/codes.h"

namespace quill::server {

namespace {

// Owns one descriptor and closes it at the end of its scope. Moving leaves -1 behind, so a
// descriptor is closed once; release() hands that duty to the caller.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept
    {
        if (this != &o) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release()
    {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

StoreResult Error(long code, const std::string& text) { return {code, text}; }

// Call it straight after the failing call, since it reads errno. ELOOP and ENOTDIR are what the
// no-follow folder opens give for a link, hence the text about leaving the store.
StoreResult SysError(const std::string& what)
{
    int e = errno;
    if (e == ENOSPC || e == EDQUOT) return Error(kDiskFull, what + ": the server disk is full");
    if (e == ELOOP || e == ENOTDIR) return Error(kBadArgument, what + ": the path leaves the file store");
    return Error(kFileError, what + ": " + std::strerror(e));
}

// Copies from the current position to the end of `from`. On false, errno still describes the
// failed read or write, for SysError to report.
bool CopyFd(int from, int to)
{
    char buf[65536];
    while (true) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take less than asked: if 40000 of 65536 bytes go out, the next round sends
        // the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to, buf + done, std::size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

// Writes a new file in `dirfd` from `source` under a temporary name, then renames it.
StoreResult ReplaceAt(int dirfd, const std::string& name, int source)
{
    // The temporary file lies in the target's own folder because a rename cannot cross file
    // systems. The random part keeps parallel writers apart, and O_EXCL below fails rather than
    // reuse an existing name.
    std::string tmp = "." + name + "." + RandomHex(6) + ".tmp";
    Fd out(::openat(dirfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640));
    if (out.get() < 0) return SysError("create " + name);
    // The data is flushed before the rename, so that after a crash the final name does not stand
    // for contents that never reached the disk.
    if (!CopyFd(source, out.get()) || ::fsync(out.get()) != 0) {
        // The result is taken before the clean-up, because unlinkat may change errno.
        StoreResult r = SysError("write " + name);
        ::unlinkat(dirfd, tmp.c_str(), 0);
        return r;
    }
    if (::renameat(dirfd, tmp.c_str(), dirfd, name.c_str()) != 0) {
        StoreResult r = SysError("rename " + name);
        ::unlinkat(dirfd, tmp.c_str(), 0);
        return r;
    }
    return {};
}

}  // namespace

// Works on the text alone; links are dealt with when the folders are opened. "d:\apps\.\c1//v2"
// gives apps, c1, v2, while "d:apps" and "\apps" are refused.
bool FileStore::Split(const std::string& serverPath, std::vector<std::string>& parts)
{
    parts.clear();
    std::string p = serverPath;
    // A NUL would end the name early once it is passed on as a C string.
    if (p.empty() || p.find('\0') != std::string::npos) return false;
    if (p.size() >= 2 && p[1] == ':') {
        if (p[0] != 'd' && p[0] != 'D') return false;
        p = p.substr(2);
        if (p.empty() || (p[0] != '\\' && p[0] != '/')) return false;
    } else if (p[0] == '\\' || p[0] == '/') {
        return false;  // absolute without the store's drive, or a share name
    }
    std::string part;
    // Ends one component. Empty ones and "." are dropped, so doubled or trailing slashes do no
    // harm; ".." and a colon make the whole path unacceptable.
    auto flush = [&]() {
        if (part.empty() || part == ".") {
            part.clear();
            return true;
        }
        if (part == ".." || part.find(':') != std::string::npos) return false;
        parts.push_back(part);
        part.clear();
        return true;
    };
    for (char c : p) {
        if (c == '\\' || c == '/') {
            if (!flush()) return false;
        } else {
            part.push_back(c);
        }
    }
    // The last component has no separator after it and still needs its flush. A path that names
    // just the root, such as "d:\", is refused, so callers can rely on parts.back().
    return flush() && !parts.empty();
}

int FileStore::Unlink(int dirfd, const char* name, int flags) { return ::unlinkat(dirfd, name, flags); }

// Opens one level at a time relative to the level above, so a link put in place of a folder is not
// followed. For apps, c1, program.ed it returns root/apps/c1; a single component gives the root
// itself. The caller owns the returned descriptor.
int FileStore::OpenParent(const std::vector<std::string>& parts, bool create, StoreResult& error, bool* missing)
{
    Fd dir(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        error = SysError("open the file store");
        return -1;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // EEXIST is fine here, whoever made the entry; the open below decides whether it is a
        // folder.
        if (create && ::mkdirat(dir.get(), parts[i].c_str(), 0750) != 0 && errno != EEXIST) {
            error = SysError("create folder " + parts[i]);
            return -1;
        }
        Fd next(::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            // fstatat below may change errno, so it is saved here and put back before SysError
            // reads it.
            const int e = errno;
            if (e == ENOENT && missing) *missing = true;
            // A file where a folder should be is named as such; only a link leaves the store.
            struct stat st {};
            if ((e == ENOTDIR || e == ELOOP) && ::fstatat(dir.get(), parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISLNK(st.st_mode))
                error = Error(kBadArgument, parts[i] + " is not a folder");
            else if (e == ENOENT)
                error = Error(kFileError, "no such folder: " + parts[i]);
            else {
                errno = e;
                error = SysError("open " + parts[i]);
            }
            return -1;
        }
        // The move closes the level above, so depth does not pile up open descriptors.
        dir = std::move(next);
    }
    return dir.release();
}

StoreResult FileStore::Put(const std::string& localPath, const std::string& serverPath)
{
    std::vector<std::string> parts;
    if (!Split(serverPath, parts)) return Error(kBadArgument, "The server path is not acceptable.");
    struct statvfs vfs {};
    // With a minimum of 100 MB and 4096-byte blocks, fewer than 25600 free blocks refuse the file.
    // If statvfs itself fails the check is skipped; a disk that fills during the copy is still
    // reported as kDiskFull by SysError.
    if (::statvfs(root_.c_str(), &vfs) == 0 &&
        static_cast<long double>(vfs.f_bavail) * vfs.f_frsize < static_cast<long double>(minFreeMb_) * 1024 * 1024)
        return Error(kDiskFull, "The server disk is full.");
    // Opened before the folders are created, so a missing local file leaves no empty folders in
    // the store.
    Fd source(::open(localPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) return SysError("open local file");
    StoreResult r;
    Fd dir(OpenParent(parts, true, r));
    if (dir.get() < 0) return r;
    return ReplaceAt(dir.get(), parts.back(), source.get());
}

StoreResult FileStore::Get(const std::string& serverPath, const std::string& localPath)
{
    std::vector<std::string> parts;
    if (!Split(serverPath, parts)) return Error(kBadArgument, "The server path is not acceptable.");
    StoreResult r;
    Fd dir(OpenParent(parts, false, r));
    if (dir.get() < 0) return r;
    Fd source(::openat(dir.get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (source.get() < 0) return errno == ENOENT ? Error(kFileError, "The server file does not exist.") : SysError("open");
    struct stat st {};
    // A folder can also be opened for reading, so the type is checked, on the open descriptor
    // rather than by name.
    if (::fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Error(kFileError, "Not a file.");
    // The local side: same temporary-and-rename, in the destination's folder.
    std::string folder = ".", name = localPath;
    if (auto slash = localPath.rfind('/'); slash != std::string::npos) {
        // "/tmp/a.txt" gives "/tmp" and "a.txt", "/a.txt" gives "/", and a bare "a.txt" stays in
        // the current folder. A path ending in a slash leaves no name and is refused below.
        folder = slash == 0 ? "/" : localPath.substr(0, slash);
        name = localPath.substr(slash + 1);
    }
    if (name.empty()) return Error(kBadArgument, "The local path names no file.");
    Fd localDir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (localDir.get() < 0) return SysError("open local folder");
    return ReplaceAt(localDir.get(), name, source.get());
}

StoreResult FileStore::Stat(const std::string& serverPath, long long& seconds, long& nanoseconds, long long& size)
{
    std::vector<std::string> parts;
    if (!Split(serverPath, parts)) return Error(kBadArgument, "The server path is not acceptable.");
    StoreResult r;
    Fd dir(OpenParent(parts, false, r));
    if (dir.get() < 0) return r;
    struct stat st {};
    // A link is examined itself, so it ends as "Not a file." The output values are written only on
    // success.
    if (::fstatat(dir.get(), parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Error(kFileError, "The server file does not exist.") : SysError("stat");
    if (!S_ISREG(st.st_mode)) return Error(kFileError, "Not a file.");
    seconds = st.st_mtim.tv_sec;
    nanoseconds = st.st_mtim.tv_nsec;
    size = st.st_size;
    return {};
}

// Removes depth first and returns whether everything went. `failure` keeps the first error; later
// ones only turn the return value false.
bool FileStore::RemoveAllAt(int dirfd, const std::string& name, const std::string& shown, StoreResult& failure)
{
    auto fail = [&]() {
        if (failure.ok()) failure = SysError("cannot remove " + shown);
        return false;
    };
    Fd folder(::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        if (errno == ENOENT) return true;
        // ENOTDIR or ELOOP means the entry exists but is no folder; other errors are real
        // failures.
        if (errno != ENOTDIR && errno != ELOOP) return fail();
        // A file or a link: the link itself goes, never what it points to.
        return Unlink(dirfd, name.c_str(), 0) == 0 || errno == ENOENT || fail();
    }
    DIR* dir = ::fdopendir(folder.get());
    if (!dir) return fail();
    // The DIR now owns the descriptor and closedir closes it; without the release it would be
    // closed twice.
    folder.release();
    bool ok = true;
    while (true) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // The recursion below may leave it set, so it is cleared each round.
        errno = 0;
        dirent* e = ::readdir(dir);
        if (!e) {
            if (errno != 0) ok = fail();
            break;
        }
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        // The call stands before `&& ok` so that the remaining entries are still removed after a
        // failure.
        ok = RemoveAllAt(::dirfd(dir), e->d_name, shown + "/" + e->d_name, failure) && ok;
    }
    ::closedir(dir);
    // A folder whose contents stayed cannot go; its first leftover is the failure to report.
    return (Unlink(dirfd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT || fail()) && ok;
}

StoreResult FileStore::RemoveTree(const std::string& serverPath)
{
    std::vector<std::string> parts;
    if (!Split(serverPath, parts)) return Error(kBadArgument, "The server path is not acceptable.");
    StoreResult r;
    bool missing = false;
    Fd dir(OpenParent(parts, false, r, &missing));
    if (dir.get() < 0) return missing ? StoreResult{} : r;
    std::string shown;
    for (const auto& p : parts) shown += (shown.empty() ? "" : "/") + p;
    StoreResult failure;
    // The return value is not needed: `failure` stays ok unless something could not be removed.
    RemoveAllAt(dir.get(), parts.back(), shown, failure);
    return failure;
}

StoreResult FileStore::CopyTree(const std::string& from, const std::string& to)
{
    std::vector<std::string> src, dst;
    if (!Split(from, src) || !Split(to, dst)) return Error(kBadArgument, "The server path is not acceptable.");
    StoreResult r;
    bool missing = false;
    Fd srcParent(OpenParent(src, false, r, &missing));
    if (srcParent.get() < 0) return missing ? StoreResult{} : r;  // nothing stored yet
    Fd srcDir(::openat(srcParent.get(), src.back().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (srcDir.get() < 0) return errno == ENOENT ? StoreResult{} : SysError("open " + src.back());
    dst.push_back("x");  // open (and create) the target folder itself as a parent
    Fd dstDir(OpenParent(dst, true, r));
    if (dstDir.get() < 0) return r;
    // fdopendir takes over the descriptor it gets, and srcDir is still needed to open the entries,
    // so it gets a duplicate.
    DIR* d = ::fdopendir(::dup(srcDir.get()));
    if (!d) return SysError("read folder");
    StoreResult result;
    while (dirent* e = ::readdir(d)) {
        Fd f(::openat(srcDir.get(), e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        // Subfolders, "." and ".." open but are not regular files, and links do not open at all,
        // so the loop passes over them.
        if (f.get() < 0 || ::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        result = ReplaceAt(dstDir.get(), e->d_name, f.get());
        // The first failed copy ends the loop; files already copied stay in the target.
        if (!result.ok()) break;
    }
    ::closedir(d);
    return result;
}

StoreResult FileStore::MoveTree(const std::string& from, const std::string& to)
{
    std::vector<std::string> src, dst;
    if (!Split(from, src) || !Split(to, dst)) return Error(kBadArgument, "The server path is not acceptable.");
    StoreResult r;
    bool missing = false;
    Fd srcParent(OpenParent(src, false, r, &missing));
    if (srcParent.get() < 0) return missing ? StoreResult{} : r;
    Fd dstParent(OpenParent(dst, true, r));
    if (dstParent.get() < 0) return r;
    // Nothing is copied, so source and target must lie on one file system; otherwise the rename
    // fails and is reported as kFileError.
    if (::renameat(srcParent.get(), src.back().c_str(), dstParent.get(), dst.back().c_str()) != 0)
        return errno == ENOENT ? StoreResult{} : SysError("move " + src.back() + " to " + dst.back());
    return {};
}

StoreResult FileStore::CopyFile(const std::string& from, const std::string& to)
{
    std::vector<std::string> src, dst;
    if (!Split(from, src) || !Split(to, dst)) return Error(kBadArgument, "The server path is not acceptable.");
    StoreResult r;
    Fd srcDir(OpenParent(src, false, r));
    if (srcDir.get() < 0) return r;
    // Opened before the target's folders are created, so a missing source creates none. Copying a
    // file onto itself works too, since this descriptor keeps reading the old contents while a new
    // file is written.
    Fd source(::openat(srcDir.get(), src.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (source.get() < 0) return errno == ENOENT ? Error(kFileError, "The server file does not exist.") : SysError("open");
    Fd dstDir(OpenParent(dst, true, r));
    if (dstDir.get() < 0) return r;
    return ReplaceAt(dstDir.get(), dst.back(), source.get());
}

// Takes `path` as it stands, outside the store's root and its path checks.
StoreResult WriteFileAtomically(const std::string& path, const std::string& data)
{
    std::string tmp = path + "." + RandomHex(6) + ".tmp";
    Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.get() < 0) return SysError("create " + path);
    // A short write counts as a failure, so an incomplete file is removed instead of being renamed
    // into place.
    bool ok = ::write(out.get(), data.data(), data.size()) == static_cast<ssize_t>(data.size()) && ::fsync(out.get()) == 0;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        StoreResult r = SysError("write " + path);
        ::unlink(tmp.c_str());
        return r;
    }
    return {};
}

}  // namespace quill::server
