// Helpers for window classes made of their own widgets (see internal/control.h).
#include "internal/control.h"

#include "internal/window_widget.h"

namespace win::detail {

// Joins widgets to their windows: registration hands a widget factory to the window layer, lookups
// lead from handle to widget and back, and controls notify their parent or forward input through
// the Window found for a handle.
ATOM RegisterWidgetClass(const WNDCLASS& wc, WidgetFactory factory) {
    return RegisterClassInternal(wc, std::move(factory));
}

QWidget* WidgetOf(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->client.data() : nullptr;
}

HWND HandleOf(const QObject* widget) {
    Window* w = FromWidget(widget);
    return w ? w->handle : nullptr;
}

LRESULT NotifyCommand(HWND control, WORD code) {
    Window* w = Find(control);
    // If control or parent has no Window, nothing is sent.
    if (!w || !Find(w->parent)) return 0;
    return SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
                       reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, UINT code, NMHDR* record) {
    Window* w = Find(control);
    if (!w || !record || !Find(w->parent)) return 0;
    // Fills the common header, so callers need to set just the fields of their own record behind
    // it.
    record->hwndFrom = control;
    record->idFrom = w->id;
    record->code = code;
    return SendMessage(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(record));
}

bool ForwardInput(HWND hwnd, QWidget* receiver, QEvent* event) {
    Window* w = Find(hwnd);
    return w && TranslateInput(*w, receiver, event);
}

} // namespace win::detail
