// The registry, read from configuration files (the format is in win/system.h).
#include "internal/ini_file.h"
#include "internal/paths.h"
#include "win/messages.h"
#include "win/system.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

using namespace win::detail;

namespace {

// One open key. Its address serves as the HKEY handed to callers, and the full path is all it
// keeps; values are read from the files on each query.
struct Key {
    std::string path; // "HKEY_LOCAL_MACHINE\SOFTWARE\..."
};

// Owns every key opened through NewKey until RegCloseKey erases it. Predefined roots are never
// entered here.
std::map<HKEY, std::unique_ptr<Key>>& Keys() {
    static std::map<HKEY, std::unique_ptr<Key>> keys;
    return keys;
}

// Turns a handle into its full path: predefined roots by comparison, opened keys through the
// table. An empty string means the handle is unknown, which callers report as
// ERROR_INVALID_HANDLE.
std::string RootName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_USERS) return "HKEY_USERS";
    auto it = Keys().find(root);
    return it == Keys().end() ? std::string() : it->second->path;
}

// Normalises sub before appending it: "/Software/App/" under HKEY_CURRENT_USER becomes
// "HKEY_CURRENT_USER\Software\App". A null or empty sub, or one made only of separators, yields
// base itself. Doubled separators in the middle are kept.
std::string Join(const std::string& base, const char* sub) {
    std::string s = sub ? sub : "";
    for (char& c : s)
        if (c == '/') c = '\\';
    while (!s.empty() && s.front() == '\\') s.erase(0, 1);
    while (!s.empty() && s.back() == '\\') s.pop_back();
    return s.empty() ? base : base + "\\" + s;
}

std::string UserFile() { return win::ConfigFolder() + "/registry.conf"; }

// Order is precedence: queries stop at the first file holding the value, and RegSetValueEx writes
// to the front one. A non-empty QUILL_CONFIG replaces the whole list, for reads and writes alike.
std::vector<std::string> Files() {
    if (const char* test = std::getenv("QUILL_CONFIG"); test && *test) return {test};
    return {UserFile(), "/etc/quillmaker/registry.conf"};
}

// ${NAME} from the environment (the XDG folders and HOME with their defaults), ~ at the start.
std::string Expand(const std::string& v) {
    std::string out;
    std::size_t i = 0;
    // A tilde counts only when alone or followed by a slash, so "~name" stays as written.
    if (!v.empty() && v[0] == '~' && (v.size() == 1 || v[1] == '/')) {
        out = Home();
        i = 1;
    }
    while (i < v.size()) {
        if (v[i] == '$' && i + 1 < v.size() && v[i + 1] == '{') {
            // In "${HOME}/a" the brace closes at 6, so the name is the 4 characters from 2 and
            // scanning resumes at 7. Inserted text goes to out and is not expanded again. An unset
            // variable adds nothing, and an unclosed "${" is copied literally.
            std::size_t end = v.find('}', i);
            if (end != std::string::npos) {
                std::string name = v.substr(i + 2, end - i - 2);
                if (name == "XDG_CONFIG_HOME") out += XdgDir("XDG_CONFIG_HOME", ".config");
                else if (name == "XDG_DATA_HOME") out += XdgDir("XDG_DATA_HOME", ".local/share");
                else if (name == "HOME") out += Home();
                else if (const char* e = std::getenv(name.c_str())) out += e;
                i = end + 1;
                continue;
            }
        }
        out += v[i++];
    }
    return out;
}

std::string Unquote(std::string v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

// A key exists if a section carries its path or lies beneath it, so a section for "A\B\C" also
// makes "A\B" exist.
bool KeyExists(const std::string& path) {
    for (const std::string& f : Files()) {
        IniFile ini = IniFile::Load(f);
        for (const std::string& s : ini.Sections()) {
            if (EqualNoCase(s, path)) return true;
            // Requiring a backslash right after the prefix keeps "A\B" from matching "A\Bc".
            if (s.size() > path.size() && s[path.size()] == '\\' && EqualNoCase(s.substr(0, path.size()), path)) return true;
        }
    }
    return false;
}

HKEY NewKey(const std::string& path) {
    auto k = std::make_unique<Key>();
    k->path = path;
    // The handle is taken before the move empties k. Moving the unique_ptr does not move the Key,
    // so the address stays valid while the table owns it.
    auto h = reinterpret_cast<HKEY>(k.get());
    Keys()[h] = std::move(k);
    return h;
}

} // namespace

