// Device contexts: where they draw, their attributes, mapping and clipping.
#include "internal/gdi_impl.h"
#include "internal/window_impl.h"
#include "win/commdlg.h"
#include "win/page_dc.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <QScreen>

#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace win::detail {

// The commands of one printer page, painted into a picture as they are drawn.
struct PageRecording {
    // The painter draws into this picture, so the picture is declared first: members are destroyed
    // in reverse order, and the painter must end before its target goes away.
    QPicture picture;
    QPainter painter;
};

namespace {

// The registry behind every handle check. A handle is the address of its DC, so membership can be
// tested by comparing pointers, without reading memory that may already be freed.
std::unordered_set<DC*>& LiveDCs() {
    static std::unordered_set<DC*> live;
    return live;
}

// The device contexts found last: drawing names the same one call after call. A device
// context leaves it when it is freed.
std::array<DC*, 4>& RecentDCs() {
    // Slots start null, and FindDC rejects a null handle before looking here, so an empty slot
    // cannot match.
    static std::array<DC*, 4> recent{};
    return recent;
}

// The slot comes from two address bits above the lowest four: address 0x1230 gives 0x123 & 3 = 3.
// DCs that share a slot merely displace each other, and FindDC then falls back to the live set.
DC*& RecentSlot(DC* dc) { return RecentDCs()[(reinterpret_cast<std::uintptr_t>(dc) >> 4) & 3]; }

// FindDC knows a DC only once it is in the live set, so a new DC has to pass through here before
// its handle is of use.
HDC Register(DC* dc) {
    LiveDCs().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

// One 1x1 bitmap is built on first use and shared by the memory DCs. Being stock, it escapes
// SelectObject's rule of one DC at a time. Its depth is given as 1 bit although the image behind
// it stores 32-bit pixels.
HBITMAP DefaultBitmap() {
    static HBITMAP bitmap = [] {
        auto* o = new GdiObject;
        o->type = OBJ_BITMAP;
        o->stock = true;
        o->bitsPixel = 1;
        o->image = QImage(1, 1, QImage::Format_RGB32);
        o->image.fill(Qt::black);
        return NewObject(o);
    }();
    return bitmap;
}

// Counts one more use of the object, by a current or a saved DC state. Each Hold needs a matching
// Drop.
void Hold(HGDIOBJ h) {
    if (GdiObject* o = FindObject(h)) ++o->selected;
}

// Gives back one use. An object marked for deletion while still selected is deleted here, when its
// last use ends; the count is zeroed first so that DeleteObject sees it as unselected.
void Drop(HGDIOBJ h) {
    GdiObject* o = FindObject(h);
    if (!o) return;
    if (--o->selected <= 0) {
        o->selected = 0;
        if (o->deletePending) DeleteObject(h);
    }
}

// The kind must be set before this call, because it decides whether the default bitmap goes in.
// Palettes are not counted, here or in SelectObject, so none is held.
void InitState(DC& dc) {
    dc.s = DCState{};
    dc.s.pen = GetStockObject(BLACK_PEN);
    dc.s.brush = GetStockObject(WHITE_BRUSH);
    dc.s.font = GetStockObject(SYSTEM_FONT);
    dc.s.palette = GetStockObject(DEFAULT_PALETTE);
    if (dc.kind == DC::Kind::Memory) dc.s.bitmap = DefaultBitmap();
    Hold(dc.s.pen);
    Hold(dc.s.brush);
    Hold(dc.s.font);
    Hold(dc.s.bitmap);
}

// Drops the holds of the current state before blanking it; after the reset the handles would be
// lost and the counts could not be given back.
void ReleaseState(DC& dc) {
    Drop(dc.s.pen);
    Drop(dc.s.brush);
    Drop(dc.s.font);
    Drop(dc.s.bitmap);
    dc.s = DCState{};
}

DC* NewWindowDC(HWND hwnd) {
    auto* dc = new DC;
    dc->kind = hwnd ? DC::Kind::Window : DC::Kind::Screen;
    dc->hwnd = hwnd;
    InitState(*dc);
    Register(dc);
    return dc;
}

// Starts the page's command list from nothing. The first call finds no recording, and deleting
// null does nothing.
void RestartPageRecording(DC& dc) {
    delete dc.recording;
    dc.recording = new PageRecording;
    dc.recording->painter.begin(&dc.recording->picture);
}

// Does nothing for a DC that records no page. The clip is in page pixels, and save and restore
// keep what the callback changes on the painter from reaching the next command.
void RecordOnPage(DC& dc, const QRegion& clip, const std::function<void(QPainter&)>& draw) {
    if (!dc.recording || !dc.recording->painter.isActive()) return;
    QPainter& p = dc.recording->painter;
    p.save();
    p.setClipRegion(clip);
    draw(p);
    p.restore();
}

void FreeDC(DC* dc) {
    delete dc->recording;
    dc->recording = nullptr;
    ReleaseState(*dc);
    // FindDC accepts a pointer found in this slot without asking the live set, so a freed DC left
    // here would still pass as valid. The slot may hold another DC by now, which must stay.
    if (RecentSlot(dc) == dc) RecentSlot(dc) = nullptr;
    LiveDCs().erase(dc);
    delete dc;
}

QSize ScreenSize() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}

void FixedMapping(DCState& s, int mode) {
    // Units per inch of the metric and English modes on a 96-dpi screen.
    int unitsPerInch = 0;
    switch (mode) {
    case MM_LOMETRIC: unitsPerInch = 254; break;
    case MM_HIMETRIC: unitsPerInch = 2540; break;
    case MM_LOENGLISH: unitsPerInch = 100; break;
    case MM_HIENGLISH: unitsPerInch = 1000; break;
    case MM_TWIPS: unitsPerInch = 1440; break;
    default: break;
    }
    if (unitsPerInch) {
        // Window extent over viewport extent gives units per inch over pixels per inch. The
        // negative height makes y grow upwards: in MM_LOMETRIC, 254 units are 96 pixels to the
        // right or 96 pixels up. The scalable modes match neither branch and keep the extents they
        // find.
        s.windowExt = {unitsPerInch, unitsPerInch};
        s.viewportExt = {96, -96};
    } else if (mode == MM_TEXT) {
        s.windowExt = {1, 1};
        s.viewportExt = {1, 1};
    }
}

// Isotropic mapping keeps one unit the same size on both axes: the viewport extent
// shrinks on the axis that would stretch more.
void FixIsotropic(DCState& s) {
    // With a window of 100x100 and a viewport of 200x50, the scales are 2 and 0.5, so the viewport
    // width becomes 100 * 0.5 = 50 and both axes end at 0.5. Signs are kept, so a flipped axis
    // stays flipped. A zero window extent is left alone, as it would be a divisor.
    if (s.mapMode != MM_ISOTROPIC || !s.windowExt.cx || !s.windowExt.cy) return;
    double sx = std::abs(double(s.viewportExt.cx) / s.windowExt.cx);
    double sy = std::abs(double(s.viewportExt.cy) / s.windowExt.cy);
    if (sx < sy) {
        LONG cy = static_cast<LONG>(std::lround(std::abs(double(s.windowExt.cy)) * sx));
        s.viewportExt.cy = s.viewportExt.cy < 0 ? -cy : cy;
    } else if (sy < sx) {
        LONG cx = static_cast<LONG>(std::lround(std::abs(double(s.windowExt.cx)) * sy));
        s.viewportExt.cx = s.viewportExt.cx < 0 ? -cx : cx;
    }
}

// Expects 32-bit pixels. Grey 128 and above turns white, 127 and below black, both fully opaque.
void Monochrome(QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) line[x] = qGray(line[x]) > 127 ? 0xFFFFFFFF : 0xFF000000;
    }
}

} // namespace

