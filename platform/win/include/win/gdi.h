// Device contexts and drawing objects.
//
// A window's device context draws into the window's backing image, so drawing outside
// WM_PAINT shows at once and an XOR drawing repeated restores the pixels. Memory device
// contexts draw into the bitmap selected into them. Pens, brushes, fonts, bitmaps and
// regions share one handle space (HGDIOBJ).
#pragma once

#include "win/types.h"

// Colours of the system, for GetSysColor and class brushes (COLOR_xxx + 1).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
// As a class brush this is COLOR_WINDOW + 1, so 6. The added one keeps COLOR_SCROLLBAR, which is
// 0, apart from a null brush; leaving it out selects the colour one index lower.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
DWORD GetSysColor(int index);
// The brush belongs to the system, so callers do not delete it, unlike one from CreateSolidBrush.
HBRUSH GetSysColorBrush(int index);

// The top byte is set, which no plain RGB value has, so this cannot be mistaken for white
// (0x00FFFFFF).
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// RGB keeps red in the low byte and the 2 in the top byte marks a palette-relative colour:
// PALETTERGB(255, 0, 0) is 0x020000FF. It therefore does not compare equal to the plain RGB of the
// same colour.
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000 | RGB(r, g, b); }

// Device contexts.
HDC GetDC(HWND hwnd); // null: the screen
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND hwnd);
// Pairs with GetDC, GetDCEx and GetWindowDC, and takes the same window. Contexts made by
// CreateCompatibleDC or CreateDC end with DeleteDC instead.
int ReleaseDC(HWND hwnd, HDC hdc);
// Belongs in the handling of WM_PAINT and must be matched by EndPaint with the same structure.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC CreateCompatibleDC(HDC hdc);
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
BOOL DeleteDC(HDC hdc);
HWND WindowFromDC(HDC hdc);
int SaveDC(HDC hdc);
// Takes the level SaveDC returned, or a negative count back from the present: -1 restores the
// latest save. Going back to an older level drops the saves made after it.
BOOL RestoreDC(HDC hdc, int saved);

// HORZSIZE and VERTSIZE ask for millimetres, HORZRES and VERTRES for pixels.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int TECHNOLOGY = 2;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
// An answer to GetDeviceCaps(TECHNOLOGY), despite the prefix it shares with the DrawText formats:
// DT_RASDISPLAY and DT_CENTER are both 1, DT_RASPRINTER and DT_RIGHT both 2.
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
// Bits to test with & in the answer for RASTERCAPS, not values to compare with it.
constexpr int RC_BITBLT = 1;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
int GetDeviceCaps(HDC hdc, int index);

// Colours and modes of a device context.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
// A mode less one is a truth table. Bits 0 to 3 give the result for pen/destination bits 0/0, 0/1,
// 1/0 and 1/1. R2_XORPEN is 7, less one 0110: set where the two differ. R2_COPYPEN is 13, less one
// 1100: the pen alone decides.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
// Returns the previous mode, for putting back after an XOR drawing. Valid modes start at 1, which
// leaves 0 free to report failure.
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT point);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);

// Mapping modes.
constexpr int MM_TEXT = 1;
// In the metric, English and twips modes y grows upwards, so points below the origin have negative
// y; in MM_TEXT y grows downwards.
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
// Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC, so SetMapMode comes first. In
// MM_ISOTROPIC the window extent is set before the viewport extent, because the viewport is then
// adjusted to keep both axes at one scale.
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
// Adds to the current origin, where SetWindowOrgEx replaces it.
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL GetWindowExtEx(HDC hdc, SIZE* size);
BOOL GetViewportExtEx(HDC hdc, SIZE* size);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT point);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT point);
BOOL DPtoLP(HDC hdc, LPPOINT points, int count);
// Converts the points in place. A device coordinate is (logical - window origin) * viewport extent
// / window extent + viewport origin: with origins 0, a window extent of 1000 and a viewport extent
// of 200, logical 500 becomes 100. DPtoLP goes the other way.
BOOL LPtoDP(HDC hdc, LPPOINT points, int count);

