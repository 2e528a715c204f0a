#include "vzsdo/softwindows.h"

#include "vzcommon/centerwindow.h"

#include "vzsdo/softdlg.h"
#include "vzsdo/softpropsheet.h"

#include <owl/module.h>
#include <windows.h>

#include <map>
#include <memory>

namespace {

// The module the definitions come from: the soft windows' templates are read there too.
TModule* SoftModule()
{
    static std::map<HINSTANCE, std::unique_ptr<TModule>> modules;
    HINSTANCE instance = VZSoftObj::GetInstance();
    std::unique_ptr<TModule>& module = modules[instance];
    if (!module)
        module = std::make_unique<TModule>("soft dialogs", instance);
    return module.get();
}

} // namespace

// ---- VZDialog

VZDialog::VZDialog(TWindow* parent, int nTemplateID, VZSoftDlg* pSoftDlg)
    : TDialog(parent, nTemplateID, SoftModule()), VZNotifier(pSoftDlg), m_pSoftDlg(pSoftDlg)
{
}

void VZDialog::SetupWindow()
{
    TDialog::SetupWindow();
    // Over the window it belongs to, as the designer's own dialogs stand (on the screen's
    // centre only when that window lies partly off the screen).
    CenterWindowOnParent(GetHandle());
}

LRESULT VZDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The close box and Esc end the dialog as Cancel does, so the record drops the changes.
    if (msg == WM_CLOSE)
        return WindowProc(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    if (msg == WM_COMMAND && HIWORD(wParam) == 0) {
        const int nID = LOWORD(wParam);
        if (nID == IDOK || nID == IDCANCEL)
            return m_pSoftDlg->CloseDialog(nID) == 0 ? 0 : TDialog::WindowProc(msg, wParam, lParam);
        if (nID == VZ_IDHELP)
            m_pSoftDlg->ShowHelp();
    }
    const LRESULT result = TDialog::WindowProc(msg, wParam, lParam);
    HandleMessage(msg, wParam, lParam);
    return result;
}

// ---- VZPropSheet

VZPropSheet::VZPropSheet(VZSoftPropSheet* pSoftPropSheet, const char* pszCaption)
    : TPropertySheet(nullptr, pszCaption, 0, false, PSH_HASHELP, SoftModule()), m_pSoftPropSheet(pSoftPropSheet)
{
}

void VZPropSheet::SetupWindow()
{
    TPropertySheet::SetupWindow();
    HWND hwnd = GetHandle();
    VZASSERT(hwnd != nullptr);
    ::SetWindowLongPtr(hwnd, GWL_EXSTYLE, ::GetWindowLongPtr(hwnd, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
    ::SetWindowLongPtr(hwnd, GWL_STYLE, ::GetWindowLongPtr(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(DS_CONTEXTHELP));
}

LRESULT VZPropSheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        if (m_pSoftPropSheet->CanClose(LOWORD(wParam)) == 0)
            return 0;
    } else if (msg == WM_DESTROY) {
        // Whatever way the sheet ends, changes not committed are dropped. The framework still
        // sees the message, so the window objects let go of their handles.
        m_pSoftPropSheet->CanClose(IDCANCEL);
    }
    return TPropertySheet::WindowProc(msg, wParam, lParam);
}

// ---- VZPropPage

VZPropPage::VZPropPage(VZPropSheet* pSheet, int nTemplateID, VZSoftDlg* pSoftDlg)
    : TPropertyPage(pSheet, nTemplateID, SoftModule()), VZNotifier(pSoftDlg)
{
    GetPropSheetPage().dwFlags |= PSP_HASHELP;
}

LRESULT VZPropPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A page whose content does not parse (a date, a time) keeps the focus: leaving it would
    // store the text empty without a word.
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == PSN_KILLACTIVE && IsActive() &&
        !GetSoftDlg()->ValidateControls(FALSE))
        return TRUE;
    const LRESULT result = TPropertyPage::WindowProc(msg, wParam, lParam);
    HandleMessage(msg, wParam, lParam);
    return result;
}
