// The non-client area: frame metrics, the default hit test, the frame the layer draws round
// child windows, and non-client mouse moves over the parts Qt or the window manager draw.
#include "internal/nonclient.h"

#include "internal/window_impl.h"
#include "internal/window_widget.h"
#include "win/gdi.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace win::detail {
namespace {

// Each coordinate keeps its low 16 bits, so positions left of or above the primary monitor stay
// valid as two's complement: x = -5 travels as 0xFFFB, and reads back as -5 only if the receiver
// sign-extends the word, as GET_X_LPARAM does.
LPARAM PackScreenPoint(QPoint p) { return MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())); }

QColor Sys(int index) {
    const COLORREF c = GetSysColor(index);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Without a widget the result is an empty rectangle, which contains no point, so DefaultHitTest
// needs no separate case for a window that has no client.
QRect ScreenRectOf(QWidget* widget) {
    return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
}

QRect WindowRectOf(HWND hwnd) {
    // Zeroed first, so a GetWindowRect that writes nothing leaves an empty rectangle instead of
    // stray numbers.
    RECT r{};
    GetWindowRect(hwnd, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Which sizing edge a point of a frame band lies on; the corners reach along the edges by
// a caption button's width (less on small windows), as users expect to grab them.
LRESULT SizingEdge(QPoint local, QSize size, int left, int top, int right, int bottom) {
    const int w = size.width(), h = size.height();
    // The bands are half-open: with w = 200 and right = 4, x from 196 to 199 is in the right band.
    const bool inLeft = local.x() < left, inRight = local.x() >= w - right;
    const bool inTop = local.y() < top, inBottom = local.y() >= h - bottom;
    // Callers read HTNOWHERE as "not on the sizing border" and go on to test the caption.
    if (!(inLeft || inRight || inTop || inBottom)) return HTNOWHERE;
    // The reach is at most a quarter of the window but at least the thicker band. With an 18-pixel
    // button and 4-pixel bands, a width of 200 gives 18, a width of 40 gives 10, and a width of 8
    // gives 4.
    const int cornerX = std::max(std::min(GetSystemMetrics(SM_CXSIZE), w / 4), std::max(left, right));
    const int cornerY = std::max(std::min(GetSystemMetrics(SM_CYSIZE), h / 4), std::max(top, bottom));
    // A point in the top band counts as left too when it is within cornerX of the left side, which
    // makes it HTTOPLEFT. On a window so small that both corners reach the point, left wins over
    // right and top over bottom.
    const bool l = inLeft || ((inTop || inBottom) && local.x() < cornerX);
    const bool r = !l && (inRight || ((inTop || inBottom) && local.x() >= w - cornerX));
    const bool t = inTop || ((inLeft || inRight) && local.y() < cornerY);
    const bool b = !t && (inBottom || ((inLeft || inRight) && local.y() >= h - cornerY));
    if (t) return l ? HTTOPLEFT : r ? HTTOPRIGHT : HTTOP;
    if (b) return l ? HTBOTTOMLEFT : r ? HTBOTTOMRIGHT : HTBOTTOM;
    // With neither t nor b set the point is in the left or right band alone, so not being left
    // means right.
    return l ? HTLEFT : HTRIGHT;
}

// A frame drawn by someone else (the window manager round a top-level window, Qt round an
// MDI child): the band above the inner rectangle is the caption, the rest its border, and
// a sizable window's border sizes it.
LRESULT SurroundHitTest(const QRect& outer, const QRect& inner, QPoint g, bool sizable) {
    if (!outer.contains(g)) return HTNOWHERE;
    if (inner.contains(g)) return HTCLIENT;
    // Both right() values are inclusive, so their difference is the exact band width; the same
    // holds for bottom().
    const int left = inner.left() - outer.left(), right = outer.right() - inner.right();
    const int bottom = outer.bottom() - inner.bottom();
    if (sizable) {
        // The strip above the inner rectangle holds the whole title bar, so only a part as thick
        // as the thickest other side sizes the window. With sides of 4 and a title bar of 30, rows
        // 0 to 3 size and, between the corners, rows 4 to 29 drag. At least one row is kept where
        // the other sides have no thickness.
        const int side = std::max({left, right, bottom, 1});
        const LRESULT edge = SizingEdge(g - outer.topLeft(), outer.size(), left, side, right, bottom);
        if (edge != HTNOWHERE) return edge;
    }
    return g.y() < inner.top() ? HTCAPTION : HTBORDER;
}

// Raised (outer light, inner highlight; shadows below and right) or sunken (the reverse)
// two-line edge inside the rectangle.
void DrawEdge2(QPainter& p, QRect r, bool raised) {
    const QColor lt1 = raised ? Sys(COLOR_3DLIGHT) : Sys(COLOR_3DSHADOW);
    const QColor dk1 = raised ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_3DHIGHLIGHT);
    const QColor lt2 = raised ? Sys(COLOR_3DHIGHLIGHT) : Sys(COLOR_3DDKSHADOW);
    const QColor dk2 = raised ? Sys(COLOR_3DSHADOW) : Sys(COLOR_3DLIGHT);
    // Outer pair first, then the inner pair one pixel further in. The size is tested before each
    // pass, so a rectangle two pixels high gets the outer lines only.
    for (auto [light, dark] : {std::pair{lt1, dk1}, std::pair{lt2, dk2}}) {
        if (r.width() <= 0 || r.height() <= 0) return;
        p.setPen(light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        // The dark lines go last and so own the shared pixels at the bottom left and top right.
        p.setPen(dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

// Reports the mouse over a top-level window's menu bar; while a window has the capture the
// bar's mouse events are that window's.
class MenuBarWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Returning false lets the bar have the event. The cast below holds because WatchMenuBar
        // installs this filter on a QMenuBar.
        if (!IsMouseEvent(e->type())) return false;
        auto* bar = static_cast<QWidget*>(watched);
        Window* w = FromWidget(bar);
        if (!w) return false;
        if (CaptureWindow()) return TranslateInput(*w, bar, e);
        if (e->type() == QEvent::MouseMove)
            NonClientMouseMove(w->handle, static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return false; // the bar still highlights and opens its menus
    }
};

// Reports the mouse over an MDI child's sub-window frame (its title bar and border).
class SubWindowWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::MouseMove || CaptureWindow()) return false;
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        Window* w = sub && sub->widget() ? FromWidget(sub->widget()) : nullptr;
        // Only the window whose outermost widget is this very sub-window is told. The event is
        // never swallowed, so Qt still moves and sizes the sub-window.
        if (w && w->outer == sub) NonClientMouseMove(w->handle, static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return false;
    }
};

// Qt sees no mouse over the window manager's decoration: once the mouse leaves the window,
// its position is looked at until it is neither over the decoration nor still moving there.
class DecorationWatch : public QObject {
public:
    // The watch is a child of the frame and is deleted with it, so m_frame stays valid for as long
    // as the timer can fire. The timer looks 20 times a second, but runs only after a Leave.
    explicit DecorationWatch(QWidget* frame) : QObject(frame), m_frame(frame) {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        frame->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Leave) {
            // No cursor is ever at this point, so the first poll reports the position even if it
            // equals the last one of an earlier visit.
            m_last = QPoint(INT_MIN, INT_MIN);
            // Started before the first poll, because that poll stops it at once when the mouse has
            // left for somewhere other than the decoration.
            m_timer.start();
            poll();
        } else if (e->type() == QEvent::Enter || e->type() == QEvent::Hide) {
            // Once the mouse is back inside, Qt's own mouse events take over.
            m_timer.stop();
        }
        return false;
    }

private:
    void poll() {
        const QPoint at = QCursor::pos();
        // frameGeometry() includes the decoration and geometry() does not, so the decoration is
        // what lies in the first and outside the second.
        if (!m_frame->isVisible() || !m_frame->frameGeometry().contains(at) || m_frame->geometry().contains(at)) {
            m_timer.stop();
            return;
        }
        // The timer keeps running for a resting mouse and during a capture. m_last is not touched
        // while captured, so a new position is still reported once the capture ends.
        if (at == m_last || CaptureWindow()) return;
        // Stored before the messages go out: a procedure that runs its own event loop may let the
        // timer fire again, and the same position must not be reported twice.
        m_last = at;
        if (Window* w = FromWidget(m_frame)) NonClientMouseMove(w->handle, at);
    }

    QWidget* m_frame;
    QTimer m_timer;
    QPoint m_last;
};

} // namespace

// Works out the frame from the style bits alone. One kind of frame is chosen, in the order sizing,
// dialog, plain border, and one edge at most. With drawnByControl the plain border and the edges
// are left out, or they would appear twice.
FrameParts ChildFrameParts(DWORD style, DWORD exStyle, bool drawnByControl) {
    FrameParts parts;
    if (style & WS_THICKFRAME) {
        parts.frame = FrameParts::SizingFrame;
        parts.frameX = GetSystemMetrics(SM_CXFRAME);
        parts.frameY = GetSystemMetrics(SM_CYFRAME);
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a captioned window without
        // WS_THICKFRAME lands here and not in the plain border case.
        parts.frame = FrameParts::DialogFrame;
        parts.frameX = GetSystemMetrics(SM_CXDLGFRAME);
        parts.frameY = GetSystemMetrics(SM_CYDLGFRAME);
    } else if ((style & WS_BORDER) && !drawnByControl) {
        parts.frame = FrameParts::Border;
        parts.frameX = GetSystemMetrics(SM_CXBORDER);
        parts.frameY = GetSystemMetrics(SM_CYBORDER);
    }
    // The mask has two bits, so it must match in full; WS_BORDER alone would pass a test for
    // nonzero. The close box needs a caption to sit in, so WS_SYSMENU without one adds nothing.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        parts.caption = GetSystemMetrics(SM_CYCAPTION);
        parts.closeBox = (style & WS_SYSMENU) != 0;
    }
    if (!drawnByControl) {
        if (exStyle & WS_EX_CLIENTEDGE) {
            parts.edge = FrameParts::ClientEdge;
            parts.edgeX = GetSystemMetrics(SM_CXEDGE);
            parts.edgeY = GetSystemMetrics(SM_CYEDGE);
        } else if (exStyle & WS_EX_STATICEDGE) {
            parts.edge = FrameParts::StaticEdge;
            parts.edgeX = GetSystemMetrics(SM_CXBORDER);
            parts.edgeY = GetSystemMetrics(SM_CYBORDER);
        }
    }
    return parts;
}

