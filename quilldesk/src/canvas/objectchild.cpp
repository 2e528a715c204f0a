/*
 * Keeps a pane's display objects, selection, zoom, scrolling and painting in step. The layer lists
 * own the display objects while the grid indexes the same pointers, so adding and removing go
 * through both together. Model changes arrive through ObjectChanged, which adds, removes or
 * invalidates display objects; the later paint turns the update rectangle into logical coordinates
 * and asks the grid what to draw. SetZoom, ScrollTo and ScrollIntoView store the mapping in the
 * pane's own device context, and the coordinate conversions read it back from there. The selection
 * list holds model pointers it does not own and reports its changes through the pane's
 * ObjectChanged, so they are repainted the same way.
 */
#include "canvas/objectchild.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "canvas/bandlist.h"
#include "canvas/displayobjects.h"
#include "canvas/textnotes.h"
#include "canvas/scrollbar.h"
#include "model/uiprog.h"
#include "vzcommon/uirsrc.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzui/uimessages.h"

#include "vzui/uicommandlink.h"

DragInfo TheDragInfo;

namespace {

void RefreshCommandStates() { commandlink::RefreshCommands(); }

// The pane font when the table has none of that name.
FontObject& FallbackFont()
{
    // Built on the first call and shared by the panes that need it, so callers must not delete it.
    static FontObject font("powerblock_label", "Arial", -13, FW_NORMAL);
    return font;
}

} // namespace

// ---- SelectedList -----------------------------------------------------------------------

void SelectedList::add(UIObject* object)
{
    // The object joins the list before the pane is told, so code that runs from the notification
    // already finds it selected. Duplicates are not checked here; SelectObject does that before
    // calling.
    items_.push_back(object);
    owner_->ObjectChanged(object, 1, 0);
}

void SelectedList::detach(UIObject* object)
{
    auto at = std::find(items_.begin(), items_.end(), object);
    if (at == items_.end())
        return;
    // Erased before the notification for the same reason as in add. An object that is not in the
    // list returns earlier and causes no repaint.
    items_.erase(at);
    owner_->ObjectChanged(object, 1, 0);
}

// The list is swapped out before anyone is notified, so contains already answers false and count
// zero during the repaints. The quiet form makes no calls into the pane, which the destructor
// needs once the display objects are gone.
void SelectedList::flush(bool quiet)
{
    std::vector<UIObject*> was;
    was.swap(items_);
    if (!quiet)
        for (UIObject* object : was)
            owner_->ObjectChanged(object, 1, 0);
}

bool SelectedList::contains(const UIObject* object) const
{
    return std::find(items_.begin(), items_.end(), object) != items_.end();
}

// ---- ChildWindow ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ChildWindow, TWindow)
    EV_MESSAGE(CapabilityQuery, EvCapabilityQuery),
END_RESPONSE_TABLE;

// Only the entry's address is kept, so the layout entry must outlive the pane.
ChildWindow::ChildWindow(TWindow* parent, const LayoutEntry& entry) : TWindow(parent), Entry(&entry)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    if (entry.flags & LayoutBorder)
        Attr.Style |= WS_BORDER;
    if (parent) {
        // Placement is computed from the parent's Attr values, not from a window handle, so it can
        // be done in the constructor.
        LayoutParent placement{parent->Attr.W, parent->Attr.H, parent->Attr.Style};
        ComputeChildPlacement(entry, placement, Attr.X, Attr.Y, Attr.W, Attr.H);
    }
}

FontObject* ChildWindow::GetFont()
{
    FontObject* font = Entry->font ? FindFont(Entry->font) : nullptr;
    return font ? font : &FallbackFont();
}

// ---- ObjectChild ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ObjectChild, ChildWindow)
    EV_WM_PAINT,
    EV_WM_ERASEBKGND,
    EV_WM_SIZE,
    EV_WM_LBUTTONDOWN,
    EV_WM_LBUTTONUP,
    EV_WM_LBUTTONDBLCLK,
    EV_WM_RBUTTONDOWN,
    OWL_MOUSE(WM_RBUTTONDBLCLK, EvRButtonDblClk),
    EV_WM_MOUSEMOVE,
    EV_MESSAGE(ObjectChild::BlockDropMessage, EvBlockDrop),
    EV_MESSAGE(ObjectChild::BlockDragOverMessage, EvBlockDragOver),
    EV_MESSAGE(WM_MOUSEWHEEL, EvMouseWheel),
    EV_MESSAGE(WM_MOUSEHWHEEL, EvMouseHWheel),
