// Basic types and helper macros of the window layer, with the Win32 names the designer's
// code is written against. Handles are opaque pointers; the sizes are fixed so records
// keep the same layout on every build.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using COLORREF = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using ATOM = WORD;

#ifndef TRUE
// The guard tests TRUE alone, so a header that defined TRUE earlier must have defined FALSE as
// well.
#define TRUE 1
#define FALSE 0
#endif
#define CALLBACK
#define WINAPI
#define APIENTRY

// Each use declares its own incomplete struct, so handles of different kinds are distinct pointer
// types and passing an HMENU where an HWND is expected does not compile. The struct is never
// completed here, so a handle cannot be dereferenced.
#define QUILL_DECLARE_HANDLE(name) \
    struct name##__;               \
    using name = name##__*

QUILL_DECLARE_HANDLE(HWND);
QUILL_DECLARE_HANDLE(HINSTANCE);
QUILL_DECLARE_HANDLE(HMENU);
QUILL_DECLARE_HANDLE(HACCEL);
QUILL_DECLARE_HANDLE(HDC);
QUILL_DECLARE_HANDLE(HGDIOBJ);
QUILL_DECLARE_HANDLE(HICON);
QUILL_DECLARE_HANDLE(HCURSOR);
QUILL_DECLARE_HANDLE(HRSRC);
QUILL_DECLARE_HANDLE(HGLOBAL);
// The trailing underscore keeps this type apart from HANDLE, which is a plain void* and so accepts
// any of these handles without a cast.
QUILL_DECLARE_HANDLE(HANDLE_);
QUILL_DECLARE_HANDLE(HIMAGELIST);
using HMODULE = HINSTANCE;
using HANDLE = void*;
// GDI objects share one handle space so SelectObject and DeleteObject take any of them.
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;
using HPALETTE = HGDIOBJ;

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// By the Win32 convention right and bottom lie just past the area, so the width is right - left:
// 10 to 30 covers 20 pixels.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// LOWORD and HIWORD see only the low 32 bits of a pointer-sized value: 0x12345678 gives 0x5678 and
// 0x1234, and higher bits are dropped.
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xffff); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xffff); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xff); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xff); }
// hi is widened to DWORD before the shift; a WORD would be promoted to signed int, and a value
// from 0x8000 up would reach its sign bit. MAKELONG(0x5678, 0x1234) is 0x12345678.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return WORD(lo | (WORD(hi) << 8)); }
// The packed value passes through the unsigned DWORD, so with 64-bit pointers it is zero-extended
// and never negative, even when hi has its top bit set.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LRESULT>(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM, as mouse messages carry them.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
// The cast to SHORT restores the sign. A y of -5 is packed as 0xFFFB, which HIWORD alone would
// report as 65531; points left of or above the client area need this.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }
// Red sits in the lowest byte and the top byte stays zero: RGB(0x12, 0x34, 0x56) is 0x00563412,
// the reverse of the usual RRGGBB notation.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xff); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xff); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xff); }
// Carries a number in a pointer's place, so the result must not be read as text. The WORD cast
// keeps 16 bits: 65537 would become 1.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
// Test this before treating a name as text. Every value below 0x10000 counts as a number, a null
// pointer included.
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)

// Records the window layer exchanges with its callers, laid out as the callers expect.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    DWORD lPrivate; // the character a key-down carries, for TranslateMessage
};
using LPMSG = MSG*;

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
// cbSize comes first and moves the other fields, so a WNDCLASSEX pointer cannot stand in for a
// WNDCLASS pointer.
struct WNDCLASSEX {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
using LPWNDCLASS = WNDCLASS*;

// Size and position run cy, cx, y, x, the reverse of the order in which CreateMDIWindow takes
// them, so a positional initialiser must follow the order here.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// Header of every WM_NOTIFY record.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// The alignment of key leaves a padding byte after fVirt, so the record takes 6 bytes. Compiled
// accelerator entries take 8 and must be converted field by field, not copied as a block.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;

// One 64-bit count in two halves: widen dwHighDateTime before shifting it by 32. The struct is
// aligned only for DWORD, so do not read it through a 64-bit pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

using FARPROC = void (*)();
using PROC = FARPROC;

// All bits are set, so this value is not null and a plain null test does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))
// The size of a buffer with its ending zero, as in WIN32_FIND_DATA::cFileName, which leaves room
// for 259 bytes of text.
#define MAX_PATH 260
