// The tool-bar strip: its buttons, its painting and the hints of its buttons.
#include "vzui/iconbox.h"

#include "owl/module.h"
#include "vzcommon/uirsrc.h"
#include "vzui/statusline.h"

namespace {

constexpr UINT kRelayoutFrame = 2024;  // the frame's message: lay out the strips again
constexpr int kMaxHint = 127;

// The frame's status text; a frame that keeps none of its own shows it in its status line.
void ShowStatusText(TWindow* frame, const char* text)
{
    if (!frame)
        return;
    // A frame that is a sink takes the text as an ordinary one, since the second argument 0 marks
    // it as not temporary.
    if (auto* sink = dynamic_cast<VZStatusTextSink*>(frame)) {
        sink->SetStatusText(text, 0);
        return;
    }
    for (TWindow* child : frame->GetChildren())
        if (auto* line = dynamic_cast<StatusLineChild*>(child)) {
            // Priority 0 leaves a text of higher priority standing. Without update the line only
            // invalidates itself, so the new text appears with its next paint; a null text empties
            // the line.
            line->SetText(0, text, false);
            return;
        }
}

} // namespace

// BitButton

BitButton::BitButton(TWindow* parent, int commandId, const char* caption, int x, int y, int w, int h, int imageIndex)
    : TWindow(parent, caption), Params{imageIndex, nullptr, 10}
{
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    Attr.Id = commandId;
    // Only the address of the member is stored here, so Params must stay in place and filled until
    // the window has been created from it.
    Attr.Param = &Params;
}

void BitButton::GetWindowClass(WNDCLASS& wc)
{
    // The class is the program's own; registered here only if nobody did it first.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = BitButtonWndProc;
    wc.hInstance = GetModule()->GetHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // Win32 takes a system colour index plus one as a class brush; the one keeps index 0 apart
    // from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "BITBUTTON";
}

// IconBoxChild

DEFINE_RESPONSE_TABLE1(IconBoxChild, TWindow)
    EV_WM_PAINT,
    EV_WM_MOUSEMOVE,
END_RESPONSE_TABLE;

// Entries run from left to right, with the gap before the first and after each one. The buttons
// are not stored, because as OWL children they belong to the strip. VisibleFlags starts at 0, so
// PlaceAtTop passes the strip over until SetVisible(true).
IconBoxChild::IconBoxChild(TWindow* parent, const ToolBarLayout* layout)
    : TWindow(parent), Layout(layout), Divider(FindPen("divider")), ToolBar(new VZToolBar)
{
    Attr.Style = WS_CHILD | WS_VISIBLE;
    VZSetToolBar(ToolBar);
    int x = layout->gap;
    int separators = 0;
    for (int i = 0; i < layout->count; ++i) {
        const ToolBarEntry& e = layout->entries[i];
        // Pictures are numbered without the separators: for button, separator, button the last has
        // i = 2 and one separator before it, so it takes picture 1.
        if (e.kind == ToolBarButton)
            new BitButton(this, e.command, e.caption, x, layout->y, e.width, e.height, i - separators);
        else if (e.kind == ToolBarSeparator)
            ++separators;
        x += e.width + layout->gap;
    }
}

IconBoxChild::~IconBoxChild()
{
    // The registration is cleared only while it still names this strip's tool bar; one registered
    // later by another strip stays.
    if (VZGetToolBar() == ToolBar)
        VZSetToolBar(nullptr);
    delete ToolBar;
}

void IconBoxChild::GetWindowClass(WNDCLASS& wc)
{
    TWindow::GetWindowClass(wc);
    BrushObject* background = FindBrush("iconbox_background");
    wc.hbrBackground = background ? background->GetHandle() : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void IconBoxChild::SetupWindow()
{
    TWindow::SetupWindow();
    // The tool bar can get the handle only now, as the window did not exist in the constructor.
    ToolBar->SetBoxWindow(GetHandle());
}

void IconBoxChild::SetVisible(bool visible)
{
    ShowWindow(visible ? SW_SHOW : SW_HIDE);
    // The flag changes before the message goes out, because SendMessage returns only after the
    // frame has handled it and PlaceAtTop reads the flag.
    VisibleFlags = visible ? 1 : 0;
    if (Parent)
        Parent->SendMessage(kRelayoutFrame, 0, 0);
}

void IconBoxChild::PlaceAtTop(TRect& rect)
{
    if (!VisibleFlags)
        return;
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), Layout->height + rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The caller's rectangle shrinks, so whatever is placed next starts below the strip.
    rect.top += Layout->height;
}

void IconBoxChild::EvPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(GetHandle(), &ps);
    const TRect client = GetClientRect();
    const int width = client.Width(), height = client.Height();
    // The pen the context came with is kept in old and selected back before EndPaint, so the
    // divider pen is not left selected.
    HGDIOBJ old = ::SelectObject(dc, Divider ? Divider->GetHandle() : ::GetStockObject(BLACK_PEN));
    ::MoveToEx(dc, 0, height, nullptr);
    ::LineTo(dc, width, height);
    ::MoveToEx(dc, 1, 0, nullptr);
    ::LineTo(dc, width - 2, 0);
    ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
    ::MoveToEx(dc, 1, 1, nullptr);
    ::LineTo(dc, width - 2, 1);
    ::SelectObject(dc, old);
    ::EndPaint(GetHandle(), &ps);
}

LRESULT IconBoxChild::EvCommand(UINT id, HWND control, UINT notifyCode)
{
    if (!control && notifyCode != BitButtonPointerOver && notifyCode != BitButtonClicked)
        return TWindow::EvCommand(id, control, notifyCode);
    if (notifyCode == BitButtonPointerOver) {
        char hint[kMaxHint + 1] = {};
        // The command id doubles as the id of its hint string. LoadString gives 0 when there is no
        // such string, and the status text then stays as it was.
        if (::LoadString(GetModule()->GetHandle(), id, hint, sizeof hint) > 0)
            ShowStatusText(Parent, hint);
        return 0;
    }
    // A click runs the command in the frame.
    if (Parent)
        Parent->SendMessage(WM_COMMAND, id, 1);
    return 0;
}

void IconBoxChild::EvMouseMove(UINT, const TPoint&) { ShowStatusText(Parent, nullptr); }
