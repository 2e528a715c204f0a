// Bitmaps, device-independent bits and raster operations.
#include "internal/gdi_impl.h"
#include "internal/window_impl.h"

#include "win/controls.h"
#include "win/resource.h"
#include "win/system.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace win::detail {

namespace {

// Keeps bitmaps as RGB32 QImages inside GDI objects and carries pixels between them, packed bit
// arrays and device contexts. Monochrome bitmaps are stored the same way, so only bitsPixel tells
// them apart, and the writers here reduce their pixels to black or white. DecodeDib turns packed
// rows into a top-down image for SetDIBits and StretchDIBits. The blits work out a device
// rectangle, fetch source pixels of matching size and end in Combine, which clips, converts
// between monochrome and colour and applies the raster operation. A size below 1 is raised to 1,
// so the image is never null for want of a size.
HBITMAP MakeBitmap(int width, int height, int bitsPixel) {
    auto* o = new GdiObject;
    o->type = OBJ_BITMAP;
    o->bitsPixel = bitsPixel;
    o->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    o->image.fill(bitsPixel == 1 ? Qt::black : Qt::black);
    return NewObject(o);
}

// Bytes in a row of a device-dependent monochrome bitmap, rounded up to 16 bits: a width of 17
// gives (32 / 16) * 2 = 4 bytes.
int MonoStride(int width) { return ((width + 15) / 16) * 2; }
// Bytes in a row of a device-independent bitmap, rounded up to 32 bits: 3 pixels of 24 bits need 9
// bytes, and (103 / 32) * 4 gives 12.
int DibStride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Only a memory device context can be monochrome, and only through the bitmap selected into it;
// Combine uses this to decide on colour conversion.
bool MonoSurface(DC& dc) {
    if (dc.kind != DC::Kind::Memory) return false;
    GdiObject* b = FindObject(dc.s.bitmap, OBJ_BITMAP);
    return b && b->bitsPixel == 1;
}

// The 256 ternary raster operations: bit (P*4 + S*2 + D) of the code gives the result.
inline QRgb Rop3(unsigned code, QRgb p, QRgb s, QRgb d) {
    // Each set bit of the code adds one term that is 1 exactly where P, S and D have that
    // combination of bits, for all 24 colour bits at once. Code 0x88 has bits 7 and 3 set: (P & S
    // & D) | (~P & S & D), which is S & D.
    QRgb r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(code & (1u << i))) continue;
        QRgb term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= term;
    }
    // The complemented operands disturb the top byte, so it is set to opaque again.
    return (r & 0x00FFFFFF) | 0xFF000000;
}

// An operation needs the source if flipping S changes some result, that is if the truth table's
// entries two apart differ. 0xCC shifted by 2 is 0x33, which differs from it under the mask, so
// the source counts; 0xF0 gives 0x3C, equal under the mask, so it does not.
bool UsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x00330000) != 0; }
// The same test for the pattern, with the table's two halves four entries apart: 0xF0 has the
// halves F and 0 and needs the brush, 0xCC has C twice and does not.
bool UsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x000F0000) != 0; }

// Where a blit reads: the destination's pixel (x, y) of the target takes the image's pixel
// (x - target.left() + left, y - target.top() + top). No image: a blit without a source.
struct BlitSource {
    // Borrowed, so it must outlive the call to Combine. Its rows are read as QRgb, which needs a
    // 32-bit format, and from (left, top) it must cover the whole target.
    const QImage* image = nullptr;
    int left = 0;
    int top = 0;
    bool mono = false;  // a monochrome bitmap's pixels
    COLORREF key = 0;   // a colour source's background, white on a monochrome destination
};

