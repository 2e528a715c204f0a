/*
 * Makes the sound and fax files the converter tests feed in, and takes apart what comes out
 * without using the converter's own readers. TestSound supplies samples for WriteWav, and
 * WriteTiff fills empty pages from Pattern; both generators have fixed seeds, so each run sees the
 * same data. On the way back, ParseFaxBlock splits a block into pages, whose streams go to
 * DecodeWithLibtiff for the pixels and to TrailingEols for the end of page. Writers and decoders
 * report failure as false and leave the assertion to the test.
 */
#include "media_files.h"

#include <sndfile.h>
#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>

namespace quillconv::test {

TempFolder::TempFolder() {
    // mkdtemp replaces the X's in place, so it needs a writable string rather than a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillconv-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
}

// Takes everything in the folder with it, so the object must live as long as its files are used.
TempFolder::~TempFolder() { std::filesystem::remove_all(dir_); }

std::vector<std::int16_t> TestSound(int rate, int channels, double seconds, double hz) {
    std::mt19937 noise(7);
    std::uniform_int_distribution<int> small(-40, 40);
    // A fraction of a frame is dropped; 0.2 seconds at 8000 Hz make 1600 frames.
    std::size_t frames = static_cast<std::size_t>(rate * seconds);
    std::vector<std::int16_t> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        // The level swells from silence to nearly full scale and back.
        double envelope = std::sin(std::numbers::pi * static_cast<double>(f) / static_cast<double>(frames));
        // The peak of 30000 plus at most 40 of noise stays under 32767, so the cast to 16 bits
        // cannot overflow. Noise is drawn anew for each channel, so stereo channels are close but
        // not identical.
        double v = 30000 * envelope * std::sin(2 * std::numbers::pi * hz * static_cast<double>(f) / rate);
        for (int c = 0; c < channels; ++c)
            out[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::lrint(v) + small(noise));
    }
    return out;
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate, int channels, int subtype) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    // Written as floats: libsndfile turns them into every coding, float ones included.
    std::vector<float> values(samples.begin(), samples.end());
    // Brings the 16-bit range to -1 up to just under 1, the full scale libsndfile expects of
    // floats: -32768 becomes -1.0.
    for (float& v : values) v /= 32768.0f;
    sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    bool ok = sf_writef_float(sf, values.data(), frames) == frames;
    // sf_close stands first so that the file is closed even after a short write.
    return sf_close(sf) == 0 && ok;
}

std::vector<std::uint8_t> Pattern(int width, int rows, int seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    std::size_t stride = static_cast<std::size_t>(width + 7) / 8;
    std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(rows), 0);
    // Text-like runs: bars of black of random length on white, different on every row.
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width;) {
            // White is at least 1, so the loop always advances. Black may be 0, and then two white
            // runs merge into a longer one.
            int white = 1 + static_cast<int>(random() % 60), black = static_cast<int>(random() % 12);
            x += white;
            // A bar that reaches the right edge is cut there. The leftmost pixel is the highest
            // bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
            for (int i = 0; i < black && x < width; ++i, ++x)
                bits[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    return bits;
}

// Pages without pixels are filled in and stay filled in the caller's vector, so a test can compare
// the converter's result with them.
bool WriteTiff(const std::string& path, std::vector<TiffPage>& pages) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    bool ok = true;
    int n = 0;
    for (TiffPage& p : pages) {
        // Bytes in a row, rounded up: 1728 pixels of one bit take 216, and of three 8-bit samples
        // 5184.
        std::size_t stride = static_cast<std::size_t>(p.width * p.samplesPerPixel * p.bitsPerSample + 7) / 8;
        if (p.bits.empty()) {
            // The seed goes up with each generated page, so pages mixed up or repeated by the
            // converter would show. Other formats get a constant fill.
            if (p.samplesPerPixel == 1 && p.bitsPerSample == 1)
                p.bits = Pattern(p.width, p.rows, ++n);
            else
                p.bits.assign(stride * static_cast<std::size_t>(p.rows), 0x5A);
        }
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.rows);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bitsPerSample);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samplesPerPixel);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.xDpi);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.yDpi);
        if (pages.size() > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Tiles are written as zeros and do not carry the page's bits, so a tiled page is of use
        // only for testing that it is refused.
        if (p.tiled) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 256);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 256);
            // The tile size follows from the tags set above, so it can be asked for only now.
            std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tif)), 0);
            for (uint32_t t = 0; ok && t < TIFFNumberOfTiles(tif); ++t)
                ok = TIFFWriteEncodedTile(tif, t, tile.data(), static_cast<tmsize_t>(tile.size())) >= 0;
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip);
            for (int r = 0; ok && r < p.rows; ++r)
                ok = TIFFWriteScanline(tif, p.bits.data() + static_cast<std::size_t>(r) * stride, static_cast<uint32_t>(r), 0) == 1;
        }
        // Ends this page and starts the next, whose tags must then be set afresh.
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

