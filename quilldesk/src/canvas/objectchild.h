// The panes of the MDI children. ChildWindow is the base of every pane made from the pane
// layout table; ObjectChild is the view pane, the canvas proper: it keeps the display
// objects of what it shows in six layers and a spatial grid, paints them layer by layer,
// keeps a selection of model objects, maps between device pixels, logical coordinates and
// the model's units under a zoom, and scrolls with the scroll-bar panes of its MDI child.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <owl/window.h>

#include "canvas/dispobj.h"
#include "canvas/grid.h"
#include "canvas/pagelayout.h"
#include "canvas/zoomunits.h"
#include "vzui/uipane.h"

class FontObject;
class ObjectChild;
class ScrollBar;
class UIMDIFrame;

// The ordered selection of a pane: model objects it does not own. Adding and removing
// repaint the object.
class SelectedList {
public:
    explicit SelectedList(ObjectChild* owner) : owner_(owner) {}
    void add(UIObject* object);
    void detach(UIObject* object);
    // Detaches every element, each repainted (unless quiet), and empties the list.
    void flush(bool quiet = false);
    bool contains(const UIObject* object) const;
    UIObject* first() const { return items_.empty() ? nullptr : items_.front(); }
    int count() const { return static_cast<int>(items_.size()); }
    const std::vector<UIObject*>& items() const { return items_; }

private:
    ObjectChild* owner_;
    std::vector<UIObject*> items_;
};

class BandList;
class VZTextBase;

// The one drag of a selection that runs at a time, handed to the target pane's drop
// operations. Press point logical, in the source pane.
struct DragInfo {
    SelectedList* selection = nullptr;
    DisplayObject* grabbed = nullptr;
    ObjectChild* source = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;

    // The press point less the top-left corner of the grabbed object's anchor.
    POINT GrabOffset() const;
    UIObject* GrabbedModel() const { return grabbed ? grabbed->model : nullptr; }
};
extern DragInfo TheDragInfo;

// The pane-capability query's bits; 0x10 marks a pane that prints.
constexpr LRESULT PaneCapabilityPrinting = 0x10;

class ChildWindow : public TWindow, public UIPane {
public:
    ChildWindow(TWindow* parent, const LayoutEntry& entry);

    const LayoutEntry& GetLayoutEntry() const override { return *Entry; }

    virtual void AttachScrollBar(ScrollBar* /*bar*/, bool /*horizontal*/) {}
    virtual void ScrollTo(int /*position*/, bool /*horizontal*/) {}
    void Rebuild() override { Invalidate(); }
    void RefreshContents() override {}
    void ObjectChanged(UIObject*, int, int) override {}
    void ScrollIntoView(UIObject*, int) override {}
    void ComputeMetrics() override {}
    // 0 not a drop target, 1 a target that refuses, 2 one that accepts.
    virtual int QueryDrop(DragInfo& /*info*/, int /*x*/, int /*y*/) { return 0; }
    virtual void BeginDragFeedback(DragInfo& /*info*/) {}
    virtual void EndDragFeedback(DragInfo& /*info*/, bool /*dropFailed*/) {}
    virtual void DropAt(DragInfo& /*info*/, int /*x*/, int /*y*/) {}
    virtual void OutlineAt(DragInfo& /*info*/, BandList& /*bands*/, int /*x*/, int /*y*/) {}
    // The named font of the layout entry; never null (a built-in fallback).
    virtual FontObject* GetFont();

    // The page pane's part of the pane seam; a plain pane has no zoom, edit or selection.
    int GetZoom() override { return 100; }
    void SetZoom(int, bool) override {}
    void EndTextNoteEdit() override {}
    void CancelDrag() override {}
    UIObject* FirstSelected() override { return nullptr; }
    int SelectionCount() override { return 0; }

    LRESULT EvCapabilityQuery(WPARAM, LPARAM) { return CapabilityBits(); }
    virtual LRESULT CapabilityBits() const { return 4; }

protected:
    const LayoutEntry* Entry;

    DECLARE_RESPONSE_TABLE(ChildWindow);
};

class ObjectChild : public ChildWindow {
public:
    static constexpr int LayerCount = 6;
    // The block drag's messages (WM_USER + 206 and + 207).
    // 1230: a block dropped (wParam the palette icon or 0, lParam the packed screen point);
    // 1231: a block dragged over (lParam a client point the pane may snap).
    static constexpr UINT BlockDropMessage = WM_USER + 206;
    static constexpr UINT BlockDragOverMessage = WM_USER + 207;

