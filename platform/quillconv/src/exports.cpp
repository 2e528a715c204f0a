// The converter's two calls: file in, block file out, nothing left behind on failure.
#include "quillconv.h"
#include "quillconv/blocks.h"

#include <quillio/temp_files.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quillconv {

namespace {

// "<block>.part<digits>": a partial file of that block, named by the process that wrote it.
bool IsPartOf(const std::string& name, const std::string& block) {
    const std::string stem = block + ".part";
    return name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool WriteAll(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes) {
    const std::filesystem::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    // A conversion killed part-way leaves its partial file, which can be hundreds of MB: it
    // goes now, unless its writer still runs (it holds the partial file's lock).
    quillio::RemoveStaleTemporaries(folder, [&](const std::string& name) {
        return IsPartOf(name, target.filename().string());
    });
    // The block takes the mode of the file it replaces, so a private temporary stays private;
    // a new file gets the usual mode.
    struct stat old;
    const bool replaces = ::stat(path.c_str(), &old) == 0;
    const std::string partial = path + ".part" + std::to_string(::getpid());
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd < 0) return false;
    if (!quillio::LockAsWriter(fd, partial)) {
        ::close(fd);  // another process's clean-up took it and removes it
        return false;
    }
    bool ok = (!replaces || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, bytes) &&
              ::rename(partial.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(partial.c_str());
    ::close(fd);
    return ok;
}

namespace {

// The library knows one answer for a WAV that cannot become a voice item; a damaged, empty or
// too long one, or one at a rate no prompt has, is such a WAV too, and the user is told so rather than to check the connection.
int AsTheLibraryReadsIt(int rc) {
    return rc == QUILLCONV_WAV_DAMAGED || rc == QUILLCONV_WAV_TOO_LONG || rc == QUILLCONV_WAV_EMPTY ||
                   rc == QUILLCONV_WAV_RATE
               ? QUILLCONV_WAV_UNSUPPORTED
               : rc;
}

int Finish(int rc, const char* blockFile, const Bytes& block) {
    if (rc) return rc;
    return WriteFileAtomically(blockFile, block) ? QUILLCONV_OK : QUILLCONV_OUTPUT_FAILED;
}

}  // namespace

}  // namespace quillconv

using namespace quillconv;

extern "C" int QuillconvWavToVoiceblk(const char* wavFile, const char* blockFile, int coding, int gainDb,
                                      std::uint32_t options, int layout) {
    if (!wavFile || !*wavFile || !blockFile || !*blockFile) return QUILLCONV_BAD_ARGUMENT;
    Bytes block;
    int rc = WavFileToVoiceBlock(wavFile, VoiceOptions{coding, gainDb, options, layout}, block);
    return Finish(AsTheLibraryReadsIt(rc), blockFile, block);
}

extern "C" int QuillconvTiff2Faxblk(const char* tiffFile, const char* blockFile, int coding) {
    if (!tiffFile || !*tiffFile || !blockFile || !*blockFile) return QUILLCONV_BAD_ARGUMENT;
    Bytes block;
    int rc = TiffFileToFaxBlock(tiffFile, coding, block);
    return Finish(rc, blockFile, block);
}
