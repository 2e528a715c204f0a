// Drawing and message utilities shared by the display objects and the goto-line code:
// centring a box, switching the main window off and on around long work, and letting
// pending messages through during long work while watching for ESC.
#pragma once

#include <cstdint>

#include <windows.h>

class Icon;

// The source shrunk evenly towards its middle to width × height (a size of 0, or one not
// smaller than the source's, leaves that axis alone); the odd pixel stays right and below.
// out may be the source itself.
void CenterRect(const RECT& source, std::int32_t width, std::int32_t height, RECT& out);

// Draws the icon's palette bitmap stretched into the destination rectangle; draws nothing
// when the bitmap, its pixels or the memory for them cannot be had.
void DrawBitmapStretched(HDC dc, const Icon* icon, const RECT& destination);

// The text in the first field of the main frame's status line (temporary when warn), and
// with warn the warning beep.
void ShowStatusMessage(const char* text, bool warn);

// EnableWindow on the main window with the opposite of disable. While a MainWindowOffHold
// lives, switching off happens once and switching on waits for the hold's end.
void DisableMainWindow(bool disable);

// Keeps the main window switched off from the first DisableMainWindow(true) inside its scope
// to the scope's end, for work that routes many goto lines one after another: every line
// switches the window off and on, and each switch repaints the whole frame (its menus, bars
// and panes), far more than a line costs. Holds nest; the outermost one switches back on.
class MainWindowOffHold {
public:
    MainWindowOffHold();
    ~MainWindowOffHold();
    MainWindowOffHold(const MainWindowOffHold&) = delete;
    MainWindowOffHold& operator=(const MainWindowOffHold&) = delete;
};

// Lets pending painting through while long work runs; false when ESC was pressed (or the
// program was asked to quit, which stays posted for the main loop). Mouse and keyboard
// input meanwhile is dropped, as the disabled main window would; every other message
// (timers, commands, notifications) waits until the work is done, so nothing edits or saves
// the program underneath it.
bool PumpMessagesUntilEscape();

// Selects a font, pen or brush for a scope and the one before it back at its end (none:
// nothing).
class UseGdiObject {
public:
    UseGdiObject(HDC dc, HGDIOBJ object) : dc_(dc), was_(object ? ::SelectObject(dc, object) : nullptr) {}
    ~UseGdiObject()
    {
        if (was_)
            ::SelectObject(dc_, was_);
    }
    UseGdiObject(const UseGdiObject&) = delete;
    UseGdiObject& operator=(const UseGdiObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ was_;
};
using UseFont = UseGdiObject;
using UsePen = UseGdiObject;

// SetCursorShape, the cursor hook of these utilities, is the main frame's (vzui/uimessages.h).
