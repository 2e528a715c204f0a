// libFuzzer target over the converter's readers: the first byte picks WAV, TIFF, voice block
// or fax block; the rest is the input. Every outcome is a result code, never a crash.
#include <quillconv/blocks.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::span<const unsigned char> input(data + 1, size - 1);
    quillconv::Bytes out;
    switch (data[0] % 4) {
    case 0:
        quillconv::WavToVoiceBlock(input, quillconv::VoiceOptions{}, out);
        break;
    case 1:
        quillconv::TiffToFaxBlock(input, 1 + data[0] / 4 % 2, out);
        break;
    case 2: {
        quillconv::VoiceBlock block;
        if (quillconv::ReadVoiceBlock(input, block)) quillconv::DecodeVoice(block);
        break;
    }
    default: {
        std::vector<quillconv::FaxPage> pages;
        quillconv::ReadFaxBlock(input, pages);
        break;
    }
    }
    return 0;
}
