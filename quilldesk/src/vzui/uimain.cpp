// The program entry.
#include "vzui/uiapp.h"

#include <quillcore.h>
#include <windows.h>

#include <memory>

namespace {

HANDLE g_startupEvent = nullptr;

} // namespace

void CloseStartupEvent() {
    if (g_startupEvent) ::CloseHandle(g_startupEvent);
    g_startupEvent = nullptr;
}

void UIApp::SplashProgress(int) {
    // The splash window (shown when "splash.bmp" is in the current folder) comes with the
    // framework's splash window.
}

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int) {
    g_startupEvent = ::CreateEvent(nullptr, FALSE, TRUE, StartupEventName);
    if (g_startupEvent && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::MessageBox(nullptr, "Cannot run more than one instance of Quillmaker.", "Quillmaker", MB_ICONERROR);
        CloseStartupEvent();
        return 1;
    }

    UIApp::SetProductName(qpfGetProductName());
    UIApp::SplashProgress(35);

    int status;
    {
        auto app = std::make_unique<UIApp>(UIApp::ProductName(), instance, prevInstance, cmdLine, SW_SHOW);
        status = app->Run();
        // No system fault dialog to turn off here: a crash ends the process as it is.
        app.reset();
    }
    CloseStartupEvent();
    return status;
}
