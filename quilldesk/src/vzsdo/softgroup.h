// Group controls: several dialog items that act as one (a label with its controls, a set of
// radio buttons, an edit with its up-down arrows). The group id is no window; the SUBCTRL
// lines list the items, and their order gives each its role.
#pragma once

#include "vzsdo/softctrl.h"

#include <vector>

class VZSoftGroupCtrl : public VZSoftCtrl {
public:
    using VZSoftCtrl::VZSoftCtrl;

    // Code 10 is the group's own; every other code is left to the sub-control (2).
    int IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader) override;
    // 1125 and 1126 enable or disable every sub-control.
    void React(VZSoftDlg* pSoftDlg, VZStatement* pReaction) override;
    void Transfer(int nDirection) override;

    int GetSubCtrlCount() const;
    WORD GetSubCtrlID(int nPos) const;

protected:
    // The records of the selected rows of a report list of records, in list order.
    static std::vector<VZSoftRec*> SelectedRecords(HWND hList);
};

// Position i of the SUBCTRL lines stands for the value i.
class VZSoftGroupRadio : public VZSoftGroupCtrl {
public:
    using VZSoftGroupCtrl::VZSoftGroupCtrl;
    void Transfer(int nDirection) override;
    void Init() override;
};

// SUBCTRL 0 the up-down, 1 its buddy edit; the range from the optional words.
class VZSoftGroupEditUpDown : public VZSoftGroupCtrl {
public:
    using VZSoftGroupCtrl::VZSoftGroupCtrl;
    void Transfer(int nDirection) override;
    void Init() override;

    // The leading decimal number of a text: blanks, a sign, digits; 0 when there are none.
    static LONG LeadingNumber(const char* psz);
};
