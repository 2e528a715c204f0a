// The dialogs of a soft record: its soft dialog and its property sheet.
#include "vzsdo/sdonew.h"
#include "vzsdo/softdlg.h"
#include "vzsdo/softobjdef.h"
#include "vzsdo/softpropsheet.h"
#include "vzsdo/softrec.h"

#include <memory>

// ResolveSoftDlg turns the requested ids into the ones the dialog is built from, so the arguments
// are not used directly. The caller owns the result; RunDialog holds it in a unique_ptr.
VZSoftDlg* VZSoftRecDef::CreateSoftDlg(VZSoftRec* pSoftRec, WORD nDlgID, WORD nHelpID) const
{
    WORD nDlg = 0, nHelp = 0;
    ResolveSoftDlg(nDlgID, nHelpID, nDlg, nHelp);
    return VZSDO_NEW(0, new VZSoftDlg(nDlg, pSoftRec, nHelp));
}

VZSoftPropSheet* VZSoftRecDef::CreatePropSheet(VZSoftRec* pSoftRec) const
{
    return VZSDO_NEW(0, new VZSoftPropSheet(GetPropSheetID(), pSoftRec));
}

VZSoftDlg* VZSoftRec::CreateDialog(WORD nDlgID, WORD nHelpID) { return m_pSoftRecDef->CreateSoftDlg(this, nDlgID, nHelpID); }

VZSoftPropSheet* VZSoftRec::CreatePropSheet() { return m_pSoftRecDef->CreatePropSheet(this); }

int VZSoftRec::RunDialog(WORD nDlgID, WORD nHelpID)
{
    std::unique_ptr<VZSoftDlg> pSoftDlg(CreateDialog(nDlgID, nHelpID));
    // Set before the dialog runs and kept whatever it answers, as in Edit: VZSoftRecPBV::Commit
    // checks text lengths only while this flag is set.
    m_bModified = TRUE;
    return pSoftDlg->Execute(1);
}

int VZSoftRec::Edit()
{
    std::unique_ptr<VZSoftPropSheet> pSheet(CreatePropSheet());
    m_bModified = TRUE;
    return pSheet->Execute();
}
