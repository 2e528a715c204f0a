// The recorder's calls: the sender and device registrations and the recording itself.
#include "quillsound.h"
#include "recorder.h"
#include "sender.h"

#include <windows.h>

#include <string>

namespace quillsound {

namespace {

// Stays registered for later recordings until another call replaces it; null means that there is
// no connection.
QuillsoundRecordSender g_sender = nullptr;
DeviceOpener g_opener;

constexpr const char* kProductKey = "SOFTWARE\\Corvan\\Tessavone\\Quillmaker";

// A device setting of the product key; "default" when unset.
std::string DeviceSetting(const char* name) {
    HKEY key = nullptr;
    std::string value = "default";
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != 0) return value;
    char buffer[260] = {};
    // The byte held back keeps the text terminated in the zeroed buffer. A value longer than 259
    // bytes makes the query fail, so "default" stands.
    DWORD size = sizeof buffer - 1, type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == 0 && type == REG_SZ &&
        buffer[0])
        value = buffer;
    RegCloseKey(key);
    return value;
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string.
std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

QuillsoundRecordSender CurrentSender() { return g_sender; }

DeviceOpener CurrentDeviceOpener() { return g_opener ? g_opener : DeviceOpener(OpenAlsaStream); }

void test::SetDeviceOpener(DeviceOpener opener) { g_opener = std::move(opener); }

}  // namespace quillsound

using namespace quillsound;

extern "C" void Quillsound_SetRecordSender(QuillsoundRecordSender sender) { g_sender = sender; }

extern "C" int Quillsound_RecordVoice(unsigned short recordId, unsigned short mediaType, const char* mmfsFileId,
                                      const char* serverAddress, const char* userId, const char* encodedPassword,
                                      const char* vpimAddress, unsigned short switchType) {
    (void)encodedPassword, (void)vpimAddress, (void)switchType;
    HWND owner = GetActiveWindow();
    // The arguments and the sender are checked before a device is touched, so nobody speaks a
    // prompt that has nowhere to go.
    if (!mmfsFileId || !*mmfsFileId) return QUILLSOUND_BAD_ARGUMENT;
    if (!CurrentSender()) {
        MessageBox(owner, "The recording cannot be stored: the recorder has no connection to the server.",
                   "Record Voice Item", MB_OK | MB_ICONERROR);
        return QUILLSOUND_NOT_CONNECTED;
    }
    RecordJob job{recordId, mediaType, mmfsFileId, Text(serverAddress), Text(userId)};
    std::string capture = DeviceSetting("RecordingDevice");
    DeviceOpener opener = CurrentDeviceOpener();
    // Without an input there is nothing to record: say so before the dialog offers it.
    std::string error;
    // The stream opened here is a temporary that closes as soon as the condition is evaluated.
    // That frees the device before the dialog opens it again, which matters for a device that
    // allows one user at a time.
    if (!opener(capture, true, error)) {
        MessageBox(owner,
                   ("No voice can be recorded: the recording device \"" + capture + "\" cannot be opened: " + error +
                    ".\nCheck that a microphone is connected and that the setting \"RecordingDevice\" names it.")
                       .c_str(),
                   "Record Voice Item", MB_OK | MB_ICONERROR);
        return QUILLSOUND_NO_DEVICE;
    }
    // The playback device is not tried beforehand: it is needed only for listening, and a
    // recording can be saved without it.
    Recorder recorder(job, opener, capture, DeviceSetting("PlaybackDevice"));
    return recorder.Run(owner);
}
