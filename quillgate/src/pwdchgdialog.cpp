/*
 * Asks for the current password and twice for a new one, and checks them against the password the
 * caller passed in, without contacting a server. OnOK pulls the fields into the members through
 * DoDataExchange and tests them in order. The first failed test goes to Refuse, which leaves the
 * dialog open with the focus on the field to correct.
 */
#include "pwdchgdialog.h"

#include "cloginapp.h"
#include "resource.h"

#include <quillinfo/login_data.h>

CPwdChgDialog::CPwdChgDialog(const std::string& oldPassword, HWND parent)
    : CDialog(IDD_PWDCHANGE, parent), old_(oldPassword) {}

CPwdChgDialog::~CPwdChgDialog() {
    // The list holds pointers, so the members themselves are wiped and not copies of them.
    for (std::string* secret : {&old_, &current_, &fresh_, &again_, &accepted_}) WipeSecret(*secret);
}

void CPwdChgDialog::DoDataExchange(CDataExchange* dx) {
    // The fields take what the login's password field takes: any character, at most 20, so
    // that every password the login accepts can be changed and the new one can be typed there.
    DDX_Text(dx, IDC_CURRENT_PASSWORD, current_);
    DDV_MaxChars(dx, current_, kPasswordLimit);
    DDX_Text(dx, IDC_NEW_PASSWORD, fresh_);
    DDV_MaxChars(dx, fresh_, kPasswordLimit);
    DDX_Text(dx, IDC_REENTER_PASSWORD, again_);
    DDV_MaxChars(dx, again_, kPasswordLimit);
}

void CPwdChgDialog::Refuse(const char* message, int focus) {
    MessageBox(m_hWnd, message, "Password Change", MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(focus));
}

void CPwdChgDialog::OnOK() {
    if (!UpdateData(true)) return;
    if (current_.empty())
        return Refuse("The current password must be entered before the account password can be changed.", IDC_CURRENT_PASSWORD);
    if (current_ != old_) return Refuse("The old password is not correct.", IDC_CURRENT_PASSWORD);
    if (again_.empty() || fresh_.empty())
        return Refuse("The new password must be entered twice before it can be changed.", IDC_REENTER_PASSWORD);
    if (fresh_ != again_) return Refuse("The two instances of the new password do not match.", IDC_REENTER_PASSWORD);
    if (fresh_ == current_) return Refuse("The new and old passwords are the same.", IDC_NEW_PASSWORD);
    // Set only after the last check, so cancelling leaves NewPassword() empty.
    accepted_ = fresh_;
    EndDialog(IDOK);
}
