// The status line: its text with priorities, its timer and its painting.
#include "vzui/statusline.h"

#include "vzcommon/uirsrc.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kRelayoutFrame = 2024;  // the frame's message: lay out the strips again
constexpr UINT kTemporaryTimer = 1;
constexpr UINT kTemporaryMs = 4000;

} // namespace

DEFINE_RESPONSE_TABLE1(StatusLineChild, TWindow)
    EV_WM_TIMER,
    EV_WM_PAINT,
END_RESPONSE_TABLE;

StatusLineChild::StatusLineChild(TWindow* parent) : TWindow(parent), Font(FindFont("status_line"))
{
    Attr.Style = WS_CHILD | WS_VISIBLE;
    std::strcpy(Text, "Initializing...");
}

void StatusLineChild::GetWindowClass(WNDCLASS& wc)
{
    TWindow::GetWindowClass(wc);
    BrushObject* background = FindBrush("status_background");
    wc.hbrBackground = background ? background->GetHandle() : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void StatusLineChild::SetText(int priority, const char* text, bool update)
{
    if (priority >= Priority) {
        if (!text)
            text = "";
        if (priority == TemporaryPriority && !(IsWindow() && SetTimer(kTemporaryTimer, kTemporaryMs)))
            priority = 0;  // without its timer a temporary text would hold for ever
        Priority = priority;
        if (std::strncmp(Text, text, MaxText - 1) != 0) {
            std::strncpy(Text, text, MaxText);
            Text[MaxText] = '\0';
            if (IsWindow())
                Invalidate(true);
        }
    }
    if (update && IsWindow())
        UpdateWindow();
}

void StatusLineChild::AppendText(int priority, const char* text, bool update)
{
    if (priority == Priority) {
        std::strncat(Text, text ? text : "", MaxText - std::strlen(Text));
        if (IsWindow()) {
            Invalidate(false);
            if (update)
                UpdateWindow();
        }
    } else if (priority > Priority) {
        SetText(priority, text, false);
    }
}

void StatusLineChild::SetVisible(bool visible)
{
    VisibleFlags = visible ? 1 : 0;
    // The line's window follows its flag, so a hidden line leaves no stale strip behind.
    ShowWindow(visible ? SW_SHOW : SW_HIDE);
    if (Parent)
        Parent->SendMessage(kRelayoutFrame, 0, 0);
}

int StatusLineChild::GetLineHeight() const
{
    const int fromFont = Font ? Font->GetHeight() + 3 * Font->GetInternalLeading() : 0;
    // The text is drawn in the system's GUI font 3 pixels down; where that font is taller
    // than the named one allows for, the line grows so the text is not cut off.
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm = {};
    ::GetTextMetrics(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return std::max(fromFont, static_cast<int>(tm.tmHeight) + 4);
}

void StatusLineChild::PlaceAtBottom(TRect& rect)
{
    if (!VisibleFlags)
        return;
    const int h = GetLineHeight();
    SetWindowPos(nullptr, rect.left, rect.bottom - h, rect.Width(), h, SWP_NOZORDER | SWP_NOACTIVATE);
    rect.bottom -= h;
}

void StatusLineChild::EvTimer(UINT timerId)
{
    if (timerId != kTemporaryTimer)
        return;
    // The temporary text has had its time: any text may replace it now.
    Priority = 0;
    KillTimer(kTemporaryTimer);
}

void StatusLineChild::EvPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(GetHandle(), &ps);
    HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Priority == TemporaryPriority ? RGB(255, 0, 0) : ::GetSysColor(COLOR_WINDOWTEXT));
    const int x = Font ? Font->GetAverageWidth() : 4;
    ::ExtTextOut(dc, x, 3, ETO_CLIPPED, &ps.rcPaint, Text, static_cast<UINT>(std::strlen(Text)), nullptr);
    const TRect client = GetClientRect();
    RECT grip = {client.Width() - client.Height(), 0, client.Width(), client.Height()};
    ::DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    ::SelectObject(dc, oldFont);
    ::EndPaint(GetHandle(), &ps);
}
