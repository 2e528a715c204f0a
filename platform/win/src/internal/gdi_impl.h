// Internal state of device contexts and drawing objects.
#pragma once

#include "win/gdi.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRegion>

#include <functional>
#include <vector>

class QPainter;

namespace win::detail {

struct GdiObject {
    int type = 0; // OBJ_PEN, OBJ_BRUSH, ...
    bool stock = false;
    int selected = 0; // how many device contexts hold it
    bool deletePending = false;
    // pen
    int penStyle = PS_SOLID;
    int penWidth = 0;
    COLORREF color = 0; // pen and solid or hatched brush colour
    // brush
    UINT brushStyle = BS_SOLID;
    int hatch = 0;
    QImage pattern; // pattern brushes
    bool patternMono = false;
    // font
    LOGFONT logFont{};
    // bitmap
    QImage image; // Format_RGB32; a monochrome bitmap holds only black and white
    int bitsPixel = 32;
    // region (device coordinates)
    QRegion region;
    // palette
    std::vector<PALETTEENTRY> entries;
};

GdiObject* FindObject(HGDIOBJ handle, int type = 0);
HGDIOBJ NewObject(GdiObject* object);

struct PageRecording;

struct DCState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    POINT current{0, 0};
    UINT textAlign = TA_LEFT | TA_TOP;
    bool hasClip = false;
    QRegion clip; // device coordinates
    POINT brushOrg{0, 0};
};

struct DC {
    enum class Kind { Window, Memory, Screen, Printer } kind = Kind::Memory;
    HWND hwnd = nullptr;
    bool paint = false;       // from BeginPaint
    bool lockDraw = false;    // DCX_LOCKWINDOWUPDATE
    bool ownDC = false;       // the window's own DC (CS_OWNDC): kept across GetDC calls
    QRegion paintRegion;      // BeginPaint's update region (device)
    DCState s;
    std::vector<DCState> saved;
    QImage scratch;           // the screen's surface, and a printer's page
    int dpi = 96;             // pixels per inch of the surface
    // A printer's page also keeps what is drawn as drawing commands (text stays text), so
    // a printer or PDF writer gets the page at its own resolution.
    PageRecording* recording = nullptr;
    // The clip region last worked out and what it was worked out from: a paint asks for it
    // once for every thing it draws, and it seldom changes in between.
    struct ClipMemo {
        bool valid = false;
        QSize surface;
        bool paint = false;
        bool hasClip = false;
        QRegion paintRegion;
        QRegion clip;
        QRegion result;
    } clipMemo;
};


DC* FindDC(HDC hdc);
// The image a device context draws on, or null when there is none (a window gone).
QImage* Surface(DC& dc);
// The clip region of a device context in device coordinates, limited to its surface;
// surface, when given, receives what Surface gives (found once for both).
QRegion EffectiveClip(DC& dc, QImage** surface = nullptr);
// The screen's surface, and showing what was drawn on it (screen_overlay.cpp).
QImage* ScreenSurface();
void ScreenChanged();
// Shows what was drawn on a window's device context.
void SurfaceChanged(DC& dc, const QRect& deviceRect);
// Logical to device coordinates and lengths.
QPoint ToDevice(const DCState& s, int x, int y);
QPoint ToLogical(const DCState& s, int x, int y);
double ScaleX(const DCState& s);
double ScaleY(const DCState& s);

QColor ToQColor(COLORREF c);
COLORREF FromQColor(QColor c);
// The colour of a system colour index (COLOR_xxx).
COLORREF SysColor(int index);
// The brush a class background handle stands for: a brush, or COLOR_xxx + 1.
HBRUSH ResolveBrush(HBRUSH brush);
QFont MakeQFont(const LOGFONT& lf, double scaleY);
// The installed family a face name is drawn with: the face itself (in the installed
// spelling), else an installed family made to the same metrics (Arial's "Liberation Sans",
// Times New Roman's "Liberation Serif", ...); empty when there is neither.
QString InstalledFace(const QString& face);

// The rop2 truth table: bit (pen*2 + dest) of (rop2 - 1) gives the result.
inline QRgb Rop2(int rop2, QRgb p, QRgb d) {
    unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
    QRgb r = 0;
    if (table & 1) r |= ~p & ~d;
    if (table & 2) r |= ~p & d;
    if (table & 4) r |= p & ~d;
    if (table & 8) r |= p & d;
    return (r & 0x00FFFFFF) | 0xFF000000;
}

// The colour a brush puts at each device pixel for the raster operations, looked up once:
// one colour (white for the null brush), or a pattern repeated from the brush origin, a
// monochrome one in the text colour for 0 bits and the background for 1.
struct BrushTile {
    BrushTile(DC& dc, HBRUSH handle);
    bool Solid() const { return tile.empty(); }
    QRgb At(int x, int y) const {
        if (tile.empty()) return colour;
        const int px = ((x - org.x) % w + w) % w, py = ((y - org.y) % h + h) % h;
        return tile[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)];
    }
    QRgb colour = 0xFFFFFFFF;
    std::vector<QRgb> tile;
    int w = 0, h = 0;
    POINT org{0, 0};
};

// Pens (gdi_lines.cpp): the selected one (the black pen when none), its width in device
// pixels, whether it draws one pixel wide, its dash pattern in pixels on and off (empty:
// solid), and the painter pen of a wide one.
GdiObject* CurrentPen(DC& dc);
int DeviceWidth(DC& dc, const GdiObject& pen);
bool Cosmetic(DC& dc, const GdiObject& pen);
std::vector<int> DashPattern(int style);
QPen WidePen(DC& dc, const GdiObject& pen);
// The pixels of a one-pixel line from a to b, without b itself, as the system draws it.
void LinePixels(QPoint a, QPoint b, std::vector<QPoint>& out);
// Plots pixels with the pen's colour and dash pattern; gaps take the background colour in
// opaque mode.
void PlotPixels(DC& dc, const GdiObject& pen, const std::vector<QPoint>& pixels, QPainter& p);

// A printer's page takes what a blit left in the area as pixels (a blit has no drawing
// command to keep).
void RecordPagePixels(DC& dc, const QRegion& area);

// Runs a drawing on the device context's surface with its clip and its raster operation.
// The painter comes in device coordinates with no antialiasing. bounds, when given, holds
// everything the drawing touches: a mix mode other than copy then only works that area.
void DrawOnSurface(DC& dc, const std::function<void(QPainter&)>& draw, bool usesRop2 = true,
                   const QRect& bounds = QRect());

} // namespace win::detail
