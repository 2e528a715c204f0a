// The voice recorder: a modal dialog in which the administrator records a prompt from the
// audio input (record, stop, play, save), which is then coded as a voice block (quillconv)
// and stored as a record of the application's media file on the server.
//
// The recorder keeps no session of its own: the finished block goes to the server through the
// sender its caller registered, which is the caller's file-transfer connection of the session.
// Without a sender, or without a recording device, the recorder says so and fails: it never
// reports a recording it did not store.
//
// Settings (values of the product key "SOFTWARE\Corvan\Tessavone\Quillmaker" under the local
// machine): "RecordingDevice" and "PlaybackDevice", ALSA device names, "default" when unset.
#pragma once

enum : int {
    QUILLSOUND_OK = 0,
    QUILLSOUND_CANCELLED = 43901,       // closed without saving, nothing having failed
    QUILLSOUND_NO_DEVICE = 43902,       // the recording device cannot be opened
    QUILLSOUND_DEVICE_FAILED = 43903,   // the device failed during the recording and it was not saved
    QUILLSOUND_NOT_CONNECTED = 43904,   // no sender: the recording could not be stored
    QUILLSOUND_BAD_ARGUMENT = 43905,    // no media file named
    // A failed coding gives the converter's code (quillconv.h); a failed send the sender's.
};

extern "C" {

// Stores the voice block file as record `recordId` (type: 14 voice) of the media file
// `mmfsFileId`; 0 or the caller's failure code.
typedef int (*QuillsoundRecordSender)(const char* blockFile, const char* mmfsFileId, int mediaType, int recordId);
void Quillsound_SetRecordSender(QuillsoundRecordSender sender);

// Records one voice item into record `recordId` of the media file. The media type is the
// item's (14 voice, 15 fax: then the record is the fax item's voice part); a recording is
// always stored as a voice record. The server address and user id are shown to the
// administrator; the encoded password is kept in memory only; the VPIM address and the
// switch type select recording over a telephone line, which this recorder does not use.
// 0 when the recording was stored, else one of the codes above.
int Quillsound_RecordVoice(unsigned short recordId, unsigned short mediaType, const char* mmfsFileId,
                           const char* serverAddress, const char* userId, const char* encodedPassword,
                           const char* vpimAddress, unsigned short switchType);
}
