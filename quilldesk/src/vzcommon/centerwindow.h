// Centring a window over its owner, shared by the designer's dialogs and the soft dialogs.
#pragma once

#include <windows.h>

// Where a window of the size goes to stand centred on its owner: over the owner when that
// keeps it wholly on the screen, else centred on the screen.
POINT CenterPosition(const RECT& window, const RECT* owner, int screenWidth, int screenHeight);

// Moves the window to the centre of its owner, or of the screen when that would put it
// partly off the screen or it has no owner.
void CenterWindowOnParent(HWND window);
