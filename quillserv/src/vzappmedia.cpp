// Voice and fax items of an open application: records of its MMFS file on the server, recorded
// through the voice recorder or converted from WAV and TIFF files by the media converter; and
// the password encoding.
#include "lazylibrary.h"
#include "ldapinterface.h"
#include "ldapvalues.h"
#include "vzapp.h"
#include "vzappmmfs.h"
#include "vzlog.h"
#include "vzresults.h"
#include "wxvinterface.h"

#include <quillconv.h>
#include <quillcrypt/quillcrypt.h>
#include <quillio/temp_files.h>
#include <quillsound.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quillserv {

namespace {

// The recorder stores what it recorded through the session's file transfer.
int SendRecordedBlock(const char* blockFile, const char* mmfsFileId, int mediaType, int recordId) {
    // Runs as a callback from the recorder library; its result goes back to the recorder, not
    // straight to recordVoice.
    return CWXV::Instance()->SendMMFSRecord(blockFile, mmfsFileId, mediaType, recordId);
}

}  // namespace

// A voice item is a single record under its own id. It has no separate voice part, so a renew is
// refused here before any request is made.
int VZQuillmakerApp::AddMediaItem(int operation, int itemId) {
    if (operation == kItemRenewVoicePart) return kRcFailed;
    return VZAppMMFSRecord::Manipulate(operation, itemId, kMediaVoice, currentProfile.misaFilePath);
}

// A fax item is two records, the page and a voice part, told apart by fixed offsets added to the
// item id. Add and delete treat the page first and leave the voice part alone if that fails; a
// renew replaces the voice part and does not touch the page.
int VZQuillmakerApp::AddFaxItem(int operation, int itemId) {
    const char* file = currentProfile.misaFilePath;
    // The sum is narrowed to a signed 16-bit id, so a sum of 40000 would name record -25536.
    const int voicePart = static_cast<std::int16_t>(itemId + kFaxVoiceOffset);
    if (operation == kItemRenewVoicePart) {
        // The old record goes first because the new one takes the same id and type; if the delete
        // fails, its code is returned and nothing is created.
        if (int rc = VZAppMMFSRecord::Delete(voicePart, kMediaVoice, file)) return rc;
        return VZAppMMFSRecord::New(voicePart, kMediaVoice, file);
    }
    const int page = static_cast<std::int16_t>(itemId + kFaxPageOffset);
    if (int rc = VZAppMMFSRecord::Manipulate(operation, page, kMediaFax, file)) return rc;
    return VZAppMMFSRecord::Manipulate(operation, voicePart, kMediaVoice, file);
}

// Hands the whole recording to the recorder library, which gets the server address and the user's
// credentials from the session and delivers its result through SendRecordedBlock. For a fax item
// the voice part's id is used instead of the item's own.
int VZQuillmakerApp::recordVoice(int itemId, int mediaType) {
    const VZSession& s = Session();
    int recordId = mediaType == kMediaFax ? itemId + kFaxVoiceOffset : itemId;
    LogMessage(kLogTrace,
               "VZQuillmakerApp::recordVoice, itemID=%d, mediaType=%d, MMFSPath=%s, UserID=%s, ServerIP=%s.\n",
               itemId, mediaType, currentProfile.misaFilePath, s.userId.c_str(), s.serverAddress.c_str());
    // Both functions are looked up before either is called, so a missing one gives kRcFailed with
    // no sender installed.
    auto setSender = Lazy<decltype(Quillsound_SetRecordSender)>(kRecorderLibrary, "Quillsound_SetRecordSender");
    auto record = Lazy<decltype(Quillsound_RecordVoice)>(kRecorderLibrary, "Quillsound_RecordVoice");
    if (!setSender || !record) return kRcFailed;
    // An exception from the library ends here and becomes kRcFailed, so callers have just return
    // codes to handle.
    try {
        // The sender has to be in place before recording starts, since the recorder passes its
        // block file to it.
        setSender(&SendRecordedBlock);
        return record(static_cast<unsigned short>(recordId), static_cast<unsigned short>(mediaType),
                                      currentProfile.misaFilePath, s.serverAddress.c_str(), s.userId.c_str(),
                                      s.encodedPassword.c_str(), s.vpimAddress.c_str(),
                                      static_cast<unsigned short>(s.switchType));
    } catch (...) {
        LogMessage(kLogTrace, "Quillsound_RecordVoice threw an exception.\n");
        return kRcFailed;
    }
}

