// Moving and sizing a window with the mouse, as its caption and sizing edges do.
#include "internal/window_impl.h"
#include "internal/window_widget.h"

#include <QApplication>
#include <QMouseEvent>

namespace win::detail {
namespace {

struct Tracking {
    HWND hwnd = nullptr;
    HWND previousCapture = nullptr; // given back when the tracking ends
    bool move = false;
    bool left = false, right = false, top = false, bottom = false;
    QPoint start; // screen
    QRect rect;   // the window rectangle at the start, in its parent's client coordinates
};
Tracking g_tracking;

// While a window is moved or sized, every mouse event of the program is the tracking's,
// whichever widget Qt gives it to (a control's own widget, the one grabbing the mouse).
class TrackingFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!IsMouseEvent(e->type())) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && TrackMouse(widget, e);
    }
};
TrackingFilter* Filter() {
    static TrackingFilter* filter = new TrackingFilter;
    return filter;
}

QRect WindowRectInParent(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    Window* w = Find(hwnd);
    if (w && (w->style & WS_CHILD) && Find(w->parent)) {
        POINT tl{r.left, r.top};
        ScreenToClient(w->parent, &tl);
        return {tl.x, tl.y, r.right - r.left, r.bottom - r.top};
    }
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Step(QPoint global) {
    Tracking& t = g_tracking;
    const QPoint d = global - t.start;
    QRect r = t.rect;
    if (t.move) {
        r.translate(d);
        MoveWindow(t.hwnd, r.x(), r.y(), r.width(), r.height(), TRUE);
        return;
    }
    int l = r.left(), tp = r.top(), rt = r.left() + r.width(), b = r.top() + r.height();
    if (t.left) l += d.x();
    if (t.right) rt += d.x();
    if (t.top) tp += d.y();
    if (t.bottom) b += d.y();
    const QSize size = ClampToTracking(AskMinMax(t.hwnd), QSize(rt - l, b - tp));
    // The edge that does not move keeps its place.
    if (t.left) l = rt - size.width();
    if (t.top) tp = b - size.height();
    if (IsWindow(t.hwnd)) MoveWindow(t.hwnd, l, tp, size.width(), size.height(), TRUE);
}

void Finish() {
    HWND h = g_tracking.hwnd;
    HWND previous = g_tracking.previousCapture;
    g_tracking = Tracking{};
    qApp->removeEventFilter(Filter());
    if (GetCapture() == h) ReleaseCapture();
    // A window that held the mouse for a mode of its own (a page editing a note whose
    // editor was sized) holds it again.
    if (previous != h && IsWindow(previous) && !GetCapture()) SetCapture(previous);
    if (IsWindow(h)) SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace

void StartTracking(HWND hwnd, bool move, WPARAM edge, QPoint screenStart) {
    if (!IsWindow(hwnd) || g_tracking.hwnd) return;
    Tracking t;
    t.hwnd = hwnd;
    t.move = move;
    t.left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    t.right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    t.top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    t.bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    if (!move && !(t.left || t.right || t.top || t.bottom)) return;
    t.start = screenStart;
    t.rect = WindowRectInParent(hwnd);
    t.previousCapture = GetCapture();
    g_tracking = t;
    qApp->installEventFilter(Filter());
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    if (g_tracking.hwnd == hwnd) SetCapture(hwnd);
}

bool TrackMouse(QWidget* receiver, QEvent* e) {
    if (!g_tracking.hwnd) return false;
    if (!IsWindow(g_tracking.hwnd)) {
        g_tracking = Tracking{};
        qApp->removeEventFilter(Filter());
        return false;
    }
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint global = receiver->mapToGlobal(me->position().toPoint());
    if (e->type() == QEvent::MouseMove) {
        if (me->buttons() & Qt::LeftButton) Step(global);
        else Finish(); // the button went up where we could not see it
    } else if (e->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
        Step(global);
        Finish();
    }
    return true;
}

} // namespace win::detail
