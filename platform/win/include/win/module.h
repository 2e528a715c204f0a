// Modules: shared objects loaded by name. "name.dll" (or "name") means lib<name>.so, looked
// for in the folders of QUILL_LIB_DIR (colon-separated), then the lib folder beside the
// program's folder (../lib), then the program's own folder, then the system's search. A
// name with a folder in it is opened as given (with the same .dll mapping).
//
// GetModuleHandle(nullptr) is the program itself: GetProcAddress finds the symbols it
// exports (link it with ENABLE_EXPORTS, or -rdynamic, for that).
#pragma once

#include "win/types.h"

#include <string>

HMODULE LoadLibrary(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// A module already loaded (by LoadLibrary or as a dependency), or null.
HMODULE GetModuleHandle(LPCSTR name);
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

// Where LoadLibrary finds a module name, or the empty string (for tests and messages).
namespace win {
std::string ResolveModulePath(const char* name);
}
