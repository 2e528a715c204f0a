// The engine's one call into the window layer.
#include "notify.h"

#include <windows.h>

namespace quillcore {

void postToWindow(HWND window, unsigned message, WPARAM code, LPARAM data) {
    ::PostMessage(window, message, code, data);
}

}  // namespace quillcore