// Every clipped row of the target through op(pattern, source, destination); rows(x, y, n)
// gives the pattern's and the source's n pixels from (x, y) of the row (null: none, 0).
template <bool Pattern, bool Source, typename Rows, typename Op>
void CombineRows(QImage& img, const QRegion& clip, Rows rows, Op op) {
    // The region's rectangles do not overlap, so no pixel goes through the operation twice; an XOR
    // applied twice would undo itself.
    for (const QRect& r : clip) {
        const int n = r.width();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // The pointers start at the rectangle's left edge, not at the row's, and hold only
            // until the next call, since the row buffers are used again.
            const auto [p, s] = rows(r.left(), y, n);
            auto* d = reinterpret_cast<QRgb*>(img.scanLine(y)) + r.left();
            for (int i = 0; i < n; ++i)
                d[i] = (op(Pattern ? p[i] : 0u, Source ? s[i] : 0u, d[i]) & 0x00FFFFFFu) | 0xFF000000u;
        }
    }
}

// Copies the source onto the device context through the raster operation, with colour
// conversion between monochrome and colour as the system does it. The common operations
// run as plain loops over rows; the others evaluate the code's truth table per pixel.
void Combine(DC& dst, const QRect& target, const BlitSource& src, DWORD rop) {
    QImage* img = Surface(dst);
    if (!img) return;
    QRegion clip = EffectiveClip(dst) & QRegion(target);
    if (clip.isEmpty()) return;
    // The truth table is the third byte of the operation: SRCCOPY, 0x00CC0020, gives 0xCC.
    const unsigned code = (rop >> 16) & 0xFF;
    const bool dstMono = MonoSurface(dst);
    const QRgb fore = ToQColor(dst.s.textColor).rgb(), back = ToQColor(dst.s.bkColor).rgb();
    // The key is compared without its top byte, as the source pixels are below.
    const QRgb srcKey = ToQColor(src.key).rgb() & 0x00FFFFFF;
    const bool toColour = src.mono && !dstMono, toMono = !src.mono && dstMono;
    // The brush is set up only for operations that depend on it; a null brush also selects the
    // loops without a pattern.
    std::unique_ptr<BrushTile> brush(UsesPattern(rop) ? new BrushTile(dst, dst.s.brush) : nullptr);
    std::vector<QRgb> sourceRow, patternRow;
    // Delivers one clipped row of pattern and source. A source that needs no conversion is passed
    // as a pointer into its image, anything else is built in the row buffers, which keep their
    // memory from row to row.
    auto gather = [&](int x0, int y, int n) -> std::pair<const QRgb*, const QRgb*> {
        const QRgb* sv = nullptr;
        const QRgb* pv = nullptr;
        if (src.image) {
            // The offset from the target's corner matters when clipping cuts the left or top: with
            // the target at x = 10, a clip starting at 14 and left = 3, reading starts at source
            // column 7.
            sv = reinterpret_cast<const QRgb*>(src.image->constScanLine(y - target.top() + src.top)) +
                 (x0 - target.left() + src.left);
            if (toColour || toMono) {
                sourceRow.resize(static_cast<std::size_t>(n));
                QRgb* out = sourceRow.data();
                // White bits take the background; the source's background becomes white.
                const QRgb whenSet = toColour ? back : 0xFF000000, whenClear = toColour ? fore : 0xFFFFFFFF;
                // The colour that counts as clear: black when going to colour, where it takes the
                // text colour, and the source's background when going to monochrome, where it
                // becomes white.
                const QRgb clearAt = toColour ? 0 : srcKey;
                for (int i = 0; i < n; ++i) {
                    // All ones if the pixel differs from clearAt, else zero: 0 - 1 wraps to
                    // 0xFFFFFFFF. The next line picks one of the two colours with this mask and
                    // needs no branch per pixel.
                    const QRgb set = QRgb(0) - QRgb((sv[i] & 0x00FFFFFF) != clearAt);
                    out[i] = (whenSet & set) | (whenClear & ~set);
                }
                sv = out;
            }
        }
        if (brush) {
            patternRow.resize(static_cast<std::size_t>(n));
            if (brush->Solid())
                std::fill(patternRow.begin(), patternRow.end(), brush->colour);
            else
                for (int i = 0; i < n; ++i) patternRow[static_cast<std::size_t>(i)] = brush->At(x0 + i, y);
            // Taken after the resize, which may move the buffer.
            pv = patternRow.data();
        }
        return {pv, sv};
    };
    // Chooses the loop by the operands really present, so one that is missing is never read and
    // counts as 0. Each operation below is a lambda of its own type and gets its own compiled
    // loops.
    auto rows = [&](auto op) {
        if (brush && src.image) CombineRows<true, true>(*img, clip, gather, op);
        else if (brush) CombineRows<true, false>(*img, clip, gather, op);
        else if (src.image) CombineRows<false, true>(*img, clip, gather, op);
        else CombineRows<false, false>(*img, clip, gather, op);
    };
    switch (code) {
    case 0x00: rows([](QRgb, QRgb, QRgb) { return 0u; }); break;                     // BLACKNESS
    case 0x11: rows([](QRgb, QRgb sv, QRgb d) { return ~(sv | d); }); break;         // NOTSRCERASE
    case 0x33: rows([](QRgb, QRgb sv, QRgb) { return ~sv; }); break;                 // NOTSRCCOPY
    case 0x44: rows([](QRgb, QRgb sv, QRgb d) { return sv & ~d; }); break;           // SRCERASE
    case 0x55: rows([](QRgb, QRgb, QRgb d) { return ~d; }); break;                   // DSTINVERT
    case 0x5A: rows([](QRgb pv, QRgb, QRgb d) { return pv ^ d; }); break;            // PATINVERT
    case 0x66: rows([](QRgb, QRgb sv, QRgb d) { return sv ^ d; }); break;            // SRCINVERT
    case 0x88: rows([](QRgb, QRgb sv, QRgb d) { return sv & d; }); break;            // SRCAND
    case 0xAA: rows([](QRgb, QRgb, QRgb d) { return d; }); break;                    // the destination
    case 0xBB: rows([](QRgb, QRgb sv, QRgb d) { return ~sv | d; }); break;           // MERGEPAINT
    case 0xC0: rows([](QRgb pv, QRgb sv, QRgb) { return pv & sv; }); break;          // MERGECOPY
    case 0xCC: rows([](QRgb, QRgb sv, QRgb) { return sv; }); break;                  // SRCCOPY
    case 0xEE: rows([](QRgb, QRgb sv, QRgb d) { return sv | d; }); break;            // SRCPAINT
    case 0xF0: rows([](QRgb pv, QRgb, QRgb) { return pv; }); break;                  // PATCOPY
    case 0xFB: rows([](QRgb pv, QRgb sv, QRgb d) { return pv | ~sv | d; }); break;   // PATPAINT
    case 0xFF: rows([](QRgb, QRgb, QRgb) { return 0xFFFFFFFFu; }); break;            // WHITENESS
    // The code is captured by value and its table worked out for each pixel; this gives the same
    // results as the cases above would, only slower.
    default: rows([code](QRgb pv, QRgb sv, QRgb d) { return Rop3(code, pv, sv, d); }); break;
    }
    // The change is reported for the whole target, even where clipping left pixels alone; a page
    // being recorded gets the clipped region instead.
    SurfaceChanged(dst, target);
    if (dst.recording) RecordPagePixels(dst, clip);
}

