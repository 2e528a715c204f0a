// The converter's two calls: file in, block file out, nothing left behind on failure.
#include "quillconv.h"
#include "quillconv/blocks.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quillconv {

bool WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes) {
    std::string partial = path + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(partial.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) std::remove(partial.c_str());
    return !ec;
}

namespace {

// The library knows one answer for a WAV that cannot become a voice item; a damaged, empty or
// too long one is such a WAV too, and the user is told so rather than to check the connection.
int AsTheLibraryReadsIt(int rc) {
    return rc == QUILLCONV_WAV_DAMAGED || rc == QUILLCONV_WAV_TOO_LONG || rc == QUILLCONV_WAV_EMPTY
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
