// The module state. Its storage is hidden in the module that links the framework, so every
// module has its own copy.
#include "mfc/module_state.h"

#include "mfc/winapp.h"
#include "module_handle.h"

#include "win/module.h"

#include <dlfcn.h>
#include <link.h>

namespace {

constinit AFX_MODULE_STATE g_moduleState;

}  // namespace

namespace mfc::detail {

HINSTANCE FindOwnModule() {
    // The module whose image holds this state; the program's own map has an empty name.
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(&g_moduleState, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
    if (!map->l_name || !*map->l_name) return GetModuleHandle(nullptr);
    return GetModuleHandle(map->l_name);
}

}  // namespace mfc::detail

AFX_MODULE_STATE* AfxGetModuleState() { return &g_moduleState; }

CWinApp* AfxGetApp() { return g_moduleState.m_pCurrentWinApp; }

LPCSTR AfxGetAppName() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pszAppName : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    if (!g_moduleState.m_hCurrentInstanceHandle)
        g_moduleState.m_hCurrentInstanceHandle = mfc::detail::FindOwnModule();
    return g_moduleState.m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle() {
    return g_moduleState.m_hCurrentResourceHandle ? g_moduleState.m_hCurrentResourceHandle : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE resources) { g_moduleState.m_hCurrentResourceHandle = resources; }
