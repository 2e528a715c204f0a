// The login dialog: the known server systems, user ID, password and location; adding, editing
// and deleting systems; the login and the start of the designer.
#pragma once

#include <afxwin.h>

#include <quillinfo/systems_repository.h>

#include <memory>
#include <string>

class CLoginDlg : public CDialog {
public:
    explicit CLoginDlg(HWND parent = nullptr);
    ~CLoginDlg() override;

    // The list's entry that adds a system.
    static const char* const kNewSystem;

    // True once a login succeeded and the designer was started.
    bool Launched() const { return launched_; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnHelp() override;

private:
    void FillSystemList();
    std::string SelectedName() const;
    void UpdateOkButton();
    void OnSystemChanged();
    void UpdateSecurityStatus();
    void OnAddEditSystem();
    void OnDeleteSystem();
    void OnLogin();
    void SelectAfterEdit(const std::string& name, int previous);
    void CreateToolTips();

    std::string password_;
    std::string userId_;
    std::string version_;
    std::string location_;
    CSystemsRepository repository_;
    bool launched_ = false;
    HWND tooltip_ = nullptr;
};
