// Shapes and fills.
#include "internal/gdi_impl.h"
#include "internal/window_impl.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include <cmath>

namespace win::detail {
namespace {

// Draws filled and outlined shapes, edges and focus frames, and reads or writes single pixels, for
// a device context. An entry point looks up the context from its handle, takes logical coordinates
// to device ones, resolves pen and brush, and gives DrawOnSurface a lambda that paints. Solid
// fills can bypass the painter and write rows straight into the image; those writes and SetPixel's
// are reported through SurfaceChanged. The raster mode is shared state in the context, so the
// functions that need a special one set it, draw, and put the old one back.
QImage Recoloured(const QImage& mono, COLORREF zero, COLORREF one) {
    QImage img = mono.convertToFormat(QImage::Format_RGB32);
    QRgb c0 = ToQColor(zero).rgb(), c1 = ToQColor(one).rgb();
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) line[x] = qGray(line[x]) > 127 ? c1 : c0;
    }
    return img;
}

} // namespace

// A Qt brush for a brush handle on this device context (null brush: Qt::NoBrush).
QBrush ToQBrush(DC& dc, HBRUSH handle) {
    // ResolveBrush also accepts the small integers that stand for system colours, so the handle
    // passed in need not be a real object.
    GdiObject* b = FindObject(ResolveBrush(handle), OBJ_BRUSH);
    if (!b || b->brushStyle == BS_NULL) return Qt::NoBrush;
    if (b->brushStyle == BS_SOLID) return QBrush(ToQColor(b->color));
    if (b->brushStyle == BS_PATTERN) {
        // A monochrome pattern takes the text colour for 0 bits and the background for 1.
        QImage img = b->patternMono ? Recoloured(b->pattern, dc.s.textColor, dc.s.bkColor) : b->pattern;
        QBrush qb(img);
        // Tiles start at the brush origin instead of the device corner: an 8-pixel pattern with
        // origin x = 3 begins a new tile at x = 3, 11, 19 and so on.
        qb.setTransform(QTransform::fromTranslate(dc.s.brushOrg.x, dc.s.brushOrg.y));
        return qb;
    }
    static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // CreateHatchBrush stores the hatch number as given, so the clamp keeps the table index in
    // range: a hatch of 9 is drawn as entry 5, the diagonal cross.
    return QBrush(ToQColor(b->color), hatches[std::clamp(b->hatch, 0, 5)]);
}

// Unpacks a brush into plain pixels for code that works without a painter. A pattern fills tile,
// row after row, with its size and origin; a brush without a pattern image sets just colour. For a
// null brush or an unknown handle the constructor returns early and the members keep their
// defaults.
BrushTile::BrushTile(DC& dc, HBRUSH handle) {
    GdiObject* b = FindObject(ResolveBrush(handle), OBJ_BRUSH);
    if (!b || b->brushStyle == BS_NULL) return;
    if (b->brushStyle == BS_PATTERN && !b->pattern.isNull()) {
        w = b->pattern.width();
        h = b->pattern.height();
        org = dc.s.brushOrg;
        tile.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        const QRgb zero = ToQColor(dc.s.textColor).rgb(), one = ToQColor(dc.s.bkColor).rgb();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = b->pattern.pixel(x, y);
                // With w = 8, pixel (3, 2) lands at index 2 * 8 + 3 = 19. Monochrome patterns take
                // the context's colours at this moment, so a tile is out of date once the text or
                // background colour changes.
                tile[static_cast<std::size_t>(y) * w + x] = b->patternMono ? (qGray(c) > 127 ? one : zero) : c;
            }
        return;
    }
    colour = ToQColor(b->color).rgb();
}

// A logical rectangle in device coordinates, normalised.
QRect DeviceRectOf(DC& dc, int l, int t, int r, int b) {
    // The right and bottom edges are exclusive, while QRect's are inclusive, hence the - 1 below.
    // Device edges 10 and 20 give pixels 10 to 19, a width of 10, also when the corners come
    // swapped. Equal edges give an empty rectangle.
    QPoint a = ToDevice(dc.s, l, t), c = ToDevice(dc.s, r, b);
    return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                 QPoint(std::max(a.x(), c.x()) - 1, std::max(a.y(), c.y()) - 1));
}