// Puts an area of the surface on the page as an image, for changes made to the pixels themselves.
// The copy covers the bounding box, but clipping to the area keeps the parts of the box outside it
// off the page.
void RecordPagePixels(DC& dc, const QRegion& area) {
    QImage* img = Surface(dc);
    if (!dc.recording || !img || area.isEmpty()) return;
    const QRect changed = area.boundingRect() & img->rect();
    const QImage pixels = img->copy(changed);
    RecordOnPage(dc, area, [&](QPainter& p) { p.drawImage(changed.topLeft(), pixels); });
}

// Turns a handle into a DC, or null if it is not live. The pointer is only compared until it is
// known to be live, so a stale handle is rejected without being read.
DC* FindDC(HDC hdc) {
    auto* dc = reinterpret_cast<DC*>(hdc);
    if (!dc) return nullptr;
    DC*& recent = RecentSlot(dc);
    if (recent == dc) return dc;
    if (!LiveDCs().count(dc)) return nullptr;
    recent = dc;
    return dc;
}

// The image stays owned by its window, bitmap, screen or DC. Null means there is nothing to draw
// on, for instance when the window of a DC no longer exists.
QImage* Surface(DC& dc) {
    switch (dc.kind) {
    case DC::Kind::Window: {
        Window* w = Find(dc.hwnd);
        return w ? &w->backing : nullptr;
    }
    case DC::Kind::Memory: {
        GdiObject* b = FindObject(dc.s.bitmap, OBJ_BITMAP);
        return b ? &b->image : nullptr;
    }
    case DC::Kind::Screen: return ScreenSurface(); // one screen, shared by its DCs
    case DC::Kind::Printer: return &dc.scratch;
    }
    return nullptr;
}

