// Dialogs with data exchange over the window layer's modal dialogs.
#include "mfc/dialog.h"

#include "mfc/module_state.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

// ---- data exchange ------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
    // An id the dialog lacks stores null, so a later failure does not move the focus to the
    // control of an earlier exchange.
    lastControl_ = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    return lastControl_;
}

// The exception leaves DoDataExchange at once: exchanges after the failing one do not run, while
// members saved before it keep their new values.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && lastControl_) SetFocus(lastControl_);
    throw CUserException{};
}

namespace {

std::string ControlText(HWND control) {
    int n = GetWindowTextLength(control);
    // The reported length leaves out the terminating NUL, hence the extra byte here and in the
    // count passed below.
    std::vector<char> text(static_cast<std::size_t>(n) + 1, 0);
    GetWindowText(control, text.data(), n + 1);
    return text.data();
}

bool IsRadio(HWND control) {
    char cls[32] = {};
    GetClassName(control, cls, sizeof cls);
    // The type bits mean a radio button only for the button class; other classes use the same bits
    // for styles of their own, so the class name is checked too.
    DWORD type = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE)) & BS_TYPEMASK;
    return std::string(cls) == WC_BUTTON && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    HWND control = dx->PrepareEditCtrl(id);
    // A missing control leaves the member untouched in both directions.
    if (!control) return;
    if (dx->m_bSaveAndValidate) value = ControlText(control);
    else SetWindowText(control, value.c_str());
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (!control) return;
    if (!dx->m_bSaveAndValidate) {
        SetWindowText(control, std::to_string(value).c_str());
        return;
    }
    std::string text = ControlText(control);
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed because strtol reads empty text as 0. Text such as "12a" stops the
    // parse at "a" and is refused as well; the member keeps its old value.
    if (text.empty() || (end && *end)) {
        AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = static_cast<int>(v);
}

