// The media converter: WAV files into voice blocks and bilevel TIFF files into fax blocks,
// the forms in which the server's media file keeps voice and fax items. Both calls read one
// file and write one block file; the block file is complete or absent (it is written under
// a temporary name and renamed), and an earlier file of that name survives a failure.
//
// QuillconvWavToVoiceblk(wav, block, coding, gainDb, options, layout)
//   coding   1 G.711 mu-law, 2 G.711 A-law (the telephone network's coding on the server's lines)
//   gainDb   level change in whole decibels before coding, -24..24; 0 leaves the level alone
//   options  bit 31: other sample rates are converted to 8 kHz (else refused); rates no
//            telephone prompt has, below 6000 or above 192000 samples a second, are refused
//            always
//            bit 30: several channels are mixed down to one (else refused)
//            bits 16-23: longest accepted recording in minutes, 0 for no limit
//            every other bit must be 0
//   layout   1, the voice block layout below
// The designer's library passes (2, 0, 0xC0320000, 1): A-law, level unchanged, any rate and any
// number of channels, at most 50 minutes.
//
// Voice block, layout 1 (little-endian):
//   +0  4  "QVBK"          +8  4  sample rate, 8000      +16 4  sample count n
//   +4  2  layout, 1       +12 2  channels, 1            +20 4  0
//   +6  2  coding (1, 2)   +14 2  bits per sample, 8     +24 n  one G.711 byte per sample
//
// QuillconvTiff2Faxblk(tiff, block, coding)
//   coding   1 ITU-T T.4 one-dimensional (Modified Huffman), 2 T.4 two-dimensional (Modified
//            READ, K = 2 at standard and 4 at fine resolution). The library passes 1, which
//            every Group 3 fax machine accepts.
// Every page of the TIFF (bilevel, 1728, 2048 or 2432 pixels wide, at most 65535 rows, about
// 204 dpi across and 98, 196 or 391 dpi down) becomes one page of the block. A fax item holds at
// most 500 pages and 400 million pixels in all (pages x rows x width: about a hundred A4 pages
// at fine resolution), and its block at most 32 MB; a larger one is refused (43840) before the
// conversion takes more memory than about twice that and one page.
//
// Fax block, layout 1 (little-endian):
//   +0  4  "QFBK"   +4  2  layout, 1   +6  2  coding (1, 2)   +8  2  page count   +10 2  0
//   then per page: +0 2 width in pixels, +2 2 rows, +4 2 horizontal dpi, +6 2 vertical dpi,
//   +8 4 length m of the coded page, +12 4 0, +16 m the page as a T.4 bit stream: an EOL
//   before every row, filled so that every EOL ends on a byte boundary, most significant bit
//   first, black = 1, closed by six EOLs (RTC).
#pragma once

#include <cstdint>

// Results. 0 is success; the library reads 43875 and 43828-43841 as "format not supported".
enum : int {
    QUILLCONV_OK = 0,
    QUILLCONV_BAD_ARGUMENT = 43800,      // an argument outside the values above
    QUILLCONV_INPUT_UNREADABLE = 43801,  // the input file is missing or cannot be read
    QUILLCONV_OUTPUT_FAILED = 43802,     // the block file cannot be written

    // TIFF files refused, one code per reason.
    QUILLCONV_TIFF_NOT_TIFF = 43828,         // not a TIFF file
    QUILLCONV_TIFF_DAMAGED = 43829,          // a TIFF whose directory or image data cannot be read
    QUILLCONV_TIFF_COLOUR = 43830,           // more than one sample per pixel (colour)
    QUILLCONV_TIFF_GREY = 43831,             // more than one bit per sample (grey levels)
    QUILLCONV_TIFF_PHOTOMETRIC = 43832,      // pixels that are not plain black and white
    QUILLCONV_TIFF_WIDTH = 43833,            // not 1728, 2048 or 2432 pixels wide
    QUILLCONV_TIFF_COMPRESSION = 43834,      // a compression this machine cannot decode
    QUILLCONV_TIFF_TILED = 43835,            // organised in tiles, not rows
    QUILLCONV_TIFF_X_RESOLUTION = 43836,     // horizontal resolution other than about 204 dpi
    QUILLCONV_TIFF_Y_RESOLUTION = 43837,     // vertical resolution other than about 98, 196 or 391 dpi
    QUILLCONV_TIFF_EMPTY_PAGE = 43838,       // a page without rows
    QUILLCONV_TIFF_PAGE_TOO_LONG = 43839,    // a page of more than 65535 rows
    QUILLCONV_TIFF_TOO_LARGE = 43840,        // more than a fax item holds (see above)
    QUILLCONV_TIFF_SAMPLE_LAYOUT = 43841,    // samples that are not unsigned integers in one plane

    // WAV files. QuillconvWavToVoiceblk answers 43875 for every WAV it refuses; the readers of
    // quillconv/blocks.h tell the reason apart.
    QUILLCONV_WAV_UNSUPPORTED = 43875,  // not a WAV, a coding that cannot be decoded, or a rate
                                        // or channel count the options do not allow
    QUILLCONV_WAV_DAMAGED = 43876,      // its sound data is shorter than its header says
    QUILLCONV_WAV_TOO_LONG = 43877,     // longer than the options allow
    QUILLCONV_WAV_EMPTY = 43878,        // holds no sound at all
    QUILLCONV_WAV_RATE = 43879,         // a sample rate below 6000 or above 192000 a second
};

extern "C" {
int QuillconvWavToVoiceblk(const char* wavFile, const char* blockFile, int coding, int gainDb,
                           std::uint32_t options, int layout);
int QuillconvTiff2Faxblk(const char* tiffFile, const char* blockFile, int coding);
}
