// Layout of compiled resources: written by the resource compiler (tools/rc), read by the
// window layer. Every multi-byte value is little-endian; texts are UTF-8 and end with a
// zero byte. A "name or ordinal" is either such a text or the byte 0xFF followed by a
// 16-bit ordinal (0xFF never starts a UTF-8 text).
//
//   string    one resource per string, numbered by the string id: the text's bytes, no zero.
//   menu      WORD 0, WORD 0, then items in order: WORD flags; WORD id unless kMenuPopup;
//             text. A popup's items follow it; the last item of every level has kMenuEnd.
//   accel     8-byte entries: WORD flags, WORD key, WORD command, WORD 0; the last has kAccelEnd.
//   dialog    DWORD style, DWORD ex-style, WORD item count, SHORT x, y, cx, cy (dialog units),
//             menu (name or ordinal), class (name or ordinal), caption (text),
//             WORD point size (0: no font), WORD weight, BYTE italic, BYTE charset, face (text);
//             then per item: DWORD style, DWORD ex-style, SHORT x, y, cx, cy, DWORD id (signed),
//             class (text), title (name or ordinal), WORD count of creation bytes, the bytes.
//   rcdata    the words exactly as written.
//   bitmap    a device-independent bitmap: the ".bmp" file without its 14-byte file header.
//   icon      the whole ".ico" file, stored as the icon group.
#pragma once

#include <cstdint>

namespace quill::res {

// Numeric resource types.
inline constexpr std::uint16_t kTypeCursor = 1;
inline constexpr std::uint16_t kTypeBitmap = 2;
inline constexpr std::uint16_t kTypeIcon = 3;
inline constexpr std::uint16_t kTypeMenu = 4;
inline constexpr std::uint16_t kTypeDialog = 5;
inline constexpr std::uint16_t kTypeString = 6;
inline constexpr std::uint16_t kTypeAccelerator = 9;
inline constexpr std::uint16_t kTypeRcData = 10;
inline constexpr std::uint16_t kTypeGroupIcon = 14;

// Menu item flags.
inline constexpr std::uint16_t kMenuGrayed = 0x0001;
inline constexpr std::uint16_t kMenuInactive = 0x0002;
inline constexpr std::uint16_t kMenuChecked = 0x0008;
inline constexpr std::uint16_t kMenuPopup = 0x0010;
inline constexpr std::uint16_t kMenuBarBreak = 0x0020;
inline constexpr std::uint16_t kMenuBreak = 0x0040;
inline constexpr std::uint16_t kMenuEnd = 0x0080;
inline constexpr std::uint16_t kMenuSeparator = 0x0800;
inline constexpr std::uint16_t kMenuHelp = 0x4000;

// Accelerator flags.
inline constexpr std::uint16_t kAccelVirtKey = 0x01;
inline constexpr std::uint16_t kAccelNoInvert = 0x02;
inline constexpr std::uint16_t kAccelShift = 0x04;
inline constexpr std::uint16_t kAccelControl = 0x08;
inline constexpr std::uint16_t kAccelAlt = 0x10;
inline constexpr std::uint16_t kAccelEnd = 0x80;

inline constexpr std::uint8_t kOrdinalMark = 0xFF;

// One compiled resource. A numbered type or name has a null text; names are upper case.
struct Entry {
    std::uint16_t typeId;
    std::uint16_t nameId;
    const char* typeName;
    const char* name;
    const unsigned char* data;
    std::uint32_t size;
};

struct Table {
    std::uint32_t version;
    std::uint32_t count;
    const Entry* entries;
};

inline constexpr std::uint32_t kTableVersion = 1;

// Every module with resources exports its table under this name.
inline constexpr const char* kTableSymbol = "quill_resource_table";

}  // namespace quill::res