void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
    HWND control = dx->PrepareCtrl(firstId);
    if (!control) return;
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    // Walks the sibling windows in order, numbering them from 0, and ends at the first one that is
    // not a radio button. With the second of three buttons checked, the saved value is 1; loading
    // -1 unchecks them all.
    for (HWND c = control; c && IsRadio(c); c = GetWindow(c, GW_HWNDNEXT), ++index) {
        // The first button normally carries WS_GROUP itself, so only a later one with that style
        // marks the start of the next group.
        if (c != control && (GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
        if (dx->m_bSaveAndValidate) {
            if (SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            SendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

void DDX_CBString(CDataExchange* dx, int id, std::string& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (!dx->m_bSaveAndValidate) {
        // The -1 starts the search at the first entry; a negative result means that no entry has
        // this text.
        LRESULT i = SendMessage(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
        if (i >= 0) SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        else SetWindowText(control, value.c_str());
        return;
    }
    LRESULT i = SendMessage(control, CB_GETCURSEL, 0, 0);
    // Without a selected entry the control's own text is taken, such as one typed into a combo box
    // that has an edit field.
    if (i < 0) {
        value = ControlText(control);
        return;
    }
    LRESULT n = SendMessage(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::vector<char> text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, 0);
    SendMessage(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    value = text.data();
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count) {
    // Follows the DDX_Text of the same control, which prepared it.
    HWND control = dx->LastCtrl();
    if (!dx->m_bSaveAndValidate) {
        if (control) SendMessage(control, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
        return;
    }
    // A text of exactly the limit passes: with a count of 8, 8 is accepted and 9 fails.
    if (dx->m_bSaveAndValidate && static_cast<int>(value.size()) > count) {
        AfxMessageBox(("Enter no more than " + std::to_string(count) + " characters.").c_str(), MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
}

// ---- windows ------------------------------------------------------------------------------

HWND CWnd::GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

std::string CWnd::GetDlgItemText(int id) const {
    HWND control = GetDlgItem(id);
    return control ? ControlText(control) : std::string();
}

void CWnd::SetDlgItemText(int id, const std::string& text) const { ::SetDlgItemText(m_hWnd, id, text.c_str()); }

void CWnd::EnableDlgItem(int id, bool enable) const { ::EnableWindow(GetDlgItem(id), enable ? TRUE : FALSE); }

void CWnd::SetWindowText(const std::string& text) const { ::SetWindowText(m_hWnd, text.c_str()); }

LRESULT CWnd::SendDlgItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(GetDlgItem(id), msg, wParam, lParam);
}

// ---- dialogs ------------------------------------------------------------------------------

CDialog::CDialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() {
    // A window that outlives its object must not call into it; with the pointer cleared,
    // DialogProc ignores its messages.
    if (m_hWnd && IsWindow(m_hWnd)) SetWindowLongPtr(m_hWnd, DWLP_USER, 0);
}

INT_PTR CDialog::DoModal() {
    // The object travels as the creation parameter and comes back to DialogProc in the lParam of
    // WM_INITDIALOG.
    INT_PTR result = DialogBoxParam(AfxGetResourceHandle(), MAKEINTRESOURCE(templateId_), parent_, &CDialog::DialogProc,
                                    reinterpret_cast<LPARAM>(this));
    // The window is gone once the call returns, so its handle is dropped; the same object can then
    // be run again.
    m_hWnd = nullptr;
    return result;
}

void CDialog::EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }

// Only the exception from Fail is turned into false; any other leaves through the caller.
bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return false;
    }
    return true;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(false);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed validation keeps the dialog open, with the user back at the control at fault.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM, LPARAM) { return FALSE; }

BOOL CDialog::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

INT_PTR CDialog::OnMessage(UINT, WPARAM, LPARAM, bool&) { return 0; }

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CDialog* self = nullptr;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtr(hwnd, DWLP_USER, lParam);
        // Set before the message is dispatched, because OnInitDialog already reaches the controls
        // through this handle.
        self->m_hWnd = hwnd;
    } else {
        self = reinterpret_cast<CDialog*>(GetWindowLongPtr(hwnd, DWLP_USER));
    }
    // Some messages, WM_SETFONT for one, arrive before WM_INITDIALOG, when no object is attached
    // yet.
    if (!self) return FALSE;
    // The last message a window gets: the link to the object is cut here, and OnMessage does not
    // see it.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, DWLP_USER, 0);
        return FALSE;
    }
    return self->Dispatch(msg, wParam, lParam);
}

INT_PTR CDialog::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    INT_PTR answer = OnMessage(msg, wParam, lParam, handled);
    if (handled) return answer;
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Asked before the standard buttons are handled, so an override that returns TRUE for IDOK
        // keeps OnOK from running.
        if (OnCommand(wParam, lParam)) return TRUE;
        // Drops control notifications other than a click, such as an edit's change notice. Menu
        // and accelerator commands have no control handle in lParam and pass, even though an
        // accelerator's high word is 1.
        if (HIWORD(wParam) != BN_CLICKED && lParam) return FALSE;
        if (id == IDOK) OnOK();
        else if (id == IDCANCEL) OnCancel();
        else if (id == IDHELP) OnHelp();
        else return FALSE;
        return TRUE;
    }
    case WM_HELP: OnHelp(); return TRUE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!OnNotify(wParam, lParam, &result)) return FALSE;
        // A dialog procedure's return value only says that the message was handled; the answer
        // itself goes to the sender through this window slot.
        SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    default: return FALSE;
    }
}

// ---- wait cursor --------------------------------------------------------------------------

CWaitCursor::CWaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor() { Restore(); }

void CWaitCursor::Restore() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }

// ---- disabled window ----------------------------------------------------------------------

CWindowDisabled::CWindowDisabled(HWND hwnd) : hwnd_(hwnd) { EnableWindow(hwnd_, FALSE); }

CWindowDisabled::~CWindowDisabled() {
    // The window may have been destroyed while it was disabled.
    if (IsWindow(hwnd_)) EnableWindow(hwnd_, TRUE);
}
