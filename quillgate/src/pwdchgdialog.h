// The password-change dialog: the current password once, the new one twice.
#pragma once

#include <afxwin.h>

#include <string>

class CPwdChgDialog : public CDialog {
public:
    CPwdChgDialog(const std::string& oldPassword, HWND parent);
    ~CPwdChgDialog() override;

    // The accepted new password, after OK.
    const std::string& NewPassword() const { return accepted_; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void Refuse(const char* message, int focus);

    std::string old_;
    std::string current_;
    std::string fresh_;
    std::string again_;
    std::string accepted_;
};