END_RESPONSE_TABLE;

// ComputeMetrics runs from the constructor, so the call reaches this class's version even when a
// derived class overrides it.
ObjectChild::ObjectChild(TWindow* parent, const LayoutEntry& entry)
    : ChildWindow(parent, entry), Selection(this), Objects(this)
{
    ComputeMetrics();
}

// The order matters: outside pointers to the pane go first, then the grid is emptied while its
// objects still exist, then the layers delete them. The selection is dropped last and quietly,
// because a repaint would look up display objects that were just deleted.
ObjectChild::~ObjectChild()
{
    // A drag of this pane's selection ends with it, and its outlines and note editor go.
    if (TheDragInfo.source == this)
        TheDragInfo = DragInfo{};
    TheBandList().Forget(this);
    delete NoteEditor;
    NoteEditor = nullptr;
    EditedNote = nullptr;
    Objects.Flush();
    for (auto& layer : Layers) {
        for (DisplayObject* d : layer)
            delete d;
        layer.clear();
    }
    Selection.flush(true);
}

void ObjectChild::GetWindowClass(WNDCLASS& wc)
{
    ChildWindow::GetWindowClass(wc);
    // CS_OWNDC gives the window one device context that keeps its mapping between uses; zoom and
    // scroll origin are set once and rely on that. Without CS_DBLCLKS the double-click messages
    // would never arrive.
    wc.style |= CS_DBLCLKS | CS_OWNDC;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
}

void ObjectChild::SetupWindow()
{
    ChildWindow::SetupWindow();
    OwnDC = ::GetDC(GetHandle());
}

HDC ObjectChild::PaneDC()
{
    // Fetched on demand when a conversion or mapping comes before SetupWindow has stored it; null
    // as long as the window has no handle.
    if (!OwnDC && GetHandle())
        OwnDC = ::GetDC(GetHandle());
    return OwnDC;
}

UIMDIFrame* ObjectChild::GetMainFrame() const { return UIApp::MainFrame(); }

// ---- painting ---------------------------------------------------------------------------

void ObjectChild::EvPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(GetHandle(), &ps);
    if (dc) {
        // The window layer reports the update rectangle in device pixels.
        RECT logical = DeviceToLogical(POINT{ps.rcPaint.left, ps.rcPaint.top}, POINT{ps.rcPaint.right, ps.rcPaint.bottom});
        // The margin of two logical units makes up for rounding in the conversion, so edges on the
        // border of the update rectangle are still drawn.
        InflateRect(&logical, 2, 2);
        Paint(dc, logical);
    }
    ::EndPaint(GetHandle(), &ps);
}

bool ObjectChild::EvEraseBkgnd(HDC dc)
{
    TRect client = GetClientRect();
    // The context carries the pane's zoom and origin, so the area to fill has to be given in
    // logical coordinates, not in client pixels.
    RECT logical = DeviceToLogical(POINT{client.left, client.top}, POINT{client.right, client.bottom});
    InflateRect(&logical, 2, 2);
    ::FillRect(dc, &logical, ::GetSysColorBrush(COLOR_WINDOW));
    return true;
}

void ObjectChild::Paint(HDC dc, const RECT& r)
{
    HCURSOR was = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    const DrawContext screen{};
    // CellSpan multiplies differences of cell indices. A rectangle 0..480 by 0..240 gives 2 × 2 =
    // 4 and takes the query; 0..720 by 0..240 gives 3 × 2 = 6 and takes the list. A rectangle
    // within one column gives 0, however tall it is.
    if (Objects.CellSpan(r) <= 4) {
        PaintQuery query(r);
        while (DisplayObject* d = Objects.NextToPaint(query))
            d->Draw(dc, screen, nullptr);
    } else {
        // What the layers would give, from the cells the rectangle covers: the paint costs
        // what it shows, not what the page holds.
        std::vector<DisplayObject*> shown;
        Objects.ObjectsInLayerOrder(r, shown);
        for (DisplayObject* d : shown)
            d->Draw(dc, screen, nullptr);
    }
    ::SetCursor(was ? was : ::LoadCursor(nullptr, IDC_ARROW));
}

void ObjectChild::EvSize(UINT sizeType, const TSize& size)
{
    // The base handles the size first; the bars are then configured again with their own range
    // maximum as the count, so only the page is worked out anew.
    ChildWindow::EvSize(sizeType, size);
    // The page of a bar follows the pane's size.
    if (VBar)
        ConfigureScrollBar(VBar, VLineUnit, VBar->GetRangeMax());
    if (HBar)
        ConfigureScrollBar(HBar, HLineUnit, HBar->GetRangeMax());
}

