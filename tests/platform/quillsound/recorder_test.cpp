// The voice recorder as an administrator uses it: the dialog driven by a script, sound from an
// ALSA file device fed by a WAV made here, faults of the device injected through its layer.
#include <quillconv/blocks.h>
#include <quillsound.h>
#include <quillsound/audio_stream.h>

#include <win/dialog_testing.h>
#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quillsound::test {
namespace {

namespace fs = std::filesystem;

// What the sender saw; the block itself is kept for the checks.
struct Sent {
    int calls = 0;
    std::string mmfs;
    int mediaType = 0, recordId = 0;
    quillconv::Bytes block;
    int answer = 0;
};
Sent g_sent;

int RecordingSender(const char* blockFile, const char* mmfs, int mediaType, int recordId) {
    ++g_sent.calls;
    g_sent.mmfs = mmfs;
    g_sent.mediaType = mediaType;
    g_sent.recordId = recordId;
    std::ifstream in(blockFile, std::ios::binary);
    g_sent.block.assign(std::istreambuf_iterator<char>(in), {});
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
        g_sent = Sent{};
        Quillsound_SetRecordSender(RecordingSender);
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    void TearDown() override {
        SetDeviceOpener(nullptr);
        Quillsound_SetRecordSender(nullptr);
        fs::remove_all(dir_);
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

constexpr int IdRecord = 201, IdStop = 202, IdPlay = 203;

// A spoken-like test signal written as a WAV with libsndfile, and the raw samples ALSA's file
// device will deliver from it.
std::vector<std::int16_t> MakeInput(const fs::path& wav, const fs::path& raw) {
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

TEST_F(Recorder, RecordsFromTheDevicePlaysBackAndStoresTheVoiceRecord) {
    auto input = MakeInput(dir_ / "prompt.wav", dir_ / "prompt.raw");
    std::ofstream(dir_ / ".asoundrc") << "pcm.quillmic { type file slave.pcm \"null\" file \"/dev/null\" infile \""
                                      << (dir_ / "prompt.raw").string() << "\" format \"raw\" }\n"
                                      << "pcm.quillspeaker { type file slave.pcm \"null\" file \""
                                      << (dir_ / "played.raw").string() << "\" format \"raw\" }\n";
    SetDevices("quillmic", "quillspeaker");
    bool recorded = false, played = false;
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::ClickDlgButton(dialog, IdRecord);
        recorded = WaitFor(dialog, "Recording... ", 2.1);
        win::test::ClickDlgButton(dialog, IdStop);
        win::test::ClickDlgButton(dialog, IdPlay);
        played = WaitFor(dialog, "Recorded ");
        if (const char* binary = std::getenv("QUILL_BINARY_DIR"))
            win::test::SaveWindowPng(dialog, std::string(binary) + "/tests/quillsound_recorder.png");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(Record(20005, 15), QUILLSOUND_OK);
    EXPECT_TRUE(recorded);
    EXPECT_TRUE(played);
    EXPECT_TRUE(win::test::MessageBoxes().empty());

    // The fax item's voice part is stored as a voice record of the given id.
    ASSERT_EQ(g_sent.calls, 1);
    EXPECT_EQ(g_sent.mmfs, "d:\\mmfs\\app7");
    EXPECT_EQ(g_sent.mediaType, 14);
    EXPECT_EQ(g_sent.recordId, 20005);
    quillconv::VoiceBlock block;
    ASSERT_TRUE(quillconv::ReadVoiceBlock(g_sent.block, block));
    auto decoded = quillconv::DecodeVoice(block);
    ASSERT_GE(decoded.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_LE(std::abs(decoded[i] - input[i]), std::abs(input[i]) / 16 + 24) << "sample " << i;

    // What was played is what was recorded.
    std::ifstream in(dir_ / "played.raw", std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_GE(bytes.size(), input.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.data(), input.data(), input.size() * 2), 0);
    // Nothing is left behind in the temporary folder.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("quillsound-"), std::string::npos) << e.path();
}

// Devices that cannot be opened: no dialog, a message that says why, a failure code, no record.
TEST_F(Recorder, WithoutARecordingDeviceItFailsWithAClearMessage) {
    struct Case {
        const char* name;
        bool inject;
    };
    for (Case c : {Case{"injected", true}, Case{"real ALSA", false}}) {
        SCOPED_TRACE(c.name);
        win::test::ClearMessageBoxes();
        SetDevices("quill_no_such_device", "default");
        if (c.inject)
            SetDeviceOpener([](const std::string&, bool, std::string& error) -> std::unique_ptr<AudioStream> {
                error = "No such device";
                return nullptr;
            });
        else
            SetDeviceOpener(nullptr);
        EXPECT_EQ(Record(), QUILLSOUND_NO_DEVICE);
        ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
        const std::string& text = win::test::MessageBoxes()[0].text;
        EXPECT_NE(text.find("No voice can be recorded"), std::string::npos) << text;
        EXPECT_NE(text.find("\"quill_no_such_device\""), std::string::npos) << text;
        if (c.inject) {
            EXPECT_NE(text.find("No such device"), std::string::npos) << text;
        }
        EXPECT_TRUE(win::test::DialogsShown().empty());
        EXPECT_EQ(g_sent.calls, 0);
    }
}

// A device that fails in the middle of a recording: it stops, says so, and nothing is stored
// unless the administrator saves what was kept.
class FailingStream : public AudioStream {
public:
    long Read(std::int16_t* into, long frames) override {
        if (reads_++ >= 3) return -EIO;
        std::fill(into, into + frames, std::int16_t(500));
        return frames;
    }
    long Write(const std::int16_t*, long frames) override { return frames; }
    std::string ErrorText(long) const override { return "Input/output error"; }

private:
    int reads_ = 0;
};

TEST_F(Recorder, ADeviceFailingDuringTheRecordingIsReportedAndNotStored) {
    SetDeviceOpener([](const std::string&, bool, std::string&) -> std::unique_ptr<AudioStream> {
        return std::make_unique<FailingStream>();
    });
    std::string status;
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::ClickDlgButton(dialog, IdRecord);
        WaitFor(dialog, "Recorded ");
        status = Status(dialog);
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Record(), QUILLSOUND_DEVICE_FAILED);
    EXPECT_EQ(status, "Recorded 0.4 s.");
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_NE(win::test::MessageBoxes()[0].text.find("The recording device failed: Input/output error"), std::string::npos);
    EXPECT_EQ(g_sent.calls, 0);
}

TEST_F(Recorder, AFailedSendKeepsTheRecordingAndItsCodeIsTheAnswer) {
    SetDeviceOpener([](const std::string&, bool, std::string&) -> std::unique_ptr<AudioStream> {
        return std::make_unique<FailingStream>();
    });
    g_sent.answer = 60;
    bool stillOpen = false;
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::ClickDlgButton(dialog, IdRecord);
        WaitFor(dialog, "Recorded ");
        win::test::ClearMessageBoxes();
        win::test::ClickDlgButton(dialog, IDOK);  // the send fails: the dialog stays
        stillOpen = IsWindow(dialog) && IsWindowEnabled(GetDlgItem(dialog, IDOK));
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Record(), 60);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(g_sent.calls, 1);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_NE(win::test::MessageBoxes()[0].text.find("could not be stored on the server (code 60)"), std::string::npos);
}

TEST_F(Recorder, WithoutASenderOrMediaFileNothingIsRecorded) {
    SetDeviceOpener([](const std::string&, bool, std::string&) -> std::unique_ptr<AudioStream> {
        return std::make_unique<FailingStream>();
    });
    EXPECT_EQ(Quillsound_RecordVoice(1, 14, "", "", "", "", "", 1), QUILLSOUND_BAD_ARGUMENT);
    Quillsound_SetRecordSender(nullptr);
    EXPECT_EQ(Record(), QUILLSOUND_NOT_CONNECTED);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_NE(win::test::MessageBoxes()[0].text.find("no connection to the server"), std::string::npos);
    EXPECT_TRUE(win::test::DialogsShown().empty());
}

TEST_F(Recorder, CancellingWithoutAFailureSaysCancelled) {
    SetDeviceOpener([](const std::string&, bool, std::string&) -> std::unique_ptr<AudioStream> {
        return std::make_unique<FailingStream>();
    });
    win::test::ScriptNextDialog([](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    EXPECT_EQ(Record(9999), QUILLSOUND_CANCELLED);
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);
    const auto& shown = win::test::DialogsShown()[0];
    EXPECT_EQ(shown.caption, "Record Voice Item");
    for (const auto& control : shown.controls) {
        if (control.id == 100) {
            EXPECT_NE(control.text.find("spoken name"), std::string::npos);
        }
        // Nothing recorded yet: Play and Save wait for a recording.
        if (control.id == IdPlay || control.id == IDOK) {
            EXPECT_FALSE(control.enabled) << control.id;
        }
    }
    EXPECT_EQ(g_sent.calls, 0);
}

}  // namespace
}  // namespace quillsound::test
