// Pens, brushes, fonts, regions and palettes, and the stock objects.
#include "internal/gdi_impl.h"
#include "internal/window_impl.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_set>

namespace win::detail {
namespace {

// Never destroyed: bitmaps kept to the end of the run (the splash picture, the named
// bitmaps) are deleted by static destructors that may run after this table's would have.
std::unordered_set<GdiObject*>& Live() {
    static auto* live = new std::unordered_set<GdiObject*>;
    return *live;
}

// The flag has to be set before the handle is given out, since it is what makes DeleteObject leave
// the object alone.
HGDIOBJ MakeStock(GdiObject* o) {
    o->stock = true;
    return NewObject(o);
}

// Builds a bare object that FindObject does not know yet; it becomes a usable handle through
// NewObject or MakeStock.
GdiObject* Pen(int style, int width, COLORREF c) {
    auto* o = new GdiObject;
    o->type = OBJ_PEN;
    o->penStyle = style;
    o->penWidth = width;
    o->color = c;
    return o;
}

GdiObject* SolidBrush(COLORREF c) {
    auto* o = new GdiObject;
    o->type = OBJ_BRUSH;
    o->brushStyle = BS_SOLID;
    o->color = c;
    return o;
}

// The sign of the height matters later in MakeQFont: positive is the height of a character cell,
// negative the size of the em.
GdiObject* Font(const char* face, LONG height, LONG weight) {
    auto* o = new GdiObject;
    o->type = OBJ_FONT;
    o->logFont.lfHeight = height;
    o->logFont.lfWeight = weight;
    std::strncpy(o->logFont.lfFaceName, face, LF_FACESIZE - 1);
    return o;
}

} // namespace

namespace {

// The objects found last, by their address: drawing looks the same few pens, brushes and
// fonts up again and again. An object leaves it when it is deleted.
std::array<GdiObject*, 16>& RecentObjects() {
    static std::array<GdiObject*, 16> recent{};
    return recent;
}

// A slot is picked from four address bits above the lowest four, which say little because heap
// blocks are usually aligned. Addresses 0x1230 and 0x1330 both map to slot 3; the later one
// replaces the earlier, which costs the earlier one a lookup in the live table next time but gives
// no wrong answer.
GdiObject*& RecentSlot(GdiObject* o) { return RecentObjects()[(reinterpret_cast<std::uintptr_t>(o) >> 4) & 15]; }

} // namespace

// Turns a handle into its object, or null when it is null, deleted, foreign or of another type.
// Type 0 accepts any kind. The pointer is not followed until it is known to be live, so a stale
// handle can be passed in.
GdiObject* FindObject(HGDIOBJ handle, int type) {
    auto* o = reinterpret_cast<GdiObject*>(handle);
    if (!o) return nullptr;
    GdiObject*& recent = RecentSlot(o);
    // A match in the slot is enough proof, because slots are filled after a hit in the live table
    // and emptied by DeleteObject.
    if (recent != o) {
        if (!Live().count(o)) return nullptr;
        recent = o;
    }
    // The type is tested after the slot is filled, so an object asked for under the wrong type may
    // stay remembered without harm.
    if (type && o->type != type) return nullptr;
    return o;
}

// Takes over an object made with new; the handle is simply its address. From here on DeleteObject
// is what frees it.
HGDIOBJ NewObject(GdiObject* object) {
    Live().insert(object);
    return reinterpret_cast<HGDIOBJ>(object);
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// Alpha is dropped, as a COLORREF has no place for it in this conversion.
COLORREF FromQColor(QColor c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// A fixed colour scheme, independent of the desktop the program runs on. An unknown index gives 0,
// which is black and cannot be told from a real black entry.
COLORREF SysColor(int index) {
    switch (index) {
    case COLOR_SCROLLBAR: return RGB(212, 208, 200);
    case COLOR_BACKGROUND: return RGB(58, 110, 165);
    case COLOR_ACTIVECAPTION: return RGB(10, 36, 106);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU: return RGB(212, 208, 200);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_INACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(10, 36, 106);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(212, 208, 200);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    case COLOR_3DLIGHT: return RGB(223, 223, 223);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    default: return 0;
    }
}

HBRUSH ResolveBrush(HBRUSH brush) {
    auto v = reinterpret_cast<std::uintptr_t>(brush);
    // System colour brushes are passed as the index plus one, because index 0 would otherwise look
    // like a null handle. COLOR_WINDOW + 1 thus comes back as the white window brush. These values
    // must be caught before FindObject, which would take them for addresses and find nothing.
    if (v > 0 && v <= COLOR_INFOBK + 1) return GetSysColorBrush(static_cast<int>(v - 1));
    return FindObject(brush, OBJ_BRUSH) ? brush : nullptr;
}

// Finds the family to draw a face with: the face itself if installed, else the first installed one
// of its compatible families, else an empty string, which leaves the choice to the caller.
QString InstalledFace(const QString& face) {
    // Qt's font database needs the application object, so this comes before the first use of the
    // table below.
    EnsureApplication();
    // The installed families by their names in lower case, also without the foundry Qt adds
    // to a family that several foundries make ("Nimbus Sans [urw]"); fonts are not installed
    // while the program runs.
    static const std::map<QString, QString> installed = [] {
        std::map<QString, QString> names;
        for (const QString& family : QFontDatabase::families()) {
            // emplace keeps an entry that is already there, so when two families shorten to the
            // same name, the one listed first wins. "Nimbus Sans [urw]" is entered under its full
            // name and under "nimbus sans", both leading to the full name Qt expects.
            names.emplace(family.toLower(), family);
            if (const qsizetype foundry = family.indexOf(" ["); foundry > 0)
                names.emplace(family.left(foundry).toLower(), family);
        }
        return names;
    }();
    // Families drawn to the metrics of the faces documents name most, each face's in order
    // of preference.
    static const std::map<QString, QStringList> compatible = {
        {"arial", {"Liberation Sans", "Arimo", "Nimbus Sans"}},
        {"helvetica", {"Liberation Sans", "Arimo", "Nimbus Sans"}},
        {"arial narrow", {"Liberation Sans Narrow", "Nimbus Sans Narrow"}},
        {"times new roman", {"Liberation Serif", "Tinos", "Nimbus Roman"}},
        {"times", {"Liberation Serif", "Tinos", "Nimbus Roman"}},
        {"courier new", {"Liberation Mono", "Cousine", "Nimbus Mono PS"}},
        {"courier", {"Liberation Mono", "Cousine", "Nimbus Mono PS"}},
    };
    const QString key = face.trimmed().toLower();
    if (auto it = installed.find(key); it != installed.end()) return it->second;
    if (auto it = compatible.find(key); it != compatible.end())
        for (const QString& family : it->second)
            if (auto found = installed.find(family.toLower()); found != installed.end()) return found->second;
    return {};
}

// Builds the Qt font for a logical one, with scaleY taking logical heights to pixels. The result
// has a size of at least one pixel whatever the input.
QFont MakeQFont(const LOGFONT& lf, double scaleY) {
    EnsureApplication();
    // The name may fill the whole array without a terminating zero, so its length is measured with
    // a bound.
    QString face = QString::fromLatin1(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE)));
    QFont f;
    // The style hint guides Qt's own substitution, which matters when the family set further down
    // is not available.
    if (face.isEmpty() || face.compare("System", Qt::CaseInsensitive) == 0 || face.compare("Helv", Qt::CaseInsensitive) == 0 ||
        face.compare("MS Sans Serif", Qt::CaseInsensitive) == 0)
        f.setStyleHint(QFont::SansSerif);
    else if (face.compare("Courier", Qt::CaseInsensitive) == 0 || face.compare("Courier New", Qt::CaseInsensitive) == 0 ||
             (lf.lfPitchAndFamily & 3) == FIXED_PITCH)
        f.setStyleHint(QFont::Monospace);
    else if (face.compare("Times New Roman", Qt::CaseInsensitive) == 0)
        f.setStyleHint(QFont::Serif);
    else
        f.setStyleHint(QFont::SansSerif);
    // A face that is not installed is drawn with one of the same metrics where there is one,
    // so text keeps the widths the document was laid out with.
    if (const QString drawn = InstalledFace(face); !drawn.isEmpty()) f.setFamily(drawn);
    else if (!face.isEmpty()) f.setFamily(face);
    // A zero or negative scale counts as 1, so the sizes below do not turn zero or negative
    // through it.
    scaleY = scaleY <= 0 ? 1 : scaleY;
    int px;
    if (lf.lfHeight < 0) {
        // Adding 0.5 before the cut to int rounds to the nearest pixel: -11 at scale 1.5 is 16.5
        // and becomes 17.
        px = static_cast<int>(-lf.lfHeight * scaleY + 0.5);
    } else if (lf.lfHeight > 0) {
        // A positive height is the cell height: find the em size whose cell matches it.
        QFont probe = f;
        // The ratio of cell to em belongs to the face, so it is measured once at a large size,
        // where whole-pixel metrics are off by little. If 100 pixels give a cell of 115, a wanted
        // cell of 23 needs 23 * 100 / 115 = 20.
        probe.setPixelSize(100);
        QFontMetrics fm(probe);
        double cell = fm.ascent() + fm.descent();
        px = static_cast<int>(lf.lfHeight * scaleY * 100.0 / (cell > 0 ? cell : 100) + 0.5);
    } else {
        // A height of zero asks for a default size, here 13 pixels before scaling.
        px = static_cast<int>(13 * scaleY + 0.5);
    }
    f.setPixelSize(std::max(px, 1));
    // Weight 0 means "don't care" and becomes normal, 400; other values are held between 100 and
    // 900.
    int weight = lf.lfWeight == 0 ? 400 : std::clamp<int>(lf.lfWeight, 100, 900);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Without kerning the advance of a character does not depend on the pair it stands in.
    f.setKerning(false);
    return f;
}

} // namespace win::detail

