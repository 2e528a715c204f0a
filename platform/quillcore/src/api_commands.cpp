// The engine's editors of a program's definitions (structures, DLL functions, custom
// PowerBlocks): one modal dialog for the three kinds, over a copy of the program's
// definitions that replaces them only when OK is pressed and something changed.
#include "engine.h"

#include <win/dialog_bytes.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quillcore;

namespace {

// The ids start well above IDOK and IDCANCEL, which are 1 and 2 and arrive in the same WM_COMMAND
// switch.
constexpr int IdList = 100;
constexpr int IdName = 101;
constexpr int IdText = 102;
constexpr int IdHint = 103;
constexpr int IdProblem = 104;
constexpr int IdSet = 105;
constexpr int IdRemove = 106;

struct KindText {
    const char* caption;
    const char* hint;
};
// Indexed by the definition kind in runEditor, so the order must follow the values of
// DefStructure, DefFunction and DefCustomBlock.
constexpr KindText kKinds[] = {
    {"Define Structures", "Members: name Type, name Type, ...\nTypes: Number, Text, Date, Time, Flag"},
    {"Define DLL Functions", "library: Type (Type, ...)\nfor example billing.so: Number (Text, Number); None answers nothing"},
    {"Custom PowerBlocks", "function: output, output, ...\nthe DLL function it calls and the outputs its answers lead to"},
};

// Lives on the stack of runEditor, which the modal dialog does not outlast; the dialog procedure
// reaches it through DWLP_USER.
struct Editor {
    int kind;
    std::vector<Definition> work;  // every definition of the program; this kind's are edited
    std::string show;              // the definition to select when the dialog opens
};

// Longer text is cut to 1023 characters and the closing zero.
std::string itemText(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Names are matched exactly and only within the edited kind. The pointer goes into work, so an
// insert or erase makes it invalid.
Definition* find(Editor& e, const std::string& name) {
    for (auto& d : e.work)
        if (d.kind == e.kind && d.name == name) return &d;
    return nullptr;
}

// Rebuilds the list from work and selects the given name; a name that is not there, such as the
// empty one after a removal, leaves nothing selected.
void fillList(HWND dialog, Editor& e, const std::string& select) {
    SendDlgItemMessage(dialog, IdList, LB_RESETCONTENT, 0, 0);
    for (auto& d : e.work)
        if (d.kind == e.kind)
            SendDlgItemMessage(dialog, IdList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.name.c_str()));
    LRESULT at = SendDlgItemMessage(dialog, IdList, LB_FINDSTRINGEXACT, WPARAM(-1),
                                    reinterpret_cast<LPARAM>(select.c_str()));
    SendDlgItemMessage(dialog, IdList, LB_SETCURSEL, at == LB_ERR ? WPARAM(-1) : WPARAM(at), 0);
}

void showSelected(HWND dialog, Editor& e) {
    // The list box sorts its entries while work is in kind order, so a list index says nothing
    // about work; the definition is found by its text. With no selection the name stays empty and
    // the fields are cleared.
    LRESULT i = SendDlgItemMessage(dialog, IdList, LB_GETCURSEL, 0, 0);
    char name[64] = {};
    if (i != LB_ERR) SendDlgItemMessage(dialog, IdList, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name));
    const Definition* d = find(e, name);
    SetDlgItemText(dialog, IdName, d ? d->name.c_str() : "");
    SetDlgItemText(dialog, IdText, d ? d->text.c_str() : "");
    SetDlgItemText(dialog, IdProblem, "");
}

// The typed definition added, or in place of the one of its name; false with the reason
// shown. An empty name with an empty text is nothing to set.
bool setTyped(HWND dialog, Editor& e) {
    const std::string name = itemText(dialog, IdName), text = itemText(dialog, IdText);
    if (name.empty() && text.empty()) return true;
    std::string plain, why;
    // The whole of work is passed, so a definition can be checked against those of other kinds.
    // What gets stored is plain, the form the check gives back, not the typed text.
    if (!checkDefinition(e.work, e.kind, name, text, name, plain, why)) {
        SetDlgItemText(dialog, IdProblem, why.c_str());
        return false;
    }
    // The typed name decides, not the selection: choosing A, typing B over its name and pressing
    // Set adds B and leaves A in place.
    if (Definition* d = find(e, name)) {
        d->text = plain;
    } else {
        // Kept in kind order, so a custom block always follows the functions it calls.
        auto after = std::find_if(e.work.begin(), e.work.end(), [&](const Definition& x) { return x.kind > e.kind; });
        // Goes before the first definition of a higher kind: with kinds 0, 1, 2 in work, a new 1
        // lands between the 1 and the 2. With none higher it goes to the end.
        e.work.insert(after, Definition{e.kind, name, plain});
    }
    fillList(dialog, e, name);
    showSelected(dialog, e);
    return true;
}

