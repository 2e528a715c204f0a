// The application object and its message loop.
#include "owl/applicat.h"

#include "internal.h"

#include "owl/except.h"
#include "owl/framewin.h"

#include "windows.h"

namespace {
// Starts a program, pumps its messages and turns exceptions into message boxes. Run sets up the
// instance, then hands control to MessageLoop, which offers messages to the window objects before
// dispatching them. Both report what they catch through UnhandledException, and the exit code
// passes through TermInstance. The constructor sets g_application, which lets code without a
// reference find the current application.
TApplication* g_application = nullptr;

std::string Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "Unknown exception";
    }
}
} // namespace

namespace owl::detail {
void PresentException(std::exception_ptr error) {
    if (g_application) g_application->UnhandledException(error);
    else ::MessageBox(nullptr, Describe(error).c_str(), "Error", MB_OK | MB_ICONSTOP);
}
} // namespace owl::detail

TApplication* GetApplicationObject() { return g_application; }

TApplication::TApplication(const char* name, HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine,
                           int cmdShow)
    : TModule(name, instance ? instance : ::GetModuleHandle(nullptr)), hPrevInstance(prevInstance), nCmdShow(cmdShow),
      CmdLine(cmdLine ? cmdLine : "") {
    g_application = this;
}

TApplication::~TApplication() {
    // The main window goes last; while it is being destroyed the application has none.
    TFrameWindow* main = MainWindow;
    MainWindow = nullptr;
    delete main;
    // A later application object may have taken the pointer over, so it is cleared only if it
    // still names this one.
    if (g_application == this) g_application = nullptr;
}

// Hands the previous window back without deleting it, so its disposal is up to the caller; the
// destructor deletes only the current one.
TFrameWindow* TApplication::SetMainWindow(TFrameWindow* window) {
    TFrameWindow* old = MainWindow;
    if (old) old->ClearFlag(TWindow::wfMainWindow);
    MainWindow = window;
    if (window) window->SetFlag(TWindow::wfMainWindow);
    return old;
}

bool TApplication::LoadAcceleratorTable(const char* name) {
    HAccTable = LoadAccelerators(name);
    return HAccTable != nullptr;
}

void TApplication::InitApplication() {}

void TApplication::InitMainWindow() { SetMainWindow(new TFrameWindow(nullptr, GetName())); }

void TApplication::InitInstance() {
    InitMainWindow();
    if (!MainWindow) throw TXInvalidMainWindow();
    // Needed for an InitMainWindow override that assigns MainWindow directly; SetMainWindow would
    // already have set the flag.
    MainWindow->SetFlag(TWindow::wfMainWindow);
    if (!MainWindow->Create()) throw TXInvalidMainWindow();
    MainWindow->ShowWindow(nCmdShow);
}

int TApplication::TermInstance(int status) { return status; }

int TApplication::Run() {
    try {
        if (!hPrevInstance) InitApplication();
        InitInstance();
    } catch (...) {
        UnhandledException(std::current_exception());
        Status = -1;
        return TermInstance(Status);
    }
    Status = MessageLoop();
    return TermInstance(Status);
}

int TApplication::MessageLoop() {
    MSG msg{};
    for (;;) {
        try {
            if (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                // With the queue empty, IdleAction gets 0, 1, 2 and so on until it returns false
                // or a message arrives.
                long idle = 0;
                while (IdleAction(idle++))
                    if (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) break;
            }
            if (!::GetMessage(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
            if (!ProcessAppMsg(msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        } catch (...) {
            UnhandledException(std::current_exception());
        }
    }
}

bool TApplication::ProcessAppMsg(MSG& msg) {
    // The innermost window is asked first: for a key in an edit inside a dialog, the edit, then
    // the dialog. Going past a top-level window would reach its owner, because GetParent returns
    // that for a popup.
    for (HWND h = msg.hwnd; h; h = ::GetParent(h)) {
        if (TWindow* w = TWindow::GetWindowPtr(h); w && w->PreProcessMsg(msg)) return true;
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) break; // the top-level window ends the chain
    }
    return false;
}

bool TApplication::IdleAction(long idleCount) { return MainWindow && MainWindow->IdleAction(idleCount); }

bool TApplication::CanClose() { return !MainWindow || MainWindow->CanClose(); }

void TApplication::UnhandledException(std::exception_ptr error) {
    const char* caption = *GetName() ? GetName() : "Error";
    ::MessageBox(nullptr, Describe(error).c_str(), caption, MB_OK | MB_ICONSTOP);
}
