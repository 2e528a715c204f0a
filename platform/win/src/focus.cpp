// Focus, mouse capture and activation.
#include "internal/window_impl.h"

#include "win/testing.h"

#include <QApplication>

namespace win::detail {
namespace {
HWND g_focus = nullptr;
HWND g_capture = nullptr;
HWND g_active = nullptr;
bool g_appActive = false;
} // namespace

HWND CaptureWindow() { return IsWindow(g_capture) ? g_capture : nullptr; }

namespace {
// The focus went to hwnd: its top-level window remembers it, for when another top-level
// window (a help window, a message box, one the window manager switched to) took the
// activation and the keys with it, and gives it back.
void KeepFocus(HWND hwnd) {
    if (Window* top = Find(GetAncestor(hwnd, GA_ROOT))) top->keptFocus = hwnd;
}
} // namespace

HWND KeptFocus(HWND top) {
    Window* w = Find(top);
    HWND kept = w ? w->keptFocus : nullptr;
    if (!IsWindow(kept) || (kept != top && !IsChild(top, kept))) return nullptr;
    return IsWindowVisible(kept) && IsWindowEnabled(kept) ? kept : nullptr;
}

// Qt moves the keyboard focus by itself too (a click on an edit control, Tab in a dialog):
// the focus window follows, with WM_KILLFOCUS and WM_SETFOCUS as SetFocus sends them.
void TrackQtFocus() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        Window* w = now ? FromWidget(now) : nullptr;
        if (!w || w->destroying || w->handle == g_focus) return;
        HWND next = w->handle;
        HWND old = IsWindow(g_focus) ? g_focus : nullptr;
        g_focus = next;
        KeepFocus(next);
        if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
        if (g_focus == next && IsWindow(next)) SendMessage(next, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    });
}

void OnWidgetFocusIn(Window& w) {
    if (g_focus != w.handle) SetFocus(w.handle);
}

void OnWidgetFocusOut(Window&) {}

void TellApplicationActive(bool active) {
    if (g_appActive == active) return;
    g_appActive = active;
    for (HWND h : AllHandles())
        if (Window* top = Find(h); top && !(top->style & WS_CHILD) && top->outer) SendMessage(h, WM_ACTIVATEAPP, active, 0);
}

// The program lost the user's attention: its active window goes inactive, then every
// top-level window hears WM_ACTIVATEAPP.
void DeactivateApplication() {
    if (HWND was = g_active; IsWindow(was)) {
        g_active = nullptr;
        SendMessage(was, WM_NCACTIVATE, FALSE, 0);
        SendMessage(was, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    g_active = nullptr;
    TellApplicationActive(false);
}

namespace {
// SetActiveWindow; askWindowSystem is false when the window system made the window active
// itself and only the layer's bookkeeping and messages are to follow.
HWND Activate(HWND hwnd, bool askWindowSystem) {
    Window* w = Find(hwnd);
    HWND old = IsWindow(g_active) ? g_active : nullptr;
    if (!w || (w->style & WS_CHILD)) return old;
    RaiseTopLevel(hwnd);
    if (hwnd == old) return old;
    g_active = hwnd;
    TellApplicationActive(true);
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    }
    if (IsWindow(hwnd)) {
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
        if (Window* again = Find(hwnd);
            askWindowSystem && again && again->outer && again->outer->isVisible() && HasDisplay())
            again->outer->activateWindow();
    }
    return old;
}
} // namespace

void OnActivationChange(Window& w, bool active) {
    if (active) {
        if (g_active == w.handle) return;
        // A window disabled under a modal dialog takes no input: when a window manager
        // activates it (a click on it), the window active before, the dialog, comes back.
        Window* was = Find(g_active);
        if ((w.style & WS_DISABLED) && was && !(was->style & WS_DISABLED) && was->outer && was->outer->isVisible() &&
            HasDisplay()) {
            was->outer->raise();
            was->outer->activateWindow();
            return;
        }
        // The window system made it active already. Asking it again would answer a late
        // report of an earlier activation with a new request, and two such requests then
        // chase each other for ever where no window manager orders them.
        Activate(w.handle, false);
    } else if (g_active == w.handle && !QApplication::activeWindow()) {
        DeactivateApplication();
    }
}

void ForgetWindow(HWND hwnd) {
    DropTopLevel(hwnd);
    if (g_capture == hwnd) {
        g_capture = nullptr;
        if (Window* w = Find(hwnd); w && w->client && HasDisplay()) w->client->releaseMouse();
    }
    if (g_focus == hwnd || IsChild(hwnd, g_focus)) g_focus = nullptr;
    if (g_active == hwnd) g_active = nullptr;
    if (g_lockedWindow == hwnd) g_lockedWindow = nullptr;
    KillWindowTimers(hwnd);
    ReleaseWindowDCs(hwnd);
}

} // namespace win::detail

using namespace win::detail;

HWND SetFocus(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    HWND old = IsWindow(g_focus) ? g_focus : nullptr;
    if (hwnd == old) return old;
    if (hwnd) {
        // Focusing a window inside an inactive top-level activates that top-level first.
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (top != g_active) SetActiveWindow(top);
    }
    g_focus = hwnd;
    if (hwnd) KeepFocus(hwnd);
    if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && g_focus == hwnd && IsWindow(hwnd)) {
        Window& w = Get(hwnd);
        if (w.client && !w.client->hasFocus()) w.client->setFocus(Qt::OtherFocusReason);
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() { return IsWindow(g_focus) ? g_focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) { return Activate(hwnd, true); }

HWND GetActiveWindow() { return IsWindow(g_active) ? g_active : nullptr; }
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) != nullptr || GetActiveWindow() == hwnd; }

HWND SetCapture(HWND hwnd) {
    HWND old = CaptureWindow();
    Window* w = Find(hwnd);
    if (!w || hwnd == old) return old;
    g_capture = hwnd;
    if (old) {
        if (Window* ow = Find(old); ow && ow->client && HasDisplay()) ow->client->releaseMouse();
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    // With a display, Qt then sends every mouse event here, even outside the window and with
    // no button down; the input translation routes to the capture window in any case.
    if (w->client && w->client->isVisible() && HasDisplay()) w->client->grabMouse();
    return old;
}

BOOL ReleaseCapture() {
    HWND old = CaptureWindow();
    g_capture = nullptr;
    if (old) {
        if (Window* w = Find(old); w && w->client && HasDisplay()) w->client->releaseMouse();
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() { return CaptureWindow(); }

void win::test::SetApplicationActive(bool active) {
    if (active) TellApplicationActive(true);
    else DeactivateApplication();
}