    ObjectChild(TWindow* parent, const LayoutEntry& entry);
    ~ObjectChild() override;

    const char* GetClassName() override { return "UIOBJECTCHILD"; }
    void GetWindowClass(WNDCLASS& wc) override;
    void SetupWindow() override;
    LRESULT CapabilityBits() const override { return 12; }

    // The pane's device context: it keeps its mapping for every drawing and conversion. A
    // pane that prints answers the printer's.
    virtual HDC PaneDC();
    // The factor text notes' own fonts are scaled by when this pane draws them: 1 on the
    // screen, the printer's resolution over the screen's while printing.
    virtual void NoteFontScale(int& numerator, int& denominator) const { numerator = denominator = 1; }
    // Draws what meets the logical rectangle.
    virtual void Paint(HDC dc, const RECT& logical);

    // ChildWindow's operations.
    void AttachScrollBar(ScrollBar* bar, bool horizontal) override;
    void ScrollTo(int position, bool horizontal) override;
    void Rebuild() override { Invalidate(); }
    void RefreshContents() override { Rebuild(); }
    void ObjectChanged(UIObject* object, int kind, int flags) override;
    void ScrollIntoView(UIObject* object, int select) override;
    void ComputeMetrics() override;

    virtual void AddDisplayObjects(UIObject* /*object*/, bool /*invalidate*/) {}
    // Opens the in-place editor over the note (the page pane's); false when none opened.
    virtual bool BeginTextNoteEdit(class VZTextUI* /*note*/) { return false; }
    virtual bool SelectObject(UIObject* object, bool exclusive, int how);
    virtual void DeselectObject(UIObject* object, bool repaint = true);
    virtual bool AllowsMultipleSelection() const { return false; }

    // Display objects.
    bool AddDisplayObject(DisplayObject* d);
    void RemoveDisplayObjectAt(int layer, int index, bool invalidate);
    void ClearDisplayObjects();
    void InvalidateObject(const DisplayObject* d);
    DisplayObject* HitTest(std::int32_t x, std::int32_t y) const { return Objects.FindAt(x, y); }
    DisplayObject* NextObjectInRect(GridWalk& walk) const { return Objects.NextInRect(walk); }
    DisplayObject* FindDisplayObject(const UIObject* object, int classId) const;
    void ContentExtent(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) const;
    void RepaintModelObject(UIObject* object);
    bool RemoveDisplayObjectsOf(UIObject* object, bool deselect);
    void RecreateDisplayObjects(UIObject* object);
    const std::vector<DisplayObject*>& Layer(int layer) const { return Layers[static_cast<std::size_t>(layer)]; }
    const Grid& GetGrid() const { return Objects; }

    // Zoom and coordinates.
    int GetZoom() override { return Zoom; }
    int GetZoomStep() const { return ZoomStep; }
    void SetZoom(int percent, bool repaint) override;
    void SetZoom(int zoom, int step);
    int QuantizeZoom() { return ::QuantizeZoom(Zoom, ZoomStep); }
    void DeviceToLogical(POINT& p);
    void DeviceToLogical(std::int32_t x, std::int32_t y, std::int32_t& lx, std::int32_t& ly);
    RECT DeviceToLogical(POINT a, POINT b);
    void LogicalToDevice(POINT& p);
    void LogicalToDevice(std::int32_t x, std::int32_t y, std::int32_t& dx, std::int32_t& dy);
    void UnitsToLogical(std::int32_t ux, std::int32_t uy, std::int32_t& x, std::int32_t& y) const;
    void LogicalToUnits(std::int32_t x, std::int32_t y, std::int32_t& ux, std::int32_t& uy) const;
    void RectLogicalToUnits(RECT& r) const { ::RectLogicalToUnits(Scale, r); }
    void SnapLogicalPoint(std::int32_t& x, std::int32_t& y) const;
    const UnitScale& GetUnitScale() const { return Scale; }
    // The block metrics of a page pane (logical); the view pane's defaults elsewhere.
    const PageMetrics& GetPageMetrics() const { return Metrics; }
    POINT GetScrollOrigin() const { return POINT{OriginX, OriginY}; }

