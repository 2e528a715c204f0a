// Bilevel TIFF files into fax blocks through the converter's file call.
#include "media_files.h"

#include <quillconv.h>
#include <quillconv/blocks.h>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quillconv::test {
namespace {

int Convert(const std::string& tiff, const std::string& block, int coding = 1) {
    return QuillconvTiff2Faxblk(tiff.c_str(), block.c_str(), coding);
}

struct RoundTrip {
    const char* name;
    int compression;
    int photometric;
    int coding;
    int pages;
    float yDpi;
};

class FaxConvert : public ::testing::TestWithParam<RoundTrip> {};

// Every page decoded from the block equals the TIFF's page bit for bit (black = 1), decoded by
// the converter's reader and by libtiff's own decoder from the layout quillconv.h gives; every
// page ends with RTC, six EOLs.
TEST_P(FaxConvert, PagesComeBackBitForBit) {
    const RoundTrip& c = GetParam();
    TempFolder dir;
    std::vector<TiffPage> pages(static_cast<std::size_t>(c.pages));
    int width[] = {1728, 2048, 2432};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i].compression = c.compression;
        pages[i].photometric = c.photometric;
        pages[i].yDpi = c.yDpi;
        pages[i].width = width[i % 3];
        pages[i].rows = 40 + static_cast<int>(i) * 7;
    }
    ASSERT_TRUE(WriteTiff(dir.Path("in.tif"), pages));
    ASSERT_EQ(Convert(dir.Path("in.tif"), dir.Path("out.fbk"), c.coding), 0);

    std::vector<FaxPage> decoded;
    int coding = 0;
    ASSERT_TRUE(ReadFaxBlock(ReadAll(dir.Path("out.fbk")), decoded, &coding));
    EXPECT_EQ(coding, c.coding);
    ASSERT_EQ(decoded.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(decoded[i].width, pages[i].width);
        EXPECT_EQ(decoded[i].rows, pages[i].rows);
        EXPECT_EQ(decoded[i].xDpi, 204);
        EXPECT_EQ(decoded[i].yDpi, c.yDpi > 150 ? 196 : 98);
        std::vector<std::uint8_t> expected = pages[i].bits;
        if (c.photometric == PHOTOMETRIC_MINISBLACK)
            for (auto& b : expected) b = static_cast<std::uint8_t>(~b);
        EXPECT_EQ(decoded[i].bits, expected) << "page " << i;
    }

    std::vector<BlockPage> streams;
    ASSERT_TRUE(ParseFaxBlock(ReadAll(dir.Path("out.fbk")), coding, streams));
    ASSERT_EQ(streams.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::vector<std::uint8_t> bits;
        ASSERT_TRUE(DecodeWithLibtiff(streams[i], coding, dir.Path("page.tif"), bits)) << "page " << i;
        EXPECT_EQ(bits, decoded[i].bits) << "page " << i;
        EXPECT_EQ(TrailingEols(streams[i].stream, coding), 6) << "page " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FaxConvert,
    ::testing::Values(RoundTrip{"Group3", COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, 196},
                      RoundTrip{"Group4ThreePages", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 3, 196},
                      RoundTrip{"UncompressedMinIsBlack", COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 1, 1, 98},
                      RoundTrip{"PackBitsStandardResolution", COMPRESSION_PACKBITS, PHOTOMETRIC_MINISWHITE, 1, 2, 98},
                      RoundTrip{"Group4IntoTwoDimensionalCoding", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 2, 2, 196}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refusal {
    const char* name;
    std::function<bool(const std::string&)> make;
    int expected;
};

bool OnePage(const std::string& path, std::function<void(TiffPage&)> change) {
    std::vector<TiffPage> pages(1);
    change(pages[0]);
    return WriteTiff(path, pages);
}

class FaxRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FaxRefusal, GivesItsCodeAndLeavesNoBlock) {
    TempFolder dir;
    ASSERT_TRUE(GetParam().make(dir.Path("in.tif")));
    EXPECT_EQ(Convert(dir.Path("in.tif"), dir.Path("out.fbk")), GetParam().expected);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.fbk")));
}

const Refusal kRefusals[] = {
    {"NotATiff", [](const std::string& p) { WriteAll(p, Bytes(500, 'x')); return true; }, QUILLCONV_TIFF_NOT_TIFF},
    {"Damaged",
     [](const std::string& p) {
         if (!OnePage(p, [](TiffPage& t) { t.compression = COMPRESSION_CCITTFAX4; })) return false;
         Bytes b = ReadAll(p);
         b.resize(b.size() / 2);  // the directory, written last, is gone
         WriteAll(p, b);
         return true;
     },
     QUILLCONV_TIFF_DAMAGED},
    {"Colour", [](const std::string& p) { return OnePage(p, [](TiffPage& t) {
         t.samplesPerPixel = 3; t.bitsPerSample = 8; t.photometric = PHOTOMETRIC_RGB; t.compression = COMPRESSION_NONE; }); },
     QUILLCONV_TIFF_COLOUR},
    {"Grey", [](const std::string& p) { return OnePage(p, [](TiffPage& t) {
         t.bitsPerSample = 8; t.photometric = PHOTOMETRIC_MINISBLACK; t.compression = COMPRESSION_NONE; }); },
     QUILLCONV_TIFF_GREY},
    {"Palette", [](const std::string& p) { return OnePage(p, [](TiffPage& t) {
         t.photometric = PHOTOMETRIC_MASK; t.compression = COMPRESSION_NONE; }); },
     QUILLCONV_TIFF_PHOTOMETRIC},
    {"WrongWidth", [](const std::string& p) { return OnePage(p, [](TiffPage& t) { t.width = 1000; }); },
     QUILLCONV_TIFF_WIDTH},
    {"Tiled", [](const std::string& p) { return OnePage(p, [](TiffPage& t) { t.tiled = true; t.compression = COMPRESSION_NONE; }); },
     QUILLCONV_TIFF_TILED},
    {"PrinterResolution", [](const std::string& p) { return OnePage(p, [](TiffPage& t) { t.xDpi = 300; t.yDpi = 300; }); },
     QUILLCONV_TIFF_X_RESOLUTION},
    {"OddRowResolution", [](const std::string& p) { return OnePage(p, [](TiffPage& t) { t.yDpi = 150; }); },
     QUILLCONV_TIFF_Y_RESOLUTION},
};

INSTANTIATE_TEST_SUITE_P(Table, FaxRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The peak memory of this process from here on, from /proc's high-water mark (reset first).
class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = Kb("VmRSS:");
    }
    long GrownMb() const { return (Kb("VmHWM:") - start_) / 1024; }

private:
    static long Kb(const std::string& field) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
        return 0;
    }
    long start_ = 0;
};

