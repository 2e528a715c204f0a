// The base of the designer's dialogs: the template from the program or the dialog library,
// the Help button with the dialog's help context, and centring over the owner.
#pragma once

#include <string>

#include <owl/dialog.h>

#include "vzcommon/centerwindow.h"  // CenterWindowOnParent, which the dialogs call

class TBaseDialog : public TDialog {
public:
    // The template is looked for in the module (the program's own when none), then in the
    // dialog library "quilldlg.dll"; when neither has it the user is told "Unable to load
    // dialog." and Execute answers IDCANCEL without showing anything.
    TBaseDialog(TWindow* parent, const char* templateName, TModule* module = nullptr);
    ~TBaseDialog() override;

    int Execute() override;
    bool Create() override;
    void GetWindowClass(WNDCLASS& wc) override;

    // The help context of the key through the help library; 0 for a key it does not know.
    void SetHelpKey(const char* key);
    unsigned long GetHelpContext() const { return helpContext_; }
    bool HasTemplate() const { return templateFound_; }

    // Help: the help file's topic of the context, else its contents.
    void CmHelp();

private:
    unsigned long helpContext_ = 0;
    bool templateFound_ = false;

    DECLARE_RESPONSE_TABLE(TBaseDialog);
};

// The folder of "quilldesk.hlp": the registry's "HelpDir", else the "help" folder beside the
// program's own folder (where the build puts the help page). Ends with a separator.
std::string DesignerHelpFolder();

// Opens the designer's help for a window: the context when nonzero, else the contents; a
// failure is told with "Could not load WinHelp program." (owned by the window when ownerBox).
void ShowDesignerHelp(HWND window, unsigned long context, bool ownerBox);

// A question or notice with its own caption (the custom-control message box of the
// templates): the answer of the box.
int BWCCMessageBox(HWND owner, const char* text, const char* caption, UINT style);

// Dialog button ids the templates share.
constexpr int IdHelpButton = 9;
