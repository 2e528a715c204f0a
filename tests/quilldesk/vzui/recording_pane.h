// A pane that records what its MDI child asks of it. The panes of the page windows come
// from the canvas, which this build does not have; this one stands in for them.
#pragma once

#include "vzui/uimdichild.h"
#include "vzui/uipane.h"

#include <owl/window.h>

#include <string>
#include <vector>

class RecordingPane : public TWindow, public UIPane {
public:
    struct Change {
        UIObject* object;
        int kind;
        int flags;
    };
    RecordingPane(UIMDIChild& child, const LayoutEntry& entry) : TWindow(&child), Entry(entry)
    {
        Attr.Style = WS_CHILD | WS_VISIBLE;
        LayoutParent parent{child.Attr.W, child.Attr.H, child.Attr.Style};
        ComputeChildPlacement(entry, parent, Attr.X, Attr.Y, Attr.W, Attr.H);
    }
    const LayoutEntry& GetLayoutEntry() const override { return Entry; }
    void Rebuild() override { ++Rebuilds; }
    void ObjectChanged(UIObject* object, int kind, int flags) override { Changes.push_back({object, kind, flags}); }
    void ScrollIntoView(UIObject* object, int flag) override { Shown.push_back({object, flag, 0}); }
    void ComputeMetrics() override { ++Metrics; }
    void RefreshContents() override { ++Refreshes; }
    int GetZoom() override { return Zoom; }
    void SetZoom(int percent, bool) override { Zoom = percent; }
    void EndTextNoteEdit() override { ++EndedEdits; }
    void CancelDrag() override { ++CancelledDrags; }
    UIObject* FirstSelected() override { return Selected.empty() ? nullptr : Selected.front(); }
    int SelectionCount() override { return static_cast<int>(Selected.size()); }
    std::vector<UIObject*> Selected;

    const LayoutEntry& Entry;
    int Rebuilds = 0, Metrics = 0, Refreshes = 0, EndedEdits = 0, CancelledDrags = 0;
    int Zoom = 100;
    std::vector<Change> Changes;
    std::vector<Change> Shown;
};

// Makes recording panes of every type of the entry's group.
inline TWindow* MakeRecordingPane(UIMDIChild& child, const LayoutEntry& entry)
{
    return new RecordingPane(child, entry);
}

inline RecordingPane* PagePane(UIMDIChild* child)
{
    return child ? dynamic_cast<RecordingPane*>(child->FindPane(PanePage)) : nullptr;
}