// Works on the name in the edit field, which may have been typed since the selection; an unknown
// name changes nothing.
void removeSelected(HWND dialog, Editor& e) {
    const std::string name = itemText(dialog, IdName);
    Definition* d = find(e, name);
    if (!d) return;
    // A function that a custom block still calls is kept, as the block would be left calling
    // nothing; the reason names the block.
    if (e.kind == DefFunction)
        if (const Definition* user = customBlockCalling(e.work, name)) {
            const std::string why = "The custom PowerBlock " + user->name + " calls " + name + ".";
            SetDlgItemText(dialog, IdProblem, why.c_str());
            return;
        }
    // The pointer's distance from the start of work gives the position to erase; d is invalid
    // afterwards.
    e.work.erase(e.work.begin() + (d - e.work.data()));
    fillList(dialog, e, "");
    showSelected(dialog, e);
}

INT_PTR CALLBACK editorProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the pointer. Messages that come earlier, such as WM_SETFONT,
    // end in the default case, which does not use it.
    auto* e = reinterpret_cast<Editor*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        e = reinterpret_cast<Editor*>(lParam);
        fillList(dialog, *e, e->show);
        showSelected(dialog, *e);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IdList:
            // The list box sends this for the user's choice but not for LB_SETCURSEL, which is why
            // the code that calls fillList calls showSelected itself.
            if (HIWORD(wParam) == LBN_SELCHANGE) showSelected(dialog, *e);
            return TRUE;
        case IdSet:
            // The result is not needed: the dialog stays open either way, and a refusal has
            // already been shown.
            setTyped(dialog, *e);
            return TRUE;
        case IdRemove:
            removeSelected(dialog, *e);
            return TRUE;
        case IDOK:
            // What is typed counts as set: OK never drops a definition without a word.
            if (setTyped(dialog, *e)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Returns qpfOK only when the program's definitions were replaced; a cancelled dialog and one
// closed without changes both give qpfErrNoChange.
int runEditor(int kind, const char* show) {
    Program* p = Engine::get().current;
    if (!p) return qpfErrNoProgram;
    Editor e{kind, p->definitions, show ? show : ""};
    win::DialogBytes t(kKinds[kind].caption, 300, 186);
    // The order of the items is the tab order, and each label stands right before its field, so
    // the label's access key moves to that field.
    t.item(WC_STATIC, "&Defined:", -1, 7, 7, 100, 9, SS_LEFT)
        .item(WC_LISTBOX, "", IdList, 7, 18, 100, 140, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP)
        .item(WC_STATIC, "&Name:", -1, 115, 7, 100, 9, SS_LEFT)
        .item(WC_EDIT, "", IdName, 115, 18, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .item(WC_STATIC, "De&finition:", -1, 115, 36, 100, 9, SS_LEFT)
        .item(WC_EDIT, "", IdText, 115, 47, 178, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .item(WC_STATIC, kKinds[kind].hint, IdHint, 115, 63, 178, 27, SS_LEFT)
        .item(WC_STATIC, "", IdProblem, 115, 94, 178, 36, SS_LEFT)
        .item(WC_BUTTON, "&Set", IdSet, 115, 136, 50, 14, BS_PUSHBUTTON | WS_TABSTOP)
        .item(WC_BUTTON, "&Remove", IdRemove, 170, 136, 50, 14, BS_PUSHBUTTON | WS_TABSTOP)
        .item(WC_BUTTON, "OK", IDOK, 188, 165, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)
        .item(WC_BUTTON, "Cancel", IDCANCEL, 243, 165, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    INT_PTR r = DialogBoxIndirectParam(nullptr, t.get(), p->window, editorProc, reinterpret_cast<LPARAM>(&e));
    // A dialog that could not be opened returns something other than IDOK and ends here too. The
    // comparison counts order: removing A from A, B and setting it again gives B, A, which is a
    // change.
    if (r != IDOK || e.work == p->definitions) return qpfErrNoChange;
    p->definitions = std::move(e.work);
    return qpfOK;
}

}  // namespace

int qpfDefineStructureCommand() { return runEditor(DefStructure, nullptr); }
int qpfDefineDLLProtoCommand() { return runEditor(DefFunction, nullptr); }
int qpfCustomPowerBlockCommand() { return runEditor(DefCustomBlock, nullptr); }
// A null or unknown name opens the dialog with nothing selected.
int qpfOpenCustomPB(const char* typeName) { return runEditor(DefCustomBlock, typeName); }
