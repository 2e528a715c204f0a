// One open audio device, 16-bit mono samples at 8 kHz, read or written without waiting: the
// recorder polls it from its dialog's timer, so the dialog stays responsive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillsound {

inline constexpr int kSampleRate = 8000;

class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Frames read (0 when none are ready yet), or a negative error number.
    virtual long Read(std::int16_t* into, long frames) = 0;
    // Frames taken (0 when the device is full), or a negative error number.
    virtual long Write(const std::int16_t* from, long frames) = 0;
    // Playback: waits until what was written has been heard.
    virtual void Drain() {}
    // The text of an error number of Read or Write.
    virtual std::string ErrorText(long error) const = 0;
};

// Opens the named device for capture or playback; null with the reason in `error`.
using DeviceOpener = std::function<std::unique_ptr<AudioStream>(const std::string& device, bool capture, std::string& error)>;

// The ALSA device layer.
std::unique_ptr<AudioStream> OpenAlsaStream(const std::string& device, bool capture, std::string& error);

namespace test {
// Puts another device layer in place of ALSA (to inject device faults); empty: ALSA again.
void SetDeviceOpener(DeviceOpener opener);
}  // namespace test

}  // namespace quillsound
