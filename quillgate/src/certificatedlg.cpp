#include "certificatedlg.h"

#include "resource.h"

CCertificateDlg::CCertificateDlg(std::string intro, std::string details, HWND parent)
    : CDialog(IDD_CERTIFICATE, parent), intro_(std::move(intro)), details_(std::move(details)) {}

BOOL CCertificateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_CERT_INTRO, intro_);
    SetDlgItemText(IDC_CERT_DETAILS, details_);
    // The question has no safe answer but "no" until the administrator has compared.
    SetFocus(GetDlgItem(IDCANCEL));
    return FALSE;
}
