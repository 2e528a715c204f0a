// The by-number message boxes: the format is a string-table entry.
#include "vzcommon/msgbox.h"
#include "vzcommon/msgbox_format.h"

#include <cstdarg>

namespace {

// Entries come from the module that owns the active window: a dialog from the dialog
// library looks in that library's table.
bool LoadFormat(UINT nId, char (&format)[kMessageBoxTextRoom])
{
    HWND hActive = GetActiveWindow();
    HINSTANCE hModule = hActive ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hActive, GWLP_HINSTANCE))
                                : GetModuleHandle(nullptr);
    return LoadString(hModule, nId, format, kMessageBoxTextRoom) > 0;
}

} // namespace

int MessageBoxById(UINT nId, const char* /*pszCaption*/, UINT style, ...)
{
    char format[kMessageBoxTextRoom];
    if (!LoadFormat(nId, format))
        return -1;
    va_list args;
    va_start(args, style);
    int answer = VZShowFormattedBox(VZGetMainWindow(), format, style, args);
    va_end(args);
    return answer;
}

int WindowMessageBoxById(HWND hOwner, UINT nId, const char* /*pszCaption*/, UINT style, ...)
{
    char format[kMessageBoxTextRoom];
    if (!LoadFormat(nId, format))
        return -1;
    va_list args;
    va_start(args, style);
    int answer = VZShowFormattedBox(hOwner, format, style, args);
    va_end(args);
    return answer;
}
