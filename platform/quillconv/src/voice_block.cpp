/*
 * Lays G.711 samples behind a 24-byte header of fixed fields, parses such a block back and expands
 * its samples to 16-bit linear sound; the writer and the reader each spell out the same offsets,
 * so a change to one must be made in the other.
 */
#include "voice_block.h"

#include "little_endian.h"

#include <cstring>

namespace quillconv {

void WriteVoiceBlock(int coding, const std::vector<std::uint8_t>& samples, Bytes& block) {
    block.clear();
    block.reserve(kVoiceHeaderSize + samples.size());
    PutTag(block, "QVBK");
    Put16(block, 1);
    Put16(block, static_cast<std::uint16_t>(coding));
    Put32(block, kVoiceSampleRate);
    Put16(block, 1);
    Put16(block, 8);
    Put32(block, static_cast<std::uint32_t>(samples.size()));
    // Fills the header to kVoiceHeaderSize: 4 + 2 + 2 + 4 + 2 + 2 + 4 + 4 = 24 bytes.
    Put32(block, 0);
    block.insert(block.end(), samples.begin(), samples.end());
}

bool ReadVoiceBlock(std::span<const unsigned char> bytes, VoiceBlock& block) {
    if (bytes.size() < kVoiceHeaderSize || std::memcmp(bytes.data(), "QVBK", 4) != 0) return false;
    const unsigned char* p = bytes.data();
    int coding = Get16(p + 6);
    std::uint32_t count = Get32(p + 16);
    // The count must equal exactly what follows the header, so a cut-off block and one with extra
    // bytes both fail, and the caller's block is untouched until then.
    if (Get16(p + 4) != 1 || (coding != 1 && coding != 2) || Get16(p + 12) != 1 || Get16(p + 14) != 8 ||
        count != bytes.size() - kVoiceHeaderSize)
        return false;
    block.coding = coding;
    block.sampleRate = Get32(p + 8);
    block.samples.assign(p + kVoiceHeaderSize, p + bytes.size());
    return true;
}

std::vector<std::int16_t> DecodeVoice(const VoiceBlock& block) {
    std::vector<std::int16_t> out;
    out.reserve(block.samples.size());
    for (std::uint8_t c : block.samples) out.push_back(block.coding == 1 ? MuLawToLinear(c) : ALawToLinear(c));
    return out;
}

}  // namespace quillconv
