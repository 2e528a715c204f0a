// The compiled resources of a module, for the layer's own loaders (menus, dialogs, ...).
#pragma once

#include "win/resource.h"

#include <win/resformat.h>

#include <cstddef>
#include <string_view>

namespace win::detail {

struct ResourceBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

// The resource of that type and name in the module (null: the program), or empty.
ResourceBytes FindResourceBytes(HMODULE module, LPCSTR name, LPCSTR type);

// Little-endian reader over resource bytes that never reads past the end: a read beyond
// it gives 0 and marks the reader failed.
class ResourceReader {
public:
    ResourceReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::string_view text();
    // A text, or 0xFF and an ordinal; isOrdinal tells which.
    std::string_view textOrOrdinal(bool& isOrdinal, std::uint16_t& ordinal);
    void skip(std::size_t n);
    bool failed() const { return failed_; }
    bool atEnd() const { return pos_ >= size_; }
    std::size_t position() const { return pos_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace win::detail
