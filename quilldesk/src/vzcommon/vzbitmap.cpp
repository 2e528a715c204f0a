// Bitmap wrappers: creation, locked pixel buffers, smooth stretching, masks and the
// embossed look of unavailable tool-bar buttons.
#include "vzcommon/vzbitmap.h"

#include "vzcommon/vzassert.h"
#include "vzcommon/vzwnd.h"

#include <cstring>
#include <vector>

namespace {

// A memory device context holding one bitmap for the length of a block.
class MemoryDC {
public:
    // GDI lets a bitmap be selected into only one memory context at a time, so keep the scope of a
    // MemoryDC short. If no context can be made the object tests false, and callers must check
    // that before drawing.
    explicit MemoryDC(HBITMAP hBitmap)
    {
        m_hDC = ::CreateCompatibleDC(nullptr);
        if (!m_hDC) {
            VZReportGdiFailure("device context");
            return;
        }
        m_hOld = ::SelectObject(m_hDC, hBitmap);
    }
    // Putting the old bitmap back first releases ours, so that it can be selected elsewhere, read
    // with GetDIBits or deleted once the block ends.
    ~MemoryDC()
    {
        if (!m_hDC)
            return;
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteDC(m_hDC);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    explicit operator bool() const { return m_hDC != nullptr; }
    HDC Get() const { return m_hDC; }

private:
    HDC m_hDC = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

// LockBits and UnlockBits of the colour bitmap share this layout, so a buffer that was read can be
// written back as it stands. The image size field may stay 0 because the data is uncompressed.
BITMAPINFO DibHeader24(int width, int height)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

} // namespace

// VZBitmap

VZBitmap::~VZBitmap()
{
    if (m_hObject)
        ::DeleteObject(m_hObject);
}

// Zeroing the structure first makes an empty wrapper report width, height and depth 0. GetWidth,
// GetHeight and GetNbBitsPixel rely on this, since they ignore the result.
BOOL VZBitmap::GetBitmap(BITMAP* pBM) const
{
    std::memset(pBM, 0, sizeof *pBM);
    return m_hObject && ::GetObject(m_hObject, sizeof *pBM, pBM) != 0;
}

int VZBitmap::GetWidth() const
{
    BITMAP bm;
    GetBitmap(&bm);
    return bm.bmWidth;
}

int VZBitmap::GetHeight() const
{
    BITMAP bm;
    GetBitmap(&bm);
    return bm.bmHeight;
}

int VZBitmap::GetNbBitsPixel() const
{
    BITMAP bm;
    GetBitmap(&bm);
    return bm.bmBitsPixel * bm.bmPlanes;
}

LONG VZBitmap::GetBitmapBits(LONG count, void* pBits) const { return ::GetBitmapBits(m_hObject, count, pBits); }
LONG VZBitmap::SetBitmapBits(LONG count, const void* pBits)
{
    return ::SetBitmapBits(m_hObject, static_cast<DWORD>(count), pBits);
}

// The caller takes over the handle, and the destructor no longer deletes it. VZDC uses this to let
// go of bitmaps that it does not own.
HBITMAP VZBitmap::Detach()
{
    HBITMAP h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL VZBitmap::Blt(VZDC* pDC, int x, int y, UINT flags, DWORD rop)
{
    VZASSERT(flags == 0);
    if (!m_hObject || !pDC || !pDC->m_hDC)
        return FALSE;
    MemoryDC src(m_hObject);
    if (!src)
        return FALSE;
    return ::BitBlt(pDC->m_hDC, x, y, GetWidth(), GetHeight(), src.Get(), 0, 0, rop);
}

// VZBitmapEx

VZBitmapEx::~VZBitmapEx() { delete[] m_pbBits; }

// Each missing rectangle is replaced by the full extent of its own bitmap, so a 32 by 32 source
// given without rectangles fills a 16 by 16 destination at half size.
void VZBitmapEx::Stretch(VZBitmapEx* pSrc, const RECT* pDestRect, const RECT* pSrcRect)
{
    BITMAP bm, srcBM;
    GetBitmap(&bm);
    pSrc->GetBitmap(&srcBM);
    RECT dest = pDestRect ? *pDestRect : RECT{0, 0, bm.bmWidth, bm.bmHeight};
    RECT from = pSrcRect ? *pSrcRect : RECT{0, 0, srcBM.bmWidth, srcBM.bmHeight};
    VZASSERT(bm.bmWidth >= dest.right - dest.left && bm.bmHeight >= dest.bottom - dest.top);
    MemoryDC dst(m_hObject), src(pSrc->m_hObject);
    if (!dst || !src)
        return;
    // Halftone needs a true-colour destination; a palette device keeps its own mode.
    const bool halftone = ::GetDeviceCaps(dst.Get(), BITSPIXEL) >= 24 &&
                          !(::GetDeviceCaps(dst.Get(), RASTERCAPS) & RC_PALETTE);
    int oldMode = 0;
    POINT oldOrg = {};
    if (halftone) {
        // GDI requires the brush origin to be set after HALFTONE is chosen, or the halftone brush
        // may be misaligned. The mode and the origin are therefore both saved here and put back
        // after the one StretchBlt.
        oldMode = ::SetStretchBltMode(dst.Get(), HALFTONE);
        ::SetBrushOrgEx(dst.Get(), 0, 0, &oldOrg);
    }
    ::StretchBlt(dst.Get(), dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, src.Get(), from.left,
                 from.top, from.right - from.left, from.bottom - from.top, SRCCOPY);
    if (halftone) {
        ::SetStretchBltMode(dst.Get(), oldMode);
        ::SetBrushOrgEx(dst.Get(), oldOrg.x, oldOrg.y, nullptr);
    }
}

// The flags are tested in the order disabled, stretch, copy. If several are set the first of these
// decides, and if none is set nothing is copied.
void VZBitmapEx::CopyFrom(VZBitmapEx* pSrc, UINT flags, const RECT* pDestRect, const RECT* pSrcRect)
{
    VZASSERT(pSrc != 0);
    if (!m_hObject || !pSrc->m_hObject)
        return;  // a bitmap that could not be made was reported when it failed
    if (flags & VZBM_DISABLED) {
        // Only VZBitmapColor builds the embossed look, and its override handles this flag before
        // calling here, so arriving with it is a programming error.
        VZASSERT(0);
    } else if (flags & VZBM_STRETCH) {
        Stretch(pSrc, pDestRect, pSrcRect);
    } else if (flags & VZBM_COPY) {
        if (pDestRect || pSrcRect)
            VZASSERT(0);
        // The copy has the size of the source: GDI clips what does not fit, and a smaller source
        // leaves the rest of this bitmap unchanged.
        MemoryDC dst(m_hObject), src(pSrc->m_hObject);
        if (dst && src)
            ::BitBlt(dst.Get(), 0, 0, pSrc->GetWidth(), pSrc->GetHeight(), src.Get(), 0, 0, SRCCOPY);
    }
}

// VZBitmapBW

BOOL VZBitmapBW::Create(int width, int height, const void* pBits)
{
    // Without pBits the initial pixels are undefined, so call Fill before relying on them, as
    // CopyDisabled does. Rows in pBits must be padded to 16 bits.
    m_hObject = ::CreateBitmap(width, height, 1, 1, pBits);
    if (!m_hObject) {
        VZReportGdiFailure("bitmap");
        return FALSE;
    }
    return TRUE;
}

void VZBitmapBW::Fill(BOOL bWhite)
{
    if (!m_hObject)
        return;
    MemoryDC dc(m_hObject);
    if (dc)
        ::PatBlt(dc.Get(), 0, 0, GetWidth(), GetHeight(), bWhite ? WHITENESS : BLACKNESS);
}

// The row length comes from GDI, which pads these rows to 16 bits: 20 pixels need 3 bytes but take
// 4. The buffer is zeroed and at least one byte long, so even an empty wrapper can be locked and
// unlocked. Locks do not nest.
void VZBitmapBW::LockBits()
{
    VZASSERT(m_pbBits == 0);
    BITMAP bm;
    GetBitmap(&bm);
    m_nRowBytes = bm.bmWidthBytes;
    const std::size_t size = static_cast<std::size_t>(bm.bmWidthBytes) * static_cast<std::size_t>(bm.bmHeight);
    m_pbBits = new unsigned char[size > 0 ? size : 1]();
    if (m_hObject)
        GetBitmapBits(static_cast<LONG>(size), m_pbBits);
}

// Passing FALSE drops changes made in the buffer, which suits a lock taken only for reading.
void VZBitmapBW::UnlockBits(BOOL bWriteBack)
{
    VZASSERT(m_pbBits != 0);
    if (bWriteBack && m_hObject)
        SetBitmapBits(m_nRowBytes * GetHeight(), m_pbBits);
    delete[] m_pbBits;
    m_pbBits = nullptr;
}

void VZBitmapBW::SetPixel(int row, int col, BOOL value)
{
    VZASSERT(m_pbBits != 0);
    VZASSERT(GetNbBitsPixel() == 1);
    // Column 10 lies in byte 10 / 8 = 1 of its row, under the bit 0x80 >> 2 = 0x20. Callers must
    // keep the row and column inside the bitmap.
    unsigned char& byte = m_pbBits[row * m_nRowBytes + col / 8];
    const unsigned char bit = static_cast<unsigned char>(0x80 >> (col % 8));
    byte = value ? (byte | bit) : (byte & ~bit);
}

BOOL VZBitmapBW::GetPixel(int row, int col) const
{
    VZASSERT(m_pbBits != 0);
    // For column 10 the shift is 7 - 2 = 5, which brings bit 0x20 down to bit 0.
    return (m_pbBits[row * m_nRowBytes + col / 8] >> (7 - col % 8)) & 1;
}

void VZBitmapBW::CopyFrom(VZBitmapEx* pSrc, UINT flags, const RECT* pDestRect, const RECT* pSrcRect)
{
    VZBitmapEx::CopyFrom(pSrc, flags, pDestRect, pSrcRect);
}

void VZBitmapBW::BuildMask(VZBitmapEx* pSrc, UINT pattern)
{
    BITMAP bm;
    GetBitmap(&bm);
    VZASSERT(bm.bmBitsPixel * bm.bmPlanes == 1);
    if (!m_hObject || !pSrc->m_hObject)
        return;
    MemoryDC dst(m_hObject);
    if (!dst)
        return;
    if (pSrc->GetNbBitsPixel() == 1) {
        CopyFrom(pSrc, VZBM_COPY);
    } else {
        // The depth is all that is tested before this cast, so a source with more than one bit per
        // pixel must really be a VZBitmapColor, and its mask colour must be set.
        auto* pBMColor = static_cast<VZBitmapColor*>(pSrc);
        VZASSERT(pBMColor->GetMaskColor() != CLR_INVALID);
        MemoryDC src(pSrc->m_hObject);
        if (!src)
            return;
        // Colour to monochrome: pixels of the source's background colour become white.
        const COLORREF oldBk = ::SetBkColor(src.Get(), pBMColor->GetMaskColor());
        ::BitBlt(dst.Get(), 0, 0, bm.bmWidth, bm.bmHeight, src.Get(), 0, 0, SRCCOPY);
        ::SetBkColor(src.Get(), oldBk);
    }
    if (pattern & 0x10) {
        // CreateBitmap reads rows of 16 bits, and the low byte comes first in memory, so the 8
        // pixels of a row sit in the low byte of its WORD: 0xAA is 10101010 and 0x55 is 01010101.
        static const WORD kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        VZBitmapBW checker;
        if (!checker.Create(8, 8, kChecker))
            return;
        VZBrush brush;
        brush.CreatePatternBrush(&checker);
        // The old brush has to be selected again before this block ends, because the destructor of
        // the pattern brush deletes it.
        HGDIOBJ oldBrush = ::SelectObject(dst.Get(), brush.m_hObject);
        // In a monochrome pattern, 0 bits paint the text colour and 1 bits the background colour.
        // With black and white the pattern keeps its bits, so the operation below whitens pixels
        // where the pattern is 0 and leaves the others as they were.
        const COLORREF oldText = ::SetTextColor(dst.Get(), RGB(0, 0, 0));
        const COLORREF oldBk = ::SetBkColor(dst.Get(), RGB(255, 255, 255));
        ::PatBlt(dst.Get(), 0, 0, bm.bmWidth, bm.bmHeight, 0x00AF0229);  // dest OR NOT pattern
        ::SetTextColor(dst.Get(), oldText);
        ::SetBkColor(dst.Get(), oldBk);
        ::SelectObject(dst.Get(), oldBrush);
    }
}

// VZBitmapColor

VZBitmapColor::VZBitmapColor() : m_crGrey(PALETTERGB(128, 128, 128)), m_crWhite(PALETTERGB(255, 255, 255)) {}

BOOL VZBitmapColor::Create(VZDC* pDC, int width, int height, COLORREF crMask)
{
    // Stored before the bitmap is made, so the mask colour is known even if creation fails.
    m_crMask = crMask;
    // A missing device context counts as a failed creation and is reported in the same way.
    m_hObject = pDC && pDC->m_hDC ? ::CreateCompatibleBitmap(pDC->m_hDC, width, height) : nullptr;
    if (!m_hObject) {
        VZReportGdiFailure("bitmap");
        return FALSE;
    }
    return TRUE;
}

// Asking for a mask colour that is not set stops the program; code that can do without one should
// read m_crMask.
COLORREF VZBitmapColor::GetMaskColor() const
{
    VZASSERT(m_crMask != CLR_INVALID);
    return m_crMask;
}

// CLR_INVALID leaves that colour unchanged, so either one can be set alone.
void VZBitmapColor::SetDisabledColors(COLORREF crGrey, COLORREF crWhite)
{
    if (crGrey != CLR_INVALID)
        m_crGrey = crGrey;
    if (crWhite != CLR_INVALID)
        m_crWhite = crWhite;
}

void VZBitmapColor::FillColor(BYTE red, BYTE green, BYTE blue)
{
    if (!m_hObject)
        return;
    MemoryDC dc(m_hObject);
    if (!dc)
        return;
    HBRUSH brush = ::CreateSolidBrush(PALETTERGB(red, green, blue));
    RECT all = {0, 0, GetWidth(), GetHeight()};
    ::FillRect(dc.Get(), &all, brush);
    ::DeleteObject(brush);
}

void VZBitmapColor::LockBits()
{
    VZASSERT(m_pbBits == 0);
    const int width = GetWidth(), height = GetHeight();
    // Rows are rounded up to whole groups of 4 bytes, as DIBs require: a width of 5 needs 15
    // bytes, and (15 + 3) / 4 * 4 gives 16.
    m_nRowBytes = ((width * 3 + 3) / 4) * 4;
    const std::size_t size = static_cast<std::size_t>(m_nRowBytes) * static_cast<std::size_t>(height);
    m_pbBits = new unsigned char[size > 0 ? size : 1]();
    if (!m_hObject)
        return;
    // GetDIBits converts from the bitmap's own depth to 24 bits. The bitmap must not be selected
    // into a device context during the call, so no MemoryDC may hold it here.
    BITMAPINFO bi = DibHeader24(width, height);
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, m_hObject, 0, static_cast<UINT>(height), m_pbBits, &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
}

void VZBitmapColor::UnlockBits(BOOL bWriteBack)
{
    VZASSERT(m_pbBits != 0);
    if (bWriteBack && m_hObject) {
        const int width = GetWidth(), height = GetHeight();
        // SetDIBits converts back to the bitmap's own depth, so fine colour differences can be
        // lost when that is below 24 bits.
        BITMAPINFO bi = DibHeader24(width, height);
        HDC screen = ::GetDC(nullptr);
        ::SetDIBits(screen, m_hObject, 0, static_cast<UINT>(height), m_pbBits, &bi, DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, screen);
    }
    delete[] m_pbBits;
    m_pbBits = nullptr;
}

BOOL VZBitmapColor::IsPixelColor(int row, int col, COLORREF cr) const
{
    VZASSERT(m_pbBits != 0);
    const unsigned char* p = m_pbBits + row * m_nRowBytes + 3 * col;
    // The bytes lie in the order blue, green, red. Only these three are compared, so the high byte
    // of a PALETTERGB value makes no difference.
    return p[2] == GetRValue(cr) && p[1] == GetGValue(cr) && p[0] == GetBValue(cr);
}

// Pure red gives 30 * 255 / 100 = 76, pure green 150 and white 255, so the result stays within 0
// to 255. CopyDisabled counts values below 128 as dark.
int VZBitmapColor::GetBrightnessAt(int row, int col) const
{
    VZASSERT(m_pbBits != 0);
    const unsigned char* p = m_pbBits + row * m_nRowBytes + 3 * col;
    // 0.30 red + 0.59 green + 0.11 blue, truncated; in hundredths to stay exact.
    return (30 * p[2] + 59 * p[1] + 11 * p[0]) / 100;
}

void VZBitmapColor::CopyFrom(VZBitmapEx* pSrc, UINT flags, const RECT* pDestRect, const RECT* pSrcRect)
{
    if (flags & VZBM_DISABLED) {
        VZASSERT(pSrc != 0);
        // The disabled look wins over stretch and copy and ignores both rectangles. The source
        // must be a VZBitmapColor, because the cast does not check it.
        CopyDisabled(static_cast<VZBitmapColor*>(pSrc), flags);
        return;
    }
    VZBitmapEx::CopyFrom(pSrc, flags, pDestRect, pSrcRect);
}

// Paints the mask colour, then the optional highlight, then the grey glyph; this order lets the
// grey cover the highlight where they overlap.
void VZBitmapColor::CopyDisabled(VZBitmapColor* pSrc, UINT flags)
{
    BITMAP bm, srcBM;
    GetBitmap(&bm);
    pSrc->GetBitmap(&srcBM);
    VZASSERT(bm.bmWidth == srcBM.bmWidth);
    VZASSERT(bm.bmHeight == srcBM.bmHeight);
    VZASSERT(bm.bmWidthBytes == srcBM.bmWidthBytes);
    VZASSERT(bm.bmBitsPixel * bm.bmPlanes != 1);
    // Taking over the source's mask colour lets BuildMask later treat the area around the glyph as
    // background.
    m_crMask = pSrc->GetMaskColor();
    VZASSERT(GetMaskColor() != CLR_INVALID);
    if (!m_hObject || !pSrc->m_hObject)
        return;
    const int width = bm.bmWidth, height = bm.bmHeight;
    // FillColor selects this bitmap into a context of its own, so it has to finish before dst
    // selects the same bitmap below.
    FillColor(GetRValue(m_crMask), GetGValue(m_crMask), GetBValue(m_crMask));

    // Dark pixels of the image form the glyph.
    VZBitmapBW glyph, highlight;
    // Both bitmaps are declared before the contexts that select them. The contexts are thus
    // destroyed first, and neither bitmap is still selected when it is deleted.
    if (!glyph.Create(width, height) || !highlight.Create(width, height))
        return;
    glyph.Fill(FALSE);
    highlight.Fill(FALSE);
    glyph.LockBits();
    pSrc->LockBits();
    // Pixels of the mask colour are left out even when dark; otherwise a dark background would
    // become part of the glyph.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (!pSrc->IsPixelColor(r, c, m_crMask) && pSrc->GetBrightnessAt(r, c) < 128)
                glyph.SetPixel(r, c, TRUE);
    glyph.UnlockBits(TRUE);
    pSrc->UnlockBits(FALSE);

    // The last two copies draw the glyph: SRCAND blackens its pixels and keeps the others, then
    // SRCPAINT puts the grey in. Without the first step grey would be ORed with what lies below,
    // and 255 | 128 would leave a white highlight white.
    MemoryDC dst(m_hObject), glyphDC(glyph.m_hObject);
    if (!dst || !glyphDC)
        return;
    // With either flag the glyph is copied to (1, 1), one pixel right and down, while row 0 and
    // column 0 stay black from Fill and so add no highlight.
    if (flags & (VZBM_HILITE_DOWN | VZBM_HILITE_RIGHT)) {
        MemoryDC hiliteDC(highlight.m_hObject);
        if (!hiliteDC)
            return;
        ::BitBlt(hiliteDC.Get(), 1, 1, width - 1, height - 1, glyphDC.Get(), 0, 0, SRCCOPY);
        // Monochrome onto colour: set bits take the background colour, clear ones the text colour.
        ::SetBkColor(dst.Get(), m_crWhite);
        ::SetTextColor(dst.Get(), RGB(0, 0, 0));
        ::BitBlt(dst.Get(), 0, 0, width, height, hiliteDC.Get(), 0, 0, SRCPAINT);
    }
    ::SetBkColor(dst.Get(), RGB(0, 0, 0));
    ::SetTextColor(dst.Get(), RGB(255, 255, 255));
    ::BitBlt(dst.Get(), 0, 0, width, height, glyphDC.Get(), 0, 0, SRCAND);
    ::SetBkColor(dst.Get(), m_crGrey);
    ::SetTextColor(dst.Get(), RGB(0, 0, 0));
    ::BitBlt(dst.Get(), 0, 0, width, height, glyphDC.Get(), 0, 0, SRCPAINT);
}
