/*
 * Shows the voice or fax items of the application in a three-column report list and carries out
 * the five buttons that go with it. Each row keeps a pointer to its record, and sorting, text
 * requests and the selection all work through those pointers, so the rows are rebuilt after an
 * operation that changes the items. IsChangeCode marks the list events that matter, and OnNotify
 * routes events to the selection, sorting or button code. Init has to come first, because it makes
 * the columns the rows are written into.
 */
#include "vzsdo/softeditor.h"

#include "vzsdo/multiline.h"
#include "vzsdo/notification.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softdlg.h"
#include "vzsdo/softitems.h"

#include <quillcore.h>
#include <windows.h>

namespace {

// Positions in the group's SUBCTRL list, not control IDs; GetSubCtrlID turns one into the other.
// OnNotify loops from kAdd to kPaste, so the buttons must stay contiguous and in the order of the
// dialog definition.
enum { kList = 0, kAdd = 1, kEdit = 2, kDelete = 3, kCopy = 4, kPaste = 5 };
constexpr int kWidths[] = {100, 50, 50};

// Tests both kinds because CompareItems is static: it receives a field number but no editor object
// that could tell voice from fax.
BOOL IsIdField(WORD nField) { return nField == VZItemKindOf(FALSE).nIdField || nField == VZItemKindOf(TRUE).nIdField; }

} // namespace

const VZItemKind& VZSoftGroupVoiceFaxEditor::Kind() const
{
    // One of the two style bits must be set. Bit 0x001 selects voice and is the one tested, so a
    // statement carrying both counts as voice.
    VZASSERT(m_pStatement->HasStyle(0x001) || m_pStatement->HasStyle(0x002));
    return VZItemKindOf(!m_pStatement->HasStyle(0x001));
}

HWND VZSoftGroupVoiceFaxEditor::List() const { return m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(kList)); }

VZFieldValue VZSoftGroupVoiceFaxEditor::Items() { return VZFieldValue(Kind().nListField, m_pSoftDlg->GetSoftRec()); }

WORD VZSoftGroupVoiceFaxEditor::GetSortField(int nColumn) const
{
    switch (nColumn) {
    case 0: return Kind().nNameField;
    case 1: return Kind().nIdField;
    case 2: return Kind().nInUseField;
    default: VZASSERT(!"sort column 0, 1 or 2"); return 0;
    }
}

void VZSoftGroupVoiceFaxEditor::Init()
{
    // A second run would insert the three columns again.
    if (m_bInitialised)
        return;
    m_bInitialised = TRUE;
    HWND hList = List();
    ::SetWindowLongPtr(hList, GWL_STYLE, ::GetWindowLongPtr(hList, GWL_STYLE) | LVS_SHOWSELALWAYS);
    ::SetWindowLongPtr(hList, GWL_EXSTYLE, ::GetWindowLongPtr(hList, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_NOPARENTNOTIFY));
    // The style is read back after the change: the low two bits hold the view type, which must be
    // report for the columns to show, and the selection must stay visible while a button has the
    // focus.
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongPtr(hList, GWL_STYLE));
    VZASSERT((dwStyle & 0x0003) == LVS_REPORT && (dwStyle & LVS_SHOWSELALWAYS));
    for (int i = 0; i < 3; ++i) {
        CString header;
        // The field number doubles as the string ID of its name, so the header text follows the
        // same column mapping as the cells and the sort.
        header.LoadString(GetSortField(i));
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = kWidths[i];
        column.pszText = const_cast<char*>(static_cast<const char*>(header));
        column.iSubItem = i;
        ::SendMessage(hList, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
    }
    FillList();
    // The fresh rows have no selection, and these three buttons act on selected rows.
    // OnSelectionChanged enables them later.
    for (int pos : {kEdit, kDelete, kCopy})
        ::EnableWindow(m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(pos)), FALSE);
    VZSoftController* pApp = VZSoftObj::GetWinApp();
    const BOOL bEmpty = Kind().bFax ? pApp->IsFaxClipboardEmpty() : pApp->IsVoiceClipboardEmpty();
    // Paste stays enabled only when the clipboard holds items of this kind, they come from another
    // application, and the block clipboard is empty.
    if (bEmpty || pApp->IsClipboardFromActiveApp() || !pApp->IsBlockClipboardEmpty())
        ::EnableWindow(m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(kPaste)), FALSE);
}

