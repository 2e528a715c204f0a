// WAV files into voice blocks: the RIFF chunks are checked first (a cut-off file is damaged,
// not merely short), libsndfile decodes whatever coding the WAV holds, then the sound is mixed
// to one channel, brought to 8 kHz, levelled and G.711-coded.
#include "byte_source.h"
#include "quillconv.h"
#include "quillconv/blocks.h"
#include "resampler.h"
#include "voice_block.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillconv {

namespace {

constexpr int kMinSampleRate = 6000, kMaxSampleRate = 192000;

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The chunk walk up to the sound data: not RIFF/WAVE is unsupported; a chunk that runs past
// the end of the file is damage.
int CheckRiff(const ByteSource& source) {
    unsigned char head[12];
    if (source.Read(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return QUILLCONV_WAV_UNSUPPORTED;
    std::uint64_t at = 12;
    // Each turn moves at forward by at least 8, and a read at the end yields fewer than 8 bytes,
    // so the walk ends even when there is no data chunk.
    for (;;) {
        unsigned char chunk[8];
        if (source.Read(at, chunk, 8) != 8) return QUILLCONV_WAV_DAMAGED;  // no sound data before the end
        std::uint64_t size = Le32(chunk + 4);
        // The read just delivered 8 bytes at this place, so at + 8 is not past the end and the
        // subtraction cannot wrap.
        std::uint64_t left = source.Size() - (at + 8);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // Writers that stream record 0 or the largest size and mean "to the end of the file".
            if (size != 0 && size != 0xFFFFFFFFu && size > left) return QUILLCONV_WAV_DAMAGED;
            return QUILLCONV_OK;
        }
        if (size > left) return QUILLCONV_WAV_DAMAGED;
        // RIFF pads chunks to an even length without counting the pad byte: a size of 5 moves on
        // by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
}

// libsndfile reads through the byte source.
struct Cursor {
    ByteSource* source;
    sf_count_t at = 0;
};
sf_count_t VioLen(void* user) { return static_cast<sf_count_t>(static_cast<Cursor*>(user)->source->Size()); }
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
    auto* c = static_cast<Cursor*>(user);
    sf_count_t base = whence == SEEK_CUR ? c->at : whence == SEEK_END ? VioLen(user) : 0;
    if (base + offset < 0) return -1;
    c->at = base + offset;
    return c->at;
}
// The cursor moves by what was delivered, not by what was asked for, so VioTell stays right after
// a short read at the end.
sf_count_t VioRead(void* into, sf_count_t count, void* user) {
    auto* c = static_cast<Cursor*>(user);
    if (count <= 0 || c->at < 0) return 0;
    std::size_t got = c->source->Read(static_cast<std::uint64_t>(c->at), into, static_cast<std::size_t>(count));
    c->at += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}
// Fills the write slot of the callback table; the file is opened with SFM_READ, so nothing is
// written.
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<Cursor*>(user)->at; }

bool ArgumentsValid(const VoiceOptions& o) {
    // The byte at bits 16 to 23 is the limit in minutes that Convert takes out; a bit outside this
    // mask refuses the call instead of being ignored.
    constexpr std::uint32_t kKnownBits = kResampleAllowed | kMixDownAllowed | 0x00FF0000u;
    return (o.coding == 1 || o.coding == 2) && o.gainDb >= -24 && o.gainDb <= 24 && (o.options & ~kKnownBits) == 0 &&
           o.layout == 1;
}

// Runs the cheap refusals before decoding starts, and touches block only in the last step, so a
// failed call leaves the caller's block as it was.
int Convert(ByteSource& source, const VoiceOptions& o, Bytes& block) {
    if (!ArgumentsValid(o)) return QUILLCONV_BAD_ARGUMENT;
    if (int rc = CheckRiff(source)) return rc;

    // Declared before closer, so it is destroyed after it: sf_close runs while the callbacks still
    // have a cursor.
    Cursor cursor{&source};
    SF_VIRTUAL_IO io{VioLen, VioSeek, VioRead, VioWrite, VioTell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &cursor);
    if (!sf) return QUILLCONV_WAV_UNSUPPORTED;
    struct Closer {
        SNDFILE* sf;
        ~Closer() { sf_close(sf); }
    } closer{sf};

    int major = info.format & SF_FORMAT_TYPEMASK;
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || info.channels < 1 || info.samplerate <= 0)
        return QUILLCONV_WAV_UNSUPPORTED;
    if (info.channels > 1 && !(o.options & kMixDownAllowed)) return QUILLCONV_WAV_UNSUPPORTED;
    // A rate far from the telephone's makes a few bytes declare hours of sound, or hours of work.
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) return QUILLCONV_WAV_RATE;
    if (static_cast<std::uint32_t>(info.samplerate) != kVoiceSampleRate && !(o.options & kResampleAllowed))
        return QUILLCONV_WAV_UNSUPPORTED;
    if (info.frames <= 0) return QUILLCONV_WAV_EMPTY;
    // Zero means no limit. With 5 in this byte and a rate of 8000, up to 5 * 60 * 8000 = 2,400,000
    // frames pass and one more is too long.
    std::uint32_t maxMinutes = (o.options >> 16) & 0xFF;
    if (maxMinutes && info.frames > static_cast<sf_count_t>(maxMinutes) * 60 * info.samplerate)
        return QUILLCONV_WAV_TOO_LONG;

    // Decibels into a factor on the amplitude: 0 gives 1, 20 gives 10 and -20 gives 0.1.
    const float gain = static_cast<float>(std::pow(10.0, o.gainDb / 20.0));
    const bool resample = static_cast<std::uint32_t>(info.samplerate) != kVoiceSampleRate;
    Resampler resampler(info.samplerate, kVoiceSampleRate);
    std::vector<std::uint8_t> samples;
    // The length at the new rate, one byte a sample: 44100 frames at 44100 Hz reserve 8001. The
    // frame count comes from the file, so the cap bounds what is taken up front; a longer sound
    // still grows the vector.
    samples.reserve(static_cast<std::size_t>(
        std::min<sf_count_t>(info.frames * kVoiceSampleRate / info.samplerate + 1, 64 * 1024 * 1024)));
    auto code = [&](const std::vector<float>& mono) {
        for (float v : mono) {
            // Clamped before the cast, since full scale does not fit: 1.0 at gain 1 becomes 32768,
            // one more than an int16_t holds, and is brought to 32767.
            float scaled = std::clamp(v * gain * 32768.0f, -32768.0f, 32767.0f);
            auto linear = static_cast<std::int16_t>(std::lrint(scaled));
            samples.push_back(o.coding == 1 ? LinearToMuLaw(linear) : LinearToALaw(linear));
        }
    };

    constexpr sf_count_t kChunk = 4096;
    std::vector<float> frames(static_cast<std::size_t>(kChunk * info.channels)), mono, out;
    sf_count_t total = 0;
    for (;;) {
        sf_count_t got = sf_readf_float(sf, frames.data(), kChunk);
        // The end of the sound and a decoding error both stop here; they are told apart after the
        // loop.
        if (got <= 0) break;
        total += got;
        mono.assign(static_cast<std::size_t>(got), 0.0f);
        for (sf_count_t f = 0; f < got; ++f) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c) sum += frames[static_cast<std::size_t>(f * info.channels + c)];
            // The mean rather than the sum, so channels at full scale do not clip when mixed: 0.5
            // and 0.1 give 0.3.
            mono[static_cast<std::size_t>(f)] = sum / static_cast<float>(info.channels);
        }
        // Push and Finish add to out, so it must be empty first. Without resampling, mono trades
        // places with out and is refilled by assign on the next turn.
        out.clear();
        if (resample)
            resampler.Push(mono.data(), mono.size(), out);
        else
            out.swap(mono);
        code(out);
    }
    // Fewer frames than the header declared count as damage, even when libsndfile reports no
    // error.
    if (sf_error(sf) != SF_ERR_NO_ERROR || total < info.frames) return QUILLCONV_WAV_DAMAGED;
    // What the resampler gives after its last input gets the same gain and coding as the rest.
    if (resample) {
        out.clear();
        resampler.Finish(out);
        code(out);
    }
    WriteVoiceBlock(o.coding, samples, block);
    return QUILLCONV_OK;
}

}  // namespace

int WavToVoiceBlock(std::span<const unsigned char> wav, const VoiceOptions& options, Bytes& block) {
    ByteSource source(wav);
    return Convert(source, options, block);
}

// An unreadable file is reported before the options are looked at.
int WavFileToVoiceBlock(const std::string& wavFile, const VoiceOptions& options, Bytes& block) {
    ByteSource source(wavFile);
    if (!source.Ok()) return QUILLCONV_INPUT_UNREADABLE;
    return Convert(source, options, block);
}

}  // namespace quillconv
