// Test hooks: input injection, queue pumping and window capture.
#include "win/testing.h"

#include "internal/nonclient.h"
#include "internal/window_impl.h"
#include "internal/gdi_impl.h"
#include "internal/window_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cctype>

namespace win::test {
namespace {

// Translates the MK_ bits of a mouse message. Buttons does the same for the button bits of the
// same value, so one keys argument serves both.
Qt::KeyboardModifiers Modifiers(WPARAM keys) {
    Qt::KeyboardModifiers m;
    if (keys & MK_SHIFT) m |= Qt::ShiftModifier;
    if (keys & MK_CONTROL) m |= Qt::ControlModifier;
    if (keys & MK_ALT) m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons Buttons(WPARAM keys) {
    Qt::MouseButtons b;
    if (keys & MK_LBUTTON) b |= Qt::LeftButton;
    if (keys & MK_RBUTTON) b |= Qt::RightButton;
    if (keys & MK_MBUTTON) b |= Qt::MiddleButton;
    return b;
}

int QtKey(int vk) {
    // Letters and digits have the same codes on both sides, namely their ASCII values, so they
    // pass through unchanged.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    // Both sets of function keys are consecutive, so the distance from F1 carries over: VK_F3 is 2
    // above VK_F1 and gives Qt::Key_F3.
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_DIVIDE: return Qt::Key_Slash;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_OEM_PLUS: return Qt::Key_Plus;
    case VK_OEM_MINUS: return Qt::Key_Minus;
    default:
        // A keypad digit gets the code of the ordinary digit, VK_NUMPAD7 giving Qt::Key_7. Only
        // the modifier from KeypadOf tells the two apart, so Key has to send both.
        if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
        return Qt::Key_unknown;
    }
}

// The keys of the numeric keypad come with Qt's keypad modifier, as a real keyboard gives them.
Qt::KeyboardModifiers KeypadOf(int vk) {
    const bool keypad = (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) || vk == VK_ADD || vk == VK_SUBTRACT ||
                        vk == VK_MULTIPLY || vk == VK_DIVIDE || vk == VK_DECIMAL;
    return keypad ? Qt::KeypadModifier : Qt::NoModifier;
}

} // namespace

namespace {

// A mouse event at a point of a widget, delivered to the widget under it as Qt would.
void SendMouse(QWidget* top, QPoint local, UINT message, WPARAM keys) {
    QWidget* receiver = top;
    // childAt finds the innermost visible child at the point. The point must then be expressed in
    // that child's own coordinates, since sendEvent does no such mapping. Without a child there,
    // the widget itself receives the event.
    if (QWidget* c = top->childAt(local)) {
        local = c->mapFrom(top, local);
        receiver = c;
    }
    QPointF global = receiver->mapToGlobal(QPointF(local));
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
    // Any message not listed, WM_MOUSEMOVE among them, goes out as a move without a button of its
    // own.
    default: break;
    }
    Qt::MouseButtons buttons = Buttons(keys);
    // Qt's button state is the one after the event: a pressed button is included and a released
    // one is not. Callers therefore need not pass MK_LBUTTON with WM_LBUTTONDOWN, and passing it
    // with WM_LBUTTONUP does no harm.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
    if (type == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(local), global, button, buttons, Modifiers(keys));
    // sendEvent delivers at once, so the handlers have run when this returns and the event can
    // live on the stack.
    QApplication::sendEvent(receiver, &e);
}

} // namespace

// Takes client coordinates. A handle that is no longer a window is silently ignored.
void Mouse(HWND hwnd, UINT message, int x, int y, WPARAM keys) {
    using namespace win::detail;
    Window* w = Find(hwnd);
    if (w && w->client) SendMouse(w->client, QPoint(x, y), message, keys);
}

// Here the point counts from the corner of the outer widget, so borders and caption can be hit,
// which Mouse cannot reach.
void MouseInWindow(HWND hwnd, UINT message, int x, int y, WPARAM keys) {
    using namespace win::detail;
    Window* w = Find(hwnd);
    if (w && w->outer) SendMouse(w->outer, QPoint(x, y), message, keys);
}

// The position is in client coordinates and is passed on to the innermost child, as in SendMouse.
// A delta of 120 is one notch of an ordinary wheel, in Windows and in Qt alike.
void Wheel(HWND hwnd, int x, int y, int delta, WPARAM keys, bool sideways) {
    using namespace win::detail;
    Window* w = Find(hwnd);
    if (!w || !w->client) return;
    QWidget* receiver = w->client;
    QPoint local(x, y);
    if (QWidget* c = receiver->childAt(local)) {
        local = c->mapFrom(receiver, local);
        receiver = c;
    }
    // Qt counts a sideways turn to the left positive; Windows to the right.
    const QPoint angle = sideways ? QPoint(-delta, 0) : QPoint(0, delta);
    QWheelEvent e(QPointF(local), receiver->mapToGlobal(QPointF(local)), QPoint(), angle, Buttons(keys),
                  Modifiers(keys), Qt::NoScrollPhase, false);
    QApplication::sendEvent(receiver, &e);
}

