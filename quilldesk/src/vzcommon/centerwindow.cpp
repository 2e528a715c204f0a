/*
 * Reads the rectangles of the window and its owner, lets plain arithmetic choose the top-left
 * corner, then moves the window there at its present size.
 */
#include "vzcommon/centerwindow.h"

POINT CenterPosition(const RECT& window, const RECT* owner, int screenWidth, int screenHeight)
{
    const int w = window.right - window.left, h = window.bottom - window.top;
    if (owner) {
        int x = owner->left + (owner->right - owner->left - w) / 2;
        int y = owner->top + (owner->bottom - owner->top - h) / 2;
        // All or nothing: a window 400 wide over an owner spanning 0 to 200 gives x = -100, so y
        // is dropped too and both axes use the screen.
        if (x >= 0 && y >= 0 && x + w <= screenWidth && y + h <= screenHeight)
            return {x, y};
    }
    return {(screenWidth - w) / 2, (screenHeight - h) / 2};
}

void CenterWindowOnParent(HWND window)
{
    RECT r;
    if (!window || !GetWindowRect(window, &r))
        return;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    HWND owner = GetWindow(window, GW_OWNER);
    RECT o;
    const bool hasOwner = owner && GetWindowRect(owner, &o);
    POINT p = CenterPosition(r, hasOwner ? &o : nullptr, screenW, screenH);
    MoveWindow(window, p.x, p.y, r.right - r.left, r.bottom - r.top, TRUE);
}
