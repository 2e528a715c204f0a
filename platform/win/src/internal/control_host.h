// The standard controls are Qt widgets of our own that also derive from ControlWidget:
// the control classes' window procedure hands every message to the widget, and the widget
// reports to its parent window with WM_COMMAND and WM_NOTIFY as the controls do.
#pragma once

#include "win/types.h"

#include <QString>

class QWidget;

namespace win::detail {

class ControlWidget {
public:
    virtual ~ControlWidget() = default;

    // A message for the control; leaving handled false passes it to DefWindowProc.
    virtual LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
    // The window text changed through WM_SETTEXT (already stored by DefWindowProc).
    virtual void setControlText(const QString&) {}
    // The window style changed (GWL_STYLE).
    virtual void styleChanged(DWORD) {}

    HWND hwnd() const { return hwnd_; }
    DWORD winStyle() const;
    int id() const;

protected:
    // WM_COMMAND with the code in the high word, sent to the parent.
    void command(WORD code) const;
    // WM_NOTIFY to the parent; hdr's window, id and code are filled in here.
    LRESULT notify(NMHDR& hdr, UINT code) const;
    // Window text as stored for WM_GETTEXT, kept equal to what the widget shows.
    void storeText(const QString& text) const;

private:
    friend void AttachControl(HWND hwnd, ControlWidget* control);
    HWND hwnd_ = nullptr;
};

// Registers the standard control classes once; every entry point that creates controls
// calls it.
void RegisterStandardControls();

void AttachControl(HWND hwnd, ControlWidget* control);
// The control widget of a window, or null for a window that is none.
ControlWidget* FindControl(HWND hwnd);
template <class T>
T* FindControlAs(HWND hwnd) {
    return dynamic_cast<T*>(FindControl(hwnd));
}

// UTF-8 texts of the layer and Qt's strings.
inline QString FromUtf8(LPCSTR s) { return s ? QString::fromUtf8(s) : QString(); }
// Copies text into a caller's buffer of size bytes (whole characters, ends with zero);
// returns the bytes copied.
int CopyText(const QString& text, LPSTR buffer, int size);
int CopyText(const QByteArray& utf8, LPSTR buffer, int size);

// '&' marks the mnemonic in control texts; "&&" is a plain '&'.
QString WithoutMnemonics(const QString& text);

}  // namespace win::detail
