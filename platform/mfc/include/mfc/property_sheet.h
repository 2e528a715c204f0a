// Property sheets of dialog pages, tabbed (OK, Cancel) or as a wizard (Back, Next, Finish),
// over the window layer's PropertySheet. A page is a dialog object; the sheet object learns of
// its buttons through OnCommand before the sheet acts on them.
#pragma once

#include "mfc/dialog.h"
#include "win/propsheet.h"

#include <string>
#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, const char* caption = nullptr);

    CPropertySheet* GetSheet() const { return sheet_; }

protected:
    // TRUE lets the page become active.
    virtual BOOL OnSetActive() { return TRUE; }
    // TRUE lets the page be left (UpdateData by default).
    virtual BOOL OnKillActive() { return UpdateData(true) ? TRUE : FALSE; }
    // 0 moves on, -1 stays, a template id goes to that page.
    virtual LRESULT OnWizardNext() { return 0; }
    virtual LRESULT OnWizardBack() { return 0; }
    // TRUE lets the wizard finish.
    virtual BOOL OnWizardFinish() { return TRUE; }
    // OK of a tabbed sheet, for each page made: TRUE accepts.
    virtual BOOL OnApply() { return TRUE; }
    virtual void OnReset() {}
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Enter and Esc in a page belong to the sheet.
    void OnOK() override {}
    void OnCancel() override {}

private:
    friend class CPropertySheet;
    static INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CPropertySheet* sheet_ = nullptr;
    std::string caption_;
};

class CPropertySheet : public CWnd {
public:
    CPropertySheet(const std::string& caption, HWND parent = nullptr, UINT startPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void SetWizardMode() { wizard_ = true; }
    bool IsWizard() const { return wizard_; }
    // 1 after OK or Finish, 0 after Cancel, -1 when the sheet could not be made.
    virtual INT_PTR DoModal();

    // The sheet's header as the sheet is made from it: a sheet may add flags of its own
    // (PSH_HASHELP for a Help button); the pages, caption and mode are filled in by DoModal.
    PROPSHEETHEADER m_psh{};

    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    bool SetActivePage(int index);
    bool SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    void SetWizardButtons(DWORD flags) const;
    void SetTitle(const std::string& title);

protected:
    // A command of the sheet's own buttons (IDOK, IDCANCEL, ID_WIZNEXT, ID_WIZFINISH, ...)
    // before the sheet acts on it; TRUE when handled, and the sheet then does nothing more.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

private:
    static int CALLBACK SheetCallback(HWND hwnd, UINT msg, LPARAM lParam);
    static LRESULT CALLBACK SheetWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::string caption_;
    HWND parent_;
    UINT startPage_;
    bool wizard_ = false;
    std::vector<CPropertyPage*> pages_;
    WNDPROC sheetProc_ = nullptr;
};
