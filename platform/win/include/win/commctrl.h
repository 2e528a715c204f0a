// The common controls: list view, tab control, up-down, tool tips, image lists and
// property sheets.
#pragma once

#include "win/types.h"

// Declares the interface through which programs drive the common controls: window class names,
// style bits, messages, notification codes and the structures they carry. A program creates a
// window of one of these classes, sends it messages with a structure whose mask says which fields
// count, and gets events back through WM_NOTIFY with a structure that starts with NMHDR. Image
// lists are separate objects reached by handle; list views and tabs take them through their
// SETIMAGELIST messages. Values are grouped by control, and the same number can mean different
// things to different controls.
#define WC_LISTVIEW "SysListView32"
#define WC_TABCONTROL "SysTabControl32"
#define UPDOWN_CLASS "msctls_updown32"
#define TOOLTIPS_CLASS "tooltips_class32"

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
// Nothing to initialise here: the classes exist from the start.
inline void InitCommonControls() {}
// Ignores its argument, so neither dwSize nor dwICC affects the result.
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }

// Notification codes shared by the common controls.
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
// Notification codes are negative numbers stored as UINT: -3 becomes 0xFFFFFFFD. Compare them as
// UINT, the type of NMHDR's code.
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RETURN = static_cast<UINT>(-4);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT NM_RDBLCLK = static_cast<UINT>(-6);
constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);

// ---- Image lists ---------------------------------------------------------------------
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
// The value is the colour depth itself: 4, 8, 16, 24 or 32 bits. Depths share bits (24 is 0x18,
// which contains 0x08 and 0x10), so compare the whole depth field rather than testing one bit.
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
// RGB() leaves the top byte zero, so neither this nor CLR_DEFAULT can equal a real colour; white
// is 0x00FFFFFF.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

struct IMAGEINFO {
    HBITMAP hbmImage;
    HBITMAP hbmMask;
    int Unused1;
    int Unused2;
    // The cell of the requested image inside hbmImage, which can hold many images side by side.
    RECT rcImage;
};

// cx and cy fix the size of every image in the list; initial and grow only concern the room
// reserved. The caller releases the list with ImageList_Destroy.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
// Adds the images of a strip cut into cells of the list's width; returns the first index.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Pixels of the given colour become transparent, which replaces the separate mask bitmap of
// ImageList_Add.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// Later images move down by one: after removing index 1, the former index 2 is index 1, so stored
// indexes must be adjusted. Index -1 removes all images.
BOOL ImageList_Remove(HIMAGELIST list, int index);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// Returns the previous colour. CLR_NONE makes images with a mask draw transparently.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
// A bitmap resource cut into cells cx wide; mask the colour that is transparent
// (CLR_NONE: none).
HIMAGELIST ImageList_LoadBitmap(HINSTANCE instance, LPCSTR bitmap, int cx, int grow, COLORREF mask);

// ---- List view -----------------------------------------------------------------------
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// The view is a two-bit number, not a set of flags. LVS_LIST (3) contains the bit of LVS_REPORT
// (1), so test (style & LVS_TYPEMASK) == LVS_REPORT.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
// The control stores no item contents and asks its parent for them with LVN_GETDISPINFO.
constexpr DWORD LVS_OWNERDATA = 0x1000;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_ALIGNTOP = 0x0000;
constexpr DWORD LVS_ALIGNLEFT = 0x0800;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
// Extended styles go through LVM_SETEXTENDEDLISTVIEWSTYLE, never into the window style, where
// 0x0001 would mean LVS_REPORT.
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEM = LVM_FIRST + 5;
constexpr UINT LVM_SETITEM = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
// The search begins after the given index, so start with -1 to include item 0; -1 comes back when
// nothing matches.
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_FINDITEM = LVM_FIRST + 13;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
constexpr UINT LVM_GETCOLUMN = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMN = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_CREATEDRAGIMAGE = LVM_FIRST + 33;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;
// Calls a PFNLVCOMPARE with the lParam values of the items, so each item needs an lParam that
// identifies its data.
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;

// The LVIF bits go into LVITEM's mask; a field whose bit is missing is ignored when setting and
// not filled when reading.
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
// Set by the parent in its answer to LVN_GETDISPINFO, so that the control keeps the answer and
// need not ask again.
constexpr UINT LVIF_DI_SETITEM = 0x1000;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
// Bits 12 to 15 hold a state image number rather than separate flags, just as bits 8 to 11 hold
// the overlay number.
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;
// As iImage, makes the control ask for the image with LVN_GETDISPINFO when it needs it.
constexpr int I_IMAGECALLBACK = -1;
// A marker, not an address: compare the pointer with it before reading any text through it.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<std::intptr_t>(-1)))
// Moves a 1-based image number into the LVIS_STATEIMAGEMASK bits: 2 gives 0x2000, and 0 means no
// state image. Numbers above 15 no longer fit the mask.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
// Negative widths are requests to measure, not sizes: this one fits the widest item text, the next
// one also takes the header text into account.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
// For LVM_GETITEMRECT the chosen part is passed in the rectangle's left field, which the answer
// then overwrites.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;

// Codes count downwards from here: LVN_ITEMCHANGED is -101, or 0xFFFFFF9B as a UINT. Unsigned
// arithmetic wraps, so the subtraction is well defined.
constexpr UINT LVN_FIRST = static_cast<UINT>(-100);
// Comes before the change, and a TRUE result prevents it; LVN_ITEMCHANGED comes afterwards.
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
constexpr UINT LVN_BEGINRDRAG = LVN_FIRST - 11;
constexpr UINT LVN_GETDISPINFO = LVN_FIRST - 50;
constexpr UINT LVN_SETDISPINFO = LVN_FIRST - 51;
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;

