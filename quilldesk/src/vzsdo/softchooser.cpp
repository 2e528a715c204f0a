/*
 * Lets the user pick or type an application in a dialog and writes the choice as one record into
 * the dialog's record-set field. Init sets up the list and boxes from the statement's style bits,
 * then fills them from the controller's lists. IsChangeCode filters the window messages, and
 * OnNotify acts on notifications: it copies the selected rows into the boxes, sorts, or fetches
 * more entries. Nothing reaches the field until Validate calls Transfer, which reads the boxes and
 * not the list. The three shown flags tie these steps together: a hidden box is neither written
 * nor read.
 */
#include "vzsdo/softchooser.h"

#include "vzsdo/multiline.h"
#include "vzsdo/notification.h"
#include "vzsdo/recarray.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softdlg.h"

#include <windows.h>

#include <cstring>
#include <memory>

namespace {

enum { kName = 25256, kID = 25255, kVolume = 25281, kVolumeName = 25400, kVolumeList = 2316, kAppRecord = 22004 };

struct Column {
    WORD nField;
    const char* pszHeader;
    int nWidth;
    int nFormat;
};
// The position here is the list's column number. The loops in Init and FillList and the check in
// GetColumnField count 5 columns, so they change together with this table. FillList inserts column
// 0 as the item itself and the others as subitems.
const Column kColumns[] = {{kName, "Name", 160, LVCFMT_LEFT},
                           {kID, "ID", 44, LVCFMT_RIGHT},
                           {kVolume, "Volume ID", 70, LVCFMT_RIGHT},
                           {25259, "Locking user", 75, LVCFMT_LEFT},
                           {25257, "Description", 200, LVCFMT_LEFT}};

VZRecArray* ListOf(WORD nListType)
{
    VZFieldValue list;
    VZSoftObj::GetWinApp()->GetListValue(nListType, list);
    return list.AsRecArray();
}

// A value the server did not give (-1) is shown as an empty box, and so is an ID or volume of
// 0: offline, a program file that keeps none.
CString Shown(WORD nField, const CString& text)
{
    return text == "-1" || ((nField == kID || nField == kVolume) && text == "0") ? CString() : text;
}

} // namespace

WORD VZSoftGroupApplFileCombo::GetColumnField(int nColumn)
{
    VZASSERT(nColumn >= 0 && nColumn < 5);
    return kColumns[nColumn].nField;
}

WORD VZSoftGroupApplFileCombo::ListType() const { return m_pStatement->GetOptional(0); }

HWND VZSoftGroupApplFileCombo::List() const { return m_pSoftDlg->GetCtrlHWND(GetFileListCtrlID()); }

void VZSoftGroupApplFileCombo::Hide(int nBox, int nLabel)
{
    ::ShowWindow(m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(nBox)), SW_HIDE);
    ::ShowWindow(m_pSoftDlg->GetCtrlHWND(GetSubCtrlID(nLabel)), SW_HIDE);
}
void VZSoftGroupApplFileCombo::HideFileName()
{
    // Box and label are hidden as a pair. Once the flag is cleared GetFileNameCtrlID gives 0, and
    // ShowTexts and Transfer skip the box.
    Hide(1, 2);
    m_bFileNameShown = FALSE;
}
void VZSoftGroupApplFileCombo::HideApplID()
{
    Hide(3, 4);
    m_bIDShown = FALSE;
}
void VZSoftGroupApplFileCombo::HideVolumeID()
{
    Hide(5, 6);
    m_bVolumeShown = FALSE;
}

