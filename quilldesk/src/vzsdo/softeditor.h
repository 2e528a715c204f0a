// The voice or fax item editor: a report list of the application's items with Add, Edit,
// Delete, Copy and Paste, each acting at once on the application record.
#pragma once

#include "vzsdo/softgroup.h"

struct VZItemKind;

class VZSoftGroupVoiceFaxEditor : public VZSoftGroupCtrl {
public:
    using VZSoftGroupCtrl::VZSoftGroupCtrl;

    int IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader) override;
    void OnNotify(VZNotification* pNotification) override;
    void Transfer(int) override {}  // the field only names the list
    void Init() override;

    WORD GetSortField(int nColumn) const;
    void FillList();
    // The list's sort callback: lParamSort is (direction << 16) | field.
    static int CALLBACK CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

private:
    const VZItemKind& Kind() const;
    HWND List() const;
    VZFieldValue Items();
    void Sort();
    void OnSelectionChanged();
    void OnButton(WORD nButtonID);
    // The records of the selected rows, in list order.
    std::vector<VZSoftRec*> Selected() const;
    int FindByID(VZRecArray& array, VZSoftRec* pRow);

    CString m_Text;
    int m_nSortColumn = 0;
    int m_nSortAscending = 1;
    BOOL m_bInitialised = FALSE;
};
