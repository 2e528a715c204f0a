// The demonstration window of the window layer: a menu bar and drawn content.
#pragma once

#include <windows.h>

namespace windemo {

// Command ids of the demo's menu.
constexpr WORD kCmdExit = 100;
constexpr WORD kCmdGrid = 200;
constexpr WORD kCmdAbout = 300;

// The fixed colours the demo paints with (the screenshot test checks them).
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kBlock = RGB(0, 0, 128);
constexpr COLORREF kSelected = RGB(255, 0, 0);
constexpr COLORREF kGrid = RGB(192, 192, 192);

// Block rectangles in client coordinates.
constexpr RECT kBlocks[] = {{40, 40, 160, 100}, {240, 40, 360, 100}, {140, 170, 260, 230}};

// Creates the demo's main window (hidden) with its menu; the accelerators go to *keys.
HWND CreateDemoWindow(HINSTANCE instance, HACCEL* keys);

} // namespace windemo
