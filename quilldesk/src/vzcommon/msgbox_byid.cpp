// The by-number message boxes: the format is a string-table entry.
#include "vzcommon/msgbox.h"
#include "vzcommon/msgbox_format.h"

#include <cstdarg>

namespace {

// Entries come from the module that owns the active window, then from the designer's own
// table: a dialog of the dialog library must not silence the designer's messages.
bool LoadFormat(UINT nId, char (&format)[kMessageBoxTextRoom])
{
    HWND hActive = GetActiveWindow();
    HINSTANCE hProgram = GetModuleHandle(nullptr);
    HINSTANCE hActiveModule =
        hActive ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hActive, GWLP_HINSTANCE)) : hProgram;
    int length = LoadString(hActiveModule, nId, format, kMessageBoxTextRoom);
    if (length <= 0 && hActiveModule != hProgram)
        length = LoadString(hProgram, nId, format, kMessageBoxTextRoom);
    if (length <= 0)
        return false;
    VZCutAtCharacter(format, std::size_t(length));
    return true;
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
