// Page 1, Connection: LAN or dial-up, with the phonebook entry and its account.
#pragma once

#include "wizardpage.h"

#include <quillkit/ras.h>

#include <functional>
#include <string>
#include <vector>

class CPage1 : public CPropertyPage, public CWizardPage {
public:
    CPage1();

    void Load(const CSystemInfo& record) override;
    bool Save(CSystemInfo& record) override;
    // True when the page (or, unvisited, the record) is on LAN.
    bool IsLan() const;
    bool Validate();

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHelp() override;

private:
    void UpdateControls();
    bool FillEntries();
    void SelectAfterChange(const std::vector<std::string>& before, int previous);
    // Lets the system change the phonebook, then lists it again with the new entry selected.
    bool ChangePhonebook(const std::function<bool()>& change);
    void OnNewEntry();
    void OnEntryProperties();
    std::string EntryText() const;

    CRAS ras_;
    bool dialUp_ = false;
    std::string entry_;
    std::string userName_;
    std::string password_;
};
