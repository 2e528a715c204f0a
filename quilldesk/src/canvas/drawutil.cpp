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
    const int width = d.right - d.left, height = d.bottom - d.top;
    // The description with room for 256 colour entries.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } description{};
    description.header.biSize = 40;
    description.header.biWidth = bitmap->GetWidth();
    description.header.biHeight = bitmap->GetHeight();
    description.header.biPlanes = 1;
    auto* info = reinterpret_cast<BITMAPINFO*>(&description);

    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap->GetHandle(), 0, UINT(bitmap->GetHeight()), nullptr, info, DIB_RGB_COLORS);
    GetDIBColorTable(screen, 0, 256, description.colors);

    const DWORD used = std::min<DWORD>(description.header.biClrUsed, 256);
    std::vector<unsigned char> paletteMemory;
    try {
        paletteMemory.resize(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * std::max<DWORD>(used, 1));
    } catch (const std::bad_alloc&) {
        ReleaseDC(nullptr, screen);
        return;
    }
    auto* logical = reinterpret_cast<LOGPALETTE*>(paletteMemory.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = WORD(used);
    for (DWORD i = 0; i < used; ++i)
        logical->palPalEntry[i] = PALETTEENTRY{description.colors[i].rgbRed, description.colors[i].rgbGreen,
                                               description.colors[i].rgbBlue, 0};
    HPALETTE palette = CreatePalette(logical);
    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);

    const DWORD size = description.header.biSizeImage;
    std::unique_ptr<unsigned char[]> pixels(size ? new (std::nothrow) unsigned char[size] : nullptr);
    if (pixels &&
        GetDIBits(screen, bitmap->GetHandle(), 0, UINT(bitmap->GetHeight()), pixels.get(), info, DIB_RGB_COLORS)) {
        StretchDIBits(dc, d.left, d.top, width, height, 0, 0, bitmap->GetWidth(), bitmap->GetHeight(), pixels.get(),
                      info, DIB_RGB_COLORS, SRCCOPY);
        UnrealizeObject(palette);
    }
    SelectPalette(dc, previous, FALSE);
    RealizePalette(dc);
    DeleteObject(palette);
    ReleaseDC(nullptr, screen);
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
