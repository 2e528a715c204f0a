// The state of one application as the save rules see it: completeness, lock owner and usage.
#pragma once

namespace quillserv {

enum VZLockOwner { kLockedByMe = 0, kLockedByOther = 1, kLockedByNone = 2 };
enum VZUsage { kNotInUse = 0, kAssigned = 1, kImported = 2, kImportedAndAssigned = 3 };

struct VZState {
    int exists = 1;
    int complete = 0;
    int importable = 0;
    int lockOwner = kLockedByNone;
    int usage = kNotInUse;

    // Compares what selects a row of the state table: complete, lock owner and usage.
    bool Matches(const VZState& other) const {
        return complete == other.complete && lockOwner == other.lockOwner && usage == other.usage;
    }
};

}  // namespace quillserv
