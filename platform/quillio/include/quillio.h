// quillio: buffers that read fixed-width values and texts, and a buffer over an open file.
// Words and longs are little-endian in the byte stream; texts end with a zero byte.
#pragma once

#include <cstdint>
#include <cstdio>

class Buffer {
public:
    virtual ~Buffer() = default;

    // Each answers nonzero when the whole value was read.
    int read_byte(std::uint8_t& value);
    int read_word(std::uint16_t& value);
    int read_long(std::uint32_t& value);
    // A zero-terminated text; the buffer allocates it with new[] and the caller owns it.
    // Fails (and hands nothing over) at the end of the data before the terminator, or when
    // the text runs longer than maxLength characters (damaged data).
    int read_string(char*& text, std::size_t maxLength = StringCap);
    static constexpr std::size_t StringCap = 65535;

    // Raw bytes: nonzero when all n bytes were read.
    virtual int read(void* buffer, std::size_t n) = 0;
};

// A buffer over a file opened with "rb" or "w+b". fp is null when the open failed; the
// destructor closes the file.
class FileBuffer : public Buffer {
public:
    FileBuffer(const char* path, const char* mode);
    ~FileBuffer() override;
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    int read(void* buffer, std::size_t n) override;
    // Back to the first byte when offset is 0; nonzero on success.
    int seek(long offset);

    std::FILE* fp = nullptr;
};

// The end mark of a binary program file: a word read as 0xFFFF.
constexpr std::uint16_t BufferEndMark = 0xFFFF;

#include "print_state.h"
