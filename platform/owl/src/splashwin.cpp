// The splash window: bitmap, text line and gauge, closed by its time-out or a click.
#include "owl/splashwin.h"

#include "windows.h"

#include <algorithm>

namespace {
constexpr UINT kTimeOutTimer = 1;
}

TDib::TDib(const char* fileName) {
    if (!fileName) return;
    Bitmap = static_cast<HBITMAP>(::LoadImage(nullptr, fileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    BITMAP info{};
    if (Bitmap && ::GetObject(Bitmap, sizeof info, &info)) {
        W = info.bmWidth;
        H = info.bmHeight;
    }
}

TDib::~TDib() {
    if (Bitmap) ::DeleteObject(Bitmap);
}

TSplashWindow::TSplashWindow(const TDib& dib, int width, int height, int style, UINT timeOut, const char* title,
                             TModule* module)
    : TWindow(nullptr, title, module), Dib(dib), Style(style), TimeOut(timeOut) {
    Attr.Style = WS_POPUP | WS_BORDER;
    Attr.ExStyle = WS_EX_TOPMOST;
    int w = width, h = height;
    // The size passed in is ignored here. A 400 by 300 picture gives a client 400 wide and 300
    // high, plus TextHeight and GaugeHeight for the bands the style asks for.
    if (style & ShrinkToFit) {
        w = dib.Width();
        h = dib.Height() + ((style & MakeStatic) ? TextHeight : 0) + ((style & MakeGauge) ? GaugeHeight : 0);
    }
    // The picture, text and gauge fill the client; the border goes round them. Centred on
    // the screen.
    RECT frame{0, 0, w, h};
    ::AdjustWindowRectEx(&frame, Attr.Style, FALSE, Attr.ExStyle);
    // AdjustWindowRectEx moves left and top below zero, so the size is a difference: a one-pixel
    // border turns 400 by 300 into -1, -1, 401, 301, which is 402 by 302.
    w = frame.right - frame.left;
    h = frame.bottom - frame.top;
    Attr.W = w;
    Attr.H = h;
    Attr.X = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    Attr.Y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
}

const char* TSplashWindow::GetClassName() { return "OwlSplash"; }

void TSplashWindow::SetupWindow() {
    TWindow::SetupWindow();
    // A time-out of 0 starts no timer, and the window then stays until it is clicked, closed or
    // destroyed by other code.
    if (TimeOut) SetTimer(kTimeOutTimer, TimeOut);
    if (Style & CaptureMouse) ::SetCapture(HWindow);
}

void TSplashWindow::SetText(const char* text) {
    Text = text ? text : "";
    if (HWindow && (Style & MakeStatic)) {
        // EvPaint fills the whole client itself, so no erase is asked for. UpdateWindow paints at
        // once, even if the program is too busy to reach its message loop.
        Invalidate(false);
        UpdateWindow();
    }
}

void TSplashWindow::SetPercentDone(int percent) {
    // The clamp keeps the bar drawn by EvPaint within the gauge.
    Percent = std::clamp(percent, 0, 100);
    if (HWindow && (Style & MakeGauge)) {
        Invalidate(false);
        UpdateWindow();
    }
}

void TSplashWindow::EvPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(HWindow, &ps);
    TRect client = GetClientRect();
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    // The lower edge of the space still free. The gauge takes the bottom, the text the band above
    // it, and the picture what remains.
    int below = client.bottom;
    TRect gauge, text;
    if (Style & MakeGauge) {
        gauge = TRect(client.left, below - GaugeHeight, client.right, below);
        below = gauge.top;
    }
    if (Style & MakeStatic) {
        text = TRect(client.left, below - TextHeight, client.right, below);
        below = text.top;
    }
    // The bitmap, centred in what is left.
    if (HDC memory = ::CreateCompatibleDC(dc); memory && Dib.IsOK()) {
        HGDIOBJ old = ::SelectObject(memory, Dib.GetBitmap());
        // A picture larger than the space gets a negative offset and is cropped evenly: 400 wide
        // in a 300 wide client starts at -50.
        const int x = (client.Width() - Dib.Width()) / 2, y = (below - Dib.Height()) / 2;
        ::BitBlt(dc, x, y, Dib.Width(), Dib.Height(), memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
    if (Style & MakeStatic) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
        ::DrawText(dc, Text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (Style & MakeGauge) {
        TRect bar = gauge;
        ::DrawEdge(dc, &bar, EDGE_SUNKEN, BF_RECT);
        TRect inside(bar.left + 2, bar.top + 2, bar.right - 2, bar.bottom - 2);
        TRect done = inside;
        // Multiplied before dividing, since Percent / 100 alone would be 0 below 100. A width of
        // 196 at 37 percent gives 7252 / 100, so 72 pixels.
        done.right = inside.left + inside.Width() * Percent / 100;
        ::FillRect(dc, &done, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    ::EndPaint(HWindow, &ps);
}

void TSplashWindow::EvTimer(UINT timerId) {
    if (timerId != kTimeOutTimer) return;
    KillTimer(kTimeOutTimer);
    Destroy();
}

void TSplashWindow::EvLButtonDown(UINT, const TPoint&) {
    if (Style & CaptureMouse) Destroy();
}

// Destroy removes the window but leaves the object to its owner, whereas the inherited handler
// would go through ShutDownWindow and delete it.
void TSplashWindow::EvClose() { Destroy(); }

DEFINE_RESPONSE_TABLE1(TSplashWindow, TWindow)
    EV_WM_CLOSE,
    EV_WM_PAINT,
    EV_WM_TIMER,
    EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;
