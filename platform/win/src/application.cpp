// The QApplication the layer runs on, created on first need when the program made none.
#include "internal/window_impl.h"

#include <QApplication>

namespace win::detail {

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "quill";
    static char* argv[] = {name, nullptr};
    // Lives for the rest of the process: windows and timers outlive any caller's scope.
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

bool HasDisplay() {
    EnsureApplication();
    const QString name = QGuiApplication::platformName();
    return name != "offscreen" && name != "minimal";
}

} // namespace win::detail