// A monochrome bitmap is drawn in 32-bit colour like any other; this tells SurfaceChanged to
// reduce it to black and white afterwards.
static bool IsMonoSurface(DC& dc) {
    if (dc.kind != DC::Kind::Memory) return false;
    GdiObject* b = FindObject(dc.s.bitmap, OBJ_BITMAP);
    return b && b->bitsPixel == 1;
}

// Computes where drawing may land, in device pixels: the surface, cut by the paint region and by
// the selected clip. The surface pointer is handed out even when the result is empty because
// drawing is suppressed, so callers check both.
QRegion EffectiveClip(DC& dc, QImage** surface) {
    Window* w = dc.kind == DC::Kind::Window ? Find(dc.hwnd) : nullptr;
    QImage* img = dc.kind == DC::Kind::Window ? (w ? &w->backing : nullptr) : Surface(dc);
    if (surface) *surface = img;
    if (!img) return {};
    if (dc.kind == DC::Kind::Window) {
        // With redraw switched off, only a DC that is painting may still draw.
        if (w && !w->redraw && !dc.paint) return {};
        if (w && !dc.lockDraw) {
            // A window locked against drawing takes only what its lock-aware DCs draw.
            if (g_lockedWindow && (g_lockedWindow == dc.hwnd || IsChild(g_lockedWindow, dc.hwnd))) return {};
        }
    }
    // The memo holds the inputs of the last computation and is reused only if they all match. The
    // redraw and lock tests above are not among them, so they must run before this. The surface's
    // size is enough, since only its rectangle enters the result.
    DC::ClipMemo& memo = dc.clipMemo;
    if (memo.valid && memo.surface == img->size() && memo.paint == dc.paint && memo.hasClip == dc.s.hasClip &&
        (!dc.paint || memo.paintRegion == dc.paintRegion) && (!dc.s.hasClip || memo.clip == dc.s.clip))
        return memo.result;
    QRegion r(img->rect());
    if (dc.paint) r &= dc.paintRegion;
    if (dc.s.hasClip) r &= dc.s.clip;
    memo.valid = true;
    memo.surface = img->size();
    memo.paint = dc.paint;
    memo.hasClip = dc.s.hasClip;
    memo.paintRegion = dc.paint ? dc.paintRegion : QRegion();
    memo.clip = dc.s.hasClip ? dc.s.clip : QRegion();
    memo.result = r;
    return r;
}

// Has to follow each change of the pixels. The rectangle is not used: a monochrome bitmap is
// converted as a whole and a window's client is updated as a whole.
void SurfaceChanged(DC& dc, const QRect&) {
    if (IsMonoSurface(dc)) {
        if (QImage* img = Surface(dc)) Monochrome(*img);
    }
    // Inside BeginPaint the window is shown once, by EndPaint.
    if (dc.kind == DC::Kind::Window && !dc.paint) {
        if (Window* w = Find(dc.hwnd); w && w->client) w->client->update();
    }
    if (dc.kind == DC::Kind::Screen) ScreenChanged();
}

// Device pixels per logical unit, negative on a flipped axis. A zero window extent counts as scale
// 1 rather than dividing by zero.
double ScaleX(const DCState& s) { return s.windowExt.cx ? double(s.viewportExt.cx) / s.windowExt.cx : 1.0; }
double ScaleY(const DCState& s) { return s.windowExt.cy ? double(s.viewportExt.cy) / s.windowExt.cy : 1.0; }

QPoint ToDevice(const DCState& s, int x, int y) {
    // MM_TEXT is one unit per pixel, so it needs only the origins and stays in exact integers.
    if (s.mapMode == MM_TEXT)
        return {x - s.windowOrg.x + s.viewportOrg.x, y - s.windowOrg.y + s.viewportOrg.y};
    // In MM_LOMETRIC with both origins at zero, x = 127 gives 127 * 96 / 254 = 48 and y = 127
    // gives -48. The viewport origin is in pixels, so it is added after scaling.
    long dx = std::lround((double(x) - s.windowOrg.x) * ScaleX(s)) + s.viewportOrg.x;
    long dy = std::lround((double(y) - s.windowOrg.y) * ScaleY(s)) + s.viewportOrg.y;
    return {static_cast<int>(dx), static_cast<int>(dy)};
}

