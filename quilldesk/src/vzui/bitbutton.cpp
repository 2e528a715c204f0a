// The "BITBUTTON" window class: layout, painting and the mouse of a tool-bar button.
#include "vzui/bitbutton.h"

#include "vzcommon/vzimagelist.h"
#include "vzcommon/vzwnd.h"
#include "vzui/commandids.h"

#include <cstring>

namespace {

constexpr COLORREF kToolBarMask = RGB(192, 192, 192);
// Caption buffers add one character for the terminator; GetWindowText cuts a longer caption to
// this length.
constexpr int kMaxCaption = 79;

// Allocated in WM_CREATE, reached through the window's user data and deleted in WM_DESTROY. The
// font is borrowed and not deleted here; both rectangles are in client coordinates.
struct ButtonData {
    std::int32_t imageIndex;
    HFONT font;
    DWORD state;
    RECT picture;
    RECT caption;
};

// One button at a time tracks a press: it holds the mouse.
bool g_tracking = false;

// Null until WM_CREATE has stored the pointer and again after WM_DESTROY, so callers test the
// result.
ButtonData* DataOf(HWND hWnd) { return reinterpret_cast<ButtonData*>(GetWindowLongPtr(hWnd, GWLP_USERDATA)); }

// Splits the client area, less a 2-pixel border, between picture and caption. With a client width
// of 100 and share 0, r runs from 2 to 98, w is 96, and both the picture's right and the caption's
// left come to 50.
void LayoutBitButton(HWND hWnd, ButtonData& d, int share)
{
    RECT r;
    GetClientRect(hWnd, &r);
    InflateRect(&r, -2, -2);
    const int w = r.right - r.left;
    const double s = share == 0 ? 0.5 : share / 10.0;
    d.picture = r;
    d.picture.right = r.right - static_cast<int>((1 - s) * w);
    d.caption = r;
    d.caption.left = r.left + static_cast<int>(w * s);

    char text[kMaxCaption + 1] = {};
    GetWindowText(hWnd, text, sizeof text);
    RECT measured = {0, 0, d.caption.right - d.caption.left, 0};
    HDC dc = GetDC(hWnd);
    HGDIOBJ old = SelectObject(dc, d.font);
    DrawText(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(hWnd, dc);
    // Centres the text by moving only the top: a 20-pixel caption height and 16 pixels of text
    // move it down by 2. Text taller than the rectangle gives a negative shift and starts above
    // it.
    d.caption.top += ((d.caption.bottom - d.caption.top) - (measured.bottom - measured.top)) / 2;
}

void Fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    RECT r = {left, top, right, bottom};
    FillRect(dc, &r, brush);
}

void DrawBitButtonCaption(HWND hWnd, HDC dc, const ButtonData& d, int dx, int dy)
{
    char text[kMaxCaption + 1] = {};
    GetWindowText(hWnd, text, sizeof text);
    RECT r = d.caption;
    OffsetRect(&r, dx, dy);
    HGDIOBJ old = SelectObject(dc, d.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOCLIP);
    SelectObject(dc, old);
}

void DrawBitButtonBitmap(HDC dc, const ButtonData& d, int dx, int dy)
{
    RECT r = d.picture;
    OffsetRect(&r, dx, dy);
    // Centres a 16 by 15 picture. In a rectangle 48 wide and 20 high whose corner is at 2,2 this
    // gives x = 18 and y = 4, the odd pixel going below.
    const int x = r.left + ((r.right - r.left) - 16) / 2;
    const int y = r.top + ((r.bottom - r.top) - 15) / 2;
    // Loaded for each paint and released afterwards.
    VZImageListEx pictures;
    if (!pictures.LoadFromBitmap(IDB_TOOLBAR, 16, 10, kToolBarMask))
        return;
    VZDC target(dc);
    if (d.state & BitButtonDisabled)
        pictures.DrawEffect(&target, d.imageIndex, x, y, ILD_TRANSPARENT, VZBM_DISABLED | VZBM_HILITE_DOWN | VZBM_HILITE_RIGHT,
                            nullptr, CLR_INVALID, CLR_INVALID);
    else
        pictures.Draw(&target, d.imageIndex, x, y, ILD_TRANSPARENT);
    target.m_hDC = nullptr;  // the paint's device context, not the wrapper's
}

// BeginPaint and EndPaint run even without button data: they validate the update region, and
// without them WM_PAINT would keep coming.
void PaintBitButton(HWND hWnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    ButtonData* d = DataOf(hWnd);
    if (d) {
        RECT R;
        GetClientRect(hWnd, &R);
        auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        auto grey = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        auto white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        int offset = 0;
        if (d->state & BitButtonDown) {
            Fill(dc, R.right - 2, R.top, R.right, R.bottom, white);
            Fill(dc, R.left, R.bottom - 2, R.right, R.bottom, white);
            Fill(dc, R.left, R.top, R.left + 1, R.bottom - 1, grey);
            Fill(dc, R.left, R.top, R.right - 1, R.top + 1, grey);
            offset = 2;
        } else {
            // FillRect leaves out the right and bottom edges, so each of these bars is one pixel
            // thick. At a width of 100, black lands on column 99, grey on 98 and white on 0.
            Fill(dc, R.right - 1, R.top, R.right, R.bottom, black);
            Fill(dc, R.left, R.bottom - 1, R.right, R.bottom, black);
            Fill(dc, R.right - 2, R.top, R.right - 1, R.bottom - 1, grey);
            Fill(dc, R.left, R.bottom - 2, R.right - 1, R.bottom - 1, grey);
            Fill(dc, R.left, R.top, R.left + 1, R.bottom - 1, white);
            Fill(dc, R.left, R.top, R.right - 1, R.top + 1, white);
        }
        DrawBitButtonCaption(hWnd, dc, *d, offset, offset);
        DrawBitButtonBitmap(dc, *d, offset, offset);
    }
    EndPaint(hWnd, &ps);
}

// UpdateWindow paints at once instead of waiting for the queue, so a released button looks
// released before the parent handles the click. Erasing the background clears the caption and
// picture, which shift by 2 pixels between the two looks.
void RepaintNow(HWND hWnd)
{
    InvalidateRect(hWnd, nullptr, TRUE);
    UpdateWindow(hWnd);
}

// Replaces the up and down bits as a pair and keeps the disabled bit, so one of the pair is set at
// a time: state 5 (up, disabled) pressed becomes 6.
void SetDown(HWND hWnd, ButtonData& d, bool down)
{
    d.state = (d.state & BitButtonDisabled) | (down ? BitButtonDown : BitButtonUp);
    RepaintNow(hWnd);
}

// While the mouse is captured the pointer may lie left of or above the window. The GET_X_LPARAM
// and GET_Y_LPARAM macros keep the sign of such coordinates.
bool Inside(HWND hWnd, LPARAM lParam)
{
    RECT r;
    GetClientRect(hWnd, &r);
    return PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

// Returns only after the parent has handled the message. The last argument is 0, not the button's
// handle, so the parent can tell buttons apart only by control id.
void Notify(HWND hWnd, WORD code)
{
    SendMessage(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hWnd)), code), 0);
}

} // namespace

