// A file store in which one name cannot be removed, as a busy file or a read-only disk
// would keep it (permission bits do not stop root).
#pragma once

#include <cerrno>
#include <string>

#include "file_store.h"

namespace quill::testing {

class StuckStore : public server::FileStore {
public:
    StuckStore(const std::string& root, std::string stuck) : FileStore(root, 0), stuck_(std::move(stuck)) {}

protected:
    int Unlink(int dirfd, const char* name, int flags) override
    {
        if (stuck_ == name) {
            errno = EBUSY;
            return -1;
        }
        return FileStore::Unlink(dirfd, name, flags);
    }

private:
    std::string stuck_;
};

}  // namespace quill::testing
