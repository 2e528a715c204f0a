// Window objects of the palette layer: connection of a native window to its object on
// its first message, dispatch to the virtual handlers, and the window operations.
#include "vzcommon/vzwnd.h"

#include "vzcommon/vzassert.h"
#include "vzcommon/vzbitmap.h"

#include <algorithm>
#include <vector>

// Keeps a table from native window handles to VZWnd objects and routes messages through it.
// CreateEx leaves the object in m_pNextWndToConnect; the window's first message reaches VZWndProc
// while CreateWindowEx still runs, and there the object gets its handle and table entry. From then
// on Dispatch turns messages into virtual calls until WM_NCDESTROY removes the entry. System
// controls made by CreateControl stay outside the table, so just the operations that use m_hWnd
// work for them. The table and the pending pointer are shared without a lock, so windows must be
// created and served on one thread.
VZWnd* VZWndImpl::m_pNextWndToConnect = nullptr;
VZWnd* VZWndImpl::m_pDesktopWindow = nullptr;
HINSTANCE VZWndImpl::m_hWndModule = nullptr;

namespace {

// Two parallel arrays, as long as the windows that are connected at one time.
struct HandleTable {
    // The handle at index i belongs to the object at index i in windows, so both vectors must grow
    // and shrink together.
    std::vector<HWND> handles;
    std::vector<VZWnd*> windows;
};

HandleTable& Table()
{
    // Built at the first call, so the table is ready whichever static object asks for it first.
    static HandleTable table;
    return table;
}

} // namespace

// Searches linearly and answers null for a handle that was not connected, which VZWndProc takes as
// the sign of a new window.
VZWnd* VZWndImpl::Lookup(HWND hWnd)
{
    HandleTable& t = Table();
    for (std::size_t i = 0; i < t.handles.size(); ++i)
        if (t.handles[i] == hWnd)
            return t.windows[i];
    return nullptr;
}

// Does not look for an existing entry: VZWndProc calls it after Lookup has failed, which keeps
// handles unique.
void VZWndImpl::Connect(HWND hWnd, VZWnd* pWnd)
{
    Table().handles.push_back(hWnd);
    Table().windows.push_back(pWnd);
}

