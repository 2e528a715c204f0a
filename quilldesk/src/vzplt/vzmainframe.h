// The main-window object: the main frame's window handle seen through the palette's window
// layer. It holds the block palette's manager, runs the image drags of blocks (from the
// palette and between pages) and the full-screen toggle. One exists per run; the main
// frame makes it and publishes it, so the palette and canvas code reach it without the
// frame.
#pragma once

#include "vzcommon/vzwnd.h"

#include <windows.h>

class VZPaletteManager;
class VZInTabWnd;

class VZMainFrame : public VZWnd {
public:
    VZMainFrame();
    ~VZMainFrame() override;

    // The one main-window object of the run, or null before the frame made it.
    static VZMainFrame* GetFrameWindow();

    // The frame's window handle (the object is not connected to it: the frame's own
    // window procedure keeps handling its messages). Null lets it go.
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    void Detach() { m_hWnd = nullptr; }

    void SetMDIClient(HWND hWnd) { m_hWndMDIClient = hWnd; }
    HWND GetMDIClient() const { return m_hWndMDIClient; }
    void SetPaletteManager(VZPaletteManager* pManager) { m_pPaletteManager = pManager; }
    VZPaletteManager* GetPaletteManager() const { return m_pPaletteManager; }
    // The block palette's tab window, or null while the palette is closed.
    VZInTabWnd* GetTabWnd() const;
    // Whether the block palette's window exists.
    bool IsPaletteShown() const;

    // Image drags. Points are screen points; the payload is the dragged PowerBlockIcon, or
    // 0 when blocks of a page are moved. The mode is always 1 (an image drag).
    void BeginDrag(HIMAGELIST hImageList, int x, int y, LPARAM payload, const POINT* pHotSpot, int mode);
    void DragMove(UINT nFlags, int x, int y, class ObjectChild* pSourcePane);
    void EndDrag(int x, int y, BOOL bBeepOnly);
    // An image drag ended from outside (the application lost activation).
    void CancelDrag();
    bool IsDragging() const { return m_bImageDrag; }
    POINT GetLastDragPos() const { return POINT{m_nLastX, m_nLastY}; }
    HWND GetDropWindow() const { return m_hWndDrop; }

    void ToggleFullScreen();
    bool IsFullScreen() const { return m_bFullScreen != 0; }
    const RECT& GetFullScreenRect() const { return m_rcFullScreen; }
    const WINDOWPLACEMENT& GetSavedPlacement() const { return m_wpSaved; }

private:
    HWND m_hWndMDIClient = nullptr;
    VZPaletteManager* m_pPaletteManager = nullptr;
    int m_nDragMode = 0;
    LPARAM m_dragPayload = 0;
    HWND m_hWndDrop = nullptr;
    int m_nLastX = 0;
    int m_nLastY = 0;
    bool m_bImageDrag = false;
    int m_bFullScreen = 0;
    WINDOWPLACEMENT m_wpSaved{};
    RECT m_rcFullScreen{0, 0, 0, 0};
};
