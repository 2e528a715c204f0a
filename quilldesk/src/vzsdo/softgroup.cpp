/*
 * Lets several dialog items act as one control bound to one field. The base class reads the
 * sub-control IDs from the group's statement, and the radio and up-down classes use the position
 * of each ID to know its role. Init checks that the dialog template fits that role, and Transfer
 * then moves the value between field and windows in the direction asked for. After setting a
 * window from the field, Transfer posts the matching event itself so that dependent controls can
 * follow.
 */
#include "vzsdo/softgroup.h"

#include "vzsdo/multiline.h"
#include "vzsdo/softdlg.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>

namespace {

VZGroupCtrlStatement* Group(VZStatement* s)
{
    // The type is checked here because the cast below is unchecked; the group's list can only be
    // read from a group statement.
    VZASSERT(s != nullptr && s->GetType() == SD_GROUPCTRL);
    return static_cast<VZGroupCtrlStatement*>(s);
}

} // namespace

// ---- VZSoftGroupCtrl

int VZSoftGroupCtrl::GetSubCtrlCount() const { return Group(m_pStatement)->GetNbStatements(VZ_BODY_LIST); }

WORD VZSoftGroupCtrl::GetSubCtrlID(int nPos) const
{
    return Group(m_pStatement)->GetStatement(VZ_BODY_LIST, nPos)->GetParam(0);
}

int VZSoftGroupCtrl::IsChangeCode(WORD, UINT nCode, NMHDR*) { return nCode == 10 ? 1 : 2; }

void VZSoftGroupCtrl::React(VZSoftDlg* pSoftDlg, VZStatement* pReaction)
{
    VZASSERT(pReaction->GetType() == SD_REACTION);
    const WORD nReaction = pReaction->GetParam(1);
    // Other reactions are ignored, so from here on anything that is not enable means disable.
    if (nReaction != SD_R_ENABLE && nReaction != SD_R_DISABLE)
        return;
    for (int i = 0; i < GetSubCtrlCount(); ++i)
        ::EnableWindow(pSoftDlg->GetCtrlHWND(GetSubCtrlID(i)), nReaction == SD_R_ENABLE);
}

// A plain group has no value of its own, so a class that is bound to a field must override this.
void VZSoftGroupCtrl::Transfer(int) { VZASSERT(!"Transfer of a plain group"); }

// ---- VZSoftGroupRadio

void VZSoftGroupRadio::Init()
{
    int nGroups = 0;
    for (int i = 0; i < GetSubCtrlCount(); ++i) {
        HWND hwnd = m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(i));
        VZASSERT(m_pSoftDlg->WinCtrlHasStyle(hwnd, BS_AUTORADIOBUTTON));
        if (m_pSoftDlg->WinCtrlHasStyle(hwnd, WS_GROUP))
            ++nGroups;
    }
    // Windows extends a radio group from one WS_GROUP control to the next. A second one among
    // these buttons would split the set and allow two checked buttons.
    VZASSERT(nGroups == 1);
}

void VZSoftGroupRadio::Transfer(int nDirection)
{
    const int nCount = GetSubCtrlCount();
    if (nDirection == VZSoftIntrfc::FieldToCtrl) {
        // A stored value that names no button checks none.
        const int nPos = Field().AsInt16();
        if (nPos < 0 || nPos >= nCount)
            return;
        const WORD nButton = GetSubCtrlID(nPos);
        ::SendMessage(m_pSoftDlg->GetCtrlHWND(nButton), BM_SETCHECK, BST_CHECKED, 0);
        // BM_SETCHECK sends no click notification, so the click is posted by hand.
        Post(nButton, SD_N_CLICK);
        return;
    }
    int nPos = 0;
    // The search stops at the first checked button. With three buttons and none checked it ends at
    // 3, and that value checks no button when it is transferred back.
    while (nPos < nCount && ::SendMessage(m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(nPos)), BM_GETCHECK, 0, 0) == 0)
        ++nPos;
    Field().SetInt16(static_cast<SHORT>(nPos));
}

// ---- VZSoftGroupEditUpDown

