// The main-window object: block image drags across windows and full screen.
#include "vzplt/vzmainframe.h"

#include "canvas/objectchild.h"
#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"
#include "vzcommon/vzimagelist.h"
#include "vzplt/vzpalette.h"
#include "vzui/vzcommand.h"

#include <cstring>

namespace {

// Set by the constructor and cleared by the destructor; the object is not owned through it.
VZMainFrame* g_frameWindow = nullptr;

bool IsPaneWindow(HWND hwnd)
{
    // Room for 19 characters: the name compared has 13, and a longer class name is cut but still
    // cannot match.
    char name[20] = "";
    ::GetClassName(hwnd, name, sizeof name);
    return std::strcmp(name, "UIOBJECTCHILD") == 0;
}

} // namespace

VZMainFrame::VZMainFrame() { g_frameWindow = this; }

VZMainFrame::~VZMainFrame()
{
    if (m_bImageDrag)
        ImageList_EndDrag();
    // The window belongs to the frame, so the handle is let go before the base class destructor
    // runs.
    m_hWnd = nullptr;
    // A newer object that has taken the place meanwhile stays published.
    if (g_frameWindow == this)
        g_frameWindow = nullptr;
}

VZMainFrame* VZMainFrame::GetFrameWindow() { return g_frameWindow; }

VZInTabWnd* VZMainFrame::GetTabWnd() const { return m_pPaletteManager ? m_pPaletteManager->GetTabWnd() : nullptr; }

bool VZMainFrame::IsPaletteShown() const { return m_pPaletteManager && m_pPaletteManager->IsOpen(); }

// Fixes the drop target at the start: later moves and the drop accept only panes whose parent is
// the MDI child chosen here.
void VZMainFrame::BeginDrag(HIMAGELIST hImageList, int x, int y, LPARAM payload, const POINT* pHotSpot, int mode)
{
    m_nDragMode = mode;
    m_dragPayload = payload;
    m_nLastX = x;
    m_nLastY = y;
    // The topmost MDI child: the active one.
    m_hWndDrop = m_hWndMDIClient
                     ? reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0))
                     : nullptr;
    // Without an active child the first one in the stacking order is taken.
    if (!m_hWndDrop && m_hWndMDIClient)
        m_hWndDrop = ::GetWindow(m_hWndMDIClient, GW_CHILD);
    ImageList_BeginDrag(hImageList, 0, pHotSpot ? pHotSpot->x : 0, pHotSpot ? pHotSpot->y : 0);
    // Locking onto the desktop window makes the drag points screen points and lets the image cross
    // window borders.
    ImageList_DragEnter(::GetDesktopWindow(), x, y);
    m_bImageDrag = true;
}

void VZMainFrame::DragMove(UINT, int x, int y, ObjectChild* pSourcePane)
{
    POINT hotSpot{0, 0};
    HIMAGELIST dragImage = ImageList_GetDragImage(nullptr, &hotSpot);
    int w = 0, h = 0;
    if (dragImage)
        ImageList_GetIconSize(dragImage, &w, &h);
    int iw = 0;
    if (ZoomedBlockIconList)
        iw = ZoomedBlockIconList->GetCellSize().cx;
    // The drag image can be wider than the icon centred in it. With an image 96 wide and an icon
    // of 32 this is 48 - 16 = 32; at x = 500 and a hot spot of 40 the icon's left edge is then
    // 492.
    const int c = w / 2 - iw / 2;
    POINT p{x + c - hotSpot.x, y - hotSpot.y};

    HWND under = ::WindowFromPoint(p);
    HWND parent = under ? ::GetParent(under) : nullptr;
    // Only a pane directly inside the drop window counts. It gets the point by address and in its
    // own coordinates, so a change it makes there carries over to the image and the remembered
    // position.
    if (under && parent && parent == m_hWndDrop && IsPaneWindow(under)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        ::ScreenToClient(under, &p);
        ::SendMessage(under, ObjectChild::BlockDragOverMessage, 0, reinterpret_cast<LPARAM>(&p));
        ::ClientToScreen(under, &p);
    } else if (pSourcePane && m_hWndDrop) {
        ::ScreenToClient(m_hWndDrop, &p);
        // Outside the panes, a drag that started in a page may scroll it, which is worked out in
        // the drop window's coordinates.
        pSourcePane->AutoScrollDuringDrag(p);
        ::ClientToScreen(m_hWndDrop, &p);
    } else if (!pSourcePane) {
        ::SetCursor(::LoadCursor(nullptr, IDC_NO));
    }
    // EndDrag hands over this point, the icon's corner, and not the place where the button came
    // up.
    m_nLastX = p.x;
    m_nLastY = p.y;
    // Undoes the shift made above: 492 + 40 - 32 is 500 again when nobody changed the point.
    ImageList_DragMove(p.x + hotSpot.x - c, p.y + hotSpot.y);
}