void VZSoftGroupVoiceFaxEditor::FillList()
{
    HWND hList = List();
    VZRecArray* pItems = Items().AsRecArray();
    ::SendMessage(hList, LVM_DELETEALLITEMS, 0, 0);
    // Rows go in by array index, so row i exists by the time its other columns are set. The order
    // the user sees is made by the Sort at the end.
    for (int i = 0; i < pItems->GetSize(); ++i) {
        VZSoftRec* pRec = pItems->PeekAt(i);
        for (int col = 0; col < 3; ++col) {
            CString text = VZFieldValue(GetSortField(col), pRec).AsText();
            LVITEM item{};
            item.iItem = i;
            item.iSubItem = col;
            item.pszText = const_cast<char*>(static_cast<const char*>(text));
            item.mask = LVIF_TEXT;
            // Column 0 creates the row and must come first; columns 1 and 2 can only set text on
            // an existing row. The record pointer in lParam moves with the row when it is sorted,
            // which a row index would not do.
            if (col == 0) {
                item.mask |= LVIF_PARAM;
                item.lParam = reinterpret_cast<LPARAM>(pRec);
                ::SendMessage(hList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
            } else {
                ::SendMessage(hList, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
            }
        }
    }
    Sort();
}

void VZSoftGroupVoiceFaxEditor::Sort()
{
    // The direction goes in the high word and the field in the low word. Voice names ascending
    // give 65536 + 25300 = 90836, which CompareItems splits again into 1 and 25300.
    const LPARAM param = (static_cast<LPARAM>(m_nSortAscending) << 16) | GetSortField(m_nSortColumn);
    ::SendMessage(List(), LVM_SORTITEMS, param, reinterpret_cast<LPARAM>(&CompareItems));
}

int CALLBACK VZSoftGroupVoiceFaxEditor::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    const WORD nField = LOWORD(lParamSort);
    const BOOL bAscending = HIWORD(lParamSort) == 1;
    auto* a = reinterpret_cast<VZSoftRec*>(lParam1);
    auto* b = reinterpret_cast<VZSoftRec*>(lParam2);
    int c;
    // IDs compare as numbers, so 9 comes before 10; as text, "10" would come first. The comparison
    // yields -1, 0 or 1, which lets the descending order simply negate it.
    if (IsIdField(nField)) {
        const LONG x = VZFieldValue(nField, a).AsInt32(), y = VZFieldValue(nField, b).AsInt32();
        c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        const int r = VZCompareText(VZFieldValue(nField, a).AsText(), VZFieldValue(nField, b).AsText());
        c = r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return bAscending ? c : -c;
}

int VZSoftGroupVoiceFaxEditor::IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader)
{
    if (nCtrlID == GetSubCtrlID(kList) && nCode == WM_NOTIFY && pHeader) {
        switch (pHeader->code) {
        case LVN_GETDISPINFO:
        case LVN_COLUMNCLICK: return 1;
        // Only a pure state change that involves the selected bit counts. A row going from state 0
        // to focused and selected (3) gives 1, while one that merely loses the focus (1 to 0)
        // gives 2 and does not disturb the buttons.
        case LVN_ITEMCHANGED: {
            auto* p = reinterpret_cast<NMLISTVIEW*>(pHeader);
            return p->uChanged == LVIF_STATE && ((p->uOldState | p->uNewState) & LVIS_SELECTED) ? 1 : 2;
        }
        default: return 2;
        }
    }
    return VZSoftGroupCtrl::IsChangeCode(nCtrlID, nCode, pHeader);
}

std::vector<VZSoftRec*> VZSoftGroupVoiceFaxEditor::Selected() const
{
    return SelectedRecords(List());
}

void VZSoftGroupVoiceFaxEditor::OnSelectionChanged()
{
    const std::vector<VZSoftRec*> rows = Selected();
    const std::size_t n = rows.size();
    BOOL bEdit = n == 1, bDelete = n >= 1, bCopy = n >= 1;
    for (VZSoftRec* pRec : rows) {
        // One item in use is enough to block Delete for the whole selection. With three rows
        // selected, one of them in use, Edit and Delete are off and Copy is on.
        if (VZFieldValue(Kind().nInUseField, pRec).AsText() == "Yes") {
            bDelete = FALSE;
            break;
        }
    }
    const std::pair<int, BOOL> states[] = {{kEdit, bEdit}, {kDelete, bDelete}, {kCopy, bCopy}};
    for (const auto& [pos, bEnable] : states) {
        ::EnableWindow(m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(pos)), bEnable);
        Post(GetSubCtrlID(pos), bEnable ? SD_N_SUBENABLED : SD_N_SUBDISABLED);
    }
}

// Finds the position of a row's record by its ID, since the array may be a working one whose
// elements are not the pointers held by the rows. Gives -1 when no element has the ID.
int VZSoftGroupVoiceFaxEditor::FindByID(VZRecArray& array, VZSoftRec* pRow)
{
    const LONG nID = VZFieldValue(Kind().nIdField, pRow).AsInt32();
    for (int i = 0; i < array.GetSize(); ++i)
        if (VZFieldValue(Kind().nIdField, array.PeekAt(i)).AsInt32() == nID)
            return i;
    return -1;
}

