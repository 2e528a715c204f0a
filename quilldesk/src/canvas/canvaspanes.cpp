/*
 * Registers the pane factory and the grid snap with the frame, the factory choosing a pane class
 * by the type of the layout entry.
 */
#include "canvas/canvaspanes.h"

#include "canvas/editchild.h"
#include "canvas/scrollbar.h"
#include "canvas/zoomunits.h"
#include "vzui/divider.h"
#include "vzui/editmdi.h"
#include "vzui/uipane.h"

namespace {

void SnapUnits(std::int32_t& x, std::int32_t& y) { SnapPointToGrid(x, y); }

} // namespace

TWindow* MakeCanvasPane(UIMDIChild& child, const LayoutEntry& entry)
{
    switch (entry.type) {
    case PanePage:
        // The page pane takes its program and page from the window, so a child of another class
        // gets no pane.
        if (auto* window = dynamic_cast<EditMDI*>(&child))
            return new EditChild(&child, entry, window->GetProgram(), window->GetPage());
        return nullptr;
    case PaneHScrollBar: return new ScrollBar(&child, entry, true);
    case PaneVScrollBar: return new ScrollBar(&child, entry, false);
    case PaneDivider: return new Divider(&child, entry);
    default: return nullptr;
    }
}

void InstallCanvasPanes()
{
    SetPaneFactory(MakeCanvasPane);
    SetSnapPointFunction(SnapUnits);
}
