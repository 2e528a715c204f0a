// What an MDI child asks of its panes, and where the panes come from. The canvas makes
// every pane (the page pane, the palette panes, scroll bars and the divider) through the
// factory it installs; until it does, page windows are made without panes.
#pragma once

#include "vzui/uilayout.h"

#include <cstdint>

class TWindow;
class UIObject;
class UIMDIChild;

class UIPane {
public:
    virtual ~UIPane() = default;

    // The entry of the layout table the pane was made from; it places the pane whenever
    // the MDI child changes size.
    virtual const LayoutEntry& GetLayoutEntry() const = 0;
    // The pane's contents made again from the model.
    virtual void Rebuild() = 0;
    // A model object changed (kinds 1 repaint, 2 rebuild, 3 remove, 4 add, 5 remove
    // without deselecting, 6 add and repaint).
    virtual void ObjectChanged(UIObject* object, int kind, int flags) = 0;
    virtual void ScrollIntoView(UIObject* object, int flag) = 0;
    virtual void ComputeMetrics() = 0;
    // After the pane was moved or sized.
    virtual void RefreshContents() = 0;

    // The page pane's part: zoom in per cent, a running text-note edit, a running drag and
    // the selection.
    virtual int GetZoom() = 0;
    virtual void SetZoom(int percent, bool repaint) = 0;
    virtual void EndTextNoteEdit() = 0;
    virtual void CancelDrag() = 0;
    virtual UIObject* FirstSelected() = 0;
    virtual int SelectionCount() = 0;
};

// Makes the pane of one layout entry in an MDI child; null when there is no pane of that
// type. The pane must be a TWindow child of the MDI child that also is a UIPane. An
// allocation failure is thrown (std::bad_alloc) and reported by the caller.
using PaneFactory = TWindow* (*)(UIMDIChild& child, const LayoutEntry& entry);
void SetPaneFactory(PaneFactory factory);
PaneFactory GetPaneFactory();

// The canvas's snap grid on model units (x to the snap size, y to half of it), which the
// model's SnapPointToGrid hook uses; until the canvas installs it points are not snapped.
using SnapPointFunction = void (*)(std::int32_t& x, std::int32_t& y);
void SetSnapPointFunction(SnapPointFunction snap);
SnapPointFunction GetSnapPointFunction();
