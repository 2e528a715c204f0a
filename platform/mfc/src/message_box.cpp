// Message boxes of the module, through the window layer's MessageBox.
#include "mfc/module_state.h"

#include "win/resource.h"
#include "win/window.h"

int AfxMessageBox(LPCSTR text, UINT type) {
    LPCSTR caption = AfxGetAppName();
    return MessageBox(GetActiveWindow(), text ? text : "", caption ? caption : "", type);
}

int AfxMessageBox(UINT idPrompt, UINT type) {
    char text[4096];
    if (LoadString(AfxGetResourceHandle(), idPrompt, text, sizeof text) <= 0) return 0;
    return AfxMessageBox(text, type);
}
