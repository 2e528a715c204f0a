#include "fax_block.h"

#include "little_endian.h"
#include "tiff_memory.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace quillconv {

namespace {

bool IsFaxWidth(int width) { return std::find(std::begin(kFaxWidths), std::end(kFaxWidths), width) != std::end(kFaxWidths); }

// The tags that say how a page's T.4 stream is coded, the same for coding and decoding.
void SetPageTags(TIFF* tif, int width, int rows, int xDpi, int yDpi, int coding) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rows));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(xDpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(yDpi));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS,
                 static_cast<uint32_t>(GROUP3OPT_FILLBITS | (coding == 2 ? GROUP3OPT_2DENCODING : 0)));
}

constexpr std::size_t kRtcBytes = 13;  // at most: RTC of two-dimensional coding

// The end of a page, RTC: six EOLs, each ending on a byte boundary as every EOL of the page
// does; in two-dimensional coding each EOL is followed by its tag bit, 1. libtiff leaves the
// page's last byte filled, and codes no RTC of its own into a strip.
void AppendRtc(int coding, Bytes& stream) {
    constexpr unsigned char kOneDimensional[] = {0x00, 0x01, 0x00, 0x01, 0x00, 0x01,
                                                 0x00, 0x01, 0x00, 0x01, 0x00, 0x01};
    // Fill, EOL | tag, three fill bits, EOL | ... | the sixth tag, then filled to the byte.
    constexpr unsigned char kTwoDimensional[] = {0x00, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80,
                                                 0x01, 0x80, 0x01, 0x80, 0x01, 0x80};
    if (coding == 2)
        stream.insert(stream.end(), std::begin(kTwoDimensional), std::end(kTwoDimensional));
    else
        stream.insert(stream.end(), std::begin(kOneDimensional), std::end(kOneDimensional));
}

}  // namespace

PageCoding CodeFaxPage(const FaxPage& page, int coding, std::size_t room, CodedPage& coded) {
    // The page's TIFF holds its header and directory besides the coded strip.
    constexpr std::size_t kTiffOverhead = 4096;
    Bytes file;
    bool overflow = false;
    TIFF* tif = OpenTiffWriter(file, room > SIZE_MAX - kTiffOverhead ? SIZE_MAX : room + kTiffOverhead, &overflow);
    if (!tif) return PageCoding::Failed;
    SetPageTags(tif, page.width, page.rows, page.xDpi, page.yDpi, coding);
    std::size_t stride = static_cast<std::size_t>(page.width + 7) / 8;
    std::vector<std::uint8_t> row(stride);
    bool ok = true;
    for (int r = 0; ok && r < page.rows; ++r) {
        std::memcpy(row.data(), page.bits.data() + static_cast<std::size_t>(r) * stride, stride);
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(r), 0) == 1;
    }
    ok = ok && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    if (overflow) return PageCoding::TooLarge;
    if (!ok) return PageCoding::Failed;

    // The coded strip is the page's stream.
    ByteSource source(file);
    tif = OpenTiffReader(source);
    if (!tif) return PageCoding::Failed;
    tmsize_t size = TIFFRawStripSize(tif, 0);
    if (size > 0 && static_cast<std::size_t>(size) + kRtcBytes > room) {
        TIFFClose(tif);
        return PageCoding::TooLarge;
    }
    coded = CodedPage{page.width, page.rows, page.xDpi, page.yDpi, Bytes(size > 0 ? static_cast<std::size_t>(size) : 0)};
    ok = size > 0 && TIFFReadRawStrip(tif, 0, coded.data.data(), size) == size;
    TIFFClose(tif);
    if (!ok) return PageCoding::Failed;
    AppendRtc(coding, coded.data);
    return PageCoding::Coded;
}

void StartFaxBlock(int coding, Bytes& block) {
    block.clear();
    PutTag(block, "QFBK");
    Put16(block, 1);
    Put16(block, static_cast<std::uint16_t>(coding));
    Put16(block, 0);  // the page count, counted up as pages come
    Put16(block, 0);
}

void AppendFaxPage(const CodedPage& p, Bytes& block, std::size_t limit) {
    GrowWithin(block, block.size() + kFaxPageHeaderSize + p.data.size(), limit);
    Put16(block, static_cast<std::uint16_t>(p.width));
    Put16(block, static_cast<std::uint16_t>(p.rows));
    Put16(block, static_cast<std::uint16_t>(p.xDpi));
    Put16(block, static_cast<std::uint16_t>(p.yDpi));
    Put32(block, static_cast<std::uint32_t>(p.data.size()));
    Put32(block, 0);
    block.insert(block.end(), p.data.begin(), p.data.end());
    std::uint16_t pages = static_cast<std::uint16_t>(Get16(block.data() + 8) + 1);
    block[8] = static_cast<unsigned char>(pages);
    block[9] = static_cast<unsigned char>(pages >> 8);
}

bool ReadFaxBlock(std::span<const unsigned char> bytes, std::vector<FaxPage>& pages, int* codingOut) {
    pages.clear();
    if (bytes.size() < kFaxHeaderSize || std::memcmp(bytes.data(), "QFBK", 4) != 0) return false;
    const unsigned char* p = bytes.data();
    int coding = Get16(p + 6);
    int count = Get16(p + 8);
    if (Get16(p + 4) != 1 || (coding != 1 && coding != 2) || count == 0) return false;
    if (codingOut) *codingOut = coding;
    std::size_t at = kFaxHeaderSize;
    for (int n = 0; n < count; ++n) {
        if (bytes.size() - at < kFaxPageHeaderSize) return false;
        FaxPage page{Get16(p + at), Get16(p + at + 2), Get16(p + at + 4), Get16(p + at + 6), {}};
        std::uint32_t length = Get32(p + at + 8);
        at += kFaxPageHeaderSize;
        if (!IsFaxWidth(page.width) || page.rows == 0 || page.xDpi == 0 || page.yDpi == 0 || length == 0 ||
            length > bytes.size() - at)
            return false;

        // The stream goes into a TIFF of its own, whose codec then decodes it.
        Bytes file;
        TIFF* tif = OpenTiffWriter(file);
        if (!tif) return false;
        SetPageTags(tif, page.width, page.rows, page.xDpi, page.yDpi, coding);
        bool ok = TIFFWriteRawStrip(tif, 0, const_cast<unsigned char*>(p + at), static_cast<tmsize_t>(length)) ==
                      static_cast<tmsize_t>(length) &&
                  TIFFWriteDirectory(tif);
        TIFFClose(tif);
        if (!ok) return false;
        at += length;

        ByteSource source(file);
        tif = OpenTiffReader(source);
        if (!tif) return false;
        std::size_t stride = static_cast<std::size_t>(page.width + 7) / 8;
        page.bits.assign(stride * static_cast<std::size_t>(page.rows), 0);
        for (int r = 0; ok && r < page.rows; ++r)
            ok = TIFFReadScanline(tif, page.bits.data() + static_cast<std::size_t>(r) * stride, static_cast<uint32_t>(r), 0) == 1;
        TIFFClose(tif);
        if (!ok) return false;
        pages.push_back(std::move(page));
    }
    return at == bytes.size();
}

}  // namespace quillconv
