// Showing, moving and sizing windows, and converting between coordinate spaces.
#include "internal/nonclient.h"
#include "internal/window_impl.h"
#include "internal/window_widget.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace {
// Declared ahead of its definition because SetWindowPos reorders the stack directly. The stack
// holds top-level handles, topmost first, and WindowFromPoint walks it to find what lies under a
// point.
std::vector<HWND>& Stack();
}

namespace win::detail {
namespace {

// With no primary screen a 1024 by 768 area stands in, so callers always have a size to work with.
QRect ScreenRect() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// The client origin in screen coordinates.
QPoint ClientOrigin(const Window& w) {
    // With no client widget the origin is the screen's own, which makes client and screen
    // coordinates the same for that window.
    if (!w.client) return {0, 0};
    return w.client->mapToGlobal(QPoint(0, 0));
}

// Common path of MoveWindow and SetWindowPos. Negative sizes become zero, the tracking limits are
// applied, and then the widget is moved and the program told. Messages go out on the way, so
// callers must look the window up again afterwards.
void ApplyGeometry(Window& w, int x, int y, int cx, int cy) {
    if (!w.outer) return;
    HWND h = w.handle;
    QSize size = TrackingSize(h, QSize(std::max(cx, 0), std::max(cy, 0)));
    // TrackingSize may send WM_GETMINMAXINFO, whose handler can destroy the window. The handle was
    // copied beforehand so that this check need not touch w until it is known to be alive.
    if (Find(h) != &w || !w.outer) return;
    w.outer->setGeometry(x, y, size.width(), size.height());
    // The frame lays out its children first, since NotifyGeometry reports the client widget's size
    // and would otherwise see the old one.
    if (auto* frame = dynamic_cast<FrameWidget*>(w.outer.data())) frame->layoutChildren();
    SyncBacking(w);
    NotifyGeometry(w);
}

} // namespace

// Fills in default limits and then lets the window procedure change them through WM_GETMINMAXINFO.
// An unknown handle gives all zeros. The handler may run any code, so a Window pointer held by the
// caller has to be looked up again after this.
MINMAXINFO AskMinMax(HWND hwnd) {
    MINMAXINFO mmi{};
    Window* w = Find(hwnd);
    if (!w) return mmi;
    const bool sizable = (w->style & WS_THICKFRAME) != 0;
    if (w->style & WS_CHILD) {
        // A child may take any size its parent's coordinates hold; sized by the mouse, a
        // framed child keeps its frame and a pixel of client.
        mmi.ptMaxSize = mmi.ptMaxTrackSize = {0x7FFF, 0x7FFF};
        if (const QMargins m = FrameOf(*w).margins(); !m.isNull())
            mmi.ptMinTrackSize = {m.left() + m.right() + 1, m.top() + m.bottom() + 1};
    } else {
        // The largest top-level window: the screen with room for the window's own frame (its
        // menu bar).
        const QSize screen = ScreenRect().size();
        // Adjusting an empty rectangle yields the frame as offsets, negative at the left and top.
        // With no drawn frame and a 20-pixel menu bar on a 1024 by 768 screen, extra.top is -20,
        // so the maximum size is 1024 by 788 at position (0, -20).
        RECT extra{0, 0, 0, 0};
        AdjustWindowRectEx(&extra, w->style, w->menu != nullptr, w->exStyle);
        mmi.ptMaxSize = {screen.width() - extra.left + extra.right, screen.height() - extra.top + extra.bottom};
        mmi.ptMaxPosition = {extra.left, extra.top};
        mmi.ptMaxTrackSize = mmi.ptMaxSize;
        if (sizable) mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    }
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// The handler may have returned contradictory limits, and std::clamp requires low not above high,
// so the maximum is raised to the minimum. With a minimum width of 200 and a maximum of 100, a
// wanted width of 150 becomes 200.
QSize ClampToTracking(const MINMAXINFO& mmi, QSize wanted) {
    const int minW = std::max<LONG>(mmi.ptMinTrackSize.x, 0), minH = std::max<LONG>(mmi.ptMinTrackSize.y, 0);
    const int maxW = std::max<LONG>(mmi.ptMaxTrackSize.x, minW), maxH = std::max<LONG>(mmi.ptMaxTrackSize.y, minH);
    return {std::clamp(wanted.width(), minW, maxW), std::clamp(wanted.height(), minH, maxH)};
}

QSize TrackingSize(HWND hwnd, QSize wanted) {
    Window* w = Find(hwnd);
    // Children are not asked for limits here, so a size set by program passes through unchanged
    // for them.
    if (!w || (w->style & WS_CHILD)) return wanted;
    return ClampToTracking(AskMinMax(hwnd), wanted);
}

// Compares the current client size and position with the last ones reported and sends only what
// changed, in the order WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE. Calling it again with nothing
// changed sends nothing once the first size has gone out.
void NotifyGeometry(Window& w) {
    if (!w.client || w.destroying) return;
    QSize size = w.client->size();
    // WM_MOVE tells where the client area lies: in the parent's client for a child.
    QPoint pos = !(w.style & WS_CHILD)                        ? ClientOrigin(w)
                 : dynamic_cast<NonClientFrame*>(w.outer.data()) ? w.outer->pos() + w.client->pos()
                                                               : w.outer->pos();
    // From here on the window is reached through its handle, because any of the three handlers may
    // destroy it and leave w dangling.
    HWND h = w.handle;
    if (!w.sizeSent || size != w.lastSize || pos != w.lastPos) {
        WINDOWPOS wp{h, nullptr, w.outer->x(), w.outer->y(), w.outer->width(), w.outer->height(), SWP_NOZORDER};
        SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    }
    Window* again = Find(h);
    if (!again) return;
    // The first WM_SIZE goes out even if the size equals the stored one. The new size is stored
    // before sending, so a handler that causes another notification at the same size does not get
    // a second WM_SIZE.
    if (!again->sizeSent || size != again->lastSize) {
        again->sizeSent = true;
        again->lastSize = size;
        WPARAM kind = again->showState == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED
                      : again->showState == SW_SHOWMINIMIZED ? SIZE_MINIMIZED
                                                             : SIZE_RESTORED;
        SendMessage(h, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
    }
    again = Find(h);
    if (again && pos != again->lastPos) {
        again->lastPos = pos;
        // Each coordinate is cut to 16 bits: an x of -5 travels as 0xFFFB, and the receiver must
        // sign-extend it to get -5 back.
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(pos.x()), static_cast<WORD>(pos.y())));
    }
}

} // namespace win::detail

