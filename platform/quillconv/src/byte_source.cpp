/*
 * Serves reads at any offset from a regular file or from memory, clamped to the size taken at
 * construction, so a read past the end comes back short or as 0.
 */
#include "byte_source.h"

#include <cstring>
#include <sys/stat.h>

namespace quillconv {

ByteSource::ByteSource(const std::string& path) : isFile_(true) {
    file_ = std::fopen(path.c_str(), "rb");
    struct stat st{};
    if (file_ && (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (file_) size_ = static_cast<std::uint64_t>(st.st_size);
}

ByteSource::~ByteSource() {
    if (file_) std::fclose(file_);
}

std::size_t ByteSource::Read(std::uint64_t offset, void* into, std::size_t count) const {
    if (offset >= size_) return 0;
    // After the check above, size_ - offset cannot wrap, whereas offset + count could.
    if (count > size_ - offset) count = static_cast<std::size_t>(size_ - offset);
    if (!isFile_) {
        std::memcpy(into, bytes_.data() + offset, count);
        return count;
    }
    if (!file_ || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    return std::fread(into, 1, count, file_);
}

}  // namespace quillconv
