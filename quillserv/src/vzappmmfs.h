// The entries of an application's media on the server's multimedia file system: one MMFS file
// per application version, one MMFS record per voice or fax block. 0 or 60 throughout.
#pragma once

namespace quillserv {

class VZAppMMFSFile {
public:
    // Asks the server to copy a media file of one application version to another.
    static int Modify(const char* sourceFile, const char* targetFile, int sourceAppId, int sourceVersion,
                      int targetAppId, int targetVersion);
};

// Operation codes of the item exports that reach the records.
inline constexpr int kItemAdd = 21;
inline constexpr int kItemDelete = 23;
inline constexpr int kItemRenewVoicePart = 25;

class VZAppMMFSRecord {
public:
    static int New(int itemId, int mediaType, const char* mmfsFile);
    static int Delete(int itemId, int mediaType, const char* mmfsFile);
    // Copies or moves one record between files; the operation is passed through.
    static int Modify(int operation, const char* sourceFile, const char* targetFile, int sourceItem, int targetItem);
    // 21 New, 23 Delete, anything else 60.
    static int Manipulate(int operation, int itemId, int mediaType, const char* mmfsFile);
};

}  // namespace quillserv
