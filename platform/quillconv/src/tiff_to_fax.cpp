// Bilevel TIFF files into fax blocks: each page is checked against what a fax line can carry
// (one refusal code per reason), read row by row through libtiff's decoders, brought to
// black = 1 and coded as T.4.
#include "byte_source.h"
#include "fax_block.h"
#include "quillconv.h"
#include "tiff_memory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace quillconv {

namespace {

// The largest fax item: 500 pages, 400 million pixels in all (about a hundred A4 pages at fine
// resolution) and a block of 32 MB. The pixels are counted from the directories before any
// page is decoded, and the block while the pages are coded, so a small file that declares
// huge pages is refused at once and the memory taken stays below about twice the block's
// limit and one page (2432 x 65535 bits, 20 MB).
constexpr int kMaxPages = 500;
constexpr std::uint64_t kMaxPixels = 400'000'000;
constexpr std::size_t kMaxBlockBytes = std::size_t(32) << 20;
constexpr double kFaxXDpi = 204;
constexpr int kFaxYDpi[] = {98, 196, 391};

bool HasTiffMagic(const ByteSource& source) {
    unsigned char m[4];
    if (source.Read(0, m, 4) != 4) return false;
    bool little = m[0] == 'I' && m[1] == 'I' && (m[2] == 42 || m[2] == 43) && m[3] == 0;
    bool big = m[0] == 'M' && m[1] == 'M' && m[2] == 0 && (m[3] == 42 || m[3] == 43);
    return little || big;
}

// A resolution tag in dots per inch; 0 when the page gives none in a real unit.
double Dpi(TIFF* tif, ttag_t tag) {
    float value = 0;
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tif, tag, &value) || !(value > 0)) return 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_CENTIMETER) return value * 2.54;
    return unit == RESUNIT_INCH ? value : 0;
}

// Checks the current page and reads it; a QUILLCONV_ code.
int ReadPage(TIFF* tif, FaxPage& page) {
    if (TIFFIsTiled(tif)) return QUILLCONV_TIFF_TILED;
    uint16_t spp = 1, bps = 1, photometric = 0, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG,
             compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (spp > 1) return QUILLCONV_TIFF_COLOUR;
    if (bps > 1) return QUILLCONV_TIFF_GREY;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) ||
        (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK))
        return QUILLCONV_TIFF_PHOTOMETRIC;
    if (format != SAMPLEFORMAT_UINT || planar != PLANARCONFIG_CONTIG || spp != 1 || bps != 1)
        return QUILLCONV_TIFF_SAMPLE_LAYOUT;
    if (!TIFFIsCODECConfigured(compression)) return QUILLCONV_TIFF_COMPRESSION;

    uint32_t width = 0, rows = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &rows);
    if (std::find(std::begin(kFaxWidths), std::end(kFaxWidths), static_cast<int>(width)) == std::end(kFaxWidths))
        return QUILLCONV_TIFF_WIDTH;
    if (rows == 0) return QUILLCONV_TIFF_EMPTY_PAGE;
    if (rows > static_cast<uint32_t>(kMaxFaxRows)) return QUILLCONV_TIFF_PAGE_TOO_LONG;

    // A page that names no resolution is taken as a fine-resolution fax page.
    double x = Dpi(tif, TIFFTAG_XRESOLUTION), y = Dpi(tif, TIFFTAG_YRESOLUTION);
    if (x == 0) x = kFaxXDpi;
    if (y == 0) y = 196;
    if (std::abs(x - kFaxXDpi) > kFaxXDpi * 0.04) return QUILLCONV_TIFF_X_RESOLUTION;
    int yDpi = 0;
    for (int nominal : kFaxYDpi)
        if (std::abs(y - nominal) <= nominal * 0.06) yDpi = nominal;
    if (!yDpi) return QUILLCONV_TIFF_Y_RESOLUTION;

    page = FaxPage{static_cast<int>(width), static_cast<int>(rows), static_cast<int>(kFaxXDpi), yDpi, {}};
    std::size_t stride = (width + 7) / 8;
    if (static_cast<std::size_t>(TIFFScanlineSize(tif)) != stride) return QUILLCONV_TIFF_DAMAGED;
    page.bits.assign(stride * rows, 0);
    const unsigned char padMask = static_cast<unsigned char>(width % 8 ? 0xFF << (8 - width % 8) : 0xFF);
    for (uint32_t r = 0; r < rows; ++r) {
        unsigned char* row = page.bits.data() + r * stride;
        if (TIFFReadScanline(tif, row, r, 0) != 1) return QUILLCONV_TIFF_DAMAGED;
        if (photometric == PHOTOMETRIC_MINISBLACK)
            for (std::size_t i = 0; i < stride; ++i) row[i] = static_cast<unsigned char>(~row[i]);
        row[stride - 1] &= padMask;
    }
    return QUILLCONV_OK;
}

