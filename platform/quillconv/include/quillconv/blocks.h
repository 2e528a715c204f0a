// The converter's parts as C++: conversion between bytes in memory (what the file calls and
// the fuzz target use) and the readers of the two block forms, which turn a block back into
// sound samples and page bitmaps (the recorder plays from them, tests compare with them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillconv {

using Bytes = std::vector<unsigned char>;

struct VoiceOptions {
    int coding = 2;               // 1 mu-law, 2 A-law
    int gainDb = 0;
    std::uint32_t options = 0xC0320000;
    int layout = 1;
};
inline constexpr std::uint32_t kResampleAllowed = 0x80000000u;
inline constexpr std::uint32_t kMixDownAllowed = 0x40000000u;
inline constexpr std::uint32_t kVoiceSampleRate = 8000;

// A WAV file's bytes into a voice block; a QUILLCONV_ code.
int WavToVoiceBlock(std::span<const unsigned char> wav, const VoiceOptions& options, Bytes& block);
// The same from a file, streamed (a long recording need not fit in memory twice).
int WavFileToVoiceBlock(const std::string& wavFile, const VoiceOptions& options, Bytes& block);

struct VoiceBlock {
    int coding = 0;
    std::uint32_t sampleRate = 0;
    std::vector<std::uint8_t> samples;  // G.711 bytes
};
// False when the bytes are no voice block of layout 1.
bool ReadVoiceBlock(std::span<const unsigned char> bytes, VoiceBlock& block);
// The block's samples as 16-bit linear values.
std::vector<std::int16_t> DecodeVoice(const VoiceBlock& block);

// G.711, as the voice block codes it.
std::uint8_t LinearToMuLaw(std::int16_t sample);
std::uint8_t LinearToALaw(std::int16_t sample);
std::int16_t MuLawToLinear(std::uint8_t code);
std::int16_t ALawToLinear(std::uint8_t code);

// A TIFF file's bytes into a fax block; a QUILLCONV_ code.
int TiffToFaxBlock(std::span<const unsigned char> tiff, int coding, Bytes& block);
int TiffFileToFaxBlock(const std::string& tiffFile, int coding, Bytes& block);

struct FaxPage {
    int width = 0, rows = 0, xDpi = 0, yDpi = 0;
    std::vector<std::uint8_t> bits;  // rows of (width + 7) / 8 bytes, most significant bit first, black = 1
};
// Decodes every page of a fax block; false when the block is damaged.
bool ReadFaxBlock(std::span<const unsigned char> bytes, std::vector<FaxPage>& pages, int* coding = nullptr);

// Writes the bytes to the file whole or not at all; false on failure.
bool WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes);

}  // namespace quillconv
