// The block file as the converter leaves it: with the mode of the private temporary it
// replaces, and without the partial files of conversions killed part-way.
#include "lock_held_elsewhere.h"
#include "media_files.h"

#include <quillconv.h>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <filesystem>

namespace quillconv::test {
namespace {

int ConvertWav(const std::string& wav, const std::string& block) {
    return QuillconvWavToVoiceblk(wav.c_str(), block.c_str(), 2, 0, 0xC0320000, 1);
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(BlockFile, KeepsTheModeOfTheFileItReplaces) {
    TempFolder dir;
    ASSERT_TRUE(WriteWav(dir.Path("in.wav"), TestSound(8000, 1, 0.2), 8000, 1, SF_FORMAT_PCM_16));
    std::vector<TiffPage> page(1);
    ASSERT_TRUE(WriteTiff(dir.Path("in.tif"), page));
    const mode_t mask = ::umask(022);
    for (mode_t mode : {0600, 0640}) {
        // What mkstemp makes for the library and the recorder: a private temporary.
        WriteAll(dir.Path("voice.vbk"), {});
        WriteAll(dir.Path("fax.fbk"), {});
        ::chmod(dir.Path("voice.vbk").c_str(), mode);
        ::chmod(dir.Path("fax.fbk").c_str(), mode);
        ASSERT_EQ(ConvertWav(dir.Path("in.wav"), dir.Path("voice.vbk")), 0);
        ASSERT_EQ(QuillconvTiff2Faxblk(dir.Path("in.tif").c_str(), dir.Path("fax.fbk").c_str(), 1), 0);
        EXPECT_EQ(ModeOf(dir.Path("voice.vbk")), mode);
        EXPECT_EQ(ModeOf(dir.Path("fax.fbk")), mode);
    }
    // A new file gets the usual mode.
    ASSERT_EQ(ConvertWav(dir.Path("in.wav"), dir.Path("new.vbk")), 0);
    EXPECT_EQ(ModeOf(dir.Path("new.vbk")), 0644);
    ::umask(mask);
}

// What a conversion killed part-way left beside the block goes with the next conversion of that
// block; a partial file whose conversion still runs elsewhere (it holds the lock) and the
// files of other blocks stay.
TEST(BlockFile, PartialFilesOfEndedConversionsAreRemoved) {
    TempFolder dir;
    ASSERT_TRUE(WriteWav(dir.Path("in.wav"), TestSound(8000, 1, 0.2), 8000, 1, SF_FORMAT_PCM_16));
    const Bytes junk(4096, 'x');
    for (const char* name : {"out.vbk.part123", "out.vbk.part4", "out.vbk.part77", "out.vbk.partial", "other.vbk.part5",
                             "xout.vbk.part5"})
        WriteAll(dir.Path(name), junk);
    LockHeldElsewhere writer(dir.Path("out.vbk.part77"));  // a conversion still at work
    ASSERT_TRUE(writer.held());

    ASSERT_EQ(ConvertWav(dir.Path("in.wav"), dir.Path("out.vbk")), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.vbk.part123")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.vbk.part4")));
    for (const char* name : {"out.vbk.part77", "out.vbk.partial", "other.vbk.part5", "xout.vbk.part5"})
        EXPECT_EQ(ReadAll(dir.Path(name)), junk) << name;
    writer.Release();
    // Its writer gone, the next conversion of the block removes it; nothing of its own stays.
    ASSERT_EQ(ConvertWav(dir.Path("in.wav"), dir.Path("out.vbk")), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.vbk.part77")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.vbk.part" + std::to_string(getpid()))));
}

}  // namespace
}  // namespace quillconv::test
