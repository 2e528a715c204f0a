// The engine's one call into the window layer.
#include "notify.h"

namespace quillcore {

void postToWindow(HWND, unsigned, WPARAM, LPARAM) {
    // Wired to PostMessage once the window layer's message core is in the tree.
}

}  // namespace quillcore
