// Rectangle helpers.
#include "win/gdi.h"

#include <algorithm>
#include <cstdint>

// Fills all four edges in one assignment; SetRectEmpty is this call with zeros. Edges are stored
// as given, so left may exceed right, and IsRectEmpty then reports the result as empty.
BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dest, const RECT* src) {
    if (!dest || !src) return FALSE;
    *dest = *src;
    return TRUE;
}

// Null and inverted rectangles count as empty too, not just zero-sized ones. IntersectRect,
// UnionRect and SubtractRect all rely on this test.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Left and top are inside, right and bottom outside: {0, 0, 10, 10} holds (9, 9) but not (10, 10),
// so adjoining rectangles never share a point.
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

// Both sides move, so the width grows by twice dx. Negative amounts shrink and can invert: {0, 0,
// 10, 10} by -6 gives left 6 and right 4, which is empty.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that merely touch end here: right edge 10 against left edge 10 leaves zero width.
    // dest is zeroed rather than left stale.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // An empty rectangle must not stretch the union, so the other one is taken unchanged.
    if (IsRectEmpty(a)) {
        *dest = *b;
    } else if (IsRectEmpty(b)) {
        *dest = *a;
    } else {
        *dest = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dest);
}

BOOL SubtractRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // Works on a copy and writes dest last, so dest may be a or b.
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // Only a cut across a whole side leaves a rectangle.
        if (i.top == r.top && i.bottom == r.bottom) {
            // Cutting {0, 0, 4, 10} from {0, 0, 10, 10} moves left to 4. If b covers a completely,
            // left moves to right and the result is empty.
            if (i.left == r.left) r.left = i.right;
            else if (i.right == r.right) r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top) r.top = i.bottom;
            else if (i.bottom == r.bottom) r.bottom = i.top;
        }
    }
    *dest = r;
    return !IsRectEmpty(dest);
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The product of two 32-bit values always fits in 64 bits, so only the final quotient needs a
    // range check.
    std::int64_t a = static_cast<std::int64_t>(number) * numerator, d = denominator;
    if (d < 0) {
        a = -a;
        d = -d;
    }
    // Rounded half away from zero, as the system does.
    std::int64_t result = a >= 0 ? (a + d / 2) / d : -((-a + d / 2) / d);
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int>(result);
}
