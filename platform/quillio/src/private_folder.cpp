#include "quillio/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace quillio {

namespace {

bool OthersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// A folder holding the one checked: only root or this user may rename in it.
bool SafeHolder(const std::string& path)
{
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != 0 && st.st_uid != geteuid()) return false;
    return !OthersMayWrite(st) || (st.st_mode & S_ISVTX) != 0;
}

// Every folder above `path` ("/a/b/c": "/a/b", "/a", "/").
template <typename Check>
std::string FirstFailingAbove(const std::string& path, Check check)
{
    for (std::size_t end = path.find_last_of('/'); end != std::string::npos; end = path.find_last_of('/', end - 1)) {
        std::string holder = end == 0 ? "/" : path.substr(0, end);
        if (!check(holder)) return holder;
        if (end == 0) break;
    }
    return {};
}

}  // namespace

std::string UnsafeFolderPart(const std::string& folder)
{
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || OthersMayWrite(st))
        return folder;
    std::string absolute = folder;
    if (absolute.empty() || absolute.front() != '/') {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) return folder;
        absolute = std::string(here) + "/" + folder;
    }
    // The folders the path names, as written, and those it leads through once its links are
    // followed.
    if (std::string bad = FirstFailingAbove(absolute, SafeHolder); !bad.empty()) return bad;
    char real[PATH_MAX];
    if (!realpath(absolute.c_str(), real)) return folder;
    return FirstFailingAbove(real, SafeHolder);
}

}  // namespace quillio
