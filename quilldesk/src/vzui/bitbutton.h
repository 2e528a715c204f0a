// The tool bar's buttons: windows of the class "BITBUTTON" that show a 16-pixel picture of
// the tool-bar bitmap (1001) and an optional caption, draw their own raised or pressed
// edge and disabled look, report a click to the parent with WM_COMMAND code 0 and the
// pointer passing over them with code 3.
#pragma once

#include <windows.h>

#include <cstdint>

// Bits of a button's state.
constexpr DWORD BitButtonUp = 1;
constexpr DWORD BitButtonDown = 2;
constexpr DWORD BitButtonDisabled = 4;
// Notification codes to the parent.
constexpr WORD BitButtonClicked = 0;
constexpr WORD BitButtonPointerOver = 3;

// What the creation data of a button points to (the font is a handle, so it takes a
// pointer's width rather than 32 bits).
struct BitButtonCreateParams {
    std::int32_t imageIndex;
    HFONT font;          // null: the system font
    std::int32_t pictureShare;  // tenths of the width given to the picture; 0 means 5
};

// Registers the class once, before the tool bar is made; answers the class atom.
ATOM RegisterBitButtonClass();
LRESULT BitButtonWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

DWORD GetBitButtonState(HWND hButton);
// Sets or clears the disabled bit; no repaint.
void SetBitButtonDisabled(HWND hButton, BOOL disabled);
// The picture and caption rectangles the button laid out at creation.
RECT GetBitButtonPictureRect(HWND hButton);
RECT GetBitButtonCaptionRect(HWND hButton);
