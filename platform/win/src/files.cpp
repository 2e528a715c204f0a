// File search, copy, move and delete over std::filesystem.
#include "win/messages.h"
#include "win/system.h"
#include "win/window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A snapshot of the paths found by FindFirstFile. Files created later do not appear, though each
// entry's size and times are read only when it is handed out.
struct Search {
    std::vector<fs::path> matches;
    std::size_t next = 0;
};

std::map<HANDLE, std::unique_ptr<Search>>& Searches() {
    static std::map<HANDLE, std::unique_ptr<Search>> searches;
    return searches;
}
// Grows by 4 per successful search, so a closed handle's value is not soon given to another
// search.
std::uintptr_t g_nextSearch = 0x50000;

// Wildcard match without regard to case; "*.*" matches every name, as it always has.
bool Matches(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    // star is the place of the last '*' and mark the name position its retry starts from. On a
    // mismatch the star swallows one more character. With "a*c" and "abcc", mark goes 1, 2, 3: 'b'
    // fails, the first 'c' matches but leaves a character over, and the last 'c' completes the
    // match.
    std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// For t = 0 this gives 116444736000000000, split into high 0x019DB1DE and low 0xD53E8000.
FILETIME ToFileTime(std::time_t t) {
    // 100-nanosecond steps since 1601.
    std::uint64_t v = (static_cast<std::uint64_t>(t) + 11644473600ULL) * 10000000ULL;
    return {static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(v >> 32)};
}

DWORD Attributes(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    // Judged by the owner's write bit alone, the same bit SetFileAttributes changes, not by what
    // this process may do.
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    std::string name = p.filename().string();
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL stands only by itself, when no other attribute applies.
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

void Fill(const fs::path& p, LPWIN32_FIND_DATA data) {
    std::memset(data, 0, sizeof *data);
    struct stat st {};
    ::stat(p.c_str(), &st);
    data->dwFileAttributes = Attributes(p);
    data->ftCreationTime = ToFileTime(st.st_ctime);
    data->ftLastAccessTime = ToFileTime(st.st_atime);
    data->ftLastWriteTime = ToFileTime(st.st_mtime);
    auto size = static_cast<std::uint64_t>(S_ISDIR(st.st_mode) ? 0 : st.st_size);
    // A 5 GiB file (0x140000000 bytes) gives high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    std::string name = p.filename().string();
    // The memset above left the last byte zero, so a name cut at MAX_PATH - 1 is still terminated.
    std::strncpy(data->cFileName, name.c_str(), MAX_PATH - 1);
}

// Errors not listed, such as a full disk or a rename across file systems, fall back to
// ERROR_ACCESS_DENIED.
DWORD ErrorOf(const std::error_code& ec) {
    if (ec == std::errc::no_such_file_or_directory) return ERROR_FILE_NOT_FOUND;
    if (ec == std::errc::permission_denied) return ERROR_ACCESS_DENIED;
    if (ec == std::errc::file_exists) return ERROR_FILE_EXISTS;
    return ERROR_ACCESS_DENIED;
}

} // namespace

// Collects all matches at once, returns the first and keeps the rest under a new handle for
// FindNextFile. Wildcards count only in the last path component, and a pattern without a folder
// searches the current one. A failed search stores nothing, so there is no handle to close.
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    fs::path full(win::NativePath(pattern));
    fs::path folder = full.has_parent_path() ? full.parent_path() : fs::path(".");
    std::string wanted = full.filename().string();
    auto search = std::make_unique<Search>();
    std::error_code ec;
    if (wanted.find_first_of("*?") == std::string::npos) {
        if (fs::exists(full, ec)) search->matches.push_back(full);
    } else {
        // directory_iterator leaves out "." and "..", so they are added by hand when the pattern
        // fits: "*" lists them, "*.txt" does not.
        if (Matches(wanted, ".")) {
            search->matches.push_back(folder / ".");
            search->matches.push_back(folder / "..");
        }
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (Matches(wanted, entry.path().filename().string())) found.push_back(entry.path());
        // Directory order is unspecified; sorting makes results repeatable. The dot entries are
        // already in matches and stay in front.
        std::sort(found.begin(), found.end());
        search->matches.insert(search->matches.end(), found.begin(), found.end());
    }
    if (search->matches.empty()) {
        // A wildcard search in a missing folder reports the path as not found; an existing folder
        // without matches reports the file.
        SetLastError(ec && ec == std::errc::no_such_file_or_directory ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    Fill(search->matches[0], data);
    // Entry 0 has just been handed out, so FindNextFile goes on from 1.
    search->next = 1;
    auto h = reinterpret_cast<HANDLE>(g_nextSearch);
    g_nextSearch += 4;
    Searches()[h] = std::move(search);
    return h;
}

BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATA data) {
    auto it = Searches().find(h);
    if (it == Searches().end() || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Search& s = *it->second;
    // Reaching the end does not free the search; it stays in the map until FindClose.
    if (s.next >= s.matches.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(s.matches[s.next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE h) { return Searches().erase(h) ? TRUE : FALSE; }

BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    std::error_code ec;
    fs::path src(win::NativePath(from)), dst(win::NativePath(to));
    if (!fs::is_regular_file(src, ec)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (failIfExists && fs::exists(dst, ec)) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    // Through a temporary beside the target: a failed copy leaves the old file whole.
    fs::path tmp = dst;
    // The process id keeps two processes copying to the same target from sharing a temporary:
    // "a.txt" becomes "a.txt.copy123" in process 123. Being in the same folder lets the rename
    // replace the target in one step.
    tmp += ".copy" + std::to_string(::getpid());
    fs::copy_file(src, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, dst, ec);
    if (ec) {
        // Clean-up has its own error code, so ec still holds the real cause for ErrorOf.
        std::error_code ignore;
        fs::remove(tmp, ignore);
        SetLastError(ErrorOf(ec));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFile(LPCSTR path) {
    std::error_code ec;
    fs::path p(win::NativePath(path));
    // Directories must be turned away here, because fs::remove would also delete an empty one.
    if (!fs::exists(p, ec) || fs::is_directory(p, ec)) {
        SetLastError(fs::is_directory(p, ec) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!fs::remove(p, ec)) {
        SetLastError(ErrorOf(ec));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
    std::error_code ec;
    fs::path src(win::NativePath(from)), dst(win::NativePath(to));
    if (!fs::exists(src, ec)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // This check must precede the rename, which on POSIX silently replaces an existing file.
    if (fs::exists(dst, ec) && !(flags & MOVEFILE_REPLACE_EXISTING)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    fs::rename(src, dst, ec);
    if (ec && (flags & MOVEFILE_COPY_ALLOWED)) {
        // Another file system: copy, then remove the original.
        if (CopyFile(from, to, FALSE)) {
            fs::remove(src, ec);
            return TRUE;
        }
        // The last error is the one CopyFile set.
        return FALSE;
    }
    if (ec) {
        SetLastError(ErrorOf(ec));
        return FALSE;
    }
    return TRUE;
}

// Without MOVEFILE_REPLACE_EXISTING, an existing target makes the move fail.
BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileEx(from, to, MOVEFILE_COPY_ALLOWED); }

DWORD GetFileAttributes(LPCSTR path) {
    DWORD a = Attributes(fs::path(win::NativePath(path)));
    if (a == INVALID_FILE_ATTRIBUTES) SetLastError(ERROR_FILE_NOT_FOUND);
    return a;
}

BOOL SetFileAttributes(LPCSTR path, DWORD attributes) {
    std::error_code ec;
    fs::path p(win::NativePath(path));
    // Only the read-only flag has an effect, and only on the owner's write bit: mode 0644 becomes
    // 0444, and other attributes are ignored.
    fs::permissions(p, fs::perms::owner_write,
                    (attributes & FILE_ATTRIBUTE_READONLY) ? fs::perm_options::remove : fs::perm_options::add, ec);
    if (ec) SetLastError(ErrorOf(ec));
    return ec ? FALSE : TRUE;
}

BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    std::error_code ec;
    fs::path p(win::NativePath(path));
    // Tested first because create_directory returns false without an error for a directory that
    // already exists.
    if (fs::exists(p, ec)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (!fs::create_directory(p, ec)) {
        SetLastError(ec ? ErrorOf(ec) : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

// fs::remove refuses a folder that still has entries, so nothing is deleted recursively. The
// is_directory test keeps it from deleting a plain file.
BOOL RemoveDirectory(LPCSTR path) {
    std::error_code ec;
    fs::path p(win::NativePath(path));
    if (!fs::is_directory(p, ec) || !fs::remove(p, ec)) {
        SetLastError(ec ? ErrorOf(ec) : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

// Returns the length without the terminator on success, but the size needed including it when the
// buffer is null or too small. For "/tmp/", a size of 5 returns 6 and writes nothing; a size of 6
// copies and returns 5.
static DWORD CopyOut(const std::string& s, DWORD size, LPSTR buffer) {
    if (!buffer || size <= s.size()) return static_cast<DWORD>(s.size() + 1);
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<DWORD>(s.size());
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
    std::error_code ec;
    return CopyOut(fs::current_path(ec).string(), size, buffer);
}

BOOL SetCurrentDirectory(LPCSTR path) {
    std::error_code ec;
    fs::current_path(fs::path(win::NativePath(path)), ec);
    if (ec) SetLastError(ErrorOf(ec));
    return ec ? FALSE : TRUE;
}

DWORD GetTempPath(DWORD size, LPSTR buffer) {
    std::error_code ec;
    std::string t = fs::temp_directory_path(ec).string();
    // The slash lets callers append a file name directly. empty() has to come first, since back()
    // on an empty string is undefined.
    if (t.empty() || t.back() != '/') t += '/';
    return CopyOut(t, size, buffer);
}
