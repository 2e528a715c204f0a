/*
 * Computes rectangles and points from the metrics and coordinates passed in, and keeps no state
 * between calls. An icon box leads to the branch point, which places the output boxes, and these
 * give the fan its end points. LayoutOutputBoxes and BranchGeometryOf each work out the branch
 * point themselves, so both need the same scale and icon box. For a line, the rectangle from
 * SegmentRect goes to JointRect, and the joint goes to LabelRect.
 */
#include "canvas/pagelayout.h"

#include <algorithm>
#include <climits>

namespace {

// Sums in 64 bits, saturated to the 32-bit coordinates (a damaged file's positions).
LONG Sat(std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// Converting to units and back yields the logical position that the unit coordinates can express,
// so points computed separately agree with those stored in units.
POINT OnUnitGrid(const UnitScale& scale, POINT p)
{
    std::int32_t ux, uy;
    LogicalToUnits(scale, p.x, p.y, ux, uy);
    POINT out;
    UnitsToLogical(scale, ux, uy, out.x, out.y);
    return out;
}

} // namespace

// With the default metrics, (300, 100) gives left 300 - 203 / 2 = 199, right 455, top 100 - 24 =
// 76 and bottom 76 + 40 + 53 + 8 = 177. The odd pixel of the centring falls on the right.
RECT BlockRectAt(const PageMetrics& m, std::int32_t x, std::int32_t y)
{
    RECT r;
    const std::int64_t left = std::int64_t(x) - (m.blockWidth - m.iconSize) / 2;
    const std::int64_t top = std::int64_t(y) - (m.labelHeight + m.gapY);
    r.left = Sat(left);
    r.right = Sat(left + m.blockWidth);
    r.top = Sat(top);
    r.bottom = Sat(top + 2 * std::int64_t(m.labelHeight) + m.iconSize + 2 * std::int64_t(m.gapY));
    return r;
}

RECT IconBoxAt(const PageMetrics& m, std::int32_t x, std::int32_t y)
{
    return RECT{x, y, Sat(std::int64_t(x) + m.iconSize), Sat(std::int64_t(y) + m.iconSize)};
}

POINT BranchPoint(const UnitScale& scale, const RECT& iconBox)
{
    return OnUnitGrid(scale, POINT{iconBox.right, Sat(iconBox.top + (std::int64_t(iconBox.bottom) - iconBox.top) / 2)});
}

std::vector<RECT> LayoutOutputBoxes(const PageMetrics& m, const UnitScale& scale, const RECT& iconBox, int n,
                                    bool small, std::int32_t widestName)
{
    std::vector<RECT> boxes;
    if (n <= 0)
        return boxes;
    const std::int32_t p = m.pitch;
    // The distance grows with the number of outputs: from 24 it becomes 12 for one, stays 24 for
    // two to four and is 36 beyond that.
    std::int32_t offset = m.outputOffset;
    if (n == 1)
        offset /= 2;
    else if (n > 4)
        offset += offset / 2;
    const POINT branch = BranchPoint(scale, iconBox);
    const std::int32_t x = branch.x, c = branch.y;
    // An odd side gives the square a true centre row: a font height of 16 gives 8, raised to 9,
    // with 4 rows on either side of the branch level.
    std::int32_t side = m.fontHeight / 2;
    if (side % 2 == 0)
        ++side;
    const std::int32_t width = small ? side : widestName + 2 * m.gapX;
    const std::int32_t height = small ? side : p;
    // For an odd count this box straddles the branch level; for an even count it is the last one
    // above it. With pitch 16 and level 200, three boxes start at 176, 192 and 208, and four at
    // 168, 184, 200 and 216.
    const int middle = (n - 1) / 2;
    for (int i = 0; i < n; ++i) {
        std::int64_t top;
        if (small && i == 0)
            top = std::int64_t(c) - side / 2;
        else if (i <= middle)
            top = (n % 2 ? std::int64_t(c) - p / 2 : std::int64_t(c) - p) - std::int64_t(middle - i) * p;
        else
            top = (n % 2 ? std::int64_t(c) + p / 2 : std::int64_t(c)) + std::int64_t(i - middle - 1) * p;
        const std::int64_t left = std::int64_t(x) + offset;
        boxes.push_back(RECT{Sat(left), Sat(top), Sat(left + width), Sat(top + height)});
    }
    return boxes;
}

// The boxes must be ordered top down, since the rectangle takes its top from the first and its
// bottom from the last. With no boxes, just the start is set.
BranchGeometry BranchGeometryOf(const UnitScale& scale, const RECT& iconBox, const std::vector<RECT>& boxes)
{
    BranchGeometry fan;
    fan.start = BranchPoint(scale, iconBox);
    const int n = static_cast<int>(boxes.size());
    if (n == 0)
        return fan;
    fan.rect = RECT{iconBox.right, boxes.front().top, boxes.front().left, boxes.back().bottom};
    for (int i = 0; i < n; ++i) {
        const RECT& b = boxes[static_cast<std::size_t>(i)];
        // Taking the start's y keeps the middle line level; rounding the box's own middle to the
        // grid could tilt it.
        if (n % 2 && i == (n - 1) / 2)
            fan.points.push_back(POINT{b.left, fan.start.y});
        else
            fan.points.push_back(OnUnitGrid(scale, POINT{b.left, Sat(b.top + (std::int64_t(b.bottom) - b.top) / 2)}));
    }
    return fan;
}

std::int32_t LineThickness(const PageMetrics& m) { return m.fontHeight > 7 ? m.fontHeight / 4 : 2; }

// The thickness is applied on both sides of the line, so 4 gives a strip 8 wide. Ends may come in
// either order. Unequal y values count as vertical, placed at from.x.
RECT SegmentRect(const PageMetrics& m, POINT from, POINT to, bool& horizontal)
{
    const std::int32_t t = LineThickness(m);
    horizontal = from.y == to.y;
    if (horizontal)
        return RECT{std::min(from.x, to.x), Sat(std::int64_t(from.y) - t), std::max(from.x, to.x), Sat(std::int64_t(from.y) + t)};
    return RECT{Sat(std::int64_t(from.x) - t), std::min(from.y, to.y), Sat(std::int64_t(from.x) + t), std::max(from.y, to.y)};
}

RECT JointRect(const PageMetrics& m, const RECT& r, int direction)
{
    const std::int32_t t = LineThickness(m);
    const std::int64_t cx = r.left + (std::int64_t(r.right) - r.left) / 2, cy = r.top + (std::int64_t(r.bottom) - r.top) / 2;
    auto square = [t](std::int64_t x, std::int64_t y) { return RECT{Sat(x - t), Sat(y - t), Sat(x + t), Sat(y + t)}; };
    // The direction is 1 for right, 2 for down, 4 for left and 8 for up; other values return the
    // segment's rectangle unchanged.
    switch (direction) {
    case 1: return square(r.right, cy);
    case 2: return square(cx, r.bottom);
    case 4: return square(r.left, cy);
    case 8: return square(cx, r.top);
    default: return r;
    }
}

// For a joint from 96 to 104 and a text 15 high, the middle is 100, the top 93 and the bottom 108.
RECT LabelRect(const RECT& joint, std::int32_t textWidth, std::int32_t textHeight)
{
    const std::int64_t middle = joint.top + (std::int64_t(joint.bottom) - joint.top) / 2;
    const std::int64_t top = middle - textHeight / 2;
    return RECT{joint.right, Sat(top), Sat(std::int64_t(joint.right) + textWidth), Sat(top + textHeight)};
}
