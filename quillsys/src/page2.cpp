/*
 * Edits the server's address and contact data and checks the address with a lookup. Whether names
 * are allowed and lookups are offered depends on the connection choice, which is asked of page 1
 * through the sheet each time. The verify result field doubles as state: VerifyAddress fills it,
 * an edit of the address empties it, and Save takes the resolved address from it.
 */
#include "page2.h"

#include "resource.h"
#include "wizardsheet.h"

#include <quillkit/net.h>

#include <windows.h>

CPage2::CPage2() : CPropertyPage(IDD_PAGE2) {}

void CPage2::Load(const CSystemInfo& record) {
    // A system entered by name shows the name, so saving it again keeps it.
    address_ = record.hostName.empty() ? record.serverAddress : record.hostName;
    contact_ = record.contact;
    site_ = record.location;
}

bool CPage2::IsLan() const { return static_cast<CWizardSheet*>(GetSheet())->Page1().IsLan(); }

std::string CPage2::CurrentAddress() const { return m_hWnd ? GetDlgItemText(IDC_ADDRESS) : address_; }

BOOL CPage2::OnInitDialog() {
    visited_ = true;
    SetDlgItemText(IDC_ADDRESS, address_);
    SetDlgItemText(IDC_CONTACT, contact_);
    SetDlgItemText(IDC_SITE, site_);
    SendDlgItemMessage(IDC_ADDRESS, EM_LIMITTEXT, 64);
    SendDlgItemMessage(IDC_CONTACT, EM_LIMITTEXT, 32);
    SendDlgItemMessage(IDC_SITE, EM_LIMITTEXT, 32);
    PaintSideBitmap(m_hWnd, IDB_WIZARD, IDC_FRAME_PAGE2);
    // Off only until the page is activated; OnSetActive then decides through UpdateVerify.
    EnableDlgItem(IDC_VERIFY, false);
    EnableDlgItem(IDC_VERIFY_RESULT, false);
    return TRUE;
}

void CPage2::UpdateVerify() {
    bool can = !GetDlgItemText(IDC_ADDRESS).empty() && IsLan();
    EnableDlgItem(IDC_VERIFY, can);
    EnableDlgItem(IDC_VERIFY_RESULT, can);
}

BOOL CPage2::OnSetActive() {
    visited_ = true;
    // The user may have switched between LAN and dial-up on page 1 since the last visit, so the
    // buttons are decided anew.
    UpdateVerify();
    if (GetSheet()->IsWizard()) GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

bool CPage2::VerifyAddress() {
    CWaitCursor wait;
    std::string address = GetDlgItemText(IDC_ADDRESS);
    std::string result;
    bool dotted = quillkit::IsDottedAddress(address);
    bool found = dotted ? quillkit::ReverseLookup(address, result) : quillkit::ResolveName(address, result);
    if (found) {
        SetDlgItemText(IDC_VERIFY_RESULT, result);
        return true;
    }
    SetDlgItemText(IDC_VERIFY_RESULT, "");
    wizard::Refuse(m_hWnd, dotted ? IDS_ADDRESS_UNRESOLVED : IDS_NAME_UNRESOLVED, MB_ICONEXCLAMATION, IDC_ADDRESS);
    return false;
}

bool CPage2::Validate() {
    if (!m_hWnd) return true;
    std::string address = GetDlgItemText(IDC_ADDRESS);
    if (address.empty()) {
        wizard::Refuse(m_hWnd, IDS_BAD_ADDRESS, MB_ICONEXCLAMATION, IDC_ADDRESS);
        return false;
    }
    // Over dial-up a name is refused and only a dotted address is accepted; on LAN either will do.
    if (!IsLan() && !quillkit::IsDottedAddress(address)) {
        wizard::Refuse(m_hWnd, IDS_DIALUP_NEEDS_ADDRESS, MB_ICONEXCLAMATION, IDC_ADDRESS);
        return false;
    }
    return true;
}

LRESULT CPage2::OnWizardNext() {
    // A failed lookup shows its message but does not hold the user here; Validate alone decides
    // that.
    if (IsLan() && !GetDlgItemText(IDC_ADDRESS).empty()) VerifyAddress();
    return Validate() ? 0 : -1;
}

bool CPage2::Save(CSystemInfo& record) {
    if (!m_hWnd) return true;
    if (!Validate()) return false;
    std::string address = GetDlgItemText(IDC_ADDRESS);
    if (IsLan()) {
        // An empty result means no successful lookup since the last edit, so it is tried now. If
        // it fails, saving goes on with the text as typed.
        if (GetDlgItemText(IDC_VERIFY_RESULT).empty() && !address.empty()) VerifyAddress();
        std::string result = GetDlgItemText(IDC_VERIFY_RESULT);
        // A name is stored as the address it resolved to, and beside it as typed: the name
        // the server's certificate is checked against. A dotted address is stored as typed.
        bool dotted = quillkit::IsDottedAddress(address);
        record.serverAddress = dotted ? address : !result.empty() ? result : address;
        record.hostName = dotted ? std::string() : address;
    } else {
        record.serverAddress = address;
        // Validate let only a dotted address through, so a name left from an earlier LAN setting
        // must not stay beside it.
        record.hostName.clear();
    }
    record.contact = GetDlgItemText(IDC_CONTACT);
    record.location = GetDlgItemText(IDC_SITE);
    return true;
}

BOOL CPage2::OnCommand(WPARAM wParam, LPARAM) {
    WORD code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case IDC_ADDRESS:
        if (code == EN_CHANGE) {
            // The result belongs to the old text. Left in place, Save would store the new name
            // with the previous name's address.
            SetDlgItemText(IDC_VERIFY_RESULT, "");
            UpdateVerify();
        }
        return TRUE;
    case IDC_VERIFY:
        if (code == BN_CLICKED && VerifyAddress()) SetFocus(GetDlgItem(IDC_ADDRESS));
        return TRUE;
    default: return FALSE;
    }
}

void CPage2::OnHelp() {
    wizard::ShowHelp(m_hWnd, static_cast<CWizardSheet*>(GetSheet())->HelpPath(), HID_PAGE_ADDRESS);
}
