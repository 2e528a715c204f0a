/*
 * Holds the constants that tell voice items from fax items and runs the dialogs that add or edit
 * one. Callers pick a kind once and pass it along, so the flows are written a single time and
 * branch only where the controller has separate voice and fax calls. Both flows repeat their
 * dialog until the name is acceptable or the user cancels, and commit the active application after
 * OK.
 */
#include "vzsdo/softitems.h"

#include "vzsdo/recarray.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softrec.h"

#include <quillcore.h>

#include <memory>

namespace {

// The values follow the field order of VZItemKind by position, so a field added or moved there
// must be added or moved in both tables.
const VZItemKind kVoice{FALSE, 2302, 25251, 25300, 25301, 25303, 14502, 11050, 14503, 11055, 14504, 11060,
                        8046, 8047, 8086, "<new voice item>"};
const VZItemKind kFax{TRUE, 2303, 25252, 25320, 25321, 25324, 14506, 11070, 14507, 11075, 14508, 11080,
                      8048, 8049, 8087, "<new fax item>"};

// Reports name and ID separately, so that the caller can tell which of the two was refused.
BOOL CheckItem(const VZItemKind& kind, VZSoftRec* pItem, BOOL& rNameFree, BOOL& rIdFree)
{
    VZSoftController* pApp = VZSoftObj::GetWinApp();
    return kind.bFax ? pApp->CheckFaxItem(pItem, rNameFree, rIdFree) : pApp->CheckVoiceItem(pItem, rNameFree, rIdFree);
}

// Why a name was refused: one no item can have (a comma, say) is told as such, else the
// caller's message about a name in use.
VZArgList NameRefusal(const CString& name, UINT nInUseMessage)
{
    constexpr UINT kInvalidItemName = 8160;
    return qpfIsValidItemName(name) ? VZArgList(nInUseMessage) : VZArgList(kInvalidItemName, static_cast<const char*>(name));
}

} // namespace

const VZItemKind& VZItemKindOf(BOOL bFax) { return bFax ? kFax : kVoice; }

BOOL VZItemNameIsSymbol(const VZItemKind& kind, const char* pszName)
{
    // Only the name result matters here; the ID 1000 merely completes the call and its result is
    // dropped.
    BOOL bNameFree = TRUE, bIdFree = TRUE;
    VZSoftController* pApp = VZSoftObj::GetWinApp();
    if (kind.bFax)
        pApp->CheckFaxItemNameAndId(pszName, 1000, bNameFree, bIdFree);
    else
        pApp->CheckVoiceItemNameAndId(pszName, 1000, bNameFree, bIdFree);
    return !bNameFree;
}

int VZAddItem(const VZItemKind& kind, VZFieldValue list, UINT nNameMessage)
{
    VZSoftController* pApp = VZSoftObj::GetWinApp();
    // Ours until the list takes its copy; freed whatever the user does.
    std::unique_ptr<VZSoftRec> pItem(kind.bFax ? pApp->CreateFaxItemRecord() : pApp->CreateVoiceItemRecord());
    VZASSERT(pItem != nullptr);
    for (;;) {
        if (pItem->RunDialog(kind.nNewDlg, kind.nNewHelp) != IDOK)
            return 0;
        BOOL bNameFree = TRUE, bIdFree = TRUE;
        if (CheckItem(kind, pItem.get(), bNameFree, bIdFree))
            break;
        const CString name = VZFieldValue(kind.nNameField, pItem.get()).AsText();
        // A refused item with a free name can only have failed on its ID. If both are taken, the
        // name is reported first.
        VZSoftObj::ReportInput(bNameFree ? VZArgList(kind.nIdInUse) : NameRefusal(name, nNameMessage));
    }
    VZRecArray changes(list.AsRecArray());
    changes.Add(pItem.get());
    list.SetRecArray(changes);
    pApp->GetActiveUserApp()->Commit();
    BOOL bNameFree = TRUE, bIdFree = TRUE;
    // The same check now reads the other way round. After a successful commit the item's own name
    // and ID are taken, so a check that still passes means the item was not made.
    if (CheckItem(kind, pItem.get(), bNameFree, bIdFree))
        return -1;  // the commit did not make it; the application told why
    pItem->RunDialog(kind.nContentDlg, kind.nContentHelp);
    return VZFieldValue(kind.nIdField, pItem.get()).AsInt16();
}

BOOL VZEditItem(const VZItemKind& kind, VZFieldValue list, int nPos)
{
    VZRecArray changes(list.AsRecArray());
    std::unique_ptr<VZSoftRec> pCopy(changes.GetAt(nPos));
    // Must be read before the dialog runs, because the dialog can change the name in this record.
    const CString oldName = VZFieldValue(kind.nNameField, pCopy.get()).AsText();
    for (;;) {
        if (pCopy->RunDialog(kind.nEditDlg, kind.nEditHelp) != IDOK)
            return FALSE;
        const CString name = VZFieldValue(kind.nNameField, pCopy.get()).AsText();
        // An unchanged name is accepted without a check, since the item itself already occupies it
        // and the check would refuse it.
        if (name == oldName || !VZItemNameIsSymbol(kind, name))
            break;
        VZSoftObj::ReportInput(NameRefusal(name, kind.nNameInUse));
    }
    list.SetRecArray(changes);
    VZSoftObj::GetWinApp()->GetActiveUserApp()->Commit();
    return TRUE;
}
