// Media files made by the tests themselves: WAVs written with libsndfile, TIFFs with libtiff,
// each in a private temporary folder.
#pragma once

#include <quillconv/blocks.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillconv::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// A tone with some noise on it, so every G.711 segment is used: frames x channels samples.
std::vector<std::int16_t> TestSound(int rate, int channels, double seconds, double hz = 440);
// Writes a WAV (format: an SF_FORMAT_ subtype, e.g. SF_FORMAT_PCM_16); false on failure.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate, int channels, int subtype);

struct TiffPage {
    int width = 1728, rows = 64;
    float xDpi = 204, yDpi = 196;
    int compression = 3;          // COMPRESSION_CCITTFAX3
    int photometric = 0;          // PHOTOMETRIC_MINISWHITE
    int samplesPerPixel = 1, bitsPerSample = 1;
    bool tiled = false;
    int rowsPerStrip = 16;
    std::vector<std::uint8_t> bits;  // rows of (width + 7) / 8 bytes as stored; made when empty
};
// A black-and-white pattern of the page's size, black = 1.
std::vector<std::uint8_t> Pattern(int width, int rows, int seed);
bool WriteTiff(const std::string& path, std::vector<TiffPage>& pages);

// A fax block read by the tests themselves, as the layout in quillconv.h gives it (not by the
// converter's own reader), and its pages decoded by libtiff's Group 3 decoder.
struct BlockPage {
    int width = 0, rows = 0, xDpi = 0, yDpi = 0;
    Bytes stream;  // the page's T.4 bit stream
};
bool ParseFaxBlock(const Bytes& block, int& coding, std::vector<BlockPage>& pages);
// The rows of the page, black = 1, decoded through a TIFF file written at the path; false when
// libtiff cannot decode the stream.
bool DecodeWithLibtiff(const BlockPage& page, int coding, const std::string& path, std::vector<std::uint8_t>& bits);
// How many EOLs in a row end the stream, each ending on a byte boundary (and followed by its
// tag bit 1 in two-dimensional coding), with only fill after the last.
int TrailingEols(const Bytes& stream, int coding);

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);

}  // namespace quillconv::test
