// The block palette: a frame window docked at the left of the main window's client area
// or floating above it, holding a tab per PowerBlock group over a list of the group's
// blocks. It is built on the designer's thin window layer (VZWnd), not on the window
// framework. What the tabs and items are is decided by the palette window (PaletteMDI),
// which fills the tab window through the VZWM_xxx messages.
#pragma once

#include "vzcommon/vzbitmap.h"
#include "vzcommon/vzstring.h"
#include "vzcommon/vzwnd.h"

#include <windows.h>

class VZDragWnd;
class VZInnerWnd;

// The palette's window classes (served by the VZWnd window procedure, double clicks, the
// light-grey background), registered once per run: a class registered before is reused.
void RegisterPaletteWindowClass(HINSTANCE instance, const char* name, LPCSTR cursor);
class VZInTabWnd;
class VZMainFrame;

class VZPaletteManager {
public:
    explicit VZPaletteManager(VZMainFrame* pOwner);
    virtual ~VZPaletteManager();
    VZPaletteManager(const VZPaletteManager&) = delete;
    VZPaletteManager& operator=(const VZPaletteManager&) = delete;

    // A new, not yet created inner window for the palette frame.
    virtual VZInnerWnd* CreateInnerWnd();

    // Creates the frame window and shows the inner window in it; the palette must be closed.
    void CreatePalette();
    // Destroys the inner window and then the frame; refreshes the command state.
    void DestroyPalette();
    void ClosePalette() { DestroyPalette(); }
    // Re-lays the docked palette and the MDI client for the main window's client size.
    void OnOwnerResized(int cx, int cy);
    // The frame window was resized to this client size.
    void OnPaletteSized(int cx, int cy);
    // The modal loop that moves the frame window with the pointer, docking or floating it.
    void TrackPaletteDrag();
    // Ends a running move loop without moving (the program lost activation).
    void CancelTrack();
    // The floating frame was moved by the window manager (its own caption): the position
    // is kept, and a frame whose left third passed the MDI client's left edge docks.
    void OnPaletteMoved();
    void DockAfterMove();
    void ToggleDocked();
    // The frame window is made anew in the current shape; the inner window moves over.
    void RecreatePalette();

    bool IsOpen() const { return m_pPalette != nullptr; }
    bool IsFloating() const { return m_bFloating != 0; }
    bool IsDragging() const { return m_bDragging != 0; }
    VZDragWnd* GetPaletteWnd() const { return m_pPalette; }
    VZInnerWnd* GetInnerWnd() const { return m_pInnerWnd; }
    // The inner window as the tab window, or null while the palette is closed.
    VZInTabWnd* GetTabWnd() const;
    SIZE GetDockedSize() const { return SIZE{m_nDockedWidth, m_nDockedHeight}; }
    SIZE GetFloatingSize() const { return SIZE{m_nFloatingWidth, m_nFloatingHeight}; }
    POINT GetFloatingPos() const { return POINT{m_nFloatingX, m_nFloatingY}; }

private:
    void DestroyWindows();
    HWND MDIClient() const;
    // The MDI client's window rectangle in the main window's client coordinates.
    RECT MDIClientRect() const;
    void MoveMDIClient(const RECT& r);
    void DrawFeedback(const RECT& r);
    // Ends the move loop: the outline goes, capture, update lock and device context are
    // given back.
    void EndTrack(bool drawn);

    VZMainFrame* m_pOwner;
    VZDragWnd* m_pPalette = nullptr;
    VZInnerWnd* m_pInnerWnd = nullptr;
    CString* m_pClassName = nullptr;
    int m_bDragging = 0;
    VZDC* m_pDragDC = nullptr;
    RECT m_rcFeedback{0, 0, 0, 0};
    int m_bFirstFeedback = 0;
    int m_nGrabX = 0;
    int m_nGrabY = 0;
    int m_bFloating = 0;
    int m_bWillFloat = 0;
    int m_nFloatingX = 300;
    int m_nFloatingY = 300;
    int m_nDockedX = 0;
    int m_nDockedY = 0;
    int m_nFloatingWidth = 526;
    int m_nFloatingHeight = 244;
    int m_nDockedWidth = 213;
    int m_nDockedHeight = 200;
    bool m_bLocked = false;
    int m_bCancelTrack = 0;
    int m_nOwnMoves = 0; // moves and creations of the frame made here
};

