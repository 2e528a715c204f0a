// The frame's calls into the command state, the menus, the tool bar and the status line,
// gathered in one place.
#pragma once

#include <windows.h>

class IconBoxChild;
class PowerBlock;
class StatusLineChild;
class TRect;
class TWindow;

namespace commandlink {

// The strips of the main frame, made as its children.
StatusLineChild* MakeStatusLine(TWindow* frame);
IconBoxChild* MakeToolBar(TWindow* frame);
void ShowStatusLine(StatusLineChild* line, bool show);
void ShowToolBar(IconBoxChild* bar, bool show);
void SetStatusText(StatusLineChild* line, int priority, const char* text, bool update);
// Takes the strips' heights off the rectangle (status line at the bottom, tool bar at the top).
void PlaceStrips(StatusLineChild* line, IconBoxChild* bar, TRect& rect);

// The command states: made when there is no controller, refreshed, and released at exit.
void CreateCommandHandler();
void RefreshCommands();
void ReleaseCommandViews();
void RegisterButtonClass();
void CreateImageLists();

// The hint string of a popup of the menu bar, 0 for none.
int PopupHint(HMENU bar, HMENU popup);
// The "Hide/Show Outputs" items of the block into the popup.
void BuildOutputsMenu(HMENU popup, PowerBlock* block);

} // namespace commandlink
