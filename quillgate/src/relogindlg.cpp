/*
 * Logs a known user in again with a freshly typed password. The constructor builds the system from
 * the caller's values, OnOK copies the fields into the members, and ConnectAndLogin fills in the
 * context ID, location ID and encoded password. Success closes the dialog with those values in
 * place for the getters; failure wipes the secrets and leaves the dialog open for another try.
 */
#include "relogindlg.h"

#include "cloginapp.h"
#include "cserverconnection.h"
#include "resource.h"

#include <quillinfo/login_data.h>
#include <quillinfo/systems_repository.h>

namespace {
constexpr WPARAM kIconSmall = 0;
constexpr WPARAM kIconBig = 1;
}  // namespace

CReloginDlg::CReloginDlg(const std::string& userId, const std::string& customerId, const std::string& systemName,
                         const std::string& serverAddress, const std::string& locationId, int sslLevel, int sslPort,
                         HWND parent)
    : CDialog(IDD_RELOGIN, parent), userId_(userId), customerId_(customerId), locationId_(locationId) {
    system_.name = systemName;
    system_.serverAddress = serverAddress;
    system_.sslLevel = sslLevel;
    system_.sslPort = sslPort;
    // A known system entered by name keeps the name its certificate is checked against.
    CSystemInfo known;
    // The address must match too: a stored system with the same name at another address would lend
    // its host name to the wrong server.
    if (CSystemsRepository(1).GetByName(systemName, known) && known.serverAddress == serverAddress)
        system_.hostName = known.hostName;
}

CReloginDlg::~CReloginDlg() {
    WipeSecret(password_);
    WipeSecret(encodedPassword_);
    WipeSecret(contextId_);
}

BOOL CReloginDlg::OnInitDialog() {
    HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    SendMessage(m_hWnd, WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(icon));
    SendMessage(m_hWnd, WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(icon));
    CDialog::OnInitDialog();
    SendDlgItemMessage(IDC_RELOGIN_PASSWORD, EM_LIMITTEXT, kPasswordLimit);
    // The password starts empty, so OK starts disabled.
    UpdateOkButton();
    return TRUE;
}

void CReloginDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_RELOGIN_USERID, userId_);
    DDX_Text(dx, IDC_RELOGIN_PASSWORD, password_);
}

void CReloginDlg::UpdateOkButton() { EnableDlgItem(IDC_RELOGIN_OK, !GetDlgItemText(IDC_RELOGIN_PASSWORD).empty()); }

BOOL CReloginDlg::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDC_RELOGIN_PASSWORD:
        if (HIWORD(wParam) == EN_CHANGE) UpdateOkButton();
        return TRUE;
    case IDC_RELOGIN_OK:
        if (HIWORD(wParam) == BN_CLICKED) OnOK();
        return TRUE;
    case IDC_RELOGIN_CANCEL:
        if (HIWORD(wParam) == BN_CLICKED) OnCancel();
        return TRUE;
    default: return FALSE;
    }
}

void CReloginDlg::OnOK() {
    // The button is enabled only while a password is entered, so this test also turns away an OK
    // that did not come from a click on it.
    if (!IsWindowEnabled(GetDlgItem(IDC_RELOGIN_OK))) return;
    UpdateData(true);
    CLoginData login(userId_, password_, "");
    bool ok = false;
    const std::string givenLocation = locationId_;
    {
        // Disabled while the login runs: a password change or a certificate question may
        // show dialogs of their own meanwhile.
        CWindowDisabled disabled(m_hWnd);
        // Declared after the window guard, so the connection is destroyed before the dialog is
        // enabled again.
        CServerConnection connection(system_, login, locationId_);
        CWaitCursor wait;
        ok = CLoginApp::ConnectAndLogin(connection, contextId_, locationId_, encodedPassword_);
    }
    if (ok) {
        EndDialog(IDOK);
        return;
    }
    WipeSecret(password_);
    // Writes the wiped member back, so the field on screen loses the rejected password too.
    UpdateData(false);
    EnableDlgItem(IDC_RELOGIN_OK, false);
    WipeSecret(contextId_);
    WipeSecret(encodedPassword_);
    // The caller's location ID stays for the next try: an empty one would log in elsewhere.
    locationId_ = givenLocation;
}
