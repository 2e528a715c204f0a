// A soft dialog: one dialog definition bound to one soft record and shown in one window (a
// modal dialog of its own or a page of a property sheet). It makes the soft controls of the
// window on first use, shows the record's fields in them, takes the user's changes back into
// the record through its notification queue, and validates, commits or discards at the end.
#pragma once

#include "vzsdo/softrec.h"

#include <vector>

class TWindow;
class VZNotification;
class VZSoftCtrl;
class VZSoftDlgDef;
class VZStatement;

// The base of soft dialogs: the two directions of a transfer.
class VZSoftIntrfc : public VZSoftObj {
public:
    enum { FieldToCtrl = 1, CtrlToField = 2 };
};

class VZSoftDlg : public VZSoftIntrfc {
public:
    // Loads the definition; no window yet.
    VZSoftDlg(WORD nDlgID, VZSoftRec* pSoftRec, WORD nHelpID);
    ~VZSoftDlg() override;

    // The definition id, which also addresses the dialog itself in NOTIF and REACTION.
    WORD GetID() const;
    WORD GetTemplateID() const;
    WORD GetHelpID() const { return m_nHelpID; }
    VZSoftRec* GetSoftRec() const { return m_pSoftRec; }
    VZSoftDlgDef* GetDef() const { return m_pSoftDlgDef; }
    TWindow* GetWindow() const { return m_pDialog; }

    // Runs the dialog modally (mode 1) and answers IDOK or IDCANCEL.
    int Execute(int nMode);
    // Makes a property page the window; the sheet owns it.
    void SetPage(TWindow* pPage);
    // OK or Cancel; 0 keeps the window open.
    int CloseDialog(int nButton);

    VZSoftCtrl* GetCtrl(WORD nCtrlID);
    VZSoftCtrl* GetGroupCtrl(WORD nCtrlID);
    VZStatement* GetDataLink(WORD nCtrlID) const;
    WORD GetCtrlFieldID(WORD nCtrlID) const;
    // A 16-bit value (type 1) kept in an element of a record-set field, addressed by the two
    // PARAM lines of the control's DATALINK.
    void GetLinkedValue(WORD nCtrlID, WORD nType, SHORT& rValue);
    void SetLinkedValue(WORD nCtrlID, WORD nType, SHORT nValue);

    HWND GetHWND() const;
    HWND GetCtrlHWND(WORD nCtrlID) const;
    BOOL WinCtrlHasStyle(WORD nCtrlID, DWORD dwStyle) const;
    BOOL WinCtrlHasStyle(HWND hwnd, DWORD dwStyle) const;

    void InitControls();
    void RefreshControls();
    // FieldToCtrl only: shows every DATALINK field; answers the number of DATALINKs.
    int TransferData(int nDirection);
    BOOL ValidateControls(BOOL bQuiet);
    void ShowHelp();

    // The notification queue (see softdlg_notify.cpp).
    void PostNotification(VZNotification* pNotification);
    void ProcessNotifications();
    void React(VZNotification* pNotification);
    BOOL IsInitDone() const { return m_bInitDone; }
    // Nothing pending and nothing held (true after every outermost pump).
    BOOL IsQueueEmpty() const;

private:
    // Every control of the first SOFTCONTROL section, in order.
    template <class Fn>
    void ForEachSoftControl(Fn fn);
    // The control of every DATALINK of the first DLGDATALINK section, in order; fn answers
    // false to stop.
    template <class Fn>
    void ForEachDataLinkCtrl(Fn fn);
    VZSoftCtrl* CreateCtrl(WORD nCtrlID, VZStatement* pStatement);
    int LinkedPosition(WORD nCtrlID, VZStatement*& rpLast);
    WORD LinkedArrayField(WORD nCtrlID) const;
    void ReleaseNotifications();

    VZSoftDlgDef* m_pSoftDlgDef;
    VZSoftRec* m_pSoftRec;
    WORD m_nHelpID;
    VZMapWordToOb* m_pCtrlMap = nullptr;
    VZObQueue m_Queue;
    VZObArray m_NotifArray;
    std::vector<VZNotification*> m_Handling;  // being handled by a pump further out
    BOOL m_bInitDone = FALSE;
    BOOL m_bFieldsTransferred = FALSE;
    TWindow* m_pDialog = nullptr;
    BOOL m_bWindowNotOwned = FALSE;
};
