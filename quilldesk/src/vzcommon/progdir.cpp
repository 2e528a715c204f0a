/*
 * Fetches folder paths from registry string values, or builds one from environment variables, and
 * sends both through one routine that settles the trailing separator and the length limit. No
 * buffer size is passed, so callers must supply VZ_MAX_PATH bytes.
 */
#include "vzcommon/progdir.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kProductKey[] = "SOFTWARE\\Corvan\\Tessavone\\Quillmaker";

// Paths from the configuration end in exactly one separator, so file names can be
// appended directly.
void CopyFolder(std::string folder, char* pszBuffer)
{
    // The folder must not be empty, since back() needs a character; both callers see to that.
    // Keeping one character preserves the root "/", while "/data//" shrinks to "/data" and ends as
    // "/data/".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (folder.back() != '/')
        folder += '/';
    if (folder.size() >= static_cast<std::size_t>(VZ_MAX_PATH)) {
        pszBuffer[0] = '\0';
        return;
    }
    std::memcpy(pszBuffer, folder.c_str(), folder.size() + 1);
}

// 1 with the folder in the buffer; 0 with the buffer unchanged (no key) or emptied.
int ReadFolderValue(const char* pszValue, char* pszBuffer)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return 0;
    char value[VZ_MAX_PATH] = {};
    DWORD type = 0;
    DWORD size = sizeof value;
    LONG rc = RegQueryValueEx(hKey, pszValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(hKey);
    // Registry strings may be stored without a NUL, and a value filling the array would otherwise
    // run past its end.
    value[VZ_MAX_PATH - 1] = '\0';
    if (rc != ERROR_SUCCESS || type != REG_SZ || value[0] == '\0') {
        pszBuffer[0] = '\0';
        return 0;
    }
    CopyFolder(value, pszBuffer);
    // CopyFolder reports a path that is too long by emptying the buffer.
    return pszBuffer[0] != '\0';
}

} // namespace

int GetProgDir(char* pszBuffer) { return ReadFolderValue("ProgDir", pszBuffer); }

void GetHelpDir(char* pszBuffer) { ReadFolderValue("HelpDir", pszBuffer); }

void GetDefaultProgDir(char* pszBuffer)
{
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        data = std::string(home) + "/.local/share";
    else
        data = ".";
    CopyFolder(data + "/quillmaker/programs", pszBuffer);
}