namespace {

// The widget a key typed on the window reaches: its focused part, as Qt delivers keys.
QWidget* KeyReceiver(HWND hwnd) {
    using namespace win::detail;
    // A null handle means the window that has the focus now.
    Window* w = Find(hwnd ? hwnd : GetFocus());
    if (!w || !w->client) return nullptr;
    QWidget* receiver = w->client;
    // The ancestor test accepts only a part inside the client. If the client itself has the focus,
    // f is the client, the test fails and the receiver is rightly left as it was.
    if (QWidget* f = receiver->focusWidget(); f && receiver->isAncestorOf(f)) receiver = f;
    return receiver;
}

// Press and release are separate events, so a caller can hold a key down by asking for the press
// alone and send the release later.
void SendKey(QWidget* receiver, int key, Qt::KeyboardModifiers modifiers, const QString& text, bool press, bool release) {
    if (press) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(receiver, &e);
    }
    if (release) {
        QKeyEvent e(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(receiver, &e);
    }
}

} // namespace

void Key(HWND hwnd, int vk, WPARAM keys, const char* text, bool press, bool release) {
    if (QWidget* receiver = KeyReceiver(hwnd))
        SendKey(receiver, QtKey(vk), Modifiers(keys) | KeypadOf(vk), text ? QString::fromUtf8(text) : QString(), press,
                release);
}

void Type(const char* text) {
    for (const char* c = text; c && *c; ++c) {
        // Qt names the key of a printable ASCII character by its upper-case code.
        const auto ch = static_cast<unsigned char>(*c);
        // The receiver is looked up again for each character, because the previous key may have
        // moved the focus. "aB" sends key A without Shift and text "a", then key B with Shift and
        // text "B".
        if (QWidget* receiver = KeyReceiver(nullptr))
            SendKey(receiver, std::toupper(ch), std::isupper(ch) ? Qt::ShiftModifier : Qt::NoModifier,
                    QString(QChar(ch)), true, true);
    }
}

// Alternates between Qt's events and the message queue, since handling either can add to the
// other. It ends after the first round that finds no message; the limit of 100 rounds keeps a
// window that posts to itself from holding the caller forever.
void ProcessEvents() {
    win::detail::EnsureApplication();
    for (int round = 0; round < 100; ++round) {
        QApplication::processEvents(QEventLoop::AllEvents);
        // processEvents leaves deferred deletions alone. They are carried out here so that widgets
        // given to deleteLater by DestroyWindow really go.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MSG msg;
        bool any = false;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (msg.message == WM_QUIT) {
                // The quit message was taken off the queue by PeekMessage. It is posted again so
                // that the program's own loop still sees it with the same exit code.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (!any) return;
    }
}

bool DragSizingBorder(HWND hwnd, int dx, int dy) {
    using namespace win::detail;
    Window* w = Find(hwnd);
    // Only a sizing frame can be dragged; for others the caller gets false and no event is sent.
    if (!w || !w->outer || FrameOf(*w).frame != FrameParts::SizingFrame) return false;
    // Pressed on the bottom-right corner, moved with the button held, released there.
    const QPoint corner(w->outer->width() - 1, w->outer->height() - 1);
    // The corner was measured before the drag. In a window of 200 by 100 the press lands on (199,
    // 99), and a dx of 10 puts the move and the release at x 209.
    MouseInWindow(hwnd, WM_LBUTTONDOWN, corner.x(), corner.y());
    // Each step is fully handled before the next, so the move meets a window that has already
    // acted on the press.
    ProcessEvents();
    MouseInWindow(hwnd, WM_MOUSEMOVE, corner.x() + dx, corner.y() + dy, MK_LBUTTON);
    ProcessEvents();
    MouseInWindow(hwnd, WM_LBUTTONUP, corner.x() + dx, corner.y() + dy);
    ProcessEvents();
    return true;
}

bool CloseFromWindowManager(HWND hwnd) {
    using namespace win::detail;
    Window* w = Find(hwnd);
    // Only a top-level widget has a window manager to close it, so child windows give false.
    if (!w || !w->outer || !w->outer->isWindow()) return false;
    // close() sends the widget a close event, the way a click on the system's close button
    // arrives. True means that the request was delivered, not that the window is gone.
    w->outer->close();
    ProcessEvents();
    return true;
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
    using namespace win::detail;
    Window* w = Find(hwnd);
    if (!w || !w->outer) return false;
    // Pending messages are handled first, so that the picture shows their effect.
    ProcessEvents();
    // The picture takes in the outer widget, frame included. The result is false if the file
    // cannot be written.
    return w->outer->grab().toImage().save(QString::fromStdString(path), "PNG");
}

COLORREF WindowPixel(HWND hwnd, int x, int y) {
    using namespace win::detail;
    Window* w = Find(hwnd);
    if (!w || !w->outer) return CLR_INVALID;
    // The point counts from the corner of the outer widget. Each call renders the whole window
    // anew, so for many pixels ClientPixels is the cheaper way.
    QImage img = w->outer->grab().toImage();
    if (!img.rect().contains(x, y)) return CLR_INVALID;
    return FromQColor(QColor(img.pixel(x, y)));
}

// Reads the stored image of the client area without painting anything. Rows follow each other from
// the top, so pixel (x, y) is at index y * width + x: with a width of 10, pixel (3, 2) is at 23.
std::vector<COLORREF> ClientPixels(HWND hwnd, int* width, int* height) {
    using namespace win::detail;
    Window* w = Find(hwnd);
    // An unknown window is treated as an empty image, which gives 0 by 0 and an empty vector.
    const QImage& img = w ? w->backing : QImage();
    if (width) *width = img.width();
    if (height) *height = img.height();
    std::vector<COLORREF> out;
    out.reserve(static_cast<std::size_t>(img.width()) * static_cast<std::size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) out.push_back(RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
    }
    return out;
}

} // namespace win::test
