// The block palette's tab window: a tab per group over a list of the group's blocks, and
// the start of an icon drag out of the list.
#include "vzplt/vzmainframe.h"
#include "vzplt/vzpalette.h"

#include "vzcommon/vzassert.h"
#include "vzcommon/vzimagelist.h"
#include "vzui/uimessages.h"

namespace {

// Null until the main-window object exists and has a handle; callers must test for it.
HWND MainFrameWindow()
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    return frame ? frame->m_hWnd : nullptr;
}

// Lets a list that was not made yet be passed on as a null image list.
HIMAGELIST ListOf(VZImageListEx* list) { return list ? list->m_hImageList : nullptr; }

} // namespace

VZInTabWnd::~VZInTabWnd() { DestroyWindow(); }

namespace {

// A control goes with its window; one its parent took along is only forgotten.
template <class Control> void DestroyControl(Control*& control)
{
    // The pointer is taken by reference, so the caller's member ends up null and a repeated call
    // does nothing.
    if (!control)
        return;
    if (::IsWindow(control->m_hWnd))
        control->DestroyWindow();
    control->m_hWnd = nullptr;
    delete control;
    control = nullptr;
}

} // namespace

// The list goes first because it is a child of the tab control. The font goes after the tab
// control that draws with it, and the window itself last.
BOOL VZInTabWnd::DestroyWindow()
{
    DestroyControl(m_pListCtrl);
    DestroyControl(m_pTabCtrl);
    if (m_hTabFont) {
        ::DeleteObject(m_hTabFont);
        m_hTabFont = nullptr;
    }
    return VZInnerWnd::DestroyWindow();
}

// Closing is answered with a beep and the window stays; it goes only through DestroyWindow or
// together with its parent.
void VZInTabWnd::OnClose() { ::MessageBeep(MB_OK); }

LRESULT VZInTabWnd::OnCreate(LPCREATESTRUCT)
{
    RECT client;
    GetClientRect(&client);
    // A margin of 2 pixels on each side; OnSize keeps it by taking 4 off the width and height.
    RECT tabs{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    m_pTabCtrl = new VZTabCtrl();
    if (m_pTabCtrl->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, tabs, this, TabCtrlId)) {
        // The control uses this font without owning it, so the handle is kept in a member and
        // deleted after the control is gone.
        m_hTabFont = ::CreateFont(-8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
        ::SendMessage(m_pTabCtrl->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hTabFont), FALSE);
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>("Loading...");
        m_pTabCtrl->InsertItem(0, &item);
        m_bPlaceholder = 1;

        // The list is a child of the tab control, so its rectangle starts at (0, 0) in that
        // control's client area.
        RECT list{0, 0, tabs.right - tabs.left, tabs.bottom - tabs.top};
        // With FALSE the call turns the control's rectangle into the display area below the tabs.
        // LayoutList makes the same two corrections afterwards, so both places must change
        // together.
        m_pTabCtrl->AdjustRect(FALSE, &list);
        list.left -= 1;
        list.top += 1;
        m_pListCtrl = new VZListCtrl();
        // The shared image list style keeps the list view from destroying the block images when it
        // goes, as they are also used outside it. Single selection means a drag concerns one
        // block.
        m_pListCtrl->CreateControl(WS_EX_CLIENTEDGE, WC_LISTVIEW, "ListView",
                                   WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_SINGLESEL | LVS_SHAREIMAGELISTS |
                                       LVS_AUTOARRANGE,
                                   list.left, list.top, list.right - list.left, list.bottom - list.top,
                                   m_pTabCtrl->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ListCtrlId)));
        VZASSERT(ZoomedBlockIconList != 0);
        m_pListCtrl->SetImageList(ListOf(ZoomedBlockIconList), LVSIL_NORMAL);
    }
    // Zero lets the creation go on even when the tab control could not be made; the other methods
    // therefore test the control pointers.
    return 0;
}

