// The application object and the module's load and unload hooks.
#include "mfc/winapp.h"

#include "mfc/module_state.h"

namespace {

// Runs the application's InitInstance once the module's static objects are made, and its
// ExitInstance before they are destroyed. Made from a load hook of this file, which the
// linker places after the module's own objects (the framework is linked after them), so the
// application object already exists; as a static object made after it, it is destroyed before
// it, at unload and at program exit alike.
class ModuleRun {
public:
    ModuleRun() {
        CWinApp* app = AfxGetApp();
        if (!app) return;
        app->m_hInstance = AfxGetInstanceHandle();
        if (app->InitInstance())
            running_ = app;
        else
            app->ExitInstance();
    }
    ~ModuleRun() {
        if (running_ && AfxGetApp() == running_) running_->ExitInstance();
    }
    ModuleRun(const ModuleRun&) = delete;
    ModuleRun& operator=(const ModuleRun&) = delete;

private:
    CWinApp* running_ = nullptr;
};

__attribute__((constructor)) void ModuleLoaded() { static ModuleRun run; }

}  // namespace

CWinApp::CWinApp(LPCSTR appName) : name_(appName ? appName : "") {
    m_pszAppName = name_.c_str();
    AfxGetModuleState()->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp() {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    if (state->m_pCurrentWinApp == this) state->m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

// For code outside the module (GetProcAddress with QUILL_MFC_APP_SYMBOL); the module itself
// calls AfxGetApp, which no other module's copy can stand in for.
extern "C" __attribute__((visibility("default"))) CWinApp* quill_mfc_module_app() { return AfxGetApp(); }