// The inverse of ToDevice, with a zero scale replaced by 1 to avoid dividing by it. Rounding means
// a round trip need not return the same point: in MM_HIMETRIC one unit is about 0.04 pixel, which
// maps to 0 and back to 0.
QPoint ToLogical(const DCState& s, int x, int y) {
    if (s.mapMode == MM_TEXT)
        return {x - s.viewportOrg.x + s.windowOrg.x, y - s.viewportOrg.y + s.windowOrg.y};
    double sx = ScaleX(s), sy = ScaleY(s);
    long lx = std::lround((double(x) - s.viewportOrg.x) / (sx ? sx : 1)) + s.windowOrg.x;
    long ly = std::lround((double(y) - s.viewportOrg.y) / (sy ? sy : 1)) + s.windowOrg.y;
    return {static_cast<int>(lx), static_cast<int>(ly)};
}

// Runs a drawing callback on the DC's surface. For a page in copy mode the callback runs twice, on
// the pixels and on the recording, so it must draw the same each time. The bounds are in device
// pixels and matter only to the other mix modes, where anything drawn outside them is lost.
void DrawOnSurface(DC& dc, const std::function<void(QPainter&)>& draw, bool usesRop2, const QRect& bounds) {
    QImage* img = nullptr;
    QRegion clip = EffectiveClip(dc, &img);
    if (!img || img->isNull() || clip.isEmpty()) return;
    // Drawing that ignores the mix mode is treated as a plain copy, whatever the DC has set.
    int rop = usesRop2 ? dc.s.rop2 : R2_COPYPEN;
    if (rop == R2_NOP) return;
    if (rop == R2_COPYPEN) {
        QPainter p(img);
        // A clip of the whole surface clips nothing the surface's own edges do not.
        if (clip.rectCount() != 1 || clip.boundingRect() != img->rect()) p.setClipRegion(clip);
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(p);
        SurfaceChanged(dc, clip.boundingRect());
        if (dc.recording) RecordOnPage(dc, clip, draw);
        return;
    }
    // Draw the shape on a clear layer, then combine every covered pixel with the
    // destination through the mix mode: exact for XOR, so drawing twice restores.
    QRect area = bounds.isValid() ? (bounds & img->rect()) : img->rect();
    clip &= area;
    if (clip.isEmpty()) return;
    QImage layer(area.size(), QImage::Format_ARGB32);
    // Fully transparent, so that alpha afterwards tells which pixels the shape covered.
    layer.fill(0);
    {
        // The inner scope ends the painter before the layer's pixels are read.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        // The callback draws in surface coordinates; this shift brings the area's corner to the
        // layer's origin.
        p.translate(-area.topLeft());
        draw(p);
    }
    for (const QRect& r : clip) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // The row pointer is moved back by the area's left edge so that surface x indexes it
            // directly: with the area starting at 10, src[10] is the layer's first column. QRect's
            // bottom and right are inclusive, hence the <= in the loops.
            const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y - area.top())) - area.left();
            auto* dst = reinterpret_cast<QRgb*>(img->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                if (qAlpha(src[x]) >= 128) dst[x] = Rop2(rop, src[x], dst[x]);
        }
    }
    SurfaceChanged(dc, clip.boundingRect());
    // A mix with what is already on the page has no drawing command: the page keeps the
    // resulting pixels of that area.
    if (dc.recording) {
        QRect changed = clip.boundingRect();
        QImage result = img->copy(changed);
        RecordOnPage(dc, clip, [&](QPainter& p) { p.drawImage(changed.topLeft(), result); });
    }
}

HWND g_lockedWindow = nullptr;

// The DCs are collected first because FreeDC erases from the set being walked. A window's own DC
// goes too, which ReleaseDC and DeleteDC refuse to free.
void ReleaseWindowDCs(HWND hwnd) {
    std::vector<DC*> gone;
    for (DC* dc : LiveDCs())
        if (dc->kind == DC::Kind::Window && dc->hwnd == hwnd) gone.push_back(dc);
    for (DC* dc : gone) FreeDC(dc);
}

} // namespace win::detail

