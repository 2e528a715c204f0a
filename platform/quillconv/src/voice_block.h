// The voice block layout (see quillconv.h).
#pragma once

#include "quillconv/blocks.h"

namespace quillconv {

inline constexpr std::size_t kVoiceHeaderSize = 24;
void WriteVoiceBlock(int coding, const std::vector<std::uint8_t>& samples, Bytes& block);

}  // namespace quillconv
