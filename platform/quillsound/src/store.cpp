// A finished recording on its way to the server: written as a WAV, coded by the converter with
// the library's own arguments, handed to the caller's sender. The temporary files go in every case.
#include "quillsound.h"
#include "recorder.h"
#include "sender.h"

#include <quillconv.h>

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace quillsound {

namespace {

// A private temporary file name with the suffix; empty when none can be made.
std::string TempFile(const char* suffix) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/quillsound-XXXXXX" + suffix;
    int fd = mkstemps(pattern.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
    if (fd < 0) return {};
    close(fd);
    return pattern;
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    auto frames = static_cast<sf_count_t>(samples.size());
    bool ok = sf_writef_short(sf, samples.data(), frames) == frames;
    return sf_close(sf) == 0 && ok;
}

}  // namespace

int StoreRecording(const std::vector<std::int16_t>& samples, const RecordJob& job) {
    QuillsoundRecordSender sender = CurrentSender();
    if (!sender) return QUILLSOUND_NOT_CONNECTED;
    std::string wav = TempFile(".wav"), block = TempFile(".vbk");
    int rc = QUILLCONV_OUTPUT_FAILED;
    if (!wav.empty() && !block.empty() && WriteWav(wav, samples)) {
        // The library's arguments: A-law, level unchanged, any rate and channels, at most 50 minutes.
        rc = QuillconvWavToVoiceblk(wav.c_str(), block.c_str(), 2, 0, 0xC0320000u, 1);
        // A recording is a voice record, also when it is the voice part of a fax item.
        if (rc == 0) rc = sender(block.c_str(), job.mmfsFileId.c_str(), 14, job.recordId);
    }
    if (!wav.empty()) std::remove(wav.c_str());
    if (!block.empty()) std::remove(block.c_str());
    return rc;
}

}  // namespace quillsound
