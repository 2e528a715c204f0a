// The ALSA device layer: non-blocking PCM streams that ALSA's plug layer converts to 8 kHz mono.
#include "quillsound/audio_stream.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>

namespace quillsound {

namespace {

// ALSA's own complaints go nowhere: the recorder reports every failure itself.
void Silent(const char*, int, const char*, int, const char*, ...) {}

constexpr unsigned kLatencyMicroseconds = 200000;

class AlsaStream final : public AudioStream {
public:
    AlsaStream(snd_pcm_t* pcm, bool capture) : pcm_(pcm), capture_(capture) {}
    ~AlsaStream() override { snd_pcm_close(pcm_); }

    long Read(std::int16_t* into, long frames) override { return Result(snd_pcm_readi(pcm_, into, static_cast<snd_pcm_uframes_t>(frames))); }
    long Write(const std::int16_t* from, long frames) override {
        return Result(snd_pcm_writei(pcm_, from, static_cast<snd_pcm_uframes_t>(frames)));
    }
    void Drain() override {
        if (capture_) return;
        snd_pcm_nonblock(pcm_, 0);
        snd_pcm_drain(pcm_);
    }
    std::string ErrorText(long error) const override { return snd_strerror(static_cast<int>(error)); }

private:
    // Nothing ready is no error; an overrun or underrun is recovered from (a gap, not a failure).
    long Result(snd_pcm_sframes_t n) {
        if (n >= 0) return static_cast<long>(n);
        if (n == -EAGAIN) return 0;
        int rc = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
        if (rc < 0) return rc;
        if (capture_) snd_pcm_start(pcm_);
        return 0;
    }

    snd_pcm_t* pcm_;
    bool capture_;
};

}  // namespace

std::unique_ptr<AudioStream> OpenAlsaStream(const std::string& device, bool capture, std::string& error) {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(Silent); });
    snd_pcm_t* pcm = nullptr;
    int rc = snd_pcm_open(&pcm, device.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                          SND_PCM_NONBLOCK);
    if (rc < 0) {
        error = snd_strerror(rc);
        return nullptr;
    }
    rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                            kLatencyMicroseconds);
    if (rc >= 0 && capture) rc = snd_pcm_start(pcm);
    if (rc < 0) {
        error = snd_strerror(rc);
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaStream>(pcm, capture);
}

}  // namespace quillsound
