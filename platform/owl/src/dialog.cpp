// Dialogs: the template's window made by the layer's dialog manager, its messages passed
// through the dialog object (which then leaves the rest to the dialog class's procedure).
#include "owl/dialog.h"

#include "internal.h"

#include "owl/module.h"

#include "windows.h"

#include <cstring>

namespace {

// The dialog procedure of every framework dialog: it binds the object when the dialog is
// initialised; afterwards the object sees every message first and this answers "not handled".
INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_INITDIALOG || TWindow::GetWindowPtr(hwnd)) return FALSE;
    auto* dialog = reinterpret_cast<TDialog*>(lParam);
    if (!dialog) return FALSE;
    dialog->Attach(hwnd);
    return TWindowAccess::Receive(*dialog, msg, wParam, lParam);
}

} // namespace

TDialog::TDialog(TWindow* parent, const char* templateName, TModule* module)
    : TWindow(parent, nullptr, module), TemplateName(templateName ? templateName : "") {
    DisableAutoCreate();
}

TDialog::TDialog(TWindow* parent, int templateId, TModule* module)
    : TWindow(parent, nullptr, module), TemplateId(templateId) {
    DisableAutoCreate();
}

const char* TDialog::GetTemplateName() const {
    return TemplateId ? MAKEINTRESOURCE(TemplateId) : TemplateName.c_str();
}

const char* TDialog::GetClassName() { return WC_DIALOG; }

void TDialog::GetWindowClass(WNDCLASS& wc) {
    TWindow::GetWindowClass(wc);
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefDlgProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1));
}

bool TDialog::RegisterTemplateClass() {
    // The system's dialog class is the layer's own.
    return std::strcmp(GetClassName(), WC_DIALOG) == 0 || Register();
}

int TDialog::Execute() {
    if (HWindow || !RegisterTemplateClass()) return -1;
    SetFlag(wfModal);
    HWND owner = Parent ? Parent->GetHandle() : nullptr;
    INT_PTR result = ::DialogBoxParam(GetModule()->GetHandle(), GetTemplateName(), owner, DialogProc,
                                      reinterpret_cast<LPARAM>(this));
    ClearFlag(wfModal);
    return static_cast<int>(result);
}

bool TDialog::Create() {
    if (HWindow) return true;
    if (!RegisterTemplateClass()) return false;
    HWND owner = Parent ? Parent->GetHandle() : nullptr;
    HWND h = ::CreateDialogParam(GetModule()->GetHandle(), GetTemplateName(), owner, DialogProc,
                                 reinterpret_cast<LPARAM>(this));
    if (!h) return false;
    SetFlag(wfOwnsWindow);
    return IsWindow();
}

LRESULT TDialog::EvInitDialog(WPARAM, LPARAM) {
    SetupWindow();
    return TRUE; // the dialog manager gives the first control the focus
}

void TDialog::SetupWindow() {
    TWindow::SetupWindow();
    TransferData(tdSetData);
}

void TDialog::CloseWindow(int retVal) {
    if (!CanClose()) return;
    TransferData(tdGetData);
    if (IsModal()) Destroy(retVal);
    else ShutDownWindow(retVal);
}

void TDialog::Destroy(int retVal) {
    if (!HWindow) return;
    if (IsModal()) ::EndDialog(HWindow, retVal);
    else TWindow::Destroy(retVal);
}

void TDialog::CmOk() { CloseWindow(IDOK); }

void TDialog::CmCancel() {
    if (IsModal()) Destroy(IDCANCEL);
    else ShutDownWindow(IDCANCEL);
}

void TDialog::EvClose() { CmCancel(); }

bool TDialog::PreProcessMsg(MSG& msg) { return HWindow && !IsModal() && ::IsDialogMessage(HWindow, &msg); }

DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
    EV_MESSAGE(WM_INITDIALOG, EvInitDialog),
    EV_COMMAND(IDOK, CmOk),
    EV_COMMAND(IDCANCEL, CmCancel),
    EV_WM_CLOSE,
END_RESPONSE_TABLE;
