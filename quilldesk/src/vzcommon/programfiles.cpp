// Program-file enumeration, description files and deleting a program's files.
#include "vzcommon/progdir.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The program folder as the prefix of absolute paths, or empty when it cannot be searched.
// The process's current folder is never changed: files named relative to it (the load and
// save log) must stay where they are.
std::string ProgramDir()
{
    char dir[VZ_MAX_PATH];
    if (!GetProgDir(dir))
        GetDefaultProgDir(dir);
    std::error_code ec;
    if (dir[0] == '\0' || !fs::is_directory(dir, ec) || ::access(dir, X_OK) != 0)
        return std::string();
    return dir;
}

// Program files match ".ed" in any letter case, as file names do on the original platform.
bool IsProgramFileName(const std::string& name)
{
    return name.size() > 3 && strcasecmp(name.c_str() + name.size() - 3, ".ed") == 0;
}

// The one program-wide search.
struct ProgramFileSearch {
    std::string dir;
    std::vector<std::string> names;
    std::size_t next = 0;
};
ProgramFileSearch g_search;

int GiveNext(char* pszPath)
{
    pszPath[0] = '\0';
    while (g_search.next < g_search.names.size()) {
        std::string path = g_search.dir + g_search.names[g_search.next++];
        if (path.size() < static_cast<std::size_t>(VZ_MAX_PATH)) {
            std::memcpy(pszPath, path.c_str(), path.size() + 1);
            return 1;
        }
    }
    return 0;
}

bool IsUsableName(const std::string& name)
{
    return !name.empty() && name.find_first_of("*?/\\") == std::string::npos && name != "." && name != "..";
}

} // namespace

int FindFirstProgramFile(char* pszPath)
{
    g_search = ProgramFileSearch();
    g_search.dir = ProgramDir();
    if (!g_search.dir.empty()) {
        std::error_code ec;
        for (fs::directory_iterator it(g_search.dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (IsProgramFileName(name) && it->is_regular_file(ec))
                g_search.names.push_back(name);
        }
    }
    return GiveNext(pszPath);
}

int FindNextProgramFile(char* pszPath) { return GiveNext(pszPath); }

int ProgramDescriptionExists(const char* pszName)
{
    std::string dir = ProgramDir();
    if (dir.empty() || pszName == nullptr || !IsUsableName(pszName))
        return 0;
    std::error_code ec;
    return fs::exists(dir + pszName + ".dsc", ec) ? 1 : 0;
}

int WriteProgramDescription(const char* pszName, const char* pszDescription)
{
    std::string dir = ProgramDir();
    if (dir.empty() || pszName == nullptr || !IsUsableName(pszName))
        return 0;
    std::string path = dir + pszName + ".dsc";
    // Created exclusively: an existing description is never overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    const char* text = pszDescription ? pszDescription : "";
    std::size_t remaining = std::strlen(text) + 1;  // with its NUL
    bool ok = true;
    while (ok && remaining > 0) {
        ssize_t n = ::write(fd, text, remaining);
        if (n > 0) {
            text += n;
            remaining -= static_cast<std::size_t>(n);
        } else if (!(n < 0 && errno == EINTR)) {
            ok = false;
        }
    }
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        // A half-written description would block every later attempt.
        ::unlink(path.c_str());
        return 0;
    }
    return 1;
}

int DeleteProgramFiles(const char* pszProgram)
{
    if (pszProgram == nullptr)
        return 0;
    // The base name: without folder, and without the ".ed" of a program file path; any
    // other dot belongs to the name, so "A.x" never takes the files of "A".
    std::string base = pszProgram;
    if (std::size_t slash = base.find_last_of('/'); slash != std::string::npos)
        base.erase(0, slash + 1);
    if (base.size() >= 3 && strcasecmp(base.c_str() + base.size() - 3, ".ed") == 0)
        base.erase(base.size() - 3);
    if (!IsUsableName(base))
        return 0;
    std::string dir = ProgramDir();
    if (dir.empty())
        return 0;

    int result = 1;
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string name = p.filename().string();
        std::size_t dot = name.find_last_of('.');
        std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        if (stem == base && it->is_regular_file(ec))
            doomed.push_back(p);
    }
    if (ec)
        result = 0;
    for (const auto& p : doomed)
        if (!fs::remove(p, ec))
            result = 0;
    return result;
}
