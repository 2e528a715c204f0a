/*
 * Runs the modal recording dialog as a machine with three states: Idle, Recording and Playing.
 * Button clicks reach OnCommand through DialogProc and open or close the single stream, while a
 * timer moves samples between that stream and samples_. The stream is open while the state is
 * Recording or Playing, and Stop ends both together. Saving passes the samples to StoreRecording,
 * and Run turns the way the dialog ended into the caller's result code.
 */
#include "recorder.h"

#include "quillsound.h"

#include <win/dialog_bytes.h>

#include <cstdio>

namespace quillsound {

namespace {

constexpr int IdPrompt = 100;
constexpr int IdStatus = 101;
constexpr int IdRecord = 201;
constexpr int IdStop = 202;
constexpr int IdPlay = 203;
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 40;
// At 8000 samples a second this allows 4,800,000 samples, about 9.6 MB.
constexpr std::size_t kMaxSeconds = 10 * 60;
constexpr const char* kCaption = "Record Voice Item";

// Turns a sample count into time: 12000 samples give "1.5 s".
std::string Seconds(std::size_t samples) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(samples) / kSampleRate);
    return text;
}

}  // namespace

Recorder::Recorder(const RecordJob& job, DeviceOpener opener, std::string captureDevice, std::string playbackDevice)
    : job_(job), opener_(std::move(opener)), captureDevice_(std::move(captureDevice)),
      playbackDevice_(std::move(playbackDevice)) {}

// Record 9999 is tested first, so it wins over the media type. A fax item shows only the last four
// digits of its record, so 20015 appears as item 15.
std::string Recorder::Title() const {
    char text[200];
    if (job_.recordId == 9999)
        std::snprintf(text, sizeof text, "Record the spoken name of the application.");
    else if (job_.mediaType == 15)
        std::snprintf(text, sizeof text, "Record the voice part of fax item %d.", job_.recordId % 10000);
    else
        std::snprintf(text, sizeof text, "Record the prompt of voice item %d.", job_.recordId);
    std::string title = text;
    if (!job_.userId.empty() || !job_.serverAddress.empty())
        title += "\nIt is stored for user " + job_.userId + " on the server " + job_.serverAddress + ".";
    return title;
}

int Recorder::Run(HWND owner) {
    win::DialogBytes t(kCaption, 230, 104);
    t.item(WC_STATIC, "", IdPrompt, 7, 7, 216, 20, SS_LEFT)
        .item(WC_STATIC, "", IdStatus, 7, 32, 216, 10, SS_LEFT)
        .item(WC_BUTTON, "&Record", IdRecord, 7, 52, 50, 14, BS_PUSHBUTTON | WS_TABSTOP)
        .item(WC_BUTTON, "S&top", IdStop, 62, 52, 50, 14, BS_PUSHBUTTON | WS_TABSTOP)
        .item(WC_BUTTON, "&Play", IdPlay, 117, 52, 50, 14, BS_PUSHBUTTON | WS_TABSTOP)
        .item(WC_BUTTON, "&Save", IDOK, 118, 83, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)
        .item(WC_BUTTON, "Cancel", IDCANCEL, 173, 83, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    // The call returns only when the dialog has ended, so the template and this object outlive
    // every use the dialog makes of them.
    INT_PTR r = DialogBoxIndirectParam(nullptr, t.get(), owner, DialogProc, reinterpret_cast<LPARAM>(this));
    stream_.reset();
    if (r == IDOK) return QUILLSOUND_OK;
    // A failure seen earlier in the dialog takes precedence over plain cancelling, so the caller
    // learns why nothing was stored.
    return lastFailure_ ? lastFailure_ : QUILLSOUND_CANCELLED;
}

INT_PTR CALLBACK Recorder::DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The pointer is null until WM_INITDIALOG stores it, and some messages arrive before that,
    // hence the tests of `self` below.
    auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        reinterpret_cast<Recorder*>(lParam)->Init(dialog);
        return TRUE;
    case WM_COMMAND:
        if (self && HIWORD(wParam) == BN_CLICKED) self->OnCommand(LOWORD(wParam));
        return TRUE;
    case WM_TIMER:
        if (self && wParam == kPollTimer) self->OnTimer();
        return TRUE;
    case WM_DESTROY:
        KillTimer(dialog, kPollTimer);
        return FALSE;
    default:
        return FALSE;
    }
}

// The timer runs for the dialog's whole life; while Idle a tick only refreshes the display.
void Recorder::Init(HWND dialog) {
    dialog_ = dialog;
    SetDlgItemText(dialog, IdPrompt, Title().c_str());
    SetTimer(dialog, kPollTimer, kPollMs, nullptr);
    Show();
}

void Recorder::OnCommand(int id) {
    switch (id) {
    case IdRecord:
        if (state_ == State::Idle) StartRecording();
        break;
    case IdStop:
        Stop();
        break;
    case IdPlay:
        if (state_ == State::Idle && !samples_.empty()) StartPlaying();
        break;
    case IDOK:
        // Stopping first makes the recording final before it is stored. The dialog closes only
        // after a successful save; otherwise it stays open for another try.
        Stop();
        if (!samples_.empty() && Save()) EndDialog(dialog_, IDOK);
        break;
    case IDCANCEL:
        Stop();
        EndDialog(dialog_, IDCANCEL);
        break;
    }
    Show();
}

