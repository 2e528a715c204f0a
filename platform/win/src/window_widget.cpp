// Qt events of window widgets turned into messages.
#include "internal/window_widget.h"

#include "internal/nonclient.h"
#include "internal/window_impl.h"
#include "win/gdi.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace win::detail {
namespace {

int VirtualKey(const QKeyEvent* e) {
    const int key = e->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (e->modifiers() & Qt::KeypadModifier) return VK_NUMPAD0 + (key - Qt::Key_0);
        return '0' + (key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Select: return VK_SELECT;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return (e->modifiers() & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (e->modifiers() & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash: return (e->modifiers() & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Period: return (e->modifiers() & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
    }
}

void TrackModifiers(Qt::KeyboardModifiers m) {
    SetKeyDown(VK_SHIFT, m & Qt::ShiftModifier);
    SetKeyDown(VK_CONTROL, m & Qt::ControlModifier);
    SetKeyDown(VK_MENU, m & Qt::AltModifier);
}

WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers m) {
    WPARAM k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

LPARAM PackPoint(QPoint p) { return MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())); }

// The message of the same button and action over the non-client part of a window.
UINT NonClientMessage(UINT msg) {
    switch (msg) {
    case WM_MOUSEMOVE: return WM_NCMOUSEMOVE;
    case WM_LBUTTONDOWN: return WM_NCLBUTTONDOWN;
    case WM_LBUTTONUP: return WM_NCLBUTTONUP;
    case WM_LBUTTONDBLCLK: return WM_NCLBUTTONDBLCLK;
    case WM_RBUTTONDOWN: return WM_NCRBUTTONDOWN;
    case WM_RBUTTONUP: return WM_NCRBUTTONUP;
    case WM_RBUTTONDBLCLK: return WM_NCRBUTTONDBLCLK;
    case WM_MBUTTONDOWN: return WM_NCMBUTTONDOWN;
    case WM_MBUTTONUP: return WM_NCMBUTTONUP;
    case WM_MBUTTONDBLCLK: return WM_NCMBUTTONDBLCLK;
    default: return 0;
    }
}

// The framed descendant of a window whose frame (not its client) lies under a screen point.
HWND FrameAt(HWND parent, QPoint global) {
    Window* p = Find(parent);
    if (!p) return nullptr;
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) { // the last made on top
        Window* c = Find(*it);
        if (!c || !c->outer || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
        if (!QRect(c->outer->mapToGlobal(QPoint(0, 0)), c->outer->size()).contains(global)) continue;
        if (c->client && QRect(c->client->mapToGlobal(QPoint(0, 0)), c->client->size()).contains(global))
            return FrameAt(c->handle, global);
        return dynamic_cast<NonClientFrame*>(c->outer.data()) ? c->handle : nullptr;
    }
    return nullptr;
}

// While a window holds the capture for a mode of its own, the frame the layer draws round
// one of its children still answers the mouse over its caption and sizing edges (a note
// editor is sized by its border while its page holds the mouse). The child and its answer,
// or none.
std::pair<HWND, LRESULT> CapturedFrameHit(QPoint global) {
    HWND framed = FrameAt(CaptureWindow(), global);
    if (!framed) return {};
    const LRESULT hit = SendMessage(framed, WM_NCHITTEST, 0, PackPoint(global));
    if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) return {framed, hit};
    return {};
}

bool TranslateMouse(Window& w, QWidget* receiver, QMouseEvent* e) {
    // Moving or sizing a window takes the mouse until the button goes up.
    if (TrackMouse(receiver, e)) return true;
    // The capture window gets every mouse message, in its own client coordinates.
    Window* target = &w;
    if (Window* cap = Find(CaptureWindow()); cap && cap != &w && cap->client) target = cap;
    QPoint global = receiver->mapToGlobal(e->position().toPoint());
    QPoint local = target->client ? target->client->mapFromGlobal(global) : e->position().toPoint();
    TrackModifiers(e->modifiers());

    UINT msg = 0;
    const Qt::MouseButton b = e->button();
    switch (e->type()) {
    case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const bool dbl = e->type() == QEvent::MouseButtonDblClick && (target->cls->style & CS_DBLCLKS);
        if (b == Qt::LeftButton) msg = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (b == Qt::RightButton) msg = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else if (b == Qt::MiddleButton) msg = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (b == Qt::LeftButton) msg = WM_LBUTTONUP;
        else if (b == Qt::RightButton) msg = WM_RBUTTONUP;
        else if (b == Qt::MiddleButton) msg = WM_MBUTTONUP;
        break;
    default: return false;
    }
    if (!msg) return true;
    if (b == Qt::LeftButton) SetKeyDown(VK_LBUTTON, e->type() != QEvent::MouseButtonRelease);
    if (b == Qt::RightButton) SetKeyDown(VK_RBUTTON, e->type() != QEvent::MouseButtonRelease);
    if (b == Qt::MiddleButton) SetKeyDown(VK_MBUTTON, e->type() != QEvent::MouseButtonRelease);
    if (const auto [framed, hit] = CapturedFrameHit(global); framed) {
        if (msg == WM_MOUSEMOVE)
            SendMessage(framed, WM_SETCURSOR, reinterpret_cast<WPARAM>(framed),
                        MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
        if (IsWindow(framed)) PostInput(framed, NonClientMessage(msg), static_cast<WPARAM>(hit), PackPoint(global));
        return true;
    }
    RECT area{};
    GetWindowRect(target->handle, &area);
    if (!CaptureWindow() && PtInRect(&area, POINT{global.x(), global.y()})) {
        // The window says which part of it is under the mouse; a transparent part leaves the
        // mouse to its parent. (Outside it, where Qt still sends the events of a pressed
        // button, they stay the window's.)
        HWND h = target->handle;
        LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, PackPoint(global));
        while (hit == HTTRANSPARENT && (target = Find(h)) && (target->style & WS_CHILD) && Find(target->parent)) {
            h = target->parent;
            hit = SendMessage(h, WM_NCHITTEST, 0, PackPoint(global));
        }
        if (!(target = Find(h)) || !target->client) return true;
        local = target->client->mapFromGlobal(global);
        if (hit == HTNOWHERE || hit == HTERROR || hit == HTTRANSPARENT) return true;
        if (msg == WM_MOUSEMOVE)
            SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h),
                        MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
        if (!(target = Find(h))) return true;
        if (hit != HTCLIENT) {
            PostInput(h, NonClientMessage(msg), static_cast<WPARAM>(hit), PackPoint(global));
            return true;
        }
    }
    PostInput(target->handle, msg, KeyFlags(e->buttons(), e->modifiers()), PackPoint(local));
    if (msg == WM_RBUTTONUP)
        PostInput(target->handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target->handle), PackPoint(global));
    return true;
}

