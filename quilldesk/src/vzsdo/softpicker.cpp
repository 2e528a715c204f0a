/*
 * Keeps a combo box, an ID box and a button in step with one number field. A combo index counts
 * the special entries first; less m_nSpecial, it indexes m_Sorted, whose value is a position in
 * the application's item list. Init or Refresh must run before the other steps, because FillList
 * sets both. Transfer to the controls selects an entry and posts a change, on which OnNotify sets
 * the button and the ID box. Transfer to the field reads that box back, so it must be current by
 * then.
 */
#include "vzsdo/softpicker.h"

#include "vzsdo/multiline.h"
#include "vzsdo/notification.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softdlg.h"
#include "vzsdo/softitems.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace {

const VZItemKind& Of(BOOL bFax) { return VZItemKindOf(bFax); }

} // namespace

BOOL VZSoftGroupVoiceFaxPicker::IsFax() const
{
    // One of the two kind styles must be set; 0x001 decides, so a statement with both counts as
    // voice.
    VZASSERT(m_pStatement->HasStyle(0x001) || m_pStatement->HasStyle(0x002));
    return !m_pStatement->HasStyle(0x001);
}
BOOL VZSoftGroupVoiceFaxPicker::HasNone() const { return m_pStatement->HasStyle(0x004); }
BOOL VZSoftGroupVoiceFaxPicker::HasDefault() const
{
    VZASSERT(!(m_pStatement->HasStyle(0x008) && IsFax()));
    return m_pStatement->HasStyle(0x008);
}
BOOL VZSoftGroupVoiceFaxPicker::HasNew() const { return m_pStatement->HasStyle(0x010); }
WORD VZSoftGroupVoiceFaxPicker::NameField() const { return Of(IsFax()).nNameField; }
WORD VZSoftGroupVoiceFaxPicker::IdField() const { return Of(IsFax()).nIdField; }

VZRecArray* VZSoftGroupVoiceFaxPicker::List()
{
    // Fetched anew on each call, so the positions in m_Sorted fit it only while the list is
    // unchanged since SortList.
    VZFieldValue list;
    VZSoftObj::GetWinApp()->GetListValue(Of(IsFax()).nListType, list);
    return list.AsRecArray();
}

// By name, ascending, as the record arrays sort; read without copies.
void VZSoftGroupVoiceFaxPicker::SortList()
{
    VZRecArray* pList = List();
    // Sorts positions and leaves the list itself alone: names C, A, B give 1, 2, 0. Items of the
    // same name keep their list order.
    m_Sorted.clear();
    for (int i = 0; i < pList->GetSize(); ++i)
        m_Sorted.push_back(i);
    const WORD nName = NameField();
    std::stable_sort(m_Sorted.begin(), m_Sorted.end(), [&](int a, int b) {
        return VZFieldValue(nName, pList->PeekAt(a)).IsLess(VZFieldValue(nName, pList->PeekAt(b)));
    });
}

void VZSoftGroupVoiceFaxPicker::FillList()
{
    HWND hCombo = m_pSoftDlg->GetCtrlHWND(GetComboCtrlID());
    SortList();
    ::SendMessage(hCombo, CB_RESETCONTENT, 0, 0);
    // The order none, default, new matters: Transfer expects none at 0 and the default prompt
    // after it, IsNewEntry expects the new-item entry last. With all three, items start at index
    // 3.
    m_nSpecial = 0;
    auto add = [&](const char* psz) { ::SendMessage(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(psz)); };
    if (HasNone()) {
        add("<none>");
        ++m_nSpecial;
    }
    if (HasDefault()) {
        add("<default system prompt>");
        ++m_nSpecial;
    }
    if (HasNew()) {
        add(Of(IsFax()).pszNewEntry);
        ++m_nSpecial;
    }
    VZRecArray* pList = List();
    for (int pos : m_Sorted)
        add(VZFieldValue(NameField(), pList->PeekAt(pos)).AsText());
}

void VZSoftGroupVoiceFaxPicker::CheckCombo()
{
    HWND hCombo = m_pSoftDlg->GetCtrlHWND(GetComboCtrlID());
    // With CBS_SORT Windows would place added strings alphabetically, special entries included,
    // and the index arithmetic would point at other items.
    VZASSERT(!m_pSoftDlg->WinCtrlHasStyle(hCombo, CBS_SORT));
    VZASSERT(m_pSoftDlg->WinCtrlHasStyle(hCombo, CBS_DROPDOWNLIST));
}

