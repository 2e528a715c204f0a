/*
 * Moves values between the record's fields and the windows of the controls, and says which window
 * codes count as a change. The path to a field is a chain: the control id finds a DATALINK, the
 * DATALINK gives the field id, and Field() joins that id with the dialog's record. A transfer into
 * a window ends by posting a notification to the dialog's queue, so reactions run from the pump
 * and not from inside the transfer. A transfer into a field posts nothing. Init has to come before
 * the first transfer, because a combo box selects by position among rows that Init adds.
 */
#include "vzsdo/softctrl.h"

#include "vzsdo/multiline.h"
#include "vzsdo/notification.h"
#include "vzsdo/recarray.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softdlg.h"

#include <cstring>
#include <strings.h>

// ---- VZSoftCtrl

int VZSoftCtrl::IsChangeCode(WORD, UINT, NMHDR*)
{
    // A class whose controls raise notifications has to override this, as well as Transfer and
    // React; the other virtual methods have defaults that do nothing or accept.
    VZASSERT(!"IsChangeCode of the soft control base class");
    return 0;
}

void VZSoftCtrl::React(VZSoftDlg*, VZStatement*) { VZASSERT(!"React of the soft control base class"); }
void VZSoftCtrl::Transfer(int) { VZASSERT(!"Transfer of the soft control base class"); }

WORD VZSoftCtrl::GetFieldID()
{
    // Zero means both "not looked up yet" and "no DATALINK". A found id is kept, while a control
    // without a field repeats the lookup on each call.
    if (m_nFieldID == 0)
        m_nFieldID = m_pSoftDlg->GetCtrlFieldID(m_nCtrlID);
    return m_nFieldID;
}

void VZSoftCtrl::UpdateField()
{
    // The control's own field comes first, and the group is asked only when there is none. With no
    // field on either side nothing is transferred, which keeps an icon button outside a group from
    // reaching its asserting Transfer.
    if (HasField()) {
        Transfer(VZSoftIntrfc::CtrlToField);
        return;
    }
    VZSoftCtrl* pGroup = m_pSoftDlg->GetGroupCtrl(m_nCtrlID);
    if (pGroup && pGroup->HasField())
        pGroup->Transfer(VZSoftIntrfc::CtrlToField);
}

VZFieldValue VZSoftCtrl::Field() { return VZFieldValue(GetFieldID(), m_pSoftDlg->GetSoftRec()); }

void VZSoftCtrl::Post(WORD nCtrlID, WORD nCode)
{
    // The dialog takes over the new object and may delete it at once as a duplicate, so no pointer
    // to it is kept here.
    m_pSoftDlg->PostNotification(VZSDO_NEW(0, new VZNotification(nCtrlID, nCode)));
}

// A control that the definition does not list has a null statement and therefore answers false for
// every style bit.
BOOL VZSoftCtrl::HasStatementStyle(WORD wBit) const { return m_pStatement && m_pStatement->HasStyle(wBit); }

// ---- VZSoftPlainCtrl

HWND VZSoftPlainCtrl::GetHWND() const
{
    VZASSERT(!m_pStatement || m_pStatement->GetType() != SD_GROUPCTRL);
    return m_pSoftDlg->GetCtrlHWND(m_nCtrlID);
}

VZStatement* VZSoftPlainCtrl::GetDataLink() const { return m_pSoftDlg->GetDataLink(m_nCtrlID); }

int VZSoftPlainCtrl::CompareClassName(HWND hwnd, const char* pszClass)
{
    // The buffer starts as an empty string, so a call that writes nothing still leaves a
    // terminated text to compare.
    char szName[100] = "";
    ::GetClassName(hwnd, szName, sizeof szName);
    return strcasecmp(szName, pszClass);
}

BOOL VZSoftPlainCtrl::IsWindowClass(const char* pszClass) const { return CompareClassName(GetHWND(), pszClass) == 0; }

CString VZSoftPlainCtrl::GetText(HWND hwnd)
{
    // The length leaves out the terminator, so a text of 5 characters needs a buffer and a limit
    // of 6.
    const int nLength = ::GetWindowTextLength(hwnd);
    CString text;
    ::GetWindowText(hwnd, text.GetBuffer(nLength + 1), nLength + 1);
    // The reported length may be more than what was copied, so the string takes its final length
    // from the terminator.
    text.ReleaseBuffer();
    return text;
}

