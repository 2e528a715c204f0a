// The one door of the library to the registry: values of keys under the local machine, read only.
#pragma once

#include <cstddef>
#include <string>

namespace quillserv {

// Reads a text value of a key under the local machine, at most maxBytes long (the terminator
// included); false when the key or the value is missing, or longer than that.
bool ReadMachineValue(const char* key, const char* valueName, std::string* value, std::size_t maxBytes);

}  // namespace quillserv
