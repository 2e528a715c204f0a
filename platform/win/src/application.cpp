// The QApplication the layer runs on, created on first need when the program made none.
#include "internal/window_impl.h"

#include "windows.h"

#include <QApplication>
#include <QPalette>

namespace win::detail {

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "quill";
    static char* argv[] = {name, nullptr};
    // Lives for the rest of the process: windows and timers outlive any caller's scope.
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Dialogs paint the button face of the system colours, darker than the style's own window
    // colour; the style's pale disabled text would vanish on it, so disabled text takes the
    // system's gray text.
    QPalette palette = QApplication::palette();
    const COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
    const QColor grayText(GetRValue(gray), GetGValue(gray), GetBValue(gray));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, grayText);
    QApplication::setPalette(palette);
}

bool HasDisplay() {
    EnsureApplication();
    const QString name = QGuiApplication::platformName();
    return name != "offscreen" && name != "minimal";
}

} // namespace win::detail
