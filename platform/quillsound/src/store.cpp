// A finished recording on its way to the server: written as a WAV, coded by the converter with
// the library's own arguments, handed to the caller's sender. The temporary files go in every case.
#include "quillsound.h"
#include "recorder.h"
#include "sender.h"

#include <quillconv.h>
#include <quillio/temp_files.h>

#include <sndfile.h>

#include <string>

namespace quillsound {

namespace {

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
    // The WAV and the block are the administrator's voice: a folder only its owner may enter,
    // removed afterwards, or by a later recording when this one is killed part-way.
    quillio::PrivateTempFolder folder("quillsound-");
    const std::string wav = folder.File("recording.wav"), block = folder.File("recording.vbk");
    int rc = QUILLCONV_OUTPUT_FAILED;
    if (folder.ok() && WriteWav(wav, samples)) {
        // The library's arguments: A-law, level unchanged, any rate and channels, at most 50 minutes.
        rc = QuillconvWavToVoiceblk(wav.c_str(), block.c_str(), 2, 0, 0xC0320000u, 1);
        // A recording is a voice record, also when it is the voice part of a fax item.
        if (rc == 0) rc = sender(block.c_str(), job.mmfsFileId.c_str(), 14, job.recordId);
    }
    return rc;
}

}  // namespace quillsound
