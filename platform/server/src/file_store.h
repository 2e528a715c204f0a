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
    virtual ~FileStore() = default;

    // The path's components below the root; false when the path is not acceptable.
    static bool Split(const std::string& serverPath, std::vector<std::string>& components);

    StoreResult Put(const std::string& localPath, const std::string& serverPath);
    StoreResult Get(const std::string& serverPath, const std::string& localPath);
    // Modification time of a stored file (seconds and nanoseconds) and its size.
    StoreResult Stat(const std::string& serverPath, long long& seconds, long& nanoseconds, long long& size);
    // Removes a file or a folder with everything in it; a missing one is already removed.
    // Goes on past what cannot be removed and reports the first such path.
    StoreResult RemoveTree(const std::string& serverPath);
    // Copies the files of a folder (not its subfolders); a missing source has nothing stored yet.
    StoreResult CopyTree(const std::string& fromServerPath, const std::string& toServerPath);
    // Moves a folder in one rename, creating the target's parents; an existing target is
    // replaced only when it is an empty folder. A missing source has nothing to move.
    StoreResult MoveTree(const std::string& fromServerPath, const std::string& toServerPath);
    // kFileError when the source does not exist.
    StoreResult CopyFile(const std::string& fromServerPath, const std::string& toServerPath);

protected:
    // Every removal goes through here (unlinkat), so a test can make one fail.
    virtual int Unlink(int dirfd, const char* name, int flags);

private:
    // Opens the folder holding the last component (creating folders when asked); -1 on
    // failure, with `missing` set when a folder on the way does not exist.
    int OpenParent(const std::vector<std::string>& parts, bool create, StoreResult& error, bool* missing = nullptr);
    bool RemoveAllAt(int dirfd, const std::string& name, const std::string& shown, StoreResult& failure);
    std::string root_;
    long minFreeMb_;
};

// Writes `data` to `path` through a temporary file and a rename in the same folder.
StoreResult WriteFileAtomically(const std::string& path, const std::string& data);

}  // namespace quill::server
