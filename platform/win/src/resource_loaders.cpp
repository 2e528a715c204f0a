// Menus, accelerator tables, bitmaps, image lists and dialogs made from a module's
// compiled resources.
#include "internal/dialog_impl.h"
#include "internal/gdi_impl.h"
#include "internal/resource_data.h"

#include "windows.h"

#include <QImage>

namespace win::detail {

namespace {

// Reads one level of menu items into menu; false when the data is damaged.
bool ReadMenuItems(ResourceReader& r, HMENU menu, int depth) {
    // LoadMenu starts at 0, so nesting beyond 16 is treated as damage; this bounds the recursion
    // whatever the data says.
    if (depth > 16) return false;
    for (;;) {
        std::uint16_t flags = r.u16();
        bool popup = flags & quill::res::kMenuPopup;
        // Popup records carry no id: their text follows the flags directly, and reading an id
        // would shift everything after it.
        std::uint16_t id = popup ? 0 : r.u16();
        std::string text(r.text());
        if (r.failed()) return false;
        // Keeps only the state bits passed on to AppendMenu; markers such as kMenuEnd describe the
        // record, not the item.
        UINT state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
        if (popup) {
            HMENU sub = CreatePopupMenu();
            if (!ReadMenuItems(r, sub, depth + 1)) {
                // sub is not attached to menu yet, so the caller's cleanup could not reach it.
                DestroyMenu(sub);
                return false;
            }
            AppendMenu(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), text.c_str());
        } else if (flags & quill::res::kMenuSeparator) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(menu, MF_STRING | state, id, text.c_str());
        }
        // Tested after the item is added, because the flag sits on the last item of a level. For a
        // popup, its children have already been consumed by the recursion.
        if (flags & quill::res::kMenuEnd) return true;
    }
}

// The row length of a DIB's colour table entries after its header.
std::size_t ColorTableBytes(const unsigned char* dib, std::size_t size) {
    // Walks the header by offset: the bit count is at 10 in the core header, and at 14 in the
    // later ones, followed by the compression at 16 and the colour count at 32.
    ResourceReader r(dib, size);
    std::uint32_t headerSize = r.u32();
    if (headerSize == 12) {  // the old core header: 3-byte entries
        r.skip(6);
        std::uint16_t bits = r.u16();
        return bits <= 8 ? (std::size_t(1) << bits) * 3 : 0;
    }
    r.skip(10);
    std::uint16_t bits = r.u16();
    std::uint32_t compression = r.u32();
    r.skip(12);
    std::uint32_t used = r.u32();
    // An explicit colour count wins. With zero, up to 8 bits means a full table: 8 bits gives 256
    // entries, or 1024 bytes. Deeper images have none.
    std::size_t entries = used ? used : (bits <= 8 ? (std::size_t(1) << bits) : 0);
    // With BI_BITFIELDS, a 40-byte header is followed by three 4-byte colour masks, which also
    // push the pixels back.
    std::size_t masks = (compression == 3 && headerSize == 40) ? 12 : 0;
    return entries * 4 + masks;
}

}  // namespace

}  // namespace win::detail

