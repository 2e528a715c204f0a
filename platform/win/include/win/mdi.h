// Multiple-document windows: the system class "MDICLIENT" holds MDI child windows, shown
// as Qt MDI sub-windows with their own captions. The frame's procedure calls
// DefFrameProc, each child's DefMDIChildProc, and the message loop TranslateMDISysAccel.
#pragma once

#include "win/types.h"

struct CLIENTCREATESTRUCT {
    HANDLE hWindowMenu;
    UINT idFirstChild;
};

struct MDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HANDLE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
};

constexpr UINT MDITILE_VERTICAL = 0x0000;
constexpr UINT MDITILE_HORIZONTAL = 0x0001;
constexpr UINT MDITILE_SKIPDISABLED = 0x0002;
constexpr UINT MDITILE_ZORDER = 0x0004;
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 closes the active child, Ctrl+F6 and Ctrl+Tab go to the next (with Shift, the
// previous). Answers whether the key was taken.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg);
HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND client,
                     HINSTANCE instance, LPARAM lParam);
