// The application-file combo of the application choosers: a report list of the applications
// of one server list, a file name box, an application ID box and a volume box. The choice goes
// as application records into the record-set field of the dialog's record.
#pragma once

#include "vzsdo/softgroup.h"

class VZSoftGroupApplFileCombo : public VZSoftGroupCtrl {
public:
    using VZSoftGroupCtrl::VZSoftGroupCtrl;

    int IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader) override;
    void OnNotify(VZNotification* pNotification) override;
    void OnAfterNotify(VZNotification* pNotification) override;
    // The boxes are read at OK too, so what was typed last is what OK acts on.
    BOOL Validate(BOOL bQuiet) override;
    void Transfer(int nDirection) override;
    void Init() override;

    WORD GetFileListCtrlID() const { return GetSubCtrlID(0); }
    WORD GetFileNameCtrlID() const { return m_bFileNameShown ? GetSubCtrlID(1) : 0; }
    WORD GetApplIDCtrlID() const { return m_bIDShown ? GetSubCtrlID(3) : 0; }
    WORD GetVolumeIDCtrlID() const { return m_bVolumeShown ? GetSubCtrlID(5) : 0; }
    static WORD GetColumnField(int nColumn);

    void ShowRecord(VZSoftRec* pRec);
    void ShowTexts(const char* pszName, const char* pszID, const char* pszVolume);
    void FillList(int nFirst);
    void FillVolumes();
    void HideFileName();
    void HideApplID();
    void HideVolumeID();
    static int CALLBACK CompareApplications(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

private:
    WORD ListType() const;
    HWND List() const;
    void Hide(int nBox, int nLabel);
    std::vector<VZSoftRec*> Selected() const;

    BOOL m_bInitialised = FALSE;
    BOOL m_bIDShown = TRUE;
    BOOL m_bFileNameShown = TRUE;
    BOOL m_bVolumeShown = TRUE;
    CString m_Text;
    int m_nSortColumn = 0;
    int m_nSortAscending = 0;
};