// Meant for top-level styles. WS_POPUP with WS_BORDER is true; WS_POPUP with WS_CAPTION is false
// and leaves the frame to the window manager, unless WS_EX_TOOLWINDOW is set as well.
bool DrawsOwnFrame(DWORD style, DWORD exStyle) {
    return (style & WS_POPUP) && ((style & WS_CAPTION) != WS_CAPTION || (exStyle & WS_EX_TOOLWINDOW));
}

FrameParts TopLevelFrameParts(DWORD style, DWORD exStyle) {
    return DrawsOwnFrame(style, exStyle) ? ChildFrameParts(style, exStyle) : FrameParts{};
}

// The type of the outermost widget decides who draws the frame. Empty parts mean the layer draws
// none, as for an MDI sub-window; a missing outer widget also ends there, since the casts give
// null. Painting and hit testing both start from this answer, so they agree.
FrameParts FrameOf(const Window& w) {
    if (dynamic_cast<NonClientFrame*>(w.outer.data())) return ChildFrameParts(w.style, w.exStyle, !w.ownWidget);
    if (!(w.style & WS_CHILD) && dynamic_cast<FrameWidget*>(w.outer.data())) return TopLevelFrameParts(w.style, w.exStyle);
    return {};
}

QMargins MdiFrameMargins() {
    // Measured once on a sub-window that is never shown, in the style the program runs with.
    static const QMargins margins = [] {
        EnsureApplication();
        // The area lives on the stack and owns the sub-window, which owns its inner widget, so all
        // three are gone when the margins return. As the area stays hidden, show() puts nothing on
        // the screen.
        QMdiArea area;
        auto* sub = new QMdiSubWindow;
        sub->setWidget(new QWidget);
        area.addSubWindow(sub);
        sub->resize(300, 200);
        sub->show();
        return sub->contentsMargins();
    }();
    return margins;
}

