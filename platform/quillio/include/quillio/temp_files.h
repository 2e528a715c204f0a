// Temporary files and folders that tell whether their writer still lives. The writer holds an
// exclusive lock (flock) on its temporary for as long as it works on it; the lock goes with the
// writer, killed or not. A later writer may then remove the temporaries whose lock is free
// (their writer is gone) and never those another process is still writing.
#pragma once

#include <functional>
#include <string>

namespace quillio {

// Takes the writer's lock on the temporary `path` this process has just made or linked, open
// as `fd`; the lock lasts until the descriptor is closed. False when another process holds the
// lock or removed the name before the lock was taken: the caller then makes another.
bool LockAsWriter(int fd, const std::string& path);

enum class TempKind { File, Folder };

// Removes the temporary `path` of that kind (a regular file, or a folder with all it holds) when
// its writer is gone, that is when nobody holds its lock. Never follows a symbolic link; leaves
// anything of another kind alone. True when it was removed.
bool RemoveIfWriterGone(const std::string& path, TempKind kind = TempKind::File);

// Removes every entry of `folder` of that kind that `isTemporary` names as such and whose
// writer is gone.
void RemoveStaleTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& isTemporary,
                            TempKind kind = TempKind::File);

// Whether `name` is `stem` followed by exactly `length` letters and digits (what mkstemp and
// mkdtemp put in place of "XXXXXX").
bool IsTempName(const std::string& name, const std::string& stem, std::size_t length = 6);

// A private folder for one job's temporary files: "<prefix>XXXXXX" in TMPDIR (else /tmp), mode
// 0700, locked while this object lives and removed with its contents when it goes. Making one
// first removes the folders of the same prefix whose writers are gone (killed part-way).
class PrivateTempFolder {
public:
    explicit PrivateTempFolder(const std::string& prefix);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // A name inside the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace quillio