ATOM RegisterBitButtonClass()
{
    WNDCLASS wc = {};
    // CS_DBLCLKS turns the second of two quick presses into WM_LBUTTONDBLCLK, which is why the
    // window procedure treats that message as a press.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = BitButtonWndProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "BITBUTTON";
    return RegisterClass(&wc);
}

LRESULT BitButtonWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ButtonData* d = DataOf(hWnd);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* params = static_cast<const BitButtonCreateParams*>(cs->lpCreateParams);
        d = new ButtonData{};
        d->imageIndex = params ? params->imageIndex : 0;
        d->font = params && params->font ? params->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        d->state = BitButtonUp;
        SetWindowLongPtr(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d));
        LayoutBitButton(hWnd, *d, params ? params->pictureShare : 0);
        break;
    }
    case WM_DESTROY:
        // The capture and the shared tracking flag are given up before the data goes; otherwise
        // the flag would stay set with no button holding the mouse.
        if (d && g_tracking && GetCapture() == hWnd) {
            ReleaseCapture();
            g_tracking = false;
        }
        delete d;
        SetWindowLongPtr(hWnd, GWLP_USERDATA, 0);
        break;
    case WM_PAINT:
        PaintBitButton(hWnd);
        return 0;
    case BM_GETSTATE:
        return d && (d->state & BitButtonDown) ? 1 : 0;
    case BM_SETSTATE: {
        if (!d)
            return 0;
        const bool down = wParam != 0;
        if (down == ((d->state & BitButtonDown) != 0))
            return 1;
        SetDown(hWnd, *d, down);
        return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (d && !(d->state & BitButtonDisabled)) {
            SetDown(hWnd, *d, true);
            g_tracking = true;
            SetCapture(hWnd);
        }
        break;
    case WM_MOUSEMOVE:
        if (!d)
            break;
        // While tracking, the look follows the pointer: leaving raises the button and coming back
        // presses it again, with the capture kept throughout.
        if (g_tracking && GetCapture() == hWnd) {
            if (d->state & BitButtonDisabled)
                break;
            const bool inside = Inside(hWnd, lParam);
            if (inside && (d->state & BitButtonUp))
                SetDown(hWnd, *d, true);
            else if (!inside && (d->state & BitButtonDown))
                SetDown(hWnd, *d, false);
        } else {
            Notify(hWnd, BitButtonPointerOver);
        }
        break;
    case WM_LBUTTONUP:
        // The button is raised, the capture released and the flag cleared before the parent hears
        // of the click, so a handler that opens a dialog finds the mouse free. Letting go outside
        // the button cancels the click. The data is not touched after the notification.
        if (d && g_tracking && GetCapture() == hWnd) {
            if (d->state & BitButtonDown)
                SetDown(hWnd, *d, false);
            ReleaseCapture();
            g_tracking = false;
            if (Inside(hWnd, lParam) && !(d->state & BitButtonDisabled))
                Notify(hWnd, BitButtonClicked);
        }
        break;
    default:
        break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

DWORD GetBitButtonState(HWND hButton)
{
    ButtonData* d = DataOf(hButton);
    return d ? d->state : 0;
}

// Disabling during a press does not end the tracking, but WM_LBUTTONUP tests this bit before it
// reports a click.
void SetBitButtonDisabled(HWND hButton, BOOL disabled)
{
    if (ButtonData* d = DataOf(hButton))
        d->state = disabled ? (d->state | BitButtonDisabled) : (d->state & ~BitButtonDisabled);
}

RECT GetBitButtonPictureRect(HWND hButton)
{
    ButtonData* d = DataOf(hButton);
    return d ? d->picture : RECT{};
}

RECT GetBitButtonCaptionRect(HWND hButton)
{
    ButtonData* d = DataOf(hButton);
    return d ? d->caption : RECT{};
}