// Fits the list into the tab control's display area. Only the size changes, so the position set at
// creation stays.
void VZInTabWnd::LayoutList()
{
    if (!m_pTabCtrl || !m_pListCtrl || !m_pListCtrl->m_hWnd)
        return;
    RECT r;
    m_pTabCtrl->GetClientRect(&r);
    m_pTabCtrl->AdjustRect(FALSE, &r);
    r.left -= 1;
    r.top += 1;
    ::SetWindowPos(m_pListCtrl->m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void VZInTabWnd::OnSize(UINT, int cx, int cy)
{
    if (!m_pTabCtrl || !m_pTabCtrl->m_hWnd)
        return;
    ::SetWindowPos(m_pTabCtrl->m_hWnd, nullptr, 0, 0, cx - 4, cy - 4, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The tab control must have its new size first, since the list is measured from it. A client
    // width of 200 gives a tab control 196 wide.
    LayoutList();
}

// The first argument is the tab's text, the second the group it stands for. The control copies the
// text, so the string need only last for this call.
void VZInTabWnd::OnAddTab(WPARAM wParam, LPARAM lParam)
{
    if (!m_pTabCtrl)
        return;
    if (m_bPlaceholder) {
        ::SendMessage(m_pTabCtrl->m_hWnd, TCM_DELETEALLITEMS, 0, 0);
        m_bPlaceholder = 0;
    }
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = reinterpret_cast<LPSTR>(wParam);
    // Read back by OnTabSelChange, which passes it to the main frame as the chosen group.
    item.lParam = lParam;
    m_pTabCtrl->InsertItem(m_nTabCount, &item);
    ++m_nTabCount;
}

// Changes the selected tab only. The control sends no notification for this, so a caller that
// wants the group's blocks listed has to call OnTabSelChange as well.
void VZInTabWnd::OnSelectTab(WPARAM wParam)
{
    if (m_pTabCtrl)
        ::SendMessage(m_pTabCtrl->m_hWnd, TCM_SETCURSEL, wParam, 0);
}

void VZInTabWnd::OnClearAll()
{
    if (m_pListCtrl)
        ::SendMessage(m_pListCtrl->m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    if (m_pTabCtrl) {
        ::SendMessage(m_pTabCtrl->m_hWnd, TCM_DELETEALLITEMS, 0, 0);
        // Tabs added after this follow the ones the count remembers, so they append.
        m_bPlaceholder = 0;
    }
}

// The argument points to the caller's item, which is used only during the call: the list view
// copies the text, while the image index and the data value are stored as numbers.
void VZInTabWnd::OnAddItem(LPARAM lParam)
{
    auto* pItem = reinterpret_cast<VZPalettePBItem*>(lParam);
    if (!m_pListCtrl || !pItem)
        return;
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = m_nItemCount;
    item.pszText = const_cast<LPSTR>(static_cast<const char*>(pItem->m_strName));
    item.iImage = pItem->m_nImage;
    // This is the icon pointer that OnBeginDrag reads back as the drag's payload, so the icon must
    // outlive its list entry.
    item.lParam = pItem->m_data;
    ::SendMessage(m_pListCtrl->m_hWnd, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    ++m_nItemCount;
}

// Empties the list but leaves the tabs and their selection, as needed when another group's blocks
// are to be shown.
void VZInTabWnd::OnClearItems()
{
    if (m_pListCtrl)
        ::SendMessage(m_pListCtrl->m_hWnd, LVM_DELETEALLITEMS, 0, 0);
}

// Looks up the value stored with the selected tab and reports it to the main frame. With no tab
// selected, or no main frame, nothing is sent.
void VZInTabWnd::OnTabSelChange()
{
    int index = GetCurSel();
    if (index < 0 || !m_pTabCtrl)
        return;
    TCITEM item{};
    item.mask = TCIF_PARAM;
    if (!::SendMessage(m_pTabCtrl->m_hWnd, TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
        return;
    if (HWND frame = MainFrameWindow())
        ::SendMessage(frame, GroupIconChosenMessage, 0, item.lParam);
}

// Gives -1 both when there is no tab control and when no tab is selected.
int VZInTabWnd::GetCurSel() const
{
    return m_pTabCtrl ? static_cast<int>(::SendMessage(m_pTabCtrl->m_hWnd, TCM_GETCURSEL, 0, 0)) : -1;
}

// Stops painting and puts the list on the unzoomed images, so the zoomed image list is not in use
// by it until EndIconUpdate. Each call needs that counterpart, or the window stays unpainted.
void VZInTabWnd::BeginIconUpdate()
{
    ::SendMessage(m_hWnd, WM_SETREDRAW, FALSE, 0);
    if (m_pListCtrl)
        m_pListCtrl->SetImageList(ListOf(BlockIconList), LVSIL_NORMAL);
}

// The zoomed list is read anew from the global, so a replaced one is picked up. Switching drawing
// back on repaints nothing by itself, hence the invalidation at the end.
void VZInTabWnd::EndIconUpdate()
{
    if (m_pListCtrl)
        m_pListCtrl->SetImageList(ListOf(ZoomedBlockIconList), LVSIL_NORMAL);
    ::SendMessage(m_hWnd, WM_SETREDRAW, TRUE, 0);
    if (m_pListCtrl)
        m_pListCtrl->Invalidate(TRUE);
}

void VZInTabWnd::OnBeginDrag(NMLISTVIEW* pNotify)
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    if (!pNotify || !m_pListCtrl || !frame)
        return;
    // A drag whose end this window never heard (its capture was taken) is over.
    if (m_bDragging) {
        m_bDragging = 0;
        frame->CancelDrag();
    }
    ::SendMessage(frame->m_hWnd, QueryActiveCanvasMessage, 0, 0);
    // Ends an image drag that may still be running, since only one can exist at a time.
    ImageList_EndDrag();
    POINT imageTopLeft{0, 0};
    auto image = reinterpret_cast<HIMAGELIST>(::SendMessage(m_pListCtrl->m_hWnd, LVM_CREATEDRAGIMAGE,
                                                            static_cast<WPARAM>(pNotify->iItem),
                                                            reinterpret_cast<LPARAM>(&imageTopLeft)));
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = pNotify->iItem;
    ::SendMessage(m_pListCtrl->m_hWnd, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    // A drag needs both a picture and an icon to deliver. The drag image belongs to the caller, so
    // it has to be destroyed on this way out too.
    if (!image || !item.lParam) {
        if (image)
            ImageList_Destroy(image);
        return;
    }
    m_bDragging = 1;
    ::SetCapture(m_hWnd);
    // The place inside the image where it was grabbed: a press at (50, 40) on an image whose
    // corner is at (30, 20) gives (20, 20).
    POINT hotSpot{pNotify->ptAction.x - imageTopLeft.x, pNotify->ptAction.y - imageTopLeft.y};
    POINT start = pNotify->ptAction;
    ::ClientToScreen(m_pListCtrl->m_hWnd, &start);
    frame->BeginDrag(image, start.x, start.y, item.lParam, &hotSpot, 1);
    // The drag works on its own copy of the image, so this one can go at once.
    ImageList_Destroy(image);
}

// While dragging, the capture brings moves here from outside the window as well, so the points are
// turned into screen points. The null pane tells DragMove that no page is the source.
void VZInTabWnd::OnMouseMove(UINT nFlags, int x, int y)
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    if (m_bDragging && frame) {
        POINT p{x, y};
        ClientToScreen(&p);
        frame->DragMove(nFlags, p.x, p.y, nullptr);
        return;
    }
    VZInnerWnd::OnMouseMove(nFlags, x, y);
}

void VZInTabWnd::OnLButtonUp(UINT nFlags, int x, int y)
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    if (m_bDragging && frame) {
        // Cleared first: giving back the capture is no loss of it.
        m_bDragging = 0;
        ::ReleaseCapture();
        POINT p{x, y};
        ClientToScreen(&p);
        // TRUE makes a drop outside the page beep; without it the miss would be reported as a
        // fault.
        frame->EndDrag(p.x, p.y, TRUE);
        return;
    }
    VZInnerWnd::OnLButtonUp(nFlags, x, y);
}

// Reached with the flag still set only when the capture was lost before the button came up; the
// drag is then dropped without a delivery.
void VZInTabWnd::OnCaptureChanged(HWND hwndNew)
{
    if (m_bDragging) {
        m_bDragging = 0;
        if (VZMainFrame* frame = VZMainFrame::GetFrameWindow())
            frame->CancelDrag();
    }
    VZInnerWnd::OnCaptureChanged(hwndNew);
}
