/*
 * Runs the login dialog: a combo box of stored systems, fields for user ID, password and location,
 * and buttons that change the list or log in. OnCommand turns control notifications into handler
 * calls, and the handlers use the selected entry's text as the key into repository_. Edits go to
 * repository_, are written out with Write and then shown in the list. OnLogin passes the stored
 * record and the typed fields to a CServerConnection, closes the dialog on success and starts the
 * designer with the IDs it got. A handler that changes the selection must end in OnSystemChanged,
 * so that button label, enabled states and security line agree with it.
 */
#include "clogindlg.h"

#include "cloginapp.h"
#include "cserverconnection.h"
#include "resource.h"

#include <quillinfo/login_data.h>
#include <systemwizard.h>

#include <windows.h>

#include <vector>

// Doubles as a marker: handlers compare the selected text with it to tell the adding entry from a
// stored system.
const char* const CLoginDlg::kNewSystem = "<new system>";

namespace {

constexpr WPARAM kIconSmall = 0;
constexpr WPARAM kIconBig = 1;

// A missing string leaves the zeroed buffer alone, so the result is empty; CreateToolTips relies
// on that. Longer text is cut at 511 characters.
std::string LoadText(UINT id) {
    char text[512] = {};
    LoadString(AfxGetResourceHandle(), id, text, sizeof text);
    return text;
}

// The length is asked first because CB_GETLBTEXT writes without a limit; the extra character holds
// the terminator. An index without an entry gives a negative length and so an empty string.
std::string ComboText(HWND combo, LRESULT index) {
    LRESULT n = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0) return {};
    std::vector<char> text(static_cast<std::size_t>(n) + 1, 0);
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

// Adding refuses a name that is taken; editing one taken by another system. The sheet stays
// open, so the administrator learns why.
int AcceptNewSystem(void* user, const CSystemInfo& record) {
    if (CSystemsRepository::IsNotExist(user, record)) return 1;
    AfxMessageBox(("A system named \"" + record.name + "\" already exists. Please enter another system name.").c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// `user` must be an EditCheck here, holding the repository and the name selected when editing
// began, while adding passes the repository alone.
int AcceptEditedSystem(void* user, const CSystemInfo& record) {
    if (CSystemsRepository::IsNotHeldByOther(user, record)) return 1;
    AfxMessageBox(("A system named \"" + record.name + "\" already exists. Please enter another system name.").c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

}  // namespace

CLoginDlg::CLoginDlg(HWND parent) : CDialog(IDD_LOGIN, parent), repository_(1) { m_nIDHelp = HID_LOGIN; }

// After a successful login or a cancel the password is still in the member; only a failed login
// wipes it earlier.
CLoginDlg::~CLoginDlg() { WipeSecret(password_); }

// UpdateData(true) copies the controls into the members and UpdateData(false) writes all members
// back, so a handler must fetch before it writes or typed text is lost. Each length check has to
// follow the exchange of its own field.
void CLoginDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_PASSWORD, password_);
    DDV_MaxChars(dx, password_, kPasswordLimit);
    DDX_Text(dx, IDC_USERID, userId_);
    DDV_MaxChars(dx, userId_, 20);
    DDX_Text(dx, IDC_VERSION, version_);
    DDX_Text(dx, IDC_LOCATION, location_);
    DDV_MaxChars(dx, location_, 30);
}

void CLoginDlg::CreateToolTips() {
    tooltip_ = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd, nullptr,
                              AfxGetInstanceHandle(), nullptr);
    // The dialog works on without tips when the tooltip window cannot be made.
    if (!tooltip_) return;
    // A control's tip is the string with its id; a control without one has none.
    for (int id : {IDC_SYSTEM, IDC_USERID, IDC_PASSWORD, IDC_LOCATION}) {
        std::string text = LoadText(static_cast<UINT>(id));
        if (text.empty()) continue;
        TOOLINFO tool{};
        tool.cbSize = sizeof tool;
        // The first flag makes uId a window handle; the second lets the tooltip watch the
        // control's mouse messages itself, so the dialog relays none.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_hWnd;
        tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(id));
        tool.lpszText = text.data();
        SendMessage(tooltip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessage(tooltip_, TTM_ACTIVATE, TRUE, 0);
}

BOOL CLoginDlg::OnInitDialog() {
    CreateToolTips();
    HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    SendMessage(m_hWnd, WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(icon));
    SendMessage(m_hWnd, WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(icon));
    UpdateOkButton();
    std::string version;
    CLoginApp::ReadProgramValue("Quillmaker Version", version);
    char line[128];
    std::snprintf(line, sizeof line, "Build Version: %s", version.c_str());
    // Must be set before FillSystemList, whose UpdateData(false) puts it on the screen.
    version_ = line;
    FillSystemList();
    // With this entry the list is never empty, so there is an entry 0 to select even when no
    // system is stored.
    SendDlgItemMessage(IDC_SYSTEM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNewSystem));
    SendDlgItemMessage(IDC_SYSTEM, CB_SETCURSEL, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the dependent controls are updated by a direct call.
    OnSystemChanged();
    return TRUE;
}

// Leaves the list without kNewSystem and without a selection; the caller has to supply both.
void CLoginDlg::FillSystemList() {
    SendDlgItemMessage(IDC_SYSTEM, CB_RESETCONTENT);
    repository_.ForEach(
        this,
        [](void* user, const CSystemInfo& record, void*) {
            auto* self = static_cast<CLoginDlg*>(user);
            self->SendDlgItemMessage(IDC_SYSTEM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record.name.c_str()));
            return 1;
        },
        nullptr);
    UpdateData(false);
}

std::string CLoginDlg::SelectedName() const {
    LRESULT i = SendDlgItemMessage(IDC_SYSTEM, CB_GETCURSEL);
    return i < 0 ? std::string() : ComboText(GetDlgItem(IDC_SYSTEM), i);
}

// Reads the controls, not the members, because it runs on each keystroke, before any UpdateData.
// The location may stay empty.
void CLoginDlg::UpdateOkButton() {
    LRESULT i = SendDlgItemMessage(IDC_SYSTEM, CB_GETCURSEL);
    bool known = i >= 0 && SelectedName() != kNewSystem;
    EnableDlgItem(IDC_LOGIN_OK, known && !GetDlgItemText(IDC_USERID).empty() && !GetDlgItemText(IDC_PASSWORD).empty());
}

void CLoginDlg::OnSystemChanged() {
    LRESULT i = SendDlgItemMessage(IDC_SYSTEM, CB_GETCURSEL);
    bool known = i >= 0 && SelectedName() != kNewSystem;
    SetDlgItemText(IDC_ADD_EDIT_SYSTEM, LoadText(known ? IDS_EDIT_SYSTEM : IDS_ADD_SYSTEM));
    EnableDlgItem(IDC_DELETE_SYSTEM, known);
    UpdateOkButton();
    UpdateSecurityStatus();
}

void CLoginDlg::UpdateSecurityStatus() {
    LRESULT i = SendDlgItemMessage(IDC_SYSTEM, CB_GETCURSEL);
    std::string name = SelectedName();
    if (i < 0 || name == kNewSystem) {
        SetDlgItemText(IDC_SECURITY, "");
        return;
    }
    CSystemInfo record;
    if (!repository_.GetByName(name, record)) return;
    const char* text = "";
    // The levels are not ordered by strength: 1 covers all operations, 2 only login and password
    // change. An unknown level blanks the line.
    switch (record.sslLevel) {
    case 0: text = "Security: SSL disabled"; break;
    case 2: text = "Security: SSL enabled for login and password change only."; break;
    case 1: text = "Security: SSL enabled for all operations."; break;
    default: break;
    }
    SetDlgItemText(IDC_SECURITY, text);
}

// Refilling can move indexes, so the system is found again by name. The search starts after
// `previous` and wraps round, so with previous 3 in a list of 4 it begins at entry 0; without a
// match `previous` is selected again.
void CLoginDlg::SelectAfterEdit(const std::string& name, int previous) {
    FillSystemList();
    LRESULT found = SendDlgItemMessage(IDC_SYSTEM, CB_FINDSTRINGEXACT, static_cast<WPARAM>(previous),
                                       reinterpret_cast<LPARAM>(name.c_str()));
    SendDlgItemMessage(IDC_SYSTEM, CB_SETCURSEL, static_cast<WPARAM>(found >= 0 ? found : previous));
    SendDlgItemMessage(IDC_SYSTEM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNewSystem));
    OnSystemChanged();
}

