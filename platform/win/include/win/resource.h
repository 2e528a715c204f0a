// Resources of a module: strings, menus, accelerators, dialog templates, raw data and
// bitmaps, compiled from resource scripts by quillrc and found per module (a null module
// is the program itself).
#pragma once

#include "win/types.h"



#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// A name is an integer resource, "#123" for the number 123, or a text compared without
// regard to case.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The data stays where the module holds it, read-only, for as long as the module is loaded.
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);

// Copies string id into buffer (at most size - 1 bytes, never a partial UTF-8 character)
// and ends it with a zero; returns the bytes copied, 0 when there is no such string.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

inline HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) { return FindResource(module, name, type); }
inline int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    return LoadString(instance, id, buffer, size);
}

// Builders over the compiled resources; null when the module has no such resource.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// A device-independent bitmap resource as a bitmap of the layer (delete with DeleteObject).
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

inline HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) { return LoadMenu(instance, name); }
inline HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) { return LoadAccelerators(instance, name); }
inline HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) { return LoadBitmap(instance, name); }

// Icons: from a module's ICON resources (shared: they live as long as the program), or
// the standard icons with a null instance. DestroyIcon is for icons made elsewhere.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);
// Draws the icon at its own size with its transparency.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
inline HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return LoadIcon(instance, name); }
