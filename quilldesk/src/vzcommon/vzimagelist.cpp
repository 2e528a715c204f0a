// Image lists: thin calls of the system's lists, rebuilding at another cell size and
// drawing one image with the embossed look.
#include "vzcommon/vzimagelist.h"

#include "vzcommon/vzassert.h"
#include "vzcommon/vzwnd.h"

#include <algorithm>

// Both pointers own their lists: null until CreateIconImageLists and again after
// DestroyIconImageLists. A zoom change deletes the zoomed list and makes a new object, so a copy
// of that pointer must not be kept across RebuildZoomedBlockIconList.
VZImageListEx* BlockIconList = nullptr;
VZImageListEx* ZoomedBlockIconList = nullptr;

namespace {

// A memory device context over the given bitmap, wrapped for VZImageList::Draw.
struct BitmapDC {
    explicit BitmapDC(VZBitmap* pBitmap)
    {
        // A null reference makes a memory context compatible with the screen. If that fails
        // nothing is selected, and Draw answers FALSE for a context without a handle.
        if (dc.CreateCompatibleDC(nullptr))
            dc.SelectBitmap(pBitmap);
    }
    VZDC dc;
};

// One image of a list treated by the effect flags into a colour bitmap and its mask of
// the destination's size.
void ApplyEffect(VZBitmapColor& image, VZBitmapBW& mask, VZBitmapColor& outImage, VZBitmapBW& outMask, UINT effect,
                 COLORREF crGrey, COLORREF crWhite, VZDC* pDC)
{
    // The result takes over the source's mask colour, so the transparent pixels are known by the
    // same colour in every step below.
    const COLORREF crMask = image.GetMaskColor();
    outImage.SetMaskColor(crMask);
    if (effect & VZBM_SCALE) {
        outImage.FillColor(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
        outImage.CopyFrom(&image, VZBM_STRETCH);
        // The embossed look builds its own mask from the finished picture further down, so the
        // source mask is carried over only without it.
        if (!(effect & VZBM_DISABLED))
            outMask.CopyFrom(&mask, VZBM_STRETCH);
    } else {
        outImage.CopyFrom(&image, VZBM_COPY);
        if (!(effect & VZBM_DISABLED))
            outMask.CopyFrom(&mask, VZBM_COPY);
    }
    if (effect & VZBM_DISABLED) {
        // The embossing reads outImage, which already has the destination size, so it needs a
        // second bitmap to write to; the result is then copied back.
        VZBitmapColor disabled;
        if (!disabled.Create(pDC, outImage.GetWidth(), outImage.GetHeight(), crMask))
            return;
        disabled.SetDisabledColors(crGrey, crWhite);
        // Only the embossing bits are passed on. VZBM_SCALE is left out because the scaling has
        // already been done above.
        disabled.CopyFrom(&outImage, effect & (VZBM_DISABLED | VZBM_HILITE_DOWN | VZBM_HILITE_RIGHT));
        outImage.CopyFrom(&disabled, VZBM_COPY);
        // The mask comes from the treated picture, whose drawn pixels need not match those of the
        // source image.
        outMask.BuildMask(&outImage, 0);
    }
}

} // namespace

// VZImageList

VZImageList::~VZImageList()
{
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
}

BOOL VZImageList::Create(int cx, int cy, UINT flags, int nInitial, int nGrow)
{
    m_hImageList = ImageList_Create(cx, cy, flags, nInitial, nGrow);
    if (!m_hImageList) {
        VZReportGdiFailure("image list");
        return FALSE;
    }
    return TRUE;
}

int VZImageList::Add(VZBitmapColor* pImage, VZBitmapBW* pMask)
{
    if (!m_hImageList)
        return -1;
    // The system copies the pixels into the list, so both bitmaps stay with the caller. The answer
    // is the index of the new image, or -1 on failure.
    return ImageList_Add(m_hImageList, pImage->m_hObject, pMask ? pMask->m_hObject : nullptr);
}

BOOL VZImageList::LoadBitmap(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    // MAKEINTRESOURCE keeps just 16 bits, so a larger number would name another resource.
    VZASSERT(nBitmapID <= 0xFFFF);
    // The system cuts the strip into cells of width cx and takes the cell height from the bitmap.
    // Pixels of crMask become the transparent part.
    m_hImageList = ImageList_LoadBitmap(::GetModuleHandle(nullptr), MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
    if (!m_hImageList) {
        VZReportGdiFailure("image list");
        return FALSE;
    }
    return TRUE;
}

BOOL VZImageList::Draw(VZDC* pDC, int nImage, int x, int y, UINT nStyle)
{
    if (!m_hImageList || !pDC || !pDC->m_hDC)
        return FALSE;
    return ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, x, y, nStyle);
}

COLORREF VZImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
COLORREF VZImageList::GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
BOOL VZImageList::GetImageInfo(int nImage, IMAGEINFO* pInfo) const
{
    return ImageList_GetImageInfo(m_hImageList, nImage, pInfo);
}
// The system takes index -1 to mean the whole list, so a failed index must not be passed here.
BOOL VZImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
int VZImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }

// VZImageListEx

BOOL VZImageListEx::CreateSized(int cx, int cy, UINT flags, int nInitial, int nGrow)
{
    m_cx = cx;
    m_cy = cy;
    // The growth step is at least one even when the caller asks for none, which leaves room for
    // the temporary image that DrawEffect appends.
    return Create(cx, cy, flags, nInitial, nGrow + 1);
}

BOOL VZImageListEx::LoadFromBitmap(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    if (!LoadBitmap(nBitmapID, cx, nGrow + 1, crMask))
        return FALSE;
    // With the mask colour as background, a normal draw paints the transparent pixels in that
    // colour. CopyImage relies on this to give back a picture whose mask colour is still
    // recognisable.
    SetBkColor(crMask);
    m_cx = cx;
    IMAGEINFO info = {};
    // The height was not passed in; it is read from the rectangle of image 0.
    if (GetImageInfo(0, &info))
        m_cy = info.rcImage.bottom - info.rcImage.top;
    return TRUE;
}

void VZImageListEx::CopyImage(int nImage, VZBitmapColor* pBitmap, UINT nStyle)
{
    // The bitmap stays selected while target lives, so the context is local to the call: Windows
    // allows a bitmap in one device context at a time.
    BitmapDC target(pBitmap);
    Draw(&target.dc, nImage, 0, 0, nStyle);
}

void VZImageListEx::CopyMask(int nImage, VZBitmapBW* pBitmap)
{
    BitmapDC target(pBitmap);
    Draw(&target.dc, nImage, 0, 0, ILD_MASK);
}

BOOL VZImageListEx::CreateScaled(VZImageListEx* pSrc, UINT effect, SIZE newSize, COLORREF crGrey, COLORREF crWhite)
{
    VZWnd* pDesktop = VZWnd::GetDesktopWindow();
    VZDC* pDC = pDesktop->GetDC();
    const int count = pSrc->GetImageCount();
    BOOL created = CreateSized(newSize.cx, newSize.cy, ILC_COLOR24 | ILC_MASK, count, count);
    if (created) {
        const COLORREF crBk = pSrc->GetBkColor();
        SetBkColor(crBk);
        const SIZE srcSize = pSrc->GetCellSize();
        // Images are added in source order, so image i here is image i of the source and callers
        // can use the same numbers for both lists.
        for (int i = 0; i < count; ++i) {
            VZBitmapColor image, outImage;
            VZBitmapBW mask, outMask;
            // Leaving by break rather than return makes sure the desktop's device context is still
            // released below.
            if (!image.Create(pDC, srcSize.cx, srcSize.cy, crBk) || !mask.Create(srcSize.cx, srcSize.cy) ||
                !outImage.Create(pDC, newSize.cx, newSize.cy, crBk) || !outMask.Create(newSize.cx, newSize.cy))
                break;
            pSrc->CopyImage(i, &image, ILD_NORMAL);
            pSrc->CopyMask(i, &mask);
            ApplyEffect(image, mask, outImage, outMask, effect, crGrey, crWhite, pDC);
            Add(&outImage, &outMask);
        }
    }
    pDesktop->ReleaseDC(pDC);
    return created;
}

