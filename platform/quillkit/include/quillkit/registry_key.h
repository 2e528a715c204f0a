// Read access to one key of the registry (the product's configuration, see win/system.h).
// Value names match without regard to case.
#pragma once

#include "win/system.h"

#include <string>

class CRegistryKey {
public:
    CRegistryKey(HKEY root, const std::string& path, REGSAM access = KEY_READ);
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    bool IsOpen() const { return key_ != nullptr; }
    // True when the text value was read; the result is left alone otherwise.
    bool getStringValue(const std::string& name, std::string& result) const;

private:
    HKEY key_ = nullptr;
};
