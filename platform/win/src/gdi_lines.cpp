// Lines: the current position, LineTo and Polyline.
//
// A one-pixel pen puts the pixels of the system's line algorithm straight into the surface:
// a straight line only over its part inside the clip, every pixel once per call, dashes
// counted from the first pixel of the call. Wide pens, and pages that also keep drawing
// commands, go through a painter.
#include "internal/gdi_impl.h"

#include <QPainter>

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace win::detail {

GdiObject* CurrentPen(DC& dc) {
    GdiObject* p = FindObject(dc.s.pen, OBJ_PEN);
    return p ? p : FindObject(GetStockObject(BLACK_PEN), OBJ_PEN);
}

int DeviceWidth(DC& dc, const GdiObject& pen) {
    if (pen.penWidth <= 1) return pen.penWidth;
    return std::max(1, static_cast<int>(std::lround(pen.penWidth * std::abs(ScaleX(dc.s)))));
}

bool Cosmetic(DC& dc, const GdiObject& pen) { return DeviceWidth(dc, pen) <= 1; }

namespace {

// Calls f(x, y) for each pixel of the one-pixel line from a to b, without b itself, in order.
template <typename F> void ForEachLinePixel(QPoint a, QPoint b, F f) {
    const std::int64_t dx = std::abs(std::int64_t(b.x()) - a.x()), dy = -std::abs(std::int64_t(b.y()) - a.y());
    const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    std::int64_t err = dx + dy;
    int x = a.x(), y = a.y();
    while (x != b.x() || y != b.y()) {
        f(x, y);
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace

std::vector<int> DashPattern(int style) {
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

void LinePixels(QPoint a, QPoint b, std::vector<QPoint>& out) {
    ForEachLinePixel(a, b, [&](int x, int y) { out.emplace_back(x, y); });
}

QPen WidePen(DC& dc, const GdiObject& pen) {
    QPen qp(ToQColor(pen.color), DeviceWidth(dc, pen));
    qp.setCapStyle(Qt::RoundCap);
    qp.setJoinStyle(Qt::RoundJoin);
    return qp;
}

void PlotPixels(DC& dc, const GdiObject& pen, const std::vector<QPoint>& pixels, QPainter& p) {
    std::vector<int> dash = DashPattern(pen.penStyle);
    QPolygon on, off;
    if (dash.empty()) {
        on = QPolygon(QList<QPoint>(pixels.begin(), pixels.end()));
    } else {
        std::size_t seg = 0;
        int left = dash[0];
        for (const QPoint& px : pixels) {
            ((seg % 2) == 0 ? on : off).append(px);
            if (--left == 0) {
                seg = (seg + 1) % dash.size();
                left = dash[seg];
            }
        }
    }
    p.setPen(QPen(ToQColor(pen.color), 1));
    p.drawPoints(on);
    if (!off.isEmpty() && dc.s.bkMode == OPAQUE) {
        p.setPen(QPen(ToQColor(dc.s.bkColor), 1));
        p.drawPoints(off);
    }
}

namespace {

QRect BoundsOf(const std::vector<QPoint>& pts, int margin) {
    if (pts.empty()) return QRect(0, 0, 1, 1);
    int l = pts[0].x(), r = l, t = pts[0].y(), b = t;
    for (const QPoint& p : pts) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRect(QPoint(l, t), QPoint(r, b)).adjusted(-margin, -margin, margin, margin);
}

// The pixels of a one-pixel polyline written into a surface. Pixel k of the call (counted
// over all segments) is "on" when the dash pattern's step k mod the period is a dash; gaps
// count only in opaque mode, in the background colour.
class CosmeticLine {
public:
    CosmeticLine(DC& dc, const GdiObject& pen, QImage& img, const QRegion& clip)
        : bits_(img.bits()), stride_(img.bytesPerLine()), rop_(dc.s.rop2), opaque_(dc.s.bkMode == OPAQUE),
          pen_(Opaque(pen.color)), back_(Opaque(dc.s.bkColor)), clip_(clip) {
        // One step per pixel of the pattern's period: dash, gap, dash, ... (a line is drawn
        // for every short segment of a page, so nothing here takes memory from the heap).
        std::size_t run = 0;
        if (pen.penStyle != PS_SOLID)
            for (int length : DashPattern(pen.penStyle)) {
                for (int i = 0; i < length && period_ < steps_.size(); ++i) steps_[period_++] = (run % 2) == 0;
                ++run;
            }
        if (period_ == 0) steps_[period_++] = true;
        bounds_ = clip.boundingRect();
    }

    // Draws the polyline through the device points.
    void Draw(const QPoint* points, std::size_t count) {
        const bool dashed = period_ > 1;
        if (rop_ == R2_COPYPEN) {
            // The gaps after all dashes, so a pixel both dash and gap ends in the background
            // colour.
            Walk(points, count, [&](int x, int y, bool on) {
                if (on) Pixel(x, y) = pen_;
            });
            if (dashed && opaque_)
                Walk(points, count, [&](int x, int y, bool on) {
                    if (!on) Pixel(x, y) = back_;
                });
            return;
        }
        if (count <= 2) {
            // One straight line meets each pixel once.
            Walk(points, count, [&](int x, int y, bool on) {
                if (on || opaque_) Pixel(x, y) = Rop2(rop_, on ? pen_ : back_, Pixel(x, y));
            });
            return;
        }
        // A polyline may come back over its own pixels: each is mixed once, in the background
        // colour when any of its visits falls in a gap.
        std::vector<std::pair<std::uint64_t, bool>> met;
        Walk(points, count, [&](int x, int y, bool on) {
            if (on || opaque_)
                met.emplace_back((std::uint64_t(std::uint32_t(y)) << 32) | std::uint32_t(x), !on);
        });
        std::sort(met.begin(), met.end());
        for (std::size_t i = 0; i < met.size();) {
            std::size_t j = i;
            bool gap = false;
            for (; j < met.size() && met[j].first == met[i].first; ++j) gap = gap || met[j].second;
            const int x = static_cast<int>(std::uint32_t(met[i].first)), y = static_cast<int>(met[i].first >> 32);
            Pixel(x, y) = Rop2(rop_, gap ? back_ : pen_, Pixel(x, y));
            i = j;
        }
    }

private:
    // The pixel of a colour, as a painter puts it into a surface.
    static QRgb Opaque(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
    QRgb& Pixel(int x, int y) { return reinterpret_cast<QRgb*>(bits_ + y * stride_)[x]; }
    bool Inside(int x, int y) const {
        if (!bounds_.contains(x, y)) return false;
        if (clip_.rectCount() == 1) return true;
        for (const QRect& r : clip_)
            if (r.contains(x, y)) return true;
        return false;
    }
    std::size_t Phase(std::int64_t k) const { return static_cast<std::size_t>(k % std::int64_t(period_)); }

    // Calls put(x, y, on) for every pixel of the polyline inside the clip, in order along it.
    template <typename Put> void Walk(const QPoint* points, std::size_t count, Put put) {
        std::int64_t k = 0; // pixels of the call before this segment
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const QPoint a = points[i], b = points[i + 1];
            const std::int64_t n = std::max(std::abs(std::int64_t(b.x()) - a.x()), std::abs(std::int64_t(b.y()) - a.y()));
            if (n == 0)
                continue;
            if (a.y() == b.y() || a.x() == b.x())
                Straight(a, b, k, put);
            else
                Slanted(a, b, k, put);
            k += n;
        }
    }

    // A horizontal or vertical segment: only its runs inside the clip rectangles.
    template <typename Put> void Straight(QPoint a, QPoint b, std::int64_t k, Put put) {
        const bool horizontal = a.y() == b.y();
        const int along0 = horizontal ? a.x() : a.y(), along1 = horizontal ? b.x() : b.y();
        const int across = horizontal ? a.y() : a.x();
        const int step = along0 < along1 ? 1 : -1;
        // The pixels run from along0 to along1 - step.
        const int lo = std::min(along0, along1 - step), hi = std::max(along0, along1 - step);
        for (const QRect& r : clip_) {
            const int rAcross0 = horizontal ? r.top() : r.left(), rAcross1 = horizontal ? r.bottom() : r.right();
            if (across < rAcross0 || across > rAcross1) continue;
            const int from = std::max(lo, horizontal ? r.left() : r.top());
            const int to = std::min(hi, horizontal ? r.right() : r.bottom());
            if (from > to) continue;
            // The pattern's step at from, then one on (or back) per pixel.
            const std::size_t period = period_;
            std::size_t phase = Phase(k + std::abs(std::int64_t(from) - along0));
            for (int v = from; v <= to; ++v) {
                if (horizontal)
                    put(v, across, bool(steps_[phase]));
                else
                    put(across, v, bool(steps_[phase]));
                phase = step > 0 ? (phase + 1 == period ? 0 : phase + 1) : (phase == 0 ? period - 1 : phase - 1);
            }
        }
    }

    template <typename Put> void Slanted(QPoint a, QPoint b, std::int64_t k, Put put) {
        ForEachLinePixel(a, b, [&](int x, int y) {
            if (Inside(x, y)) put(x, y, bool(steps_[Phase(k)]));
            ++k;
        });
    }

    uchar* bits_;
    qsizetype stride_;
    int rop_;
    bool opaque_;
    QRgb pen_, back_;
    std::array<char, 32> steps_{};
    std::size_t period_ = 0;
    const QRegion& clip_;
    QRect bounds_;
};

} // namespace
} // namespace win::detail

using namespace win::detail;

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.current;
    dc->s.current = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point) {
    DC* dc = FindDC(hdc);
    if (!dc || !point) return FALSE;
    *point = dc->s.current;
    return TRUE;
}

namespace {

// The device points of logical ones: ToDevice's arithmetic with the scale worked out once.
void DevicePoints(const DCState& s, const POINT* points, int count, QVarLengthArray<QPoint, 8>& device) {
    device.resize(count);
    if (s.mapMode == MM_TEXT) {
        for (int i = 0; i < count; ++i) device[i] = ToDevice(s, points[i].x, points[i].y);
        return;
    }
    const double sx = ScaleX(s), sy = ScaleY(s);
    for (int i = 0; i < count; ++i)
        device[i] = QPoint(static_cast<int>(std::lround((double(points[i].x) - s.windowOrg.x) * sx) + s.viewportOrg.x),
                           static_cast<int>(std::lround((double(points[i].y) - s.windowOrg.y) * sy) + s.viewportOrg.y));
}

} // namespace

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines) {
    DC* dc = FindDC(hdc);
    if (!dc || !points || !counts) return FALSE;
    for (DWORD i = 0; i < polylines; ++i)
        if (counts[i] < 2 || counts[i] > 0x7FFFFFFF) return FALSE;
    GdiObject* pen = CurrentPen(*dc);
    if (pen->penStyle == PS_NULL) return TRUE;
    if (Cosmetic(*dc, *pen) && !dc->recording) {
        // Each polyline as Polyline draws it, the surface, clip and pen looked up once.
        QImage* img = nullptr;
        const QRegion clip = EffectiveClip(*dc, &img);
        if (img && !img->isNull()) {
            if (dc->s.rop2 == R2_NOP || clip.isEmpty()) return TRUE;
            CosmeticLine line(*dc, *pen, *img, clip);
            QVarLengthArray<QPoint, 8> device;
            for (DWORD i = 0; i < polylines; ++i) {
                const int count = static_cast<int>(counts[i]);
                DevicePoints(dc->s, points, count, device);
                line.Draw(device.data(), static_cast<std::size_t>(count));
                points += count;
            }
            SurfaceChanged(*dc, clip.boundingRect());
            return TRUE;
        }
    }
    for (DWORD i = 0; i < polylines; ++i) {
        Polyline(hdc, points, static_cast<int>(counts[i]));
        points += counts[i];
    }
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DC* dc = FindDC(hdc);
    if (!dc || !points || count < 2) return FALSE;
    GdiObject* pen = CurrentPen(*dc);
    if (pen->penStyle == PS_NULL) return TRUE;
    QVarLengthArray<QPoint, 8> device;
    DevicePoints(dc->s, points, count, device);
    if (Cosmetic(*dc, *pen) && !dc->recording) {
        QImage* img = nullptr;
        const QRegion clip = EffectiveClip(*dc, &img);
        if (img && !img->isNull()) {
            if (dc->s.rop2 == R2_NOP || clip.isEmpty()) return TRUE;
            CosmeticLine(*dc, *pen, *img, clip).Draw(device.data(), static_cast<std::size_t>(count));
            SurfaceChanged(*dc, clip.boundingRect());
            return TRUE;
        }
    }
    const std::vector<QPoint> dev(device.begin(), device.end());
    if (Cosmetic(*dc, *pen)) {
        // One pass over all segments, so joints are not drawn twice (XOR stays exact).
        std::vector<QPoint> pixels;
        for (int i = 0; i + 1 < count; ++i) LinePixels(dev[i], dev[i + 1], pixels);
        DrawOnSurface(*dc, [&](QPainter& p) { PlotPixels(*dc, *pen, pixels, p); }, true, BoundsOf(pixels, 1));
    } else {
        DrawOnSurface(*dc, [&](QPainter& p) {
            p.setPen(WidePen(*dc, *pen));
            p.drawPolyline(dev.data(), static_cast<int>(dev.size()));
        }, true, BoundsOf(dev, DeviceWidth(*dc, *pen) + 2));
    }
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DC* dc = FindDC(hdc);
    if (!dc) return FALSE;
    POINT pts[2] = {dc->s.current, {x, y}};
    Polyline(hdc, pts, 2);
    dc->s.current = {x, y};
    return TRUE;
}
