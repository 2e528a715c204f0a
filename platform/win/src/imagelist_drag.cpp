// The dragged image of ImageList_BeginDrag: a frameless, input-transparent window that
// follows the positions the caller gives.
#include "internal/image_list.h"
#include "internal/window_impl.h"

#include "windows.h"

#include <QLabel>
#include <QPointer>

namespace {

// There is one drag at a time. A non-null list is what marks it as running, and the calls below
// test for that. The QPointer turns null by itself if the label is destroyed elsewhere.
struct DragState {
    HIMAGELIST list = nullptr;  // a copy holding the one dragged image
    POINT hotspot{0, 0};
    POINT position{0, 0};
    HWND lock = nullptr;
    QPointer<QLabel> label;
    bool shown = false;
};

DragState& Drag() {
    static DragState d;
    return d;
}

// The screen point of a position relative to the lock window's rectangle.
QPoint ScreenPoint(int x, int y) {
    // With no lock window the rectangle stays at zero and positions are screen positions. With one
    // at (100, 200), position (30, 40) and hotspot (5, 5) give (125, 235).
    RECT r{0, 0, 0, 0};
    if (Drag().lock) GetWindowRect(Drag().lock, &r);
    return QPoint(r.left + x - Drag().hotspot.x, r.top + y - Drag().hotspot.y);
}

void Place() {
    DragState& d = Drag();
    if (!d.label) return;
    // Moved before it is shown, so the image does not appear at its old place first.
    d.label->move(ScreenPoint(d.position.x, d.position.y));
    d.label->setVisible(d.shown);
}

}  // namespace

using namespace win::detail;

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dxHotspot, int dyHotspot) {
    // Taken before ImageList_EndDrag, which destroys the current drag's list: the caller may pass
    // that very list. A bad index also leaves a running drag as it was.
    QImage img = ImageListImage(list, index);
    if (img.isNull()) return FALSE;
    ImageList_EndDrag();
    EnsureApplication();
    DragState& d = Drag();
    // The copy lets the caller change or destroy its own list during the drag. Its cell has the
    // image's size, so AddImageToList does not rescale it.
    d.list = ImageList_Create(img.width(), img.height(), ILC_COLOR32 | ILC_MASK, 1, 0);
    AddImageToList(d.list, img);
    d.hotspot = {dxHotspot, dyHotspot};
    // The label has no parent, so ImageList_EndDrag must delete it. It stays hidden until a later
    // call sets shown.
    d.label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    d.label->setAttribute(Qt::WA_TranslucentBackground);
    d.label->setAttribute(Qt::WA_ShowWithoutActivating);
    d.label->setPixmap(QPixmap::fromImage(img));
    d.label->resize(img.size());
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
    DragState& d = Drag();
    if (!d.list) return FALSE;
    d.lock = lock;
    d.position = {x, y};
    d.shown = true;
    Place();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    DragState& d = Drag();
    if (!d.list) return FALSE;
    d.position = {x, y};
    Place();
    return TRUE;
}

// Only hides the image; the list, lock window and position remain, so the drag can be shown again.
BOOL ImageList_DragLeave(HWND) {
    DragState& d = Drag();
    if (!d.list) return FALSE;
    d.shown = false;
    Place();
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
    DragState& d = Drag();
    if (!d.list) return FALSE;
    d.shown = show != FALSE;
    Place();
    return TRUE;
}

// The label and list are freed before the state is reset, as the reset drops the only pointers to
// them. With no drag running there is nothing to free.
void ImageList_EndDrag() {
    DragState& d = Drag();
    if (d.label) delete d.label.data();
    if (d.list) ImageList_Destroy(d.list);
    d = DragState{};
}

// The list still belongs to the drag and goes with ImageList_EndDrag, so the caller must not
// destroy it.
HIMAGELIST ImageList_GetDragImage(POINT* position, POINT* hotspot) {
    DragState& d = Drag();
    if (!d.list) return nullptr;
    if (position) *position = d.position;
    if (hotspot) *hotspot = d.hotspot;
    return d.list;
}