using namespace win::detail;

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    EnsureApplication();
    // The desktop window stands for the whole screen, which NewWindowDC expects as null.
    if (hwnd == GetDesktopWindow()) hwnd = nullptr;
    Window* w = hwnd ? Find(hwnd) : nullptr;
    if (hwnd && !w) return nullptr;
    if (w && (w->cls->style & CS_OWNDC)) {
        // An own DC is made on first request and handed out again on later ones, so its attributes
        // last from one GetDC to the next.
        if (!w->ownDC) {
            DC* dc = NewWindowDC(hwnd);
            dc->ownDC = true;
            w->ownDC = reinterpret_cast<HDC>(dc);
        }
        // The DC outlives the call, so the flag is set afresh each time, or an earlier request's
        // lock permission would linger.
        if (DC* dc = FindDC(w->ownDC)) dc->lockDraw = (flags & DCX_LOCKWINDOWUPDATE) != 0;
        return w->ownDC;
    }
    DC* dc = NewWindowDC(hwnd);
    dc->lockDraw = (flags & DCX_LOCKWINDOWUPDATE) != 0;
    if (GdiObject* r = FindObject(clip, OBJ_REGION)) {
        dc->s.hasClip = true;
        dc->s.clip = r->region;
    }
    return reinterpret_cast<HDC>(dc);
}

HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

// Memory DCs are refused, as they end through DeleteDC. Releasing an own DC reports success but
// keeps it and its state.
int ReleaseDC(HWND, HDC hdc) {
    DC* dc = FindDC(hdc);
    if (!dc || dc->kind == DC::Kind::Memory) return 0;
    if (dc->ownDC) return 1;
    FreeDC(dc);
    return 1;
}

// Starts with the shared 1x1 bitmap, so a bitmap of real size has to be selected before drawing
// has room.
HDC CreateCompatibleDC(HDC) {
    EnsureApplication();
    auto* dc = new DC;
    dc->kind = DC::Kind::Memory;
    InitState(*dc);
    return Register(dc);
}

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void* devmode) {
    EnsureApplication();
    // "DISPLAY" is the screen; any other device is a printer page: the paper, orientation
    // and resolution of the DEVMODE given, else Letter at 100 dpi.
    if (!driver || QString::fromUtf8(driver).compare("DISPLAY", Qt::CaseInsensitive) == 0)
        return reinterpret_cast<HDC>(NewWindowDC(nullptr));
    const auto* dm = static_cast<const DEVMODE*>(devmode);
    // The size is tested before the other fields are read, since a shorter structure would not
    // contain them all.
    if (dm && dm->dmSize >= sizeof(DEVMODE) && (dm->dmFields & DM_PAPERWIDTH) && (dm->dmFields & DM_PAPERLENGTH) &&
        dm->dmPaperWidth > 0 && dm->dmPaperLength > 0) {
        int dpi = (dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0 ? dm->dmYResolution : 150;
        // Paper is measured in tenths of a millimetre, 254 to the inch, and adding 127 rounds to
        // the nearest pixel. A4 at 150 dpi: 2100 gives 1240 and 2970 gives 1754, swapped for
        // landscape.
        int w = (dm->dmPaperWidth * dpi + 127) / 254;
        int h = (dm->dmPaperLength * dpi + 127) / 254;
        if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
        return win::CreatePageDC(w, h, dpi);
    }
    return win::CreatePageDC(850, 1100, 100);
}

BOOL DeleteDC(HDC hdc) {
    DC* dc = FindDC(hdc);
    if (!dc || dc->ownDC) return FALSE;
    FreeDC(dc);
    return TRUE;
}

HWND WindowFromDC(HDC hdc) {
    DC* dc = FindDC(hdc);
    return dc ? dc->hwnd : nullptr;
}

// The saved copy takes its own holds, so its objects survive being deselected and deleted
// meanwhile. The result is the new depth, counted from 1, which RestoreDC accepts as a level.
int SaveDC(HDC hdc) {
    DC* dc = FindDC(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->s);
    for (HGDIOBJ h : {dc->s.pen, dc->s.brush, dc->s.font, dc->s.bitmap}) Hold(h);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DC* dc = FindDC(hdc);
    if (!dc || dc->saved.empty()) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative values count back from the newest state, positive ones are levels from SaveDC. With
    // three saved, -1 gives index 2 and 1 gives index 0; 0 gives -1 and is refused.
    int index = saved < 0 ? n + saved : saved - 1;
    if (index < 0 || index >= n) return FALSE;
    // States newer than the chosen one are discarded along with their holds.
    while (static_cast<int>(dc->saved.size()) > index + 1) {
        const DCState& s = dc->saved.back();
        for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap}) Drop(h);
        dc->saved.pop_back();
    }
    // An object in both states still has the saved state's hold, so releasing the current state
    // first cannot delete it.
    ReleaseState(*dc);
    dc->s = dc->saved.back(); // keeps the holds taken by SaveDC
    dc->saved.pop_back();
    return TRUE;
}