LONG RegOpenKeyEx(HKEY root, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    // root may itself be an opened key, since RootName returns its full path; nested opens
    // therefore build on one another.
    std::string base = RootName(root);
    if (base.empty()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::string path = Join(base, subKey);
    if (!KeyExists(path)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    *result = NewKey(path);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegOpenKey(HKEY root, LPCSTR subKey, PHKEY result) { return RegOpenKeyEx(root, subKey, 0, KEY_ALL_ACCESS, result); }

LONG RegCreateKeyEx(HKEY root, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                    DWORD* disposition) {
    if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::string base = RootName(root);
    if (base.empty()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::string path = Join(base, subKey);
    // Checked only to fill in disposition. No section is written here: the key reaches a file when
    // RegSetValueEx saves a value under it.
    bool existed = KeyExists(path);
    if (disposition) *disposition = existed ? 2 : 1; // opened an existing key : created one
    *result = NewKey(path);
    return static_cast<LONG>(ERROR_SUCCESS);
}

// Looks the value up file by file, then returns it as a REG_DWORD if it starts with "dword:" and
// as an expanded REG_SZ otherwise. Passing null data with a size asks for the number of bytes
// needed.
LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    auto it = Keys().find(key);
    if (it == Keys().end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::string valueName = name ? name : "";
    // The unnamed default value is stored under "@", here and in RegSetValueEx.
    if (valueName.empty()) valueName = "@";
    std::optional<std::string> raw;
    for (const std::string& f : Files()) {
        IniFile ini = IniFile::Load(f);
        // Tries the name bare and then in quotes within one file before going on to the next, so
        // file precedence outranks spelling.
        for (const std::string& candidate : {valueName, "\"" + valueName + "\""}) {
            raw = ini.Get(it->second->path, candidate);
            if (raw) break;
        }
        if (raw) break;
    }
    if (!raw) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    std::string v = Unquote(*raw);
    if (v.rfind("dword:", 0) == 0) {
        // The digits after the 6-character prefix are hexadecimal: "dword:0000001f" gives 31.
        DWORD d = static_cast<DWORD>(std::strtoul(v.c_str() + 6, nullptr, 16));
        if (type) *type = REG_DWORD;
        // Without size a caller may ask for the type alone; data without a size is refused because
        // its capacity is unknown.
        if (!size) return data ? static_cast<LONG>(ERROR_INVALID_PARAMETER) : static_cast<LONG>(ERROR_SUCCESS);
        if (data && *size < sizeof d) {
            *size = sizeof d;
            return static_cast<LONG>(ERROR_MORE_DATA);
        }
        if (data) std::memcpy(data, &d, sizeof d);
        *size = sizeof d;
        return static_cast<LONG>(ERROR_SUCCESS);
    }
    std::string text = Expand(v);
    if (type) *type = REG_SZ;
    // The size includes the terminating null, so "abc" needs 4 bytes. It is counted after
    // expansion, as the expanded text is what gets copied.
    DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!size) return data ? static_cast<LONG>(ERROR_INVALID_PARAMETER) : static_cast<LONG>(ERROR_SUCCESS);
    if (data && *size < needed) {
        *size = needed;
        return static_cast<LONG>(ERROR_MORE_DATA);
    }
    if (data) std::memcpy(data, text.c_str(), needed);
    *size = needed;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    auto it = Keys().find(key);
    if (it == Keys().end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::string value;
    if (type == REG_DWORD && data && size >= 4) {
        DWORD d;
        std::memcpy(&d, data, sizeof d);
        char buf[16];
        // Writes the form RegQueryValueEx parses: 31 becomes "dword:0000001f". That is 14
        // characters and a null, which fits buf.
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        value = buf;
    } else if ((type == REG_SZ || type == REG_EXPAND_SZ) && data) {
        // Stops at the first null or at size, so callers may count the terminator or leave it out.
        // Variables are stored unexpanded and resolved on reading.
        value.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    } else {
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    }
    // Checked before the file is loaded, so a refused name or value leaves it untouched.
    if (!FitsOneLine(value.c_str()) || !FitsOneLine(name)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    // The front file is also the first one queried, so the new value takes precedence over one in
    // a later file.
    std::string file = Files().front();
    IniFile ini = IniFile::Load(file);
    ini.Set(it->second->path, name && *name ? name : "@", value);
    return ini.Save(file) ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_ACCESS_DENIED);
}

// Erasing the entry destroys the Key, so the handle is invalid afterwards. Keys opened beneath it
// hold their own full paths and stay usable. Predefined roots are not in the table and give
// ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key) {
    return Keys().erase(key) ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_INVALID_HANDLE);
}
