/*
 * Starts the designer, owns what the whole run shares, and saves the settings at the end. The
 * constructor brings in the resource libraries; InitInstance then sets up fonts, options and model
 * hooks before it builds the main window, and gives the engine's block lists to the palette last.
 * A registered controller is optional: without one a local command handler is made instead. The
 * destructor writes the settings back while their sources still exist, then takes the shared
 * objects down.
 */
#include "vzui/uiapp.h"

#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/progdir.h"
#include "vzcommon/vzfault.h"
#include "vzcommon/uirsrc.h"
#include "vzui/uiframehooks.h"
#include "vzui/uilayout.h"
#include "vzui/uimdiclient.h"
#include "vzui/uimdiframe.h"
#include "vzui/uisettings.h"
#include "vzui/uicommandlink.h"
#include "vzui/vzcontroller.h"

#include <owl/except.h>
#include <owl/module.h>
#include <quillcore.h>
#include <win/testing.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

char g_productName[80] = "Quillmaker";
FrameModelHooks g_modelHooks;
std::unique_ptr<Fonts> g_fonts;

// A resource library by name: the one already loaded, else loaded now.
HINSTANCE TakeLibrary(const char* name) {
    if (HINSTANCE loaded = ::GetModuleHandle(name)) return loaded;
    return ::LoadLibrary(name);
}

} // namespace

// A replaceable pointer, handed to settings::ReadOptions in InitInstance; by default it leads to
// the engine's own toggle.
void (*UIApp::BackTypesToggle)() = &qpfToggleBackTypes;

const char* UIApp::ProductName() { return g_productName; }

void UIApp::SetProductName(const char* name) {
    // Longer names are cut to 79 characters. strncpy adds no terminator when it fills the space,
    // so the next line sets one.
    std::strncpy(g_productName, name ? name : "", sizeof g_productName - 1);
    g_productName[sizeof g_productName - 1] = 0;
}

// Null when the running application object is not a UIApp, which MainFrame passes on as a null
// frame.
UIApp* UIApp::Get() { return dynamic_cast<UIApp*>(GetApplicationObject()); }

UIMDIFrame* UIApp::MainFrame() {
    UIApp* app = Get();
    return app ? app->GetMainFrame() : nullptr;
}

UIMDIFrame* UIApp::GetMainFrame() const { return dynamic_cast<UIMDIFrame*>(GetMainWindow()); }

void UIApp::SetOption(unsigned mask, bool on) {
    if (on)
        OptionFlags |= mask;
    else
        OptionFlags &= ~mask;
}

UIApp::UIApp(const char* productName, HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int cmdShow)
    : TApplication(productName, instance, prevInstance, cmdLine, cmdShow), CommandLine(cmdLine ? cmdLine : "") {
    // A missing library is reported, but construction goes on; DialogModule then stays empty.
    if (HINSTANCE dialogs = TakeLibrary("quilldlg.dll"))
        DialogModule = std::make_unique<TModule>("quilldlg.dll", dialogs);
    else
        ::MessageBox(nullptr, "Unable to load application dialog module.", "Error", MB_ICONERROR);

    BitmapLibrary = TakeLibrary("quillbmp.dll");
    if (!BitmapLibrary) ::MessageBox(nullptr, "Unable to load application bitmap module.", "Error!", MB_OK);
    BitmapModule = std::make_unique<TModule>("quillbmp.dll", BitmapLibrary);
    SetBitmapModule(BitmapLibrary);
}

void UIApp::InitMainWindow() {
    // The client comes first because the frame is built around it. Both are only objects here; the
    // window itself is made by Create in InitInstance.
    auto* client = new UIMDIClient(&GetProgramModule());
    SetMainWindow(new UIMDIFrame(*client, PaneLayoutTable, &GetProgramModule()));
}

