#include "registry.h"

#include <map>
#include <strings.h>

namespace quillserv {
namespace {

// Key and value names compare without regard to case, as the registry's do.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::map<std::string, std::string, NoCase>& Values() {
    static std::map<std::string, std::string, NoCase> values;
    return values;
}

std::string Name(const char* key, const char* valueName) { return std::string(key) + '\n' + valueName; }

}  // namespace

// Until the window layer provides the registry, only values set by the tests exist; every other
// value reads as missing, which the callers handle (log in the current folder, file transfers
// refused with 49).
bool ReadMachineValue(const char* key, const char* valueName, std::string* value, std::size_t maxBytes) {
    value->clear();
    auto it = Values().find(Name(key, valueName));
    if (it == Values().end()) return false;
    *value = it->second.substr(0, maxBytes ? maxBytes - 1 : 0);
    return true;
}

void SetMachineValueForTesting(const char* key, const char* valueName, const char* value) {
    if (value)
        Values()[Name(key, valueName)] = value;
    else
        Values().erase(Name(key, valueName));
}

}  // namespace quillserv