int MenuBarHeight() {
    // Measured on the first call and kept, so a later change of style or font does not alter it.
    static const int height = [] {
        EnsureApplication();
        QMenuBar bar;
        // A native bar would sit outside the window and take no height in it; the one entry gives
        // the size hint a line of text to measure.
        bar.setNativeMenuBar(false);
        bar.addMenu(QStringLiteral("&File"));
        return bar.sizeHint().height();
    }();
    return height;
}

// In the outer widget's coordinates, and shared by PaintFrame and DefaultHitTest so that the box
// drawn is the box hit. Width 200, frameX 4 and caption 20 give a box of 16 at x = 178, with two
// pixels left before the frame. Without a close box the result is empty and contains nothing.
QRect CloseBoxRect(const Window& w) {
    const FrameParts parts = FrameOf(w);
    if (!parts.closeBox || !w.outer) return {};
    const int size = std::max(parts.caption - 4, 0);
    return {w.outer->width() - parts.frameX - 2 - size, parts.frameY + 2, size, size};
}

// Tests from the inside out, with g in screen coordinates: client, window manager's decoration,
// menu bar, then the frame Qt or the layer draws.
LRESULT DefaultHitTest(Window& w, QPoint g) {
    if (!w.outer) return HTNOWHERE;
    const QRect client = ScreenRectOf(w.client);
    if (client.contains(g)) return HTCLIENT;
    const QRect window = WindowRectOf(w.handle);
    if (!(w.style & WS_CHILD)) {
        if (!window.contains(g)) {
            // The window manager's decoration, when it draws one.
            return SurroundHitTest(w.outer->frameGeometry(), window, g, (w.style & WS_THICKFRAME) != 0);
        }
        // The bar lies inside the window but outside the client, so it must be tested before the
        // frame parts, or it would end as HTBORDER.
        if (w.menuBar && w.menuBar->isVisible() && ScreenRectOf(w.menuBar).contains(g)) return HTMENU;
    }
    if (!window.contains(g)) return HTNOWHERE;
    // Qt draws this frame and FrameOf knows no parts for it, so its bands are taken from the gap
    // between window and client.
    if (qobject_cast<QMdiSubWindow*>(w.outer.data()))
        return SurroundHitTest(window, client, g, (w.style & WS_THICKFRAME) != 0);
    const FrameParts parts = FrameOf(w);
    const QPoint local = g - window.topLeft();
    if (parts.frame == FrameParts::SizingFrame) {
        // The sizing border goes before the caption, because the corners reach down into the
        // caption's rows.
        const LRESULT edge = SizingEdge(local, window.size(), parts.frameX, parts.frameY, parts.frameX, parts.frameY);
        if (edge != HTNOWHERE) return edge;
    }
    // With frameY 4 and caption 20 the caption is rows 4 to 23, between the side frames. What is
    // left, such as a dialog frame or a client edge, is HTBORDER.
    if (parts.caption && local.y() >= parts.frameY && local.y() < parts.frameY + parts.caption &&
        local.x() >= parts.frameX && local.x() < window.width() - parts.frameX)
        return CloseBoxRect(w).contains(local) ? HTCLOSE : HTCAPTION;
    return HTBORDER;
}

