/*
 * Lets the user choose LAN or dial-up and pick, create or edit a phonebook entry for the edited
 * system. Load keeps the record's values in members until the window exists, OnInitDialog moves
 * them into the controls, and from then on the controls are the current state that IsLan, Validate
 * and Save read. Both phonebook buttons go through ChangePhonebook, which notes the list, runs the
 * change, fills the list again and picks a selection. Validate guards both the Next button and
 * Save.
 */
#include "page1.h"

#include "resource.h"
#include "wizardsheet.h"

#include <windows.h>

#include <algorithm>

CPage1::CPage1() : CPropertyPage(IDD_PAGE1) {}

void CPage1::Load(const CSystemInfo& record) {
    // Anything other than kLan counts as dial-up here, and Save writes back one of the two values.
    dialUp_ = record.connectionType != CSystemInfo::kLan;
    entry_ = record.dialUpEntry;
    userName_ = record.dialUpUserName;
    password_ = record.dialUpPassword;
}

// Before the window exists there is no button to read, so the loaded flag answers instead; page 2
// relies on this for its own rules.
bool CPage1::IsLan() const { return m_hWnd ? IsDlgButtonChecked(m_hWnd, IDC_LAN) == BST_CHECKED : !dialUp_; }

std::string CPage1::EntryText() const { return GetDlgItemText(IDC_PHONEBOOK); }

// The properties button also needs a non-empty entry, so this has to run again after the list is
// filled or its selection is set by code.
void CPage1::UpdateControls() {
    bool dial = !IsLan();
    for (int id : {IDC_PHONEBOOK, IDC_NEW_ENTRY, IDC_DIALUP_USER, IDC_DIALUP_PASSWORD}) EnableDlgItem(id, dial);
    EnableDlgItem(IDC_ENTRY_PROPERTIES, dial && !EntryText().empty());
}