// Objects.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
struct LOGPEN {
    UINT lopnStyle;
    // A POINT, though the width is in x alone; y is not used.
    POINT lopnWidth;
    COLORREF lopnColor;
};
// Width 0 gives a pen one pixel wide whatever the mapping mode. The dashed and dotted styles are
// for such thin pens.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = 1;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Read according to lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN. It
    // has pointer size so that the handle fits.
    ULONG_PTR lbHatch;
};
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
// The result is a generic handle that callers cast to HPEN, HBRUSH or HFONT. Stock objects need no
// DeleteObject.
HGDIOBJ GetStockObject(int index);
// Returns the object of the same kind that was selected before. Keep it and select it back before
// deleting your own object or the context; for a region the result is a region type such as
// SIMPLEREGION, not a handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_DC = 3;
constexpr int OBJ_PAL = 5;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;
constexpr int OBJ_MEMDC = 10;
DWORD GetObjectType(HGDIOBJ object);
// The object's kind decides which structure the buffer must hold: BITMAP, LOGPEN, LOGBRUSH or
// LOGFONT. The size guards the buffer's length.
int GetObject(HGDIOBJ object, int size, LPVOID buffer);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL UnrealizeObject(HGDIOBJ object);

// Fonts.
constexpr int LF_FACESIZE = 32;
struct LOGFONT {
    // Negative asks for a character height, positive for a cell height that includes internal
    // leading. Ten points at 96 pixels per inch is -MulDiv(10, 96, 72), which is -13.
    LONG lfHeight;
    LONG lfWidth;
    // In tenths of a degree, counter-clockwise: 900 makes text run upwards.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminator counts, so a face name has at most 31 characters.
    CHAR lfFaceName[LF_FACESIZE];
};
using LPLOGFONT = LOGFONT*;
struct TEXTMETRIC {
    // Ascent plus descent. Lines of text are spaced by tmHeight + tmExternalLeading, since
    // external leading lies outside the height.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    CHAR tmFirstChar;
    CHAR tmLastChar;
    CHAR tmDefaultChar;
    CHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using LPTEXTMETRIC = TEXTMETRIC*;
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
// The pitch sits in the low bits and the FF_ family in the high four, so one byte holds both:
// FIXED_PITCH | FF_MODERN is 0x31.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC metrics);
int GetTextFace(HDC hdc, int size, LPSTR face);
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, SIZE* size);
inline BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int length, SIZE* size) {
    return GetTextExtentPoint32(hdc, text, length, size);
}
// Writes last - first + 1 widths, since both ends are included: 'a' to 'z' needs room for 26.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);

// Text.
constexpr UINT TA_NOUPDATECP = 0;
// Text then starts at the current position, which moves along with it, and the x and y given to
// TextOut are ignored.
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Contains the bit of TA_RIGHT, as TA_BASELINE (24) contains that of TA_BOTTOM (8). Mask with
// TA_CENTER or TA_BASELINE and compare; testing the TA_RIGHT bit alone also matches centred text.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length);
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
// With dx given, it holds one advance per character and replaces the font's own spacing. The
// rectangle serves ETO_OPAQUE as background and ETO_CLIPPED as clip.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const int* dx);
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
// Works together with DT_SINGLELINE, as DT_BOTTOM does.
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
// Measures without drawing: DrawText adjusts the rectangle to fit the text, so pass a copy if the
// original is still needed.
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
// A length of -1 means the text is null-terminated. Unless DT_NOPREFIX is set, "&" underlines the
// next character and "&&" shows one ampersand.
int DrawText(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format);

