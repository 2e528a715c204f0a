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

enum class PageCoding { Coded, TooLarge, Failed };
// Codes the page's rows (black = 1) into at most `room` bytes, RTC included; TooLarge when
// they need more (found before the coding takes much more memory than that).
PageCoding CodeFaxPage(const FaxPage& page, int coding, std::size_t room, CodedPage& coded);

// A block is its header, then each page appended to it in turn.
void StartFaxBlock(int coding, Bytes& block);
void AppendFaxPage(const CodedPage& page, Bytes& block, std::size_t limit = SIZE_MAX);

}  // namespace quillconv
