// Test hooks for dialogs: run the next modal dialog from a script instead of a person's
// hand, and record what it showed. Under QT_QPA_PLATFORM=offscreen a modal dialog with no
// script is cancelled at once (as if Esc were pressed), so nothing waits forever.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace win::test {

struct DialogControlRecord {
    int id;
    std::string className;
    std::string text;
    DWORD style;
    UINT check;  // BM_GETCHECK of buttons, 0 for others
    bool enabled;
    bool visible;
};

struct DialogRecord {
    HWND dialog;
    std::string caption;
    std::vector<DialogControlRecord> controls;  // as shown when the dialog appeared
    INT_PTR result;                             // EndDialog's result
};

// The next modal dialog (DialogBox, PropertySheet) calls the script once it is shown; the
// script sets values with the ordinary calls and the helpers below and ends the dialog,
// usually by pressing a button. Scripts queue up, one per dialog.
void ScriptNextDialog(std::function<void(HWND dialog)> script);
// The scripts no dialog has taken yet, and dropping them: a test that ends with one left
// would hand it to the next test's first dialog.
std::size_t PendingDialogScripts();
void ClearDialogScripts();
const std::vector<DialogRecord>& DialogsShown();
void ClearDialogsShown();

// The control of a dialog as a user would use it, with the notifications that follow.
void ClickDlgButton(HWND dialog, int id);           // a click on a button
void TypeDlgItemText(HWND dialog, int id, const char* text);  // replaces an edit's text by typing
void SelectDlgItem(HWND dialog, int id, int index);  // picks an entry of a list or combo box

// What the dialog shows now, control by control.
DialogRecord DescribeDialog(HWND dialog);

}  // namespace win::test
