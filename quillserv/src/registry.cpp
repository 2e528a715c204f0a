/*
 * Reads one text value of a machine key, closing the key before the result is judged.
 */
#include "registry.h"

#include <windows.h>

#include <vector>

namespace quillserv {

bool ReadMachineValue(const char* key, const char* valueName, std::string* value, std::size_t maxBytes) {
    value->clear();
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &handle) != static_cast<LONG>(ERROR_SUCCESS))
        return false;
    // A REG_SZ may be stored without its terminator. The query may fill 260 of 261 bytes, say, so
    // the last zero still ends the text.
    std::vector<BYTE> data(maxBytes + 1, 0);
    DWORD size = static_cast<DWORD>(maxBytes);
    DWORD type = 0;
    LONG rc = RegQueryValueEx(handle, valueName, nullptr, &type, data.data(), &size);
    RegCloseKey(handle);
    if (rc != static_cast<LONG>(ERROR_SUCCESS) || type != REG_SZ) return false;
    value->assign(reinterpret_cast<const char*>(data.data()));
    return true;
}

}  // namespace quillserv
