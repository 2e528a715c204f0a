// The recorder under test: a private HOME (ALSA's user configuration), TMPDIR and registry
// settings, a sender that keeps what it was handed, and a WAV made here that ALSA's file
// device delivers as the microphone's sound.
#pragma once

#include <quillconv/blocks.h>
#include <quillsound.h>
#include <quillsound/audio_stream.h>

#include <win/dialog_testing.h>
#include <win/testing.h>
#include <windows.h>

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quillsound::test {

namespace fs = std::filesystem;

// What the sender saw; the block itself is kept for the checks.
struct Sent {
    int calls = 0;
    std::string mmfs;
    int mediaType = 0, recordId = 0;
    quillconv::Bytes block;
    unsigned folderMode = 0;  // permission bits of the block's folder
    int answer = 0;
};
inline Sent g_sent;

inline int RecordingSender(const char* blockFile, const char* mmfs, int mediaType, int recordId) {
    ++g_sent.calls;
    g_sent.mmfs = mmfs;
    g_sent.mediaType = mediaType;
    g_sent.recordId = recordId;
    std::ifstream in(blockFile, std::ios::binary);
    g_sent.block.assign(std::istreambuf_iterator<char>(in), {});
    g_sent.folderMode = static_cast<unsigned>(fs::status(fs::path(blockFile).parent_path()).permissions());
    return g_sent.answer;
}

class Recorder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "QUILL_CONFIG"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
        std::string pattern = (fs::temp_directory_path() / "quillsound-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        // A private HOME: ALSA reads its user configuration from there.
        setenv("HOME", dir_.c_str(), 1);
        setenv("TMPDIR", dir_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("QUILL_CONFIG", (dir_ / "registry.conf").c_str(), 1);
        // ALSA keeps the configuration it read first for the rest of the process: each test
        // has it read again from its own HOME, as a designer started there would.
        snd_config_update_free_global();
        g_sent = Sent{};
        Quillsound_SetRecordSender(RecordingSender);
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    void TearDown() override {
        SetDeviceOpener(nullptr);
        Quillsound_SetRecordSender(nullptr);
        fs::remove_all(dir_);
        snd_config_update_free_global();
        for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "QUILL_CONFIG"}) unsetenv(name);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

    void SetDevices(const std::string& capture, const std::string& playback) {
        std::ofstream out(dir_ / "registry.conf");
        out << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n"
            << "RecordingDevice=" << capture << "\nPlaybackDevice=" << playback << "\n";
    }

    static int Record(int recordId = 12, int mediaType = 14) {
        return Quillsound_RecordVoice(static_cast<unsigned short>(recordId), static_cast<unsigned short>(mediaType),
                                      "d:\\mmfs\\app7", "127.0.0.1", "4711", "1$encoded", "4711", 1);
    }

    static std::string Status(HWND dialog) {
        char text[100] = {};
        GetDlgItemText(dialog, 101, text, sizeof text);
        return text;
    }

    // Lets the dialog's timer run until the status starts with the text (at most ten seconds).
    static bool WaitFor(HWND dialog, const std::string& prefix, double seconds = 0) {
        for (int i = 0; i < 500; ++i) {
            win::test::ProcessEvents();
            std::string s = Status(dialog);
            if (s.rfind(prefix, 0) == 0 && std::atof(s.c_str() + prefix.size()) >= seconds) return true;
            usleep(20000);
        }
        return false;
    }

    fs::path dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

inline constexpr int IdRecord = 201, IdStop = 202, IdPlay = 203;

// A spoken-like test signal written as a WAV with libsndfile, and the raw samples ALSA's file
// device will deliver from it.
inline std::vector<std::int16_t> MakeInput(const fs::path& wav, const fs::path& raw) {
    std::vector<std::int16_t> samples(16000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(12000 * std::sin(i * 0.07) * std::sin(i * 0.0011));
    SF_INFO info{0, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 0};
    SNDFILE* sf = sf_open(wav.c_str(), SFM_WRITE, &info);
    sf_writef_short(sf, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(sf);
    // The device takes raw samples: those the WAV holds.
    SF_INFO back{};
    sf = sf_open(wav.c_str(), SFM_READ, &back);
    std::vector<std::int16_t> stored(static_cast<std::size_t>(back.frames));
    sf_readf_short(sf, stored.data(), back.frames);
    sf_close(sf);
    std::ofstream out(raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size() * 2));
    return stored;
}

// ALSA devices of the private HOME: "quillmic" delivers the raw file, "quillspeaker" writes one.
inline void WriteAlsaDevices(const fs::path& home, const fs::path& input, const fs::path& output)
{
    std::ofstream(home / ".asoundrc") << "pcm.quillmic { type file slave.pcm \"null\" file \"/dev/null\" infile \""
                                      << input.string() << "\" format \"raw\" }\n"
                                      << "pcm.quillspeaker { type file slave.pcm \"null\" file \""
                                      << output.string() << "\" format \"raw\" }\n";
}

}  // namespace quillsound::test