class VZTabPaletteMgr : public VZPaletteManager {
public:
    using VZPaletteManager::VZPaletteManager;
    VZInnerWnd* CreateInnerWnd() override;
};

// The palette's frame window, titled "Block palette".
class VZDragWnd : public VZWnd {
public:
    explicit VZDragWnd(VZPaletteManager* pManager) : m_pManager(pManager) {}
    ~VZDragWnd() override;

    BOOL Create(LPCSTR pszTitle, int x, int y, int cx, int cy, HWND hwndOwner, BOOL bFloating);
    // The client rectangle less the docked frame's drawn edges.
    void GetInnerRect(LPRECT lpRect) const;

    void OnClose() override;
    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    LRESULT OnNcHitTest(int x, int y) override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnCaptureChanged(HWND hwndNew) override;
    void OnMove(int x, int y) override;
    LRESULT OnAppMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Posted to itself when a move by the window manager asks for docking.
    static constexpr UINT DockMessage = WM_APP + 1;
    VZPaletteManager* m_pManager;
};

class VZInnerWnd : public VZWnd {
public:
    BOOL Create(int left, int top, int right, int bottom, VZWnd* pParent);
    BOOL DestroyWindow() override;

    static CString m_strClassName;
};

// One list entry, made on the stack by the sender of VZWM_ADDITEM.
class VZPalettePBItem {
public:
    VZPalettePBItem(const char* pszName, int nImage, LPARAM data) : m_strName(pszName), m_nImage(nImage), m_data(data) {}
    virtual ~VZPalettePBItem() = default;

    CString m_strName;
    int m_nImage;
    LPARAM m_data; // the PowerBlockIcon
};

// The tab window: the group tabs and the list of the chosen group's blocks.
class VZInTabWnd : public VZInnerWnd, public VZGDIRez {
public:
    static constexpr UINT TabCtrlId = 999;
    static constexpr UINT ListCtrlId = 997;

    ~VZInTabWnd() override;

    BOOL DestroyWindow() override;
    void OnClose() override;
    LRESULT OnCreate(LPCREATESTRUCT pCreate) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnMouseMove(UINT nFlags, int x, int y) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnBeginDrag(NMLISTVIEW* pNotify) override;
    void OnTabSelChange() override;
    void OnAddItem(LPARAM lParam) override;
    void OnClearItems() override;
    void OnAddTab(WPARAM wParam, LPARAM lParam) override;
    void OnSelectTab(WPARAM wParam) override;
    void OnClearAll() override;
    void OnCaptureChanged(HWND hwndNew) override;

    // Around a rebuild of ZoomedBlockIconList: the list shows the master icons meanwhile.
    void BeginIconUpdate();
    void EndIconUpdate();
    int GetCurSel() const;
    // An icon drag started here ends (the page editor cancelled the drag).
    void CancelIconDrag() { m_bDragging = 0; }

    VZTabCtrl* GetTabCtrl() const { return m_pTabCtrl; }
    VZListCtrl* GetListCtrl() const { return m_pListCtrl; }
    bool IsDragging() const { return m_bDragging != 0; }
    bool ShowsPlaceholder() const { return m_bPlaceholder != 0; }

private:
    void LayoutList();

    VZTabCtrl* m_pTabCtrl = nullptr;
    VZListCtrl* m_pListCtrl = nullptr;
    int m_nItemCount = 0;
    int m_nTabCount = 0;
    int m_bDragging = 0;
    int m_bPlaceholder = 0;
    HFONT m_hTabFont = nullptr;
};
