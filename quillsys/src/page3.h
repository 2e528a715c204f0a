// Page 3, Name/Comments: the system's own name, by which the login finds it.
#pragma once

#include "wizardpage.h"

class CPage3 : public CPropertyPage, public CWizardPage {
public:
    CPage3();

    void Load(const CSystemInfo& record) override;
    bool Save(CSystemInfo& record) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnHelp() override;

private:
    std::string name_;
    std::string comments_;
};
