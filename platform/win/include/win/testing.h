// Test hooks of the window layer: what a person's hand would otherwise give. Tests (and
// reviewers) use them under QT_QPA_PLATFORM=offscreen; they drive the same code paths as
// real input.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace win::test {

// Mouse input at a client point of a window, as Qt delivers it (the layer then turns it
// into messages, honouring capture). message: WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
// WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP; keys: MK_SHIFT and MK_CONTROL, plus
// the buttons held during a move.
constexpr WPARAM MK_ALT = 0x8000; // for Key: the Alt key held
void Mouse(HWND hwnd, UINT message, int x, int y, WPARAM keys = 0);
// The same at a point relative to the window rectangle, so also over its non-client parts:
// a child's border or caption, a top-level window's menu bar.
void MouseInWindow(HWND hwnd, UINT message, int x, int y, WPARAM keys = 0);
// The mouse wheel turned over a client point, delta in WHEEL_DELTA units per notch (up
// positive), or tilted sideways (right positive); keys as for Mouse.
void Wheel(HWND hwnd, int x, int y, int delta, WPARAM keys = 0, bool sideways = false);
// A key press and release (or only one of them) on the window that has the focus, or on
// hwnd when given. vk is a VK_ code or an upper-case letter or digit; text is what the
// key types, if anything.
void Key(HWND hwnd, int vk, WPARAM keys = 0, const char* text = nullptr, bool press = true, bool release = true);
// Text typed on the window that has the focus, a key for each character (ASCII), with Shift
// for the capitals, as a hand types it.
void Type(const char* text);

// Runs the message queue and Qt's pending events until both are empty.
void ProcessEvents();

// Scripted message boxes: the next boxes answer these ids (IDOK, IDYES, ...) in turn
// instead of waiting for a user; each shown box is recorded.
struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type; // MB_xxx flags as given
    int answer;
};
void AnswerNextMessageBox(int answer);
const std::vector<MessageBoxRecord>& MessageBoxes();
// The texts of the recorded boxes, in order.
std::vector<std::string> MessageBoxTexts();
void ClearMessageBoxes();

// Sounds of MessageBeep, in order (they stay silent under the offscreen platform).
struct MessageBeepRecord {
    UINT type;               // MB_ICONxxx or 0xFFFFFFFF, as given
    std::size_t boxesBefore; // message boxes recorded when it sounded
};
const std::vector<MessageBeepRecord>& MessageBeeps();
void ClearMessageBeeps();

// Popup menus shown by TrackPopupMenu: answer with this command id (0: dismissed); an id the
// popup does not offer (grayed or missing) is not chosen, as with the mouse.
void AnswerNextPopupMenu(UINT command);

// Drags the sizing border of a child window made with WS_THICKFRAME by its bottom-right
// corner by (dx, dy), as the left button would; false when the window has no such border.
bool DragSizingBorder(HWND hwnd, int dx, int dy);
// The window manager's close button of a top-level window (its title bar's X): the frame
// gets what the window system sends it then; false when the window is not top-level.
bool CloseFromWindowManager(HWND hwnd);
// Saves what the window shows (frame, menu bar, children) as a PNG file.
bool SaveWindowPng(HWND hwnd, const std::string& path);
// The colour of one pixel of what the window shows, at a point relative to its window
// rectangle; CLR_INVALID outside.
COLORREF WindowPixel(HWND hwnd, int x, int y);
// What the window's device contexts have drawn in its client area, row by row from the top
// (width x height colours); empty for a window that is gone.
std::vector<COLORREF> ClientPixels(HWND hwnd, int* width = nullptr, int* height = nullptr);

} // namespace win::test

namespace win::test {
// ShellExecute records what it would open instead of opening it.
void InterceptShell(bool on);
const std::vector<std::string>& ShellOpened();

// What the help window shows, as a reader sees it: the window (null when none is open), the
// page, the topic it was opened at ("contents" for the top) and the text of the line at the
// top of its view.
struct HelpShown {
    HWND window = nullptr;
    std::string page;
    std::string topic;
    std::string topText;
};
HelpShown ShownHelp();
} // namespace win::test

namespace win::test {
// The program gains or loses the user's attention, as when another program's window is
// clicked: WM_ACTIVATE / WM_NCACTIVATE to the active window and WM_ACTIVATEAPP to every
// top-level window.
void SetApplicationActive(bool active);
} // namespace win::test
