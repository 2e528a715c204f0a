// The question whether to trust a server system's certificate: what the certificate says
// (subject, issuer, the names it is valid for, its validity and SHA-256 fingerprint), read
// only. "Do Not Trust" is the default; OK trusts.
#pragma once

#include <afxwin.h>

#include <string>

class CCertificateDlg : public CDialog {
public:
    CCertificateDlg(std::string intro, std::string details, HWND parent = nullptr);

protected:
    BOOL OnInitDialog() override;

private:
    std::string intro_;
    std::string details_;
};
