// The view panes' zoom levels and their conversions between logical coordinates and the
// model's units (1/8 of the pane font's average character width and of its height without
// leading), and the snap grid on units.
#pragma once

#include <cstdint>

#include <windows.h>

// Zoom step k (1 to 11) stands for 34 + k(k + 1)/2 percent: 35, 37, 40, ... 89, 100.
constexpr int ZoomMinimumStep = 1;
constexpr int ZoomMaximumStep = 11;
constexpr int ZoomOfStep(int step) { return 34 + step * (step + 1) / 2; }

// Brings zoom onto a level: above 100 to 100 (step 11), at or below 35 to 35 (step 1);
// otherwise a known step (not 0) stays with the zoom unchanged, and a zoom set directly
// (step 0) is rounded to the nearer level, halves upward. Returns the step.
int QuantizeZoom(int& zoom, int& step);

// The unit scales of a pane: the pane font's average character width and height (without
// internal leading), each × 1024. Fonts that report no size fall back to 8 × 16 pixels.
struct UnitScale {
    static constexpr std::int32_t DefaultWidth = 8;
    static constexpr std::int32_t DefaultHeight = 16;

    UnitScale() = default;
    UnitScale(std::int32_t averageWidth, std::int32_t height);

    std::int64_t kx = DefaultWidth * 1024;
    std::int64_t ky = DefaultHeight * 1024;
};

// x = (ux × Kx + 4096) / 8192, y likewise with Ky; computed in 64 bits and saturated.
void UnitsToLogical(const UnitScale& scale, std::int32_t ux, std::int32_t uy, std::int32_t& x, std::int32_t& y);
// ux = (x × 8192 + Kx / 2) / Kx, uy likewise with Ky.
void LogicalToUnits(const UnitScale& scale, std::int32_t x, std::int32_t y, std::int32_t& ux, std::int32_t& uy);
// Left and right with Kx, top and bottom with Ky, in place.
void RectLogicalToUnits(const UnitScale& scale, RECT& r);

// The application's snap size in units.
constexpr std::int32_t SnapGridSize = 34;
// x to a multiple of the snap size, y to a multiple of half of it, both towards zero.
void SnapPointToGrid(std::int32_t& ux, std::int32_t& uy);