// ---- display objects --------------------------------------------------------------------

bool ObjectChild::AddDisplayObject(DisplayObject* d)
{
    if (!d)
        return false;
    // Out-of-range layers go to the nearest valid one: -2 becomes 0 and 9 becomes 5.
    const int layer = std::clamp(d->Layer(), 0, LayerCount - 1);
    // The grid comes first because it can refuse. On false the object is in neither structure and
    // still belongs to the caller; on true the pane deletes it later.
    if (!Objects.Add(d))
        return false;
    // Numbered from 1 in order of acceptance; refused objects use up no number.
    d->added = ++Added;
    Layers[static_cast<std::size_t>(layer)].push_back(d);
    return true;
}

// An index outside the list is ignored, but the layer is not checked and must be 0 to 5. The
// object is deleted here, so the caller's pointer to it is dead afterwards.
void ObjectChild::RemoveDisplayObjectAt(int layer, int index, bool invalidate)
{
    auto& list = Layers[static_cast<std::size_t>(layer)];
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    DisplayObject* d = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    if (invalidate)
        InvalidateObject(d);
    // Has to run before the delete, with the rectangle unchanged since Add, because the grid finds
    // the object's cells from it.
    Objects.Remove(d);
    // Both the pane's grabbed pointer and the running drag's may name this object; they are
    // cleared so that neither outlives it.
    if (Grabbed == d)
        Grabbed = nullptr;
    if (TheDragInfo.grabbed == d)
        TheDragInfo.grabbed = nullptr;
    delete d;
}

// Deletes the display objects but leaves the selection of model objects alone. The grid is flushed
// while its pointers are still valid.
void ObjectChild::ClearDisplayObjects()
{
    Objects.Flush();
    Grabbed = nullptr;
    if (TheDragInfo.source == this)
        TheDragInfo.grabbed = nullptr;
    for (auto& layer : Layers) {
        for (DisplayObject* d : layer)
            delete d;
        layer.clear();
    }
}

void ObjectChild::InvalidateObject(const DisplayObject* d)
{
    if (!d || !GetHandle())
        return;
    std::int32_t l, t, r, b;
    LogicalToDevice(d->rect.left, d->rect.top, l, t);
    LogicalToDevice(d->rect.right, d->rect.bottom, r, b);
    // The margin is added in 64 bits and the result clamped, so a coordinate near the 32-bit
    // limits cannot wrap around. At zoom 50 and origin 0, logical 100..200 becomes device 50..100
    // and is invalidated as 48..102.
    auto sat = [](std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    RECT device{sat(std::int64_t(std::min(l, r)) - 2), sat(std::int64_t(std::min(t, b)) - 2),
                sat(std::int64_t(std::max(l, r)) + 2), sat(std::int64_t(std::max(t, b)) + 2)};
    ::InvalidateRect(GetHandle(), &device, TRUE);
}

DisplayObject* ObjectChild::FindDisplayObject(const UIObject* object, int classId) const
{
    return ::FindDisplayObject(object, this, classId);
}

// With no display objects the result stays inverted, left and top at INT32_MAX and right and
// bottom at -INT32_MAX, so callers can recognise an empty pane by left being greater than right.
void ObjectChild::ContentExtent(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) const
{
    left = top = INT32_MAX;
    right = bottom = -INT32_MAX;
    for (const auto& layer : Layers)
        for (const DisplayObject* d : layer) {
            left = std::min<std::int32_t>(left, d->rect.left);
            top = std::min<std::int32_t>(top, d->rect.top);
            right = std::max<std::int32_t>(right, d->rect.right);
            bottom = std::max<std::int32_t>(bottom, d->rect.bottom);
        }
}

void ObjectChild::RepaintModelObject(UIObject* object)
{
    if (!object)
        return;
    // A model object's list can hold display objects of other panes, hence the test of the pane.
    for (DisplayObject* d : object->displayObjects)
        if (d->pane == this)
            InvalidateObject(d);
}

// Removes what RefersTo ties to the object, which can include display objects of other models.
// Returns whether anything went, which RecreateDisplayObjects uses to decide on rebuilding.
bool ObjectChild::RemoveDisplayObjectsOf(UIObject* object, bool deselect)
{
    bool removed = false;
    for (int layer = 0; layer < LayerCount; ++layer) {
        auto& list = Layers[static_cast<std::size_t>(layer)];
        // Runs backwards because removal erases from this same list; going forwards would skip the
        // entry that moves into the gap.
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            DisplayObject* d = list[static_cast<std::size_t>(i)];
            if (!d->RefersTo(object))
                continue;
            // Done before the removal, since the model is read from the display object that is
            // about to be deleted.
            if (deselect && d->model != object)
                DeselectObject(d->model);
            RemoveDisplayObjectAt(layer, i, true);
            removed = true;
        }
        // Reached only once something was removed, so an object without display objects here keeps
        // its selection. Repeating it for later layers does nothing, as DeselectObject ignores
        // what is not selected.
        if (removed && deselect)
            DeselectObject(object);
    }
    return removed;
}