bool TranslateKey(Window& w, QKeyEvent* e) {
    TrackModifiers(e->modifiers());
    const int vk = VirtualKey(e);
    if (!vk) return false;
    const bool down = e->type() == QEvent::KeyPress;
    SetKeyDown(vk, down);
    const bool sys = (e->modifiers() & Qt::AltModifier) || vk == VK_F10;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lp = 1 | (static_cast<LPARAM>(e->nativeScanCode() & 0xff) << 16);
    if (sys && (e->modifiers() & Qt::AltModifier)) lp |= LPARAM(1) << 29;
    if (e->isAutoRepeat() || !down) lp |= LPARAM(1) << 30;
    if (!down) lp |= LPARAM(1) << 31;
    DWORD ch = 0;
    if (down && !e->text().isEmpty()) {
        QByteArray utf8 = e->text().toLatin1();
        ch = utf8.isEmpty() ? 0 : static_cast<unsigned char>(utf8[0]);
        if (vk == VK_RETURN) ch = '\r';
        if (vk == VK_BACK) ch = 8;
        if (vk == VK_ESCAPE) ch = 27;
        if (vk == VK_TAB) ch = '\t';
    }
    PostInput(w.handle, msg, static_cast<WPARAM>(vk), lp, ch);
    return true;
}

} // namespace

bool TranslateInput(Window& w, QWidget* receiver, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: return TranslateMouse(w, receiver, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        Window* target = &w;
        if (Window* cap = Find(CaptureWindow()); cap && cap->client) target = cap;
        TrackModifiers(we->modifiers());
        const QPoint global = receiver->mapToGlobal(we->position().toPoint());
        const WORD keys = static_cast<WORD>(KeyFlags(we->buttons(), we->modifiers()));
        // The wheel turned (up positive) and the wheel tilted or swiped sideways (right
        // positive, where Qt counts left positive).
        if (const int up = we->angleDelta().y())
            PostInput(target->handle, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(up)), PackPoint(global));
        if (const int right = -we->angleDelta().x())
            PostInput(target->handle, WM_MOUSEHWHEEL, MAKEWPARAM(keys, static_cast<WORD>(right)), PackPoint(global));
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return TranslateKey(w, static_cast<QKeyEvent*>(e));
    default: return false;
    }
}

// ---- client widget ----------------------------------------------------------------------

ClientWidget::ClientWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

