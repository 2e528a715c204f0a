// The designer's commands as data: one row per command id with its menu text, keys,
// tool-bar picture, hint, the frame's handler and the rule that enables it. The menu bar,
// the keys and the hints live in the resources ("MAINMENU", "KEYS", the string table);
// the rows say what those must hold, and the command state and the response table read
// the rules and handlers from here.
#pragma once

#include "vzui/commandids.h"

#include <windows.h>

#include <cstddef>

// When a tracked command is enabled (the command state's rules); checked marks come with
// Palette and Full screen only.
enum class CommandRule : unsigned char {
    Untracked,     // not in the command state; the menu leaves it as it is
    App,           // an application is active
    Palette,       // always; checked while the block palette is shown
    FullScreen,    // always; checked in full-screen mode
    Imports,       // the application imports at least one application
    Export,        // complete and not exported
    UndoExport,    // exported
    BlockOrNote,   // Cut, Copy: selection kind 1 or 2
    AnySelection,  // Delete: kind 1, 2 or 3
    Paste,         // an application, and blocks on the clipboard or a note being edited
    OneBlock,      // kind 1, count 1
    Line,          // kind 3
    Notes,         // kind 2
    OneNote,       // kind 2, count 1
};

// Who carries a command out, and so whether this build can run it.
enum class CommandOwner : unsigned char {
    Frame,       // the frame's own handler works now
    MdiClient,   // the MDI client window answers (Tile, Cascade, Reset Windows)
    Controller,  // the frame hands it to the application controller: available once one exists
    NoAction,    // the debugger's: answered with no action; grayed, its keys issue nothing
};

struct CommandKey {
    WORD vk;         // 0: no key
    BYTE ctrl;       // Ctrl held
    BYTE character;  // 1: vk is the character the key types (an ASCII entry), on any layout
};

struct CommandRow {
    UINT id;
    const char* text;     // the item text of "MAINMENU" exactly, null when no item shows it
    CommandKey keys[2];   // entries of "KEYS"
    int toolBarImage;     // the button's picture in bitmap 1001, -1 without a button
    const char* hint;     // the string-table entry of the id, null when it has none
    const char* handler;  // the member of UIMDIFrame that answers it; null: the MDI client
    CommandRule rule;
    CommandOwner owner;
};

const CommandRow* CommandRows();
std::size_t CommandRowCount();
// The row of an id; the output items 4096-4125 and the recent files 4211-4220 share the
// row of their range's first id. Null for an id the frame does not answer.
const CommandRow* FindCommandRow(UINT id);

// Whether this build runs the command now: the debugger's never, the controller's only
// once a controller exists, ids without a row never.
bool IsCommandAvailable(UINT id);
// Replaces that rule (null: back to the rows' owners); the command views' tests use it to
// see every command's state through the views.
using CommandAvailability = bool (*)(UINT id);
void SetCommandAvailability(CommandAvailability rule);

// The menu bar's popups by identity (the popup handle), whatever the position the system
// gives it (a maximised page window puts its system menu first): the hint string of a
// popup of the bar, 0 for any other menu (nested popups show no hint).
UINT PopupHintId(HMENU bar, HMENU popup);
// A popup of a menu found by its item text ("&Hide/Show Outputs"), or null.
HMENU FindPopupByText(HMENU menu, const char* text);
