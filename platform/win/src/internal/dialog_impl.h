// What the dialog manager keeps per dialog, shared with property sheets and test hooks.
#pragma once

#include "internal/dialog_template.h"

#include "win/dialog.h"

#include <QFont>

namespace win::detail {

struct DialogState {
    QFont font;
    int baseX = 6, baseY = 13;  // dialog base units of the font, in pixels
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
};

// The state of a dialog made by the dialog manager, or null.
DialogState* FindDialog(HWND dialog);

// Makes a dialog (or a property page, with DS_CONTROL) from a parsed template.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM init);

// Gives a control the focus as the dialog manager does (a dialog's or a page's first control,
// Tab, a mnemonic, WM_NEXTDLGCTL): a single-line edit gets its whole text selected, so that
// typing replaces it; a multi-line edit keeps its caret. SetFocus from a program and a click
// select nothing.
void SetDialogFocus(HWND control);

// Runs a made dialog modally until EndDialog; returns its result.
INT_PTR RunModal(HWND dialog, HWND owner);

// The keys a property sheet takes before its pages and their controls: Ctrl+Tab and
// Ctrl+PgDn show the next page, Ctrl+Shift+Tab and Ctrl+PgUp the previous one (both round).
// True when the key, pressed on the window (a sheet, a page or a control of one), was such a
// key of a tabbed sheet.
bool SheetPageKey(HWND window, int vk, bool ctrl, bool shift, bool alt);

}  // namespace win::detail