using namespace win::detail;

DWORD GetSysColor(int index) { return SysColor(index); }

// Makes the brush for an index on first use and returns the same handle from then on. It is a
// stock object, so a caller that deletes it does no damage.
HBRUSH GetSysColorBrush(int index) {
    static std::map<int, HBRUSH> brushes;
    if (index < 0 || index > COLOR_INFOBK) return nullptr;
    // operator[] adds a null entry for a new index, and the reference lets the next line fill it
    // in place.
    HBRUSH& b = brushes[index];
    if (!b) b = MakeStock(SolidBrush(SysColor(index)));
    return b;
}

// Creates stock objects on demand and keeps them, so repeated calls give equal handles that can be
// compared. An unknown index gives null and is not remembered.
HGDIOBJ GetStockObject(int index) {
    static std::map<int, HGDIOBJ> stock;
    auto it = stock.find(index);
    if (it != stock.end()) return it->second;
    GdiObject* o = nullptr;
    switch (index) {
    case WHITE_BRUSH: o = SolidBrush(RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: o = SolidBrush(RGB(192, 192, 192)); break;
    case GRAY_BRUSH: o = SolidBrush(RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: o = SolidBrush(RGB(64, 64, 64)); break;
    case BLACK_BRUSH: o = SolidBrush(RGB(0, 0, 0)); break;
    case NULL_BRUSH:
        o = SolidBrush(0);
        // The null brush is a real object with its own style: selecting it gives a valid handle,
        // and the drawing code sees BS_NULL and skips the fill.
        o->brushStyle = BS_NULL;
        break;
    case WHITE_PEN: o = Pen(PS_SOLID, 0, RGB(255, 255, 255)); break;
    // Width 0 is not scaled by DeviceWidth, so the stock pens stay one pixel thin in every mapping
    // mode.
    case BLACK_PEN: o = Pen(PS_SOLID, 0, RGB(0, 0, 0)); break;
    case NULL_PEN: o = Pen(PS_NULL, 0, 0); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        o = Font("Courier New", 13, FW_NORMAL);
        o->logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        break;
    case ANSI_VAR_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: o = Font("MS Sans Serif", -11, FW_NORMAL); break;
    case SYSTEM_FONT: o = Font("System", 16, FW_BOLD); break;
    case DEFAULT_PALETTE:
        o = new GdiObject;
        o->type = OBJ_PAL;
        break;
    default: return nullptr;
    }
    return stock[index] = MakeStock(o);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // An unknown style falls back to a solid pen and a negative width to 0, so creation itself
    // does not fail on bad values.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    return NewObject(Pen(style, std::max(width, 0), color));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    // Just the x part of the width is used; a pen has a single width.
    return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) { return NewObject(SolidBrush(color)); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    GdiObject* o = SolidBrush(color);
    o->brushStyle = BS_HATCHED;
    o->hatch = hatch;
    return NewObject(o);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    GdiObject* b = FindObject(bitmap, OBJ_BITMAP);
    if (!b) return nullptr;
    auto* o = new GdiObject;
    o->type = OBJ_BRUSH;
    o->brushStyle = BS_PATTERN;
    o->pattern = b->image.copy(); // the brush keeps its own copy, so the bitmap may go
    // The flag is kept with the brush because a monochrome pattern gets its two colours at drawing
    // time, from the context it is used on.
    o->patternMono = b->bitsPixel == 1;
    return NewObject(o);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // This hands out the shared stock brush instead of a new one; deleting it is harmless.
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    // For a pattern, lbHatch carries the bitmap's handle and not a hatch number.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
    }
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    auto* o = new GdiObject;
    o->type = OBJ_FONT;
    o->logFont = *lf;
    // The caller's face name may fill the array, so the last byte is forced to zero in the
    // object's copy.
    o->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return NewObject(o);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face) {
    // The structure starts out zeroed, and at most LF_FACESIZE - 1 characters are copied into it,
    // so the face name stays terminated. A null face leaves it empty, which MakeQFont treats as a
    // sans serif face.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* o = new GdiObject;
    o->type = OBJ_REGION;
    // Right and bottom are exclusive, so the size is a plain difference. A reversed or flat
    // rectangle still gives a valid handle, to an empty region, which can serve as the destination
    // of CombineRgn.
    if (right > left && bottom > top) o->region = QRegion(left, top, right - left, bottom - top);
    return NewObject(o);
}

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

static int RegionKind(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The destination must already exist, and its old content is replaced. It may also be one of the
// sources, as the result is worked out before it is stored. On ERROR it is left unchanged.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    GdiObject* d = FindObject(dest, OBJ_REGION);
    GdiObject* ra = FindObject(a, OBJ_REGION);
    GdiObject* rb = FindObject(b, OBJ_REGION);
    // RGN_COPY reads the first source alone, so b may be null in that mode.
    if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
    switch (mode) {
    case RGN_AND: d->region = ra->region.intersected(rb->region); break;
    case RGN_OR: d->region = ra->region.united(rb->region); break;
    case RGN_XOR: d->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: d->region = ra->region.subtracted(rb->region); break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR;
    }
    return RegionKind(d->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    GdiObject* r = FindObject(region, OBJ_REGION);
    return r && r->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN region, LPRECT rect) {
    GdiObject* r = FindObject(region, OBJ_REGION);
    if (!r || !rect) return ERROR;
    // The box is returned with exclusive edges, so they are computed as left + width: a region at
    // x = 10, 5 wide, gives right 15, where QRect's own right() would say 14. An empty region
    // gives all zeros.
    QRect b = r->region.boundingRect();
    *rect = r->region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionKind(r->region);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette) return nullptr;
    auto* o = new GdiObject;
    o->type = OBJ_PAL;
    // palPalEntry is the start of a variable-length array, so the caller's memory must really hold
    // palNumEntries entries.
    o->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return NewObject(o);
}

// There is nothing to reset here; the result just tells whether the handle is live.
BOOL UnrealizeObject(HGDIOBJ object) { return FindObject(object) != nullptr; }

// Returns FALSE for an unknown handle, so a second deletion is refused as long as no new object
// has taken the address.
BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = FindObject(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE; // stock objects are never deleted
    if (o->selected > 0) {
        // Still selected: it goes when the last device context lets it go.
        o->deletePending = true;
        return TRUE;
    }
    // The slot has to be emptied before the memory goes, or FindObject would accept the dead
    // handle without asking the live table. It may hold another object that shares the slot, which
    // is why it is compared first.
    if (RecentSlot(o) == o) RecentSlot(o) = nullptr;
    Live().erase(o);
    delete o;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    if (GdiObject* o = FindObject(object)) return static_cast<DWORD>(o->type);
    // FindObject did not know the handle, so it is tried as a device context; memory contexts
    // report a type of their own.
    if (DC* dc = FindDC(reinterpret_cast<HDC>(object)))
        return dc->kind == DC::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

// Copies an object's description into the caller's buffer and returns the bytes written. A null
// buffer asks for the size needed. Pens, brushes and bitmaps demand room for the whole structure
// and return 0 otherwise.
int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    GdiObject* o = FindObject(object);
    if (!o) return 0;
    switch (o->type) {
    case OBJ_PEN: {
        if (!buffer) return sizeof(LOGPEN);
        if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
        LOGPEN lp{static_cast<UINT>(o->penStyle), {o->penWidth, 0}, o->color};
        std::memcpy(buffer, &lp, sizeof lp);
        return sizeof lp;
    }
    case OBJ_BRUSH: {
        if (!buffer) return sizeof(LOGBRUSH);
        if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
        LOGBRUSH lb{o->brushStyle, o->color, static_cast<ULONG_PTR>(o->hatch)};
        std::memcpy(buffer, &lb, sizeof lb);
        return sizeof lb;
    }
    case OBJ_FONT: {
        if (!buffer) return sizeof(LOGFONT);
        // A font may be copied in part: a smaller buffer receives the first bytes of the
        // structure, and the return value says how many.
        int n = std::min<int>(size, sizeof(LOGFONT));
        std::memcpy(buffer, &o->logFont, static_cast<std::size_t>(n));
        return n;
    }
    case OBJ_BITMAP: {
        if (!buffer) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP bm{};
        bm.bmWidth = o->image.width();
        bm.bmHeight = o->image.height();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(o->bitsPixel);
        // Monochrome rows are padded to 16 bits: a width of 17 gives (17 + 15) / 16 = 2 words, 4
        // bytes. Other depths are reported with 4 bytes per pixel.
        bm.bmWidthBytes = o->bitsPixel == 1 ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
        std::memcpy(buffer, &bm, sizeof bm);
        return sizeof bm;
    }
    case OBJ_PAL: {
        if (size < static_cast<int>(sizeof(WORD)) || !buffer) return sizeof(WORD);
        // For a palette the answer is the number of entries, not the entries themselves.
        WORD n = static_cast<WORD>(o->entries.size());
        std::memcpy(buffer, &n, sizeof n);
        return sizeof n;
    }
    default: return 0;
    }
}
