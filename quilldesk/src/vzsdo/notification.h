// Soft notifications and the notifier of a soft window: the window messages of a soft dialog
// or property page turned into (control id, soft code, data) records that the soft dialog
// queues and pumps.
#pragma once

#include "vzcommon/VZafx.h"

#include <windows.h>

class VZSoftDlg;

// The private message that tells the application-file combo that more of its list arrived.
constexpr UINT VZ_WM_MORELIST = 11025;

class VZNotification : public VZObject {
public:
    // A code made by the system lies in 1024..1038.
    VZNotification(WORD nCtrlID, WORD nCode, void* pData = nullptr);
    // Control id only: the notifier maps the code afterwards.
    explicit VZNotification(WORD nCtrlID) : m_nCtrlID(nCtrlID) {}

    WORD GetCtrlID() const { return m_nCtrlID; }
    WORD GetCode() const { return m_nCode; }
    void* GetData() const { return m_pData; }
    void SetCode(WORD nCode, void* pData = nullptr)
    {
        m_nCode = nCode;
        m_pData = pData;
    }
    BOOL IsEqual(const VZNotification& other) const
    {
        return m_nCtrlID == other.m_nCtrlID && m_nCode == other.m_nCode && m_pData == other.m_pData;
    }

private:
    WORD m_nCtrlID;
    WORD m_nCode = 0;
    void* m_pData = nullptr;
};

// One per soft window. Messages the pump itself causes (a reaction that sets a text or moves
// the focus) are not turned into notifications: m_bInNotify holds them off.
class VZNotifier : public VZObject {
public:
    explicit VZNotifier(VZSoftDlg* pSoftDlg) : m_pSoftDlg(pSoftDlg) {}

    // Called by the window for every message after its own handling.
    void HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    BOOL Accept(UINT nCode, WORD nCtrlID, void* pData);
    void MapCode(UINT nCode, VZNotification& rNotification, void* pData);
    int Notify(UINT nCode, WORD nCtrlID, void* pData);

    VZSoftDlg* GetSoftDlg() const { return m_pSoftDlg; }
    BOOL IsActive() const { return m_bActive; }

private:
    WORD MoreListTarget() const;

    VZSoftDlg* m_pSoftDlg;
    BOOL m_bInNotify = FALSE;
    BOOL m_bActive = FALSE;
};