void VZMainFrame::EndDrag(int x, int y, BOOL bBeepOnly)
{
    POINT hotSpot{0, 0};
    // The hot spot has to be read before the drag ends, as there is no drag image to ask
    // afterwards.
    ImageList_GetDragImage(nullptr, &hotSpot);
    ImageList_EndDrag();
    m_bImageDrag = false;
    POINT p{x - hotSpot.x, y - hotSpot.y};
    HWND under = ::WindowFromPoint(p);
    HWND parent = under ? ::GetParent(under) : nullptr;
    if (under && parent && parent == m_hWndDrop) {
        if (IsPaneWindow(under)) {
            // Screen points are signed: a screen left of or above the first one.
            LPARAM packed = MAKELPARAM(static_cast<WORD>(static_cast<short>(m_nLastX)),
                                       static_cast<WORD>(static_cast<short>(m_nLastY)));
            ::SendMessage(under, ObjectChild::BlockDropMessage, static_cast<WPARAM>(m_dragPayload), packed);
        } else {
            ::MessageBeep(MB_OK);
        }
    } else if (bBeepOnly) {
        ::MessageBeep(MB_OK);
    } else {
        // A page's own drag that ends outside the drop window is reported as a fault; a drag from
        // the palette only beeps.
        VZArgList message(52);
        GetFaultHandler()->Report(0x20000, 1, 0, 0, message, nullptr, 0, __FILE__, __LINE__);
    }
    m_dragPayload = 0;
}

// Can be called with no drag running. The pane under the pointer is not told, and the payload is
// forgotten so that nothing is dropped.
void VZMainFrame::CancelDrag()
{
    if (m_bImageDrag)
        ImageList_EndDrag();
    m_bImageDrag = false;
    m_dragPayload = 0;
}

void VZMainFrame::ToggleFullScreen()
{
    WINDOWPLACEMENT placement{};
    if (m_bFullScreen) {
        placement = m_wpSaved;
        m_bFullScreen = 0;
    } else {
        m_wpSaved = WINDOWPLACEMENT{};
        // The length must be filled in, or Windows refuses the structure.
        m_wpSaved.length = sizeof m_wpSaved;
        ::GetWindowPlacement(m_hWnd, &m_wpSaved);
        if (m_wpSaved.ptMinPosition.x == -1)
            m_wpSaved.ptMinPosition.x = 0;
        if (m_wpSaved.ptMaxPosition.x == -1)
            m_wpSaved.ptMaxPosition.x = 0;
        ::GetWindowRect(::GetDesktopWindow(), &m_rcFullScreen);
        ::AdjustWindowRectEx(&m_rcFullScreen, static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)), TRUE,
                             static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)));
        m_rcFullScreen.bottom += ::GetSystemMetrics(SM_CYMENU);
        placement = m_wpSaved;
        // The normal rectangle applies only to a window that is neither maximized nor minimized.
        // The saved copy keeps the old show state, so a maximized window comes back maximized.
        placement.showCmd = SW_SHOWNORMAL;
        placement.rcNormalPosition = m_rcFullScreen;
        m_bFullScreen = 1;
    }
    // Comes after the flag has changed, so that a command asking IsFullScreen sees the new state.
    VZRefreshCommands();
    ::LockWindowUpdate(m_hWnd);
    // The MDI client is kept from redrawing while the frame changes size; the matching call below
    // must follow, or the pages stay unpainted.
    if (m_hWndMDIClient)
        ::SendMessage(m_hWndMDIClient, WM_SETREDRAW, FALSE, 0);
    ::SetWindowPlacement(m_hWnd, &placement);
    ::LockWindowUpdate(nullptr);
    if (m_hWndMDIClient)
        ::SendMessage(m_hWndMDIClient, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(nullptr, nullptr, TRUE);
}