void VZSoftGroupVoiceFaxPicker::Init()
{
    CheckCombo();
    if (m_bFilled)
        return;
    FillList();
    m_bFilled = TRUE;
}

void VZSoftGroupVoiceFaxPicker::Refresh()
{
    CheckCombo();
    // Refilling empties the combo and drops the selection, so Transfer must follow to restore it
    // from the field.
    FillList();
    Transfer(VZSoftIntrfc::FieldToCtrl);
}

int VZSoftGroupVoiceFaxPicker::Selection()
{
    return static_cast<int>(::SendMessage(m_pSoftDlg->GetCtrlHWND(GetComboCtrlID()), CB_GETCURSEL, 0, 0));
}

int VZSoftGroupVoiceFaxPicker::IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader)
{
    if (nCtrlID == GetComboCtrlID() && nCode == CBN_SELCHANGE)
        return 1;
    return VZSoftGroupCtrl::IsChangeCode(nCtrlID, nCode, pHeader);
}

void VZSoftGroupVoiceFaxPicker::Transfer(int nDirection)
{
    HWND hCombo = m_pSoftDlg->GetCtrlHWND(GetComboCtrlID());
    HWND hItemID = m_pSoftDlg->GetCtrlHWND(GetItemIdCtrlID());
    if (nDirection == VZSoftIntrfc::FieldToCtrl) {
        const int v = Field().AsInt16();
        // The default prompt's 5000 becomes index 1, its place after the none entry; 0 already is
        // the index of none.
        int p = v == DefaultPrompt ? 1 : v;
        // Item IDs 1 and 2 can also be below m_nSpecial; this range test keeps them from being
        // taken for special entries.
        const BOOL bSpecialValue = v < FirstItemID || v > LastItemID;
        int nEntry = -1;
        if (p < m_nSpecial && bSpecialValue) {
            if (HasNone() || HasDefault()) {
                if (!HasNone() && HasDefault() && p == 1)
                    p = 0;
                nEntry = p;
            } else {
                nEntry = 0;  // the new-item entry
            }
            ::SetWindowText(hItemID, "");
        } else {
            // An item no longer in the list (or a value that names no entry) selects nothing.
            VZRecArray* pList = List();
            // An item at sorted index 4 after three special entries is combo index 7.
            for (std::size_t i = 0; i < m_Sorted.size() && nEntry < 0; ++i)
                if (VZFieldValue(IdField(), pList->PeekAt(m_Sorted[i])).AsInt32() == v)
                    nEntry = static_cast<int>(i) + m_nSpecial;
            CString id;
            if (nEntry >= 0)
                id.Format("%d", v);
            ::SetWindowText(hItemID, id);
        }
        ::SendMessage(hCombo, CB_SETCURSEL, nEntry, 0);
        // CB_SETCURSEL causes no CBN_SELCHANGE, so the change is posted by hand for OnNotify to
        // set the button.
        Post(GetComboCtrlID(), SD_N_CHANGED);
        return;
    }
    int s = Selection();
    // The new-item entry stands for an item not made yet: the field keeps what it holds.
    if (IsNewEntry(s))
        return;
    if (s < m_nSpecial) {
        // Without a none entry the default prompt is at index 0. Moving it to 1 makes the next
        // line write 5000 for it.
        if (!HasNone() && HasDefault() && s == 0)
            s = 1;
        Field().SetInt16(static_cast<SHORT>(s == 1 ? DefaultPrompt : s));
        return;
    }
    BOOL bNumber = FALSE;
    const UINT nID = ::GetDlgItemInt(m_pSoftDlg->GetHWND(), GetItemIdCtrlID(), &bNumber, FALSE);
    Field().SetInt16(static_cast<SHORT>(bNumber ? nID : 0));
}

void VZSoftGroupVoiceFaxPicker::SetButton(int s)
{
    HWND hButton = m_pSoftDlg->GetCtrlHWND(GetEditBtnCtrlID());
    const BOOL bItem = s >= m_nSpecial;
    const BOOL bNew = IsNewEntry(s);
    ::SetWindowText(hButton, bNew ? "&New..." : "&Edit...");
    ::EnableWindow(hButton, bItem || bNew);
}