// Walks a 12-byte header and then, for each page, 16 bytes of header and its coded stream, with
// all numbers low byte first. On false, pages may hold those read so far.
bool ParseFaxBlock(const Bytes& block, int& coding, std::vector<BlockPage>& pages) {
    auto u16 = [&](std::size_t at) { return block[at] | block[at + 1] << 8; };
    auto u32 = [&](std::size_t at) { return static_cast<std::size_t>(u16(at)) | static_cast<std::size_t>(u16(at + 2)) << 16; };
    pages.clear();
    // The size is tested first, because the reads after it rely on those 12 bytes.
    if (block.size() < 12 || std::string(block.begin(), block.begin() + 4) != "QFBK" || u16(4) != 1) return false;
    coding = u16(6);
    std::size_t at = 12;
    for (int n = u16(8); n > 0; --n) {
        // The position never passes the end of the block, so this subtraction cannot wrap.
        if (block.size() - at < 16) return false;
        BlockPage page{u16(at), u16(at + 2), u16(at + 4), u16(at + 6), {}};
        std::size_t length = u32(at + 8);
        at += 16;
        // Compared with what is left instead of adding to the position, so a huge length cannot
        // overflow the sum.
        if (length > block.size() - at) return false;
        page.stream.assign(block.begin() + static_cast<long>(at), block.begin() + static_cast<long>(at + length));
        at += length;
        pages.push_back(std::move(page));
    }
    // Bytes left over after the last page make the block invalid.
    return at == block.size();
}

// Wraps the coded stream unchanged in a TIFF, then opens that file again so that libtiff decodes
// it. The file is overwritten on each call, so one path serves all pages.
bool DecodeWithLibtiff(const BlockPage& page, int coding, const std::string& path, std::vector<std::uint8_t>& bits) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    // The stream is one piece, so the whole page has to be a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.rows);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    // Tells libtiff that fill bits precede the EOLs so that they end on a byte boundary, and
    // whether rows may be coded in two dimensions.
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS | (coding == 2 ? GROUP3OPT_2DENCODING : 0));
    bool ok = TIFFWriteRawStrip(tif, 0, const_cast<std::uint8_t*>(page.stream.data()),
                                static_cast<tmsize_t>(page.stream.size())) == static_cast<tmsize_t>(page.stream.size());
    TIFFClose(tif);
    // The file was closed first, since the reader needs the finished directory.
    if (!ok || !(tif = TIFFOpen(path.c_str(), "r"))) return false;
    std::size_t stride = static_cast<std::size_t>(page.width + 7) / 8;
    bits.assign(stride * static_cast<std::size_t>(page.rows), 0);
    for (int r = 0; ok && r < page.rows; ++r)
        ok = TIFFReadScanline(tif, bits.data() + static_cast<std::size_t>(r) * stride, static_cast<uint32_t>(r), 0) == 1;
    TIFFClose(tif);
    return ok;
}

// Counts EOLs backwards from the end and stops at the first thing that is not one. With coding 1
// the bytes 00 01 00 01 give 2: each 1 ends a byte and has 15 zeros before it.
int TrailingEols(const Bytes& stream, int coding) {
    std::vector<int> bits;
    for (std::uint8_t b : stream)
        for (int i = 7; i >= 0; --i) bits.push_back(b >> i & 1);
    long i = static_cast<long>(bits.size()) - 1;
    while (i >= 0 && bits[static_cast<std::size_t>(i)] == 0) --i;  // fill after the last one
    // Positions before the start read as 0, so the scan ends there without a separate check.
    auto bit = [&](long at) { return at >= 0 && bits[static_cast<std::size_t>(at)] == 1; };
    int count = 0;
    for (;;) {
        long at = i;
        // With two-dimensional coding a tag bit follows each EOL, so it is stepped over first; it
        // must be 1, as it is throughout an RTC.
        if (coding == 2 && !bit(at--)) break;           // the tag bit
        if (!bit(at) || (at + 1) % 8 != 0) break;        // the EOL's 1, ending a byte
        long zeros = 0;
        for (--at; at >= 0 && !bit(at); --at) ++zeros;  // its eleven zeros and any fill
        if (zeros < 11) break;
        ++count;
        // The zeros stopped at the last bit of whatever came before, which is where the next EOL
        // back would end.
        i = at;
    }
    return count;
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& bytes) {
    // Existing content is dropped, so empty bytes leave an empty file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillconv::test