using namespace win::detail;

// Returns whether the window was visible before, not whether the call worked. The style bits and
// showState are updated along with the Qt widget, since IsWindowVisible, IsIconic and IsZoomed
// read the bits and not the widget.
BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = Find(hwnd);
    if (!w || !w->outer) return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool show = cmd != SW_HIDE;
    // WM_SHOWWINDOW is sent only when visibility changes, and before the style bit does, so the
    // handler still sees the old state. It may destroy the window, hence the new lookup.
    if (show != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
    if (!(w = Find(hwnd))) return FALSE;
    if (show) w->style |= WS_VISIBLE;
    else w->style &= ~WS_VISIBLE;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->outer.data())) {
        // An MDI child maximises within its client, as Qt's sub-windows do.
        switch (cmd) {
        // Hiding leaves showState and the minimise and maximise bits alone, so they still describe
        // the window while it is hidden.
        case SW_HIDE: sub->hide(); break;
        case SW_SHOWMAXIMIZED:
            w->showState = SW_SHOWMAXIMIZED;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            sub->showMaximized();
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            w->showState = SW_SHOWMINIMIZED;
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            sub->showMinimized();
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            w->showState = SW_SHOWNORMAL;
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            sub->showNormal();
            break;
        // Commands such as SW_SHOW make the sub-window visible without changing its minimised or
        // maximised state.
        default: sub->show(); break;
        }
        SyncBacking(*w);
        NotifyGeometry(*w);
        return wasVisible;
    }
    switch (cmd) {
    case SW_HIDE: w->outer->hide(); break;
    case SW_SHOWMAXIMIZED:
        w->showState = SW_SHOWMAXIMIZED;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        if (w->style & WS_CHILD) {
            // Maximising a child means filling its parent widget's rectangle; showMaximized is
            // meant for windows of their own.
            if (QWidget* p = w->outer->parentWidget()) w->outer->setGeometry(p->rect());
            w->outer->show();
        } else {
            w->outer->showMaximized();
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        w->showState = SW_SHOWMINIMIZED;
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        // A minimised child is hidden as a widget but keeps WS_VISIBLE, so hit-testing has to
        // check the widget as well as the style.
        if (w->style & WS_CHILD) w->outer->hide();
        else w->outer->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        // showNormal is called only when leaving another state, so this must be tested before
        // showState is overwritten on the next line.
        if (w->showState != SW_SHOWNORMAL && !(w->style & WS_CHILD)) w->outer->showNormal();
        w->showState = SW_SHOWNORMAL;
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        w->outer->show();
        break;
    default: w->outer->show(); break;
    }
    // Children and the no-activate commands stop short of this block: they are shown but neither
    // raised nor made active.
    if (show && !(w->style & WS_CHILD) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE) {
        RaiseTopLevel(hwnd);
        if (HasDisplay()) {
            w->outer->raise();
            w->outer->activateWindow();
        } else {
            SetActiveWindow(hwnd); // no window manager to tell us
        }
    }
    if (auto* frame = dynamic_cast<FrameWidget*>(w->outer.data())) frame->layoutChildren();
    SyncBacking(*w);
    NotifyGeometry(*w);
    return wasVisible;
}

