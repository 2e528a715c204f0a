// The relogin dialog: the password of a user whose session values are known, and a new login.
#pragma once

#include <afxwin.h>

#include <quillinfo/system_info.h>

#include <string>

class CReloginDlg : public CDialog {
public:
    CReloginDlg(const std::string& userId, const std::string& customerId, const std::string& systemName,
                const std::string& serverAddress, const std::string& locationId, int sslLevel, int sslPort,
                HWND parent = nullptr);
    ~CReloginDlg() override;

    // Empty unless the login succeeded.
    const std::string& GetContextID() const { return contextId_; }
    const std::string& GetEncodedPassword() const { return encodedPassword_; }
    const std::string& GetLocationID() const { return locationId_; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void UpdateOkButton();

    std::string password_;
    CSystemInfo system_;
    std::string userId_;
    std::string customerId_;  // kept for the caller, not used
    std::string locationId_;
    std::string contextId_;
    std::string encodedPassword_;
};
