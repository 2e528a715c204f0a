/*
 * Edits the system's name and comments. Load keeps them until OnInitDialog fills the controls,
 * OnSetActive proposes a name when there is none, and Save checks the name before it writes to the
 * record.
 */
#include "page3.h"

#include "resource.h"
#include "wizardsheet.h"

#include <windows.h>

CPage3::CPage3() : CPropertyPage(IDD_PAGE3) {}

void CPage3::Load(const CSystemInfo& record) {
    name_ = record.name;
    comments_ = record.comments;
}

BOOL CPage3::OnInitDialog() {
    visited_ = true;
    SetDlgItemText(IDC_SYSTEM_NAME, name_);
    SetDlgItemText(IDC_COMMENTS, comments_);
    SendDlgItemMessage(IDC_SYSTEM_NAME, EM_LIMITTEXT, 32);
    SendDlgItemMessage(IDC_COMMENTS, EM_LIMITTEXT, 512);
    PaintSideBitmap(m_hWnd, IDB_WIZARD, IDC_FRAME_PAGE3);
    return TRUE;
}

BOOL CPage3::OnSetActive() {
    visited_ = true;
    // An empty name is filled with page 2's address as it stands now. This happens on every
    // activation, so a name the user clears is proposed again on return, while one already entered
    // is kept.
    if (GetDlgItemText(IDC_SYSTEM_NAME).empty())
        SetDlgItemText(IDC_SYSTEM_NAME, static_cast<CWizardSheet*>(GetSheet())->Page2().CurrentAddress());
    if (GetSheet()->IsWizard()) GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

// The checks go from empty to forbidden characters to the general name rule, each with its own
// message. The record is written after all have passed, so a refusal leaves it unchanged.
bool CPage3::Save(CSystemInfo& record) {
    if (!m_hWnd) return true;
    std::string name = GetDlgItemText(IDC_SYSTEM_NAME);
    if (name.empty()) {
        wizard::Refuse(m_hWnd, IDS_NO_SYSTEM_NAME, MB_ICONEXCLAMATION, IDC_SYSTEM_NAME);
        return false;
    }
    // "Lab:1" or "Site/2" stops here, with a message about the characters rather than the later
    // one about reserved names.
    if (name.find_first_of("\\/:*?\"<>|") != std::string::npos) {
        wizard::Refuse(m_hWnd, IDS_BAD_SYSTEM_NAME, MB_ICONEXCLAMATION, IDC_SYSTEM_NAME);
        return false;
    }
    // The name also names a folder and a certificate: nothing that could leave its folder.
    if (!IsValidSystemName(name)) {
        wizard::Refuse(m_hWnd, IDS_RESERVED_SYSTEM_NAME, MB_ICONEXCLAMATION, IDC_SYSTEM_NAME);
        return false;
    }
    record.name = name;
    record.comments = GetDlgItemText(IDC_COMMENTS);
    return true;
}

void CPage3::OnHelp() { wizard::ShowHelp(m_hWnd, static_cast<CWizardSheet*>(GetSheet())->HelpPath(), HID_PAGE_NAME); }