// Turns a logical rectangle into device pixels with its corners in order, and reports an axis that
// ran backwards so that the caller can mirror the picture. At a scale of 1, x = 10 and w = -4
// cover the columns 6 to 9 with flipX set.
QRect DeviceBox(DC& dc, int x, int y, int w, int h, bool* flipX = nullptr, bool* flipY = nullptr) {
    QPoint a = ToDevice(dc.s, x, y), b = ToDevice(dc.s, x + w, y + h);
    if (flipX) *flipX = b.x() < a.x();
    if (flipY) *flipY = b.y() < a.y();
    // QRect takes its bottom right corner as inclusive, hence the - 1. A width or height of 0
    // therefore gives an empty rectangle, which the blits test for.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

// Declared ahead because SourcePixels calls it for whatever its cache does not hold.
QImage MakeSourcePixels(const QImage& src, const QRect& from, const QSize& size, bool flipX, bool flipY, int mode);

// The source pixels of a blit, scaled and mirrored to the destination's size. A small
// picture scaled again and again (a page's icons at its zoom) is scaled once: the image's
// cache key changes whenever its pixels may have.
QImage SourcePixels(const QImage& src, const QRect& from, const QSize& size, bool flipX, bool flipY, int mode) {
    // The limit is on the area, not on each side: 256 by 64 pixels still fits. Both the source
    // part and the result must be within it, which bounds the memory the cache holds on to.
    constexpr qint64 small = 128 * 128;
    if (from.size() == size || qint64(from.width()) * from.height() > small || qint64(size.width()) * size.height() > small)
        return MakeSourcePixels(src, from, size, flipX, flipY, mode);
    struct Scaled {
        qint64 key;
        QRect from;
        QSize size;
        bool flipX, flipY, smooth;
        QImage pixels;
    };
    static std::vector<Scaled> scaled; // the most recent first
    const qint64 key = src.cacheKey();
    // Only HALFTONE changes how the scaling is done, so all other stretch modes share their
    // entries.
    const bool smooth = mode == HALFTONE;
    for (auto it = scaled.begin(); it != scaled.end(); ++it)
        if (it->key == key && it->from == from && it->size == size && it->flipX == flipX && it->flipY == flipY &&
            it->smooth == smooth) {
            // Moves the hit to the front and shifts those before it back by one, so the entry at
            // the back is the one unused for longest.
            std::rotate(scaled.begin(), it, it + 1);
            return scaled.front().pixels;
        }
    QImage pixels = MakeSourcePixels(src, from, size, flipX, flipY, mode);
    // Makes room before the insertion, which keeps the cache at 64 entries at most.
    if (scaled.size() >= 64) scaled.pop_back();
    scaled.insert(scaled.begin(), Scaled{key, from, size, flipX, flipY, smooth, pixels});
    return pixels;
}

QImage MakeSourcePixels(const QImage& src, const QRect& from, const QSize& size, bool flipX, bool flipY, int mode) {
    // Pixels outside the source read as black, as the system leaves them undefined.
    QImage part;
    if (src.format() == QImage::Format_RGB32 && from == src.rect()) {
        // Shares the pixels rather than copying them. When the source is also the destination, Qt
        // detaches the destination on its first write through scanLine, and this image keeps the
        // old pixels for the rest of the blit.
        part = src;
    } else if (src.format() == QImage::Format_RGB32 && src.rect().contains(from)) {
        part = src.copy(from);
    } else {
        part = QImage(from.size(), QImage::Format_RGB32);
        part.fill(Qt::black);
        QPainter p(&part);
        p.drawImage(QPoint(0, 0), src, from);
    }
    // Mirroring comes before scaling; both keep the result the size of the destination, which
    // Combine relies on.
    if (flipX || flipY) part = part.mirrored(flipX, flipY);
    if (part.size() != size)
        part = part.scaled(size, Qt::IgnoreAspectRatio, mode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
    // Combine reads the rows as QRgb, and smooth scaling may hand back another format.
    return part.convertToFormat(QImage::Format_RGB32);
}

// A device-independent bitmap's pixels as a top-down image.
QImage DecodeDib(const void* bits, const BITMAPINFO* info, bool* ok) {
    *ok = false;
    if (!bits || !info) return {};
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int w = h.biWidth, height = std::abs(h.biHeight), bpp = h.biBitCount;
    // A negative height is allowed and means top-down rows; a width of 0 or less, a height of 0 or
    // compressed data leaves ok false and the image null.
    if (w <= 0 || height <= 0 || h.biCompression != BI_RGB) return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return {};
    const bool bottomUp = h.biHeight > 0;
    const int stride = DibStride(w, bpp);
    const RGBQUAD* table = info->bmiColors;
    // Without an explicit count the table has as many entries as the depth can address, 16 for 4
    // bits. True colour needs no table.
    const int colours = h.biClrUsed ? static_cast<int>(h.biClrUsed) : (bpp <= 8 ? 1 << bpp : 0);
    QImage img(w, height, QImage::Format_RGB32);
    const auto* data = static_cast<const unsigned char*>(bits);
    for (int row = 0; row < height; ++row) {
        const unsigned char* line = data + static_cast<std::size_t>(row) * stride;
        // Bottom-up data starts with the picture's last row: with a height of 3, row 0 goes to
        // image row 2.
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(bottomUp ? height - 1 - row : row));
        // True colour rows as plain loops, the others through the colour table.
        if (bpp == 32) {
            // The bytes lie in the order blue, green, red; the fourth is ignored.
            for (int x = 0; x < w; ++x) out[x] = qRgb(line[4 * x + 2], line[4 * x + 1], line[4 * x]);
            continue;
        }
        if (bpp == 24) {
            for (int x = 0; x < w; ++x) out[x] = qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            int index = -1;
            switch (bpp) {
            // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
            case 1: index = (line[x / 8] >> (7 - x % 8)) & 1; break;
            // Two pixels to a byte, the even one in the high half.
            case 4: index = (line[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF; break;
            case 8: index = line[x]; break;
            case 24: out[x] = qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]); break;
            case 32: out[x] = qRgb(line[4 * x + 2], line[4 * x + 1], line[4 * x]); break;
            }
            if (index >= 0) {
                // An index past the table reads as black, so a short table is not overrun.
                const RGBQUAD c = index < colours ? table[index] : RGBQUAD{0, 0, 0, 0};
                out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
            }
        }
    }
    *ok = true;
    return img;
}

} // namespace
} // namespace win::detail

