// What the frame's edit, view and scroll commands share: the page pane of a page window,
// the note editor open in it, the key presses sent to that editor, the zoom arithmetic,
// and the default-printer question of the page grid.
#pragma once

#include <windows.h>

class EditMDI;
class ObjectChild;

class UIMDIFrame;

// The page pane of the active page window after the page-window rule: without a page
// window the status text (33, or 34 for the commands that scale) and a beep, without a
// page pane message 19; null in both cases. commitNote ends a running note edit first.
ObjectChild* ActivePagePane(UIMDIFrame& frame, bool commitNote, int statusId = 33);
// The page pane of the page window, or null when it has none (or is not the canvas's).
ObjectChild* PagePaneOf(EditMDI* window);
// The edit control of the note being edited in place in the pane, or null.
HWND NoteEditWindow(ObjectChild* pane);
// A key press: WM_KEYDOWN then WM_KEYUP with the virtual key.
void SendKeyPress(HWND window, WPARAM virtualKey);

// The zoom and step that Zoom In (direction +1) and Zoom Out (-1) give from a zoom on a
// level (step 1 to 11): In adds step + 1 up to 100 (step 11), Out takes step away down
// to 35 (step 1).
struct ZoomLevel {
    int zoom;
    int step;
};
ZoomLevel NextZoomLevel(int zoom, int step, int direction);

// Whether the system has a default printer; the print layer answers unless a test put
// its own question in place (null restores the print layer's).
bool HasDefaultPrinter();
void SetDefaultPrinterQuery(bool (*query)());