// Returns the object replaced, so the caller can put it back later, or null if nothing was
// selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DC* dc = FindDC(hdc);
    GdiObject* o = FindObject(object);
    if (!dc || !o) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->type) {
    case OBJ_PEN: slot = &dc->s.pen; break;
    case OBJ_BRUSH: slot = &dc->s.brush; break;
    case OBJ_FONT: slot = &dc->s.font; break;
    case OBJ_PAL: slot = &dc->s.palette; break;
    case OBJ_BITMAP:
        // A bitmap goes into one memory device context at a time.
        if (dc->kind != DC::Kind::Memory) return nullptr;
        if (o->selected > 0 && dc->s.bitmap != object && !o->stock) return nullptr;
        slot = &dc->s.bitmap;
        break;
    case OBJ_REGION:
        // A region is copied rather than held, so the result is the kind of the resulting clip,
        // cast to a handle, and not an earlier object.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(hdc, object)));
    default: return nullptr;
    }
    HGDIOBJ old = *slot;
    // Selecting the current object again must not change its count.
    if (old == object) return old;
    *slot = object;
    if (o->type != OBJ_PAL) {
        Hold(object);
        Drop(old);
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DC* dc = FindDC(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->s.pen;
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_FONT: return dc->s.font;
    case OBJ_BITMAP: return dc->s.bitmap;
    case OBJ_PAL: return dc->s.palette;
    default: return nullptr;
    }
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) { return SelectObject(hdc, palette); }
UINT RealizePalette(HDC hdc) { return FindDC(hdc) ? 0 : static_cast<UINT>(-1); }