using namespace win::detail;

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
    // A bitmap without a size becomes a single monochrome pixel rather than a failure.
    if (width <= 0 || height <= 0) return MakeBitmap(1, 1, 1);
    // Every depth but 1 is kept as 32 bits, whatever the caller asked for.
    HBITMAP h = MakeBitmap(width, height, bitsPerPixel == 1 ? 1 : 32);
    if (bits) {
        GdiObject* o = FindObject(h, OBJ_BITMAP);
        if (bitsPerPixel == 1 || bitsPerPixel == 32) {
            SetBitmapBits(h, static_cast<DWORD>((bitsPerPixel == 1 ? MonoStride(width) : width * 4) * height), bits);
        } else if (bitsPerPixel == 24) {
            const auto* data = static_cast<const unsigned char*>(bits);
            // These rows are padded to 16 bits, unlike those of a device-independent bitmap: 3
            // pixels take 10 bytes here, not 12.
            const int stride = ((width * 3 + 1) / 2) * 2;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const unsigned char* p = data + y * stride + 3 * x;
                    o->image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
                }
        }
    }
    return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DC* dc = FindDC(hdc);
    if (!dc) return nullptr;
    // Compatible with a memory DC that holds its first (monochrome) bitmap means monochrome.
    if (width <= 0 || height <= 0) return MakeBitmap(1, 1, 1);
    // The depth follows the bitmap selected at the time of the call, so a memory device context
    // must have its colour bitmap selected first to give a colour one.
    return MakeBitmap(width, height, MonoSurface(*dc) ? 1 : 32);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
    if (!header) return nullptr;
    // Only the size is taken from the header; the height may be negative for top-down data, so its
    // sign is dropped.
    HBITMAP h = CreateCompatibleBitmap(hdc ? hdc : GetDC(nullptr), header->biWidth, std::abs(header->biHeight));
    // Without CBM_INIT, the bits and their description, the new bitmap stays black.
    if (h && (init & CBM_INIT) && bits && info) SetDIBits(hdc, h, 0, static_cast<UINT>(std::abs(header->biHeight)), bits, info, usage);
    return h;
}

