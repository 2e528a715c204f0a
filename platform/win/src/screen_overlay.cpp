// The screen's surface: what device contexts of the desktop draw (drag outlines in screen
// coordinates). It starts white; with a display, a see-through window on top of everything
// shows the pixels that are no longer white, so an XOR outline appears and disappears as
// it is drawn and drawn again.
#include "internal/window_impl.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace win::detail {
namespace {

class Overlay : public QWidget {
public:
    explicit Overlay(const QImage* surface)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint),
          m_surface(surface) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.drawImage(0, 0, Ink());
    }

private:
    QImage Ink() const {
        QImage ink(m_surface->size(), QImage::Format_ARGB32);
        for (int y = 0; y < ink.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(m_surface->constScanLine(y));
            auto* dst = reinterpret_cast<QRgb*>(ink.scanLine(y));
            for (int x = 0; x < ink.width(); ++x)
                dst[x] = (src[x] & 0x00FFFFFF) == 0x00FFFFFF ? 0 : (src[x] | 0xFF000000);
        }
        return ink;
    }
    const QImage* m_surface;
};

QImage& ScreenImage() {
    static QImage image;
    if (image.isNull()) {
        EnsureApplication();
        QScreen* s = QGuiApplication::primaryScreen();
        image = QImage(s ? s->size() : QSize(1024, 768), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    return image;
}

bool HasInk(const QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00FFFFFF) != 0x00FFFFFF) return true;
    }
    return false;
}

} // namespace

QImage* ScreenSurface() { return &ScreenImage(); }

void ScreenChanged() {
    if (!HasDisplay()) return;
    static Overlay* overlay = nullptr;
    QImage& img = ScreenImage();
    if (!overlay) {
        overlay = new Overlay(&img);
        if (QScreen* s = QGuiApplication::primaryScreen()) overlay->setGeometry(s->geometry());
    }
    if (HasInk(img)) {
        if (!overlay->isVisible()) overlay->show();
        overlay->update();
    } else {
        overlay->hide();
    }
}

} // namespace win::detail
