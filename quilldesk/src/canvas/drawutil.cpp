#include "canvas/drawutil.h"

#include "vzcommon/msgbox.h"

void CenterRect(const RECT& source, std::int32_t width, std::int32_t height, RECT& out)
{
    const std::int64_t sw = std::int64_t(source.right) - source.left;
    const std::int64_t sh = std::int64_t(source.bottom) - source.top;
    const std::int64_t cx = width != 0 && width < sw ? (sw - width) / 2 : 0;
    const std::int64_t cy = height != 0 && height < sh ? (sh - height) / 2 : 0;
    const RECT r = source;
    out.left = static_cast<LONG>(r.left + cx);
    out.right = static_cast<LONG>(r.right - cx);
    out.top = static_cast<LONG>(r.top + cy);
    out.bottom = static_cast<LONG>(r.bottom - cy);
}

void DisableMainWindow(bool disable)
{
    if (HWND main = VZGetMainWindow())
        EnableWindow(main, disable ? FALSE : TRUE);
}

bool PumpMessagesUntilEscape()
{
    // The main window's thread, looked up once.
    static DWORD mainThread = 0;
    if (!mainThread) {
        HWND main = VZGetMainWindow();
        mainThread = main ? GetWindowThreadProcessId(main, nullptr) : GetCurrentThreadId();
    }
    bool result = true;
    MSG msg;
    for (;;) {
        const bool input = PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) ||
                           PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE);
        if (!input && !PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            break;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (msg.message == WM_PAINT) {
            DispatchMessage(&msg);
            continue;
        }
        const bool ours = !msg.hwnd || GetWindowThreadProcessId(msg.hwnd, nullptr) == mainThread;
        if (ours && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            result = false;
    }
    return result;
}

int SetCursorShape(std::int32_t, std::int32_t, std::int32_t) { return 1; }
