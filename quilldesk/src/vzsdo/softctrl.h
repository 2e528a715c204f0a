// Soft controls: the object behind one control of a soft dialog while it runs. It moves its
// field's value into the window and back, says whether the content may be accepted, carries
// out the reactions aimed at it and decides which window notifications become soft ones.
#pragma once

#include "vzsdo/fieldvalue.h"

#include <windows.h>

class VZNotification;
class VZSoftDlg;
class VZStatement;

class VZSoftCtrl : public VZObject {
public:
    VZSoftCtrl(WORD nCtrlID, VZSoftDlg* pSoftDlg, VZStatement* pStatement)
        : m_pStatement(pStatement), m_pSoftDlg(pSoftDlg), m_nCtrlID(nCtrlID)
    {
    }

    // 1: make a soft notification, 0: ignore, 2 (groups only): the sub-control decides.
    // The code is a WM_COMMAND notification code, WM_NOTIFY (with the header) or 1038.
    virtual int IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader);
    virtual void OnNotify(VZNotification*) {}
    virtual void OnAfterNotify(VZNotification*) {}
    virtual BOOL Validate(BOOL) { return TRUE; }
    virtual void React(VZSoftDlg* pSoftDlg, VZStatement* pReaction);
    virtual void Transfer(int nDirection);
    virtual void Init() {}
    virtual void Refresh() {}

    WORD GetFieldID();
    BOOL HasField() { return GetFieldID() != 0; }
    // Window into field for the control a notification came from (or its group's field).
    void UpdateField();
    WORD GetCtrlID() const { return m_nCtrlID; }
    VZStatement* GetStatement() const { return m_pStatement; }
    VZSoftDlg* GetSoftDlg() const { return m_pSoftDlg; }

protected:
    VZFieldValue Field();
    // Posts (control id, code) to the dialog's queue.
    void Post(WORD nCtrlID, WORD nCode);
    // Style bit of the control's statement, as the definitions test it.
    BOOL HasStatementStyle(WORD wBit) const;

    VZStatement* m_pStatement;
    VZSoftDlg* m_pSoftDlg;
    WORD m_nCtrlID;
    WORD m_nFieldID = 0;
};

// An edit or check box without a kind of its own, or the dialog itself.
class VZSoftPlainCtrl : public VZSoftCtrl {
public:
    using VZSoftCtrl::VZSoftCtrl;

    int IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader) override;
    BOOL Validate(BOOL bQuiet) override;
    void React(VZSoftDlg* pSoftDlg, VZStatement* pReaction) override;
    void Transfer(int nDirection) override;

    HWND GetHWND() const;
    VZStatement* GetDataLink() const;
    BOOL IsWindowClass(const char* pszClass) const;
    // 0 when the window's class name (at most 99 characters) is the text, case ignored.
    static int CompareClassName(HWND hwnd, const char* pszClass);
    static CString GetText(HWND hwnd);

protected:
    // The edit's text into the field: empty stays empty, a text that does not parse too.
    void StoreEditText();
};

class VZSoftEdit : public VZSoftPlainCtrl {
public:
    using VZSoftPlainCtrl::VZSoftPlainCtrl;
    void Transfer(int nDirection) override;
    void Init() override;
};

// A drop-down list filled once from a list of the application controller.
class VZSoftComboBox : public VZSoftPlainCtrl {
public:
    using VZSoftPlainCtrl::VZSoftPlainCtrl;
    int IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader) override;
    void Transfer(int nDirection) override;
    void Init() override;

private:
    class VZRecArray* List();

    BOOL m_bFilled = FALSE;
};

// A push button that shows an icon; it has no field.
class VZSoftBitmapButton : public VZSoftPlainCtrl {
public:
    using VZSoftPlainCtrl::VZSoftPlainCtrl;
    int IsChangeCode(WORD nCtrlID, UINT nCode, NMHDR* pHeader) override;
    void Transfer(int nDirection) override;
    void Init() override;
};

// A report list of a record-set field: one row per element, one column per PARAM. It
// changes nothing and raises nothing of its own.
class VZSoftListView : public VZSoftPlainCtrl {
public:
    using VZSoftPlainCtrl::VZSoftPlainCtrl;
    int IsChangeCode(WORD, UINT, NMHDR*) override { return 0; }
    void Transfer(int nDirection) override;
    void Init() override;

private:
    class VZDataLinkStatement* Columns() const;
    void SizeColumns(int nColumns);

    BOOL m_bColumnsMade = FALSE;
};