    // Scrolling.
    void ConfigureScrollBar(ScrollBar* bar, int lineUnit, int count);
    void StepScrollBar(int bar, int direction, int kind);
    int GetVertScrollPos() const;
    int GetHorzScrollPos() const;
    int LineUnit(bool horizontal) const { return horizontal ? HLineUnit : VLineUnit; }
    // The wheel scrolls as the bars' line arrows do: each notch is the system's wheel lines
    // sent to the bar's pane as line steps; Shift turns the wheel sideways.
    LRESULT EvMouseWheel(WPARAM wParam, LPARAM);
    LRESULT EvMouseHWheel(WPARAM wParam, LPARAM);

    // Selection.
    void ClearSelection();
    bool IsSelected(const UIObject* object) const { return object && Selection.contains(object); }
    SelectedList& GetSelection() { return Selection; }
    UIObject* FirstSelected() override { return Selection.first(); }
    int SelectionCount() override { return Selection.count(); }
    bool IsReselected() const { return Reselected != 0; }
    int PointerMode() const { return Mode; }
    UIMDIFrame* GetMainFrame() const;

    // The pointer machine (pointer.cpp). Points are device points of this pane. A press
    // gives the keyboard to the pane (TakeKeys).
    virtual void EvLButtonDown(UINT keys, const TPoint& point);
    virtual void EvLButtonUp(UINT keys, const TPoint& point);
    virtual void EvLButtonDblClk(UINT keys, const TPoint& point);
    virtual void EvRButtonDown(UINT keys, const TPoint& point);
    virtual void EvRButtonDblClk(UINT keys, const TPoint& point);
    virtual void EvMouseMove(UINT keys, const TPoint& point);
    LRESULT EvBlockDragOver(WPARAM, LPARAM point);
    LRESULT EvBlockDrop(WPARAM icon, LPARAM screenPoint);
    // false: a failed drop.
    bool TrackDrag(bool drop, int x, int y);
    void AutoScrollDuringDrag(POINT client);
    void BeginPastePlacement();
    int PasteAt(std::int32_t x, std::int32_t y, int how);
    void BeginTextNotePlacement();
    void UpdateNoteBand(std::int32_t x, std::int32_t y);
    void UpdateRubberBand(std::int32_t x, std::int32_t y);
    void DrawRubberBand(const RECT& r);
    void SelectInRect(const RECT& r);
    // The note being edited in mode 7, else null.
    VZTextUI* GetEditedTextNote() const { return Mode == 7 ? EditedNote : nullptr; }
    void EndTextNoteEdit() override;
    void CancelDrag() override;
    // A new note from the drawn rectangle (the page pane's); null when none is made.
    virtual VZTextUI* CreateTextNote() { return nullptr; }
    // Ends every open note edit of the pane.
    void EndOpenNoteEdits();
    RECT GetRubberBand() const { return BandRect; }
    RECT GetNoteBand() const { return NoteRect; }

    // Message handlers.
    void EvPaint();
    bool EvEraseBkgnd(HDC dc);
    void EvSize(UINT sizeType, const TSize& size);

protected:
    std::array<std::vector<DisplayObject*>, LayerCount> Layers;
    SelectedList Selection;
    int Reselected = 0;
    int Zoom = 100;
    int ZoomStep = 11;
    UnitScale Scale;
    PageMetrics Metrics;
    std::int32_t OriginX = 0;
    std::int32_t OriginY = 0;
    ScrollBar* VBar = nullptr;
    ScrollBar* HBar = nullptr;
    int VLineUnit = 1;
    int HLineUnit = 1;
    // Wheel turned but short of a notch (fine-grained wheels), down and right.
    int WheelRest[2] = {0, 0};
    void WheelScroll(int delta, bool horizontal);
    // The pointer state (the pointer machine's).
    DisplayObject* Grabbed = nullptr;
    POINT Press{};         // device
    POINT BandAnchor{};    // logical
    POINT LastDragPos{};   // screen
    int Mode = 0;
    int BandPending = 0;
    RECT BandRect{};
    RECT NoteRect{};
    POINT NoteAnchor{};
    // The note open in the editor (mode 7) and its editor.
    VZTextUI* EditedNote = nullptr;
    VZTextBase* NoteEditor = nullptr;
    void SetMode(int mode);
    void TakeKeys();
    // Starts the image drag of the lone grabbed block at the pointer; false when none starts.
    bool StartImageDrag(const TPoint& point);
    void ShowStatus(const char* text);
    Grid Objects;
    std::int32_t PageExtentHeight = 0;
    std::int32_t PageExtentWidth = 0;

private:
    HDC OwnDC = nullptr;
    // Display objects taken in so far.
    std::uint64_t Added = 0;

    DECLARE_RESPONSE_TABLE(ObjectChild);
};