// Small files that declare a fax no item holds: pages of 2432 x 65535 pixels in alternate
// columns, which Deflate keeps in a few KB and T.4 codes in 90 MB each. Five of them are over
// the 400 million pixels and refused before any page is decoded; one alone is under that but its
// block would be over 32 MB, and is refused while it is coded. Neither takes more memory than
// the converter's bound: twice the block's limit and one page (a sanitizer build keeps freed
// memory for a while, so there the bound is not measured).
TEST(FaxConvert, AFaxTooLargeForAnItemIsRefusedWithinTheMemoryBound) {
    struct Case {
        int pages;
        long boundMb;
    };
    for (Case c : {Case{5, 16}, Case{1, 96}}) {
        SCOPED_TRACE(c.pages);
        TempFolder dir;
        std::vector<TiffPage> pages(static_cast<std::size_t>(c.pages));
        for (TiffPage& p : pages) {
            p.width = 2432;
            p.rows = 65535;
            p.compression = COMPRESSION_ADOBE_DEFLATE;
            p.rowsPerStrip = p.rows;
            p.bits.assign(2432 / 8 * 65535, 0xAA);
        }
        ASSERT_TRUE(WriteTiff(dir.Path("bomb.tif"), pages));
        pages.clear();
        pages.shrink_to_fit();
        EXPECT_LT(std::filesystem::file_size(dir.Path("bomb.tif")), 25u * 1024 * static_cast<unsigned>(c.pages));
        PeakMemory peak;
        EXPECT_EQ(Convert(dir.Path("bomb.tif"), dir.Path("out.fbk")), QUILLCONV_TIFF_TOO_LARGE);
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LE(peak.GrownMb(), c.boundMb);
#endif
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.fbk")));
    }
}

TEST(FaxConvert, MissingFileAndUnknownCodingAreNotFormatRefusals) {
    TempFolder dir;
    EXPECT_EQ(Convert(dir.Path("none.tif"), dir.Path("out.fbk")), QUILLCONV_INPUT_UNREADABLE);
    std::vector<TiffPage> pages(1);
    ASSERT_TRUE(WriteTiff(dir.Path("in.tif"), pages));
    EXPECT_EQ(Convert(dir.Path("in.tif"), dir.Path("out.fbk"), 3), QUILLCONV_BAD_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.fbk")));
}

TEST(FaxBlockReader, RefusesCutAndAlteredBlocks) {
    TempFolder dir;
    std::vector<TiffPage> pages(2);
    ASSERT_TRUE(WriteTiff(dir.Path("in.tif"), pages));
    ASSERT_EQ(Convert(dir.Path("in.tif"), dir.Path("out.fbk")), 0);
    Bytes good = ReadAll(dir.Path("out.fbk"));
    std::vector<FaxPage> decoded;
    ASSERT_TRUE(ReadFaxBlock(good, decoded));
    Bytes cut(good.begin(), good.end() - 10);
    EXPECT_FALSE(ReadFaxBlock(cut, decoded));
    Bytes badWidth = good;
    badWidth[12] = 0x01;  // the first page's width
    EXPECT_FALSE(ReadFaxBlock(badWidth, decoded));
}

}  // namespace
}  // namespace quillconv::test