// An unknown or null handle is answered as a 96-dpi screen. Memory and printer DCs report the size
// of their surface, windows and the screen that of the primary screen.
int GetDeviceCaps(HDC hdc, int index) {
    EnsureApplication();
    DC* dc = FindDC(hdc);
    QSize size = ScreenSize();
    if (dc && (dc->kind == DC::Kind::Memory || dc->kind == DC::Kind::Printer)) {
        if (QImage* img = Surface(*dc)) size = img->size();
    }
    const int dpi = dc ? dc->dpi : 96;
    switch (index) {
    case HORZRES: return size.width();
    case VERTRES: return size.height();
    // Millimetres, which is pixels * 25.4 / dpi in integers and rounded down: 850 pixels at 100
    // dpi give 215.
    case HORZSIZE: return size.width() * 254 / (dpi * 10);
    case VERTSIZE: return size.height() * 254 / (dpi * 10);
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case BITSPIXEL: {
        if (dc && dc->kind == DC::Kind::Memory) {
            if (GdiObject* b = FindObject(dc->s.bitmap, OBJ_BITMAP)) return b->bitsPixel;
        }
        return 32;
    }
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    case TECHNOLOGY: return dc && dc->kind == DC::Kind::Printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
    case PHYSICALWIDTH: return size.width();
    case PHYSICALHEIGHT: return size.height();
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

// A page is kept twice, as pixels and as recorded commands, both starting blank. The caller owns
// the handle and ends it with DeleteDC.
HDC win::CreatePageDC(int width, int height, int dpi) {
    if (width <= 0 || height <= 0 || dpi <= 0) return nullptr;
    EnsureApplication();
    auto* dc = new DC;
    dc->kind = DC::Kind::Printer;
    dc->dpi = dpi;
    dc->scratch = QImage(width, height, QImage::Format_RGB32);
    dc->scratch.fill(Qt::white);
    InitState(*dc);
    RestartPageRecording(*dc);
    return Register(dc);
}

// The pointer leads into the DC's own image, so it must not be used after the DC is freed. Rows
// are bytesPerLine apart, and each of the three outputs may be null.
const unsigned char* win::PagePixels(HDC hdc, int* width, int* height, int* bytesPerLine) {
    DC* dc = FindDC(hdc);
    if (!dc || dc->kind != DC::Kind::Printer) return nullptr;
    if (width) *width = dc->scratch.width();
    if (height) *height = dc->scratch.height();
    if (bytesPerLine) *bytesPerLine = static_cast<int>(dc->scratch.bytesPerLine());
    return dc->scratch.constBits();
}

BOOL win::ClearPage(HDC hdc) {
    DC* dc = FindDC(hdc);
    if (!dc || dc->kind != DC::Kind::Printer) return FALSE;
    // Pixels and recording are reset together so that they keep showing the same page. Pens,
    // mapping and other attributes stay as they are.
    dc->scratch.fill(Qt::white);
    RestartPageRecording(*dc);
    return TRUE;
}

BOOL win::PlayPage(HDC hdc, QPainter& target) {
    DC* dc = FindDC(hdc);
    if (!dc || dc->kind != DC::Kind::Printer || !dc->recording) return FALSE;
    // A picture is complete only once its painter ended, and a new painter starts it
    // empty: the page goes on recording over what it held so far.
    PageRecording& r = *dc->recording;
    r.painter.end();
    // Taken before the painter begins again, because that empties r.picture.
    QPicture sofar = r.picture;
    target.save();
    // Playing a picture scales it from its own resolution to the device's: undone, so one
    // page pixel stays one unit of the target's coordinates.
    if (QPaintDevice* device = target.device()) {
        // With the picture at 96 dpi and the target at 300, this scales by 0.32, which cancels the
        // 300 / 96 that drawPicture applies.
        if (device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
            target.scale(double(sofar.logicalDpiX()) / device->logicalDpiX(),
                         double(sofar.logicalDpiY()) / device->logicalDpiY());
    }
    target.drawPicture(0, 0, sofar);
    target.restore();
    r.painter.begin(&r.picture);
    // Replaying the old commands into the fresh recording lets the page be played again, with
    // later drawing added on top.
    r.painter.drawPicture(0, 0, sofar);
    return TRUE;
}

// ---- attributes -------------------------------------------------------------------------

#define DC_ATTRIBUTE(Setter, Getter, Type, field, fail)  \
    Type Setter(HDC hdc, Type value) {                    \
        DC* dc = FindDC(hdc);                             \
        if (!dc) return fail;                             \
        Type old = dc->s.field;                           \
        dc->s.field = value;                              \
        return old;                                       \
    }                                                     \
    Type Getter(HDC hdc) {                                \
        DC* dc = FindDC(hdc);                             \
        return dc ? dc->s.field : fail;                   \
    }

// Each line defines a setter that returns the previous value and a getter, both giving the last
// argument for an unknown handle. Values are stored unchecked.
DC_ATTRIBUTE(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID)
DC_ATTRIBUTE(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_ATTRIBUTE(SetBkMode, GetBkMode, int, bkMode, 0)
DC_ATTRIBUTE(SetROP2, GetROP2, int, rop2, 0)
DC_ATTRIBUTE(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, 0xFFFFFFFF)

BOOL GetBrushOrgEx(HDC hdc, LPPOINT point) {
    DC* dc = FindDC(hdc);
    if (!dc || !point) return FALSE;
    *point = dc->s.brushOrg;
    return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.brushOrg;
    dc->s.brushOrg = {x, y};
    return TRUE;
}

// ---- mapping ----------------------------------------------------------------------------

int SetMapMode(HDC hdc, int mode) {
    DC* dc = FindDC(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->s.mapMode;
    dc->s.mapMode = mode;
    // The origins are untouched. A switch to a scalable mode starts from the extents of the mode
    // before it.
    FixedMapping(dc->s, mode);
    return old;
}

int GetMapMode(HDC hdc) {
    DC* dc = FindDC(hdc);
    return dc ? dc->s.mapMode : 0;
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
    DC* dc = FindDC(hdc);
    // Zero is refused because the window extent is a divisor in the scale.
    if (!dc || !x || !y) return FALSE;
    if (old) *old = dc->s.windowExt;
    // Only the scalable modes take extents.
    if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC) return TRUE;
    dc->s.windowExt = {x, y};
    // In isotropic mode this trims the viewport left by earlier calls, while SetViewportExtEx
    // trims the one just given. The order therefore matters: set the window extent first, then the
    // viewport.
    FixIsotropic(dc->s);
    return TRUE;
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
    DC* dc = FindDC(hdc);
    if (!dc || !x || !y) return FALSE;
    if (old) *old = dc->s.viewportExt;
    if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC) return TRUE;
    dc->s.viewportExt = {x, y};
    FixIsotropic(dc->s);
    return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.windowOrg;
    dc->s.windowOrg = {x, y};
    return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.viewportOrg;
    dc->s.viewportOrg = {x, y};
    return TRUE;
}

BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    // Going through the setter also fills old with the origin before the move.
    return SetWindowOrgEx(hdc, dc->s.windowOrg.x + dx, dc->s.windowOrg.y + dy, old);
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    return SetViewportOrgEx(hdc, dc->s.viewportOrg.x + dx, dc->s.viewportOrg.y + dy, old);
}

BOOL GetWindowExtEx(HDC hdc, SIZE* size) {
    DC* dc = FindDC(hdc);
    if (!dc || !size) return FALSE;
    *size = dc->s.windowExt;
    return TRUE;
}

BOOL GetViewportExtEx(HDC hdc, SIZE* size) {
    DC* dc = FindDC(hdc);
    if (!dc || !size) return FALSE;
    *size = dc->s.viewportExt;
    return TRUE;
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT point) {
    DC* dc = FindDC(hdc);
    if (!dc || !point) return FALSE;
    *point = dc->s.windowOrg;
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT point) {
    DC* dc = FindDC(hdc);
    if (!dc || !point) return FALSE;
    *point = dc->s.viewportOrg;
    return TRUE;
}

// Converts the points in place. A count of zero or less changes nothing and still succeeds.
BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
    DC* dc = FindDC(hdc);
    if (!dc || !points) return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = ToLogical(dc->s, points[i].x, points[i].y);
        points[i] = {p.x(), p.y()};
    }
    return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
    DC* dc = FindDC(hdc);
    if (!dc || !points) return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = ToDevice(dc->s, points[i].x, points[i].y);
        points[i] = {p.x(), p.y()};
    }
    return TRUE;
}