// Clears the list before anything can fail, so a false return leaves it empty. Errors are shown in
// dial-up mode only: a LAN user does not need the phonebook and is not bothered with its absence.
bool CPage1::FillEntries() {
    SendDlgItemMessage(IDC_PHONEBOOK, CB_RESETCONTENT);
    if (!ras_.Initialize()) {
        if (!IsLan()) wizard::Box(m_hWnd, ras_.GetLatestErrorText(), MB_ICONERROR);
        return false;
    }
    std::vector<std::string> names;
    if (!ras_.EnumEntries(names)) {
        if (!IsLan()) wizard::Box(m_hWnd, ras_.GetLatestErrorText(), MB_ICONINFORMATION);
        return false;
    }
    for (const auto& name : names) SendDlgItemMessage(IDC_PHONEBOOK, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendDlgItemMessage(IDC_PHONEBOOK, CB_SETCURSEL, 0);
    return true;
}

BOOL CPage1::OnInitDialog() {
    visited_ = true;
    // Has to come before UpdateControls and FillEntries: with the window in place IsLan reads this
    // button, and it decides which controls are enabled and whether phonebook errors are shown.
    CheckRadioButton(m_hWnd, IDC_LAN, IDC_DIALUP, dialUp_ ? IDC_DIALUP : IDC_LAN);
    SetDlgItemText(IDC_DIALUP_USER, userName_);
    SetDlgItemText(IDC_DIALUP_PASSWORD, password_);
    SendDlgItemMessage(IDC_DIALUP_USER, EM_LIMITTEXT, 20);
    SendDlgItemMessage(IDC_DIALUP_PASSWORD, EM_LIMITTEXT, 20);
    PaintSideBitmap(m_hWnd, IDB_WIZARD, IDC_FRAME_PAGE1);
    UpdateControls();
    FillEntries();
    if (dialUp_) {
        // Starting at -1 searches the whole list from the top. If the stored entry is not listed,
        // the result is negative and the first entry, selected by FillEntries, stays.
        LRESULT i = SendDlgItemMessage(IDC_PHONEBOOK, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(entry_.c_str()));
        if (i >= 0) SendDlgItemMessage(IDC_PHONEBOOK, CB_SETCURSEL, static_cast<WPARAM>(i));
    }
    // The earlier call saw an empty list; the entry text is known only now, and the properties
    // button depends on it.
    UpdateControls();
    return TRUE;
}

BOOL CPage1::OnSetActive() {
    visited_ = true;
    UpdateControls();
    // First page of the wizard, so Next without Back; the tabbed sheet has no such buttons.
    if (GetSheet()->IsWizard()) GetSheet()->SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
}

// Selects the entry that the change added. With {A, C} before and {A, B, C} now, the difference is
// {B}, so B is selected. A renamed entry counts as added too. With nothing added, the previous
// index is kept if it is still in range, otherwise the first entry is taken: previous 2 with 2
// entries left gives 0.
void CPage1::SelectAfterChange(const std::vector<std::string>& before, int previous) {
    std::vector<std::string> now;
    LRESULT count = SendDlgItemMessage(IDC_PHONEBOOK, CB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT n = SendDlgItemMessage(IDC_PHONEBOOK, CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
        // The reported length excludes the terminator, hence one more character; an error result
        // of -1 is raised to 0. The later resize cuts the text at its actual terminator.
        std::string text(static_cast<std::size_t>(std::max<LRESULT>(n, 0)) + 1, '\0');
        SendDlgItemMessage(IDC_PHONEBOOK, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::char_traits<char>::length(text.c_str()));
        now.push_back(text);
    }
    // set_difference needs both ranges sorted by the same order, and the list's own order need not
    // be that one, so sorted copies are compared.
    std::vector<std::string> sortedBefore = before, sortedNow = now, added;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedNow.begin(), sortedNow.end());
    std::set_difference(sortedNow.begin(), sortedNow.end(), sortedBefore.begin(), sortedBefore.end(), std::back_inserter(added));
    LRESULT select = 0;
    if (!added.empty())
        select = SendDlgItemMessage(IDC_PHONEBOOK, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(added.front().c_str()));
    else if (previous >= 0 && previous < count)
        select = previous;
    if (count > 0) SendDlgItemMessage(IDC_PHONEBOOK, CB_SETCURSEL, static_cast<WPARAM>(select));
    UpdateControls();
}

bool CPage1::ChangePhonebook(const std::function<bool()>& change) {
    if (!ras_.Initialize()) {
        wizard::Box(m_hWnd, ras_.GetLatestErrorText(), MB_ICONERROR);
        return false;
    }
    std::vector<std::string> before;
    ras_.EnumEntries(before);
    // Names and selection are taken before the change, because FillEntries resets the list and
    // would lose both.
    int previous = static_cast<int>(SendDlgItemMessage(IDC_PHONEBOOK, CB_GETCURSEL));
    if (!change()) {
        wizard::Box(m_hWnd, ras_.GetLatestErrorText(), MB_ICONINFORMATION);
        return false;
    }
    FillEntries();
    SelectAfterChange(before, previous);
    return true;
}

void CPage1::OnNewEntry() {
    ChangePhonebook([this] { return ras_.CreatePhonebookEntry(GetSheet()->m_hWnd); });
}

void CPage1::OnEntryProperties() {
    std::string entry = EntryText();
    if (entry.empty()) {
        wizard::Refuse(m_hWnd, IDS_BAD_DIALUP_ENTRY, MB_ICONINFORMATION, IDC_PHONEBOOK);
        return;
    }
    ChangePhonebook([this, &entry] { return ras_.EditPhonebookEntry(GetSheet()->m_hWnd, entry); });
}

// LAN passes without touching the phonebook. Dial-up needs an entry name whose properties can be
// read, so a typed name that does not exist is refused here.
bool CPage1::Validate() {
    if (IsLan()) return true;
    std::string entry = EntryText();
    if (entry.empty()) {
        wizard::Refuse(m_hWnd, IDS_BAD_DIALUP_ENTRY, MB_ICONINFORMATION, IDC_PHONEBOOK);
        return false;
    }
    if (!ras_.Initialize()) {
        wizard::Box(m_hWnd, ras_.GetLatestErrorText(), MB_ICONERROR);
        return false;
    }
    if (!ras_.GetEntryProperties(entry)) {
        wizard::Box(m_hWnd, ras_.GetLatestErrorText(), MB_ICONINFORMATION);
        return false;
    }
    return true;
}

// -1 keeps the wizard on this page, 0 moves on.
LRESULT CPage1::OnWizardNext() { return Validate() ? 0 : -1; }

// A page that was never opened has no window: the record keeps its connection values and the save
// counts as successful. A failed check returns before the first assignment, so the record is never
// half updated.
bool CPage1::Save(CSystemInfo& record) {
    if (!m_hWnd) return true;
    if (!Validate()) return false;
    record.connectionType = IsLan() ? CSystemInfo::kLan : CSystemInfo::kDialUp;
    record.dialUpEntry = EntryText();
    record.dialUpUserName = GetDlgItemText(IDC_DIALUP_USER);
    record.dialUpPassword = GetDlgItemText(IDC_DIALUP_PASSWORD);
    return true;
}

BOOL CPage1::OnCommand(WPARAM wParam, LPARAM) {
    WORD code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case IDC_LAN:
    case IDC_DIALUP:
        if (code == BN_CLICKED) UpdateControls();
        return TRUE;
    case IDC_PHONEBOOK:
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) UpdateControls();
        return TRUE;
    case IDC_NEW_ENTRY:
        if (code == BN_CLICKED) OnNewEntry();
        return TRUE;
    case IDC_ENTRY_PROPERTIES:
        if (code == BN_CLICKED) OnEntryProperties();
        return TRUE;
    default: return FALSE;
    }
}

void CPage1::OnHelp() {
    wizard::ShowHelp(m_hWnd, static_cast<CWizardSheet*>(GetSheet())->HelpPath(), HID_PAGE_CONNECTION);
}
