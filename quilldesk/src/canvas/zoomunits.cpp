/*
 * Rounds zoom values to fixed levels, converts between model units and logical coordinates, and
 * snaps units to a grid. Conversions use integer arithmetic with the factors held in UnitScale,
 * widened to 64 bits so that products do not overflow before the result is clamped to 32 bits.
 */
#include "canvas/zoomunits.h"

#include <algorithm>

namespace {

std::int32_t Saturate(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// Adding half the divisor rounds values from 0 up to the nearest: 3 units at width 7 are 2.625,
// giving 3.
std::int32_t ToLogical(std::int32_t u, std::int64_t k) { return Saturate((std::int64_t(u) * k + 4096) / 8192); }
std::int32_t ToUnits(std::int32_t v, std::int64_t k) { return Saturate((std::int64_t(v) * 8192 + k / 2) / k); }

} // namespace

int QuantizeZoom(int& zoom, int& step)
{
    if (zoom > 100) {
        zoom = 100;
        step = ZoomMaximumStep;
        return step;
    }
    if (zoom <= 35) {
        zoom = 35;
        step = ZoomMinimumStep;
        return step;
    }
    if (step != 0)
        return step;
    // Walks the levels downward, 100, 89, 79 and so on, the gap shrinking by one each time. Zoom
    // 84 stops at 79 with n = 9 and goes up to 89, while 83 goes down to 79.
    for (int n = ZoomMaximumStep, level = 100; n >= ZoomMinimumStep; level -= n, --n) {
        if (zoom == level) {
            step = n;
            break;
        }
        if (zoom > level) {
            if (zoom >= level + (n + 1) / 2) {
                zoom = level + n + 1;
                step = n + 1;
            } else {
                zoom = level;
                step = n;
            }
            break;
        }
    }
    return step;
}

// Each axis falls back on its own, and the factors stay positive because ToUnits divides by them.
UnitScale::UnitScale(std::int32_t averageWidth, std::int32_t height)
    : kx(std::int64_t(averageWidth > 0 ? averageWidth : DefaultWidth) * 1024),
      ky(std::int64_t(height > 0 ? height : DefaultHeight) * 1024)
{
}

void UnitsToLogical(const UnitScale& scale, std::int32_t ux, std::int32_t uy, std::int32_t& x, std::int32_t& y)
{
    x = ToLogical(ux, scale.kx);
    y = ToLogical(uy, scale.ky);
}

void LogicalToUnits(const UnitScale& scale, std::int32_t x, std::int32_t y, std::int32_t& ux, std::int32_t& uy)
{
    ux = ToUnits(x, scale.kx);
    uy = ToUnits(y, scale.ky);
}

void RectLogicalToUnits(const UnitScale& scale, RECT& r)
{
    r.left = ToUnits(r.left, scale.kx);
    r.right = ToUnits(r.right, scale.kx);
    r.top = ToUnits(r.top, scale.ky);
    r.bottom = ToUnits(r.bottom, scale.ky);
}

void SnapPointToGrid(std::int32_t& ux, std::int32_t& uy)
{
    constexpr std::int32_t g = SnapGridSize, half = SnapGridSize / 2;
    // Integer division drops the remainder: the point (60, 60) becomes (34, 51).
    ux = g * (ux / g);
    uy = half * (uy / half);
}