struct LVITEM {
    UINT mask;
    int iItem;
    // 0 is the item itself; 1 and up are the further columns of the report view.
    int iSubItem;
    UINT state;
    // Says which bits of state count. To clear the selection, set LVIS_SELECTED here and leave it
    // out of state.
    UINT stateMask;
    LPSTR pszText;
    // Size of the pszText buffer when text is read; not used when text is set.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LPLVITEM = LVITEM*;

struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
};
using LPLVCOLUMN = LVCOLUMN*;

constexpr UINT LVFI_PARAM = 0x0001;
constexpr UINT LVFI_STRING = 0x0002;
struct LVFINDINFO {
    UINT flags;
    LPCSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};

struct NMLISTVIEW {
    // NMHDR comes first in every notification structure here, so the lParam of WM_NOTIFY can be
    // read as NMHDR first and cast once the code is known.
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    // LVIF bits of what changed. An item has just been selected when LVIF_STATE is set here and
    // LVIS_SELECTED is in uNewState but not in uOldState.
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
using NM_LISTVIEW = NMLISTVIEW;

struct NMLVDISPINFO {
    NMHDR hdr;
    // Its mask lists what the control wants; the parent fills just those fields.
    LVITEM item;
};
using LV_DISPINFO = NMLVDISPINFO;

// Has the same fields in the same order as NMLISTVIEW, with the modifier keys added at the end.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

// Compares the item data of two items; below 0 puts the first one first.
using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

// ---- Tab control ---------------------------------------------------------------------
constexpr DWORD TCS_TABS = 0x0000;
constexpr DWORD TCS_SINGLELINE = 0x0000;
constexpr DWORD TCS_BUTTONS = 0x0100;
constexpr DWORD TCS_MULTILINE = 0x0200;
constexpr DWORD TCS_FIXEDWIDTH = 0x0400;
constexpr DWORD TCS_FOCUSNEVER = 0x8000;

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
// Selecting a tab this way sends no TCN_SELCHANGE, so the caller must switch the page itself.
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
// wParam picks the direction: TRUE turns a page area into the window rectangle around it, FALSE
// turns a window rectangle into the page area left inside.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
// Differs from LVIF_PARAM (0x0004), so list view mask bits must not be used in a TCITEM.
constexpr UINT TCIF_PARAM = 0x0008;

struct TCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using TC_ITEM = TCITEM;

constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
// Sent before the switch; a TRUE result keeps the current tab.
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

// ---- Up-down -------------------------------------------------------------------------
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
// Takes the previous window in z-order as buddy, so the order in which the controls are created
// matters.
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

// 0x0400 is WM_USER, which makes this 0x0465. Tool tip messages start from the same base, so a
// number only has meaning together with the class of the receiving window.
constexpr UINT UDM_SETRANGE = 0x0400 + 101;
constexpr UINT UDM_GETRANGE = 0x0400 + 102;
constexpr UINT UDM_SETPOS = 0x0400 + 103;
constexpr UINT UDM_GETPOS = 0x0400 + 104;
constexpr UINT UDM_SETBUDDY = 0x0400 + 105;
constexpr UINT UDM_GETBUDDY = 0x0400 + 106;
// Takes full 32-bit limits, while UDM_SETRANGE packs both limits into 16 bits each.
constexpr UINT UDM_SETRANGE32 = 0x0400 + 111;
constexpr UINT UDM_GETRANGE32 = 0x0400 + 112;
constexpr UINT UDM_SETPOS32 = 0x0400 + 113;
constexpr UINT UDM_GETPOS32 = 0x0400 + 114;

constexpr UINT UDN_FIRST = static_cast<UINT>(-721);
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    // The proposed step, sent before iPos changes; the parent may alter it, or return nonzero to
    // refuse the step.
    int iDelta;
};

// ---- Tool tips -----------------------------------------------------------------------
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTM_ACTIVATE = 0x0400 + 1;
constexpr UINT TTM_ADDTOOL = 0x0400 + 4;
constexpr UINT TTM_DELTOOL = 0x0400 + 5;
constexpr UINT TTM_GETTEXT = 0x0400 + 11;
constexpr UINT TTM_UPDATETIPTEXT = 0x0400 + 12;
constexpr UINT TTM_GETTOOLCOUNT = 0x0400 + 13;
struct TOOLINFO {
    // Must hold the structure's size before the structure is sent.
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
};
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0;
constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
// Asks the tool's window for the text of a tool added with LPSTR_TEXTCALLBACK.
struct NMTTDISPINFO {
    NMHDR hdr;
    LPSTR lpszText;
    // Room for 79 characters and the ending zero; for longer text point lpszText at a buffer that
    // outlives the call.
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};

// Dragging an image: a copy of one image follows the pointer above every window until
// ImageList_EndDrag. Positions are relative to the window given to DragEnter (its window
// rectangle; the desktop's is the screen).
BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dxHotspot, int dyHotspot);
// Comes after ImageList_BeginDrag and shows the image; DragMove then follows the pointer, and
// DragLeave hides the image before EndDrag.
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragLeave(HWND lock);
// Hide the image while the window beneath is redrawn, then show it again, so that the drawing and
// the image do not damage each other.
BOOL ImageList_DragShowNolock(BOOL show);
void ImageList_EndDrag();
// The list that holds the dragged image (null when no drag runs), the current position
// and the hot spot.
HIMAGELIST ImageList_GetDragImage(POINT* position, POINT* hotspot);
