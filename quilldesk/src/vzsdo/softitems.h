// What the item picker and the item editor share: the fields, dialogs and messages of voice
// and fax items, and the flows that add an item to the active application or edit one, each
// committing the application record at once.
#pragma once

#include "vzsdo/fieldvalue.h"

struct VZItemKind {
    BOOL bFax;
    WORD nListType, nListField, nNameField, nIdField, nInUseField;
    WORD nNewDlg, nNewHelp, nContentDlg, nContentHelp, nEditDlg, nEditHelp;
    UINT nIdInUse, nNameInUse, nLeftAsNew;
    const char* pszNewEntry;
};

const VZItemKind& VZItemKindOf(BOOL bFax);

// Whether a name is a symbol of the program (the name check with the ID 1000).
BOOL VZItemNameIsSymbol(const VZItemKind& kind, const char* pszName);

// Runs the new-item dialog until OK passes the name and ID checks (each failure reported:
// the ID message when the name was free, else nNameMessage) or the user cancels; then adds
// the item to the list, commits the application and, when the item exists now, runs its
// content dialog. Answers the new item's ID, 0 after Cancel, -1 when the commit made none.
int VZAddItem(const VZItemKind& kind, VZFieldValue list, UINT nNameMessage);

// Edits the item at a position of the list until its new name is its old one or no symbol
// of the program; commits the application after OK. 1 after OK.
BOOL VZEditItem(const VZItemKind& kind, VZFieldValue list, int nPos);