void VZImageListEx::DrawEffect(VZDC* pDC, int nImage, int x, int y, UINT nStyle, UINT effect, const SIZE* pDestSize,
                               COLORREF crFill, COLORREF crHilite, int)
{
    if (effect == 0) {
        Draw(pDC, nImage, x, y, nStyle);
        return;
    }
    if (!m_hImageList || !pDC || !pDC->m_hDC)
        return;
    const SIZE srcSize = GetCellSize();
    VZASSERT(pDestSize == 0 || (pDestSize->cx <= srcSize.cx && pDestSize->cy <= srcSize.cy));
    const SIZE destSize = pDestSize ? *pDestSize : srcSize;
    const COLORREF crBk = GetBkColor();
    VZBitmapColor image, outImage;
    VZBitmapBW mask, outMask;
    if (!image.Create(pDC, srcSize.cx, srcSize.cy, crBk) || !mask.Create(srcSize.cx, srcSize.cy) ||
        !outImage.Create(pDC, destSize.cx, destSize.cy, crBk) || !outMask.Create(destSize.cx, destSize.cy))
        return;
    CopyImage(nImage, &image, ILD_NORMAL);
    CopyMask(nImage, &mask);
    ApplyEffect(image, mask, outImage, outMask, effect, crFill, crHilite, pDC);
    // The treated picture joins the list for the length of one draw, so that the system's own
    // masked drawing can be used. It is appended last, so removing it leaves the other numbers
    // unchanged.
    const int added = Add(&outImage, &outMask);
    // Without this check Remove would receive -1 and clear the whole list.
    if (added < 0)
        return;
    Draw(pDC, added, x, y, nStyle);
    Remove(added);
}

// The program-wide lists

void CreateIconImageLists()
{
    // Frees the lists of an earlier call, so a repeated start does not leak them.
    DestroyIconImageLists();
    BlockIconList = new VZImageListEx;
    BlockIconList->LoadFromBitmap(IDB_BLOCKICONS, BlockIconCell, 50, BlockIconMask);
    // Must follow the load, because the zoomed list is computed from BlockIconList. At 100 percent
    // the cell is 100 * 40 / 100 = 40 pixels.
    RebuildZoomedBlockIconList(100);
}

void RebuildZoomedBlockIconList(int zoomPercent)
{
    delete ZoomedBlockIconList;
    // Cleared before the early return below, so that no deleted list stays reachable when there is
    // no source.
    ZoomedBlockIconList = nullptr;
    if (!BlockIconList)
        return;
    // The smallest zooms still get icons of one pixel rather than a list that cannot be made.
    const int cell = std::max(1, zoomPercent * BlockIconCell / 100);
    // Multiplying before dividing keeps the precision: 33 percent gives 1320 / 100 = 13 pixels,
    // while 2 percent gives 80 / 100 = 0 and is raised to 1.
    ZoomedBlockIconList = new VZImageListEx;
    // The two colours matter to the embossed look alone, so plain scaling passes invalid ones.
    ZoomedBlockIconList->CreateScaled(BlockIconList, VZBM_SCALE, SIZE{cell, cell}, CLR_INVALID, CLR_INVALID);
}

void DestroyIconImageLists()
{
    // Resetting both pointers makes a second call harmless, since deleting null does nothing.
    delete ZoomedBlockIconList;
    ZoomedBlockIconList = nullptr;
    delete BlockIconList;
    BlockIconList = nullptr;
}
