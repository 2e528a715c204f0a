// Activation on a real X server without a window manager: the test starts its own Xvfb and
// runs the layer on Qt's xcb platform, where every activation the layer asks for comes back
// later as a report from the server (the offscreen platform answers at once, so it cannot
// show what happens when such reports arrive late). Also what a window manager is told of
// owned windows, as the X server keeps it.
#include "dialog_test_ids.h"

#include <windows.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A private X server for this process; it ends with the process.
class XServer {
public:
    // The display name, or empty when no server could start (why goes to `error`).
    std::string Start(std::string& error) {
        int fds[2];
        if (pipe(fds) != 0) return error = "no pipe", "";
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number of the display it took once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return error = "Xvfb did not start (tools/install-deps installs it)", "";
        return ":" + number;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

// What the dialogs of a run saw.
struct Run {
    int activations = 0;              // WM_ACTIVATE messages to any window of the test
    Clock::time_point lastActivation; // when the last one came
    bool ownerActivated = false;      // the X server made the window "Owner" active
    bool settled = false;             // the settling dialog stayed active long enough
    std::string activeAtEnd;          // Qt's active window when that dialog settled or gave up
};
Run g_run;

constexpr auto kQuiet = std::chrono::milliseconds(600); // no activation for this long: settled
constexpr auto kGiveUp = std::chrono::seconds(6);

void CountActivation(UINT msg) {
    if (msg == WM_ACTIVATE) {
        ++g_run.activations;
        g_run.lastActivation = Clock::now();
    }
}

std::string Title(const QWidget* w) { return w ? w->windowTitle().toStdString() : std::string("(none)"); }
std::string Title(const QWindow* w) { return w ? w->title().toStdString() : std::string("(none)"); }

QWindow* WindowTitled(const char* title) {
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && Title(w) == title) return w;
    return nullptr;
}

// How the settling dialog is tried.
enum Trial : LPARAM {
    kLeftAlone,   // nothing happens to it
    kOwnerClicked // once it is active, the X server makes its disabled owner active, as a
                  // window manager does when the owner is clicked
};

// Ends once it has been the active window, for the layer and for the X server, with no
// activation anywhere for a while (after the trial, if any); or gives up.
INT_PTR CALLBACK SettlingProc(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
    static Clock::time_point shown;
    static Trial trial;
    CountActivation(msg);
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowText(dialog, "Settling");
        shown = Clock::now();
        trial = static_cast<Trial>(lParam);
        SetTimer(dialog, 1, 20, nullptr);
        return TRUE;
    case WM_TIMER: {
        const auto now = Clock::now();
        const bool active = GetActiveWindow() == dialog && Title(QApplication::activeWindow()) == "Settling" &&
                            Title(QGuiApplication::focusWindow()) == "Settling";
        g_run.settled = active && now - g_run.lastActivation > kQuiet;
        if (g_run.settled && trial == kOwnerClicked && !g_run.ownerActivated) {
            g_run.settled = false;
            g_run.lastActivation = now;
            if (QWindow* owner = WindowTitled("Owner")) owner->requestActivate();
        }
        if (const char* dir = std::getenv("QUILL_BINARY_DIR"); g_run.settled && dir)
            win::test::SaveWindowPng(dialog, std::string(dir) + "/tests/win_activation_x11_settled.png");
        if (g_run.settled || now - shown > kGiveUp) {
            g_run.activeAtEnd = Title(QApplication::activeWindow());
            KillTimer(dialog, 1);
            EndDialog(dialog, IDOK);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// A dialog that closes as soon as it is the active window, as one closed by its OK button.
INT_PTR CALLBACK ClosingProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    CountActivation(msg);
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowText(dialog, "Closing");
        SetTimer(dialog, 1, 20, nullptr);
        return TRUE;
    case WM_TIMER:
        if (GetActiveWindow() == dialog && Title(QGuiApplication::focusWindow()) == "Closing") {
            KillTimer(dialog, 1);
            EndDialog(dialog, IDOK);
        }
        return TRUE;
    default: return FALSE;
    }
}

// The first modal dialog: from it, one dialog closes and the next opens at once, as a
// dialog that adds an item and then asks for its content.
INT_PTR CALLBACK FirstProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    CountActivation(msg);
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowText(dialog, "First");
        PostMessage(dialog, WM_APP, 0, 0);
        return TRUE;
    case WM_APP:
        DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_CENTERED), dialog, ClosingProc, 0);
        DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_CENTERED), dialog, SettlingProc, kLeftAlone);
        EndDialog(dialog, IDOK);
        return TRUE;
    default: return FALSE;
    }
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    CountActivation(m);
    return DefWindowProc(h, m, wp, lp);
}

// The X window of a layer's top-level window (0 while it has none).
xcb_window_t XWindowOf(HWND hwnd) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("win.hwnd").toULongLong() == reinterpret_cast<std::uintptr_t>(hwnd) && w->windowHandle())
            return static_cast<xcb_window_t>(w->windowHandle()->winId());
    return 0;
}

// The window that WM_TRANSIENT_FOR of a layer's top-level window names (0: none), as the
// X server keeps it.
xcb_window_t TransientFor(HWND hwnd) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const xcb_window_t window = XWindowOf(hwnd);
    if (!x11 || !window) return 0;
    xcb_connection_t* c = x11->connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t named = 0;
    if (reply && xcb_get_property_value_length(reply) == sizeof named)
        named = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    free(reply);
    return named;
}

INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

