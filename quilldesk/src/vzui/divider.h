// The line between the two palette panes of a palette window (pane type 263).
#pragma once

#include "canvas/objectchild.h"
#include "vzui/uilayout.h"

// A child window that always has a border, whatever its layout entry's flags say: one pixel
// high in the shipped table, its border is the line. The base operations of ChildWindow do
// nothing for it.
class Divider : public ChildWindow {
public:
    Divider(TWindow* parent, const LayoutEntry& entry);

    // The kind of pane it is in the layout table.
    short LayoutKind() const { return PaneDivider; }
};
