// Points, sizes and rectangles of the framework: the window layer's records with the
// arithmetic that handlers want.
#pragma once

#include "win/types.h"

// Adds no data to POINT, and the converting constructor lets a plain POINT be passed where a
// TPoint is expected.
struct TPoint : POINT {
    TPoint() : POINT{0, 0} {}
    TPoint(int px, int py) : POINT{px, py} {}
    TPoint(const POINT& p) : POINT(p) {}
    bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
};

struct TSize : SIZE {
    TSize() : SIZE{0, 0} {}
    TSize(int dx, int dy) : SIZE{dx, dy} {}
    TSize(const SIZE& s) : SIZE(s) {}
    bool operator==(const TSize& o) const { return cx == o.cx && cy == o.cy; }
};

struct TRect : RECT {
    TRect() : RECT{0, 0, 0, 0} {}
    TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    // Origin (10, 20) with extent (30, 40) gives right 40 and bottom 60.
    TRect(const TPoint& origin, const TSize& extent)
        : RECT{origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy} {}
    TRect(const RECT& r) : RECT(r) {}
    // Negative when right lies left of left; the edges are not reordered.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    TSize Size() const { return {Width(), Height()}; }
    TPoint TopLeft() const { return {left, top}; }
    TPoint BottomRight() const { return {right, bottom}; }
    // True for inverted edges as well as for zero width or height.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // The right and bottom edges are outside: a rectangle 0, 0, 10, 10 contains (9, 9) but not
    // (10, 9).
    bool Contains(const TPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const TRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