// Converts the file into a block in a temporary folder, then sends that block as a record of this
// application's media file. Kind 22 takes a WAV file for a voice record; any other kind takes a
// TIFF file for a fax page.
int VZQuillmakerApp::importMedia(int kind, int itemId, int mediaType, const char* file) {
    LogMessage(kLogTrace, "VZQuillmakerApp::importMedia, itemID=%d, mediaType=%d, fileToImport=%s.\n", itemId,
               mediaType, file ? file : "");
    // A private place for the converted block: a folder only its owner may enter, removed with
    // whatever the converter left there in every path, or by a later import when this one is
    // killed part-way.
    quillio::PrivateTempFolder folder("MediaItem");
    const std::string block = folder.File("block");
    // The path above is merely composed; it is used after this check has shown that the folder
    // exists.
    if (!folder.ok()) {
        LogMessage(kLogError, "VZQuillmakerApp::importMedia, Failed to create temporary file name.\n");
        return kRcFailed;
    }
    int recordId = itemId, recordType = mediaType;
    if (kind == 22) {
        // A WAV for a fax item belongs to its voice part, so both the id and the type change; with
        // the item's own type it would be filed as a fax record.
        if (mediaType == kMediaFax) recordId = itemId + kFaxVoiceOffset, recordType = kMediaVoice;
        auto convert = Lazy<decltype(QuillconvWavToVoiceblk)>(kConverterLibrary, "QuillconvWavToVoiceblk");
        if (!convert) return kRcFailed;
        int rc = convert(file ? file : "", block.c_str(), 2, 0, 0xC0320000u, 1);
        if (rc != 0) {
            LogMessage(kLogError, "VZQuillmakerApp::importMedia, QuillconvWavToVoiceblk() failed. rc = %d\n", rc);
            // The converter's code does not reach the caller: 43875 becomes the unsupported format
            // result, any other nonzero code the general conversion failure.
            return rc == 43875 ? kRcFormatNotSupported : kRcConversionFailed;
        }
    } else {
        recordId = itemId + kFaxPageOffset;
        auto convert = Lazy<decltype(QuillconvTiff2Faxblk)>(kConverterLibrary, "QuillconvTiff2Faxblk");
        if (!convert) return kRcFailed;
        int rc = convert(file ? file : "", block.c_str(), 1);
        if (rc != 0) {
            LogMessage(kLogError, "VZQuillmakerApp::importMedia, QuillconvTiff2Faxblk() failed. rc = %d\n", rc);
            // Both ends of the range count as unsupported format: 43841 does, 43842 is already a
            // conversion failure.
            return rc >= 43828 && rc <= 43841 ? kRcFormatNotSupported : kRcConversionFailed;
        }
    }
    // The block has to be sent before returning, because the folder and the block in it are
    // removed when folder goes out of scope.
    return CWXV::Instance()->SendMMFSRecord(block.c_str(), currentProfile.misaFilePath, recordType, recordId);
}

// Copies from this application's media file into that of another open application, whose path is
// taken from its current profile. A fax item needs two requests, page then voice part; if the
// second fails, the first has already been carried out. Other media types do nothing and return 0.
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

namespace {

// The installation's key for telset passwords, as the server gives it to those who administer
// applications: the hexadecimal value of "quillpinkey" in its one QUILLKEY entry. False when
// it cannot be read (no session, no right, no key set up) or is not hexadecimal.
bool ReadPinKey(std::vector<std::uint8_t>& key) {
    CLDAP* ldap = CLDAP::Instance();
    CAttrList attributes;
    attributes.Add({"quillpinkey"});
    std::optional<std::string> entry;
    // A search can succeed without finding an entry, so the entry is tested as well as the two
    // results.
    if (FAILED(ldap->Search(CLDAPFilter("QUILLKEY"), attributes, 1)) || FAILED(ldap->GetNext(&entry)) || !entry)
        return false;
    std::string_view rest = *entry;
    std::string hex;
    // Two digits make one byte, so an odd count such as 33 is rejected, and so is a key shorter
    // than the cipher's minimum.
    bool ok = GetNextStringValue(rest, &hex) && hex.size() % 2 == 0 && hex.size() / 2 >= kQuillcryptMinKeyLength;
    if (ok) {
        // The buffer gets its full size first because HexDecode writes straight into it; 64 digits
        // need 32 bytes.
        key.resize(hex.size() / 2);
        ok = HexDecode(hex.c_str(), key.data(), hex.size()) != 0;
    }
    // Both text copies of the key are wiped whether or not it decoded; the decoded bytes stay with
    // the caller, who wipes them after use.
    quill::com::WipeText(hex);
    quill::com::WipeText(*entry);
    return ok;
}

}  // namespace

// Fetches the key from the server on each call and keeps no copy. A null password is encoded as an
// empty one. The encoder gets no buffer size, so encoded must have room for the whole result.
int VZQuillmakerApp::EncryptString(const char* password, char* encoded) {
    std::vector<std::uint8_t> key;
    if (!ReadPinKey(key)) {
        LogText(kLogError, "VZQuillmakerApp::EncryptString, the server gave no key for telset passwords.\n");
        // A decode that failed part-way may have left key bytes in the buffer. explicit_bzero is
        // used because a plain memset before the buffer is freed could be optimized away.
        explicit_bzero(key.data(), key.size());
        return kRcEncodingFailed;
    }
    std::int16_t status = 0;
    Quillcrypt_PwdEncrypt(password ? password : "", key.data(), key.size(), encoded, &status);
    explicit_bzero(key.data(), key.size());
    if (status != 0) LogMessage(kLogError, "VZQuillmakerApp::EncryptString, encoding failed, status %d.\n", status);
    return status != 0 ? kRcEncodingFailed : 0;
}

}  // namespace quillserv
