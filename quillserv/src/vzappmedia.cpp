// Voice and fax items of an open application: records of its MMFS file on the server, and the
// password encoding. The voice recorder and the media converter are outside libraries, found
// when a call first needs them; without one the call fails with 60 and says so in the log.
#include "ldapinterface.h"
#include "vzapp.h"
#include "vzappmmfs.h"
#include "vzlog.h"
#include "vzresults.h"
#include "wxvinterface.h"

#include <dlfcn.h>
#include <quillcrypt/quillcrypt.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace quillserv {

namespace {

// An outside function by library and name; null when either is missing.
void* OutsideFunction(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    void* function = handle ? dlsym(handle, name) : nullptr;
    if (!function) LogMessage(kLogError, "The outside function %s of %s is not installed.\n", name, library);
    return function;
}

using RecordVoiceFn = int (*)(std::int16_t, std::int16_t, const char*, const char*, const char*, const char*,
                              const char*, std::int16_t);
using WavToVoiceblkFn = int (*)(const char*, const char*, int, int, std::uint32_t, int);
using Tiff2FaxblkFn = int (*)(const char*, const char*, int);

// A private temporary file: made exclusively, mode 0600, removed when this goes.
class PrivateTempFile {
public:
    PrivateTempFile() {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/MediaItemXXXXXX";
        int fd = mkstemp(path_.data());
        if (fd < 0) path_.clear();
        else close(fd);
    }
    ~PrivateTempFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    bool ok() const { return !path_.empty(); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace

int VZQuillmakerApp::AddMediaItem(int operation, int itemId) {
    if (operation == kItemRenewVoicePart) return kRcFailed;
    return VZAppMMFSRecord::Manipulate(operation, itemId, kMediaVoice, currentProfile.misaFilePath);
}

int VZQuillmakerApp::AddFaxItem(int operation, int itemId) {
    const char* file = currentProfile.misaFilePath;
    const int voicePart = static_cast<std::int16_t>(itemId + kFaxVoiceOffset);
    if (operation == kItemRenewVoicePart) {
        if (int rc = VZAppMMFSRecord::Delete(voicePart, kMediaVoice, file)) return rc;
        return VZAppMMFSRecord::New(voicePart, kMediaVoice, file);
    }
    const int page = static_cast<std::int16_t>(itemId + kFaxPageOffset);
    if (int rc = VZAppMMFSRecord::Manipulate(operation, page, kMediaFax, file)) return rc;
    return VZAppMMFSRecord::Manipulate(operation, voicePart, kMediaVoice, file);
}

int VZQuillmakerApp::recordVoice(int itemId, int mediaType) {
    const VZSession& s = Session();
    int recordId = mediaType == kMediaFax ? itemId + kFaxVoiceOffset : itemId;
    LogMessage(kLogTrace,
               "VZQuillmakerApp::recordVoice, itemID=%d, mediaType=%d, MMFSPath=%s, UserID=%s, ServerIP=%s.\n",
               itemId, mediaType, currentProfile.misaFilePath, s.userId.c_str(), s.serverAddress.c_str());
    auto record = reinterpret_cast<RecordVoiceFn>(OutsideFunction("libquillsound.so", "Quillsound_RecordVoice"));
    if (!record) return kRcFailed;
    try {
        return record(static_cast<std::int16_t>(recordId), static_cast<std::int16_t>(mediaType),
                      currentProfile.misaFilePath, s.serverAddress.c_str(), s.userId.c_str(),
                      s.encodedPassword.c_str(), s.vpimAddress.c_str(), s.switchType);
    } catch (...) {
        LogMessage(kLogTrace, "Quillsound_RecordVoice threw an exception.\n");
        return kRcFailed;
    }
}

int VZQuillmakerApp::importMedia(int kind, int itemId, int mediaType, const char* file) {
    LogMessage(kLogTrace, "VZQuillmakerApp::importMedia, itemID=%d, mediaType=%d, fileToImport=%s.\n", itemId,
               mediaType, file ? file : "");
    PrivateTempFile temp;
    if (!temp.ok()) {
        LogMessage(kLogError, "VZQuillmakerApp::importMedia, Failed to create temporary file name.\n");
        return kRcFailed;
    }
    int recordId = itemId, recordType = mediaType;
    if (kind == 22) {
        auto convert =
            reinterpret_cast<WavToVoiceblkFn>(OutsideFunction("libquillconv.so", "QuillconvWavToVoiceblk"));
        if (!convert) return kRcFailed;
        if (mediaType == kMediaFax) recordId = itemId + kFaxVoiceOffset, recordType = kMediaVoice;
        int rc = convert(file ? file : "", temp.path(), 2, 0, 0xC0320000u, 1);
        if (rc != 0) {
            LogMessage(kLogError, "VZQuillmakerApp::importMedia, QuillconvWavToVoiceblk() failed. rc = %d\n", rc);
            return rc == 43875 ? kRcFormatNotSupported : kRcConversionFailed;
        }
    } else {
        auto convert = reinterpret_cast<Tiff2FaxblkFn>(OutsideFunction("libquillconv.so", "QuillconvTiff2Faxblk"));
        if (!convert) return kRcFailed;
        recordId = itemId + kFaxPageOffset;
        int rc = convert(file ? file : "", temp.path(), 1);
        if (rc != 0) {
            LogMessage(kLogError, "VZQuillmakerApp::importMedia, QuillconvTiff2Faxblk() failed. rc = %d\n", rc);
            return rc >= 43828 && rc <= 43841 ? kRcFormatNotSupported : kRcConversionFailed;
        }
    }
    return CWXV::Instance()->SendMMFSRecord(temp.path(), currentProfile.misaFilePath, recordType, recordId);
}

int VZQuillmakerApp::CopyMediaItem(int operation, int, int, int srcItem, int dstCustomerId, int dstAppId,
                                   int dstItem, int mediaType) {
    VZQuillmakerApp* destination = FindOpenApp(dstCustomerId, dstAppId);
    if (!destination) return kRcNotOpen;
    const char* from = currentProfile.misaFilePath;
    const char* to = destination->currentProfile.misaFilePath;
    if (mediaType == kMediaVoice) return VZAppMMFSRecord::Modify(operation, from, to, srcItem, dstItem);
    if (mediaType == kMediaFax) {
        if (int rc = VZAppMMFSRecord::Modify(operation, from, to, srcItem + kFaxPageOffset, dstItem + kFaxPageOffset))
            return rc;
        return VZAppMMFSRecord::Modify(operation, from, to, srcItem + kFaxVoiceOffset, dstItem + kFaxVoiceOffset);
    }
    return 0;
}

int VZQuillmakerApp::EncryptString(const char* password, char* encoded) {
    std::int16_t status = 0;
    Quillcrypt_PwdEncrypt(password ? password : "", encoded, &status);
    return status != 0 ? kRcEncodingFailed : 0;
}

}  // namespace quillserv
