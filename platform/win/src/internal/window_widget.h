// The Qt widgets behind windows: the client area of every plain window, and the frame of
// a top-level window that holds its menu bar above the client.
#pragma once

#include "win/types.h"

#include <QEvent>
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
    // owner: the frame of the owner's top-level window, or null.
    FrameWidget(QWidget* owner, DWORD style, DWORD exStyle);
    // Another owner (or none), keeping the window's place and visibility.
    void setOwner(QWidget* owner, DWORD style, DWORD exStyle);
    void setClient(QWidget* client) { m_client = client; }
    void layoutChildren();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* m_client = nullptr;
};

// A mouse move or button event (not the wheel).
inline bool IsMouseEvent(QEvent::Type t) {
    return t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
           t == QEvent::MouseButtonDblClick;
}

// Turns a Qt mouse, wheel or key event received by a window's widget into messages.
// Answers whether the event was consumed.
bool TranslateInput(Window& w, QWidget* receiver, QEvent* e);

} // namespace win::detail