// ---- clipping ---------------------------------------------------------------------------

static QRect DeviceRect(const DCState& s, int l, int t, int r, int b) {
    // A flipped axis swaps the corners, so they are sorted. Right and bottom are exclusive here
    // but inclusive in QRect, hence the -1: 10 to 20 covers pixels 10 to 19, and 10 to 10 gives an
    // empty rectangle.
    QPoint a = ToDevice(s, l, t), c = ToDevice(s, r, b);
    return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                 QPoint(std::max(a.x(), c.x()) - 1, std::max(a.y(), c.y()) - 1));
}

// Describes the clip that drawing would really meet, so a window with redraw off gives NULLREGION
// whatever clip is selected.
static int ClipKind(DC& dc) {
    QRegion r = EffectiveClip(dc);
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The region is taken as device pixels, without mapping, and copied, so later changes to the
// region object do not reach the DC. An invalid handle leaves the old clip in place.
int SelectClipRgn(HDC hdc, HRGN region) {
    DC* dc = FindDC(hdc);
    if (!dc) return ERROR;
    if (!region) {
        dc->s.hasClip = false;
        dc->s.clip = QRegion();
    } else {
        GdiObject* r = FindObject(region, OBJ_REGION);
        if (!r) return ERROR;
        dc->s.hasClip = true;
        dc->s.clip = r->region;
    }
    return ClipKind(*dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = FindDC(hdc);
    if (!dc) return ERROR;
    QRegion r(DeviceRect(dc->s, left, top, right, bottom));
    // Without a clip there is nothing to intersect with, so the whole surface serves as the start.
    if (!dc->s.hasClip) {
        QImage* img = Surface(*dc);
        dc->s.clip = img ? QRegion(img->rect()) : QRegion();
        dc->s.hasClip = true;
    }
    dc->s.clip &= r;
    return ClipKind(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = FindDC(hdc);
    if (!dc) return ERROR;
    if (!dc->s.hasClip) {
        QImage* img = Surface(*dc);
        dc->s.clip = img ? QRegion(img->rect()) : QRegion();
        dc->s.hasClip = true;
    }
    // Cutting a hole out of the middle leaves several rectangles, which ClipKind reports as
    // COMPLEXREGION.
    dc->s.clip -= QRegion(DeviceRect(dc->s, left, top, right, bottom));
    return ClipKind(*dc);
}

int GetClipBox(HDC hdc, LPRECT rect) {
    DC* dc = FindDC(hdc);
    if (!dc || !rect) return ERROR;
    QRegion r = EffectiveClip(*dc);
    // An empty clip is a normal answer, but not when it comes from a window that no longer exists.
    if (r.isEmpty() && dc->kind == DC::Kind::Window && !Find(dc->hwnd)) return ERROR;
    QRect b = r.boundingRect();
    QPoint a = ToLogical(dc->s, b.left(), b.top());
    // Left plus width gives the exclusive edge that RECT needs, where QRect's right would be one
    // less. An unclipped 100x50 surface in MM_TEXT gives 0, 0, 100, 50. Sorting the corners covers
    // flipped axes.
    QPoint c = ToLogical(dc->s, b.left() + b.width(), b.top() + b.height());
    *rect = r.isEmpty() ? RECT{0, 0, 0, 0}
                        : RECT{std::min(a.x(), c.x()), std::min(a.y(), c.y()), std::max(a.x(), c.x()),
                               std::max(a.y(), c.y())};
    return r.isEmpty() ? NULLREGION : (r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
    DC* dc = FindDC(hdc);
    if (!dc || !rect) return FALSE;
    // The logical rectangle is mapped first, as the clip is in device pixels. One shared pixel is
    // enough for TRUE.
    return EffectiveClip(*dc).intersects(DeviceRect(dc->s, rect->left, rect->top, rect->right, rect->bottom));
}
