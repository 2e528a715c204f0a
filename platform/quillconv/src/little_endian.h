// Little-endian fields of the block layouts.
#pragma once

#include <cstdint>
#include <vector>

namespace quillconv {

// Low byte first whatever the host's order: 0x1234 is appended as 34 12.
inline void Put16(std::vector<unsigned char>& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void Put32(std::vector<unsigned char>& b, std::uint32_t v) {
    Put16(b, static_cast<std::uint16_t>(v));
    Put16(b, static_cast<std::uint16_t>(v >> 16));
}
// The array bound fits a four-character literal, whose terminating zero is not appended.
inline void PutTag(std::vector<unsigned char>& b, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(tag[i]));
}
inline std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Widened before the shift, as a high half of 0x8000 or more would not fit an int.
inline std::uint32_t Get32(const unsigned char* p) { return std::uint32_t(Get16(p)) | std::uint32_t(Get16(p + 2)) << 16; }

}  // namespace quillconv
