// The server's file store: a folder tree under a configured root. Server paths name files
// in it ("d:\apps\c1\a1000\v2\program.ed"; a leading "d:" stands for the root, either
// slash separates). A path can never leave the root: "..", absolute paths, other drives,
// NUL and symbolic links are refused, and every component is opened without following
// links. Files are written to a temporary name and renamed, so readers see the old file
// or the new one, never a part.
#pragma once

#include <string>
#include <vector>

namespace quill::server {

struct StoreResult {
    long code = 0;  // 0, kBadArgument, kFileError, kDiskFull
    std::string text;
    bool ok() const { return code == 0; }
};

class FileStore {
public:
    FileStore(std::string root, long minFreeMb) : root_(std::move(root)), minFreeMb_(minFreeMb) {}

    // The path's components below the root; false when the path is not acceptable.
    static bool Split(const std::string& serverPath, std::vector<std::string>& components);

    StoreResult Put(const std::string& localPath, const std::string& serverPath);
    StoreResult Get(const std::string& serverPath, const std::string& localPath);
    // Modification time of a stored file (seconds and nanoseconds) and its size.
    StoreResult Stat(const std::string& serverPath, long long& seconds, long& nanoseconds, long long& size);
    StoreResult RemoveTree(const std::string& serverPath);
    StoreResult CopyTree(const std::string& fromServerPath, const std::string& toServerPath);
    // kFileError when the source does not exist.
    StoreResult CopyFile(const std::string& fromServerPath, const std::string& toServerPath);

private:
    // Opens the folder holding the last component (creating folders when asked); -1 on failure.
    int OpenParent(const std::vector<std::string>& parts, bool create, StoreResult& error);
    std::string root_;
    long minFreeMb_;
};

// Writes `data` to `path` through a temporary file and a rename in the same folder.
StoreResult WriteFileAtomically(const std::string& path, const std::string& data);

}  // namespace quill::server