using namespace win::detail;

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    ResourceBytes b = FindResourceBytes(instance, name, RT_MENU);
    if (!b) return nullptr;
    ResourceReader r(b.data, b.size);
    // Two 16-bit header words come before the first item and must be consumed to reach it.
    r.u16();
    r.u16();
    HMENU menu = CreateMenu();
    if (!ReadMenuItems(r, menu, 0)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

// Reads records of four 16-bit words until one carries the end flag or the data runs out. A
// truncated record discards the whole table, and an empty table gives null.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    ResourceBytes b = FindResourceBytes(instance, name, RT_ACCELERATOR);
    if (!b) return nullptr;
    ResourceReader r(b.data, b.size);
    std::vector<ACCEL> entries;
    while (!r.atEnd()) {
        std::uint16_t flags = r.u16();
        ACCEL a{};
        // The end flag belongs to the resource format, so it is removed before the entry is handed
        // on.
        a.fVirt = static_cast<BYTE>(flags & ~quill::res::kAccelEnd);
        a.key = r.u16();
        a.cmd = r.u16();
        // The fourth word is unused but must be read to land on the next record.
        r.u16();
        if (r.failed()) return nullptr;
        entries.push_back(a);
        if (flags & quill::res::kAccelEnd) break;
    }
    return entries.empty() ? nullptr : CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    ResourceBytes b = FindResourceBytes(instance, name, RT_BITMAP);
    // 12 bytes is the size of the smallest header, the core one, so the header size can be read
    // below.
    if (!b || b.size < 12) return nullptr;
    // The resource is a ".bmp" without its file header: put one back for the reader.
    std::uint32_t headerSize = b.data[0] | (b.data[1] << 8) | (b.data[2] << 16) | (std::uint32_t(b.data[3]) << 24);
    // Where the pixels start, counted from the rebuilt 14-byte file header. For a 40-byte header
    // with 256 colours that is 14 + 40 + 1024 = 1078.
    std::size_t offset = 14 + headerSize + ColorTableBytes(b.data, b.size);
    std::size_t total = 14 + b.size;
    QByteArray file;
    file.reserve(static_cast<qsizetype>(total));
    // Appends the low byte first, as BMP files store their numbers, whatever the host's byte
    // order.
    auto put32 = [&file](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    file.append("BM");
    put32(static_cast<std::uint32_t>(total));
    put32(0);
    put32(static_cast<std::uint32_t>(offset));
    file.append(reinterpret_cast<const char*>(b.data), static_cast<qsizetype>(b.size));
    QImage image;
    if (!image.loadFromData(file, "BMP")) return nullptr;
    auto* o = new GdiObject;
    o->type = OBJ_BITMAP;
    // Records whether the source was monochrome before the conversion below makes every image
    // RGB32.
    o->bitsPixel = image.depth() == 1 ? 1 : 32;
    o->image = image.convertToFormat(QImage::Format_RGB32);
    return NewObject(o);
}

// Each image is cx wide and as tall as the bitmap. Any mask other than CLR_NONE is the transparent
// colour, and the list is then created with ILC_MASK to match.
HIMAGELIST ImageList_LoadBitmap(HINSTANCE instance, LPCSTR bitmap, int cx, int grow, COLORREF mask) {
    HBITMAP b = LoadBitmap(instance, bitmap);
    if (!b) return nullptr;
    BITMAP info{};
    GetObject(b, sizeof info, &info);
    HIMAGELIST list = ImageList_Create(cx, info.bmHeight, ILC_COLOR24 | (mask != CLR_NONE ? ILC_MASK : 0), 0, grow);
    if (mask != CLR_NONE) ImageList_AddMasked(list, b, mask);
    else ImageList_Add(list, b, nullptr);
    // The bitmap was loaded only to fill the list, so it is released here and the caller owns just
    // the list.
    DeleteObject(b);
    return list;
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
    ResourceBytes b = FindResourceBytes(instance, name, RT_DIALOG);
    auto t = b ? ParseDialogTemplate(b.data, b.size) : std::nullopt;
    return t ? CreateDialogFromTemplate(instance, *t, owner, proc, init) : nullptr;
}

// Returns -1 when the resource is missing, cannot be parsed or yields no window; otherwise the
// result comes from RunModal.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
    ResourceBytes b = FindResourceBytes(instance, name, RT_DIALOG);
    auto t = b ? ParseDialogTemplate(b.data, b.size) : std::nullopt;
    if (!t) return -1;
    // Cleared in the parsed template before creation, so its style no longer asks for a window
    // that is visible before RunModal takes over. CreateDialogParam leaves the style alone.
    t->style &= ~WS_VISIBLE;
    HWND dialog = CreateDialogFromTemplate(instance, *t, owner, proc, init);
    return dialog ? RunModal(dialog, owner) : -1;
}
