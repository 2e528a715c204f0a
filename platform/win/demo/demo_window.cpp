// The demo window: blocks joined by lines on a grid, a rubber band drawn with an XOR pen
// while the mouse is dragged, the pointer position in the corner, and a menu.
#include "demo_window.h"

#include <cstdio>

namespace windemo {
namespace {

// Runs one window whose whole picture is redrawn from a single global state record. DemoProc turns
// mouse, key and menu messages into changes of that record and asks for a repaint, and Paint reads
// it back. The drag rectangle bypasses painting: DrawBand inverts pixels directly on the window,
// so draws must come in pairs with unchanged corners and no paint between them. CreateDemoWindow
// registers the class, builds the menu and shortcuts, and leaves showing the window and running
// the message loop to its caller.
struct State {
    bool grid = true;
    bool dragging = false;
    POINT anchor{};
    POINT last{};
    // Index into kBlocks; -1 means no block is selected.
    int selected = -1;
    POINT pointer{};
};
State g_state;

void DrawBand(HWND hwnd) {
    // XOR: drawing the same band again erases it.
    HDC dc = GetDC(hwnd);
    // With a black pen this mode inverts what is there: white turns black on the first draw and
    // white again on the second.
    int oldRop = SetROP2(dc, R2_NOTXORPEN);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, g_state.anchor.x, g_state.anchor.y, g_state.last.x, g_state.last.y);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetROP2(dc, oldRop);
    ReleaseDC(hwnd, dc);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH bg = CreateSolidBrush(kBackground);
    FillRect(dc, &client, bg);
    // FillRect takes the brush as an argument and never selects it, so it can be deleted while the
    // DC is in use.
    DeleteObject(bg);
    if (g_state.grid) {
        HPEN gridPen = CreatePen(PS_SOLID, 1, kGrid);
        HGDIOBJ old = SelectObject(dc, gridPen);
        for (int x = 0; x < client.right; x += 20) {
            MoveToEx(dc, x, 0, nullptr);
            LineTo(dc, x, client.bottom);
        }
        for (int y = 0; y < client.bottom; y += 20) {
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, client.right, y);
        }
        // The old pen goes back first, because a pen still selected into a DC must not be deleted.
        SelectObject(dc, old);
        DeleteObject(gridPen);
    }
    // Goto lines between the blocks.
    HPEN line = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, line);
    // Runs from the right edge of block 0 (x 160) to the left edge of block 1 (x 240), at their
    // middle height: (40 + 100) / 2 = 70. Moving a block in kBlocks means changing these numbers
    // too.
    MoveToEx(dc, 160, 70, nullptr);
    LineTo(dc, 240, 70);
    MoveToEx(dc, 100, 100, nullptr);
    LineTo(dc, 100, 200);
    LineTo(dc, 140, 200);
    SelectObject(dc, oldPen);
    DeleteObject(line);

    HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            PROOF_QUALITY, DEFAULT_PITCH | FF_SWISS, "arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // Same order and count as kBlocks; the loop uses one index for both.
    const char* names[] = {"Start", "Menu", "Transfer"};
    for (int i = 0; i < 3; ++i) {
        HBRUSH b = CreateSolidBrush(i == g_state.selected ? kSelected : kBlock);
        FillRect(dc, &kBlocks[i], b);
        DeleteObject(b);
        RECT label = kBlocks[i];
        DrawText(dc, names[i], -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SetTextColor(dc, RGB(0, 0, 0));
    char where[64];
    std::snprintf(where, sizeof where, "x %ld, y %ld", static_cast<long>(g_state.pointer.x),
                  static_cast<long>(g_state.pointer.y));
    TextOut(dc, 8, client.bottom - 20, where, static_cast<int>(std::char_traits<char>::length(where)));
    SelectObject(dc, oldFont);
    DeleteObject(font);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK DemoProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // A click outside the blocks leaves -1 and so clears the selection.
        g_state.selected = -1;
        for (int i = 0; i < 3; ++i)
            if (PtInRect(&kBlocks[i], p)) g_state.selected = i;
        InvalidateRect(hwnd, nullptr, FALSE);
        // Paints now, before the band appears. A paint still pending would wipe the band later,
        // and the next DrawBand would then draw it instead of erasing it.
        UpdateWindow(hwnd);
        SetCapture(hwnd);
        g_state.dragging = true;
        g_state.anchor = g_state.last = p;
        DrawBand(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        g_state.pointer = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (g_state.dragging) {
            // Erases the band at the old corner, so it must run before last changes.
            DrawBand(hwnd);
            g_state.last = g_state.pointer;
            DrawBand(hwnd);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (g_state.dragging) {
            DrawBand(hwnd);
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case;
            // with the flag still set the band would be drawn once more.
            g_state.dragging = false;
            if (msg == WM_LBUTTONUP) ReleaseCapture();
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_KEYDOWN:
        // The flag stays set here, so the WM_CAPTURECHANGED that follows erases the band and ends
        // the drag.
        if (wp == VK_ESCAPE && g_state.dragging) ReleaseCapture();
        return 0;
    case WM_INITMENUPOPUP:
        // The tick is taken from the state each time a popup opens, so toggling the grid needs no
        // menu update.
        CheckMenuItem(reinterpret_cast<HMENU>(wp), kCmdGrid, MF_BYCOMMAND | (g_state.grid ? MF_CHECKED : MF_UNCHECKED));
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case kCmdExit: DestroyWindow(hwnd); break;
        case kCmdGrid:
            g_state.grid = !g_state.grid;
            InvalidateRect(hwnd, nullptr, TRUE);
            break;
        case kCmdAbout:
            MessageBox(hwnd, "The window layer at work: menus, painting, mouse and keys.", "About windemo",
                       MB_OK | MB_ICONINFORMATION);
            break;
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

} // namespace

HWND CreateDemoWindow(HINSTANCE instance, HACCEL* keys) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DemoProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = "WinDemo";
        // Stays false when registration fails, so a later call tries again.
        registered = RegisterClass(&wc) != 0;
    }
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kCmdExit, "E&xit\tCtrl+Q");
    HMENU view = CreatePopupMenu();
    AppendMenu(view, MF_STRING, kCmdGrid, "&Grid\tCtrl+G");
    HMENU help = CreatePopupMenu();
    AppendMenu(help, MF_STRING, kCmdAbout, "&About...");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    if (keys) {
        // Virtual-key codes of letters equal their capital ASCII codes. The "\tCtrl+Q" in the menu
        // texts is only a label; this table makes the keys work.
        ACCEL table[] = {{FVIRTKEY | FCONTROL, 'Q', kCmdExit}, {FVIRTKEY | FCONTROL, 'G', kCmdGrid}};
        *keys = CreateAcceleratorTable(table, 2);
    }
    return CreateWindowEx(0, "WinDemo", "windemo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 420, 300,
                          nullptr, bar, instance, nullptr);
}

} // namespace windemo
