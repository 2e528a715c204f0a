/*
 * Turns dialog templates into structs that own their strings. ParseDialogTemplate walks the bytes
 * strictly in order, header first and then as many items as the header's count promises, with
 * ReadName handling fields that hold either text or an ordinal. MakeItem builds a single item
 * directly from arguments, without any bytes.
 */
#include "internal/dialog_template.h"

#include "internal/resource_data.h"

namespace win::detail {

namespace {

TemplateName ReadName(ResourceReader& r) {
    TemplateName n;
    n.text = std::string(r.textOrOrdinal(n.isOrdinal, n.ordinal));
    return n;
}

}  // namespace

DialogItemTemplate MakeItem(const char* className, const char* text, int id, int x, int y, int cx, int cy, DWORD style) {
    DialogItemTemplate item;
    // Both bits are forced on, whatever style the caller passes, as DialogBytes::item does too.
    item.style = style | 0x40000000 /* WS_CHILD */ | 0x10000000 /* WS_VISIBLE */;
    item.x = static_cast<short>(x), item.y = static_cast<short>(y);
    item.cx = static_cast<short>(cx), item.cy = static_cast<short>(cy);
    item.id = id;
    item.className = className;
    item.title.text = text ? text : "";
    return item;
}

std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size) {
    if (!data) return std::nullopt;
    ResourceReader r(static_cast<const unsigned char*>(data), size);
    DialogTemplate t;
    t.style = r.u32();
    t.exStyle = r.u32();
    std::uint16_t count = r.u16();
    t.x = r.s16();
    t.y = r.s16();
    t.cx = r.s16();
    t.cy = r.s16();
    t.menu = ReadName(r);
    t.className = ReadName(r);
    t.caption = std::string(r.text());
    t.pointSize = r.u16();
    t.weight = r.u16();
    t.italic = r.u8() != 0;
    t.charset = r.u8();
    t.face = std::string(r.text());
    // The count comes from the data and can reach 65535, so a failed reader ends the loop early.
    for (std::uint16_t i = 0; i < count && !r.failed(); ++i) {
        DialogItemTemplate item;
        item.style = r.u32();
        item.exStyle = r.u32();
        item.x = r.s16();
        item.y = r.s16();
        item.cx = r.s16();
        item.cy = r.s16();
        item.id = static_cast<std::int32_t>(r.u32());
        item.className = std::string(r.text());
        item.title = ReadName(r);
        std::uint16_t extra = r.u16();
        for (std::uint16_t k = 0; k < extra; ++k) item.creationData.push_back(r.u8());
        t.items.push_back(std::move(item));
    }
    // One failed read discards the whole template, so callers get either every promised item or
    // nullopt.
    if (r.failed()) return std::nullopt;
    return t;
}

}  // namespace win::detail