void CLoginDlg::OnAddEditSystem() {
    // Keeps what was typed: refilling the list later writes the members back to the controls.
    UpdateData(true);
    LRESULT index = SendDlgItemMessage(IDC_SYSTEM, CB_GETCURSEL);
    if (index < 0) return;
    std::string selected = SelectedName();
    CSystemWizard wizard;
    // The wizard's sheet has no owner; this dialog waits disabled until it closes.
    CWindowDisabled disabled(m_hWnd);
    CSystemInfo record;
    if (selected == kNewSystem) {
        CLoginApp::Log("Adding system");
        if (!wizard.Edit(record, &AcceptNewSystem, &repository_)) return;
        if (!repository_.Set(record)) {
            CLoginApp::Log(repository_.GetLastErrorText());
            return;
        }
    } else {
        CLoginApp::Log("Modifying system");
        if (!repository_.GetByName(selected, record)) return;
        // The wizard edits `record` in place, so this copy is what reveals a rename.
        const CSystemInfo before = record;
        CSystemsRepository::EditCheck check{&repository_, selected};
        if (!wizard.Edit(record, &AcceptEditedSystem, &check)) return;
        if (!repository_.Set(record)) {
            CLoginApp::Log(repository_.GetLastErrorText());
            return;
        }
        // Saved under a new name, the system replaces its old entry.
        if (record != before && record.name != before.name) repository_.DeleteByName(before.name);
    }
    if (!repository_.Write()) {
        CLoginApp::Log(repository_.GetLastErrorText());
        AfxMessageBox(repository_.GetLastErrorText().c_str(), MB_OK | MB_ICONERROR);
    }
    SelectAfterEdit(record.name, static_cast<int>(index));
    // The login goes on where it still needs something: the user ID, else the password (the
    // keys stayed on the button, where typing would pick the buttons' mnemonics).
    const std::string user = GetDlgItemText(IDC_USERID), password = GetDlgItemText(IDC_PASSWORD);
    if (user.empty() || password.empty())
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(user.empty() ? IDC_USERID : IDC_PASSWORD)), TRUE);
}