// Writes the rows from the top in the bitmap's own layout, one bit or four bytes to a pixel, and
// stops when count is used up. The result is the number of bytes written.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits) {
    GdiObject* o = FindObject(bitmap, OBJ_BITMAP);
    if (!o || !bits || count <= 0) return 0;
    const int w = o->image.width(), h = o->image.height();
    auto* out = static_cast<unsigned char*>(bits);
    LONG written = 0;
    if (o->bitsPixel == 1) {
        const int stride = MonoStride(w);
        for (int y = 0; y < h && written < count; ++y) {
            for (int b = 0; b < stride && written < count; ++b) {
                unsigned char byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    int x = b * 8 + bit;
                    // Padding bits to the right of the picture stay 0. The first pixel goes to the
                    // highest bit, and a grey above 127 counts as white.
                    if (x < w && qGray(o->image.pixel(x, y)) > 127) byte |= static_cast<unsigned char>(0x80 >> bit);
                }
                out[written++] = byte;
            }
        }
    } else {
        for (int y = 0; y < h && written < count; ++y)
            for (int x = 0; x < w && written + 4 <= count; ++x) {
                QRgb c = o->image.pixel(x, y);
                out[written++] = static_cast<unsigned char>(qBlue(c));
                out[written++] = static_cast<unsigned char>(qGreen(c));
                out[written++] = static_cast<unsigned char>(qRed(c));
                out[written++] = 0;
            }
    }
    return written;
}

