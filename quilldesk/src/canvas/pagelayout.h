// Where the page pane puts what it shows, in logical coordinates: a block's rectangle, its
// output boxes and fan, and the rectangles of a goto line's segments, joints and label.
// The pane measures texts with its font and hands the widths in.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "canvas/zoomunits.h"

// The page pane's block metrics, logical.
struct PageMetrics {
    std::int32_t iconSize = 53;     // the icon box is square
    std::int32_t blockWidth = 256;
    std::int32_t labelHeight = 20;
    std::int32_t outputOffset = 24;
    std::int32_t gapX = 4;
    std::int32_t gapY = 4;
    std::int32_t fontHeight = 16;   // the pane font's height without internal leading
    std::int32_t pitch = 16;        // its full character height (with leading)
};

// A block whose icon box starts at the logical point (x, y): W wide, centred on the icon
// box; a name line above and a type line below, each L high with a gap of G.
RECT BlockRectAt(const PageMetrics& m, std::int32_t x, std::int32_t y);
// The icon box of a block at the logical point (x, y).
RECT IconBoxAt(const PageMetrics& m, std::int32_t x, std::int32_t y);

// The branch point of a block: the icon box's right edge at its vertical middle, put on
// the unit grid.
POINT BranchPoint(const UnitScale& scale, const RECT& iconBox);

// The boxes of the n outputs a block shows, top down. Small boxes (squares) are used when
// the block's type describes fewer than two outputs; widestName is the width of the widest
// shown output name.
std::vector<RECT> LayoutOutputBoxes(const PageMetrics& m, const UnitScale& scale, const RECT& iconBox, int shown,
                                    bool small, std::int32_t widestName);

// The fan from the icon box to the output boxes: its rectangle, its start (the branch
// point) and the end point of each output's line (the middle one of an odd count exactly
// level with the start).
struct BranchGeometry {
    RECT rect{};
    POINT start{};
    std::vector<POINT> points;
};
BranchGeometry BranchGeometryOf(const UnitScale& scale, const RECT& iconBox, const std::vector<RECT>& boxes);

// A line's thickness: the font's height / 4 when that height is above 7, else 2.
std::int32_t LineThickness(const PageMetrics& m);
// A segment between two logical points: horizontal when the y values are equal.
RECT SegmentRect(const PageMetrics& m, POINT from, POINT to, bool& horizontal);
// A square of the line's thickness at the segment's end in its direction.
RECT JointRect(const PageMetrics& m, const RECT& segmentRect, int direction);
// A stub's label: at the joint's right edge, as wide and high as the text, centred on the
// joint vertically.
RECT LabelRect(const RECT& jointRect, std::int32_t textWidth, std::int32_t textHeight);
