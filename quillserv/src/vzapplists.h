// The elements of an open application's import and restriction/permission lists.
#pragma once

#include <cstdint>
#include <vector>

namespace quillserv {

// Records are equal when all three numbers match, so entries differing just in third count as
// distinct.
struct VZImportedAppRec {
    std::int32_t customerId = 0;
    std::int32_t appId = 0;
    std::int32_t third = 0;
    bool operator==(const VZImportedAppRec&) const = default;
};

// The count takes part in equality too: the same rplId with counts 1 and 2 compares unequal.
struct VZUsedResPermRec {
    std::int32_t customerId = 0;
    std::int32_t appId = 0;
    std::int32_t version = 0;
    std::int32_t rplId = 0;
    std::int32_t count = 0;
    bool operator==(const VZUsedResPermRec&) const = default;
};

using ImportRecs = std::vector<VZImportedAppRec>;
using ResPermRecs = std::vector<VZUsedResPermRec>;

}  // namespace quillserv
