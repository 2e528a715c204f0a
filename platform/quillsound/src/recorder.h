// The recorder dialog's state: what is recorded, what the device does now, what failed last.
#pragma once

#include "quillsound/audio_stream.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillsound {

// What one call of the recorder works for.
struct RecordJob {
    int recordId = 0;
    int mediaType = 14;
    std::string mmfsFileId;
    std::string serverAddress;
    std::string userId;
};

class Recorder {
public:
    Recorder(const RecordJob& job, DeviceOpener opener, std::string captureDevice, std::string playbackDevice);

    // Runs the dialog modally; 0 when the recording was stored, else a QUILLSOUND_ or sender code.
    int Run(HWND owner);

private:
    enum class State { Idle, Recording, Playing };
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    void Init(HWND dialog);
    void OnCommand(int id);
    void OnTimer();
    void StartRecording();
    void StartPlaying();
    void Stop();
    bool Save();
    void Fail(int code, const std::string& text);
    void Show();
    std::string Title() const;

    RecordJob job_;
    DeviceOpener opener_;
    std::string captureDevice_, playbackDevice_;
    HWND dialog_ = nullptr;
    State state_ = State::Idle;
    std::unique_ptr<AudioStream> stream_;
    std::vector<std::int16_t> samples_;
    std::size_t played_ = 0;
    int lastFailure_ = 0;
};

// Stores the recording: a WAV coded into a voice block, handed to the sender; 0 or its code.
int StoreRecording(const std::vector<std::int16_t>& samples, const RecordJob& job);

}  // namespace quillsound
