/*
 * Wraps a Windows scroll-bar control and links it to the view pane it scrolls. SetupWindow creates
 * the control and attaches this object to the pane; SetRange then supplies the limits and steps
 * that thumb moves rely on. User requests arrive through Scrolled, which moves the thumb and
 * passes a changed position to the pane, while Step and SetPosition move the thumb without calling
 * it. LastPosition links these paths by recording what the pane was last told or what SetPosition
 * set.
 */
#include "canvas/scrollbar.h"

#include <algorithm>

#include "vzcommon/msgbox.h"
#include "vzui/uimdichild.h"

DEFINE_RESPONSE_TABLE1(ScrollBar, ChildWindow)
    EV_WM_SIZE,
    EV_WM_HSCROLL,
    EV_WM_VSCROLL,
END_RESPONSE_TABLE;

ScrollBar::ScrollBar(TWindow* parent, const LayoutEntry& entry, bool horizontal)
    : ChildWindow(parent, entry), Horizontal(horizontal ? 1 : 0)
{
}

void ScrollBar::SetupWindow()
{
    ChildWindow::SetupWindow();
    TRect client = GetClientRect();
    Control = ::CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | (Horizontal ? SBS_HORZ : SBS_VERT), 0, 0,
                               client.Width(), client.Height(), GetHandle(), reinterpret_cast<HMENU>(1),
                               ::GetModuleHandle(nullptr), nullptr);
    if (!Control)
        MessageBoxById(55, "Error!", MB_ICONEXCLAMATION);
    // Pane stays null when the parent is not a UIMDIChild or the attached pane is not an
    // ObjectChild; the thumb then still moves, but nothing is scrolled.
    auto* child = dynamic_cast<UIMDIChild*>(GetParentO());
    if (child)
        Pane = dynamic_cast<ObjectChild*>(child->FindPane(Entry->attached));
    if (Pane)
        Pane->AttachScrollBar(this, Horizontal != 0);
}

void ScrollBar::SetRange(int minimum, int maximum, int lineStep, int pageStep)
{
    Minimum = minimum;
    // Keeps Maximum at or above Minimum, which std::clamp in MoveThumb requires.
    Maximum = std::max(minimum, maximum);
    LineStep = std::max(lineStep, 1);
    PageStep = std::max(pageStep, 1);
    if (Control)
        ::SetScrollRange(Control, SB_CTL, Minimum, Maximum, TRUE);
}

int ScrollBar::GetPosition() const { return Control ? ::GetScrollPos(Control, SB_CTL) : 0; }

void ScrollBar::MoveThumb(int position)
{
    if (Control)
        ::SetScrollPos(Control, SB_CTL, std::clamp(position, Minimum, Maximum), TRUE);
}

void ScrollBar::SetPosition(int position)
{
    MoveThumb(position);
    LastPosition = GetPosition();
}

void ScrollBar::Step(int direction, int kind)
{
    const int now = GetPosition();
    // Direction 2 goes back and other values go on: from 40 with LineStep 5, kind 4 gives 35 or
    // 45. Kinds 6 and 7 ignore it.
    const int sign = direction == 2 ? -1 : 1;
    switch (kind) {
    case 4: MoveThumb(now + sign * LineStep); break;
    case 5: MoveThumb(now + sign * PageStep); break;
    case 6: MoveThumb(Minimum); break;
    case 7: MoveThumb(Maximum); break;
    default: break;
    }
}

void ScrollBar::EvSize(UINT sizeType, const TSize& size)
{
    ChildWindow::EvSize(sizeType, size);
    if (Control)
        ::SetWindowPos(Control, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScrollBar::Scrolled(UINT code, UINT pos)
{
    // The control's thumb moves as the request says.
    const int now = GetPosition();
    switch (code) {
    case SB_LINEUP: MoveThumb(now - LineStep); break;
    case SB_LINEDOWN: MoveThumb(now + LineStep); break;
    case SB_PAGEUP: MoveThumb(now - PageStep); break;
    case SB_PAGEDOWN: MoveThumb(now + PageStep); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: MoveThumb(static_cast<int>(pos)); break;
    case SB_TOP: MoveThumb(Minimum); break;
    case SB_BOTTOM: MoveThumb(Maximum); break;
    default: break;
    }
    // The pane scrolls when the thumb is released, never while it is dragged.
    if (!Pane || code == SB_THUMBTRACK || code == SB_ENDSCROLL)
        return;
    // Read back after clamping, so a line down at Maximum reports nothing. Dragging leaves
    // LastPosition alone: a drag from 10 to 30 still differs on release and is reported once.
    const int position = GetPosition();
    if (position != LastPosition) {
        LastPosition = position;
        Pane->ScrollTo(position, Horizontal != 0);
    }
}
