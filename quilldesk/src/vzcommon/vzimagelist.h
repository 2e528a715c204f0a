// Image lists of icon strips, rebuilt at another cell size or with the embossed look, and
// the program-wide lists of the PowerBlock icons.
#pragma once

#include "vzcommon/vzbitmap.h"

#include <windows.h>

class VZImageList : public VZGDIRez {
public:
    ~VZImageList() override;

    BOOL Create(int cx, int cy, UINT flags, int nInitial, int nGrow);
    int Add(VZBitmapColor* pImage, VZBitmapBW* pMask);
    // Loads the strip from the program's own resources.
    BOOL LoadBitmap(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Draw(VZDC* pDC, int nImage, int x, int y, UINT nStyle);
    COLORREF SetBkColor(COLORREF cr);
    COLORREF GetBkColor() const;
    BOOL GetImageInfo(int nImage, IMAGEINFO* pInfo) const;
    BOOL Remove(int nImage);
    int GetImageCount() const;

    HIMAGELIST m_hImageList = nullptr;
};

class VZImageListEx : public VZImageList {
public:
    BOOL CreateSized(int cx, int cy, UINT flags, int nInitial, int nGrow);
    BOOL LoadFromBitmap(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    SIZE GetCellSize() const { return SIZE{m_cx, m_cy}; }
    void CopyImage(int nImage, VZBitmapColor* pBitmap, UINT nStyle);
    void CopyMask(int nImage, VZBitmapBW* pBitmap);
    // Fills this list with every image of the source at the new cell size, treated as the
    // effect flags say (VZBM_SCALE, VZBM_DISABLED with the highlight bits).
    BOOL CreateScaled(VZImageListEx* pSrc, UINT effect, SIZE newSize, COLORREF crGrey, COLORREF crWhite);
    // One image drawn with an effect; flags 0 draws it plainly.
    void DrawEffect(VZDC* pDC, int nImage, int x, int y, UINT nStyle, UINT effect, const SIZE* pDestSize,
                    COLORREF crFill, COLORREF crHilite, int nPause = 0);

private:
    int m_cx = 0;
    int m_cy = 0;
};

// The icons of all PowerBlocks (bitmap 1000: 24 cells of 40 by 40 on magenta) and the copy
// at the zoom of the active page.
constexpr UINT IDB_BLOCKICONS = 1000;
constexpr int BlockIconCell = 40;
constexpr COLORREF BlockIconMask = RGB(255, 0, 255);
extern VZImageListEx* BlockIconList;
extern VZImageListEx* ZoomedBlockIconList;

// Start-up: loads BlockIconList and derives ZoomedBlockIconList at 40 by 40.
void CreateIconImageLists();
// Replaces ZoomedBlockIconList by BlockIconList scaled to zoom * 40 / 100 pixels.
void RebuildZoomedBlockIconList(int zoomPercent);
// End of the run.
void DestroyIconImageLists();