void VZWndImpl::Disconnect(HWND hWnd)
{
    HandleTable& t = Table();
    for (std::size_t i = 0; i < t.handles.size(); ++i)
        if (t.handles[i] == hWnd) {
            // Both erases use the same index, so later pairs move down together: removing index 1
            // of three leaves the former index 2 at 1 in both vectors. An unknown handle changes
            // nothing.
            t.handles.erase(t.handles.begin() + static_cast<std::ptrdiff_t>(i));
            t.windows.erase(t.windows.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

int VZWndImpl::ConnectedCount() { return static_cast<int>(Table().handles.size()); }

LRESULT VZWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    VZWnd* pWnd = VZWndImpl::Lookup(hWnd);
    if (!pWnd) {
        // The first messages a new window receives connect it to the object being created.
        VZASSERT(msg == WM_NCCREATE || msg == WM_GETMINMAXINFO);
        pWnd = VZWndImpl::m_pNextWndToConnect;
        VZASSERT(pWnd != 0);
        pWnd->m_hWnd = hWnd;
        // Cleared before the message is dispatched, so that OnCreate may itself call CreateEx for
        // a child window without finding this object still pending.
        VZWndImpl::m_pNextWndToConnect = nullptr;
        VZWndImpl::Connect(hWnd, pWnd);
    }
    VZASSERT(pWnd != 0);
    VZASSERT(::IsWindow(pWnd->m_hWnd));
    return pWnd->Dispatch(msg, wParam, lParam);
}

LRESULT VZWnd::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The macros sign-extend each 16-bit half, so a low word of 0xFFFB gives x = -5. The values
    // are computed for every message but mean a position just where a case uses them.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const UINT keys = static_cast<UINT>(wParam);
    switch (msg) {
    case WM_CREATE: {
        LRESULT lR = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        VZASSERT(lR == 0);
        return lR;
    }
    case WM_SIZE:
        // Sizes are taken as unsigned words, unlike the positions above: a width of 40000 stays
        // 40000 instead of turning negative.
        OnSize(keys, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_NOTIFY: {
        // Child controls notify their parent, so these handlers run in the window that holds the
        // tab or list view. NMLISTVIEW begins with an NMHDR, which lets the code be read before
        // lParam is cast to the larger type. Other codes go to the default procedure.
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->code == TCN_SELCHANGE) {
            OnTabSelChange();
            return 0;
        }
        if (hdr && hdr->code == LVN_BEGINDRAG) {
            OnBeginDrag(reinterpret_cast<NMLISTVIEW*>(lParam));
            return 0;
        }
        break;
    }
    case WM_NCHITTEST:
        return OnNcHitTest(x, y);
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_MOVE:
        OnMove(x, y);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(keys, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(keys, x, y);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(keys, x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(keys, x, y);
        return 0;
    case VZWM_ADDITEM:
        OnAddItem(lParam);
        return 0;
    case VZWM_CLEARITEMS:
        OnClearItems();
        return 0;
    case VZWM_ADDTAB:
        OnAddTab(wParam, lParam);
        return 0;
    case VZWM_SELECTTAB:
        OnSelectTab(wParam);
        return 0;
    case VZWM_CLEARALL:
        OnClearAll();
        return 0;
    case WM_NCDESTROY: {
        // The handle is saved because m_hWnd is cleared before Disconnect needs it. The default
        // procedure runs first, while the object is still connected; afterwards the object may be
        // deleted, or used to create another window.
        HWND hWnd = m_hWnd;
        LRESULT lR = ::DefWindowProc(hWnd, msg, wParam, lParam);
        VZASSERT(lR == 0);
        m_hWnd = nullptr;
        VZWndImpl::Disconnect(hWnd);
        return lR;
    }
    default:
        // The palette's own VZWM messages lie below this range (WM_USER + 201 is 1225, WM_APP is
        // 32768), so each needs a case of its own above. One without a case would end in the
        // default procedure.
        if (msg >= WM_APP && msg <= 0xBFFF)
            return OnAppMessage(msg, wParam, lParam);
        break;
    }
    return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
}

VZWnd::VZWnd() : m_pImpl(new VZWndImpl(this)) {}

// The native window must be gone before its object: a message arriving later would find a dangling
// pointer in the table.
VZWnd::~VZWnd()
{
    VZASSERT(m_hWnd == 0);
    delete m_pImpl->m_pDC;
    delete m_pImpl;
}

void VZWnd::AssertValid() const { VZASSERT(m_pImpl != 0); }

BOOL VZWnd::DestroyWindow()
{
    VZASSERT(::IsWindow(m_hWnd));
    BOOL result = ::DestroyWindow(m_hWnd);
    // A connected window has cleared its handle on WM_NCDESTROY already; a control has not.
    m_hWnd = nullptr;
    return result;
}

void VZWnd::OnClose() { ::DefWindowProc(m_hWnd, WM_CLOSE, 0, 0); }
LRESULT VZWnd::OnCreate(LPCREATESTRUCT) { return 0; }

// The default mouse handlers pack the position again for the system. MAKELPARAM keeps the low 16
// bits of each value, so -5 becomes 0xFFFB and is read back as -5.
void VZWnd::OnLButtonDown(UINT nFlags, int x, int y)
{
    ::DefWindowProc(m_hWnd, WM_LBUTTONDOWN, nFlags, MAKELPARAM(x, y));
}
void VZWnd::OnLButtonDblClk(UINT nFlags, int x, int y)
{
    ::DefWindowProc(m_hWnd, WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(x, y));
}
void VZWnd::OnLButtonUp(UINT nFlags, int x, int y)
{
    ::DefWindowProc(m_hWnd, WM_LBUTTONUP, nFlags, MAKELPARAM(x, y));
}
void VZWnd::OnMouseMove(UINT nFlags, int x, int y)
{
    ::DefWindowProc(m_hWnd, WM_MOUSEMOVE, nFlags, MAKELPARAM(x, y));
}
LRESULT VZWnd::OnNcHitTest(int x, int y) { return ::DefWindowProc(m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)); }
void VZWnd::OnPaint() { ::DefWindowProc(m_hWnd, WM_PAINT, 0, 0); }
void VZWnd::OnSize(UINT nType, int cx, int cy) { ::DefWindowProc(m_hWnd, WM_SIZE, nType, MAKELPARAM(cx, cy)); }
LRESULT VZWnd::OnAppMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
}
void VZWnd::OnMove(int x, int y) { ::DefWindowProc(m_hWnd, WM_MOVE, 0, MAKELPARAM(x, y)); }
void VZWnd::OnCaptureChanged(HWND hwndNew)
{
    ::DefWindowProc(m_hWnd, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwndNew));
}

