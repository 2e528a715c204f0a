// Scroll positions of scroll-bar controls and of windows' own bars.
#include "internal/window_impl.h"
#include "win/controls.h"

using namespace win::detail;

namespace {
// The bar number is used directly as the array index, so anything but the two own bars is turned
// away here, as is an unknown window.
Window::ScrollState* OwnBar(HWND hwnd, int bar) {
    Window* w = Find(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return &w->scroll[bar];
}
} // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    // For SB_CTL the handle is the scroll bar control itself, which keeps its own position and is
    // asked by message.
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    Window::ScrollState* s = OwnBar(hwnd, bar);
    if (!s) return 0;
    int old = s->pos;
    // std::clamp needs ordered bounds. The inner max provides them: a range of 10 to 5 pins the
    // position to 10.
    s->pos = std::clamp(pos, s->min, std::max(s->min, s->max));
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    Window::ScrollState* s = OwnBar(hwnd, bar);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    if (bar == SB_CTL) {
        // The message's result does not say whether the window exists, so that is checked first.
        if (!IsWindow(hwnd)) return FALSE;
        SendMessage(hwnd, SBM_SETRANGE, static_cast<WPARAM>(min), max);
        if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    Window::ScrollState* s = OwnBar(hwnd, bar);
    if (!s) return FALSE;
    s->min = min;
    s->max = max;
    // A position outside the new range is pulled in: 80 becomes 50 when the range shrinks to 0 to
    // 50.
    s->pos = std::clamp(s->pos, min, std::max(min, max));
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    if (!min || !max) return FALSE;
    if (bar == SB_CTL) {
        if (!IsWindow(hwnd)) return FALSE;
        // The two pointers travel as the message's parameters, and the control writes through
        // them.
        SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max));
        return TRUE;
    }
    Window::ScrollState* s = OwnBar(hwnd, bar);
    if (!s) return FALSE;
    *min = s->min;
    *max = s->max;
    return TRUE;
}