// Lines and shapes.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// Draws from the current position up to, but not including, the end point, then makes that point
// current. MoveToEx sets the start.
BOOL LineTo(HDC hdc, int x, int y);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point);
BOOL Polyline(HDC hdc, const POINT* points, int count);
// Polylines one after the other, each drawn as Polyline draws it.
BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines);
BOOL Polygon(HDC hdc, const POINT* points, int count);
// Outlines with the selected pen and fills with the selected brush; select NULL_BRUSH for an
// outline alone. The right and bottom edges are excluded, so 0, 0, 10, 10 covers pixels 0 to 9.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
// Drawn by XOR, so a second call with the same rectangle removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
// An edge joins one outer and one inner line. Raised (0x5) and sunken (0xA) use the same sense
// twice; etched (0x6) and bump (0x9) mix them, which gives a groove or a ridge.
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = 0x000F;
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
// Parts of the system's controls: the size grip of a status line (DFC_SCROLL with
// DFCS_SCROLLSIZEGRIP) and the edge of a push button (DFC_BUTTON, DFCS_PUSHED when down).
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFCS_SCROLLSIZEGRIP = 0x0008;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_PUSHED = 0x0200;
BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state);

// Bitmaps and raster operations.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Positive means the rows run from the bottom up, negative from the top down.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD {
    // Blue comes first in memory, the reverse of COLORREF, so the two cannot be copied over each
    // other.
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry but used as the start of a longer table. A 256-colour bitmap needs
    // sizeof(BITMAPINFO) + 255 * sizeof(RGBQUAD) bytes.
    RGBQUAD bmiColors[1];
};
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
// Rows of the bits are padded to 16 bits: 10 pixels at 1 bit take 2 bytes. The DIB calls pad to 32
// bits, so the same row takes 4 there.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Passed as init to CreateDIBitmap to fill the new bitmap from bits; without it the contents are
// not initialised.
constexpr DWORD CBM_INIT = 4;
LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);

// The third byte is a truth table built from pattern 0xF0, source 0xCC and destination 0xAA.
// SRCAND is 0xCC & 0xAA = 0x88, SRCINVERT is 0xCC ^ 0xAA = 0x66 and PATINVERT is 0xF0 ^ 0xAA =
// 0x5A.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
// Has no source context, so only operations without a source fit: PATCOPY, PATINVERT, DSTINVERT,
// BLACKNESS and WHITENESS.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// Bitmaps (IMAGE_BITMAP, in win/controls.h) from files (LR_LOADFROMFILE: BMP, PNG, ...) or
// from a module's bitmap resources.
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

// Palettes: the surface is true colour, so palettes only carry their entries.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // The first of palNumEntries entries; the caller allocates room for the rest behind the
    // structure.
    PALETTEENTRY palPalEntry[1];
};
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC hdc);

// Regions and clipping.
constexpr int ERROR = 0;
// An empty region is a success with value 1; only ERROR is 0. A nonzero result therefore does not
// mean that there is area.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// The destination must already be a region, for example from CreateRectRgn(0, 0, 0, 0), and may
// also be one of the sources. RGN_DIFF keeps a without b, so order matters there; RGN_COPY ignores
// b.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, LPRECT rect);
// A null region removes the clipping. IntersectClipRect and ExcludeClipRect only narrow what is
// there, so use SaveDC and RestoreDC around them to widen it again.
int SelectClipRgn(HDC hdc, HRGN region);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT rect);
BOOL RectVisible(HDC hdc, const RECT* rect);

// Rectangles.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dest, const RECT* src);
// True when width or height is zero or negative, so a rectangle with swapped edges counts as
// empty.
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
// Left and top are inside, right and bottom outside: for {0, 0, 10, 10} the point (9, 9) is in and
// (10, 10) is not.
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Moves both opposite edges, so the width changes by twice dx: {10, 10, 20, 20} by 2, 2 becomes
// {8, 8, 22, 22}. Negative values shrink.
BOOL InflateRect(LPRECT rect, int dx, int dy);
// FALSE with an empty result when nothing overlaps; rectangles that merely share an edge do not.
// {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10, 10}.
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
// The bounding box of both, which can cover area in neither. An empty rectangle is ignored.
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
// Takes b away only where it spans a completely in one direction, since what remains must be a
// rectangle; otherwise the result is a itself.
BOOL SubtractRect(LPRECT dest, const RECT* a, const RECT* b);
// The product is held in 64 bits and the quotient rounded to nearest, so large factors do not
// overflow midway. A zero denominator or a result that does not fit gives -1, which is also a
// possible true result.
int MulDiv(int number, int numerator, int denominator);