int VZSoftPlainCtrl::IsChangeCode(WORD, UINT nCode, NMHDR*)
{
    // A notification code has a meaning only together with the window class, so the class is
    // tested first. Windows of other classes raise nothing.
    if (IsWindowClass("edit"))
        return nCode == EN_CHANGE ? 1 : 0;
    if (IsWindowClass("button"))
        return nCode == BN_CLICKED ? 1 : 0;
    return 0;
}

BOOL VZSoftPlainCtrl::Validate(BOOL bQuiet)
{
    if (!IsWindowClass("edit"))
        return TRUE;
    CString text = GetText(GetHWND());
    // An empty edit is accepted without parsing, which agrees with StoreEditText, where empty text
    // is stored as it is.
    if (text.IsEmpty())
        return TRUE;
    return Field().ParseText(text, bQuiet);
}

void VZSoftPlainCtrl::React(VZSoftDlg*, VZStatement* pReaction)
{
    VZASSERT(pReaction->GetType() == SD_REACTION);
    HWND hwnd = GetHWND();
    // PARAM 0 named the target and was resolved by the dialog; PARAM 1 names the action. An action
    // not listed here is ignored.
    switch (pReaction->GetParam(1)) {
    case SD_R_ENABLE: ::EnableWindow(hwnd, TRUE); break;
    case SD_R_DISABLE: ::EnableWindow(hwnd, FALSE); break;
    case SD_R_SETTEXT: {
        CString text;
        text.LoadString(pReaction->GetOptional(0));
        ::SetWindowText(hwnd, text);
        break;
    }
    case SD_R_SETFOCUS: ::SetFocus(hwnd); break;
    default: break;
    }
}

void VZSoftPlainCtrl::StoreEditText()
{
    CString text = GetText(GetHWND());
    // This runs on each change while the user types, so a half-typed entry is parsed quietly. If
    // it does not parse, the field becomes empty but the window keeps the typed text; that is why
    // Validate reads the window and not the field.
    if (!text.IsEmpty() && !Field().ParseText(text, TRUE))
        text.Empty();
    Field().SetText(text);
}

