/*
 * Formats a caller's text into a fixed stack buffer and shows it. The two variadic functions
 * differ in where the owner window comes from: the registered main window or an argument. Text
 * that overflows the buffer is trimmed back to a whole character before display.
 */
#include "vzcommon/msgbox.h"
#include "vzcommon/msgbox_format.h"

#include <cstdarg>
#include <cstdio>

namespace {
HWND g_hMainWindow = nullptr;
}

void VZCutAtCharacter(char* text, std::size_t length)
{
    // Back over the continuation bytes to the last character's first byte.
    std::size_t start = length;
    int continuations = 0;
    while (start > 0 && continuations < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++continuations;
    }
    if (start == 0)
        return;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    // Continuation bytes the lead byte calls for. Text ending in E2 82 needs 2 but has 1, so the
    // NUL replaces E2; a complete E2 82 AC stays.
    const int needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0xC0 && continuations < needed)
        text[start - 1] = '\0';
}

int VZShowFormattedBox(HWND hOwner, const char* pszFormat, UINT style, va_list args)
{
    char text[kMessageBoxTextRoom];
    const int length = std::vsnprintf(text, sizeof text, pszFormat, args);
    // vsnprintf returns the length of the uncut text, so 128 or more means characters were lost.
    if (length >= int(sizeof text))
        VZCutAtCharacter(text, sizeof text - 1);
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
