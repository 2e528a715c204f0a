// The module state: what the framework knows of the module (shared library or program) that
// links it. Each module has its own, so a library's resources and message boxes come from the
// library, not from the program that loaded it.
#pragma once

#include "win/dialog_box.h"
#include "win/types.h"

class CWinApp;

struct AFX_MODULE_STATE {
    CWinApp* m_pCurrentWinApp = nullptr;
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;  // null: the instance handle
};

// This module's state; its instance handle is known once the module has been loaded.
AFX_MODULE_STATE* AfxGetModuleState();

// This module's application object, or null when it has none.
CWinApp* AfxGetApp();
// The application name, or null without an application object.
LPCSTR AfxGetAppName();
// The module's own handle: what LoadLibrary returned for a library, GetModuleHandle(nullptr)
// for the program.
HINSTANCE AfxGetInstanceHandle();
// Where the module's strings, dialogs and bitmaps are looked for: the module itself unless
// AfxSetResourceHandle named another (a resource library, say).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);

// Message boxes of the module: captioned with the application name and owned by the active
// window. The second form takes its text from the module's string table; an id the table
// lacks shows nothing and returns 0.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK);
int AfxMessageBox(UINT idPrompt, UINT type = MB_OK);