// A solid colour copied into a surface of plain pixels: the pixels a painter's fill puts
// there, written straight into the rows inside the clip.
static bool FillSolid(DC& dc, const QRect& r, const GdiObject& brush, bool useRop2) {
    // False means "not handled", and the caller then takes the painter's way. A recording context
    // must go that way so that the drawing command is kept as well, and so must a raster mode that
    // mixes with the pixels already there.
    if (brush.brushStyle != BS_SOLID || dc.recording || (useRop2 && dc.s.rop2 != R2_COPYPEN)) return false;
    QImage* img = nullptr;
    const QRegion clip = EffectiveClip(dc, &img);
    if (!img || img->isNull() || img->format() != QImage::Format_RGB32) return false;
    const QRect area = r & clip.boundingRect();
    // Nothing visible counts as handled; falling back to the painter would gain nothing.
    if (area.isEmpty()) return true;
    const QRgb colour = ToQColor(brush.color).rgb();
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    // The clip's bounding box can cover pixels outside the clip itself, so the area is cut again
    // with each rectangle of the region. The rows are addressed without a range check, which
    // relies on the clip lying inside the image.
    for (const QRect& part : clip) {
        const QRect fill = part & area;
        if (fill.isEmpty()) continue;
        for (int y = fill.top(); y <= fill.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
            // right() is the last pixel and std::fill wants one past it: left 2 and width 3 give
            // right 4, and pixels 2, 3 and 4 are written.
            std::fill(row + fill.left(), row + fill.right() + 1, colour);
        }
    }
    SurfaceChanged(dc, area);
    return true;
}

void FillDeviceRect(DC& dc, const QRect& r, HBRUSH brush, bool useRop2) {
    if (r.isEmpty()) return;
    GdiObject* b = FindObject(ResolveBrush(brush), OBJ_BRUSH);
    if (b && FillSolid(dc, r, *b, useRop2)) return;
    QBrush qb = ToQBrush(dc, brush);
    // This also covers a handle that did not resolve, so b is not null once the painter runs.
    if (qb.style() == Qt::NoBrush) return;
    DrawOnSurface(dc, [&](QPainter& p) {
        // In opaque mode the gaps between hatch lines show the background colour. It has to go
        // down first, or it would cover the hatch.
        if (b && b->brushStyle == BS_HATCHED && dc.s.bkMode == OPAQUE) p.fillRect(r, ToQColor(dc.s.bkColor));
        p.fillRect(r, qb);
    }, useRop2, r);
}

} // namespace win::detail

using namespace win::detail;

