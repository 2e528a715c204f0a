// A soft property sheet: one tabbed window whose pages are soft dialogs over the same record.
// Every page writes its changes into the record as they happen; OK validates the pages that
// were shown and commits, Cancel and every other way out discard.
#pragma once

#include "vzsdo/softrec.h"

class VZSoftDlg;
class VZSoftPropSheetDef;
class VZPropSheet;

class VZSoftPropSheet : public VZSoftObj {
public:
    VZSoftPropSheet(WORD nPropSheetID, VZSoftRec* pSoftRec);
    ~VZSoftPropSheet() override;

    // Builds the sheet and its pages, runs it modally and answers its result (1 after OK).
    int Execute();
    // IDOK or IDCANCEL; 0 keeps the sheet open.
    int CanClose(int nButton);

    VZSoftRec* GetSoftRec() const { return m_pSoftRec; }
    int GetPageCount() const { return m_pSoftDlgs.GetSize(); }
    VZSoftDlg* GetPage(int i) const;
    VZPropSheet* GetWindow() const { return m_pPropSheet; }

private:
    VZSoftPropSheetDef* m_pSoftPropSheetDef;
    VZSoftRec* m_pSoftRec;
    VZObArray m_pSoftDlgs;
    VZPropSheet* m_pPropSheet = nullptr;
    BOOL m_bViewDetached = FALSE;
};
