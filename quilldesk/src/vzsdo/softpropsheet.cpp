/*
 * Runs a record in a tabbed window. The constructor loads the sheet's definition, Execute turns
 * its SD_SOFTDLG references into soft dialogs with a page each and runs the sheet modally, and
 * CanClose decides whether a button may close it. The pages share one record, so a single commit
 * or discard covers them all. An object serves one Execute, because the window made there is kept
 * until the destructor.
 */
#include "vzsdo/softpropsheet.h"

#include "vzsdo/multiline.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softdlg.h"
#include "vzsdo/softobjdef.h"
#include "vzsdo/softwindows.h"

#include <owl/applicat.h>
#include <owl/framewin.h>

VZSoftPropSheet::VZSoftPropSheet(WORD nPropSheetID, VZSoftRec* pSoftRec)
    : m_pSoftPropSheetDef(VZSoftPropSheetDef::Create(nPropSheetID)), m_pSoftRec(pSoftRec)
{
}

VZSoftPropSheet::~VZSoftPropSheet()
{
    // The soft dialogs go before the sheet, whose pages they were given through SetPage.
    for (int i = m_pSoftDlgs.GetSize() - 1; i >= 0; --i)
        delete GetPage(i);
    m_pSoftDlgs.RemoveAll();
    delete m_pPropSheet;  // and its pages with it
    if (m_pSoftPropSheetDef->Release() == 0)
        delete m_pSoftPropSheetDef;
}

VZSoftDlg* VZSoftPropSheet::GetPage(int i) const { return static_cast<VZSoftDlg*>(m_pSoftDlgs.GetAt(i)); }

int VZSoftPropSheet::Execute()
{
    VZASSERT(m_pPropSheet == nullptr);
    CString caption;
    caption.LoadString(m_pSoftRec->GetID());
    m_pPropSheet = VZSDO_NEW(0, new VZPropSheet(this, caption));
    VZSection* pRefs = m_pSoftPropSheetDef->GetReferences();
    VZASSERT(pRefs != nullptr);
    for (int i = 0; i < pRefs->GetNbStatements(VZ_BODY_LIST); ++i) {
        VZStatement* s = pRefs->GetStatement(VZ_BODY_LIST, i);
        if (s->GetType() != SD_SOFTDLG)
            continue;
        auto* pSoftDlg = VZSDO_NEW(0, new VZSoftDlg(s->GetParam(0), m_pSoftRec, s->GetParam(1)));
        m_pSoftDlgs.Add(pSoftDlg);
        auto* pPage = VZSDO_NEW(0, new VZPropPage(m_pPropSheet, pSoftDlg->GetTemplateID(), pSoftDlg));
        pSoftDlg->SetPage(pPage);
        m_pPropSheet->AddPage(*pPage);
        // Tested per page, but once a parent is set the test fails for the pages after it.
        if (!m_pPropSheet->GetHandle() && !m_pPropSheet->GetParentO())
            if (TApplication* pApp = GetApplicationObject())
                if (TWindow* pMain = pApp->GetMainWindow())
                    m_pPropSheet->SetParent(pMain);
    }
    const int nResult = m_pPropSheet->Execute();
    VZASSERT(nResult != -1);  // every page's template exists
    return nResult;
}

int VZSoftPropSheet::CanClose(int nButton)
{
    int nResult = 1;
    switch (nButton) {
    case IDOK:
        // Pages never shown have no window and nothing to check.
        for (int i = m_pSoftDlgs.GetSize() - 1; i >= 0; --i) {
            TWindow* pPage = GetPage(i)->GetWindow();
            if (pPage && pPage->GetHandle() && GetPage(i)->ValidateControls(FALSE) != 1)
                return 0;
        }
        // When verification refuses the record, Commit answers FALSE, which keeps the sheet open
        // with the changes still pending.
        nResult = m_pSoftRec->Commit();
        break;
    case IDCANCEL: m_pSoftRec->DiscardChanges(); break;
    default: VZASSERT(!"CanClose with OK or Cancel");
    }
    // The pages' view is released when the sheet really closes, once.
    if (nResult != 0 && !m_bViewDetached) {
        // The flag keeps a further CanClose call from detaching the same views twice.
        m_bViewDetached = TRUE;
        for (int i = 0; i < m_pSoftDlgs.GetSize(); ++i)
            if (TWindow* pPage = GetPage(i)->GetWindow(); pPage && pPage->GetHandle())
                GetWinApp()->DetachView(pPage);
    }
    return nResult;
}
