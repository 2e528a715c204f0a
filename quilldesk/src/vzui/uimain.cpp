// The program entry.
#include "vzui/uiapp.h"
#include "vzui/vzcontroller.h"

#include <quillcore.h>
#include <windows.h>

#include <filesystem>
#include <memory>

#if __has_include(<owl/splashwin.h>)
#include <owl/splashwin.h>
#define QUILL_HAS_SPLASH 1
#endif

namespace {

HANDLE g_startupEvent = nullptr;

#ifdef QUILL_HAS_SPLASH
// The splash bitmap and its window, kept until the next start or the end of the process:
// the window closes itself when its time has passed.
std::unique_ptr<TDib> g_splashBitmap;
std::unique_ptr<TSplashWindow> g_splash;

void ShowSplash() {
    g_splash.reset();
    g_splashBitmap.reset();
    std::error_code ec;
    if (!std::filesystem::is_regular_file("splash.bmp", ec)) return;
    g_splashBitmap = std::make_unique<TDib>("splash.bmp");
    if (!g_splashBitmap->IsOK()) return;
    const int style = TSplashWindow::ShrinkToFit | TSplashWindow::MakeGauge | TSplashWindow::CaptureMouse; // 11
    g_splash = std::make_unique<TSplashWindow>(*g_splashBitmap, 800, 600, style, 2000, "");
    if (!g_splash->Create()) {
        g_splash.reset();
        return;
    }
    g_splash->ShowWindow(SW_SHOW);
    g_splash->SetText("");
    g_splash->SetPercentDone(5);
    g_splash->UpdateWindow();
}
#endif

} // namespace

void CloseStartupEvent() {
    if (g_startupEvent) ::CloseHandle(g_startupEvent);
    g_startupEvent = nullptr;
}

#ifdef QUILL_HAS_SPLASH
void UIApp::SplashProgress(int percent) {
    if (g_splash) g_splash->SetPercentDone(percent);
}

int UIApp::SplashPercent() { return g_splash ? g_splash->GetPercentDone() : -1; }
#else
void UIApp::SplashProgress(int) {}
int UIApp::SplashPercent() { return -1; }
#endif

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int) {
    g_startupEvent = ::CreateEvent(nullptr, FALSE, TRUE, StartupEventName);
    if (g_startupEvent && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        // Before the message, which may stay open: the session handed to this run ends now.
        VZController::EndRefusedStart(cmdLine);
        ::MessageBox(nullptr, "Cannot run more than one instance of Quillmaker.", "Quillmaker", MB_ICONERROR);
        CloseStartupEvent();
        return 1;
    }

#ifdef QUILL_HAS_SPLASH
    ShowSplash();
#endif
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
