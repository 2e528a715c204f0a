// Image lists: equal cells cut from bitmap strips, each kept with its mask as transparency.
#include "internal/gdi_impl.h"
#include "internal/image_list.h"

#include "windows.h"

#include <QPainter>

#include <memory>
#include <set>


namespace win::detail {

namespace {

// A cell's place in images is the index callers use. A background of CLR_NONE means that drawing
// fills nothing behind a cell.
struct ImageList {
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF background = CLR_NONE;
    std::vector<QImage> images;  // ARGB32, cx by cy
};

std::set<ImageList*>& Lists() {
    static std::set<ImageList*> lists;
    return lists;
}

// Only the address is compared, so a null or destroyed list is recognised without being read.
ImageList* Find(HIMAGELIST h) {
    auto* l = reinterpret_cast<ImageList*>(h);
    return Lists().count(l) ? l : nullptr;
}

// Gives a null image for a null handle or one that is no bitmap; ImageList_Add relies on this to
// tell that there is no mask.
QImage BitmapImage(HBITMAP bitmap) {
    GdiObject* o = bitmap ? FindObject(bitmap, OBJ_BITMAP) : nullptr;
    return o ? o->image.convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Cuts a strip into cells; where keep says no, the pixel becomes transparent.
template <class Keep>
int AddStrip(ImageList& l, const QImage& strip, Keep keep) {
    // The width test also guards the division below.
    if (strip.isNull() || l.cx <= 0) return -1;
    int first = static_cast<int>(l.images.size());
    // Only whole cells count: a strip 50 wide with cells of 16 gives 3, and its last 2 columns are
    // dropped. A strip 10 wide still gives one cell, its other 6 columns transparent.
    int cells = std::max(1, strip.width() / l.cx);
    for (int c = 0; c < cells; ++c) {
        QImage cell(l.cx, l.cy, QImage::Format_ARGB32);
        // What the strip does not cover, or keep refuses, stays transparent. Pixels that are
        // copied get alpha 255 whatever alpha the strip had, so a cell cut here has no partial
        // transparency.
        cell.fill(Qt::transparent);
        for (int y = 0; y < std::min(l.cy, strip.height()); ++y)
            for (int x = 0; x < l.cx && c * l.cx + x < strip.width(); ++x)
                if (keep(c * l.cx + x, y)) cell.setPixel(x, y, strip.pixel(c * l.cx + x, y) | 0xFF000000u);
        l.images.push_back(cell);
    }
    // The index of the first new cell; the others follow it in strip order.
    return first;
}

}  // namespace

QImage ImageListImage(HIMAGELIST list, int index) {
    ImageList* l = Find(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return {};
    return l->images[index];
}

QSize ImageListCellSize(HIMAGELIST list) {
    ImageList* l = Find(list);
    return l ? QSize(l->cx, l->cy) : QSize();
}

// Unlike AddStrip, this takes the whole image as one cell: it is stretched to the cell size
// without keeping its proportions, and its own alpha survives.
int AddImageToList(HIMAGELIST list, const QImage& image) {
    ImageList* l = Find(list);
    if (!l || image.isNull()) return -1;
    l->images.push_back(image.convertToFormat(QImage::Format_ARGB32).scaled(l->cx, l->cy));
    return static_cast<int>(l->images.size()) - 1;
}

}  // namespace win::detail

using namespace win::detail;

// The last two arguments are ignored, as the vector grows when cells are added.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0) return nullptr;
    auto* l = new ImageList;
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    Lists().insert(l);
    return reinterpret_cast<HIMAGELIST>(l);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    ImageList* l = Find(list);
    if (!l) return FALSE;
    Lists().erase(l);
    delete l;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    ImageList* l = Find(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    ImageList* l = Find(list);
    if (!l) return -1;
    QImage strip = BitmapImage(image);
    QImage m = BitmapImage(mask);
    // Without a mask, or in a list made without ILC_MASK, every pixel of the strip is kept.
    if (m.isNull() || !(l->flags & ILC_MASK)) return AddStrip(*l, strip, [](int, int) { return true; });
    // A set (white) mask pixel is transparent.
    return AddStrip(*l, strip, [&m](int x, int y) {
        // The mask may be smaller than the strip, so the bounds are tested before the pixel is
        // read; strip pixels beyond the mask are kept.
        return x >= m.width() || y >= m.height() || qGray(m.pixel(x, y)) < 128;
    });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) {
    ImageList* l = Find(list);
    if (!l) return -1;
    QImage strip = BitmapImage(image);
    // COLORREF holds red in its low byte and QRgb holds blue there, so the colour is rebuilt: red
    // 0x0000FF becomes 0xFF0000 in the 24 bits compared below.
    QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    return AddStrip(*l, strip, [&](int x, int y) { return (strip.pixel(x, y) & 0xFFFFFF) != (key & 0xFFFFFF); });
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    ImageList* l = Find(list);
    if (!l) return FALSE;
    // Index -1 empties the list, but its handle stays valid.
    if (index == -1) {
        l->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    // Later cells move down by one: after index 1 is removed, the old cell 2 is cell 1.
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
    ImageList* l = Find(list);
    DC* dc = FindDC(hdc);
    if (!l || !dc || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    const QImage& img = l->images[index];
    QPoint at = ToDevice(dc->s, x, y);
    bool opaque = !(style & ILD_TRANSPARENT) && l->background != CLR_NONE;
    DrawOnSurface(
        *dc,
        [&](QPainter& p) {
            // Draws the mask in place of the picture, in the sense ImageList_Add reads it: black
            // where the cell has any alpha, white where it is transparent. The background colour
            // is not used.
            if (style & ILD_MASK) {
                QImage m(img.size(), QImage::Format_RGB32);
                for (int yy = 0; yy < img.height(); ++yy)
                    for (int xx = 0; xx < img.width(); ++xx)
                        m.setPixel(xx, yy, qAlpha(img.pixel(xx, yy)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
                p.drawImage(at, m);
                return;
            }
            if (opaque) p.fillRect(QRect(at, img.size()), ToQColor(l->background));
            p.drawImage(at, img);
        },
        false);
    SurfaceChanged(*dc, QRect(at, img.size()));
    return TRUE;
}

// Cells are not changed; the colour takes effect at the next draw. The old colour is returned so
// that a caller can restore it.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
    ImageList* l = Find(list);
    if (!l) return CLR_NONE;
    COLORREF old = l->background;
    l->background = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
    ImageList* l = Find(list);
    return l ? l->background : CLR_NONE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    ImageList* l = Find(list);
    if (!l) return FALSE;
    if (cx) *cx = l->cx;
    if (cy) *cy = l->cy;
    return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
    ImageList* l = Find(list);
    if (!l || !info || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    *info = {};
    // The cell's place as if all cells lay in one row: index 2 with 16x16 cells gives left 32, top
    // 0, right 48, bottom 16. The other fields stay zero.
    info->rcImage = {index * l->cx, 0, (index + 1) * l->cx, l->cy};
    return TRUE;
}
