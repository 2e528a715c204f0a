// What the framework's sources share: the window procedure of window objects and the
// exception presenter.
#pragma once

#include "owl/window.h"

#include <exception>

namespace owl::detail {

// The procedure of every window class the framework registers and of every window an object
// is attached to: finds the object behind the handle and lets it answer.
LRESULT CALLBACK StdWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Hands what a handler threw to the application (or shows it when there is none).
void PresentException(std::exception_ptr error);
// The window object being created, for the first messages of its window.
void PushCreating(TWindow* window);
void PopCreating();

} // namespace owl::detail

// The framework's own access to a window object's message entry.
struct TWindowAccess {
    static LRESULT Receive(TWindow& w, UINT msg, WPARAM wParam, LPARAM lParam) {
        return w.ReceiveMessage(msg, wParam, lParam);
    }
    static void SetHandle(TWindow& w, HWND hwnd) { w.HWindow = hwnd; }
};
