#include "canvas/drawutil.h"

#include <algorithm>

#include <memory>
#include <new>
#include <vector>

#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/uirsrc.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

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

void DrawBitmapStretched(HDC dc, const Icon* icon, const RECT& d)
{
    if (!dc || !icon || !icon->bitmapName)
        return;
    BitmapObject* bitmap = GetBitmaps().GetIcon(icon->bitmapName);
    if (!bitmap || !bitmap->GetHandle())
        return;
    // Straight from the bitmap (the pixels its device-independent bits would give, without
    // making and reading them on every paint); only the depths those bits are made for.
    BITMAP bm{};
    if (!GetObject(bitmap->GetHandle(), sizeof bm, &bm) ||
        (bm.bmBitsPixel != 1 && bm.bmBitsPixel != 24 && bm.bmBitsPixel != 32))
        return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    HGDIOBJ was = SelectObject(memory, bitmap->GetHandle());
    StretchBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, memory, 0, 0, bitmap->GetWidth(),
               bitmap->GetHeight(), SRCCOPY);
    SelectObject(memory, was);
    DeleteDC(memory);
}

void ShowStatusMessage(const char* text, bool warn)
{
    if (UIMDIFrame* frame = UIApp::MainFrame())
        frame->SetStatusText(text, warn ? 1 : 0);
    if (warn)
        MessageBeep(MB_ICONWARNING);
}

namespace {

int g_offHolds = 0;
// Switched off by DisableMainWindow while a hold lived.
bool g_offUnderHold = false;

void EnableMainWindow(bool enable)
{
    if (HWND main = VZGetMainWindow())
        EnableWindow(main, enable ? TRUE : FALSE);
}

} // namespace

void DisableMainWindow(bool disable)
{
    if (g_offHolds > 0) {
        if (disable && !g_offUnderHold) {
            g_offUnderHold = true;
            EnableMainWindow(false);
        }
        return;
    }
    EnableMainWindow(!disable);
}

MainWindowOffHold::MainWindowOffHold() { ++g_offHolds; }

MainWindowOffHold::~MainWindowOffHold()
{
    if (--g_offHolds == 0 && g_offUnderHold) {
        g_offUnderHold = false;
        EnableMainWindow(true);
    }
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
