#include "vzcommon/msgbox.h"
#include "vzcommon/msgbox_format.h"

#include <cstdarg>
#include <cstdio>

namespace {
HWND g_hMainWindow = nullptr;
}

int VZShowFormattedBox(HWND hOwner, const char* pszFormat, UINT style, va_list args)
{
    char text[kMessageBoxTextRoom];
    std::vsnprintf(text, sizeof text, pszFormat, args);
    return MessageBox(hOwner, text, "Quillmaker", style);
}

void VZSetMainWindow(HWND hMain) { g_hMainWindow = hMain; }

HWND VZGetMainWindow() { return g_hMainWindow; }

void MessageBoxPrintf(const char* pszFormat, const char* /*pszCaption*/, UINT style, ...)
{
    va_list args;
    va_start(args, style);
    VZShowFormattedBox(g_hMainWindow, pszFormat, style, args);
    va_end(args);
}

void WindowMessageBoxPrintf(HWND hOwner, const char* pszFormat, const char* /*pszCaption*/, UINT style, ...)
{
    va_list args;
    va_start(args, style);
    VZShowFormattedBox(hOwner, pszFormat, style, args);
    va_end(args);
}
