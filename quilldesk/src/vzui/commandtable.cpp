// The rows of the command table and the lookups over them.
#include "vzui/commandtable.h"

#include "vzui/vzcontroller.h"

#include <cstring>
#include <iterator>

namespace {

using R = CommandRule;
using O = CommandOwner;
// Fills an unused key slot. Each row has two slots; a row with a single key puts it first and this
// second, and a row without keys holds it twice. Zero is no virtual-key code, so it does not stand
// for a real key.
constexpr CommandKey None{0, 0, 0};
// Works for capital letters and digits, whose virtual-key codes equal their character codes:
// Ctrl('N') gives {78, 1, 0}, and 78 is the N key. A small letter would name another key, since
// 'n' is 110, which is VK_DECIMAL on the numeric keypad.
constexpr CommandKey Ctrl(char c) { return CommandKey{static_cast<WORD>(c), 1, 0}; }
// Takes the virtual-key code as it is, and the ctrl flag becomes 0 or 1 in the second member. The
// flag is part of the key's identity: Key(VK_PRIOR) is {33, 0, 0} and belongs to Page Up, while
// Key(VK_PRIOR, true) is {33, 1, 0} and belongs to Zoom Normal. VK_ADD and VK_SUBTRACT name only
// the numeric keypad's keys, so the zoom rows add a typed character in their second slot.
constexpr CommandKey Key(WORD vk, bool ctrl = false) { return CommandKey{vk, static_cast<BYTE>(ctrl), 0}; }
// The key that types the character: the main keyboard's "+" is Shift and "=" on one layout
// and a key of its own on another.
constexpr CommandKey Typed(char c) { return CommandKey{static_cast<WORD>(c), 0, 1}; }

// Menu order first (File, Edit, View, Options, Define, Window, Help), then the commands
// that only keys issue, then those that nothing in the program issues.
constexpr CommandRow kRows[] = {
    // File
    {CM_FILENEW, "&New...\tCtrl+N", {Ctrl('N'), None}, 0, "Create a new application.", "CmFileNew", R::Untracked, O::Controller},
    {CM_FILEOPEN, "&Open...\tCtrl+O", {Ctrl('O'), None}, 1, "Open an existing application.", "CmFileOpen", R::Untracked, O::Controller},
    {CM_FILECLOSE, "&Close", {None, None}, -1, "Close the current application.", "CmFileClose", R::App, O::Frame},
    {CM_FILESAVE, "&Save\tCtrl+S", {Ctrl('S'), None}, 2, "Save the current application.", "CmFileSave", R::App, O::Controller},
    {CM_FILESAVEAS, "Save &As...", {None, None}, -1, "Save the current application under a new name.", "CmFileSaveAs", R::App, O::Controller},
    {CM_FILEIMPORT, "&Import...", {None, None}, -1, "Bring in an exported application.", "CmFileImport", R::App, O::Controller},
    {CM_FILEREMOVEIMPORT, "&Remove Import...", {None, None}, -1, "Remove a previously imported application.", "CmFileRemoveImport", R::Imports, O::Controller},
    {CM_FILEEXPORT, "&Export", {None, None}, -1, "Export the current application.", "CmFileExport", R::Export, O::Controller},
    {CM_FILEUNDOEXPORT, "&Undo Export", {None, None}, -1, "Stop the current application from being exported.", "CmFileUndoExport", R::UndoExport, O::Controller},
    {CM_FILEDELETE, "&Delete...", {None, None}, -1, "Delete an application.", "CmFileDelete", R::Untracked, O::Controller},
    {CM_FILELOCKS, "&Locks...", {None, None}, -1, "Display a list of file locks.", "CmFileLocks", R::Untracked, O::Controller},
    {CM_FILEPROPERTIES, "&Properties...", {None, None}, -1, "Display the properties of the current application.", "CmFileProperties", R::App, O::Controller},
    {CM_PRINTSETUP, "Prin&t Setup...", {None, None}, -1, "Select and setup a printer.", "CmPrintSetup", R::App, O::Frame},
    {CM_PRINTFLOW, "Print &Flow...\tCtrl+P", {Ctrl('P'), None}, 3, "Print application flow.", "CmPrintFlow", R::App, O::Frame},
    {CM_PRINTBLOCKDETAILS, "Print &Block Details...", {None, None}, -1, "Print block report.", "CmPrintBlockDetails", R::App, O::Controller},
    {CM_PRINTITEMS, "Print &Voice/Fax Items...", {None, None}, -1, "Print script of voice/fax items.", "CmPrintItems", R::App, O::Controller},
    {CM_RECENTFILE0, nullptr, {None, None}, -1, nullptr, "CmRecentFile", R::Untracked, O::Controller},
    {CM_FILEEXIT, "E&xit", {None, None}, -1, "Close Quillmaker.", "CmExit", R::Untracked, O::Frame},
    // Edit
    {CM_EDITCUT, "Cu&t\tCtrl+X", {Ctrl('X'), None}, 7, "Remove the selected program elements and place in clipboard.", "CmEditCut", R::BlockOrNote, O::Frame},
    {CM_EDITCOPY, "&Copy\tCtrl+C", {Ctrl('C'), None}, 8, "Copy the selected program elements to the clipboard.", "CmEditCopy", R::BlockOrNote, O::Frame},
    {CM_EDITPASTE, "&Paste\tCtrl+V", {Ctrl('V'), None}, 9, "Paste the clipboard contents to the current program.", "CmEditPaste", R::Paste, O::Frame},
    {CM_EDITDELETE, "&Delete\tDel", {Key(VK_DELETE), None}, 10, "Delete the currently selected program elements.", "CmEditDelete", R::AnySelection, O::Frame},
    {CM_EDITRENAME, "&Rename", {None, None}, -1, "Rename the selected block.", "CmEditRename", R::OneBlock, O::Frame},
    {CM_OUTPUT0, "(No block selected)", {None, None}, -1, "Show the output if checked, hide if unchecked.", "CmToggleOutput", R::Untracked, O::Frame},
    {CM_BLOCKPROPERTIES, "&Block Properties...", {None, None}, 11, "Display the property sheet of the selected block.", "CmBlockProperties", R::OneBlock, O::Frame},
    {CM_REROUTELINE, "Reroute &Line\tCtrl+R", {Ctrl('R'), None}, -1, "Return the selected line to its default routing.", "CmRerouteLine", R::Line, O::Frame},
    {CM_STUBRESTORELINE, "&Stub/Restore Line\tCtrl+L", {Ctrl('L'), None}, 12, "Replace a line with a label or redraw a full line from a label.", "CmStubRestoreLine", R::Line, O::Frame},
    {CM_CREATETEXTNOTE, "Create Text &Note\tCtrl+T", {Ctrl('T'), None}, 13, "Create a new Text Note.", "CmCreateTextNote", R::App, O::Frame},
    {CM_CHANGETEXTNOTEFONT, "Change Text Note &Font...", {None, None}, -1, "Change the font of all selected Text Notes.", "CmChangeTextNoteFont", R::Notes, O::Frame},
    {CM_EDITTEXTNOTE, "&Edit Text Note\tCtrl+E", {Ctrl('E'), None}, -1, "Edit a Text Note.", "CmEditTextNote", R::OneNote, O::Frame},
    // View
    {CM_VIEWPALETTE, "&Palette", {None, None}, -1, "Show palette window if checked, hide if not checked.", "CmViewPalette", R::Palette, O::Frame},
    {CM_VIEWTOOLBAR, "&Tool Bar", {None, None}, -1, "Show Tool Bar if checked, hide if not checked.", "CmViewToolBar", R::Untracked, O::Frame},
    {CM_PAGEGRID, "Page &Grid", {None, None}, -1, "Display page grid lines if checked, hide if not checked.", "CmPageGrid", R::Untracked, O::Frame},
    {CM_FULLSCREEN, "F&ull screen", {None, None}, -1, "FullScreen mode on if checked, off if unchecked.", "CmFullScreen", R::FullScreen, O::Frame},
    {CM_ZOOMIN, "Zoom &In\t+", {Key(VK_ADD), Typed('+')}, 4, "Zoom in (make objects larger).", "CmZoomIn", R::App, O::Frame},
    {CM_ZOOMOUT, "Zoom &Out\t-", {Key(VK_SUBTRACT), Typed('-')}, 5, "Zoom out (make objects smaller).", "CmZoomOut", R::App, O::Frame},
    {CM_ZOOMNORMAL, "&Zoom Normal\tCtrl+PgUp", {Key(VK_PRIOR, true), None}, 6, "Return to normal viewing mode.", "CmZoomNormal", R::App, O::Frame},
    {CM_SETZOOM, "&Set Zoom...", {None, None}, -1, "Change view scale.", "CmSetZoom", R::App, O::Frame},
    {CM_PAGEUP, "Pag&e Up\tPgUp", {Key(VK_PRIOR), Key(VK_UP, true)}, -1, "Move a page up.", "CmPageUp", R::App, O::Frame},
    {CM_PAGEDOWN, "Page &Down\tPgDn", {Key(VK_NEXT), Key(VK_DOWN, true)}, -1, "Move a page down.", "CmPageDown", R::App, O::Frame},
    {CM_PAGELEFT, "Page &Left\tCtrl+LeftArrow", {Key(VK_LEFT, true), None}, -1, "Move a page left.", "CmPageLeft", R::App, O::Frame},
    {CM_PAGERIGHT, "Page &Right\tCtrl+RightArrow", {Key(VK_RIGHT, true), None}, -1, "Move a page right.", "CmPageRight", R::App, O::Frame},
    // Options
    {CM_CONFIRMPASTEDELETE, "&Confirm Paste/Delete", {None, None}, -1, "Require confirmation of paste/delete actions if checked, no confirmation if unchecked.", "CmConfirmPasteDelete", R::Untracked, O::Frame},
    {CM_PRINTFRAME, "Print &Frame", {None, None}, -1, "Display a border when printing flow if checked, no border if unchecked.", "CmPrintFrame", R::Untracked, O::Frame},
    {CM_AUTONAME, "&Auto Name Powerblocks", {None, None}, -1, "If checked, will automatically assign names to new blocks placed onto the canvas.", "CmAutoName", R::Untracked, O::Frame},
    {CM_DIAGNONE, "None", {None, None}, -1, "If checked, program diagnostics will be turned off.", "CmDiagLevel", R::Untracked, O::Frame},
    {CM_DIAGLOW, "Low", {None, None}, -1, "If checked, program diagnostic level will be set to low.", "CmDiagLevel", R::Untracked, O::Frame},
    {CM_DIAGMEDIUM, "Medium", {None, None}, -1, "If checked, program diagnostic level will be set to medium.", "CmDiagLevel", R::Untracked, O::Frame},
    {CM_DIAGHIGH, "High", {None, None}, -1, "If checked, program diagnostic level will be set to high.", "CmDiagLevel", R::Untracked, O::Frame},
    {CM_LOGLOW, "Low", {None, None}, -1, "If checked, logging level will be set to low.", "CmLogLevel", R::Untracked, O::Frame},
    {CM_LOGMEDIUM, "Medium", {None, None}, -1, "If checked, logging level will be set to medium.", "CmLogLevel", R::Untracked, O::Frame},
    {CM_LOGHIGH, "High", {None, None}, -1, "If checked, logging level will be set to high.", "CmLogLevel", R::Untracked, O::Frame},
    {CM_DEFAULTTEXTNOTEFONT, "Set Default &Text Note Font...", {None, None}, -1, "Change the font for all new Text Notes.", "CmDefaultTextNoteFont", R::Untracked, O::Frame},
    {CM_AUTOSAVEOPTIONS, "Auto &Save Options...", {None, None}, -1, "Turn On/Off Application Auto Save.", "CmAutoSaveOptions", R::Untracked, O::Controller},
    // Define
    {CM_VOICEITEMS, "&Voice Items...", {None, None}, -1, "Create, edit, or delete voice items.", "CmVoiceItems", R::App, O::Controller},
    {CM_FAXITEMS, "&Fax Items...", {None, None}, -1, "Create, edit, or delete fax items.", "CmFaxItems", R::App, O::Controller},
    // Window
    {CM_WINDOWTILE, "&Tile", {None, None}, -1, "Tile windows on the desktop.", nullptr, R::Untracked, O::MdiClient},
    {CM_WINDOWCASCADE, "&Cascade", {None, None}, -1, "Cascade windows on the desktop.", nullptr, R::Untracked, O::MdiClient},
    {CM_WINDOWRESET, nullptr, {None, None}, -1, nullptr, nullptr, R::Untracked, O::MdiClient},
    // Help
    {CM_HELPTOPICS, "&Help Topics\tF1", {Key(VK_F1), None}, 14, "Display the contents of Quillmaker help.", "CmHelpTopics", R::Untracked, O::Frame},
    {CM_HELPOVERVIEW, "Help on &Quillmaker", {None, None}, -1, "Display Quillmaker overview", "CmHelpOverview", R::Untracked, O::Frame},
    {CM_USINGHELP, "&Using Help...", {None, None}, -1, "Show how to use on-line help.", "CmUsingHelp", R::Untracked, O::Frame},
    {CM_TUTORIAL, "&Tutorial...", {None, None}, -1, "Start the online Quillmaker Tutorial", "CmTutorial", R::Untracked, O::Frame},
    {CM_ONLINEDOCUMENTATION, "Online Tessavone &Documentation...", {None, None}, -1, "Open the online reference guide", "CmOnlineDocumentation", R::Untracked, O::Frame},
    {CM_ABOUT, "&About Quillmaker...", {None, None}, -1, "Display version and copyright information about Quillmaker.", "CmAbout", R::Untracked, O::Frame},
    // Keys only
    {CM_ESCAPE, nullptr, {Key(VK_ESCAPE), None}, -1, nullptr, "CmEscape", R::Untracked, O::Frame},
    {CM_LINEUP, nullptr, {Key(VK_UP), None}, -1, nullptr, "CmLineUp", R::App, O::Frame},
    {CM_LINEDOWN, nullptr, {Key(VK_DOWN), None}, -1, nullptr, "CmLineDown", R::App, O::Frame},
    {CM_LINELEFT, nullptr, {Key(VK_LEFT), None}, -1, nullptr, "CmLineLeft", R::App, O::Frame},
    {CM_LINERIGHT, nullptr, {Key(VK_RIGHT), None}, -1, nullptr, "CmLineRight", R::App, O::Frame},
    {CM_SCROLLHOME, nullptr, {Key(VK_HOME), None}, -1, nullptr, "CmScrollHome", R::App, O::Frame},
    {CM_SCROLLTOP, nullptr, {Key(VK_HOME, true), None}, -1, nullptr, "CmScrollTop", R::App, O::Frame},
    // Answered, issued by nothing
    {CM_NEWSUPERBLOCK, nullptr, {None, None}, -1, nullptr, "CmNewSuperBlock", R::Untracked, O::Frame},
    {CM_OLDPOWERBLOCKS, nullptr, {None, None}, -1, nullptr, "CmOldPowerBlocks", R::Untracked, O::Frame},
    {CM_SMARTROUTING, nullptr, {None, None}, -1, nullptr, "CmSmartRouting", R::Untracked, O::Frame},
    {CM_VIEWSTATUSLINE, nullptr, {None, None}, -1, nullptr, "CmViewStatusLine", R::Untracked, O::Frame},
    {CM_LABELSTUBGOTOS, nullptr, {None, None}, -1, nullptr, "CmLabelStubGotos", R::Untracked, O::Frame},
    {CM_SNAPTOGRID, nullptr, {None, None}, -1, nullptr, "CmSnapToGrid", R::Untracked, O::Frame},
    {CM_OLDVARIABLETYPES, nullptr, {None, None}, -1, nullptr, "CmOldVariableTypes", R::Untracked, O::Frame},
    {CM_POWERBLOCKFONT, nullptr, {None, None}, -1, nullptr, "CmPowerBlockFont", R::Untracked, O::Frame},
    {CM_PALETTEFONT, nullptr, {None, None}, -1, nullptr, "CmPaletteFont", R::Untracked, O::Frame},
    {CM_REROUTEALLLINES, nullptr, {None, None}, -1, nullptr, "CmRerouteAllLines", R::Untracked, O::Frame},
    {CM_DEFINESTRUCTURES, nullptr, {None, None}, -1, nullptr, "CmDefineStructures", R::Untracked, O::Frame},
    {CM_DEFINEDLLFUNCTIONS, nullptr, {None, None}, -1, nullptr, "CmDefineDllFunctions", R::Untracked, O::Frame},
    {CM_CUSTOMPOWERBLOCK, nullptr, {None, None}, -1, nullptr, "CmCustomPowerBlock", R::Untracked, O::Frame},
    {CM_DEFINESUPERBLOCKS, nullptr, {None, None}, -1, nullptr, "CmDefineSuperBlocks", R::Untracked, O::Frame},
    {CM_DEFINEVERIFICATIONBLOCKS, nullptr, {None, None}, -1, nullptr, "CmDefineVerificationBlocks", R::Untracked, O::Frame},
    {CM_VIEWSUPERBLOCKS, nullptr, {None, None}, -1, nullptr, "CmViewSuperBlocks", R::Untracked, O::Frame},
    {CM_VIEWVERIFICATIONBLOCKS, nullptr, {None, None}, -1, nullptr, "CmViewVerificationBlocks", R::Untracked, O::Frame},
    {CM_CONFIGUREBLOCK, nullptr, {None, None}, -1, nullptr, "CmConfigureBlock", R::Untracked, O::Frame},
    {CM_SUPERBLOCKCOMMENT, nullptr, {None, None}, -1, nullptr, "CmSuperBlockComment", R::Untracked, O::Frame},
    {CM_PROGRAMCOMMENT, nullptr, {None, None}, -1, nullptr, "CmProgramComment", R::Untracked, O::Frame},
    {CM_PRINTSUPERBLOCKS, nullptr, {None, None}, -1, nullptr, "CmPrintSuperBlocks", R::Untracked, O::Frame},
    {CM_FINDBLOCK, nullptr, {None, None}, -1, nullptr, "CmFindBlock", R::Untracked, O::Frame},
    {CM_BUILD, nullptr, {None, None}, -1, "Build program in current window.", "CmBuild", R::Untracked, O::Frame},
    {CM_BUILDLIBRARY, nullptr, {None, None}, -1, nullptr, "CmBuildLibrary", R::Untracked, O::Frame},
    {CM_RUNPROGRAM, nullptr, {None, None}, -1, nullptr, "CmRunProgram", R::Untracked, O::Frame},
    {CM_DEBUGFIRST, nullptr, {None, None}, -1, "Debug A Running Quilpref Program.", "CmDebugAttach", R::Untracked, O::NoAction},
    {CM_TOGGLEBREAKPOINT, nullptr, {None, None}, -1, nullptr, "CmToggleBreakpoint", R::Untracked, O::NoAction},
    {CM_COMMAND4194, nullptr, {None, None}, -1, nullptr, "CmCommand4194", R::Untracked, O::NoAction},
};

} // namespace

