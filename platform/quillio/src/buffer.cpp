/*
 * Builds words, longs and texts from the single virtual read, so a new kind of buffer need only
 * supply that.
 */
#include "quillio.h"

#include <string>

int Buffer::read_byte(std::uint8_t& value) { return read(&value, 1); }

int Buffer::read_word(std::uint16_t& value)
{
    std::uint8_t b[2];
    if (!read(b, 2))
        return 0;
    // The low byte comes first: 0x34, 0x12 gives 0x1234 on any machine.
    value = std::uint16_t(b[0] | (b[1] << 8));
    return 1;
}

int Buffer::read_long(std::uint32_t& value)
{
    std::uint8_t b[4];
    if (!read(b, 4))
        return 0;
    // Widened before shifting, since a top byte of 0x80 or more would overflow a signed int.
    value = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
            (std::uint32_t(b[3]) << 24);
    return 1;
}

int Buffer::read_string(char*& text, std::size_t maxLength)
{
    // Collected here first, so a failure leaves the caller's pointer untouched.
    std::string s;
    for (;;) {
        char c;
        if (!read(&c, 1))
            return 0;
        if (c == '\0')
            break;
        // Tested after the terminator, so a text of exactly maxLength characters still passes.
        if (s.size() >= maxLength)
            return 0;
        s.push_back(c);
    }
    text = new char[s.size() + 1];
    s.copy(text, s.size());
    text[s.size()] = '\0';
    return 1;
}

FileBuffer::FileBuffer(const char* path, const char* mode) : fp(std::fopen(path, mode)) {}

FileBuffer::~FileBuffer()
{
    if (fp)
        std::fclose(fp);
}

int FileBuffer::read(void* buffer, std::size_t n)
{
    return fp && std::fread(buffer, 1, n, fp) == n;
}

int FileBuffer::seek(long offset) { return fp && std::fseek(fp, offset, SEEK_SET) == 0; }