class ActivationX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static XServer server;
        std::string error;
        display_ = server.Start(error);
        error_ = error;
        if (display_.empty()) return;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void SetUp() override {
        ASSERT_FALSE(display_.empty()) << error_;
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "ActivationOwner";
        static const bool registered = RegisterClass(&wc) != 0;
        ASSERT_TRUE(registered);
        owner_ = CreateWindowEx(0, "ActivationOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 400,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner_);
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        static const auto watching = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [](QWindow* w) {
            if (Title(w) == "Owner") g_run.ownerActivated = true;
        });
        (void)watching;
        ASSERT_TRUE(PumpUntil([] { return Title(QGuiApplication::focusWindow()) == "Owner"; }, kGiveUp))
            << "the owner window never became active";
        g_run = {};
        g_run.lastActivation = Clock::now();
    }
    void TearDown() override { DestroyWindow(owner_); }

    // Runs the queue until `done` holds or the time is up.
    static bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) {
        const auto end = Clock::now() + wait;
        MSG msg;
        while (!done() && Clock::now() < end) {
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            } else {
                usleep(1000);
            }
        }
        return done();
    }

    static inline std::string display_, error_;
    HWND owner_ = nullptr;
};

// A modal dialog that opens the moment another one closes receives the late report of its
// owner's activation from the server. The activation settles on the new dialog, which keeps
// the input, and when the dialogs are gone it settles on the owner window.
TEST_F(ActivationX11Test, ModalDialogOpenedAsAnotherClosesSettlesActive) {
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_CENTERED), owner_, FirstProc, 0), IDOK);
    EXPECT_TRUE(g_run.settled) << "activation did not settle on the second dialog: " << g_run.activations
                               << " activations, Qt's active window at the end: " << g_run.activeAtEnd;

    // Back at the owner, nothing moves any more.
    const auto settledOnOwner = [this] {
        return GetActiveWindow() == owner_ && Title(QGuiApplication::focusWindow()) == "Owner" &&
               Clock::now() - g_run.lastActivation > kQuiet;
    };
    EXPECT_TRUE(PumpUntil(settledOnOwner, kGiveUp))
        << "activation did not settle on the owner: active " << Title(QApplication::activeWindow());
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

// A window manager makes a window active when it is clicked, also one disabled under a modal
// dialog; the dialog then takes the activation back and keeps the input.
TEST_F(ActivationX11Test, DisabledOwnerMadeActiveHandsActivationBackToItsModalDialog) {
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_CENTERED), owner_, SettlingProc, kOwnerClicked), IDOK);
    EXPECT_TRUE(g_run.ownerActivated) << "the X server never made the owner active";
    EXPECT_TRUE(g_run.settled) << "the dialog did not get the activation back: Qt's active window at the end: "
                               << g_run.activeAtEnd;
}

// Every owned top-level window is marked for the window manager as belonging to its owner's
// top-level window (WM_TRANSIENT_FOR), so one keeps it above the owner: a modal dialog does
// not end up behind the frame it belongs to. An owner given later counts as well.
TEST_F(ActivationX11Test, OwnedWindowsAreTransientForTheirOwnersTopLevelWindow) {
    HWND child = CreateWindowEx(0, "ActivationOwner", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, owner_, nullptr,
                                nullptr, nullptr);
    HWND other = CreateWindowEx(0, "ActivationOwner", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 40, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const char* what;
        HWND window;
        HWND owner; // whose X window WM_TRANSIENT_FOR names; null: none
    };
    const Case cases[] = {
        {"dialog", CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_CENTERED), owner_, QuietProc, 0), owner_},
        {"popup made from a child of the owner",
         CreateWindowEx(0, "ActivationOwner", "Popup", WS_POPUP | WS_CAPTION | WS_SYSMENU, 80, 80, 200, 120, child,
                        nullptr, nullptr, nullptr),
         owner_},
        {"tool window", CreateWindowEx(WS_EX_TOOLWINDOW, "ActivationOwner", "Tool", WS_POPUP | WS_CAPTION, 90, 90, 150,
                                       100, owner_, nullptr, nullptr, nullptr),
         owner_},
        {"window with no owner", other, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.window);
        ShowWindow(c.window, SW_SHOWNA);
        const xcb_window_t expected = c.owner ? XWindowOf(c.owner) : 0;
        EXPECT_TRUE(PumpUntil([&] { return TransientFor(c.window) == expected && XWindowOf(c.window); }, kGiveUp))
            << "WM_TRANSIENT_FOR names " << TransientFor(c.window) << ", the owner is " << expected;
    }

    // The dialog handed to another owner, then to none, follows; it stays where it was.
    HWND dialog = cases[0].window;
    RECT before, after;
    GetWindowRect(dialog, &before);
    SetWindowLongPtr(dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(other));
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), other);
    EXPECT_TRUE(PumpUntil([&] { return TransientFor(dialog) == XWindowOf(other); }, kGiveUp))
        << "after the new owner, WM_TRANSIENT_FOR names " << TransientFor(dialog);
    EXPECT_TRUE(IsWindowVisible(dialog));
    GetWindowRect(dialog, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    SetWindowLongPtr(dialog, GWLP_HWNDPARENT, 0);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return TransientFor(dialog) == 0 && XWindowOf(dialog); }, kGiveUp))
        << "with no owner, WM_TRANSIENT_FOR names " << TransientFor(dialog);
    // An owner of its own: refused.
    SetWindowLongPtr(other, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(other));
    EXPECT_EQ(GetWindow(other, GW_OWNER), nullptr);

    for (const Case& c : cases) DestroyWindow(c.window);
}

} // namespace