void VZSoftGroupVoiceFaxPicker::OnNotify(VZNotification* n)
{
    if (n->GetCtrlID() == GetEditBtnCtrlID() && n->GetCode() == SD_N_CLICK) {
        const int s = Selection();
        if (IsNewEntry(s))
            NewItem();
        else if (s >= m_nSpecial)
            EditItem(s - m_nSpecial);
        else
            return;  // no entry, or a special entry whose button is disabled
        // Runs after a cancelled flow too, since NewItem has then set the field to 0 and the
        // controls must show it.
        m_pSoftDlg->RefreshControls();
        return;
    }
    if (n->GetCtrlID() != GetComboCtrlID() || n->GetCode() != SD_N_CHANGED)
        return;
    const int s = Selection();
    // No selection: nothing to act on, the button stays disabled and the box empty.
    SetButton(s < 0 ? m_nSpecial : s);
    // SetButton was given m_nSpecial in place of -1 and enabled the button; this turns it off
    // again.
    if (s < 0)
        ::EnableWindow(m_pSoftDlg->GetCtrlHWND(GetEditBtnCtrlID()), FALSE);
    const BOOL bEnabled = ::IsWindowEnabled(m_pSoftDlg->GetCtrlHWND(GetEditBtnCtrlID()));
    Post(GetEditBtnCtrlID(), bEnabled ? SD_N_SUBENABLED : SD_N_SUBDISABLED);
    Post(GetEditBtnCtrlID(), SD_N_CHANGED);
    CString id;
    // With three special entries, index 5 reads m_Sorted[2]. Special entries and no selection
    // leave the box blank.
    if (s >= m_nSpecial && s - m_nSpecial < static_cast<int>(m_Sorted.size()))
        id.Format("%d", static_cast<int>(VZFieldValue(IdField(), List()->PeekAt(m_Sorted[s - m_nSpecial])).AsInt32()));
    ::SetWindowText(m_pSoftDlg->GetCtrlHWND(GetItemIdCtrlID()), id);
    Post(GetItemIdCtrlID(), SD_N_CHANGED);
}

BOOL VZSoftGroupVoiceFaxPicker::Validate(BOOL)
{
    HWND hCombo = m_pSoftDlg->GetCtrlHWND(GetComboCtrlID());
    // The new-item entry names no item yet, so it may not stay selected. A disabled combo passes,
    // as the user cannot change it.
    if (IsNewEntry(Selection()) && ::IsWindowEnabled(hCombo)) {
        VZSoftObj::ReportInput(VZArgList(Of(IsFax()).nLeftAsNew));
        return FALSE;
    }
    return TRUE;
}

void VZSoftGroupVoiceFaxPicker::React(VZSoftDlg* pSoftDlg, VZStatement* pReaction)
{
    // The base class acts first; the button is set afterwards, so enabling the group does not
    // enable it for an entry without an action.
    VZSoftGroupCtrl::React(pSoftDlg, pReaction);
    const WORD nReaction = pReaction->GetParam(1);
    if (nReaction != SD_R_ENABLE && nReaction != SD_R_DISABLE)
        return;
    const int s = Selection();
    const BOOL bActs = s >= 0 && (s >= m_nSpecial || IsNewEntry(s));
    ::EnableWindow(pSoftDlg->GetCtrlHWND(GetEditBtnCtrlID()), nReaction == SD_R_ENABLE && bActs);
}

// ---- the button's flows

void VZSoftGroupVoiceFaxPicker::NewItem()
{
    const VZItemKind& kind = Of(IsFax());
    VZFieldValue list;
    VZSoftObj::GetWinApp()->GetListValue(kind.nListType, list);
    // A positive result is the new item's ID; a negative one leaves the field as it was.
    const int nID = VZAddItem(kind, list, kind.nNameInUse);
    if (nID == 0)
        Field().SetInt16(NoItem);  // cancelled
    else if (nID > 0)
        Field().SetInt16(static_cast<SHORT>(nID));
}

void VZSoftGroupVoiceFaxPicker::EditItem(int nSortedPos)
{
    const VZItemKind& kind = Of(IsFax());
    VZFieldValue list;
    VZSoftObj::GetWinApp()->GetListValue(kind.nListType, list);
    // The argument is a place in name order, which m_Sorted turns into a list position; at()
    // throws when it is out of range.
    VZEditItem(kind, list, m_Sorted.at(static_cast<std::size_t>(nSortedPos)));
}
