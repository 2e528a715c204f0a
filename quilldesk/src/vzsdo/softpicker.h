// The voice or fax item picker: a drop-down list of the active application's items by name,
// after up to three special entries, a read-only box with the chosen item's ID, and a button
// that makes a new item or edits the chosen one in the item's own dialogs.
#pragma once

#include "vzsdo/softgroup.h"

#include <vector>

class VZRecArray;

class VZSoftGroupVoiceFaxPicker : public VZSoftGroupCtrl {
public:
    using VZSoftGroupCtrl::VZSoftGroupCtrl;

    int IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader) override;
    void OnNotify(VZNotification* pNotification) override;
    BOOL Validate(BOOL bQuiet) override;
    void React(VZSoftDlg* pSoftDlg, VZStatement* pReaction) override;
    void Transfer(int nDirection) override;
    void Init() override;
    void Refresh() override;

    WORD GetComboCtrlID() const { return GetSubCtrlID(0); }
    WORD GetItemIdCtrlID() const { return GetSubCtrlID(1); }
    WORD GetEditBtnCtrlID() const { return GetSubCtrlID(2); }

    // The field values of the special entries.
    enum { NoItem = 0, DefaultPrompt = 5000, FirstItemID = 1, LastItemID = 3000 };

private:
    BOOL IsFax() const;
    BOOL HasNone() const;
    BOOL HasDefault() const;
    BOOL HasNew() const;
    WORD NameField() const;
    WORD IdField() const;
    // The application's item list and the order of its items by name.
    VZRecArray* List();
    void SortList();
    void FillList();
    void CheckCombo();
    int Selection();
    BOOL IsNewEntry(int s) const { return HasNew() && s == m_nSpecial - 1; }
    void SetButton(int s);
    void NewItem();
    void EditItem(int nSortedPos);

    SHORT m_nSpecial = 0;
    BOOL m_bFilled = FALSE;
    std::vector<int> m_Sorted;  // list positions in name order
};
