#include "registry.h"

namespace quillserv {

// The window layer's registry is not there yet: until it is, every value reads as missing, which
// the callers already handle (log in the current folder, file transfers refused with 49).
bool ReadMachineValue(const char*, const char*, std::string* value, std::size_t) {
    value->clear();
    return false;
}

}  // namespace quillserv
