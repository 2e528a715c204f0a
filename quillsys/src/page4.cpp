/*
 * Edits when SSL is used and on which port. The level lives in three radio buttons once the window
 * exists: Level turns them into 0, 1 or 2, and the port field's state, Validate and Save all
 * follow from it.
 */
#include "page4.h"

#include "resource.h"
#include "wizardsheet.h"

#include <windows.h>

#include <cctype>

namespace {

// The leading digits of the port text as a number (text without them reads as 0); anything
// above 65535 reads as 65536.
long PortNumber(const std::string& text) {
    long port = 0;
    // The limit is tested before each digit, so long input cannot overflow: the value never
    // exceeds 655359. "99999" ends as 99999 and is returned as 65536, while "80a" stops at the
    // letter and gives 80.
    for (std::size_t i = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && port <= 65535; ++i)
        port = port * 10 + (text[i] - '0');
    return port > 65535 ? 65536 : port;
}

}  // namespace

CPage4::CPage4() : CPropertyPage(IDD_PAGE4) {}

void CPage4::Load(const CSystemInfo& record) {
    level_ = record.sslLevel;
    port_ = std::to_string(record.sslPort);
}

// The reverse of the choice in OnInitDialog. It reads the buttons, so it needs the window;
// Validate and Save return earlier without one.
int CPage4::Level() const {
    if (IsDlgButtonChecked(m_hWnd, IDC_SSL_SESSION) == BST_CHECKED) return 1;
    if (IsDlgButtonChecked(m_hWnd, IDC_SSL_LOGIN) == BST_CHECKED) return 2;
    return 0;
}

void CPage4::UpdatePort() { EnableDlgItem(IDC_SSL_PORT, Level() != 0); }

BOOL CPage4::OnInitDialog() {
    visited_ = true;
    // A stored level other than 1 or 2 shows as never, and saving then writes 0.
    int id = level_ == 1 ? IDC_SSL_SESSION : level_ == 2 ? IDC_SSL_LOGIN : IDC_SSL_NEVER;
    CheckRadioButton(m_hWnd, IDC_SSL_NEVER, IDC_SSL_LOGIN, id);
    SetDlgItemText(IDC_SSL_PORT, port_);
    SendDlgItemMessage(IDC_SSL_PORT, EM_LIMITTEXT, 5);
    PaintSideBitmap(m_hWnd, IDB_WIZARD, IDC_FRAME_PAGE4);
    // Has to follow the radio button setting, which Level reads.
    UpdatePort();
    return TRUE;
}

BOOL CPage4::OnSetActive() {
    visited_ = true;
    if (GetSheet()->IsWizard()) GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return TRUE;
}

bool CPage4::Validate() {
    if (!m_hWnd) return true;
    int level = Level();
    // Without SSL the port is not used, so its text is not checked.
    if (level == 0) return true;
    std::string text = GetDlgItemText(IDC_SSL_PORT);
    if (text.empty()) {
        wizard::Refuse(m_hWnd, IDS_NO_SSL_PORT, MB_ICONEXCLAMATION, IDC_SSL_PORT);
        return false;
    }
    long port = PortNumber(text);
    if (port > 65535) {
        wizard::Refuse(m_hWnd, IDS_SSL_PORT_RANGE, MB_ICONEXCLAMATION, IDC_SSL_PORT);
        return false;
    }
    // With SSL in use the port is where the secure connection goes: 0 would be none.
    if (port == 0) {
        wizard::Refuse(m_hWnd, IDS_SSL_PORT_NEEDED, MB_ICONEXCLAMATION, IDC_SSL_PORT);
        return false;
    }
    return true;
}

LRESULT CPage4::OnWizardNext() { return Validate() ? 0 : -1; }

bool CPage4::Save(CSystemInfo& record) {
    if (!m_hWnd) return true;
    if (!Validate()) return false;
    record.sslLevel = Level();
    long port = PortNumber(GetDlgItemText(IDC_SSL_PORT));
    // With level 0 the port was not checked, so it can still be out of range: "70000" reads as
    // 65536 and the record keeps its former port.
    if (port <= 65535) record.sslPort = static_cast<int>(port);
    return true;
}

BOOL CPage4::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDC_SSL_NEVER:
    case IDC_SSL_SESSION:
    case IDC_SSL_LOGIN:
        if (HIWORD(wParam) == BN_CLICKED) UpdatePort();
        return TRUE;
    default: return FALSE;
    }
}

void CPage4::OnHelp() {
    wizard::ShowHelp(m_hWnd, static_cast<CWizardSheet*>(GetSheet())->HelpPath(), HID_PAGE_CONNECTION);
}