LONG VZSoftGroupEditUpDown::LeadingNumber(const char* psz)
{
    while (*psz == ' ' || *psz == '\t')
        ++psz;
    const BOOL bNegative = *psz == '-';
    if (*psz == '-' || *psz == '+')
        ++psz;
    long long n = 0;
    // The loop ends as soon as the number passes the 32-bit limit, so the 64-bit sum cannot
    // overflow however long the text is. "3000000000" becomes 2147483647, with a minus sign
    // -2147483647, and "-12abc" gives -12.
    for (; std::isdigit(static_cast<unsigned char>(*psz)) && n <= 0x7FFFFFFF; ++psz)
        n = n * 10 + (*psz - '0');
    if (n > 0x7FFFFFFF)
        n = 0x7FFFFFFF;  // more digits than a 32-bit number holds: the largest
    return static_cast<LONG>(bNegative ? -n : n);
}

void VZSoftGroupEditUpDown::Init()
{
    // The optional words are unsigned, and the cast restores the sign: 0xFFFB is read as -5.
    const int nLower = static_cast<SHORT>(m_pStatement->GetOptional(0));
    const int nUpper = static_cast<SHORT>(m_pStatement->GetOptional(1));
    VZASSERT(nLower >= -32767 && nLower <= 32767 && nUpper >= -32767 && nUpper <= 32767);
    // The up-down control works with 16-bit limits and also restricts the distance between them,
    // so both are checked.
    VZASSERT(nUpper - nLower < 32767);
    VZASSERT(nLower <= nUpper);
    HWND hUpDown = m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(0));
    VZASSERT(m_pSoftDlg->WinCtrlHasStyle(hUpDown, UDS_SETBUDDYINT));
    VZASSERT(m_pSoftDlg->WinCtrlHasStyle(hUpDown, UDS_AUTOBUDDY));
    // With UDS_AUTOBUDDY the control takes the window just before it in z-order as its buddy, so
    // the edit must directly precede the up-down in the template.
    HWND hBuddy = ::GetWindow(hUpDown, GW_HWNDPREV);
    VZASSERT(hBuddy != nullptr && VZSoftPlainCtrl::CompareClassName(hBuddy, "edit") == 0);
    ::SendMessage(hUpDown, UDM_SETRANGE, 0, MAKELONG(static_cast<SHORT>(nUpper), static_cast<SHORT>(nLower)));
}

void VZSoftGroupEditUpDown::Transfer(int nDirection)
{
    HWND hUpDown = m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(0));
    if (nDirection == VZSoftIntrfc::FieldToCtrl) {
        const LRESULT nRange = ::SendMessage(hUpDown, UDM_GETRANGE, 0, 0);
        // The control answers with the maximum in the low word and the minimum in the high word.
        // The two are ordered below, so a reversed range works as well.
        const int a = static_cast<SHORT>(HIWORD(nRange)), b = static_cast<SHORT>(LOWORD(nRange));
        const int nMin = a < b ? a : b, nMax = a < b ? b : a;
        LONG nValue = Field().AsInt32();
        // A value outside the range is corrected in the field too, so field and display agree:
        // with a range of -5 to 10, a stored 25 becomes 10.
        if (nValue < nMin)
            Field().SetInt32(nValue = nMin);
        else if (nValue > nMax)
            Field().SetInt32(nValue = nMax);
        ::SendMessage(hUpDown, UDM_SETPOS, 0, MAKELONG(static_cast<SHORT>(nValue), 0));
        Post(GetSubCtrlID(1), SD_N_CHANGED);
        return;
    }
    // The number is taken from the edit's text rather than from the up-down's position, so it is
    // stored as typed, without the range being applied.
    HWND hBuddy = reinterpret_cast<HWND>(::SendMessage(hUpDown, UDM_GETBUDDY, 0, 0));
    Field().SetInt32(LeadingNumber(VZSoftPlainCtrl::GetText(hBuddy)));
}

std::vector<VZSoftRec*> VZSoftGroupCtrl::SelectedRecords(HWND hList)
{
    std::vector<VZSoftRec*> rows;
    // Starting at -1 includes row 0, and the message answers -1 after the last selected row. The
    // rows must have been inserted with their record pointer in lParam; the pointers returned are
    // those same ones, not copies.
    for (int i = static_cast<int>(::SendMessage(hList, LVM_GETNEXTITEM, -1, LVNI_SELECTED)); i >= 0;
         i = static_cast<int>(::SendMessage(hList, LVM_GETNEXTITEM, i, LVNI_SELECTED))) {
        LVITEM item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        ::SendMessage(hList, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        rows.push_back(reinterpret_cast<VZSoftRec*>(item.lParam));
    }
    return rows;
}