// Asks the window what lies under the point, lets it set the cursor for that part, then queues the
// non-client move. The procedure may destroy the window in either sent message, so the handle is
// tested after each.
void NonClientMouseMove(HWND hwnd, QPoint global) {
    // While a menu is open the mouse is the menu's, as in a menu loop.
    if (QApplication::activePopupWidget()) return;
    // Sent to the window instead of calling DefaultHitTest, so that a procedure with its own
    // answer to WM_NCHITTEST is heard.
    const LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, PackScreenPoint(global));
    if (hit == HTCLIENT || hit == HTNOWHERE || hit == HTERROR || hit == HTTRANSPARENT || !IsWindow(hwnd)) return;
    SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
    if (IsWindow(hwnd)) PostInput(hwnd, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), PackScreenPoint(global));
}

void WatchMenuBar(QMenuBar* bar) {
    // The bar owns its watch. A second call for the same bar would add a second watch and report
    // each move twice.
    if (bar) bar->installEventFilter(new MenuBarWatch(bar));
}

void WatchDecoration(QWidget* frame) {
    // The constructor installs the filter and the frame owns the object, so no pointer needs to be
    // kept.
    if (frame && HasDisplay()) new DecorationWatch(frame);
}

void WatchSubWindow(QWidget* sub) {
    if (sub) sub->installEventFilter(new SubWindowWatch(sub));
}