void CLoginDlg::OnDeleteSystem() {
    UpdateData(true);
    LRESULT index = SendDlgItemMessage(IDC_SYSTEM, CB_GETCURSEL);
    std::string name = SelectedName();
    if (index < 0 || name == kNewSystem) return;
    CLoginApp::Log("Deleting system");
    std::string format = LoadText(IDS_CONFIRM_DELETE);
    // The name is inserted by replacement, not by formatting, so a percent sign in it stays plain
    // text.
    std::size_t at = format.find("%s");
    std::string question = at == std::string::npos ? format : format.replace(at, 2, name);
    if (MessageBox(m_hWnd, question.c_str(), LoadText(IDS_SYSTEM_DELETE_CAPTION).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (!repository_.DeleteByName(name)) return;
    if (!repository_.Write()) {
        CLoginApp::Log(repository_.GetLastErrorText());
        AfxMessageBox(repository_.GetLastErrorText().c_str(), MB_OK | MB_ICONERROR);
    }
    SendDlgItemMessage(IDC_SYSTEM, CB_DELETESTRING, static_cast<WPARAM>(index));
    UpdateData(false);
    // Deleting the selected entry leaves the combo box without a selection. Starting at -1
    // searches from the top.
    LRESULT entry = SendDlgItemMessage(IDC_SYSTEM, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kNewSystem));
    if (entry < 0) SendDlgItemMessage(IDC_SYSTEM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNewSystem));
    else SendDlgItemMessage(IDC_SYSTEM, CB_SETCURSEL, static_cast<WPARAM>(entry));
    OnSystemChanged();
}

