// Dialogs with data exchange: a dialog object over a template of the module's resources, whose
// members move to and from the controls through DoDataExchange. Commands, notifications and
// other messages reach virtual handlers; a class overrides the ones it answers.
#pragma once

#include "mfc/object.h"
#include "win/types.h"

#include <string>

class CDialog;

// Thrown by CDataExchange::Fail; UpdateData catches it.
struct CUserException {};

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // The control that the next validation concerns; a failure puts the focus there.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
    // Ends the exchange as failed (after the caller showed why).
    [[noreturn]] void Fail();
    HWND LastCtrl() const { return lastControl_; }

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;

private:
    HWND lastControl_ = nullptr;
};

void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
// The index of the checked radio button of the group that starts at `firstId` (-1: none).
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
// A drop-down list's selected text; when loading, the entry with that text is selected.
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
// Limits an edit to `count` characters (on loading); a longer text fails on saving.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count);

class CWnd : public CObject {
public:
    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetDlgItem(int id) const;
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text) const;
    void EnableDlgItem(int id, bool enable) const;
    void SetWindowText(const std::string& text) const;
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, HWND parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally: IDOK, IDCANCEL or the value given to EndDialog; -1 when the
    // template could not be made into a dialog.
    virtual INT_PTR DoModal();
    void EndDialog(INT_PTR result);
    // Moves members to controls (false) or controls to members (true); false when a
    // validation failed.
    bool UpdateData(bool saveAndValidate = true);

    UINT m_nIDHelp = 0;

protected:
    virtual BOOL OnInitDialog();  // UpdateData(false); TRUE: focus the first control
    virtual void DoDataExchange(CDataExchange*) {}
    virtual void OnOK();          // UpdateData, then EndDialog(IDOK)
    virtual void OnCancel();      // EndDialog(IDCANCEL)
    virtual void OnHelp() {}
    // A command from a control or menu other than OK, Cancel and Help; TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Every message before the handlers above; set `handled` to answer it.
    virtual INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

    UINT templateId_;
    HWND parent_;

    friend class CPropertySheet;
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
};

// Keeps a window disabled for the life of the object (while dialogs without an owner run).
class CWindowDisabled {
public:
    explicit CWindowDisabled(HWND hwnd);
    ~CWindowDisabled();
    CWindowDisabled(const CWindowDisabled&) = delete;
    CWindowDisabled& operator=(const CWindowDisabled&) = delete;

private:
    HWND hwnd_;
};

// Shows the wait cursor for the life of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();

private:
    HCURSOR previous_;
};
