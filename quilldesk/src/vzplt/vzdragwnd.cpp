// The block palette's frame window and the inner window it shows.
#include "vzplt/vzpalette.h"

#include "vzcommon/vzassert.h"

// Shared by the inner windows; it stays empty until the first Create, which takes that as the sign
// that the class is not registered yet.
CString VZInnerWnd::m_strClassName;

// May be called repeatedly with the same name: a class that already exists is left as it is, since
// a second registration would fail and trip the assertion below.
void RegisterPaletteWindowClass(HINSTANCE instance, const char* name, LPCSTR cursor)
{
    WNDCLASS existing{};
    if (::GetClassInfo(instance, name, &existing))
        return;
    WNDCLASS wc{};
    // Without this style Windows sends no double-click messages, and double-clicking the palette
    // frame could not dock or undock it.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = VZWndProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursor(nullptr, cursor);
    // A stock brush belongs to the system, so nobody has to delete it.
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = name;
    ATOM a = ::RegisterClass(&wc);
    VZASSERT(a != 0);
}

namespace {
constexpr int kRightGrip = 5; // the pixels at the right edge that size the frame
} // namespace

VZDragWnd::~VZDragWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

// The window class must be registered beforehand; nothing here does it. A floating palette is a
// popup owned by hwndOwner and placed in screen coordinates, a docked one is a child placed in the
// client coordinates of hwndOwner.
BOOL VZDragWnd::Create(LPCSTR pszTitle, int x, int y, int cx, int cy, HWND hwndOwner, BOOL bFloating)
{
    if (bFloating)
        return CreateEx(WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW, "Palette Class", pszTitle,
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_CLIPSIBLINGS |
                            WS_CLIPCHILDREN,
                        x, y, cx, cy, hwndOwner, nullptr);
    return CreateEx(0, "Palette Class", pszTitle, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y, cx,
                    cy, hwndOwner, nullptr);
}

// Leaves 6 pixels on each side, 5 more at the right and then the system's edge width. A client
// area of 200 by 300 with edges of 2 gives left 8, top 8, right 187, bottom 292.
void VZDragWnd::GetInnerRect(LPRECT lpRect) const
{
    GetClientRect(lpRect);
    ::InflateRect(lpRect, -6, -6);
    lpRect->right -= 5;
    ::InflateRect(lpRect, -::GetSystemMetrics(SM_CXEDGE), -::GetSystemMetrics(SM_CYEDGE));
}

void VZDragWnd::OnClose()
{
    // The window and this object are gone afterwards.
    m_pManager->DestroyPalette();
}

// Presses on the caption arrive here too, because the hit test reports the caption as client area.
void VZDragWnd::OnLButtonDown(UINT, int, int) { m_pManager->TrackPaletteDrag(); }

void VZDragWnd::OnLButtonDblClk(UINT, int, int) { m_pManager->ToggleDocked(); }

LRESULT VZDragWnd::OnNcHitTest(int x, int y)
{
    LRESULT hit = VZWnd::OnNcHitTest(x, y);
    // Keeps Windows from starting its own caption move, so that the manager's drag tracking gets
    // the button press instead.
    if (hit == HTCAPTION)
        return HTCLIENT;
    if (hit == HTCLIENT) {
        RECT r;
        GetWindowRect(&r);
        // The point and the rectangle are both in screen coordinates. With the right edge at 300,
        // x from 295 on counts as the sizing border, even where the window has no thick frame.
        if (x >= r.right - kRightGrip)
            return HTRIGHT;
    }
    return hit;
}

void VZDragWnd::OnPaint()
{
    VZPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    RECT edge = r;
    edge.right += 2;
    ::DrawEdge(dc.m_hDC, &edge, EDGE_RAISED, BF_RIGHT);
    edge = r;
    edge.right -= 3;
    ::DrawEdge(dc.m_hDC, &edge, EDGE_SUNKEN, BF_TOP | BF_RIGHT | BF_BOTTOM);
}

void VZDragWnd::OnSize(UINT, int cx, int cy) { m_pManager->OnPaletteSized(cx, cy); }

void VZDragWnd::OnMove(int, int) { m_pManager->OnPaletteMoved(); }

LRESULT VZDragWnd::OnAppMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == DockMessage) {
        // The window and this object are gone afterwards.
        m_pManager->DockAfterMove();
        return 0;
    }
    return VZWnd::OnAppMessage(msg, wParam, lParam);
}

void VZDragWnd::OnCaptureChanged(HWND)
{
    // Capture also changes when no drag is running, so only a running one is cancelled.
    if (m_pManager->IsDragging())
        m_pManager->CancelTrack();
}

// The arguments are the four edges, not a size: left 8 and right 187 make a window 179 wide. The
// parent must already have a window, as the instance handle is read from it.
BOOL VZInnerWnd::Create(int left, int top, int right, int bottom, VZWnd* pParent)
{
    VZASSERT(pParent && ::IsWindow(pParent->m_hWnd));
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtr(pParent->m_hWnd, GWLP_HINSTANCE));
    if (m_strClassName.IsEmpty()) {
        m_strClassName = "VZInnerWnd Class";
        RegisterPaletteWindowClass(instance, m_strClassName, IDC_ARROW);
    }
    return CreateEx(0, m_strClassName, "InnerWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, left,
                    top, right - left, bottom - top, pParent->m_hWnd, nullptr);
}

// When the parent has already destroyed the window, only the handle is forgotten and the result is
// FALSE; the same holds for a second call.
BOOL VZInnerWnd::DestroyWindow()
{
    BOOL result = ::IsWindow(m_hWnd) ? ::DestroyWindow(m_hWnd) : FALSE;
    m_hWnd = nullptr;
    return result;
}
