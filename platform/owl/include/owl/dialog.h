// Dialogs over a template of a module: modal (Execute) or modeless (Create). The controls of
// the template are reached through control objects made with their ids (see control.h);
// SetupWindow attaches them and moves the data in (TransferData(tdSetData)); OK asks CanClose,
// moves the data out (TransferData(tdGetData)) and ends the dialog; Cancel and the close box
// end it without either.
#pragma once

#include "owl/window.h"
#include "win/dialog.h"
#include "win/dialog_box.h"

#include <string>

class TDialog : public TWindow {
public:
    // The template by name ("#12" or a text) or by number, looked for in the module (null: the
    // parent's module, else the application's).
    TDialog(TWindow* parent, const char* templateName, TModule* module = nullptr);
    TDialog(TWindow* parent, int templateId, TModule* module = nullptr);

    // Runs the dialog modally over the parent's window; answers what ended it (IDOK, IDCANCEL,
    // or the value given to CloseWindow/Destroy), -1 when the dialog could not be made.
    virtual int Execute();
    // Makes the dialog modeless; closing it destroys it and deletes the object.
    bool Create() override;

    void SetupWindow() override;
    void CloseWindow(int retVal = IDOK) override;
    void Destroy(int retVal = IDCANCEL) override;
    bool PreProcessMsg(MSG& msg) override; // the dialog keys of a modeless dialog
    // The class the template names (the system's dialog class unless a derived dialog names
    // its own); classes other than the system's are registered from GetWindowClass.
    const char* GetClassName() override;
    void GetWindowClass(WNDCLASS& wc) override;

    const char* GetTemplateName() const;
    bool IsModal() const { return IsFlagSet(wfModal); }

    void CmOk();     // CloseWindow(IDOK)
    void CmCancel(); // ends the dialog with IDCANCEL, without CanClose or transfer
    void EvClose();  // as Cancel

private:
    bool RegisterTemplateClass();
    LRESULT EvInitDialog(WPARAM focus, LPARAM);

    std::string TemplateName;
    int TemplateId = 0;

    DECLARE_RESPONSE_TABLE(TDialog);
};
