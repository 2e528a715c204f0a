// The thin window layer of the block palette: one native window per object, its messages
// turned into calls of virtual handlers, and wrappers of device contexts, pattern brushes,
// list-view and tab controls. The other windows of the designer belong to the window
// framework; only the palette windows derive from VZWnd.
#pragma once

#include "vzcommon/vzobject.h"

#include <windows.h>

class VZBitmap;
class VZDC;
class VZWnd;

// Messages that the palette windows send themselves to fill their lists and tabs.
constexpr UINT VZWM_ADDITEM = WM_USER + 201;
constexpr UINT VZWM_CLEARITEMS = WM_USER + 202;
constexpr UINT VZWM_ADDTAB = WM_USER + 203;
constexpr UINT VZWM_SELECTTAB = WM_USER + 204;
constexpr UINT VZWM_CLEARALL = WM_USER + 209;

// The window procedure of every window class this layer serves.
LRESULT VZWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

class VZWndImpl {
public:
    explicit VZWndImpl(VZWnd* pWnd) : m_pWnd(pWnd) {}

    VZWnd* m_pWnd;
    VZDC* m_pDC = nullptr;  // the window's device context while one is out

    static VZWnd* m_pNextWndToConnect;
    static VZWnd* m_pDesktopWindow;
    static HINSTANCE m_hWndModule;  // module of the parent of the last window created

    // The handle table: one entry per connected window from its first message until it
    // is destroyed. It grows with the windows that exist at one time.
    static VZWnd* Lookup(HWND hWnd);
    static void Connect(HWND hWnd, VZWnd* pWnd);
    static void Disconnect(HWND hWnd);
    static int ConnectedCount();
};

class VZWnd : public VZObject {
public:
    VZWnd();
    ~VZWnd() override;

    void AssertValid() const override;
    virtual BOOL DestroyWindow();
    virtual void OnClose();
    virtual LRESULT OnCreate(LPCREATESTRUCT pCreate);
    virtual void OnUnusedHook(int) {}
    // Mouse positions are client coordinates, signed: a captured mouse left of or above
    // the window reports negative values.
    virtual void OnLButtonDown(UINT nFlags, int x, int y);
    virtual void OnLButtonDblClk(UINT nFlags, int x, int y);
    virtual void OnLButtonUp(UINT nFlags, int x, int y);
    virtual void OnMouseMove(UINT nFlags, int x, int y);
    virtual LRESULT OnNcHitTest(int x, int y);
    virtual void OnPaint();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnBeginDrag(NMLISTVIEW* pNotify);
    virtual void OnTabSelChange();
    virtual void OnAddItem(LPARAM lParam);
    virtual void OnClearItems();
    virtual void OnAddTab(WPARAM wParam, LPARAM lParam);
    virtual void OnSelectTab(WPARAM wParam);
    virtual void OnClearAll();
    // The window lost the mouse capture (hwndNew takes it, or null).
    virtual void OnCaptureChanged(HWND hwndNew);
    // The window moved (client origin: screen for a top-level window, else the parent's
    // client coordinates).
    virtual void OnMove(int x, int y);
    // A message the window posted itself (WM_APP and up).
    virtual LRESULT OnAppMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // Creates a window of a class registered with VZWndProc and connects it to this
    // object. Answers 1, or 0 when the system could not create the window.
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hwndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    // Creates a window of a system control class; it keeps its own window procedure and is
    // not connected. Answers 1, or 0 when it could not be created.
    BOOL CreateControl(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                       int nWidth, int nHeight, HWND hwndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);

    static VZWnd* FromHandle(HWND hWnd);
    static VZWnd* GetDesktopWindow();

    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT* lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    VZWnd* SetParent(VZWnd* pWndNewParent);
    BOOL LockWindowUpdate();
    void UnlockWindowUpdate();
    void Invalidate(BOOL bErase = TRUE);
    VZDC* GetDC();
    VZDC* GetDCEx(HRGN hrgnClip, DWORD flags);
    int ReleaseDC(VZDC* pDC);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    HWND m_hWnd = nullptr;
    VZWndImpl* m_pImpl;

private:
    friend LRESULT VZWndProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    VZDC* WrapDC(HDC hDC);
};

// Holder of one drawing object handle (pen, brush, font) for VZDC::SelectObject.
class VZGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;
};

class VZDC {
public:
    VZDC() = default;
    explicit VZDC(HDC hDC) : m_hDC(hDC) {}
    virtual ~VZDC();
    VZDC(const VZDC&) = delete;
    VZDC& operator=(const VZDC&) = delete;

    // A memory device context compatible with the screen; pDC must be null. Answers
    // whether it exists (a failure is reported once).
    virtual BOOL CreateCompatibleDC(VZDC* pDC);
    virtual COLORREF SetBkColor(COLORREF cr);
    virtual COLORREF SetTextColor(COLORREF cr);

    // Selects the bitmap; the answer wraps the bitmap it replaced (one wrapper per VZDC,
    // refilled at each call, owned by the VZDC).
    VZBitmap* SelectBitmap(VZBitmap* pBitmap);
    VZGdiObject* SelectObject(const VZGdiObject* pObject);
    HDC GetSafeHdc() const { return m_hDC; }

    HDC m_hDC = nullptr;

protected:
    VZBitmap* m_pOldBitmap = nullptr;
    VZGdiObject* m_pOldObject = nullptr;
    bool m_bOwnsDC = false;  // a memory device context made by CreateCompatibleDC
};

class VZPaintDC : public VZDC {
public:
    explicit VZPaintDC(VZWnd* pWnd);
    ~VZPaintDC() override;

    VZWnd* m_pWnd;
    PAINTSTRUCT m_ps;
};

class VZBrush {
public:
    VZBrush() = default;
    ~VZBrush();
    VZBrush(const VZBrush&) = delete;
    VZBrush& operator=(const VZBrush&) = delete;

    BOOL CreatePatternBrush(VZBitmap* pBitmap);

    HBRUSH m_hObject = nullptr;
};

class VZListCtrl : public VZWnd {
public:
    HIMAGELIST SetImageList(HIMAGELIST hImageList, int nImageListType);
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage);
};

class VZTabCtrl : public VZWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, VZWnd* pParentWnd, UINT nID);
    void AdjustRect(BOOL bLarger, LPRECT lpRect);
    int InsertItem(int nItem, TCITEM* pTabCtrlItem);
};

// Reports, once per kind in a run, a bitmap, image list or device context that the
// system could not make ("bitmap", "image list", "device context"); the object then draws
// nothing.
void VZReportGdiFailure(const char* what);
