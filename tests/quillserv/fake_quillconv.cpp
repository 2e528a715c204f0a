// Stands in for the media converter, which is not installed here: it answers the code named by
// QUILLCONV_FAKE_RC and, on 0, writes the input file unchanged as the block file. Only the
// media tests load it, through their library path.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {
int Convert(const char* in, const char* out) {
    const char* rc = std::getenv("QUILLCONV_FAKE_RC");
    int code = rc ? std::atoi(rc) : 0;
    if (code != 0) return code;
    std::error_code error;
    std::filesystem::copy_file(in, out, std::filesystem::copy_options::overwrite_existing, error);
    return error ? 1 : 0;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int QuillconvWavToVoiceblk(const char* wav, const char* out, int, int,
                                                                            std::uint32_t, int) {
    return Convert(wav, out);
}

extern "C" __attribute__((visibility("default"))) int QuillconvTiff2Faxblk(const char* tiff, const char* out, int) {
    return Convert(tiff, out);
}
