// Zoom levels and the conversions between logical coordinates and model units.
#include <gtest/gtest.h>

#include "canvas/zoomunits.h"

namespace {

TEST(ZoomTest, LevelsAndQuantizing)
{
    // Steps count from 1, so step k stands at levels[k - 1]: step 1 is zoom 35 and step 11 is zoom
    // 100.
    const int levels[] = {35, 37, 40, 44, 49, 55, 62, 70, 79, 89, 100};
    for (int k = 1; k <= 11; ++k)
        EXPECT_EQ(ZoomOfStep(k), levels[k - 1]);
    struct Case {
        int zoom, step, wantZoom, wantStep;
    };
    // A step of 0 asks for a level to be chosen. The switch lies at the truncated midpoint of two
    // neighbours: 89 and 100 give 94, so 93 falls to 89 and 94 rises to 100, and 38 goes to 40
    // although 37 is nearer. A given step survives with its zoom between the ends (38/5), but at
    // 35 or above 100 the end step replaces it.
    const Case cases[] = {
        {38, 0, 40, 3}, {38, 5, 38, 5},  {120, 0, 100, 11}, {20, 0, 35, 1}, {35, 4, 35, 1},
        {36, 0, 37, 2}, {41, 0, 40, 3},  {46, 0, 49, 5},    {93, 0, 89, 10}, {94, 0, 100, 11},
        {100, 0, 100, 11}, {62, 0, 62, 7}, {101, 3, 100, 11},
    };
    for (const Case& c : cases) {
        int zoom = c.zoom, step = c.step;
        // Both arguments are changed in place, so the returned step must also be found in the
        // variable.
        EXPECT_EQ(QuantizeZoom(zoom, step), c.wantStep) << c.zoom << "/" << c.step;
        EXPECT_EQ(zoom, c.wantZoom) << c.zoom << "/" << c.step;
        EXPECT_EQ(step, c.wantStep);
    }
}

TEST(UnitsTest, ConversionsAtCharacterWidthsSevenAndEight)
{
    // Horizontally a unit is an eighth of the character width. Half is added before truncating: 53
    // * 7 / 8 = 46.375 gives 46, 4 gives 3.5 and so 4, and -53 gives -45.875 and so -45.
    struct Case {
        int width, height, units, logicalX, backX;
    };
    // Below 8 pixels per character the conversions are not inverse to each other.
    const Case cases[] = {
        {7, 16, 53, 46, 53}, {7, 16, 4, 4, 5}, {8, 16, 53, 53, 53}, {8, 16, 4, 4, 4}, {7, 16, -53, -45, -50}, // truncated toward zero, halves not rounded away
        {8, 16, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const UnitScale scale(c.width, c.height);
        std::int32_t x, y, ux, uy;
        UnitsToLogical(scale, c.units, c.units, x, y);
        EXPECT_EQ(x, c.logicalX) << c.width << ": " << c.units;
        // The plain formula has no rounding step, so it is compared only for units from zero up;
        // at height 16 it doubles them, 53 giving 106.
        if (c.units >= 0) {
            EXPECT_EQ(y, c.units * c.height / 8) << c.units;
        }
        LogicalToUnits(scale, x, 0, ux, uy);
        EXPECT_EQ(ux, c.backX) << c.width << ": " << c.units;
    }
    // The rectangle is converted in place, each axis by its own scale: 92 * 8 / 7 gives 105, and
    // 40 * 8 / 16 gives 20.
    RECT r{46, 20, 92, 40};
    RectLogicalToUnits(UnitScale(7, 16), r);
    EXPECT_EQ(r.left, 53);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 105);
    EXPECT_EQ(r.bottom, 20);
}

TEST(UnitsTest, ZeroMetricsAndHugeValues)
{
    // Zero metrics fall back to 8 by 16 pixels, which also keeps the later division away from
    // zero.
    const UnitScale none(0, 0); // a font reporting no size
    EXPECT_EQ(none.kx, 8 * 1024);
    EXPECT_EQ(none.ky, 16 * 1024);
    std::int32_t x, y;
    LogicalToUnits(none, 100, 100, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    // Width 40 multiplies by 5 and height 80 by 10, so both results leave the 32-bit range and
    // must stop at its limits instead of wrapping.
    const UnitScale wide(40, 80);
    UnitsToLogical(wide, INT32_MAX, INT32_MIN, x, y);
    EXPECT_EQ(x, INT32_MAX);
    EXPECT_EQ(y, INT32_MIN);
    LogicalToUnits(UnitScale(1, 1), INT32_MAX, INT32_MIN, x, y);
    EXPECT_EQ(x, INT32_MAX);
    EXPECT_EQ(y, INT32_MIN);
}

TEST(UnitsTest, SnappingMovesTowardsZero)
{
    // The grid is 34 by 17 units. Whole cells are kept and the rest dropped, so 100 gives 2 * 34 =
    // 68 across and 5 * 17 = 85 down, and -50 gives -34, not -68.
    const std::int32_t cases[][4] = {{50, 30, 34, 17}, {-50, -30, -34, -17}, {34, 17, 34, 17}, {33, 16, 0, 0},
                                     {100, 100, 68, 85}};
    for (const auto& c : cases) {
        std::int32_t x = c[0], y = c[1];
        SnapPointToGrid(x, y);
        EXPECT_EQ(x, c[2]) << c[0];
        EXPECT_EQ(y, c[3]) << c[1];
    }
}

} // namespace