void ObjectChild::RecreateDisplayObjects(UIObject* object)
{
    // An object this pane does not show is not added. Passing false keeps it selected across the
    // rebuild.
    if (RemoveDisplayObjectsOf(object, false))
        AddDisplayObjects(object, true);
}

void ObjectChild::ObjectChanged(UIObject* object, int kind, int /*flags*/)
{
    // Kinds 3 and 5 both remove, but only 3 deselects; kinds 4 and 6 both add, and differ in
    // whether AddDisplayObjects is asked to invalidate. Other values are ignored.
    switch (kind) {
    case 1: RepaintModelObject(object); break;
    case 2: RecreateDisplayObjects(object); break;
    case 3: RemoveDisplayObjectsOf(object, true); break;
    case 4: AddDisplayObjects(object, false); break;
    case 5: RemoveDisplayObjectsOf(object, false); break;
    case 6: AddDisplayObjects(object, true); break;
    default: break;
    }
}

// ---- zoom and coordinates ---------------------------------------------------------------

void ObjectChild::SetZoom(int zoom, int step)
{
    Zoom = zoom;
    ZoomStep = step;
    // The mode must be set before the extents, which Windows ignores in the fixed mapping modes.
    // The ratio is Zoom to 100, so at zoom 50 a logical length of 200 covers 100 pixels.
    if (HDC dc = PaneDC()) {
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, 100, 100, nullptr);
        ::SetViewportExtEx(dc, Zoom, Zoom, nullptr);
    }
    if (GetHandle())
        Invalidate();
}

// The percentage is quantized to a zoom and its step before use. The repaint argument has no
// effect: the other overload invalidates whenever there is a window.
void ObjectChild::SetZoom(int percent, bool /*repaint*/)
{
    int zoom = percent, step = 0;
    ::QuantizeZoom(zoom, step);
    SetZoom(zoom, step);
}

// Without a device context the point stays as it was; the overloads built on this one share that.
void ObjectChild::DeviceToLogical(POINT& p)
{
    if (HDC dc = PaneDC())
        ::DPtoLP(dc, &p, 1);
}

void ObjectChild::DeviceToLogical(std::int32_t x, std::int32_t y, std::int32_t& lx, std::int32_t& ly)
{
    POINT p{x, y};
    DeviceToLogical(p);
    lx = p.x;
    ly = p.y;
}

// The two corners are converted independently and not reordered.
RECT ObjectChild::DeviceToLogical(POINT a, POINT b)
{
    DeviceToLogical(a);
    DeviceToLogical(b);
    return RECT{a.x, a.y, b.x, b.y};
}

void ObjectChild::LogicalToDevice(POINT& p)
{
    if (HDC dc = PaneDC())
        ::LPtoDP(dc, &p, 1);
}

void ObjectChild::LogicalToDevice(std::int32_t x, std::int32_t y, std::int32_t& dx, std::int32_t& dy)
{
    POINT p{x, y};
    LogicalToDevice(p);
    dx = p.x;
    dy = p.y;
}

void ObjectChild::UnitsToLogical(std::int32_t ux, std::int32_t uy, std::int32_t& x, std::int32_t& y) const
{
    ::UnitsToLogical(Scale, ux, uy, x, y);
}

void ObjectChild::LogicalToUnits(std::int32_t x, std::int32_t y, std::int32_t& ux, std::int32_t& uy) const
{
    ::LogicalToUnits(Scale, x, y, ux, uy);
}

// Snapping works in model units, so the point is converted there, snapped and converted back.
void ObjectChild::SnapLogicalPoint(std::int32_t& x, std::int32_t& y) const
{
    std::int32_t ux, uy;
    LogicalToUnits(x, y, ux, uy);
    SnapPointToGrid(ux, uy);
    UnitsToLogical(ux, uy, x, y);
}