// Points at the first row of a contiguous array that lasts as long as the program, so callers may
// keep pointers to rows and their texts. Walk it together with CommandRowCount, as no end marker
// follows the last row. Several texts may be null: the recent-file row has neither caption nor
// hint, and the Window rows have no "Cm" name.
const CommandRow* CommandRows() { return kRows; }
// Taken from the array itself, so a new row is counted without a change here.
std::size_t CommandRowCount() { return std::size(kRows); }

// Looks an id up in two steps: ids inside a numbered range are first folded onto the range's first
// id, then the table is searched from the top. The row returned may therefore carry a different id
// from the one asked for: CM_RECENTFILELAST yields the row of CM_RECENTFILE0. A caller that needs
// to know which member of the range was meant must keep its own id. An id without a row gives
// null.
const CommandRow* FindCommandRow(UINT id)
{
    // The lower bounds are exclusive because the first id already has its row; the upper bounds
    // are inclusive, so CM_HIDEALLOUTPUTS shares the row of CM_OUTPUT0. CM_TOGGLEBREAKPOINT is
    // excepted from the debug range because it has a row of its own, which folding would make
    // unreachable. Without this step the other members of a range would find no row, unless one
    // were added for each.
    if (id > CM_OUTPUT0 && id <= CM_HIDEALLOUTPUTS)
        id = CM_OUTPUT0;
    else if (id > CM_RECENTFILE0 && id <= CM_RECENTFILELAST)
        id = CM_RECENTFILE0;
    else if (id > CM_DEBUGFIRST && id <= CM_DEBUGLAST && id != CM_TOGGLEBREAKPOINT)
        id = CM_DEBUGFIRST;
    // The first match wins, so an id must stand in the table only once; a second row with the same
    // id would not be found. The "Cm" names are no substitute as a key: "CmDiagLevel" stands in
    // four rows and "CmLogLevel" in three. The loop variable is a reference, so the address
    // returned is that of the table's own row and not of a copy that ends with the loop.
    for (const CommandRow& row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

namespace {
// One rule for the whole program; null means that IsCommandAvailable decides by the owner of the
// row.
CommandAvailability g_availability = nullptr;
} // namespace

// The new rule replaces the decision by owner and is not combined with it; passing null brings
// that decision back. Only the rule is stored: no menu or button is refreshed here, and the change
// shows at the next call of IsCommandAvailable.
void SetCommandAvailability(CommandAvailability rule) { g_availability = rule; }

// Tells whether there is something to carry the command out, judged by the owner in its row. The
// row's rule is not looked at: CM_EDITPASTE belongs to the frame and gets true here, whatever its
// R::Paste condition would say. Callers that care about the selection or the clipboard must test
// that separately.
bool IsCommandAvailable(UINT id)
{
    // An installed rule has the last word. It receives the id exactly as asked, before any
    // folding, and also ids that have no row in the table.
    if (g_availability)
        return g_availability(id);
    const CommandRow* row = FindCommandRow(id);
    if (!row)
        return false;
    // The switch has no default label, so a compiler can warn when an owner is added to the
    // enumeration but not handled here. Until it is handled, the return after the switch makes
    // that owner's commands unavailable.
    switch (row->owner) {
    case CommandOwner::Frame:
    case CommandOwner::MdiClient:
        return true;
    case CommandOwner::Controller:
        // The null test comes first and && stops there, so CarriesOut is not called without a
        // controller; CM_FILESAVE, for one, is then unavailable. CarriesOut gets the id that was
        // asked for and not row->id, so the controller can tell one recent file from another
        // although they share a row.
        return VZController::Get() != nullptr && VZController::Get()->CarriesOut(id);
    // These commands do have a row, so FindCommandRow still supplies their data, such as the hint
    // text of CM_DEBUGFIRST. The answer here is the same as for an unknown id.
    case CommandOwner::NoAction:
        return false;
    }
    return false;
}

namespace {

// Pairs a popup's caption with its hint number. A popup that opens from a menu bar is not chosen
// by a command id as an ordinary item is, so it cannot be found through the command rows and is
// recognised by its caption.
struct PopupHint {
    const char* text;
    UINT hint;
};
// The captions carry their ampersands because GetMenuString returns them that way: "&File" matches
// and "File" does not. A caption changed in the menu bar must be changed here too, or that popup
// loses its hint.
constexpr PopupHint kPopupHints[] = {
    {"&File", IDS_HINT_FILEMENU},       {"&Edit", IDS_HINT_EDITMENU},     {"&View", IDS_HINT_VIEWMENU},
    {"&Options", IDS_HINT_OPTIONSMENU}, {"&Define", IDS_HINT_DEFINEMENU}, {"&Window", IDS_HINT_WINDOWMENU},
    {"&Help", IDS_HINT_HELPMENU},
};

} // namespace

// Goes from handle to position to caption to hint: the popup is first located among the bar's
// items, then its caption is read from the bar and compared with the table. Only the bar's own
// items are examined, so a popup nested inside another one gives 0, as does a null handle.
UINT PopupHintId(HMENU bar, HMENU popup)
{
    // The test for a null popup matters to the loop: GetSubMenu gives null for an item that opens
    // no popup, so a null argument would match the first such item.
    if (!bar || !popup)
        return 0;
    // GetMenuItemCount gives -1 for a handle that is not a menu; the loop then does not run and
    // the result is 0.
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        if (GetSubMenu(bar, i) != popup)
            continue;
        char text[64] = {};
        // MF_BYPOSITION makes the number a position; without it i would be taken as a command id.
        // The buffer has room for 63 characters and the terminator, and a longer caption is cut.
        GetMenuString(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        for (const PopupHint& p : kPopupHints)
            if (std::strcmp(p.text, text) == 0)
                return p.hint;
        return 0;  // a popup of the bar that is none of ours (a page window's system menu)
    }
    return 0;
}

// Finds a popup among the direct items of a menu and does not descend into it. To reach a nested
// popup, call once per level, passing the popup found as the next menu. A null menu counts as
// having no items, so a failed first step can be passed straight on and the chain ends in null.
// The text itself must not be null, because strcmp reads it.
HMENU FindPopupByText(HMENU menu, const char* text)
{
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        // Items that open no popup are passed over before their text is read, so a plain command
        // with the same caption does not end the search.
        if (!sub)
            continue;
        char item[64] = {};
        GetMenuString(menu, static_cast<UINT>(i), item, sizeof item, MF_BYPOSITION);
        // The whole caption must agree, including upper and lower case and the ampersand. If two
        // popups have the same caption, the one nearer the start of the menu is returned.
        if (std::strcmp(item, text) == 0)
            return sub;
    }
    return nullptr;
}
