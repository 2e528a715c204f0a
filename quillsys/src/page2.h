// Page 2, Address/Contact: the server's name or address, checked with the system resolver.
#pragma once

#include "wizardpage.h"

class CPage2 : public CPropertyPage, public CWizardPage {
public:
    CPage2();

    void Load(const CSystemInfo& record) override;
    bool Save(CSystemInfo& record) override;
    bool VerifyAddress();
    bool Validate();
    // The address as entered now (or, unvisited, as loaded).
    std::string CurrentAddress() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHelp() override;

private:
    void UpdateVerify();
    bool IsLan() const;

    std::string address_;
    std::string result_;
    std::string contact_;
    std::string site_;
};