// Paints from the outside in: background, frame, caption, edge. r shrinks past each part, so the
// order of the steps places the next one.
void PaintFrame(QPainter& p, const Window& w) {
    const FrameParts parts = FrameOf(w);
    if (parts.empty() || !w.outer) return;
    QRect r = w.outer->rect();
    p.fillRect(r, Sys(COLOR_BTNFACE));
    switch (parts.frame) {
    case FrameParts::Border:
        p.setPen(Sys(COLOR_WINDOWFRAME));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle, so it
        // is made smaller by one to keep them inside the widget.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    case FrameParts::DialogFrame:
    case FrameParts::SizingFrame: DrawEdge2(p, r, true); break;
    case FrameParts::NoFrame: break;
    }
    r.adjust(parts.frameX, parts.frameY, -parts.frameX, -parts.frameY);
    if (parts.caption > 0 && r.width() > 0) {
        const QRect band(r.left(), r.top(), r.width(), std::min(parts.caption, r.height()));
        p.fillRect(band, Sys(COLOR_ACTIVECAPTION));
        QRect text = band.adjusted(3, 0, -3, 0);
        if (const QRect box = CloseBoxRect(w); !box.isEmpty()) {
            // The title stops three pixels short of the box, and is elided to the width that
            // remains.
            text.setRight(box.left() - 3);
            p.fillRect(box, Sys(COLOR_BTNFACE));
            DrawEdge2(p, box, true);
            p.setPen(QPen(Sys(COLOR_BTNTEXT), 1.5));
            // In a box of 16 the inset is 16 / 4 + 1 = 5 on each side, which leaves a cross six
            // pixels wide.
            const QRect x = box.adjusted(box.width() / 4 + 1, box.height() / 4 + 1, -box.width() / 4 - 1, -box.height() / 4 - 1);
            p.drawLine(x.topLeft(), x.bottomRight());
            p.drawLine(x.topRight(), x.bottomLeft());
        }
        QFont bold = w.outer->font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Sys(COLOR_CAPTIONTEXT));
        const QString title = QString::fromUtf8(w.text.c_str());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(bold).elidedText(title, Qt::ElideRight, text.width()));
        r.setTop(r.top() + parts.caption);
    }
    if (parts.edge == FrameParts::ClientEdge) {
        // Sunken, and without a size test here because DrawEdge2 makes its own before each pair of
        // lines.
        DrawEdge2(p, r, false);
    } else if (parts.edge == FrameParts::StaticEdge && r.width() > 0 && r.height() > 0) {
        p.setPen(Sys(COLOR_3DSHADOW));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(Sys(COLOR_3DHIGHLIGHT));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

// ---- the frame widget ---------------------------------------------------------------------

NonClientFrame::NonClientFrame(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves only while a button is down, and the frame could not report
    // a hovering mouse.
    setMouseTracking(true);
    // A click on the frame must not take the keyboard from the control that has it.
    setFocusPolicy(Qt::NoFocus);
}

void NonClientFrame::setClient(QWidget* client) {
    m_client = client;
    layoutChildren();
}

void NonClientFrame::layoutChildren() {
    Window* w = FromWidget(this);
    // m_laying stops the recursion when a procedure resizes the window from inside WM_NCCALCSIZE,
    // which would come back here through resizeEvent. Until a window belongs to this widget,
    // nothing is laid out.
    if (!m_client || !w || m_laying) return;
    // The window rectangle in the parent's client coordinates; the answer is the client's.
    const QRect g = geometry();
    RECT r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    if (m_ask) {
        HWND h = w->handle;
        m_laying = true;
        SendMessage(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
        m_laying = false;
        // The procedure may have destroyed the window or its client, so both are looked at again
        // before use.
        if (FromWidget(this) != w || !m_client) return;
    } else {
        const QMargins m = ChildFrameParts(w->style, w->exStyle, !w->ownWidget).margins();
        r = {r.left + m.left(), r.top + m.top(), r.right - m.right(), r.bottom - m.bottom()};
    }
    // Back from the parent's coordinates to the frame's own. A frame at (10, 20) of 100 by 50 with
    // margins of 4 gives r = (14, 24, 106, 66) and a client at (4, 4) of 92 by 42. Margins larger
    // than the window give size 0, not a negative one.
    m_client->setGeometry(r.left - g.left(), r.top - g.top(), std::max<int>(r.right - r.left, 0),
                          std::max<int>(r.bottom - r.top, 0));
}

bool NonClientFrame::event(QEvent* e) {
    // Mouse and wheel events over the frame become the window's input, and the answer tells Qt
    // whether they were used. A frame without a window falls back to QWidget.
    if (IsMouseEvent(e->type()) || e->type() == QEvent::Wheel)
        if (Window* w = FromWidget(this)) return TranslateInput(*w, this, e);
    return QWidget::event(e);
}

void NonClientFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutChildren();
}

void NonClientFrame::paintEvent(QPaintEvent*) {
    if (Window* w = FromWidget(this)) {
        QPainter p(this);
        PaintFrame(p, *w);
    }
}

} // namespace win::detail
