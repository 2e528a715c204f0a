// The Qt widgets behind windows: the client area of every plain window, and the frame of
// a top-level window that holds its menu bar above the client.
#pragma once

#include "win/types.h"

#include <QWidget>

namespace win::detail {

struct Window;

class ClientWidget : public QWidget {
public:
    explicit ClientWidget(QWidget* parent);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class FrameWidget : public QWidget {
public:
    FrameWidget(QWidget* owner, DWORD style, DWORD exStyle);
    void setClient(QWidget* client) { m_client = client; }
    void layoutChildren();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QWidget* m_client = nullptr;
};

// The sizing border of a child window with WS_THICKFRAME (an in-place editor the user
// resizes): the client sits inside a frame of SM_CXFRAME × SM_CYFRAME pixels, and dragging
// the frame's edges or corners with the left button resizes the window.
class SizingFrameWidget : public QWidget {
public:
    SizingFrameWidget(QWidget* parent, int frameX, int frameY);
    void setClient(QWidget* client);
    void layoutChildren();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Which edges lie under a point: 1 left, 2 top, 4 right, 8 bottom.
    int EdgesAt(const QPoint& p) const;

    QWidget* m_client = nullptr;
    int m_fx;
    int m_fy;
    int m_edges = 0;
    QPoint m_press;
    QRect m_start;
};

// Turns a Qt mouse, wheel or key event received by a window's widget into messages.
// Answers whether the event was consumed.
bool TranslateInput(Window& w, QWidget* receiver, QEvent* e);

} // namespace win::detail
