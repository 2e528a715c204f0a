// The non-client area of windows: the border, dialog or sizing frame, caption and edges
// that the layer draws round a child window, the metrics AdjustWindowRectEx, WM_NCCALCSIZE
// and the hit test share, and the non-client mouse moves over the parts Qt or the window
// manager draw (a top-level window's menu bar and its decoration).
//
// Who draws which frame: a top-level window's frame is the window manager's and lies outside
// its window rectangle, unless it is a popup without a caption (undecorated): then the layer
// draws it inside; an MDI child's is its Qt sub-window's; every other child window gets a
// NonClientFrame round its client when its style asks for a frame. Controls whose class
// makes its own widget draw their border and edges themselves (a framed line edit, a list's
// sunken frame), so for them only a dialog or sizing frame and a caption are non-client.
#pragma once

#include "win/types.h"

#include <QMargins>
#include <QPoint>
#include <QWidget>

class QMenuBar;
class QPainter;

namespace win::detail {

struct Window;

// The parts of a child window's frame, from the outside in.
struct FrameParts {
    enum Frame { NoFrame, Border, DialogFrame, SizingFrame };
    enum Edge { NoEdge, StaticEdge, ClientEdge };
    Frame frame = NoFrame;
    int frameX = 0, frameY = 0; // thickness of the frame
    int caption = 0;            // height of the caption band under the top frame
    bool closeBox = false;      // a caption with a system menu has a close box
    Edge edge = NoEdge;
    int edgeX = 0, edgeY = 0;   // thickness of the edge round the client

    bool empty() const { return frame == NoFrame && caption == 0 && edge == NoEdge; }
    // What the parts take from each side of the window rectangle.
    QMargins margins() const {
        return {frameX + edgeX, frameY + caption + edgeY, frameX + edgeX, frameY + edgeY};
    }
};

// The frame that a child window's styles ask for; drawnByControl leaves out the border and
// edges a control's own widget draws.
FrameParts ChildFrameParts(DWORD style, DWORD exStyle, bool drawnByControl = false);
// Whether a top-level window's frame is the layer's: a popup without a caption, which the
// window manager shows without decoration, or a captioned tool window, whose caption must
// answer the window's own hit test (a palette moves and docks itself by it); its border,
// frame, caption and edges are then drawn by the layer inside the window rectangle, as a
// child's are.
bool DrawsOwnFrame(DWORD style, DWORD exStyle);
FrameParts TopLevelFrameParts(DWORD style, DWORD exStyle);
// The frame the layer draws for the window (a framed child's or a frameless popup's), or none.
FrameParts FrameOf(const Window& w);
// Paints that frame on the window's outer widget.
void PaintFrame(QPainter& painter, const Window& w);
// What a Qt MDI sub-window takes round its child (its frame and title bar).
QMargins MdiFrameMargins();
// The height of a top-level window's menu bar.
int MenuBarHeight();

// The default window procedure's hit test at a screen point: the client area, a top-level
// window's menu bar or window-manager decoration, or a part of the layer's own frame.
LRESULT DefaultHitTest(Window& w, QPoint global);
// The rectangle of the close box in window coordinates (empty without one).
QRect CloseBoxRect(const Window& w);

// The mouse moved over a non-client part that Qt or the window manager draws: asks the
// window's hit test and posts WM_NCMOUSEMOVE with its answer (with WM_SETCURSOR first).
void NonClientMouseMove(HWND hwnd, QPoint global);
// Lets a top-level window's menu bar report the mouse moving over it.
void WatchMenuBar(QMenuBar* bar);
// Lets a top-level window report the mouse moving over its window-manager decoration
// (only where a window manager draws one: frame and window geometry differ).
void WatchDecoration(QWidget* frame);
// Lets an MDI child report the mouse moving over its sub-window's title bar and border.
void WatchSubWindow(QWidget* subWindow);

// The widget of a framed child window: paints the frame round the client widget, lays the
// client out where WM_NCCALCSIZE says, and turns the mouse over the frame into messages
// (WM_NCHITTEST, then the non-client messages; the default procedure moves and sizes the
// window from them).
class NonClientFrame : public QWidget {
public:
    explicit NonClientFrame(QWidget* parent);
    void setClient(QWidget* client);
    // From WM_NCCREATE on, the window's procedure is asked for the client rectangle.
    void setAskWindow(bool ask) { m_ask = ask; }
    void layoutChildren();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* m_client = nullptr;
    bool m_ask = false;
    bool m_laying = false;
};

} // namespace win::detail
