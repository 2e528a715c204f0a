// Profile files (INI) read and written line by line; see win/system.h for where they live.
#include "internal/ini_file.h"
#include "win/system.h"
#include "win/window.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

using namespace win::detail;

namespace {

// Copies a list of names, each ended by a null and the whole by a second null.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    if (!buffer || size < 2) {
        if (buffer && size) buffer[0] = 0;
        return 0;
    }
    DWORD at = 0;
    for (const std::string& n : names) {
        if (at + n.size() + 2 > size) {
            // Truncated: as much as fits, still double-null ended. The last name may have
            // left a single byte, which only has room for the second null.
            std::size_t room = at + 2 <= size ? size - at - 2 : 0;
            std::memcpy(buffer + at, n.data(), room);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(buffer + at, n.data(), n.size());
        at += static_cast<DWORD>(n.size());
        buffer[at++] = 0;
    }
    buffer[at] = 0;
    return at;
}

std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

} // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size, LPCSTR file) {
    IniFile ini = IniFile::Load(win::ProfilePath(file ? file : "WIN.INI"));
    if (!section) return CopyList(ini.Sections(), buffer, size);
    if (!key) return CopyList(ini.Keys(section), buffer, size);
    if (!buffer || size == 0) return 0;
    std::optional<std::string> v = ini.Get(section, key);
    std::string value = v ? Unquote(*v) : std::string(def ? def : "");
    if (!v) {
        // A default's trailing blanks are dropped, as the system does.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    }
    std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    if (!section || !key) return static_cast<UINT>(def);
    IniFile ini = IniFile::Load(win::ProfilePath(file ? file : "WIN.INI"));
    std::optional<std::string> v = ini.Get(section, key);
    if (!v) return static_cast<UINT>(def);
    // The leading decimal number of the value; none gives 0.
    std::string t = Unquote(*v);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    long long n = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && n < 0x7FFFFFFFLL) n = n * 10 + (t[i++] - '0');
    return static_cast<UINT>(static_cast<int>(negative ? -n : n));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section) return FALSE;
    for (LPCSTR part : {section, key, value})
        if (!FitsOneLine(part)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    std::string path = win::ProfilePath(file ? file : "WIN.INI");
    IniFile ini = IniFile::Load(path);
    if (!key) ini.RemoveSection(section);
    else if (!value) ini.RemoveKey(section, key);
    else ini.Set(section, key, value);
    return ini.Save(path) ? TRUE : FALSE;
}

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size) {
    return GetPrivateProfileString(section, key, def, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return GetPrivateProfileInt(section, key, def, "WIN.INI"); }

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
