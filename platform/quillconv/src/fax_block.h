// The fax block layout (see quillconv.h) and the T.4 coding of one page through libtiff's
// CCITT codec.
#pragma once

#include "quillconv/blocks.h"

namespace quillconv {

inline constexpr std::size_t kFaxHeaderSize = 12;
inline constexpr std::size_t kFaxPageHeaderSize = 16;
inline constexpr int kFaxWidths[] = {1728, 2048, 2432};
inline constexpr int kMaxFaxRows = 65535;

struct CodedPage {
    int width, rows, xDpi, yDpi;
    Bytes data;  // T.4 bit stream
};

// Codes the page's rows (black = 1); false when libtiff fails.
bool CodeFaxPage(const FaxPage& page, int coding, CodedPage& coded);
void WriteFaxBlock(int coding, const std::vector<CodedPage>& pages, Bytes& block);

}  // namespace quillconv