void Recorder::StartRecording() {
    std::string error;
    stream_ = opener_(captureDevice_, true, error);
    if (!stream_) {
        Fail(QUILLSOUND_NO_DEVICE, "The recording device \"" + captureDevice_ + "\" cannot be opened: " + error +
                                       ".\nCheck that a microphone is connected and that the setting "
                                       "\"RecordingDevice\" names it.");
        return;
    }
    // The earlier recording is dropped only once the device is open, so a failed open leaves it
    // available to play or save.
    samples_.clear();
    state_ = State::Recording;
}

void Recorder::StartPlaying() {
    std::string error;
    stream_ = opener_(playbackDevice_, false, error);
    if (!stream_) {
        // This does not go through Fail: being unable to listen leaves lastFailure_ and therefore
        // Run's result unchanged.
        MessageBox(dialog_, ("The playback device \"" + playbackDevice_ + "\" cannot be opened: " + error + ".").c_str(),
                   kCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    played_ = 0;
    state_ = State::Playing;
}

// Closing the stream and returning to Idle belong together, because OnTimer uses stream_ without a
// null test in the other two states. Calling this while already Idle changes nothing.
void Recorder::Stop() {
    stream_.reset();
    state_ = State::Idle;
}

void Recorder::OnTimer() {
    if (state_ == State::Recording) {
        // At most a second of sound a tick: what a device holds between two ticks, and a
        // device that delivers faster than real time cannot keep the dialog from its input.
        std::int16_t buffer[1000];
        for (int chunk = 0; chunk < kSampleRate / 1000; ++chunk) {
            long n = stream_->Read(buffer, 1000);
            if (n < 0) {
                // The text must be fetched first, since Stop destroys the stream that supplies it.
                // Stop in turn comes before Fail: the message box keeps handling messages, and a
                // timer tick arriving meanwhile must find the state Idle.
                std::string reason = stream_->ErrorText(n);
                Stop();
                Fail(QUILLSOUND_DEVICE_FAILED, "The recording device failed: " + reason +
                                                   ".\nThe recording stopped; what was recorded so far is kept.");
                break;
            }
            // Nothing is ready yet; the next tick, 40 ms later, continues.
            if (n == 0) break;
            samples_.insert(samples_.end(), buffer, buffer + n);
            // The limit is tested after a chunk is added, so a recording can exceed it by up to
            // 999 samples. The break is needed because Stop has released the stream.
            if (samples_.size() >= kMaxSeconds * kSampleRate) {
                Stop();
                break;
            }
        }
    } else if (state_ == State::Playing) {
        while (played_ < samples_.size()) {
            // The device may take only part of the samples, and played_ remembers where to go on.
            // A full device takes 0, which ends the loop until the next tick.
            long n = stream_->Write(samples_.data() + played_, static_cast<long>(samples_.size() - played_));
            if (n <= 0) break;
            played_ += static_cast<std::size_t>(n);
        }
        if (played_ >= samples_.size()) {
            stream_->Drain();  // the end of the recording is heard before the device closes
            Stop();
        }
    }
    Show();
}

bool Recorder::Save() {
    int rc = StoreRecording(samples_, job_);
    if (rc == 0) return true;
    char text[200];
    std::snprintf(text, sizeof text,
                  "The recording could not be stored on the server (code %d).\n"
                  "It is kept here: you can try Save again.",
                  rc);
    // Fail also keeps the code, so cancelling after this returns it from Run.
    Fail(rc, text);
    return false;
}

void Recorder::Fail(int code, const std::string& text) {
    lastFailure_ = code;
    MessageBox(dialog_, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
}

// The buttons follow the state; the status line says what happens.
void Recorder::Show() {
    // There is no window to update before Init has run.
    if (!dialog_) return;
    // While recording or playing, only Stop is enabled of these four; when Idle with no samples,
    // only Record is.
    bool idle = state_ == State::Idle, have = !samples_.empty();
    EnableWindow(GetDlgItem(dialog_, IdRecord), idle);
    EnableWindow(GetDlgItem(dialog_, IdStop), !idle);
    EnableWindow(GetDlgItem(dialog_, IdPlay), idle && have);
    EnableWindow(GetDlgItem(dialog_, IDOK), idle && have);
    std::string status;
    if (state_ == State::Recording)
        status = "Recording... " + Seconds(samples_.size());
    else if (state_ == State::Playing)
        status = "Playing... " + Seconds(played_) + " of " + Seconds(samples_.size());
    else if (have)
        status = "Recorded " + Seconds(samples_.size()) + ".";
    else
        status = "Press Record and speak.";
    SetDlgItemText(dialog_, IdStatus, status.c_str());
}

}  // namespace quillsound
