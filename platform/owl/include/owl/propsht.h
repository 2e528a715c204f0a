// Property sheets: a tabbed window of pages over one task, with OK, Cancel and Help. Each page
// is a dialog object over its template, made when the page is first shown; the sheet's window
// is attached to its object once it exists, so the object sees the sheet's buttons first.
#pragma once

#include "owl/dialog.h"
#include "win/propsheet.h"

#include <vector>

class TPropertySheet;

class TPropertyPage : public TDialog {
public:
    TPropertyPage(TPropertySheet* parent, int templateId, TModule* module = nullptr);

    // The page's description as the sheet will be given it: add PSP_ flags before Execute.
    PROPSHEETPAGE& GetPropSheetPage() { return PageInfo; }
    TPropertySheet* GetSheet() const;

    // Pages are never run or created on their own: the sheet makes their windows.
    int Execute() override { return -1; }
    bool Create() override { return false; }

private:
    friend class TPropertySheet;
    static INT_PTR CALLBACK PageDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    PROPSHEETPAGE PageInfo{};
};

class TPropertySheet : public TWindow {
public:
    // Flags are PSH_ flags of the header (PSH_HASHELP shows a Help button); Apply is never
    // offered, since pages take effect at OK.
    TPropertySheet(TWindow* parent, const char* title, unsigned startPage = 0, bool isWizard = false,
                   DWORD flags = PSH_DEFAULT, TModule* module = nullptr);

    void AddPage(TPropertyPage& page);
    int GetPageCount() const { return static_cast<int>(Pages.size()); }
    TPropertyPage* GetPage(int index) const { return Pages.at(static_cast<std::size_t>(index)); }

    // Runs the sheet modally over the parent's window: 1 after OK, 0 after Cancel or the close
    // box, -1 when it could not be made. SetupWindow runs once the sheet's window exists.
    virtual int Execute();
    bool Create() override { return false; }
    // The close box is the Cancel button, as in every dialog: the sheet ends through its
    // buttons only.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    DWORD GetFlags() const { return Flags; }
    void SetFlags(DWORD flags) { Flags = flags; }

private:
    static int CALLBACK SheetCallback(HWND hwnd, UINT msg, LPARAM lParam);

    std::vector<TPropertyPage*> Pages;
    unsigned StartPage;
    DWORD Flags;
};
