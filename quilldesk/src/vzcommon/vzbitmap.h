// Bitmap wrappers that copy, stretch, mask and re-colour bitmaps pixel by pixel: the
// tool bar's embossed unavailable buttons and the palette's zoomed block icons rest on
// them. A bitmap that the system cannot make is reported once (see VZReportGdiFailure)
// and the wrapper stays empty, so every later operation on it does nothing.
#pragma once

#include <windows.h>

class VZDC;

// Flags of CopyFrom and of the image-list effects.
constexpr UINT VZBM_COPY = 0x0001;        // plain copy of the whole source
constexpr UINT VZBM_DISABLED = 0x0002;    // embossed grey glyph on the mask colour
constexpr UINT VZBM_HILITE_DOWN = 0x0004; // highlight one pixel lower
constexpr UINT VZBM_HILITE_RIGHT = 0x0010;
constexpr UINT VZBM_SCALE = 0x0080;       // image lists: scale smoothly
constexpr UINT VZBM_STRETCH = 0x0200;     // CopyFrom: smooth stretch

class VZGDIRez {
public:
    VZGDIRez() = default;
    virtual ~VZGDIRez() = default;
    VZGDIRez(const VZGDIRez&) = delete;
    VZGDIRez& operator=(const VZGDIRez&) = delete;
};

class VZBitmap {
public:
    VZBitmap() = default;
    virtual ~VZBitmap();
    VZBitmap(const VZBitmap&) = delete;
    VZBitmap& operator=(const VZBitmap&) = delete;

    int GetWidth() const;
    int GetHeight() const;
    int GetNbBitsPixel() const;  // bits per pixel times planes
    BOOL GetBitmap(BITMAP* pBM) const;
    LONG GetBitmapBits(LONG count, void* pBits) const;
    LONG SetBitmapBits(LONG count, const void* pBits);
    HBITMAP Detach();
    // Copies the whole bitmap to the device context at (x, y); flags must be 0.
    BOOL Blt(VZDC* pDC, int x, int y, UINT flags, DWORD rop);

    HBITMAP m_hObject = nullptr;
};

class VZBitmapEx : public VZBitmap {
public:
    ~VZBitmapEx() override;
    // VZBM_COPY: the whole source to (0, 0), no rectangles. VZBM_STRETCH: the source
    // rectangle (default: all of it) stretched smoothly onto the destination rectangle
    // (default: all of this bitmap).
    virtual void CopyFrom(VZBitmapEx* pSrc, UINT flags, const RECT* pDestRect = nullptr, const RECT* pSrcRect = nullptr);

    unsigned char* m_pbBits = nullptr;  // the locked pixels, null while not locked

protected:
    void Stretch(VZBitmapEx* pSrc, const RECT* pDestRect, const RECT* pSrcRect);
};

// One plane, one bit per pixel, 1 = white.
class VZBitmapBW : public VZBitmapEx {
public:
    BOOL Create(int width, int height, const void* pBits = nullptr);
    void Fill(BOOL bWhite);
    // The raw bits, row length (bmWidthBytes) times height, most significant bit first.
    void LockBits();
    void UnlockBits(BOOL bWriteBack);
    void SetPixel(int row, int col, BOOL value);
    BOOL GetPixel(int row, int col) const;
    // From a colour source: pixels of its mask colour become white (1), all others black.
    // Pattern 0x10 masks every other remaining pixel in a checkerboard.
    void BuildMask(VZBitmapEx* pSrc, UINT pattern);
    void CopyFrom(VZBitmapEx* pSrc, UINT flags, const RECT* pDestRect = nullptr, const RECT* pSrcRect = nullptr) override;

private:
    int m_nRowBytes = 0;
};

class VZBitmapColor : public VZBitmapEx {
public:
    VZBitmapColor();
    BOOL Create(VZDC* pDC, int width, int height, COLORREF crMask = CLR_INVALID);
    COLORREF GetMaskColor() const;
    COLORREF m_crMask = CLR_INVALID;  // -1: none
    void SetMaskColor(COLORREF cr) { m_crMask = cr; }
    void SetDisabledColors(COLORREF crGrey, COLORREF crWhite);
    void FillColor(BYTE red, BYTE green, BYTE blue);
    // 24 bits per pixel, top row first, blue-green-red, rows padded to 4 bytes.
    void LockBits();
    void UnlockBits(BOOL bWriteBack);
    int GetRowBytes() const { return m_nRowBytes; }
    BOOL IsPixelColor(int row, int col, COLORREF cr) const;
    int GetBrightnessAt(int row, int col) const;
    // Adds VZBM_DISABLED (with the highlight flags) to the copies of VZBitmapEx.
    void CopyFrom(VZBitmapEx* pSrc, UINT flags, const RECT* pDestRect = nullptr, const RECT* pSrcRect = nullptr) override;

    COLORREF m_crGrey;
    COLORREF m_crWhite;

private:
    void CopyDisabled(VZBitmapColor* pSrc, UINT flags);
    int m_nRowBytes = 0;
};
