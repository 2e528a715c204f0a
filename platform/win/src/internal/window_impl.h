// Internal state of the window layer: window classes, windows and the widgets behind them.
// Only the layer's own sources include this (it brings Qt in).
#pragma once

#include "win/window.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QMenuBar;

namespace win::detail {

struct Window;

// Makes the widget of a window whose class brings its own (see control.h).
using WidgetFactory = std::function<QWidget*(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent)>;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCSTR menuName = nullptr; // an integer resource or a copy in menuNameText
    std::string menuNameText;
    WidgetFactory factory;
    std::vector<char> classExtra;
    ATOM atom = 0;
};

struct Window {
    HWND handle = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // the parent of a child window
    HWND owner = nullptr;  // the owner of a top-level window
    HWND keptFocus = nullptr; // a top-level window's: the window inside it that had the keys last
    UINT_PTR id = 0;
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr; // the menu bar of a top-level window
    std::string text;
    LONG_PTR userData = 0;
    std::vector<char> extra;
    std::map<std::string, HANDLE> props;
    std::vector<HWND> children; // creation order

    // A child window is one widget; a top-level window is a frame widget holding its
    // menu bar and its client widget.
    QPointer<QWidget> outer;
    QPointer<QWidget> client;
    QMenuBar* menuBar = nullptr;
    bool ownWidget = true; // false for widgets made by a class factory

    QImage backing;    // what the window shows of its own painting
    QRegion invalid;   // client coordinates
    bool eraseNeeded = false;
    bool destroying = false;
    bool sizeSent = false;
    QSize lastSize;
    QPoint lastPos;
    bool redraw = true; // WM_SETREDRAW
    HDC ownDC = nullptr; // CS_OWNDC
    int showState = SW_SHOWNORMAL;
    struct ScrollState {
        int min = 0, max = 100, pos = 0;
    } scroll[2]; // the window's own bars: SB_HORZ, SB_VERT
};

// The live window behind a handle, or null.
Window* Find(HWND hwnd);
// The same, asserting that the handle is live.
Window& Get(HWND hwnd);
// The window whose widget (or an ancestor widget) is this one, or null.
Window* FromWidget(const QObject* widget);
// Every live window, in creation order.
std::vector<Window*> AllWindows();
// Their handles: what a loop that sends messages walks, as a message may destroy windows
// further on.
std::vector<HWND> AllHandles();
WindowClass* FindClass(const char* name);
ATOM RegisterClassInternal(const WNDCLASS& wc, WidgetFactory factory);

// Whether windows have a real display (not the offscreen or minimal platform).
bool HasDisplay();

// Makes sure a QApplication exists, so the layer works before the program made one.
void EnsureApplication();

// Resizes the backing image to the client widget and invalidates what changed.
void SyncBacking(Window& w);
// The stacking of top-level windows (WindowFromPoint walks it): a window goes on top when it
// is made, shown, activated or raised, with the windows it owns above it.
void RaiseTopLevel(HWND hwnd);
void LowerTopLevel(HWND hwnd);
void DropTopLevel(HWND hwnd);
// The size a top-level window may take: asks WM_GETMINMAXINFO (defaults: the screen's size
// as the largest, SM_CXMIN x SM_CYMIN as the smallest for a sizable window) and keeps the
// size within the answer's tracking limits. Child windows keep the size.
QSize TrackingSize(HWND hwnd, QSize wanted);
MINMAXINFO AskMinMax(HWND hwnd);
QSize ClampToTracking(const MINMAXINFO& limits, QSize wanted);

// Moving and sizing by the mouse (window_tracking.cpp), started by SC_MOVE and SC_SIZE:
// until the left button is released the mouse moves the window or the given edges (WMSZ_xxx),
// asking WM_GETMINMAXINFO at every step. TrackMouse takes the mouse events meanwhile.
void StartTracking(HWND hwnd, bool move, WPARAM edge, QPoint screenStart);
bool TrackMouse(QWidget* receiver, QEvent* e);
// Sends WM_SIZE / WM_MOVE when the client size or position changed since last told.
void NotifyGeometry(Window& w);
// Paints the window now when it has an invalid region (WM_PAINT through its procedure).
void PaintNow(Window& w);
// Called when the window goes away: drops capture, focus, timers and DCs that name it.
void ForgetWindow(HWND hwnd);
// Overwrites the window's text where it is stored (it may be a password) and empties it.
void WipeWindowText(Window& w);
void KillWindowTimers(HWND hwnd);
void ReleaseWindowDCs(HWND hwnd);

// Message time and position of the message being handled.
void SetCurrentMessage(const MSG& msg);
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Appends an input message to the queue (or dispatches it when it is sent directly).
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD character = 0);

// Key and button state kept from the input the layer translated.
void SetKeyDown(int vk, bool down);
WPARAM MouseKeyFlags();

// Menu bar of a top-level window (menu.cpp).
void InstallMenuBar(Window& w);
void FreeMenuBar(Window& w);

// MDI (mdi.cpp): whether a window is an MDI client, and the sub-window frame of a new
// child of one.
bool IsMdiClient(HWND hwnd);
QWidget* MakeMdiFrame(HWND client, HWND child);

// Focus, capture and activation bookkeeping (focus.cpp).
HWND CaptureWindow();
// Keeps the focus window in step with Qt's focus widget (installed with the first window).
void TrackQtFocus();
void OnWidgetFocusIn(Window& w);
void OnWidgetFocusOut(Window& w);
void OnActivationChange(Window& w, bool active);
// The window inside a top-level window that had the keys last, while it can still take them
// (alive, shown and enabled), or null: what the top-level window gives the keys back to when
// it is active again.
HWND KeptFocus(HWND top);

// The window LockWindowUpdate locked, or null.
extern HWND g_lockedWindow;

// Cursor shown over a window (cursor.cpp).
void ApplyCursor(Window& w, HCURSOR cursor);

} // namespace win::detail