// A window counts as visible only if it and each ancestor up to the first non-child window carry
// WS_VISIBLE. A child whose parent handle no longer resolves ends the walk and is reported hidden,
// unless it is the desktop.
BOOL IsWindowVisible(HWND hwnd) {
    for (Window* w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!(w->style & WS_CHILD)) return TRUE;
    }
    return hwnd == GetDesktopWindow();
}

BOOL IsIconic(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// Returns whether the window was disabled before the call. WM_ENABLE is sent only on a real change
// and comes last, when the style, the widget and the mouse capture already match the new state.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // The two are equal exactly when something must change: TRUE on a disabled window, or FALSE on
    // an enabled one.
    if (enable == wasDisabled) {
        if (enable) w->style &= ~WS_DISABLED;
        else w->style |= WS_DISABLED;
        if (w->outer) {
            w->outer->setEnabled(enable != 0);
            // Qt disables the owned windows with their owner (they are its child widgets);
            // they keep their own state instead, so a modal dialog over a window takes input.
            if (!enable)
                for (QWidget* child : w->outer->findChildren<QWidget*>())
                    if (Window* owned = child->isWindow() ? FromWidget(child) : nullptr;
                        owned && owned->outer == child && !(owned->style & WS_DISABLED))
                        child->setEnabled(true);
        }
        // A disabled window must not go on receiving the mouse through a capture it took earlier.
        if (!enable && GetCapture() == hwnd) ReleaseCapture();
        SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* w = Find(hwnd);
    if (!w || hwnd == GetDesktopWindow()) return FALSE;
    ApplyGeometry(*w, x, y, width, height);
    // The geometry change sends messages that may have destroyed the window, so the handle is
    // checked before repainting.
    if (repaint && Find(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Works in a fixed order: stacking, then geometry, then showing or hiding, then repainting. Each
// part has a flag that turns it on or off.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(hwnd);
    if (!w || !w->outer || hwnd == GetDesktopWindow()) return FALSE;
    // The current geometry fills in whichever half the flags say to keep, so ApplyGeometry always
    // gets a full rectangle.
    QRect g = w->outer->geometry();
    if (flags & SWP_NOMOVE) {
        x = g.x();
        y = g.y();
    }
    if (flags & SWP_NOSIZE) {
        cx = g.width();
        cy = g.height();
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_BOTTOM) {
            w->outer->lower();
            LowerTopLevel(hwnd);
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
            w->outer->raise();
            RaiseTopLevel(hwnd);
        } else if (Window* after = Find(insertAfter); after && after->outer) {
            // Qt restacks the widget, and the same order is then repeated in Stack for top-level
            // windows so that hit-testing agrees with it.
            w->outer->stackUnder(after->outer);
            if (!(w->style & WS_CHILD)) {
                auto& stack = Stack();
                std::erase(stack, hwnd);
                // The search comes after the erase, which would have invalidated the iterator.
                // Moving A after C in [A, B, C] gives [B, C, A]; if the reference window is not in
                // the stack, the handle goes to the bottom.
                auto at = std::find(stack.begin(), stack.end(), insertAfter);
                stack.insert(at == stack.end() ? at : at + 1, hwnd);
            }
        }
    }
    // The geometry step is skipped only when both SWP_NOMOVE and SWP_NOSIZE are set.
    if (!(flags & (SWP_NOMOVE | SWP_NOSIZE)) || (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        ApplyGeometry(*w, x, y, cx, cy);
    if (!(w = Find(hwnd))) return FALSE;
    // SW_SHOWNA makes ShowWindow leave out raising and activation, which is how SWP_NOACTIVATE is
    // honoured.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (!(flags & SWP_NOREDRAW) && IsWindow(hwnd) && !(flags & SWP_NOSIZE)) InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->outer) return FALSE;
    w->outer->raise();
    RaiseTopLevel(hwnd);
    if (!(w->style & WS_CHILD)) SetActiveWindow(hwnd); // a top-level window comes forward active
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    // A window without a client widget reports the whole screen as its client area.
    QSize s = w->client ? w->client->size() : ScreenRect().size();
    *rect = {0, 0, s.width(), s.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    QRect r = ScreenRect();
    if (w->outer) {
        // A child widget's geometry is relative to its parent and has to be mapped to the screen,
        // while a top-level widget's already is in screen coordinates.
        QPoint tl = (w->style & WS_CHILD) ? w->outer->mapToGlobal(QPoint(0, 0)) : w->outer->geometry().topLeft();
        r = QRect(tl, w->outer->size());
    }
    *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    Window* w = Find(hwnd);
    if (!w || !placement || !w->outer) return FALSE;
    // normalGeometry gives the restored rectangle of a top-level window even while it is maximised
    // or minimised. Children use their plain geometry, and so does a window for which Qt has no
    // valid normal rectangle.
    QRect n = (w->style & WS_CHILD) ? w->outer->geometry() : w->outer->normalGeometry();
    if (!n.isValid()) n = w->outer->geometry();
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    placement->showCmd = static_cast<UINT>(w->showState);
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    // RECT edges are exclusive, so they are computed from the width: left 10 and width 100 give
    // right 110, where QRect::right() would say 109.
    placement->rcNormalPosition = {n.left(), n.top(), n.left() + n.width(), n.top() + n.height()};
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    Window* w = Find(hwnd);
    if (!w || !placement) return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // The rectangle is applied before the show command, so a window that is then maximised has it
    // as the place to return to.
    MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    if (IsWindowVisible(hwnd) || placement->showCmd != SW_HIDE) ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    QPoint o = ClientOrigin(*w);
    point->x += o.x();
    point->y += o.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = Find(hwnd);
    if (!w || !point) return FALSE;
    QPoint o = ClientOrigin(*w);
    point->x -= o.x();
    point->y -= o.y();
    return TRUE;
}

// Shifts all points by the distance between the two client origins. With origins at (100, 50) and
// (30, 20), dx is 70 and dy is 30. A null handle means screen coordinates, as its origin stays at
// (0, 0).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT origin{0, 0};
    if (from) ClientToScreen(from, &origin);
    POINT target{0, 0};
    if (to) ClientToScreen(to, &target);
    int dx = origin.x - target.x, dy = origin.y - target.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is also returned, dx in the low word and dy in the high word, each cut to 16 bits.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {

// Top-level windows from the top of the stack down.
std::vector<HWND>& Stack() {
    static std::vector<HWND> stack;
    return stack;
}

// Child windows of a window from the top of their stacking down: the order of their widgets
// among their parent widget's children (Qt keeps the raised one last; MDI children included).
std::vector<Window*> ChildrenTopFirst(Window& w) {
    std::vector<std::pair<qsizetype, Window*>> order;
    for (HWND h : w.children) {
        Window* c = Find(h);
        if (!c || !c->outer) continue;
        QWidget* parent = c->outer->parentWidget();
        order.emplace_back(parent ? parent->children().indexOf(c->outer.data()) : 0, c);
    }
    // A higher index among the parent's children means nearer the top, so indexes 2, 5, 3 come out
    // as 5, 3, 2. Equal indexes keep the order of the children list.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Window*> out;
    for (auto& [index, c] : order) out.push_back(c);
    return out;
}

// The deepest visible, enabled window under a screen point.
HWND DeepestAt(Window& w, QPoint global) {
    // The first child from the top that contains the point decides the result, and the search goes
    // on inside it. When no child matches, the window itself is the answer, which ends the
    // recursion.
    for (Window* c : ChildrenTopFirst(w)) {
        if (!(c->style & WS_VISIBLE) || !c->outer->isVisible()) continue;
        QRect r(c->outer->mapToGlobal(QPoint(0, 0)), c->outer->size());
        if (!r.contains(global)) continue;
        if (c->style & WS_DISABLED) return w.handle; // a disabled child leaves the point to its parent
        return DeepestAt(*c, global);
    }
    return w.handle;
}

} // namespace

namespace win::detail {

// Moves a top-level window to the front of the stack, adding it if it was not there, and then puts
// its owned windows back above it. Child windows are ignored.
void RaiseTopLevel(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    auto& stack = Stack();
    std::erase(stack, hwnd);
    stack.insert(stack.begin(), hwnd);
    // Owned windows stay above their owner.
    std::vector<HWND> owned;
    // The owned handles are collected first because erasing and inserting would invalidate the
    // iteration over the stack.
    for (HWND h : stack)
        if (Window* o = Find(h); o && o->owner == hwnd) owned.push_back(h);
    // Going backwards keeps the owned windows in their own order. If A owns B and D, [A, B, C, D]
    // becomes [D, A, B, C] and then [B, D, A, C].
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        std::erase(stack, *it);
        stack.insert(stack.begin(), *it);
    }
}

void LowerTopLevel(HWND hwnd) {
    auto& stack = Stack();
    // A handle not in the stack is not added, so lowering a child through SetWindowPos leaves the
    // stack unchanged.
    if (std::find(stack.begin(), stack.end(), hwnd) == stack.end()) return;
    std::erase(stack, hwnd);
    stack.push_back(hwnd);
}

void DropTopLevel(HWND hwnd) { std::erase(Stack(), hwnd); }

} // namespace win::detail

HWND WindowFromPoint(POINT p) {
    QPoint global(p.x, p.y);
    // Topmost windows first, then the others, each from the top of the stack down.
    for (bool topmost : {true, false}) {
        for (HWND h : Stack()) {
            Window* w = Find(h);
            if (!w || bool(w->exStyle & WS_EX_TOPMOST) != topmost) continue;
            if (!w->outer || !(w->style & WS_VISIBLE) || !w->outer->isVisible()) continue;
            // frameGeometry takes in the window manager's decoration, so a point on the title bar
            // also finds the window.
            if (!w->outer->frameGeometry().contains(global) && !w->outer->geometry().contains(global)) continue;
            return DeepestAt(*w, global);
        }
    }
    return nullptr;
}

// Takes a point in the parent's client coordinates and looks at direct children only, the last in
// the list first. A point outside the client area gives null, and one that meets no child gives
// the parent. Hidden and disabled children count as well.
HWND ChildWindowFromPoint(HWND parent, POINT p) {
    Window* w = Find(parent);
    if (!w) return nullptr;
    QPoint local(p.x, p.y);
    if (!w->client || !QRect(QPoint(0, 0), w->client->size()).contains(local)) return nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = Find(*it);
        if (c && c->outer && c->outer->geometry().contains(local)) return c->handle;
    }
    return parent;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // A top-level window's frame is the window manager's, outside its window rectangle, but
    // an undecorated popup's the layer draws inside; an MDI child's is its sub-window's;
    // other children have the frame the layer draws.
    QMargins frame = TopLevelFrameParts(style, exStyle).margins();
    if (style & WS_CHILD) frame = (exStyle & WS_EX_MDICHILD) ? MdiFrameMargins() : ChildFrameParts(style, exStyle).margins();
    // The rectangle grows outwards from the client area: one pixel of frame on each side turns {0,
    // 0, 100, 50} into {-1, -1, 101, 51}, and a 20-pixel menu bar then moves the top to -21.
    rect->left -= frame.left();
    rect->top -= frame.top();
    rect->right += frame.right();
    rect->bottom += frame.bottom();
    if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

int GetSystemMetrics(int index) {
    // The screen size, menu bar height and drag distance come from Qt, so the application object
    // has to exist before they are read.
    win::detail::EnsureApplication();
    QRect s = ScreenRect();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED: return s.width();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED: return s.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return MenuBarHeight();
    // These two are the default minimum tracking size that AskMinMax gives a top-level window with
    // a sizing border.
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return QApplication::startDragDistance();
    default: return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT, void* param, UINT) {
    win::detail::EnsureApplication();
    // Only the wheel scroll setting is answered, and param must point to a UINT; other actions
    // fail and leave param unwritten.
    if (action != SPI_GETWHEELSCROLLLINES || !param) return FALSE;
    *static_cast<UINT*>(param) = static_cast<UINT>(std::max(QApplication::wheelScrollLines(), 0));
    return TRUE;
}