bool ClientWidget::event(QEvent* e) {
    if (Window* w = FromWidget(this)) {
        if (TranslateInput(*w, this, e)) return true;
        if (e->type() == QEvent::ShortcutOverride) {
            // Keys belong to the window procedure, not to Qt's shortcuts.
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void ClientWidget::paintEvent(QPaintEvent*) {
    Window* w = FromWidget(this);
    QPainter painter(this);
    if (!w) return;
    if (!w->invalid.isEmpty() && w->redraw) {
        painter.end();
        PaintNow(*w);
        w = FromWidget(this);
        if (!w) return;
        painter.begin(this);
    }
    painter.drawImage(0, 0, w->backing);
}

void ClientWidget::resizeEvent(QResizeEvent*) {
    if (Window* w = FromWidget(this)) {
        SyncBacking(*w);
        NotifyGeometry(*w);
    }
}

void ClientWidget::moveEvent(QMoveEvent*) {
    if (Window* w = FromWidget(this)) NotifyGeometry(*w);
}

void ClientWidget::focusInEvent(QFocusEvent*) {
    if (Window* w = FromWidget(this)) OnWidgetFocusIn(*w);
}

void ClientWidget::focusOutEvent(QFocusEvent*) {
    if (Window* w = FromWidget(this)) OnWidgetFocusOut(*w);
}

// ---- frame widget -----------------------------------------------------------------------

namespace {
// What the window manager is told of a top-level window. An owned window is its owner's
// dialog: the window manager keeps it above the owner (WM_TRANSIENT_FOR names the owner's
// window, the Qt parent) and lists it under the owner, not on its own. The buttons of a
// frame the window manager draws come from the style, not from Qt's defaults for the window
// type: the system menu and close button with WS_SYSMENU, minimize and maximize only where
// the style asks for them (so a dialog has neither).
Qt::WindowFlags FrameFlags(bool owned, DWORD style, DWORD exStyle) {
    Qt::WindowFlags flags = owned ? Qt::Dialog : Qt::Window;
    if (exStyle & WS_EX_TOOLWINDOW) flags = Qt::Tool;
    if (DrawsOwnFrame(style, exStyle)) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & WS_SYSMENU) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
            if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}
} // namespace

FrameWidget::FrameWidget(QWidget* owner, DWORD style, DWORD exStyle)
    : QWidget(owner, FrameFlags(owner != nullptr, style, exStyle)) {
    setFocusPolicy(Qt::NoFocus);
}

void FrameWidget::setOwner(QWidget* owner, DWORD style, DWORD exStyle) {
    if (owner == parentWidget()) return;
    const QRect place = geometry();
    const bool shown = isVisible();
    setParent(owner, FrameFlags(owner != nullptr, style, exStyle)); // hides the window
    setEnabled(!(style & WS_DISABLED)); // its own state, not the new owner's
    setGeometry(place);
    if (shown) show();
}

void FrameWidget::layoutChildren() {
    Window* w = FromWidget(this);
    // Inside the frame the layer draws for an undecorated popup (none for the others).
    const QRect inside = w ? rect().marginsRemoved(FrameOf(*w).margins()) : rect();
    int top = inside.top();
    if (w && w->menuBar && w->menuBar->isVisibleTo(this)) {
        w->menuBar->setGeometry(inside.left(), top, inside.width(), MenuBarHeight()); // what SM_CYMENU counts
        top += MenuBarHeight();
    }
    if (m_client) m_client->setGeometry(inside.left(), top, std::max(0, inside.width()), std::max(0, inside.bottom() + 1 - top));
}

void FrameWidget::paintEvent(QPaintEvent*) {
    if (Window* w = FromWidget(this)) {
        QPainter p(this);
        PaintFrame(p, *w);
    }
}

bool FrameWidget::event(QEvent* e) {
    if (IsMouseEvent(e->type())) {
        // The mouse over the layer's own frame of an undecorated popup.
        if (Window* w = FromWidget(this); w && !FrameOf(*w).empty()) return TranslateInput(*w, this, e);
    }
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        // Keys that reach the frame itself (nothing inside has focus) go to its client.
        if (Window* w = FromWidget(this)) return TranslateInput(*w, this, e) || QWidget::event(e);
    }
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void FrameWidget::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (Window* w = FromWidget(this)) SendMessage(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void FrameWidget::resizeEvent(QResizeEvent*) { layoutChildren(); }

void FrameWidget::moveEvent(QMoveEvent*) {
    if (Window* w = FromWidget(this)) NotifyGeometry(*w);
}

void FrameWidget::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        if (Window* w = FromWidget(this)) OnActivationChange(*w, isActiveWindow());
    }
    QWidget::changeEvent(e);
}

} // namespace win::detail