// The pages and pixels of the whole file, from its directories alone; pages that cannot be
// fax pages are refused for their own reason when they are read.
int CheckSize(TIFF* tif) {
    std::uint64_t pixels = 0;
    for (int pages = 1;; ++pages) {
        if (pages > kMaxPages) return QUILLCONV_TIFF_TOO_LARGE;
        uint32_t width = 0, rows = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &rows);
        if (width <= static_cast<uint32_t>(kFaxWidths[std::size(kFaxWidths) - 1]) && rows <= kMaxFaxRows)
            pixels += std::uint64_t(width) * rows;
        if (pixels > kMaxPixels) return QUILLCONV_TIFF_TOO_LARGE;
        if (TIFFLastDirectory(tif)) break;
        if (!TIFFReadDirectory(tif)) return QUILLCONV_TIFF_DAMAGED;
    }
    return TIFFSetDirectory(tif, 0) ? QUILLCONV_OK : QUILLCONV_TIFF_DAMAGED;
}

int Convert(ByteSource& source, int coding, Bytes& block) {
    if (coding != 1 && coding != 2) return QUILLCONV_BAD_ARGUMENT;
    if (!HasTiffMagic(source)) return QUILLCONV_TIFF_NOT_TIFF;
    TIFF* tif = OpenTiffReader(source);
    if (!tif) return QUILLCONV_TIFF_DAMAGED;
    struct Closer {
        TIFF* tif;
        ~Closer() { TIFFClose(tif); }
    } closer{tif};

    if (int rc = CheckSize(tif)) return rc;
    StartFaxBlock(coding, block);
    for (;;) {
        CodedPage coded;
        {
            FaxPage page;
            if (int rc = ReadPage(tif, page)) return rc;
            const std::size_t used = block.size() + kFaxPageHeaderSize;
            switch (CodeFaxPage(page, coding, used < kMaxBlockBytes ? kMaxBlockBytes - used : 0, coded)) {
            case PageCoding::Coded: break;
            case PageCoding::TooLarge: return QUILLCONV_TIFF_TOO_LARGE;
            case PageCoding::Failed: return QUILLCONV_TIFF_DAMAGED;
            }
        }
        AppendFaxPage(coded, block, kMaxBlockBytes);
        if (TIFFLastDirectory(tif)) break;
        if (!TIFFReadDirectory(tif)) return QUILLCONV_TIFF_DAMAGED;
    }
    return QUILLCONV_OK;
}

}  // namespace

int TiffToFaxBlock(std::span<const unsigned char> tiff, int coding, Bytes& block) {
    ByteSource source(tiff);
    return Convert(source, coding, block);
}

int TiffFileToFaxBlock(const std::string& tiffFile, int coding, Bytes& block) {
    ByteSource source(tiffFile);
    if (!source.Ok()) return QUILLCONV_INPUT_UNREADABLE;
    return Convert(source, coding, block);
}

}  // namespace quillconv