void VZSoftPlainCtrl::Transfer(int nDirection)
{
    HWND hwnd = GetHWND();
    if (IsWindowClass("edit")) {
        if (nDirection == VZSoftIntrfc::FieldToCtrl) {
            ::SetWindowText(hwnd, Field().AsText());
            // The change message that the window sends back is refused while the notifier is busy,
            // so the soft notification is posted explicitly.
            Post(m_nCtrlID, SD_N_CHANGED);
        } else {
            StoreEditText();
        }
        return;
    }
    VZASSERT(IsWindowClass("button"));
    // All bits of a mask must be set: low style bits of 3 pass the first test, 6 passes the
    // second, and 2 passes neither.
    VZASSERT(m_pSoftDlg->WinCtrlHasStyle(hwnd, 0x0003) || m_pSoftDlg->WinCtrlHasStyle(hwnd, 0x0006));
    if (nDirection == VZSoftIntrfc::FieldToCtrl) {
        // Any value other than 0 is shown as checked, so a field holding 2 also sets the mark.
        const BOOL bChecked = Field().AsInt16() != 0;
        ::SendMessage(hwnd, BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
        Post(m_nCtrlID, bChecked ? SD_N_CHECKED : SD_N_UNCHECKED);
        return;
    }
    const SHORT nState = static_cast<SHORT>(::SendMessage(hwnd, BM_GETCHECK, 0, 0));
    Field().SetInt16(nState);
    VZStatement* pLink = GetDataLink();
    // With this style the state is also written into an element of a record-set field.
    // SetLinkedValue asserts the same style, so it must be tested before the call.
    if (pLink && pLink->HasStyle(0x002))
        m_pSoftDlg->SetLinkedValue(m_nCtrlID, 1, nState);
}

// ---- VZSoftEdit

void VZSoftEdit::Init()
{
    if (HasStatementStyle(0x001))
        ::SendMessage(GetHWND(), EM_LIMITTEXT, m_pStatement->GetOptional(0), 0);
}

void VZSoftEdit::Transfer(int nDirection)
{
    // This style shows a zero as a blank edit. The comparison is exact: "0" becomes blank, "00"
    // stays. The way back is left to the base class, which stores a blank as empty text.
    if (nDirection == VZSoftIntrfc::FieldToCtrl && HasStatementStyle(0x002)) {
        const CString& text = Field().AsText();
        ::SetWindowText(GetHWND(), text == "0" ? "" : static_cast<const char*>(text));
        Post(m_nCtrlID, SD_N_CHANGED);
        return;
    }
    VZSoftPlainCtrl::Transfer(nDirection);
}

// ---- VZSoftComboBox

VZRecArray* VZSoftComboBox::List()
{
    VZFieldValue list;
    VZSoftObj::GetWinApp()->GetListValue(m_pStatement->GetOptional(0), list);
    return list.AsRecArray();
}

int VZSoftComboBox::IsChangeCode(WORD, UINT nCode, NMHDR*) { return nCode == CBN_SELCHANGE ? 1 : 0; }

void VZSoftComboBox::Init()
{
    HWND hwnd = GetHWND();
    VZASSERT(m_pSoftDlg->WinCtrlHasStyle(hwnd, CBS_DROPDOWNLIST));
    // Init runs again whenever a property page is activated again; the flag keeps the rows and the
    // selection from being reset.
    if (m_bFilled)
        return;
    VZRecArray* pList = List();
    ::SendMessage(hwnd, CB_RESETCONTENT, 0, 0);
    // Rows go in by list order, and Transfer uses a row's number as the index into the list. A
    // window that sorted its rows would break that match.
    for (int i = 0; i < pList->GetSize(); ++i) {
        const CString& text = VZFieldValue(m_pStatement->GetOptional(1), pList->PeekAt(i)).AsText();
        ::SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
    }
    m_bFilled = TRUE;
}

void VZSoftComboBox::Transfer(int nDirection)
{
    HWND hwnd = GetHWND();
    // With this style the field holds the key of the chosen element, otherwise its position. For
    // keys 10, 20 and 30 the second row is stored as 20 with the style and as 1 without it.
    const BOOL bKeyed = HasStatementStyle(0x004);
    if (nDirection == VZSoftIntrfc::FieldToCtrl) {
        int nPos = -1;
        if (bKeyed) {
            VZRecArray* pList = List();
            const WORD nKeyField = m_pStatement->GetOptional(2);
            const LONG nKey = Field().AsInt32();
            // The search stops at the first match, so with duplicate keys the earliest row is
            // selected.
            for (int i = 0; i < pList->GetSize() && nPos < 0; ++i)
                if (VZFieldValue(nKeyField, pList->PeekAt(i)).AsInt32() == nKey)
                    nPos = i;
        } else {
            nPos = Field().AsInt16();
        }
        // Without a match, style 0x008 selects the first row; otherwise -1 clears the selection.
        // The field itself is not changed here.
        if (nPos < 0)
            nPos = HasStatementStyle(0x008) ? 0 : -1;
        ::SendMessage(hwnd, CB_SETCURSEL, nPos, 0);
        Post(m_nCtrlID, SD_N_CHANGED);
        return;
    }
    const SHORT nPos = static_cast<SHORT>(::SendMessage(hwnd, CB_GETCURSEL, 0, 0));
    if (!bKeyed) {
        Field().SetInt16(nPos < 0 ? -1 : nPos);
        return;
    }
    VZRecArray* pList = List();
    // The list is fetched anew while the rows were added once, so the row number is checked
    // against the present size as well as for no selection.
    if (nPos < 0 || nPos >= pList->GetSize()) {
        Field().SetInt32(-1);
        return;
    }
    Field().SetInt32(VZFieldValue(m_pStatement->GetOptional(2), pList->PeekAt(nPos)).AsInt32());
}

// ---- VZSoftBitmapButton

int VZSoftBitmapButton::IsChangeCode(WORD, UINT nCode, NMHDR*) { return nCode == BN_CLICKED ? 1 : 0; }

void VZSoftBitmapButton::Transfer(int) { VZASSERT(!"Transfer of an icon button"); }

void VZSoftBitmapButton::Init()
{
    HWND hwnd = GetHWND();
    VZASSERT(m_pSoftDlg->WinCtrlHasStyle(hwnd, BS_ICON));
    // LoadIcon gives a shared icon, which must not be destroyed, so no handle is kept for later.
    HICON hIcon = ::LoadIcon(VZSoftObj::GetInstance(), MAKEINTRESOURCE(m_pStatement->GetOptional(0)));
    ::SendMessage(hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon));
}
