// Invalid regions, WM_PAINT and the backing image of each window.
#include "internal/gdi_impl.h"
#include "internal/window_impl.h"

#include <QPainter>

namespace win::detail {

void FillDeviceRect(DC& dc, const QRect& r, HBRUSH brush, bool useRop2);

// Makes the backing image match the client's size, keeping the old pixels at the top left. When
// the size is unchanged nothing is done and no repaint is asked for.
void SyncBacking(Window& w) {
    if (!w.client) return;
    // At least one pixel each way, since a QImage with a zero side is null and cannot be painted
    // on.
    QSize size = w.client->size().expandedTo(QSize(1, 1));
    if (w.backing.size() == size) return;
    QImage next(size, QImage::Format_RGB32);
    HBRUSH bg = ResolveBrush(w.cls->background);
    GdiObject* b = FindObject(bg, OBJ_BRUSH);
    // Filled before the old image is drawn over it, so a part that grew shows the class
    // background, or white when that is not a solid brush, until the window paints.
    next.fill(b && b->brushStyle == BS_SOLID ? ToQColor(b->color) : QColor(Qt::white));
    if (!w.backing.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, w.backing);
    }
    w.backing = std::move(next);
    // The whole client is painted again after a resize, as windows expect when they lay
    // out their content against the client size.
    w.invalid = QRegion(w.backing.rect());
    w.eraseNeeded = true;
    w.client->update();
}

void PaintNow(Window& w) {
    if (w.invalid.isEmpty() || w.destroying) return;
    // Kept apart from w, which may be gone once the procedure has handled WM_PAINT; the window is
    // then found again by its handle.
    HWND h = w.handle;
    SendMessage(h, WM_PAINT, 0, 0);
    // A procedure that neither painted nor validated must not loop forever.
    if (Window* again = Find(h)) again->invalid = QRegion();
}

} // namespace win::detail

using namespace win::detail;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    Window* w = Find(hwnd);
    if (!w) {
        if (!hwnd) {
            for (Window* any : AllWindows()) InvalidateRect(any->handle, nullptr, erase);
            return TRUE;
        }
        return FALSE;
    }
    // Without a client there is nothing to mark, but the window exists, so the call succeeds.
    if (!w->client) return TRUE;
    QRect all(QPoint(0, 0), w->client->size());
    // A RECT excludes its right and bottom, while QRect corners are inclusive: {0, 0, 10, 10}
    // covers pixels 0 to 9. The result is clipped to the client.
    QRect r = rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)) & all : all;
    if (r.isEmpty()) return TRUE;
    w->invalid += r;
    // The flag is only ever set here. A later call without erase does not cancel an erase that is
    // still due.
    if (erase) w->eraseNeeded = true;
    // With redraw off the region is still collected, but Qt is not asked to paint.
    if (w->redraw) w->client->update(r);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (!rect) w->invalid = QRegion();
    else w->invalid -= QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    // An erase goes with the invalid area; once nothing is invalid, none is due.
    if (w->invalid.isEmpty()) w->eraseNeeded = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    QRect b = w->invalid.boundingRect();
    // One is added to turn QRect's inclusive corners back into an exclusive RECT.
    if (rect) *rect = w->invalid.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return !w->invalid.isEmpty();
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (w->redraw) PaintNow(*w);
    // The window may have destroyed itself while it painted.
    if (!(w = Find(hwnd))) return TRUE;
    // A copy, because painting a child may create or destroy windows and change the list.
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        if (IsWindowVisible(c)) UpdateWindow(c);
    return TRUE;
}

// Marks first, then validates, and paints last, so that RDW_UPDATENOW works on the final region. A
// region, when given, takes the place of the rectangle.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (GdiObject* r = FindObject(region, OBJ_REGION)) {
            w->invalid += r->region;
            if (w->client) w->client->update();
        } else {
            InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
        }
        // Children are marked in full and without RDW_UPDATENOW; the UpdateWindow below walks down
        // to the visible ones when everything is marked.
        if (flags & RDW_ALLCHILDREN)
            for (HWND c : std::vector<HWND>(w->children)) RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
    if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
    return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    Window* w = Find(hwnd);
    if (!w || w->backing.isNull()) return FALSE;
    QRect all = w->backing.rect();
    QRect area = scroll ? QRect(QPoint(scroll->left, scroll->top), QPoint(scroll->right - 1, scroll->bottom - 1)) & all : all;
    if (clip) area &= QRect(QPoint(clip->left, clip->top), QPoint(clip->right - 1, clip->bottom - 1));
    // Source and target overlap, so the pixels are copied out before they are drawn at the new
    // place.
    QImage copy = w->backing.copy(area);
    {
        QPainter p(&w->backing);
        p.setClipRect(area);
        p.drawImage(area.topLeft() + QPoint(dx, dy), copy);
    }
    // What scrolled in is invalid; children move with the content when no rectangle is given.
    QRegion exposed = QRegion(area) - QRegion(area.translated(dx, dy));
    // What was waiting to be painted moves along with its content. Scrolling a 100 by 100 area
    // with dy = -10 then adds rows 90 to 99 as exposed.
    w->invalid.translate(dx, dy);
    w->invalid += exposed;
    w->eraseNeeded = true;
    if (!scroll) {
        // A visible child hears WM_MOVE at once, and its procedure may destroy windows.
        for (HWND c : std::vector<HWND>(w->children))
            if (Window* cw = Find(c); cw && cw->outer) cw->outer->move(cw->outer->pos() + QPoint(dx, dy));
        if (!(w = Find(hwnd))) return TRUE;
    }
    if (w->client) w->client->update();
    return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd) {
    if (hwnd) {
        // One window at a time holds the lock; locking the same one again succeeds.
        if (!IsWindow(hwnd) || (g_lockedWindow && g_lockedWindow != hwnd)) return FALSE;
        g_lockedWindow = hwnd;
        return TRUE;
    }
    HWND was = g_lockedWindow;
    g_lockedWindow = nullptr;
    // Whatever was held back is painted again, children included.
    if (IsWindow(was)) RedrawWindow(was, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = Find(hwnd);
    if (!w || !ps) return nullptr;
    QRegion region = w->invalid.isEmpty() ? QRegion() : w->invalid;
    bool erase = w->eraseNeeded;
    // Cleared before WM_ERASEBKGND is sent, so that what the procedure invalidates while it paints
    // is kept for the next WM_PAINT.
    w->invalid = QRegion();
    w->eraseNeeded = false;
    HDC hdc = GetDCEx(hwnd, nullptr, 0);
    DC* dc = FindDC(hdc);
    if (!dc) return nullptr;
    dc->paint = true;
    dc->paintRegion = region;
    QRect b = region.boundingRect();
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    ps->rcPaint = region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    ps->fErase = FALSE;
    // A zero answer means nobody erased, and fErase then tells the caller to do it.
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    DC* dc = FindDC(ps->hdc);
    if (!dc) return FALSE;
    dc->paint = false;
    dc->paintRegion = QRegion();
    ReleaseDC(hwnd, ps->hdc);
    // Looked up again by handle, since the window may have been destroyed between BeginPaint and
    // here.
    if (Window* w = Find(hwnd); w && w->client) w->client->update();
    return TRUE;
}