// Only the windows that handle these messages may receive them.
void VZWnd::OnBeginDrag(NMLISTVIEW*) { VZASSERT(0); }
void VZWnd::OnTabSelChange() { VZASSERT(0); }
void VZWnd::OnAddItem(LPARAM) { VZASSERT(0); }
void VZWnd::OnClearItems() { VZASSERT(0); }
void VZWnd::OnAddTab(WPARAM, LPARAM) { VZASSERT(0); }
void VZWnd::OnSelectTab(WPARAM) { VZASSERT(0); }
void VZWnd::OnClearAll() { VZASSERT(0); }

BOOL VZWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hwndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // There is one pending slot for all windows, so a creation may begin only after the previous
    // one has been connected or has failed.
    VZASSERT(m_pImpl->m_pNextWndToConnect == 0);
    VZASSERT(::IsWindow(hwndParent));
    VZWndImpl::m_pNextWndToConnect = this;
    // CreateControl reuses this module, so controls created later get the instance of the parent
    // seen here.
    VZWndImpl::m_hWndModule = reinterpret_cast<HINSTANCE>(::GetWindowLongPtr(hwndParent, GWLP_HINSTANCE));
    HWND hWnd = ::CreateWindowEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight,
                                 hwndParent, nIDorHMenu, VZWndImpl::m_hWndModule, lpParam);
    if (!hWnd) {
        // The class may be missing or the window refused its creation: nothing is connected.
        if (VZWndImpl::m_pNextWndToConnect == this)
            VZWndImpl::m_pNextWndToConnect = nullptr;
        m_hWnd = nullptr;
        return 0;
    }
    // The handle was stored by VZWndProc during the call, and OnCreate has already run. A
    // difference means that the class is not registered with VZWndProc.
    VZASSERT(hWnd == m_hWnd);
    return 1;
}

// The handle is stored from the return value, as no message of the control passes through
// VZWndProc. For the same reason WM_NCDESTROY does not clear it; DestroyWindow does, which the
// destructor's check relies on.
BOOL VZWnd::CreateControl(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x,
                          int y, int nWidth, int nHeight, HWND hwndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    m_hWnd = ::CreateWindowEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight, hwndParent,
                              nIDorHMenu, VZWndImpl::m_hWndModule, lpParam);
    return m_hWnd ? 1 : 0;
}

// Null for system controls and for the desktop object too, since neither is in the table.
VZWnd* VZWnd::FromHandle(HWND hWnd) { return VZWndImpl::Lookup(hWnd); }

VZWnd* VZWnd::GetDesktopWindow()
{
    if (!VZWndImpl::m_pDesktopWindow) {
        // Kept for the whole run; at exit the handle is dropped so the object may go.
        static struct DesktopHolder {
            VZWnd wnd;
            ~DesktopHolder() { wnd.m_hWnd = nullptr; }
        } holder;
        holder.wnd.m_hWnd = ::GetDesktopWindow();
        VZWndImpl::m_pDesktopWindow = &holder.wnd;
    }
    VZASSERT(::IsWindow(VZWndImpl::m_pDesktopWindow->m_hWnd));
    return VZWndImpl::m_pDesktopWindow;
}

void VZWnd::GetWindowRect(LPRECT lpRect) const
{
    VZASSERT(::IsWindow(m_hWnd));
    ::GetWindowRect(m_hWnd, lpRect);
}

void VZWnd::GetClientRect(LPRECT lpRect) const
{
    VZASSERT(::IsWindow(m_hWnd));
    ::GetClientRect(m_hWnd, lpRect);
}

void VZWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }

// A RECT stores left, top, right and bottom in sequence, so each corner can be converted in place
// as a POINT.
void VZWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void VZWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

void VZWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void VZWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void VZWnd::MoveWindow(const RECT* lpRect, BOOL bRepaint)
{
    // The edges become a size: (10, 20, 110, 70) moves the window to (10, 20) with width 100 and
    // height 50.
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL VZWnd::SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    VZASSERT(nFlags & 0x0004);
    return ::SetWindowPos(m_hWnd, hWndInsertAfter, x, y, cx, cy, nFlags);
}

VZWnd* VZWnd::SetParent(VZWnd* pWndNewParent)
{
    VZASSERT(::IsWindow(pWndNewParent->m_hWnd));
    // The answer is the former parent's object. Null can mean a failure, but also a former parent
    // that is not connected.
    return FromHandle(::SetParent(m_hWnd, pWndNewParent->m_hWnd));
}

BOOL VZWnd::LockWindowUpdate()
{
    VZASSERT(::IsWindow(m_hWnd));
    return ::LockWindowUpdate(m_hWnd);
}

// Windows lets one window at a time be locked, so the null handle unlocks it without naming it.
void VZWnd::UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }

void VZWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }

// Takes a context just obtained from the system and keeps its single wrapper in m_pImpl. A null
// context is reported and gives null, so callers of GetDC and GetDCEx must test the answer.
VZDC* VZWnd::WrapDC(HDC hDC)
{
    if (!hDC) {
        VZReportGdiFailure("device context");
        return nullptr;
    }
    VZASSERT(m_pImpl->m_pDC == 0);
    m_pImpl->m_pDC = new VZDC(hDC);
    return m_pImpl->m_pDC;
}

VZDC* VZWnd::GetDC()
{
    if (m_pImpl->m_pDC)
        return m_pImpl->m_pDC;
    return WrapDC(::GetDC(m_hWnd));
}

VZDC* VZWnd::GetDCEx(HRGN hrgnClip, DWORD flags)
{
    // While a context is out it is handed back as it is; hrgnClip and flags count only when a new
    // one is obtained.
    if (m_pImpl->m_pDC)
        return m_pImpl->m_pDC;
    return WrapDC(::GetDCEx(m_hWnd, hrgnClip, flags));
}

// No count of users is kept: the first release ends the wrapper for everyone who got it from GetDC
// or GetDCEx. Null is accepted, so a failed GetDC may be followed by a release.
int VZWnd::ReleaseDC(VZDC* pDC)
{
    if (!pDC)
        return 0;
    int result = ::ReleaseDC(m_hWnd, pDC->m_hDC);
    // Another wrapper passed in has its handle released but remains the caller's to delete.
    if (pDC == m_pImpl->m_pDC) {
        delete m_pImpl->m_pDC;
        m_pImpl->m_pDC = nullptr;
    }
    return result;
}

// Returns after the window has handled the message, so lParam may point to the caller's local
// data.
LRESULT VZWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    VZASSERT(::IsWindow(m_hWnd));
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

HIMAGELIST VZListCtrl::SetImageList(HIMAGELIST hImageList, int nImageListType)
{
    return reinterpret_cast<HIMAGELIST>(
        ::SendMessage(m_hWnd, LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(hImageList)));
}

int VZListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage)
{
    VZASSERT(::IsWindow(m_hWnd));
    // Zeroed so that iSubItem is 0, which an inserted item requires; the mask names the two fields
    // the control should read besides the index.
    LVITEM item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    // The control answers the index the item really got, which can differ from nItem in a sorted
    // list, or -1 on failure.
    return static_cast<int>(::SendMessage(m_hWnd, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL VZTabCtrl::Create(DWORD dwStyle, const RECT& rect, VZWnd* pParentWnd, UINT nID)
{
    ::InitCommonControls();
    // The common controls are initialised before this point because the tab class must be
    // registered when CreateControl names it.
    VZASSERT(::IsWindow(pParentWnd->m_hWnd));
    return CreateControl(0, WC_TABCONTROL, "Tab Ctrl", dwStyle, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, pParentWnd->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

// Works in place: TRUE turns a display area into the window rectangle needed around it, FALSE
// turns a window rectangle into its display area.
void VZTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect)
{
    ::SendMessage(m_hWnd, TCM_ADJUSTRECT, static_cast<WPARAM>(bLarger), reinterpret_cast<LPARAM>(lpRect));
}

int VZTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem)
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, TCM_INSERTITEM, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pTabCtrlItem)));
}