void VZSoftGroupVoiceFaxEditor::OnNotify(VZNotification* n)
{
    const WORD nList = GetSubCtrlID(kList);
    if (n->GetCtrlID() == nList) {
        switch (n->GetCode()) {
        case SD_N_ITEMSTATE: OnSelectionChanged(); break;
        case SD_N_GETDISPINFO: {
            auto* pInfo = static_cast<NMLVDISPINFO*>(n->GetData());
            auto* pRec = reinterpret_cast<VZSoftRec*>(pInfo->item.lParam);
            if (pRec && (pInfo->item.mask & LVIF_TEXT) && pInfo->item.iSubItem >= 0 && pInfo->item.iSubItem < 3) {
                // The list reads the text through this pointer after the handler has returned, so
                // it must live in a member; a local string would be gone by then.
                m_Text = VZFieldValue(GetSortField(pInfo->item.iSubItem), pRec).AsText();
                pInfo->item.pszText = const_cast<char*>(static_cast<const char*>(m_Text));
            }
            break;
        }
        case SD_N_COLUMNCLICK: {
            const int nColumn = static_cast<NMLISTVIEW*>(n->GetData())->iSubItem;
            // Must run before m_nSortColumn is updated, as it compares the clicked column with the
            // previous one. From the initial ascending column 0, a click on 0 gives descending,
            // another gives ascending, and a click on column 2 starts ascending.
            m_nSortAscending = nColumn == m_nSortColumn && m_nSortAscending ? 0 : 1;
            m_nSortColumn = nColumn;
            Sort();
            break;
        }
        default: break;
        }
        return;
    }
    if (n->GetCode() != SD_N_CLICK)
        return;
    for (int pos = kAdd; pos <= kPaste; ++pos) {
        if (n->GetCtrlID() == GetSubCtrlID(pos)) {
            OnButton(static_cast<WORD>(pos));
            return;
        }
    }
}

void VZSoftGroupVoiceFaxEditor::OnButton(WORD nButton)
{
    const VZItemKind& kind = Kind();
    VZSoftController* pApp = VZSoftObj::GetWinApp();
    switch (nButton) {
    case kAdd: VZAddItem(kind, Items(), 8122); break;
    case kEdit: {
        const std::vector<VZSoftRec*> rows = Selected();
        if (rows.empty())
            break;
        VZRecArray* pItems = Items().AsRecArray();
        const int nPos = FindByID(*pItems, rows.front());
        VZASSERT(nPos >= 0);
        VZEditItem(kind, Items(), nPos);
        break;
    }
    case kDelete: {
        VZFieldValue list = Items();
        // Removals are made in a working array and written back once, so the application is
        // committed a single time however many rows are selected.
        VZRecArray changes(list.AsRecArray());
        for (VZSoftRec* pRow : Selected()) {
            // The position is looked up afresh for each row because RemoveAt shifts what follows:
            // after removing position 1, the item that was at 3 is found at 2.
            const int nPos = FindByID(changes, pRow);
            VZASSERT(nPos >= 0);
            changes.RemoveAt(nPos);
        }
        list.SetRecArray(changes);
        pApp->GetActiveUserApp()->Commit();
        break;
    }
    case kCopy: {
        // Only the first record is passed with TRUE, which sets it apart from the further records
        // of the same copy operation.
        BOOL bFirst = TRUE;
        for (VZSoftRec* pRow : Selected()) {
            if (kind.bFax)
                pApp->CopyFaxItemToClipboard(pRow, bFirst, TRUE);
            else
                pApp->CopyVoiceItemToClipboard(pRow, bFirst, TRUE);
            bFirst = FALSE;
        }
        ::EnableWindow(m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(kPaste)), FALSE);
        break;
    }
    case kPaste: {
        TClipInfoList conflicts;
        const int nConflicts = qpfGetAllNameConflicts(conflicts);
        const int nResult = kind.bFax ? pApp->PasteFaxItems(conflicts, nConflicts)
                                      : pApp->PasteVoiceItems(conflicts, nConflicts);
        if (nResult != 1)
            return;  // cancelled: nothing pasted, nothing to follow
        pApp->GetActiveUserApp()->Commit();
        break;
    }
    default: break;
    }
    // Copy leaves the items as they were, so the rows and the selection can stay.
    if (nButton != kCopy)
        FillList();
    // Refilling drops the selection. This posted event leads back to OnSelectionChanged, which
    // brings Edit, Delete and Copy in line with what is selected now.
    Post(GetSubCtrlID(kList), SD_N_ITEMSTATE);
}
