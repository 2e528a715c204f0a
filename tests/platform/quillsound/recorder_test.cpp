// The voice recorder as an administrator uses it: the dialog driven by a script, sound from an
// ALSA file device fed by a WAV made here, faults of the device injected through its layer.
#include "recorder_fixture.h"

#include "lock_held_elsewhere.h"

namespace quillsound::test {
namespace {

TEST_F(Recorder, RecordsFromTheDevicePlaysBackAndStoresTheVoiceRecord) {
    auto input = MakeInput(dir_ / "prompt.wav", dir_ / "prompt.raw");
    WriteAlsaDevices(dir_, dir_ / "prompt.raw", dir_ / "played.raw");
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

// The recording on its way is the administrator's voice: a folder only its owner may enter. A
// recording killed part-way leaves its folder, which the next recording removes; that of a
// recording still at work in another process (it holds the lock) stays.
TEST_F(Recorder, TheRecordingIsPrivateAndWhatAKilledOneLeftIsRemoved) {
    fs::create_directory(dir_ / "quillsound-Killed");
    std::ofstream(dir_ / "quillsound-Killed" / "recording.wav") << "a whole recording";
    fs::create_directory(dir_ / "quillsound-Living");
    LockHeldElsewhere other(dir_ / "quillsound-Living");
    ASSERT_TRUE(other.held());

    SetDeviceOpener([](const std::string&, bool, std::string&) -> std::unique_ptr<AudioStream> {
        return std::make_unique<FailingStream>();
    });
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::ClickDlgButton(dialog, IdRecord);
        WaitFor(dialog, "Recorded ");
        win::test::ClearMessageBoxes();
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(Record(), QUILLSOUND_OK);
    EXPECT_EQ(g_sent.calls, 1);
    EXPECT_EQ(g_sent.folderMode, 0700u);  // nobody else reaches the WAV and the block in it
    EXPECT_FALSE(fs::exists(dir_ / "quillsound-Killed"));
    EXPECT_TRUE(fs::exists(dir_ / "quillsound-Living"));
    other.Release();
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_TRUE(e.path().filename() == "quillsound-Living" || e.path().filename().string().find("quillsound-") != 0)
            << e.path();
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
