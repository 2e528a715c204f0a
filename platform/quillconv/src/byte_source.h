// Random access to the bytes of an input, whether a file or memory: what the WAV chunk walk
// and the readers of libsndfile and libtiff need.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace quillconv {

class ByteSource {
public:
    explicit ByteSource(std::span<const unsigned char> bytes) : bytes_(bytes), size_(bytes.size()) {}
    // Opens the file for reading; Ok() is false when it cannot be.
    explicit ByteSource(const std::string& path);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    bool Ok() const { return file_ || !isFile_; }
    std::uint64_t Size() const { return size_; }
    // Bytes from the offset; fewer at the end.
    std::size_t Read(std::uint64_t offset, void* into, std::size_t count) const;

private:
    std::span<const unsigned char> bytes_;
    std::FILE* file_ = nullptr;
    bool isFile_ = false;
    std::uint64_t size_ = 0;
};

}  // namespace quillconv
