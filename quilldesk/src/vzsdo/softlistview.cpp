/*
 * Shows an array of records as a read-only report list whose columns come from the data link
 * statement. Init makes the image lists and columns once, and each transfer from the field then
 * rebuilds the rows with one cell per linked field. Both read the columns through the same
 * accessor, so headers and cells keep the same order.
 */
#include "vzsdo/softctrl.h"

#include "vzsdo/multiline.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softdlg.h"

#include <windows.h>

namespace {

constexpr int kImageWidth = 16;
// The red and blue parts are equal, so the value is the same in RGB order and in the reversed
// order of COLORREF.
constexpr COLORREF kMask = 0xFF00FF;  // magenta
constexpr WORD kStateBitmap = 123;

HIMAGELIST LoadImages(WORD nBitmapID)
{
    // The width of one image is fixed, and the number of images follows from the width of the
    // bitmap. Pixels in the mask colour become transparent.
    return ImageList_LoadBitmap(VZSoftObj::GetInstance(), MAKEINTRESOURCE(nBitmapID), kImageWidth, 0, kMask);
}

} // namespace

// Gives the data link only after checking that it has at least one column and that its entries are
// parameter statements, so callers can read parameter 0 of each as a field ID.
VZDataLinkStatement* VZSoftListView::Columns() const
{
    auto* pLink = static_cast<VZDataLinkStatement*>(GetDataLink());
    VZASSERT(pLink != nullptr);
    const int n = pLink->GetNbStatements(VZ_BODY_LIST);
    VZASSERT(n > 0);
    for (int i = 0; i < n; ++i)
        VZASSERT(pLink->GetStatement(VZ_BODY_LIST, i)->GetType() == SD_PARAM);
    return pLink;
}

void VZSoftListView::SizeColumns(int nColumns)
{
    // This width mode fits both the header and the cell texts, so it has to run again once the
    // rows are in.
    for (int i = 0; i < nColumns; ++i)
        ::SendMessage(GetHWND(), LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE_USEHEADER);
}

void VZSoftListView::Init()
{
    // Running twice would duplicate the columns and load the image lists again.
    if (m_bColumnsMade)
        return;
    HWND hwnd = GetHWND();
    // Style 0x001 gives the rows a small icon from the bitmap named in the first optional word;
    // style 0x002 adds state images from a fixed bitmap. Transfer tests the same two bits for each
    // row.
    if (HasStatementStyle(0x001))
        ::SendMessage(hwnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(LoadImages(m_pStatement->GetOptional(0))));
    if (HasStatementStyle(0x002))
        ::SendMessage(hwnd, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(LoadImages(kStateBitmap)));
    VZDataLinkStatement* pLink = Columns();
    const int n = pLink->GetNbStatements(VZ_BODY_LIST);
    for (int i = 0; i < n; ++i) {
        // Field ids double as the string ids of the fields' names.
        CString header;
        header.LoadString(pLink->GetStatement(VZ_BODY_LIST, i)->GetParam(0));
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        // Only a starting width, replaced by the automatic one right after the insertion.
        column.cx = 150;
        column.pszText = const_cast<char*>(static_cast<const char*>(header));
        column.iSubItem = i;
        ::SendMessage(hwnd, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
        ::SendMessage(hwnd, LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE_USEHEADER);
    }
    m_bColumnsMade = TRUE;
}

void VZSoftListView::Transfer(int nDirection)
{
    if (nDirection != VZSoftIntrfc::FieldToCtrl)
        return;  // the list changes no field
    HWND hwnd = GetHWND();
    ::SendMessage(hwnd, LVM_DELETEALLITEMS, 0, 0);
    VZRecArray* pArray = Field().AsRecArray();
    VZDataLinkStatement* pLink = Columns();
    const int nColumns = pLink->GetNbStatements(VZ_BODY_LIST);
    for (int row = 0; row < pArray->GetSize(); ++row) {
        VZSoftRec* pRec = pArray->PeekAt(row);
        for (int col = 0; col < nColumns; ++col) {
            CString text = VZFieldValue(pLink->GetStatement(VZ_BODY_LIST, col)->GetParam(0), pRec).AsText();
            LVITEM item{};
            item.iItem = row;
            item.iSubItem = col;
            item.pszText = const_cast<char*>(static_cast<const char*>(text));
            item.mask = LVIF_TEXT;
            // The first column creates the row and carries its icon and state; the others can only
            // set text on a row that exists.
            if (col == 0) {
                if (HasStatementStyle(0x001)) {
                    item.mask |= LVIF_IMAGE;
                    item.iImage = 0;
                }
                if (HasStatementStyle(0x002)) {
                    item.mask |= LVIF_STATE;
                    // State images count from 1 and sit in bits 12 to 15, so index 2 becomes
                    // 0x2000, the second image. Without the mask below, the control would ignore
                    // the state.
                    item.state = INDEXTOSTATEIMAGEMASK(2);
                    item.stateMask = LVIS_STATEIMAGEMASK;
                }
                ::SendMessage(hwnd, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
            } else {
                ::SendMessage(hwnd, LVM_SETITEMTEXT, row, reinterpret_cast<LPARAM>(&item));
            }
        }
    }
    SizeColumns(nColumns);
}