void ObjectChild::ComputeMetrics()
{
    FontObject* font = GetFont();
    // Scale depends on the pane's font, so this must run again when the font changes, or unit
    // conversions keep the old factors.
    Scale = UnitScale(font->GetAverageWidth(), font->GetHeight());
    // A font that reports no height draws with the default metrics.
    const int height = font->GetHeight() > 0 ? font->GetHeight() : UnitScale::DefaultHeight;
    Metrics.fontHeight = height;
    // A negative leading counts as 0. Height 13 with leading 3 gives a pitch of 16.
    Metrics.pitch = height + std::max(font->GetInternalLeading(), 0);
}

// ---- scrolling --------------------------------------------------------------------------

void ObjectChild::AttachScrollBar(ScrollBar* bar, bool horizontal)
{
    (horizontal ? HBar : VBar) = bar;
}

// Any bar other than HBar is taken as the vertical one, so a horizontal bar must be attached
// first. The line unit is stored because ScrollTo multiplies positions by it.
void ObjectChild::ConfigureScrollBar(ScrollBar* bar, int lineUnit, int count)
{
    if (!bar || lineUnit <= 0)
        return;
    TRect client = GetHandle() ? GetClientRect() : TRect(0, 0, Attr.W, Attr.H);
    int page;
    if (bar == HBar) {
        HLineUnit = lineUnit;
        page = client.Width() / lineUnit;
    } else {
        VLineUnit = lineUnit;
        // The page counts whole lines: 600 pixels at a unit of 16 give 37. A pane smaller than one
        // line still gets a page of 1.
        page = client.Height() / lineUnit;
    }
    bar->SetRange(0, count, 1, std::max(page, 1));
}

void ObjectChild::StepScrollBar(int bar, int direction, int kind)
{
    ScrollBar* b = bar == 0 ? VBar : HBar;
    if (b)
        b->Step(direction, kind);
}

int ObjectChild::GetVertScrollPos() const { return VBar ? VBar->GetPosition() : 0; }
int ObjectChild::GetHorzScrollPos() const { return HBar ? HBar->GetPosition() : 0; }

