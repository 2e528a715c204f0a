#include "internal/window_impl.h"
#include "win/menu.h"
namespace win::detail {
void InstallMenuBar(Window&) {}
void FreeMenuBar(Window&) {}
}
BOOL IsMenu(HMENU) { return FALSE; }
BOOL DestroyMenu(HMENU) { return FALSE; }
namespace win::test { void AnswerNextPopupMenu(UINT) {} }
