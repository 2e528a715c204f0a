/*
 * Fills four pages from the sheet's own copy of the record and, on OK or Finish, saves them back
 * in page order before asking the accept callback.
 */
#include "wizardsheet.h"

#include <windows.h>

CWizardSheet::CWizardSheet(const std::string& caption, HWND parent, UINT startPage, const CSystemInfo& record,
                           const std::string& helpPath)
    : CPropertySheet(caption, parent, startPage), record_(record), helpPath_(helpPath) {
    // Every page has its help topic: the sheet shows a Help button for it.
    m_psh.dwFlags |= PSH_HASHELP;
    for (CWizardPage* page : std::initializer_list<CWizardPage*>{&page1_, &page2_, &page3_, &page4_}) page->Load(record_);
    AddPage(&page1_);
    AddPage(&page2_);
    AddPage(&page3_);
    AddPage(&page4_);
}

BOOL CWizardSheet::OnCommand(WPARAM wParam, LPARAM) {
    int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED || (id != IDOK && id != ID_WIZFINISH)) return FALSE;
    CWizardPage* pages[] = {&page1_, &page2_, &page3_, &page4_};
    for (int i = 0; i < 4; ++i) {
        if (!pages[i]->Save(record_)) {
            SetActivePage(i);
            // TRUE marks the click as handled, so the sheet stays open; pages before this one have
            // already written to record_.
            return TRUE;
        }
    }
    if (accept_ && !accept_(user_, record_)) return TRUE;
    return FALSE;
}
