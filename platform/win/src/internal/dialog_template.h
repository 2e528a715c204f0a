// A dialog template read from its compiled bytes (layout in win/resformat.h).
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win::detail {

struct TemplateName {
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::string text;
    bool empty() const { return !isOrdinal && text.empty(); }
};

struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int id = 0;
    std::string className;
    TemplateName title;
    std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    TemplateName menu;
    TemplateName className;
    std::string caption;
    WORD pointSize = 0;  // 0: no font of its own
    WORD weight = 0;
    bool italic = false;
    std::uint8_t charset = 0;
    std::string face;
    std::vector<DialogItemTemplate> items;
};

// One control of a template made in code; visible and a child.
DialogItemTemplate MakeItem(const char* className, const char* text, int id, int x, int y, int cx, int cy, DWORD style);

// Nothing when the bytes are not a whole template.
std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size);

}  // namespace win::detail