// Sets up pen and brush for a closed shape and leaves the outline itself to the callback, which
// gets the prepared painter and the rectangle to draw in. An empty box is a success with nothing
// drawn.
static BOOL Shape(HDC hdc, int l, int t, int r, int b, const std::function<void(QPainter&, QRect)>& shape) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    QRect box = DeviceRectOf(*dc, l, t, r, b);
    if (box.width() <= 0 || box.height() <= 0) return TRUE;
    // CurrentPen falls back to the stock black pen, which is why the result is used without a null
    // test.
    GdiObject* pen = CurrentPen(*dc);
    QBrush qb = ToQBrush(*dc, dc->s.brush);
    DrawOnSurface(*dc, [&](QPainter& p) {
        if (pen->penStyle == PS_NULL) {
            p.setPen(Qt::NoPen);
            p.setBrush(qb);
            // Without a pen the shape is one pixel smaller on the right and bottom.
            shape(p, QRect(box.topLeft(), QSize(box.width() + 1, box.height() + 1)).adjusted(0, 0, -1, -1));
            return;
        }
        int w = DeviceWidth(*dc, *pen);
        QPen qp(ToQColor(pen->color), std::max(w, 1));
        qp.setJoinStyle(Qt::MiterJoin);
        if (w <= 1) qp.setCosmetic(true);
        std::vector<int> dash = DashPattern(pen->penStyle);
        if (!dash.empty()) {
            // Qt counts dash lengths in pen widths, so the steps 18 and 6 of PS_DASH come to 54
            // and 18 pixels with a pen 3 wide.
            qp.setDashPattern(QList<qreal>(dash.begin(), dash.end()));
        }
        p.setPen(qp);
        p.setBrush(qb);
        // Qt centres the stroke on the path, so half the width is taken off each side to keep the
        // outline within the box: a pen 5 wide moves the path in by 2.
        int inset = w > 1 ? w / 2 : 0;
        shape(p, box.adjusted(inset, inset, -inset, -inset));
    }, true, box.adjusted(-2, -2, 2, 2));
    return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    GdiObject* pen = CurrentPen(*dc);
    // A thin visible pen is plotted here; null and wide pens go on to Shape.
    if (pen->penStyle != PS_NULL && Cosmetic(*dc, *pen)) {
        // Outline pixel by pixel, each once, so an XOR rectangle drawn twice vanishes.
        QRect box = DeviceRectOf(*dc, l, t, r, b);
        if (box.width() <= 0 || box.height() <= 0) return TRUE;
        std::vector<QPoint> pixels;
        // LinePixels leaves out the end point of a line, so four sides chained corner to corner
        // meet each corner once. A 4 by 3 box gives 3 + 2 + 3 + 2 = 10 pixels, its exact border.
        QPoint tl = box.topLeft(), tr = box.topRight(), br = box.bottomRight(), bl = box.bottomLeft();
        LinePixels(tl, tr, pixels);
        LinePixels(tr, br, pixels);
        LinePixels(br, bl, pixels);
        LinePixels(bl, tl, pixels);
        // In a 1 by 1 box the sides have no length and yield no pixels, so its single pixel is
        // added by hand.
        if (pixels.empty()) pixels.push_back(tl);
        QBrush qb = ToQBrush(*dc, dc->s.brush);
        DrawOnSurface(*dc, [&](QPainter& p) {
            // The fill stays inside the outline, because a border pixel that was both filled and
            // plotted would be mixed twice in modes such as XOR.
            if (qb.style() != Qt::NoBrush && box.width() > 2 && box.height() > 2)
                p.fillRect(box.adjusted(1, 1, -1, -1), qb);
            PlotPixels(*dc, *pen, pixels, p);
        }, true, box.adjusted(-1, -1, 1, 1));
        return TRUE;
    }
    return Shape(hdc, l, t, r, b, [](QPainter& p, QRect box) { p.drawRect(box); });
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
    return Shape(hdc, l, t, r, b, [](QPainter& p, QRect box) { p.drawEllipse(box); });
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    // The corner size is given as the full width and height of an ellipse, Qt wants radii: w = 20
    // at scale 1 gives 10. The scale may be negative on a flipped axis, hence the absolute value.
    double rx = std::abs(w * ScaleX(dc->s)) / 2, ry = std::abs(h * ScaleY(dc->s)) / 2;
    return Shape(hdc, l, t, r, b, [=](QPainter& p, QRect box) { p.drawRoundedRect(box, rx, ry); });
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    DC* dc = FindDC(hdc);
    if (!dc || !points || count < 2) return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << ToDevice(dc->s, points[i].x, points[i].y);
    GdiObject* pen = CurrentPen(*dc);
    QBrush qb = ToQBrush(*dc, dc->s.brush);
    DrawOnSurface(*dc, [&](QPainter& p) {
        // A null pen leaves the fill alone, a thin one becomes Qt's width 0, which is one pixel
        // under any transform, and a wider one gets round caps and joins.
        if (pen->penStyle == PS_NULL) p.setPen(Qt::NoPen);
        else if (Cosmetic(*dc, *pen)) p.setPen(QPen(ToQColor(pen->color), 0));
        else p.setPen(WidePen(*dc, *pen));
        p.setBrush(qb);
        // The last point is joined to the first without being repeated, and areas enclosed twice
        // stay unfilled under Qt's default odd-even rule.
        p.drawPolygon(poly);
    }, true, poly.boundingRect().adjusted(-2 - DeviceWidth(*dc, *pen), -2 - DeviceWidth(*dc, *pen), 2 + DeviceWidth(*dc, *pen), 2 + DeviceWidth(*dc, *pen)));
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DC* dc = FindDC(hdc);
    if (!dc || !rect) return 0;
    // The final false makes the fill ignore the context's raster mode.
    FillDeviceRect(*dc, DeviceRectOf(*dc, rect->left, rect->top, rect->right, rect->bottom), brush, false);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DC* dc = FindDC(hdc);
    if (!dc || !rect) return 0;
    QRect r = DeviceRectOf(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty()) return 1;
    QBrush qb = ToQBrush(*dc, brush);
    DrawOnSurface(*dc, [&](QPainter& p) {
        // The four strips do not overlap: top and bottom run the full width, the sides fill the
        // rows between. The size tests stop a frame one pixel high or wide from drawing the same
        // strip twice.
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), qb);
        if (r.height() > 1) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), qb);
        if (r.height() > 2) {
            p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), qb);
            if (r.width() > 1) p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), qb);
        }
    }, false);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    DC* dc = FindDC(hdc);
    if (!dc || !rect) return FALSE;
    QRect r = DeviceRectOf(*dc, rect->left, rect->top, rect->right, rect->bottom);
    int saved = dc->s.rop2;
    // R2_NOT inverts what is on the surface whatever the source colour, so the black below has no
    // effect on the result.
    dc->s.rop2 = R2_NOT;
    DrawOnSurface(*dc, [&](QPainter& p) { p.fillRect(r, Qt::black); }, true, r);
    dc->s.rop2 = saved;
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    DC* dc = FindDC(hdc);
    if (!dc || !rect) return FALSE;
    // A dotted XOR frame: drawing it twice removes it.
    QRect r = DeviceRectOf(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty()) return TRUE;
    std::vector<QPoint> pixels;
    LinePixels(r.topLeft(), r.topRight(), pixels);
    LinePixels(r.topRight(), r.bottomRight(), pixels);
    LinePixels(r.bottomRight(), r.bottomLeft(), pixels);
    LinePixels(r.bottomLeft(), r.topLeft(), pixels);
    QPolygon dots;
    // The choice depends on the device position and not on the place along the frame: (4, 2) is
    // kept and (5, 2) is not. A second call with the same rectangle therefore hits the same dots.
    for (const QPoint& px : pixels)
        if (((px.x() + px.y()) & 1) == 0) dots << px;
    int saved = dc->s.rop2;
    dc->s.rop2 = R2_XORPEN;
    DrawOnSurface(*dc, [&](QPainter& p) {
        // XOR with white flips all the colour bits, so the dots show on light and dark ground
        // alike.
        p.setPen(QPen(Qt::white, 1));
        p.drawPoints(dots);
    }, true, r.adjusted(-1, -1, 1, 1));
    dc->s.rop2 = saved;
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
    DC* dc = FindDC(hdc);
    if (!dc || !rect) return FALSE;
    QRect r = DeviceRectOf(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // Paints a ring one pixel wide from the sides named in flags. Bottom and right come last, so
    // with all sides set they own the top-right and bottom-left corners.
    auto line = [&](QPainter& p, QRect box, COLORREF tl, COLORREF br) {
        if (flags & BF_TOP) p.fillRect(QRect(box.left(), box.top(), box.width(), 1), ToQColor(tl));
        if (flags & BF_LEFT) p.fillRect(QRect(box.left(), box.top(), 1, box.height()), ToQColor(tl));
        if (flags & BF_BOTTOM) p.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), ToQColor(br));
        if (flags & BF_RIGHT) p.fillRect(QRect(box.right(), box.top(), 1, box.height()), ToQColor(br));
    };
    DrawOnSurface(*dc, [&](QPainter& p) {
        QRect box = r;
        if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
            bool raised = edge & BDR_RAISEDOUTER;
            line(p, box, SysColor(raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW), SysColor(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT));
            // The inner ring moves in just when an outer one was asked for; alone, it sits on the
            // rectangle's own border.
            box.adjust(1, 1, -1, -1);
        }
        if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
            bool raised = edge & BDR_RAISEDINNER;
            line(p, box, SysColor(raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW), SysColor(raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT));
        }
    }, false);
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
    DC* dc = FindDC(hdc);
    if (!dc || !rect) return FALSE;
    QRect r = DeviceRectOf(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (type == DFC_SCROLL && (state & 0xFF) == DFCS_SCROLLSIZEGRIP) {
        // Three diagonal ridges in the bottom-right corner, each a light line over two
        // shadow lines, on the face colour.
        DrawOnSurface(*dc, [&](QPainter& p) {
            p.fillRect(r, ToQColor(SysColor(COLOR_BTNFACE)));
            const int size = std::min(r.width(), r.height());
            const QPoint corner = r.bottomRight();
            for (int k = 0; k < 3; ++k) {
                // The distance of a ridge from the corner, shrinking by 4 each time: a size of 16
                // gives 14, 10 and 6. With size 8 it gives 6 and 2, then the loop stops. The three
                // lines of a ridge take distances start, start - 1 and start - 2, leaving one line
                // of face colour before the next.
                const int start = size - 2 - 4 * k;
                if (start < 2) break;
                auto diagonal = [&](int offset, COLORREF colour) {
                    p.setPen(ToQColor(colour));
                    p.drawLine(QPoint(corner.x() - (start - offset), corner.y()), QPoint(corner.x(), corner.y() - (start - offset)));
                };
                diagonal(0, SysColor(COLOR_BTNHIGHLIGHT));
                diagonal(1, SysColor(COLOR_BTNSHADOW));
                diagonal(2, SysColor(COLOR_BTNSHADOW));
            }
        }, false);
        return TRUE;
    }
    if (type == DFC_BUTTON) {
        RECT edgeRect = *rect;
        return DrawEdge(hdc, &edgeRect, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
    return FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    QImage* img = Surface(*dc);
    QPoint p = ToDevice(dc->s, x, y);
    if (!img || !img->rect().contains(p)) return CLR_INVALID;
    return FromQColor(QColor(img->pixel(p)));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DC* dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    QImage* img = Surface(*dc);
    QPoint p = ToDevice(dc->s, x, y);
    // This write bypasses the painter, so the clip has to be tested by hand. A point outside it
    // reports CLR_INVALID and changes nothing.
    if (!img || !img->rect().contains(p) || !EffectiveClip(*dc).contains(p)) return CLR_INVALID;
    img->setPixel(p, ToQColor(color).rgb());
    SurfaceChanged(*dc, QRect(p, QSize(1, 1)));
    // Reading the pixel back returns the colour the image really holds, which can differ from the
    // one asked for when its format has fewer colours.
    return FromQColor(QColor(img->pixel(p)));
}
