// G.711 companding (ITU-T G.711): 16-bit linear samples to 8-bit codes and back, by segment.
#include "quillconv/blocks.h"

namespace quillconv {

namespace {

// The segment whose upper end is the first not below the value; 8 when above all of them.
int Segment(int value, const int (&ends)[8]) {
    for (int i = 0; i < 8; ++i)
        if (value <= ends[i]) return i;
    return 8;
}

constexpr int kALawEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr int kMuLawEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
constexpr int kMuLawBias = 0x84;
constexpr int kMuLawClip = 8159;

}  // namespace

std::uint8_t LinearToALaw(std::int16_t sample) {
    int value = sample >> 3;  // A-law works on 13 bits
    int mask = 0xD5;
    if (value < 0) {
        mask = 0x55;
        value = -value - 1;
    }
    int seg = Segment(value, kALawEnds);
    if (seg >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    int code = seg << 4;
    code |= seg < 2 ? (value >> 1) & 0x0F : (value >> seg) & 0x0F;
    return static_cast<std::uint8_t>(code ^ mask);
}

std::int16_t ALawToLinear(std::uint8_t code) {
    int a = code ^ 0x55;
    int t = (a & 0x0F) << 4;
    int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else if (seg == 1)
        t += 0x108;
    else
        t = (t + 0x108) << (seg - 1);
    return static_cast<std::int16_t>((a & 0x80) ? t : -t);
}

std::uint8_t LinearToMuLaw(std::int16_t sample) {
    int value = sample >> 2;  // mu-law works on 14 bits
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > kMuLawClip) value = kMuLawClip;
    value += kMuLawBias >> 2;
    int seg = Segment(value, kMuLawEnds);
    if (seg >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    int code = (seg << 4) | ((value >> (seg + 1)) & 0x0F);
    return static_cast<std::uint8_t>(code ^ mask);
}

std::int16_t MuLawToLinear(std::uint8_t code) {
    int u = ~code & 0xFF;
    int t = ((u & 0x0F) << 3) + kMuLawBias;
    t <<= (u & 0x70) >> 4;
    return static_cast<std::int16_t>((u & 0x80) ? kMuLawBias - t : t - kMuLawBias);
}

}  // namespace quillconv
