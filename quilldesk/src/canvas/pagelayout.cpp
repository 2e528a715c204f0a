#include "canvas/pagelayout.h"

#include <algorithm>

namespace {

POINT OnUnitGrid(const UnitScale& scale, POINT p)
{
    std::int32_t ux, uy;
    LogicalToUnits(scale, p.x, p.y, ux, uy);
    POINT out;
    UnitsToLogical(scale, ux, uy, out.x, out.y);
    return out;
}

} // namespace

RECT BlockRectAt(const PageMetrics& m, std::int32_t x, std::int32_t y)
{
    RECT r;
    r.left = x - (m.blockWidth - m.iconSize) / 2;
    r.right = r.left + m.blockWidth;
    r.top = y - (m.labelHeight + m.gapY);
    r.bottom = r.top + 2 * m.labelHeight + m.iconSize + 2 * m.gapY;
    return r;
}

RECT IconBoxAt(const PageMetrics& m, std::int32_t x, std::int32_t y) { return RECT{x, y, x + m.iconSize, y + m.iconSize}; }

POINT BranchPoint(const UnitScale& scale, const RECT& iconBox)
{
    return OnUnitGrid(scale, POINT{iconBox.right, iconBox.top + (iconBox.bottom - iconBox.top) / 2});
}

std::vector<RECT> LayoutOutputBoxes(const PageMetrics& m, const UnitScale& scale, const RECT& iconBox, int n,
                                    bool small, std::int32_t widestName)
{
    std::vector<RECT> boxes;
    if (n <= 0)
        return boxes;
    const std::int32_t p = m.pitch;
    std::int32_t offset = m.outputOffset;
    if (n == 1)
        offset /= 2;
    else if (n > 4)
        offset += offset / 2;
    const POINT branch = BranchPoint(scale, iconBox);
    const std::int32_t x = branch.x, c = branch.y;
    std::int32_t side = m.fontHeight / 2;
    if (side % 2 == 0)
        ++side;
    const std::int32_t width = small ? side : widestName + 2 * m.gapX;
    const std::int32_t height = small ? side : p;
    const int middle = (n - 1) / 2;
    for (int i = 0; i < n; ++i) {
        std::int32_t top;
        if (small && i == 0)
            top = c - side / 2;
        else if (i <= middle)
            top = (n % 2 ? c - p / 2 : c - p) - (middle - i) * p;
        else
            top = (n % 2 ? c + p / 2 : c) + (i - middle - 1) * p;
        boxes.push_back(RECT{x + offset, top, x + offset + width, top + height});
    }
    return boxes;
}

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
        if (n % 2 && i == (n - 1) / 2)
            fan.points.push_back(POINT{b.left, fan.start.y});
        else
            fan.points.push_back(OnUnitGrid(scale, POINT{b.left, b.top + (b.bottom - b.top) / 2}));
    }
    return fan;
}

std::int32_t LineThickness(const PageMetrics& m) { return m.fontHeight > 7 ? m.fontHeight / 4 : 2; }

RECT SegmentRect(const PageMetrics& m, POINT from, POINT to, bool& horizontal)
{
    const std::int32_t t = LineThickness(m);
    horizontal = from.y == to.y;
    if (horizontal)
        return RECT{std::min(from.x, to.x), from.y - t, std::max(from.x, to.x), from.y + t};
    return RECT{from.x - t, std::min(from.y, to.y), from.x + t, std::max(from.y, to.y)};
}

RECT JointRect(const PageMetrics& m, const RECT& r, int direction)
{
    const std::int32_t t = LineThickness(m);
    const std::int32_t cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
    switch (direction) {
    case 1: return RECT{r.right - t, cy - t, r.right + t, cy + t};
    case 2: return RECT{cx - t, r.bottom - t, cx + t, r.bottom + t};
    case 4: return RECT{r.left - t, cy - t, r.left + t, cy + t};
    case 8: return RECT{cx - t, r.top - t, cx + t, r.top + t};
    default: return r;
    }
}

RECT LabelRect(const RECT& joint, std::int32_t textWidth, std::int32_t textHeight)
{
    const std::int32_t middle = joint.top + (joint.bottom - joint.top) / 2;
    const std::int32_t top = middle - textHeight / 2;
    return RECT{joint.right, top, joint.right + textWidth, top + textHeight};
}
