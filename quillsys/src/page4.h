// Page 4, SSL: the activation level and the port.
#pragma once

#include "wizardpage.h"

// Being both a property page and a CWizardPage lets the sheet add it like any other page and also
// run its Load and Save in one loop.
class CPage4 : public CPropertyPage, public CWizardPage {
public:
    CPage4();

    void Load(const CSystemInfo& record) override;
    bool Save(CSystemInfo& record) override;
    bool Validate();

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHelp() override;

private:
    void UpdatePort();
    int Level() const;

    int level_ = 0;
    std::string port_;
};
