// The windows of the soft dialogs: the modal dialog of a soft dialog, and the property sheet
// and pages of a soft property sheet. Each passes its messages to the framework first and
// then to its notifier, which feeds the soft dialog's queue.
#pragma once

#include "vzsdo/notification.h"

#include <owl/dialog.h>
#include <owl/propsht.h>

class VZSoftDlg;
class VZSoftPropSheet;

// The help button of the soft dialogs' templates.
constexpr int VZ_IDHELP = 9;

class VZDialog : public TDialog, public VZNotifier {
public:
    VZDialog(TWindow* parent, int nTemplateID, VZSoftDlg* pSoftDlg);

    // Centred on the desktop, size and z-order kept.
    void SetupWindow() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    VZSoftDlg* m_pSoftDlg;
};

class VZPropSheet : public TPropertySheet {
public:
    VZPropSheet(VZSoftPropSheet* pSoftPropSheet, const char* pszCaption);

    // Without the title bar's context help.
    void SetupWindow() override;
    // OK, Cancel and the window's end go through the soft sheet's CanClose.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    VZSoftPropSheet* m_pSoftPropSheet;
};

class VZPropPage : public TPropertyPage, public VZNotifier {
public:
    VZPropPage(VZPropSheet* pSheet, int nTemplateID, VZSoftDlg* pSoftDlg);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
