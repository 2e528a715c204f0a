// Modules over dlopen.
#include "win/module.h"

#include "win/messages.h"
#include "win/window.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path ExecutableDir() {
    std::error_code ec;
    // With the error code the call does not throw; failure becomes an empty path, which
    // SearchFolders leaves out.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
    // The comparison below runs backwards over the length of the suffix and would leave a shorter
    // string.
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// "quilldlg.dll" -> "libquilldlg.so"; names that already are shared objects stay.
std::string SharedObjectName(std::string file) {
    // The second test keeps versioned names such as "libfoo.so.2".
    if (EndsWithNoCase(file, ".so") || file.find(".so.") != std::string::npos) return file;
    if (EndsWithNoCase(file, ".dll")) file.resize(file.size() - 4);
    if (file.rfind("lib", 0) != 0) file = "lib" + file;
    return file + ".so";
}

// The order is the priority. For a program at /opt/app/bin/x, the folders from the variable come
// first, then /opt/app/lib, then /opt/app/bin.
std::vector<fs::path> SearchFolders() {
    std::vector<fs::path> folders;
    if (const char* env = std::getenv("QUILL_LIB_DIR")) {
        std::stringstream ss(env);
        std::string item;
        while (std::getline(ss, item, ':'))
            if (!item.empty()) folders.emplace_back(item);
    }
    fs::path exe = ExecutableDir();
    if (!exe.empty()) {
        folders.push_back(exe.parent_path() / "lib");
        folders.push_back(exe);
    }
    return folders;
}

} // namespace

// Gives the path of an existing file, or an empty string when there is none; nothing is loaded.
std::string win::ResolveModulePath(const char* name) {
    if (!name || !*name) return {};
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    fs::path given(n);
    std::error_code ec;
    // A name with a folder is looked up only there: "plugins\Spell.dll" tries plugins/libSpell.so,
    // then the name as given with its slashes turned.
    if (given.has_parent_path()) {
        fs::path p = given.parent_path() / SharedObjectName(given.filename().string());
        if (fs::exists(p, ec)) return p.string();
        return fs::exists(given, ec) ? given.string() : std::string();
    }
    std::string file = SharedObjectName(n);
    std::string lower = file;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const fs::path& folder : SearchFolders()) {
        // Windows ignores case in file names and Linux file systems usually do not, so the
        // lower-case form is tried too. Both forms are tried in one folder before the next.
        for (const std::string& candidate : {file, lower}) {
            fs::path p = folder / candidate;
            if (fs::exists(p, ec)) return p.string();
        }
    }
    return {};
}

HMODULE LoadLibrary(LPCSTR name) {
    std::string path = win::ResolveModulePath(name);
    void* handle = nullptr;
    if (!path.empty()) {
        // RTLD_NOW makes unresolved functions fail here and not at their first call; RTLD_LOCAL
        // keeps the library's symbols from serving libraries loaded later.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else if (name && *name) {
        // Last, the system's own search (LD_LIBRARY_PATH, the cache).
        std::string n = name;
        std::replace(n.begin(), n.end(), '\\', '/');
        // A name with a folder has already failed above and is not searched for elsewhere.
        if (n.find('/') == std::string::npos) handle = dlopen(SharedObjectName(n).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The module handle is the dlopen handle itself, which is why the functions below can pass it
    // straight to dlsym, dlclose and dlinfo.
    return reinterpret_cast<HMODULE>(handle);
}

BOOL FreeLibrary(HMODULE module) {
    if (!module) return FALSE;
    // dlopen counts references, so each successful LoadLibrary needs its own FreeLibrary.
    return dlclose(module) == 0;
}

static void* ProgramHandle() {
    // Opened once and kept, so GetModuleFileName can recognise the program by comparing handles.
    static void* self = dlopen(nullptr, RTLD_NOW);
    return self;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    // Must come before any use of the name as a string: an ordinal is a small number in the
    // pointer, and dlsym looks up names only.
    if (!name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* handle = module ? static_cast<void*>(module) : ProgramHandle();
    dlerror();
    void* sym = dlsym(handle, name);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandle(LPCSTR name) {
    if (!name) return reinterpret_cast<HMODULE>(ProgramHandle());
    std::string path = win::ResolveModulePath(name);
    void* handle = nullptr;
    // RTLD_NOLOAD gives a handle only if the library is already loaded.
    if (!path.empty()) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // Finds libraries that LoadLibrary got through the system's search, for which no path was
    // resolved.
    if (!handle) handle = dlopen(SharedObjectName(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // GetModuleHandle takes no reference.
    dlclose(handle);
    // The handle stays valid only while someone else's reference keeps the library loaded.
    return reinterpret_cast<HMODULE>(handle);
}

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::string path;
    // The main program's link map entry has an empty name, so its path comes from /proc instead.
    if (!module || module == reinterpret_cast<HMODULE>(ProgramHandle())) {
        std::error_code ec;
        path = fs::read_symlink("/proc/self/exe", ec).string();
    } else {
        link_map* map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) path = map->l_name;
    }
    // Leaves room for the terminator: a path of 20 characters in a buffer of 8 is cut to 7 and
    // returns 7. If no path was found, the buffer holds an empty string and the result is 0.
    std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}