LRESULT ObjectChild::EvMouseWheel(WPARAM wParam, LPARAM)
{
    // Up is back, as on a vertical bar; with Shift it is left.
    WheelScroll(-GET_WHEEL_DELTA_WPARAM(wParam), (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0);
    return 0;
}

LRESULT ObjectChild::EvMouseHWheel(WPARAM wParam, LPARAM)
{
    // A positive horizontal delta already means right, so unlike the vertical wheel it is not
    // negated.
    WheelScroll(GET_WHEEL_DELTA_WPARAM(wParam), true);
    return 0;
}

void ObjectChild::WheelScroll(int delta, bool horizontal)
{
    ScrollBar* bar = horizontal ? HBar : VBar;
    if (!bar || !bar->GetHandle())
        return;
    // Down and sideways keep separate remainders, so turning one does not use up the other's.
    int& rest = WheelRest[horizontal ? 1 : 0];
    rest += delta;
    // Three deltas of 50 add up to 150: one notch of 120 is sent and 30 stays for the next
    // message. Division truncates toward zero, so negative deltas collect in the same way.
    const int notches = rest / WHEEL_DELTA;
    rest -= notches * WHEEL_DELTA;
    UINT lines = 3;
    ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const UINT message = horizontal ? WM_HSCROLL : WM_VSCROLL;
    // The vertical codes serve both directions, as SB_LINEUP and SB_LINEDOWN have the same values
    // as SB_LINELEFT and SB_LINERIGHT.
    const WORD code = notches > 0 ? SB_LINEDOWN : SB_LINEUP;
    const auto control = reinterpret_cast<LPARAM>(bar->GetControl());
    for (int i = std::abs(notches) * static_cast<int>(lines); i > 0; --i)
        bar->SendMessage(message, MAKEWPARAM(code, 0), control);
    if (notches)
        bar->SendMessage(message, MAKEWPARAM(SB_ENDSCROLL, 0), control);
}

void ObjectChild::ScrollTo(int position, bool horizontal)
{
    // An open note edit is ended before the origin moves, while the pane still has the mapping it
    // was opened under.
    if (Mode == 7)
        EndTextNoteEdit();
    // Position 5 with a line unit of 16 puts logical 80 at the pane's edge.
    if (horizontal)
        OriginX = position * HLineUnit;
    else
        OriginY = position * VLineUnit;
    if (HDC dc = PaneDC())
        ::SetWindowOrgEx(dc, OriginX, OriginY, nullptr);
    if (GetHandle())
        Invalidate();
}

void ObjectChild::ScrollIntoView(UIObject* object, int select)
{
    // The cast relies on the class id asked for. An object with no block here is neither scrolled
    // to nor selected.
    auto* block = static_cast<PowerBlockObject*>(FindDisplayObject(object, BlockDisplayClass));
    if (!block || !GetHandle())
        return;
    TRect client = GetClientRect();
    const int hPos = GetHorzScrollPos(), vPos = GetVertScrollPos();
    // The client rectangle's pixel size at the bars' positions, as the pane has it.
    RECT visible{hPos * HLineUnit, vPos * VLineUnit, hPos * HLineUnit + client.Width(),
                 vPos * VLineUnit + client.Height()};
    const RECT& r = block->rect;
    auto inside = [&](std::int32_t x, std::int32_t y) {
        return visible.left <= x && x < visible.right && visible.top <= y && y < visible.bottom;
    };
    // Both corners must be in view, and the right and bottom limits are exclusive, so a block
    // ending exactly on one still causes a scroll.
    if (inside(r.left, r.top) && inside(r.right, r.bottom)) {
        if (select)
            SelectObject(object, true, 1);
        return;
    }
    RECT logical = DeviceToLogical(POINT{client.left, client.top}, POINT{client.right, client.bottom});
    const std::int32_t w = logical.right - logical.left, h = logical.bottom - logical.top;
    // Centres the block: with a view 800 wide and a block at 1000..1200 the origin is 1000 - (800
    // - 200) / 2 = 700, leaving 300 on either side. Near the page's start the origin stops at 0.
    OriginX = std::max<std::int32_t>(0, r.left - (w - (r.right - r.left)) / 2);
    OriginY = std::max<std::int32_t>(0, r.top - (h - (r.bottom - r.top)) / 2);
    if (HDC dc = PaneDC())
        ::SetWindowOrgEx(dc, OriginX, OriginY, nullptr);
    // The bars count whole lines, so the division drops any remainder of the origin; max guards
    // against a zero line unit.
    if (HBar)
        HBar->SetPosition(OriginX / std::max(HLineUnit, 1));
    if (VBar)
        VBar->SetPosition(OriginY / std::max(VLineUnit, 1));
    if (select)
        SelectObject(object, true, 1);
    Invalidate();
}

// ---- selection --------------------------------------------------------------------------

void ObjectChild::ClearSelection()
{
    Selection.flush();
    Reselected = 0;
    RefreshCommandStates();
}

// Returns whether the object ends up selected. A null object or another value of how leaves the
// selection alone, but an object that is not selectable may already have cleared it.
bool ObjectChild::SelectObject(UIObject* object, bool exclusive, int how)
{
    if (how != 1 || !object)
        return false;
    UIObject* first = Selection.first();
    bool keep = false;
    if (first) {
        const int a = object->isA(), b = first->isA();
        // Only the first selected object is compared. Same-class objects may join it if the pane
        // allows several; a block and a text note may be combined in any pane.
        keep = (AllowsMultipleSelection() && a == b) || (a == PowerBlockClassId && b == TextNoteClassId) ||
               (a == TextNoteClassId && b == PowerBlockClassId);
    }
    if (!keep)
        ClearSelection();
    if (!object->IsSelectable())
        return false;
    if (Selection.contains(object)) {
        // A non-exclusive pick of a selected object toggles it off. An exclusive one leaves a
        // multiple selection whole, and marks a lone object as reselected.
        if (!exclusive) {
            DeselectObject(object, true);
            return false;
        }
        if (Selection.count() == 1) {
            Reselected = 1;
            RepaintModelObject(object);
        }
        return true;
    }
    if (exclusive)
        ClearSelection();
    // A second object is about to join, so the lone one loses its reselected state and is
    // repainted. An exclusive pick has just emptied the list and never gets here.
    if (Selection.count() == 1) {
        Reselected = 0;
        RepaintModelObject(Selection.first());
    }
    Selection.add(object);
    RefreshCommandStates();
    return true;
}

void ObjectChild::DeselectObject(UIObject* object, bool /*repaint*/)
{
    if (!Selection.contains(object))
        return;
    Selection.detach(object);
    RefreshCommandStates();
}
