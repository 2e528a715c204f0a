// Building window classes whose windows are Qt widgets of their own (controls, dialogs).
//
// A class registered with RegisterWidgetClass is used through CreateWindowEx like any
// other: the layer makes the handle, calls the factory for the widget (as a child of the
// parent's client widget, or of the frame for a top-level window), sends WM_NCCREATE and
// WM_CREATE to the class's window procedure, and keeps geometry, visibility, enabling,
// focus, timers and destruction in step with the widget. The widget does its own input
// and painting; the class's window procedure answers the class's messages (BM_xxx,
// EM_xxx, ...) and calls DefWindowProc for the rest (text, close, ...).
//
// A control reports to its parent with NotifyCommand (WM_COMMAND, with the control id in
// the low word, the notification code in the high word and the control's handle in
// lParam) or NotifyParent (WM_NOTIFY with an NMHDR-headed record the helper completes).
//
// Example:
//   ATOM a = RegisterWidgetClass(wc, [](HWND h, const CREATESTRUCT& cs, QWidget* parent) {
//       auto* b = new QPushButton(QString::fromUtf8(cs.lpszName), parent);
//       QObject::connect(b, &QPushButton::clicked, [h] { NotifyCommand(h, BN_CLICKED); });
//       return b;
//   });
#pragma once

#include "internal/window_impl.h"

#include <QCursor>

#include <functional>

namespace win::detail {

ATOM RegisterWidgetClass(const WNDCLASS& wc, WidgetFactory factory);

// The client widget of a window (the factory's widget for widget classes), or null.
QWidget* WidgetOf(HWND hwnd);
// The window a widget (or one of its ancestors) belongs to, or null.
HWND HandleOf(const QObject* widget);

// WM_COMMAND to the parent: MAKEWPARAM(id, code), the control's handle.
LRESULT NotifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent; fills hwndFrom, idFrom and code of the record first.
LRESULT NotifyParent(HWND control, UINT code, NMHDR* record);

// Delivers a Qt input event received by a widget class's widget as the window's mouse or
// key messages, for controls whose procedure should see them. Answers whether it did.
bool ForwardInput(HWND hwnd, QWidget* receiver, QEvent* event);

// Cursors: one from a Qt cursor, and the loader of a module's cursor resources.
HCURSOR MakeCursor(const QCursor& cursor);
using ResourceCursorLoader = std::function<HCURSOR(HINSTANCE, LPCSTR)>;
void SetResourceCursorLoader(ResourceCursorLoader loader);

} // namespace win::detail
