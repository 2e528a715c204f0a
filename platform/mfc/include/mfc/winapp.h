// The application object of a module. One per module, a static object: when the shared
// library that holds it is loaded, InitInstance runs after every static object of the library
// is made; when it is unloaded (or the program ends), ExitInstance runs before any of them is
// destroyed. An InitInstance that reports failure has ExitInstance run at once instead.
#pragma once

#include "win/types.h"

#include <string>

class CWinApp {
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();  // TRUE
    virtual int ExitInstance();   // 0

    LPCSTR m_pszAppName;  // never null: "" when none was given
    HINSTANCE m_hInstance = nullptr;  // the module's handle, set before InitInstance

private:
    std::string name_;
};

// The symbol a loaded module exports so that code outside it can reach its application
// object: GetProcAddress(module, QUILL_MFC_APP_SYMBOL) is a `CWinApp* (*)()`.
#define QUILL_MFC_APP_SYMBOL "quill_mfc_module_app"