void VZSoftGroupApplFileCombo::Init()
{
    // A second run would insert the columns and all rows again.
    if (m_bInitialised)
        return;
    m_bInitialised = TRUE;
    const BOOL bSingle = m_pStatement->HasStyle(0x001), bSeveral = m_pStatement->HasStyle(0x002);
    HWND hList = List();
    LONG_PTR style = ::GetWindowLongPtr(hList, GWL_STYLE) | LVS_SHOWSELALWAYS;
    if (!bSeveral)
        style |= LVS_SINGLESEL;
    ::SetWindowLongPtr(hList, GWL_STYLE, style);
    ::SetWindowLongPtr(hList, GWL_EXSTYLE, ::GetWindowLongPtr(hList, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_NOPARENTNOTIFY));
    // The columns below appear only in report view, whose type bits are 0.
    VZASSERT((style & 0x0003) == LVS_REPORT);
    // ID and volume stay only for a purely single choice. Style 0x002, alone or with 0x001, keeps
    // just the file name box; with neither bit all three boxes go and only the list is left.
    if (bSeveral || !bSingle) {
        HideApplID();
        HideVolumeID();
    }
    if (!bSeveral && !bSingle)
        HideFileName();
    if (m_pStatement->HasStyle(0x004)) {
        HIMAGELIST images = ImageList_LoadBitmap(VZSoftObj::GetInstance(), MAKEINTRESOURCE(m_pStatement->GetOptional(1)), 16, 0, 0xFF00FF);
        ::SendMessage(hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    }
    for (int i = 0; i < 5; ++i) {
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = kColumns[i].nFormat;
        column.cx = kColumns[i].nWidth;
        column.pszText = const_cast<char*>(kColumns[i].pszHeader);
        // A column click reports this number, and OnNotify uses it as an index into kColumns.
        column.iSubItem = i;
        ::SendMessage(hList, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
    }
    VZRecArray* pResult = Field().AsRecArray();
    if (pResult->GetSize() > 0) {
        VZASSERT(pResult->GetSize() == 1);  // the controller preselects one application
        ShowRecord(pResult->PeekAt(0));
    }
    // The list is fetched again before FillList reads it, so the rows show the server's present
    // entries.
    VZSoftObj::GetWinApp()->RefreshList(ListType());
    FillList(0);
    FillVolumes();
    // A single choice (New, Save As) is mostly a name to type: the keys start in the file
    // name box, its text selected, rather than in the list.
    if (bSingle) {
        HWND hName = m_pSoftDlg->GetCtrlHWND(GetFileNameCtrlID());
        ::SetFocus(hName);
        ::SendMessage(hName, EM_SETSEL, 0, -1);
    }
}

// Appends the entries from nFirst on below the rows already there. With 50 rows, nFirst 50 and a
// list grown to 80, entries 50 to 79 become rows 50 to 79. The row count is taken once, before the
// loop adds to it.
void VZSoftGroupApplFileCombo::FillList(int nFirst)
{
    HWND hList = List();
    VZRecArray* pList = ListOf(ListType());
    const int nRows = static_cast<int>(::SendMessage(hList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = nFirst; i < pList->GetSize(); ++i) {
        // PeekAt makes no private copy, so showing the list does not mark its records as edited.
        VZSoftRec* pRec = pList->PeekAt(i);
        CString name = VZFieldValue(kName, pRec).AsText();
        LVITEM item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = nRows + (i - nFirst);
        item.pszText = const_cast<char*>(static_cast<const char*>(name));
        // The row keeps a bare pointer to the list's record, which CompareApplications and the
        // display request cast back. The record must therefore live as long as the row.
        item.lParam = reinterpret_cast<LPARAM>(pRec);
        if (m_pStatement->HasStyle(0x001)) {
            item.mask |= LVIF_IMAGE;
            item.iImage = 0;
        }
        ::SendMessage(hList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        // The rows carry every column's text, so the list needs no display requests.
        for (int col = 1; col < 5; ++col) {
            CString text = Shown(GetColumnField(col), VZFieldValue(GetColumnField(col), pRec).AsText());
            LVITEM sub{};
            sub.iSubItem = col;
            sub.pszText = const_cast<char*>(static_cast<const char*>(text));
            ::SendMessage(hList, LVM_SETITEMTEXT, item.iItem, reinterpret_cast<LPARAM>(&sub));
        }
    }
}

void VZSoftGroupApplFileCombo::FillVolumes()
{
    if (!m_bVolumeShown)
        return;
    HWND hBox = m_pSoftDlg->GetCtrlHWND(GetVolumeIDCtrlID());
    VZRecArray* pVolumes = ListOf(kVolumeList);
    ::SendMessage(hBox, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < pVolumes->GetSize(); ++i) {
        CString text = VZFieldValue(kVolumeName, pVolumes->PeekAt(i)).AsText();
        ::SendMessage(hBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
    }
    ::SendMessage(hBox, CB_SETCURSEL, 0, 0);
}

void VZSoftGroupApplFileCombo::ShowTexts(const char* pszName, const char* pszID, const char* pszVolume)
{
    if (m_bFileNameShown)
        ::SetWindowText(m_pSoftDlg->GetCtrlHWND(GetFileNameCtrlID()), pszName);
    if (m_bIDShown)
        ::SetWindowText(m_pSoftDlg->GetCtrlHWND(GetApplIDCtrlID()), pszID);
    if (m_bVolumeShown) {
        HWND hBox = m_pSoftDlg->GetCtrlHWND(GetVolumeIDCtrlID());
        // Finds the entry that begins with the volume text. An empty text or no match gives -1,
        // and selecting -1 clears the box.
        const LRESULT nEntry = *pszVolume ? ::SendMessage(hBox, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(pszVolume)) : -1;
        ::SendMessage(hBox, CB_SETCURSEL, nEntry, 0);
    }
}

void VZSoftGroupApplFileCombo::ShowRecord(VZSoftRec* pRec)
{
    // The temporary strings live until the whole call ends, so the pointers ShowTexts receives
    // stay valid while it runs.
    ShowTexts(VZFieldValue(kName, pRec).AsText(), Shown(kID, VZFieldValue(kID, pRec).AsText()),
              Shown(kVolume, VZFieldValue(kVolume, pRec).AsText()));
}

// Sort callback: the low word of lParamSort is the field, and a high word of 1 means ascending.
// Descending order negates the result, so equal records stay equal either way.
int CALLBACK VZSoftGroupApplFileCombo::CompareApplications(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    const WORD nField = LOWORD(lParamSort);
    const BOOL bAscending = HIWORD(lParamSort) == 1;
    auto* a = reinterpret_cast<VZSoftRec*>(lParam1);
    auto* b = reinterpret_cast<VZSoftRec*>(lParam2);
    int c;
    if (nField == kID) {
        // IDs are compared as numbers, so 9 comes before 10, and without subtraction, which could
        // overflow.
        const LONG x = VZFieldValue(nField, a).AsInt32(), y = VZFieldValue(nField, b).AsInt32();
        c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        const int r = VZCompareText(VZFieldValue(nField, a).AsText(), VZFieldValue(nField, b).AsText());
        c = r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return bAscending ? c : -c;
}

int VZSoftGroupApplFileCombo::IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader)
{
    if (nCtrlID == GetFileListCtrlID()) {
        if (nCode == SD_N_MORELIST)
            return 1;
        if (nCode == WM_NOTIFY && pHeader) {
            switch (pHeader->code) {
            case LVN_GETDISPINFO:
            case LVN_COLUMNCLICK: return 1;
            case LVN_ITEMCHANGED: {
                auto* p = reinterpret_cast<NMLISTVIEW*>(pHeader);
                if (p->uChanged != LVIF_STATE)
                    return 0;
                // Counts only a gain of selection or focus. Old state 0 and new state 3 (focused
                // and selected) gives 1; old 3 and new 0, a row losing both, gives 0.
                const BOOL bSelected = p->uOldState <= 1 && (p->uNewState & LVIS_SELECTED);
                const BOOL bFocused = !(p->uOldState & LVIS_FOCUSED) && (p->uNewState & LVIS_FOCUSED);
                return bSelected || bFocused ? 1 : 0;
            }
            case NM_DBLCLK:
                return (m_pStatement->HasStyle(0x001) || m_pStatement->HasStyle(0x002)) && Selected().size() == 1 ? 1 : 0;
            default: return 0;
            }
        }
    }
    // Apart from code 10, which goes to the base class, only focus changes of the name and ID
    // boxes count. Typing gives 0 here; Transfer reads the text later.
    if ((nCtrlID == GetSubCtrlID(1) || nCtrlID == GetSubCtrlID(3)) && nCode != 10)
        return nCode == EN_SETFOCUS || nCode == EN_KILLFOCUS ? 1 : 0;
    return VZSoftGroupCtrl::IsChangeCode(nCtrlID, nCode, pHeader);
}

std::vector<VZSoftRec*> VZSoftGroupApplFileCombo::Selected() const
{
    return SelectedRecords(List());
}

void VZSoftGroupApplFileCombo::OnNotify(VZNotification* n)
{
    if (n->GetCtrlID() != GetFileListCtrlID()) {
        const WORD nID = n->GetCtrlID();
        VZASSERT(nID == GetSubCtrlID(1) || nID == GetSubCtrlID(3) || nID == GetSubCtrlID(5));
        if (n->GetCode() == SD_N_SETFOCUS) {
            HWND hList = List();
            const int i = static_cast<int>(::SendMessage(hList, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
            if (i >= 0) {
                LVITEM item{};
                // A zero state under this mask clears the row's focus, selection, cut and drop
                // marks. IsChangeCode ignores such a loss, so the boxes keep their texts.
                item.stateMask = 0x000F;
                ::SendMessage(hList, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
            }
        }
        return;
    }
    switch (n->GetCode()) {
    case SD_N_ITEMSTATE: {
        const std::vector<VZSoftRec*> rows = Selected();
        // With no row selected neither branch runs and the boxes keep what they show. Several rows
        // give each name in quotes followed by a space, and empty ID and volume texts.
        if (rows.size() == 1) {
            ShowRecord(rows.front());
        } else if (rows.size() > 1) {
            CString names;
            for (VZSoftRec* pRec : rows)
                names += CString("\"") + VZFieldValue(kName, pRec).AsText() + "\" ";
            ShowTexts(names, "", "");
        }
        break;
    }
    case SD_N_GETDISPINFO: {
        auto* pInfo = static_cast<NMLVDISPINFO*>(n->GetData());
        auto* pRec = reinterpret_cast<VZSoftRec*>(pInfo->item.lParam);
        if (pRec && (pInfo->item.mask & LVIF_TEXT)) {
            // The list reads the text after this method has returned, so it is kept in a member; a
            // local string would be gone by then.
            m_Text = Shown(GetColumnField(pInfo->item.iSubItem), VZFieldValue(GetColumnField(pInfo->item.iSubItem), pRec).AsText());
            pInfo->item.pszText = const_cast<char*>(static_cast<const char*>(m_Text));
        }
        break;
    }
    case SD_N_COLUMNCLICK: {
        const int nColumn = static_cast<NMLISTVIEW*>(n->GetData())->iSubItem;
        // Must be worked out before m_nSortColumn changes. From the starting values a first click
        // on column 0 sorts ascending and a second descending; a click on another column starts
        // ascending again.
        m_nSortAscending = nColumn == m_nSortColumn && m_nSortAscending ? 0 : 1;
        m_nSortColumn = nColumn;
        // For field 25255 ascending this is 65536 + 25255 = 90791, which CompareApplications
        // splits back into 1 and 25255.
        const LPARAM param = (static_cast<LPARAM>(m_nSortAscending) << 16) | GetColumnField(nColumn);
        ::SendMessage(List(), LVM_SORTITEMS, param, reinterpret_cast<LPARAM>(&CompareApplications));
        break;
    }
    // Posted, not sent, so the list finishes handling the double click before the dialog acts on
    // OK.
    case SD_N_DBLCLICK: ::PostMessage(m_pSoftDlg->GetHWND(), WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); break;
    case SD_N_MORELIST:
        // The data pointer carries an index, not an address. The entries are fetched here, and
        // OnAfterNotify then adds rows from the same index.
        VZSoftObj::GetWinApp()->PumpList(ListType(), static_cast<int>(reinterpret_cast<LPARAM>(n->GetData())));
        break;
    default: VZASSERT(!"a notification the application list makes"); break;
    }
}

void VZSoftGroupApplFileCombo::OnAfterNotify(VZNotification* n)
{
    if (n->GetCtrlID() == GetFileListCtrlID() && n->GetCode() == SD_N_MORELIST)
        FillList(static_cast<int>(reinterpret_cast<LPARAM>(n->GetData())));
}

BOOL VZSoftGroupApplFileCombo::Validate(BOOL)
{
    Transfer(VZSoftIntrfc::CtrlToField);
    return TRUE;
}

void VZSoftGroupApplFileCombo::Transfer(int nDirection)
{
    // Only the way from the boxes to the field is handled; Init shows the preselected record
    // itself. With neither style bit the field is left alone.
    const BOOL bSingle = m_pStatement->HasStyle(0x001), bSeveral = m_pStatement->HasStyle(0x002);
    if (nDirection != VZSoftIntrfc::CtrlToField || (!bSingle && !bSeveral))
        return;
    CString name;
    if (m_bFileNameShown)
        name = VZSoftPlainCtrl::GetText(m_pSoftDlg->GetCtrlHWND(GetFileNameCtrlID()));
    VZFieldValue result = Field();
    VZRecArray changes(result.AsRecArray());
    // The record array deletes neither a record handed to Add nor a copy from GetAt, so these two
    // pointers own them. Both must live until SetRecArray has taken the changes.
    std::unique_ptr<VZSoftRec> pAdded;
    if (changes.GetSize() == 0) {
        pAdded.reset(VZSoftRec::CreateByID(kAppRecord, FALSE));
        changes.Add(pAdded.get());
    }
    std::unique_ptr<VZSoftRec> pCopy;
    VZSoftRec* pRec = pAdded.get();
    if (!pRec) {
        pCopy.reset(changes.GetAt(0));
        pRec = pCopy.get();
    }
    // A choice of several keeps -1 for both numbers. For a single choice a hidden box, or one
    // without a number, gives 0. Shown turns either value into an empty text.
    LONG nID = -1, nVolume = -1;
    if (bSingle) {
        HWND hDlg = m_pSoftDlg->GetHWND();
        nID = m_bIDShown ? static_cast<LONG>(::GetDlgItemInt(hDlg, GetApplIDCtrlID(), nullptr, FALSE)) : 0;
        nVolume = m_bVolumeShown ? static_cast<LONG>(::GetDlgItemInt(hDlg, GetVolumeIDCtrlID(), nullptr, FALSE)) : 0;
    }
    // After a selection of several rows this text is the quoted list from OnNotify, so a single
    // record carries all the names.
    VZFieldValue(kName, pRec).SetText(name);
    VZFieldValue(kID, pRec).SetInt32(nID);
    VZFieldValue(kVolume, pRec).SetInt32(nVolume);
    result.SetRecArray(changes);
}
