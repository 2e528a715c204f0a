/*
 * Holds a registry key open for the object's lifetime and reads string values from it. A failed
 * open leaves a null handle, which makes reads return false and the destructor do nothing.
 */
#include "quillkit/registry_key.h"

#include <vector>

CRegistryKey::CRegistryKey(HKEY root, const std::string& path, REGSAM access) {
    if (RegOpenKeyEx(root, path.c_str(), 0, access, &key_) != 0) key_ = nullptr;
}

CRegistryKey::~CRegistryKey() {
    if (key_) RegCloseKey(key_);
}

bool CRegistryKey::getStringValue(const std::string& name, std::string& result) const {
    if (!key_) return false;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueEx(key_, name.c_str(), nullptr, &type, nullptr, &size) != 0) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // The extra zero byte ends a value that was stored without its terminator.
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueEx(key_, name.c_str(), nullptr, &type, data.data(), &size) != 0) return false;
    result.assign(reinterpret_cast<const char*>(data.data()));
    return true;
}
