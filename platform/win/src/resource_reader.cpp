// Bounds-checked reading of compiled resources.
#include "internal/resource_data.h"

#include <algorithm>

namespace win::detail {

// At or past the end this sets failed_ and yields 0 without moving, so the wider reads built on it
// need no bounds check of their own.
std::uint8_t ResourceReader::u8() {
    if (pos_ >= size_) {
        failed_ = true;
        return 0;
    }
    return data_[pos_++];
}

std::uint16_t ResourceReader::u16() {
    // The low byte comes first: bytes 34 12 give 0x1234. It is read in a statement of its own
    // because the operands of | have no fixed order.
    std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
}

std::uint32_t ResourceReader::u32() {
    std::uint32_t lo = u16();
    return lo | (static_cast<std::uint32_t>(u16()) << 16);
}

std::string_view ResourceReader::text() {
    std::size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != 0) ++pos_;
    // A text without its terminating zero is refused, and the position stays at the end.
    if (pos_ >= size_) {
        failed_ = true;
        return {};
    }
    // The view points into the resource's own bytes, so it lasts only as long as they do.
    std::string_view s(reinterpret_cast<const char*>(data_ + start), pos_ - start);
    ++pos_;
    return s;
}

std::string_view ResourceReader::textOrOrdinal(bool& isOrdinal, std::uint16_t& ordinal) {
    isOrdinal = pos_ < size_ && data_[pos_] == quill::res::kOrdinalMark;
    if (isOrdinal) {
        ++pos_;
        ordinal = u16();
        return {};
    }
    ordinal = 0;
    return text();
}

void ResourceReader::skip(std::size_t n) {
    // Comparing n with what is left, rather than adding it to pos_, cannot wrap round for a huge
    // n.
    if (n > size_ - std::min(pos_, size_)) {
        failed_ = true;
        pos_ = size_;
        return;
    }
    pos_ += n;
}

}  // namespace win::detail