// The reverse of GetBitmapBits, with the same row layout; pixels beyond the given bytes keep their
// old colour.
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
    GdiObject* o = FindObject(bitmap, OBJ_BITMAP);
    if (!o || !bits) return 0;
    const int w = o->image.width(), h = o->image.height();
    const auto* in = static_cast<const unsigned char*>(bits);
    DWORD read = 0;
    if (o->bitsPixel == 1) {
        const int stride = MonoStride(w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Two bytes to each started group of 16 pixels: at width 20 a row takes 4 bytes,
                // so the pixel (9, 1) is in byte 4 + 1 = 5.
                DWORD at = static_cast<DWORD>(y * stride + x / 8);
                if (at >= count) return static_cast<LONG>(count);
                bool white = (in[at] >> (7 - x % 8)) & 1;
                o->image.setPixel(x, y, white ? 0xFFFFFFFF : 0xFF000000);
                read = at + 1;
            }
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                DWORD at = static_cast<DWORD>((y * w + x) * 4);
                // A pixel is set only if all four of its bytes are there: a count of 10 sets two
                // pixels and returns 8.
                if (at + 3 >= count) return static_cast<LONG>(read);
                o->image.setPixel(x, y, qRgb(in[at + 2], in[at + 1], in[at]));
                read = at + 4;
            }
    }
    return static_cast<LONG>(read);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT) {
    GdiObject* o = FindObject(bitmap, OBJ_BITMAP);
    if (!o || !info) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    const int w = o->image.width(), height = o->image.height();
    if (h.biBitCount == 0) {
        // Asked for the format: the bitmap's own.
        h.biWidth = w;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(o->bitsPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibStride(w, o->bitsPixel) * height);
        h.biClrUsed = 0;
        if (o->bitsPixel == 1) {
            info->bmiColors[0] = {0, 0, 0, 0};
            (&info->bmiColors[0])[1] = {255, 255, 255, 0};
        }
        // With a buffer given, the header just filled in describes the output too; its positive
        // height makes the rows bottom-up.
        if (!bits) return height;
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 24 && bpp != 32) return 0;
    const int stride = DibStride(w, bpp);
    // A size the caller has already set is kept. The stride comes from the bitmap's width, not
    // from biWidth, so the buffer must be sized by the bitmap.
    if (h.biSizeImage == 0) h.biSizeImage = static_cast<DWORD>(stride * height);
    if (bpp == 1) {
        info->bmiColors[0] = {0, 0, 0, 0};
        (&info->bmiColors[0])[1] = {255, 255, 255, 0};
    }
    // Without a buffer the call only completes the header and reports the number of rows.
    if (!bits) return height;
    const bool bottomUp = h.biHeight > 0;
    auto* out = static_cast<unsigned char*>(bits);
    int done = 0;
    for (UINT i = 0; i < lines; ++i) {
        const int row = static_cast<int>(start + i);
        if (row >= height) break;
        // Scan lines count in the order of the output format: bottom-up with a height of 10 and
        // start = 2, the first row written is image row 7.
        const int y = bottomUp ? height - 1 - row : row;
        unsigned char* line = out + static_cast<std::size_t>(i) * stride;
        // Clears the padding and the unused fourth bytes, and the monochrome case depends on it
        // because it only sets bits.
        std::memset(line, 0, static_cast<std::size_t>(stride));
        const auto* px = reinterpret_cast<const QRgb*>(o->image.constScanLine(y));
        if (bpp == 32) {
            for (int x = 0; x < w; ++x) {
                line[4 * x] = static_cast<unsigned char>(qBlue(px[x]));
                line[4 * x + 1] = static_cast<unsigned char>(qGreen(px[x]));
                line[4 * x + 2] = static_cast<unsigned char>(qRed(px[x]));
            }
            ++done;
            continue;
        }
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 1:
                if (qGray(px[x]) > 127) line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                break;
            case 24:
                line[3 * x] = static_cast<unsigned char>(qBlue(px[x]));
                line[3 * x + 1] = static_cast<unsigned char>(qGreen(px[x]));
                line[3 * x + 2] = static_cast<unsigned char>(qRed(px[x]));
                break;
            case 32:
                line[4 * x] = static_cast<unsigned char>(qBlue(px[x]));
                line[4 * x + 1] = static_cast<unsigned char>(qGreen(px[x]));
                line[4 * x + 2] = static_cast<unsigned char>(qRed(px[x]));
                break;
            }
        }
        ++done;
    }
    return done;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT) {
    GdiObject* o = FindObject(bitmap, OBJ_BITMAP);
    bool ok = false;
    QImage img = DecodeDib(bits, info, &ok);
    if (!o || !ok) return 0;
    const int height = img.height();
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    int done = 0;
    for (UINT i = 0; i < lines; ++i) {
        const int row = static_cast<int>(start + i);
        if (row >= height) break;
        // DecodeDib has already turned the image top-down, while start and lines count rows as the
        // data stores them, so the row is converted back here.
        const int y = bottomUp ? height - 1 - row : row;
        // Rows below the bitmap's lower edge are passed over and not counted in the result.
        if (y >= o->image.height()) continue;
        for (int x = 0; x < std::min(img.width(), o->image.width()); ++x) {
            QRgb c = img.pixel(x, y);
            // Keeps a monochrome bitmap to pure black and white, which the conversion in Combine
            // expects.
            if (o->bitsPixel == 1) c = qGray(c) > 127 ? 0xFFFFFFFF : 0xFF000000;
            o->image.setPixel(x, y, c);
        }
        ++done;
    }
    return done;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT, DWORD rop) {
    DC* dc = FindDC(hdc);
    bool ok = false;
    QImage img = DecodeDib(bits, info, &ok);
    if (!dc || !ok) return 0;
    // A bottom-up DIB counts its source rows from the bottom.
    int top = info->bmiHeader.biHeight > 0 ? img.height() - srcY - std::abs(srcHeight) : srcY;
    bool fx = false, fy = false;
    QRect target = DeviceBox(*dc, x, y, width, height, &fx, &fy);
    if (target.isEmpty()) return 0;
    // Goes past the cache of SourcePixels: a freshly decoded image has a new cache key each time
    // and would never be found again. Mirroring in both source and destination cancels out, hence
    // the != for each axis.
    QImage src = MakeSourcePixels(img, QRect(srcX, top, std::abs(srcWidth), std::abs(srcHeight)), target.size(),
                              fx != (srcWidth < 0), fy != (srcHeight < 0), dc->s.stretchMode);
    Combine(*dc, target, BlitSource{&src, 0, 0, info->bmiHeader.biBitCount == 1, RGB(255, 255, 255)}, rop);
    return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT, UINT, const void* bits,
                      const BITMAPINFO* info, UINT usage) {
    return StretchDIBits(hdc, x, y, static_cast<int>(width), static_cast<int>(height), srcX, srcY,
                         static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY)
               ? static_cast<int>(height)
               : 0;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
    DC* dc = FindDC(hdc);
    if (!dc || dc->kind != DC::Kind::Memory || !colors) return 0;
    GdiObject* b = FindObject(dc->s.bitmap, OBJ_BITMAP);
    // Only a monochrome bitmap has a table here, black then white; other bitmaps give 0 entries.
    if (!b || b->bitsPixel != 1) return 0;
    const RGBQUAD table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    UINT n = 0;
    // Copies from start on and stops at the table's end: start = 1 with count = 5 gives one entry,
    // white.
    for (UINT i = start; i < 2 && n < count; ++i) colors[n++] = table[i];
    return n;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop) {
    DC* d = FindDC(dest);
    if (!d) return FALSE;
    bool fx = false, fy = false;
    QRect target = DeviceBox(*d, x, y, width, height, &fx, &fy);
    // Nothing to draw counts as success, before the source is even looked at.
    if (target.isEmpty()) return TRUE;
    // An operation that ignores the source runs without one, so src may be null; PatBlt depends on
    // this.
    if (!UsesSource(rop)) {
        Combine(*d, target, BlitSource{}, rop);
        return TRUE;
    }
    DC* s = FindDC(src);
    if (!s) return FALSE;
    QImage* simg = Surface(*s);
    if (!simg) return FALSE;
    bool sfx = false, sfy = false;
    QRect from = DeviceBox(*s, srcX, srcY, srcWidth, srcHeight, &sfx, &sfy);
    if (from.isEmpty()) return TRUE;
    // One for one from another surface, the source is read where it lies; otherwise (scaled,
    // mirrored, partly outside the source, or the same surface) from a copy made first.
    if (fx == sfx && fy == sfy && from.size() == target.size() && simg->format() == QImage::Format_RGB32 &&
        simg->rect().contains(from) && simg != Surface(*d)) {
        // The image is not copied, so left and top carry the offset into the source surface.
        Combine(*d, target, BlitSource{simg, from.left(), from.top(), MonoSurface(*s), s->s.bkColor}, rop);
        return TRUE;
    }
    // This image already has the target's size and starts at its corner, so the offsets passed on
    // are 0.
    QImage pixels = SourcePixels(*simg, from, target.size(), fx != sfx, fy != sfy, d->s.stretchMode);
    Combine(*d, target, BlitSource{&pixels, 0, 0, MonoSurface(*s), s->s.bkColor}, rop);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    DC* d = FindDC(dest);
    DC* s = FindDC(src);
    if (!d) return FALSE;
    // Without stretching the source covers as many device pixels as the destination.
    int sw = width, sh = height;
    if (s && (ScaleX(s->s) != ScaleX(d->s) || ScaleY(s->s) != ScaleY(d->s))) {
        // Converts the width to device pixels and back to the source's units: 10 units at scale 2
        // are 20 pixels, which a source at scale 1 needs 20 units for. The sizes then match and
        // StretchBlt does not scale, apart from rounding.
        sw = static_cast<int>(std::lround(width * ScaleX(d->s) / ScaleX(s->s)));
        sh = static_cast<int>(std::lround(height * ScaleY(d->s) / ScaleY(s->s)));
    }
    return StretchBlt(dest, x, y, width, height, src, srcX, srcY, sw, sh, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    // There is no source to read, so an operation that needs one is refused.
    if (UsesSource(rop)) return FALSE;
    return StretchBlt(hdc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type != IMAGE_BITMAP || !name) return nullptr;
    // A bitmap from the resources is returned as LoadBitmap gives it; the size and the other flags
    // apply only to files.
    if (!(flags & LR_LOADFROMFILE)) {
        HBITMAP b = LoadBitmap(instance, name);
        return b;
    }
    EnsureApplication();
    QImage img(QString::fromUtf8(win::NativePath(name).c_str()));
    if (img.isNull()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Scales only when both sizes are given; with just one of them the picture keeps its own size.
    if (cx > 0 && cy > 0) img = img.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const bool mono = (flags & LR_MONOCHROME) != 0;
    HBITMAP h = MakeBitmap(img.width(), img.height(), mono ? 1 : 32);
    GdiObject* o = FindObject(h, OBJ_BITMAP);
    // Replaces the black image MakeBitmap made. The conversion to RGB32 matters because Combine
    // and GetDIBits read the rows as QRgb.
    o->image = img.convertToFormat(QImage::Format_RGB32);
    if (mono)
        for (int y = 0; y < o->image.height(); ++y)
            for (int x = 0; x < o->image.width(); ++x)
                o->image.setPixel(x, y, qGray(o->image.pixel(x, y)) > 127 ? 0xFFFFFFFF : 0xFF000000);
    return h;
}
