// Where the layer keeps and finds files.
#include "internal/paths.h"
#include "win/system.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace win::detail {

// An unset and an empty HOME both lead to /tmp.
std::string Home() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/tmp";
}

std::string XdgDir(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    // A relative value is ignored, as the XDG rules ask: "conf" gives the fallback under the home
    // folder.
    if (v && *v == '/') return v;
    return Home() + "/" + fallback;
}

std::string RuntimeFolder() {
    const char* v = std::getenv("XDG_RUNTIME_DIR");
    // The user id keeps users apart in the shared /tmp. Errors only reach ec, so the path is
    // returned even if the folder could not be made.
    std::string dir = (v && *v == '/') ? std::string(v) + "/quillmaker" : "/tmp/quillmaker-" + std::to_string(::getuid());
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return dir;
}

// An exact match wins; otherwise the first entry that differs only in case. When none does, the
// exact path comes back, so a new file gets the name asked for.
std::string FindNoCase(const std::string& folder, const std::string& name) {
    std::error_code ec;
    fs::path exact = fs::path(folder) / name;
    if (fs::exists(exact, ec)) return exact.string();
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string n = entry.path().filename().string();
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return entry.path().string();
    }
    return exact.string();
}

} // namespace win::detail

std::string win::NativePath(const char* path) {
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string win::ConfigFolder() { return detail::XdgDir("XDG_CONFIG_HOME", ".config") + "/quillmaker"; }

std::string win::ProfilePath(const char* file) {
    std::string p = NativePath(file);
    // A name with a folder is used as it is; a bare name is looked up in the configuration folder.
    if (p.find('/') != std::string::npos) return p;
    return detail::FindNoCase(ConfigFolder(), p);
}
