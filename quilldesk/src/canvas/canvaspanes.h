// The canvas's side of the frame's pane seam: the factory that makes the page pane and the
// scroll-bar panes of the MDI children, and the snap grid the model asks for.
#pragma once

#include "vzui/uilayout.h"

class TWindow;
class UIMDIChild;

// The pane of one layout entry: the page pane in a page window, a scroll bar in any MDI
// child; null for other types.
TWindow* MakeCanvasPane(UIMDIChild& child, const LayoutEntry& entry);
// Installs the factory and the snap grid with the frame; the program calls it before it
// starts the frame.
void InstallCanvasPanes();