void UIApp::InitInstance() {
    commandlink::CreateImageLists();
    SplashProgress(55);

    g_fonts = std::make_unique<Fonts>();
    // SetFonts gets a plain pointer while g_fonts keeps the ownership, so the destructor withdraws
    // the pointer before it frees the fonts.
    SetFonts(g_fonts.get());
    // Pens are made on first use; the divider follows the system's border.
    if (PenObject* divider = FindPen("divider")) divider->SetWidth(GetSystemMetrics(SM_CYBORDER));

    OptionFlags = settings::ReadOptions(BackTypesToggle);
    settings::Levels levels = settings::ReadLevels();
    DiagLevel = levels.diag;
    LogLevel = levels.log;
    LogInterval = levels.logInterval;
    settings::ReadFonts(*g_fonts);

    qpfLoadUserDefINI();
    SetModelHooks(&g_modelHooks);
    // Offline the designer works on the program folder; a first run makes it.
    {
        char folder[VZ_MAX_PATH] = "";
        // The default folder is used both when the lookup fails and when it gives an empty path.
        if (!GetProgDir(folder) || !folder[0]) GetDefaultProgDir(folder);
        std::error_code ec;
        // With an error code the call does not throw: an existing folder is fine, and a failure
        // does not stop the start.
        std::filesystem::create_directories(folder, ec);
    }

    // The application controller registers itself when it is made; without one the
    // command states are kept here.
    VZController::MakeRegistered();
    if (!VZController::Get()) {
        commandlink::CreateCommandHandler();
    }

    InitMainWindow();
    TFrameWindow* main = GetMainWindow();
    // A main window that was not set and one that cannot be created end the start with the same
    // exception.
    if (!main) throw TXInvalidMainWindow();
    main->SetFlag(TWindow::wfMainWindow);
    if (!main->Create()) throw TXInvalidMainWindow();

    WINDOWPLACEMENT placement{};
    // Win32 wants the length filled in before the call. The window's current placement then serves
    // as the starting value that ReadPlacement may change.
    placement.length = sizeof placement;
    ::GetWindowPlacement(main->GetHandle(), &placement);
    RECT normal = placement.rcNormalPosition;
    int show = static_cast<int>(placement.showCmd);
    settings::ReadPlacement(normal, show);
    placement.rcNormalPosition = normal;
    placement.showCmd = static_cast<UINT>(show);
    ::SetWindowPlacement(main->GetHandle(), &placement);
    main->ShowWindow(show);

    LoadAcceleratorTable("KEYS");

    if (UIMDIFrame* frame = GetMainFrame()) {
        VZController* controller = VZController::Get();
        if (controller) {
            // The controller is initialised only now, when the main window exists; the caption is
            // read afterwards and only outside local mode.
            controller->Init(CommandLine.c_str());
            if (!controller->IsLocalMode()) {
                std::string title = std::string(g_productName) + " - " + controller->CaptionText();
                frame->SetCaption(title.c_str());
            }
        }
        IconInfoTable current = nullptr, old = nullptr;
        // Without a controller the last argument is 1, as if the server version were supported.
        qpfGetPowerBlockList(current, 0, 1, 1, 1, controller ? controller->IsServerVersionSupported() : 1);
        qpfGetPowerBlockList(old, 1, 0, 0, 0, 0);
        qpfSetNotificationMessage(EngineNotifyMessage);
        // Both icon sets belong to this object and are deleted in its destructor.
        BlockIconSet = new Icons(current);
        OldBlockIconSet = new Icons(old);
        frame->CreatePaletteWindow(BlockIconSet, true);
        if (controller) controller->RecoverApplications();
    }
    SplashProgress(100);
}

void UIApp::UnhandledException(std::exception_ptr error) {
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. Out of memory gets its
        // own report, and anything else goes on to the base class.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        VZReportOutOfMemory(__FILE__, __LINE__);
    } catch (...) {
        TApplication::UnhandledException(std::current_exception());
    }
}

bool UIApp::IdleAction(long idleCount) {
    bool more = TApplication::IdleAction(idleCount);
    // Asked for by the environment: a picture of the main window once start-up is done,
    // then the program ends as if the user closed it.
    if (!ScreenshotDone) {
        // Set before the variable is read, so the check runs on the first idle call only, whether
        // or not a picture is asked for.
        ScreenshotDone = true;
        const char* path = std::getenv(ScreenshotVariable);
        if (path && *path && GetMainWindow()) {
            win::test::SaveWindowPng(GetMainWindow()->GetHandle(), path);
            // Posted rather than sent, so this idle call returns before the window starts to
            // close.
            GetMainWindow()->PostMessage(WM_CLOSE);
        }
    }
    return more;
}

UIApp::~UIApp() {
    // The settings are written first, as the fonts they read from are freed further down.
    settings::WriteOptions(OptionFlags);
    settings::WriteLevels(settings::Levels{DiagLevel, LogLevel, LogInterval});
    if (g_fonts) settings::WriteFonts(*g_fonts);

    delete BlockIconSet;
    BlockIconSet = nullptr;
    delete OldBlockIconSet;
    OldBlockIconSet = nullptr;
    SetFonts(nullptr);
    g_fonts.reset();

    settings::WriteUserTypesExample();
    CloseStartupEvent();

    if (VZController* controller = VZController::Get()) {
        // Terminate runs while the controller is still registered and whole; the registration is
        // cleared once it has been deleted.
        controller->Terminate();
        delete controller;
        VZController::Set(nullptr);
    }
    commandlink::ReleaseCommandViews();
    qpfFreeUserDefINI();
    SetModelHooks(nullptr);
    if (BitmapLibrary) ::FreeLibrary(BitmapLibrary);
    SetBitmapModule(nullptr);
}