void CLoginDlg::OnLogin() {
    LRESULT index = SendDlgItemMessage(IDC_SYSTEM, CB_GETCURSEL);
    CSystemInfo system;
    if (index < 0 || !repository_.GetByName(SelectedName(), system)) return;
    UpdateData(true);
    CLoginData login(userId_, password_, location_);
    std::string contextId, locationId, encodedPassword;
    bool ok = false;
    {
        // Disabled while the login runs, which may show dialogs of its own.
        CWindowDisabled disabled(m_hWnd);
        // Declared after `disabled` and so destroyed before it: the connection is torn down before
        // the dialog takes input again. Its destructor does not call EndSession; the session lives
        // on through contextId.
        CServerConnection connection(system, login, "");
        CWaitCursor wait;
        ok = CLoginApp::ConnectAndLogin(connection, contextId, locationId, encodedPassword);
    }
    if (!ok) {
        // The wiped member goes back to the screen, which empties the password field but keeps
        // user ID and location for another try.
        WipeSecret(password_);
        UpdateData(false);
        EnableDlgItem(IDC_LOGIN_OK, false);
        return;
    }
    // This only marks the dialog for closing; the handler runs on, and the members stay usable for
    // the launch.
    EndDialog(IDOK);
    CLoginApp::LaunchFields f;
    f.location = system.location;
    f.systemName = system.name;
    f.serverAddress = system.serverAddress;
    f.userId = userId_;
    f.customerId = "1";
    f.contextId = contextId;
    f.locationId = locationId;
    f.encodedPassword = encodedPassword;
    f.sslLevel = system.sslLevel;
    f.sslPort = system.sslPort;
    launched_ = CLoginApp::LaunchQuillmaker(f);
    // Nobody else would close the session of a designer that did not start.
    if (!launched_) CServerConnection(system, CLoginData(), locationId).EndSession(contextId);
    // `f` holds copies of its own, so both sets have to be wiped.
    WipeSecret(f.contextId);
    WipeSecret(f.encodedPassword);
    WipeSecret(contextId);
    WipeSecret(encodedPassword);
}

void CLoginDlg::OnOK() {
    // Enter reaches here too; it logs in only when OK could be pressed.
    if (IsWindowEnabled(GetDlgItem(IDC_LOGIN_OK))) OnLogin();
}

void CLoginDlg::OnHelp() {
    std::string folder;
    if (!CLoginApp::ReadProgramValue("HelpDir", folder)) return;
    // The folder is joined as it stands, so the stored value must end in a separator. The part
    // after > names the help window to use.
    WinHelp(m_hWnd, (folder + "quilldesk.hlp>proc4").c_str(), HELP_CONTEXT, HID_LOGIN);
}

BOOL CLoginDlg::OnCommand(WPARAM wParam, LPARAM) {
    WORD code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case IDC_USERID:
    case IDC_PASSWORD:
        if (code == EN_CHANGE) UpdateOkButton();
        return TRUE;
    case IDC_SYSTEM:
        if (code == CBN_SELCHANGE) OnSystemChanged();
        return TRUE;
    case IDC_ADD_EDIT_SYSTEM:
        if (code == BN_CLICKED) OnAddEditSystem();
        return TRUE;
    case IDC_DELETE_SYSTEM:
        if (code == BN_CLICKED) OnDeleteSystem();
        return TRUE;
    case IDC_LOGIN_OK:
        // The same condition that OnOK puts on the Enter key.
        if (code == BN_CLICKED && IsWindowEnabled(GetDlgItem(IDC_LOGIN_OK))) OnLogin();
        return TRUE;
    case IDC_LOGIN_CANCEL:
        if (code == BN_CLICKED) OnCancel();
        return TRUE;
    case IDC_LOGIN_HELP:
        if (code == BN_CLICKED) OnHelp();
        return TRUE;
    default: return FALSE;
    }
}
