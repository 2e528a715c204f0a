// Delivery of the engine's notification message to a program's registered window.
#pragma once

#include <win/types.h>

namespace quillcore {

// Where notifications go; the default posts them to the window's message queue. Tests
// may catch them here instead.
using NotifySink = void (*)(HWND window, unsigned message, WPARAM code, LPARAM data);
void setNotifySink(NotifySink sink);

// Posts one message to the window's queue; the only place the engine talks to windows.
void postToWindow(HWND window, unsigned message, WPARAM code, LPARAM data);

}  // namespace quillcore
