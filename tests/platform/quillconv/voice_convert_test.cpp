// WAV files into voice blocks through the converter's file call, as the library calls it.
#include "media_files.h"

#include <quillconv.h>
#include <quillconv/blocks.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

namespace quillconv::test {
namespace {

// These tests turn WAV files into voice blocks and check both the sound that comes out and the
// code returned. Each test writes its WAV into a private folder, converts it through the exported
// call, reads the block back and decodes it to 16-bit samples to compare length, level and pitch.
// The refusal tests are driven by a table and run against an output file that already exists, so
// they also show what a failure leaves on disk. The last tests check the G.711 code functions and
// the block reader on their own.
constexpr std::uint32_t kLibraryOptions = 0xC0320000;  // what the library passes

// Returns the converter's code, 0 for success. Coding 2 is A-law and 1 is mu-law. The fixed 0 is
// the gain in dB, which GainChangesTheLevel sets to 6.
int Convert(const std::string& wav, const std::string& block, std::uint32_t options = kLibraryOptions, int coding = 2) {
    return QuillconvWavToVoiceblk(wav.c_str(), block.c_str(), coding, 0, options, 1);
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failed read
// the caller still goes on with the block it is given.
VoiceBlock ReadBlock(const std::string& path) {
    VoiceBlock block;
    EXPECT_TRUE(ReadVoiceBlock(ReadAll(path), block)) << path;
    return block;
}

// G.711 keeps about five significant bits: the error grows with the level.
void ExpectWithinG711(const std::vector<std::int16_t>& input, const std::vector<std::int16_t>& decoded) {
    // The sizes must match before the loop indexes both vectors. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(decoded.size(), input.size());
    // The bound is a sixteenth of the level plus 24: a sample of 16000 may be off by 1024, silence
    // by 24. The samples are promoted to int, so the difference cannot overflow 16 bits.
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_LE(std::abs(decoded[i] - input[i]), std::abs(input[i]) / 16 + 24) << "sample " << i;
}

// The subtype is the coding inside the WAV, coding the law asked of the block. The name becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
struct WavCase {
    const char* name;
    int subtype;
    int coding;
};

class VoiceConvert : public ::testing::TestWithParam<WavCase> {};

// 8 kHz mono in the three codings a telephone WAV comes in, into both G.711 laws.
TEST_P(VoiceConvert, EightKilohertzMonoComesBackWithinG711Error) {
    TempFolder dir;
    auto sound = TestSound(8000, 1, 1.5);
    ASSERT_TRUE(WriteWav(dir.Path("in.wav"), sound, 8000, 1, GetParam().subtype));
    // What the WAV itself holds after its own coding is the reference.
    SF_INFO info{};
    // Opening for reading fills info from the file's header; libsndfile wants the format field
    // zero beforehand, which the empty initializer gives.
    SNDFILE* sf = sf_open(dir.Path("in.wav").c_str(), SFM_READ, &info);
    ASSERT_TRUE(sf);
    std::vector<float> values(static_cast<std::size_t>(info.frames));
    // libsndfile scales float reads to the range -1 to 1 whatever the file's subtype, so one path
    // serves the PCM, G.711 and float files.
    sf_readf_float(sf, values.data(), info.frames);
    std::vector<std::int16_t> stored;
    // Multiplying by 32768 undoes that scaling: 0.5 becomes 16384. Rounding instead of truncating
    // keeps a 16-bit sample exactly as it was stored.
    for (float v : values) stored.push_back(static_cast<std::int16_t>(std::lrint(v * 32768)));
    sf_close(sf);

    ASSERT_EQ(Convert(dir.Path("in.wav"), dir.Path("out.vbk"), kLibraryOptions, GetParam().coding), 0);
    VoiceBlock block = ReadBlock(dir.Path("out.vbk"));
    EXPECT_EQ(block.coding, GetParam().coding);
    EXPECT_EQ(block.sampleRate, 8000u);
    ExpectWithinG711(stored, DecodeVoice(block));
}

// The last argument names the tests by their row, as in
// Codings/VoiceConvert.EightKilohertzMonoComesBackWithinG711Error/Pcm16ToALaw, instead of by a
// bare index.
INSTANTIATE_TEST_SUITE_P(Codings, VoiceConvert,
                         ::testing::Values(WavCase{"Pcm16ToALaw", SF_FORMAT_PCM_16, 2},
                                           WavCase{"Pcm16ToMuLaw", SF_FORMAT_PCM_16, 1},
                                           WavCase{"MuLawToALaw", SF_FORMAT_ULAW, 2},
                                           WavCase{"ALawToALaw", SF_FORMAT_ALAW, 2},
                                           WavCase{"Float32ToALaw", SF_FORMAT_FLOAT, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the same law, rate and channel count on both sides nothing needs recoding, so the bytes are
// compared one by one and no tolerance is allowed. Decoding to linear and coding again would pass
// too, as long as every code survives it.
TEST(VoiceConvert, ALawInputKeepsItsCodesExactly) {
    TempFolder dir;
    ASSERT_TRUE(WriteWav(dir.Path("in.wav"), TestSound(8000, 1, 0.5), 8000, 1, SF_FORMAT_ALAW));
    ASSERT_EQ(Convert(dir.Path("in.wav"), dir.Path("out.vbk")), 0);
    Bytes wav = ReadAll(dir.Path("in.wav"));
    VoiceBlock block = ReadBlock(dir.Path("out.vbk"));
    // The WAV's sound data is its last bytes.
    ASSERT_GE(wav.size(), block.samples.size());
    // Stepping back from the end avoids parsing the WAV's chunks. The size check above keeps the
    // iterator from moving before the start of the file.
    EXPECT_TRUE(std::equal(block.samples.begin(), block.samples.end(), wav.end() - static_cast<long>(block.samples.size())));
}

// 44.1 kHz stereo: mixed to one channel and brought to 8 kHz with the tone where it was.
TEST(VoiceConvert, CdQualityStereoBecomesEightKilohertzMono) {
    TempFolder dir;
    const double seconds = 2.0, hz = 1000;
    ASSERT_TRUE(WriteWav(dir.Path("in.wav"), TestSound(44100, 2, seconds, hz), 44100, 2, SF_FORMAT_PCM_16));
    ASSERT_EQ(Convert(dir.Path("in.wav"), dir.Path("out.vbk")), 0);
    auto decoded = DecodeVoice(ReadBlock(dir.Path("out.vbk")));
    // Two seconds at 8000 Hz are 16000 samples, with one sample of slack for rounding at the end
    // of the resampling.
    EXPECT_NEAR(static_cast<double>(decoded.size()), seconds * 8000, 1);
    // A 1 kHz tone crosses zero 2000 times a second; aliasing or a wrong rate would not.
    int crossings = 0;
    // Samples 4000 to 11999 are one second from the middle, clear of the resampler's run-in and
    // run-out at the ends.
    for (std::size_t i = 4000; i + 1 < 12000; ++i)
        if ((decoded[i] < 0) != (decoded[i + 1] < 0)) ++crossings;
    // Twenty crossings either way are one percent, or 10 Hz of the tone.
    EXPECT_NEAR(crossings, 2000, 20);
    int peak = 0;
    // The samples are widened to int before abs, as -32768 has no positive 16-bit counterpart. A
    // quarter of a second holds 250 periods of the tone, enough for the peak to show.
    for (std::size_t i = 7000; i < 9000; ++i) peak = std::max(peak, std::abs(int(decoded[i])));
    // The level must lie between 28500 and 31500, so mixing two channels may neither double nor
    // halve it.
    EXPECT_NEAR(peak, 30000, 1500);
}

// The rates at the ends of what is taken, and a tone in the telephone band comes through at
// its level while one above it (an alias to be) is gone.
TEST(VoiceConvert, RatesFromSixTo192KilohertzComeThroughBandLimited) {
    TempFolder dir;
    struct Case {
        int rate;
        double hz;
        double minPeak, maxPeak;
    };
    // A 6000 Hz tone lies above 4000 Hz, half the output rate, and unfiltered would fold down to
    // 8000 - 6000 = 2000 Hz, hence a ceiling of 300. The 3000 Hz tone sits nearer the edge of the
    // band and gets a slightly wider range.
    for (Case c : {Case{6000, 1000, 27000, 33000}, Case{192000, 1000, 27000, 33000}, Case{44100, 3000, 26000, 34000},
                   Case{44100, 6000, 0, 300}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, tone " + std::to_string(c.hz));
        ASSERT_TRUE(WriteWav(dir.Path("in.wav"), TestSound(c.rate, 1, 1.0, c.hz), c.rate, 1, SF_FORMAT_PCM_16));
        ASSERT_EQ(Convert(dir.Path("in.wav"), dir.Path("out.vbk")), 0);
        auto decoded = DecodeVoice(ReadBlock(dir.Path("out.vbk")));
        // One second must give 8000 samples whatever the input rate, so a wrong ratio shows here
        // before the level is looked at.
        EXPECT_NEAR(static_cast<double>(decoded.size()), 8000, 2);
        int peak = 0;
        // The length check above does not stop the test, so the loop also guards against a block
        // that came out short.
        for (std::size_t i = 3000; i < 5000 && i < decoded.size(); ++i) peak = std::max(peak, std::abs(int(decoded[i])));
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
    }
}

// One way for a conversion to fail. The exported call folds several causes into
// QUILLCONV_WAV_UNSUPPORTED; the reason tells them apart, and 0 means that it is not checked.
struct RefusalCase {
    const char* name;
    std::function<void(const TempFolder&)> make;  // writes in.wav
    std::uint32_t options;
    int expected;    // what the library is answered
    int reason = 0;  // what the reader says, when it says more
};

// The file keeps its header as written, so the sizes declared there no longer match. keep must be
// below the file's size, since a larger value would pad with zeros.
void Truncate(const std::string& path, std::size_t keep) {
    Bytes b = ReadAll(path);
    b.resize(keep);
    WriteAll(path, b);
}

class VoiceRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(VoiceRefusal, GivesItsCodeAndLeavesNoBlock) {
    TempFolder dir;
    GetParam().make(dir);
    WriteAll(dir.Path("out.vbk"), {'o', 'l', 'd'});  // an older block survives a failure
    EXPECT_EQ(Convert(dir.Path("in.wav"), dir.Path("out.vbk"), GetParam().options), GetParam().expected);
    // The same input goes straight to the reader with the same coding, gain and options, because
    // the exported call's answer does not show the finer reason.
    if (GetParam().reason) {
        Bytes block;
        EXPECT_EQ(WavFileToVoiceBlock(dir.Path("in.wav"), VoiceOptions{2, 0, GetParam().options, 1}, block),
                  GetParam().reason);
    }
    EXPECT_EQ(ReadAll(dir.Path("out.vbk")), (Bytes{'o', 'l', 'd'}));
    // Listing the folder catches any temporary file that a failed conversion leaves beside the
    // output.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        EXPECT_TRUE(entry.path().filename() == "in.wav" || entry.path().filename() == "out.vbk") << entry.path();
}

// The options differ from the library's only where a row needs it. 0x40320000 drops the top bit,
// and a 44100 Hz file is refused; 0x00320000 drops the top two, and stereo is refused; 0xC0320001
// adds a low bit and is a bad argument.
const RefusalCase kRefusals[] = {
    {"Truncated",
     [](const TempFolder& d) {
         WriteWav(d.Path("in.wav"), TestSound(8000, 1, 1), 8000, 1, SF_FORMAT_PCM_16);
         // One second of 16-bit mono is 16000 bytes of sound, so 5000 bytes keep the header whole
         // but less than a third of the data it declares.
         Truncate(d.Path("in.wav"), 5000);
     },
     kLibraryOptions, QUILLCONV_WAV_UNSUPPORTED, QUILLCONV_WAV_DAMAGED},
    {"CutInsideTheHeader",
     [](const TempFolder& d) {
         WriteWav(d.Path("in.wav"), TestSound(8000, 1, 1), 8000, 1, SF_FORMAT_PCM_16);
         // The RIFF header takes 12 bytes and the fmt chunk's own header 8 more, so 30 bytes end
         // in the middle of the format fields.
         Truncate(d.Path("in.wav"), 30);
     },
     kLibraryOptions, QUILLCONV_WAV_UNSUPPORTED, QUILLCONV_WAV_DAMAGED},
    {"NotAudio",
     [](const TempFolder& d) { WriteAll(d.Path("in.wav"), Bytes(4000, 'x')); },
     kLibraryOptions, QUILLCONV_WAV_UNSUPPORTED},
    {"AiffNotWav",
     [](const TempFolder& d) {
         SF_INFO info{8000, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0, 0, 0};
         SNDFILE* sf = sf_open(d.Path("in.wav").c_str(), SFM_WRITE, &info);
         auto s = TestSound(8000, 1, 0.2);
         sf_writef_short(sf, s.data(), static_cast<sf_count_t>(s.size()));
         sf_close(sf);
     },
     kLibraryOptions, QUILLCONV_WAV_UNSUPPORTED},
    {"StereoWithoutMixDown",
     [](const TempFolder& d) { WriteWav(d.Path("in.wav"), TestSound(8000, 2, 0.2), 8000, 2, SF_FORMAT_PCM_16); },
     0x00320000, QUILLCONV_WAV_UNSUPPORTED},
    {"OtherRateWithoutResampling",
     [](const TempFolder& d) { WriteWav(d.Path("in.wav"), TestSound(44100, 1, 0.2), 44100, 1, SF_FORMAT_PCM_16); },
     0x40320000, QUILLCONV_WAV_UNSUPPORTED},
    {"NoSound",
     [](const TempFolder& d) { WriteWav(d.Path("in.wav"), {}, 8000, 1, SF_FORMAT_PCM_16); },
     kLibraryOptions, QUILLCONV_WAV_UNSUPPORTED, QUILLCONV_WAV_EMPTY},
    {"LongerThanTheLimit",
     [](const TempFolder& d) { WriteWav(d.Path("in.wav"), std::vector<std::int16_t>(61 * 8000, 100), 8000, 1, SF_FORMAT_PCM_16); },
     0xC0010000, QUILLCONV_WAV_UNSUPPORTED, QUILLCONV_WAV_TOO_LONG},
    // Rates no telephone prompt has: a few bytes at 1 Hz declare most of an hour.
    {"OneHertz",
     [](const TempFolder& d) { WriteWav(d.Path("in.wav"), std::vector<std::int16_t>(3000, 100), 1, 1, SF_FORMAT_PCM_16); },
     kLibraryOptions, QUILLCONV_WAV_UNSUPPORTED, QUILLCONV_WAV_RATE},
    {"BelowSixKilohertz",
     [](const TempFolder& d) { WriteWav(d.Path("in.wav"), TestSound(5999, 1, 0.2), 5999, 1, SF_FORMAT_PCM_16); },
     kLibraryOptions, QUILLCONV_WAV_UNSUPPORTED, QUILLCONV_WAV_RATE},
    {"AboveStudioRates",
     [](const TempFolder& d) { WriteWav(d.Path("in.wav"), TestSound(192001, 1, 0.05), 192001, 1, SF_FORMAT_PCM_16); },
     kLibraryOptions, QUILLCONV_WAV_UNSUPPORTED, QUILLCONV_WAV_RATE},
    {"Missing", [](const TempFolder&) {}, kLibraryOptions, QUILLCONV_INPUT_UNREADABLE},
    {"UnknownOptionBit",
     [](const TempFolder& d) { WriteWav(d.Path("in.wav"), TestSound(8000, 1, 0.2), 8000, 1, SF_FORMAT_PCM_16); },
     0xC0320001, QUILLCONV_BAD_ARGUMENT},
};

INSTANTIATE_TEST_SUITE_P(Table, VoiceRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Each of the first four calls spoils one argument and leaves the rest valid: the coding, the
// gain, the last argument, then the input path.
TEST(VoiceConvert, ArgumentsOutsideTheirValuesAreRefused) {
    TempFolder dir;
    ASSERT_TRUE(WriteWav(dir.Path("in.wav"), TestSound(8000, 1, 0.2), 8000, 1, SF_FORMAT_PCM_16));
    const std::string in = dir.Path("in.wav"), out = dir.Path("out.vbk");
    EXPECT_EQ(QuillconvWavToVoiceblk(in.c_str(), out.c_str(), 3, 0, kLibraryOptions, 1), QUILLCONV_BAD_ARGUMENT);
    EXPECT_EQ(QuillconvWavToVoiceblk(in.c_str(), out.c_str(), 2, 25, kLibraryOptions, 1), QUILLCONV_BAD_ARGUMENT);
    EXPECT_EQ(QuillconvWavToVoiceblk(in.c_str(), out.c_str(), 2, 0, kLibraryOptions, 2), QUILLCONV_BAD_ARGUMENT);
    EXPECT_EQ(QuillconvWavToVoiceblk(nullptr, out.c_str(), 2, 0, kLibraryOptions, 1), QUILLCONV_BAD_ARGUMENT);
    // No block was there beforehand, so this shows that a refused call does not even create an
    // empty one.
    EXPECT_FALSE(std::filesystem::exists(out));
    // A folder that does not exist cannot take the block.
    EXPECT_EQ(QuillconvWavToVoiceblk(in.c_str(), dir.Path("none/out.vbk").c_str(), 2, 0, kLibraryOptions, 1),
              QUILLCONV_OUTPUT_FAILED);
}

TEST(VoiceConvert, GainChangesTheLevel) {
    TempFolder dir;
    std::vector<std::int16_t> quiet(8000, 0);
    // Every sample has the magnitude 1000 and the file is already at 8 kHz, so the gain can be
    // read off a single sample; odd ones are positive.
    for (std::size_t i = 0; i < quiet.size(); ++i) quiet[i] = static_cast<std::int16_t>(i % 2 ? 1000 : -1000);
    ASSERT_TRUE(WriteWav(dir.Path("in.wav"), quiet, 8000, 1, SF_FORMAT_PCM_16));
    ASSERT_EQ(QuillconvWavToVoiceblk(dir.Path("in.wav").c_str(), dir.Path("out.vbk").c_str(), 2, 6, kLibraryOptions, 1), 0);
    auto decoded = DecodeVoice(ReadBlock(dir.Path("out.vbk")));
    // The factor is 10^(6/20) = 1.995. A-law steps are 64 wide at this level, which the tolerance
    // allows for.
    EXPECT_NEAR(std::abs(decoded[101]), 1995, 64);  // +6 dB is twice the amplitude
}

TEST(G711, EveryCodeSurvivesDecodingAndCodingAgain) {
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) {
        auto code = static_cast<std::uint8_t>(c);
        EXPECT_EQ(LinearToALaw(ALawToLinear(code)), code) << c;
        // mu-law has two codes for zero.
        if (c != 0x7F) {
            // 0x7F is the negative zero: it decodes to 0, and 0 is coded as 0xFF, so it cannot
            // come back as itself.
            EXPECT_EQ(LinearToMuLaw(MuLawToLinear(code)), code) << c;
        }
    }
    // Positive zero in A-law is the sign bit 0x80 with the alternate bits inverted: 0x80 ^ 0x55 =
    // 0xD5. Mu-law inverts all bits of 0x00, giving 0xFF.
    EXPECT_EQ(LinearToALaw(0), 0xD5);
    EXPECT_EQ(LinearToMuLaw(0), 0xFF);
}

TEST(VoiceBlockReader, RefusesBlocksThatDoNotAddUp) {
    TempFolder dir;
    ASSERT_TRUE(WriteWav(dir.Path("in.wav"), TestSound(8000, 1, 0.1), 8000, 1, SF_FORMAT_PCM_16));
    ASSERT_EQ(Convert(dir.Path("in.wav"), dir.Path("out.vbk")), 0);
    Bytes good = ReadAll(dir.Path("out.vbk"));
    VoiceBlock block;
    ASSERT_TRUE(ReadVoiceBlock(good, block));
    // A tenth of a second at 8000 Hz is 800 samples, one byte each.
    EXPECT_EQ(block.samples.size(), 800u);
    // A single missing byte at the end must be noticed, so a block cut short is not taken for a
    // shorter recording.
    Bytes cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(ReadVoiceBlock(cut, block));
    Bytes wrongMagic = good;
    wrongMagic[0] = 'X';
    EXPECT_FALSE(ReadVoiceBlock(wrongMagic, block));
}

}  // namespace
}  // namespace quillconv::test
