/*
 * Packs a dialog template into bytes, low byte first, in the same field order that
 * ParseDialogTemplate reads. The constructor writes the styles and keeps the caption and size,
 * chained item() calls append controls to a buffer of their own, and get() joins the parts. The
 * join waits until then because the item count stands ahead of the items.
 */
#include "win/dialog_bytes.h"

#include "win/messages.h"

namespace win {

namespace {
void put16(std::vector<unsigned char>& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(b, static_cast<std::uint16_t>(v >> 16));
}
void putText(std::vector<unsigned char>& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
}  // namespace

DialogBytes::DialogBytes(const char* caption, short cx, short cy) {
    put32(head_, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT);
    put32(head_, 0);
    caption_ = caption;
    cx_ = cx, cy_ = cy;
}

DialogBytes& DialogBytes::item(const char* className, const char* text, int id, short x,
                               short y, short cx, short cy, DWORD style) {
    put32(items_, style | WS_CHILD | WS_VISIBLE);
    put32(items_, 0);
    for (short v : {x, y, cx, cy}) put16(items_, static_cast<std::uint16_t>(v));
    put32(items_, static_cast<std::uint32_t>(id));
    putText(items_, className);
    putText(items_, text ? text : "");
    put16(items_, 0);  // no creation data
    ++count_;
    return *this;
}

// Rebuilds whole_ from scratch, so items may still be added between calls. The pointer aims into
// whole_ and goes stale at the next get() or when this object is destroyed.
LPCDLGTEMPLATE DialogBytes::get() {
    whole_ = head_;
    put16(whole_, count_);
    for (short v : {short(0), short(0), cx_, cy_}) put16(whole_, static_cast<std::uint16_t>(v));
    putText(whole_, "");  // no menu
    putText(whole_, "");  // the standard dialog class
    putText(whole_, caption_);
    // DS_SETFONT in the style announces these font fields: point size, weight, then one byte each
    // for italic and charset.
    put16(whole_, 8);
    put16(whole_, 400);
    whole_.push_back(0);
    whole_.push_back(0);
    putText(whole_, "");
    whole_.insert(whole_.end(), items_.begin(), items_.end());
    return reinterpret_cast<LPCDLGTEMPLATE>(whole_.data());
}

}  // namespace win
