// The engine's choosers: small modal dialogs listing the current program's variables or
// voice sentences, from which the user picks one for the designer's search.
#include "engine.h"

#include <win/dialog_bytes.h>
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

using namespace quillcore;

namespace {

constexpr int IdList = 100;
constexpr int IdDetail = 101;

// The detail is shown below the list for the selected row. The handle is borrowed from the
// program, which must outlive the dialog.
struct Entry {
    std::string name, detail;
    qpfHandleType* handle;
};

// Carries the entries into the dialog and the choice back out. It lives in the calling function,
// which is enough because the dialog is modal.
struct Chooser {
    const char* emptyText;
    std::vector<Entry> entries;
    qpfHandleType* chosen = nullptr;
};

// A name passes an empty filter, or one it starts with (letter case ignored).
bool passes(const std::string& name, const char* filter) {
    if (!filter) return true;
    // Filter "ab" passes "Abc" but not "a", where i reaches the end of the name first. The casts
    // matter because tolower is undefined for negative char values.
    for (size_t i = 0; filter[i]; ++i)
        if (i >= name.size() || std::tolower(static_cast<unsigned char>(name[i])) !=
                                    std::tolower(static_cast<unsigned char>(filter[i])))
            return false;
    return true;
}

// The list box sorts its rows, so a row number is no index into entries. The index is kept as the
// row's item data and read back here.
const Entry* selected(HWND dialog, const Chooser& c) {
    LRESULT i = SendDlgItemMessage(dialog, IdList, LB_GETCURSEL, 0, 0);
    if (i == LB_ERR) return nullptr;
    LRESULT at = SendDlgItemMessage(dialog, IdList, LB_GETITEMDATA, WPARAM(i), 0);
    // LB_GETITEMDATA answers LB_ERR, which is -1, on failure; the range test turns that into null.
    return at >= 0 && size_t(at) < c.entries.size() ? &c.entries[size_t(at)] : nullptr;
}

// Has to run after each change of selection, because it also keeps OK enabled only while an entry
// is selected.
void showSelection(HWND dialog, const Chooser& c) {
    const Entry* e = selected(dialog, c);
    SetDlgItemText(dialog, IdDetail, e ? e->detail.c_str() : c.entries.empty() ? c.emptyText : "");
    EnableWindow(GetDlgItem(dialog, IDOK), e != nullptr);
}

INT_PTR CALLBACK chooserProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer; those must not
    // use c.
    auto* c = reinterpret_cast<Chooser*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        c = reinterpret_cast<Chooser*>(lParam);
        for (size_t i = 0; i < c->entries.size(); ++i) {
            LRESULT at = SendDlgItemMessage(dialog, IdList, LB_ADDSTRING, 0,
                                            reinterpret_cast<LPARAM>(c->entries[i].name.c_str()));
            // LB_ADDSTRING answers the row the sort chose. Item data moves with its row, so later
            // insertions do not disturb it.
            SendDlgItemMessage(dialog, IdList, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
        }
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the detail text and the OK button have to be set
        // by the call that follows.
        if (!c->entries.empty()) SendDlgItemMessage(dialog, IdList, LB_SETCURSEL, 0, 0);
        showSelection(dialog, *c);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IdList && code == LBN_SELCHANGE) {
            showSelection(dialog, *c);
            return TRUE;
        }
        if (id == IDOK || (id == IdList && code == LBN_DBLCLK)) {
            // Without a selected entry the dialog stays open.
            if (const Entry* e = selected(dialog, *c)) {
                c->chosen = e->handle;
                EndDialog(dialog, IDOK);
            }
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

qpfHandleType* choose(HWND owner, const char* caption, const char* label, Chooser& c) {
    win::DialogBytes t(caption, 190, 150);
    t.item(WC_STATIC, label, -1, 7, 7, 120, 9, SS_LEFT)
        .item(WC_LISTBOX, "", IdList, 7, 18, 120, 100,
              LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP)
        .item(WC_STATIC, "", IdDetail, 7, 122, 176, 20, SS_LEFT)
        .item(WC_BUTTON, "OK", IDOK, 133, 18, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)
        .item(WC_BUTTON, "Cancel", IDCANCEL, 133, 36, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    // Returns after the dialog has ended, so t and c outlive it. A failure to create it answers 0
    // or -1, not IDOK, and so gives null just as Cancel does.
    INT_PTR r = DialogBoxIndirectParam(nullptr, t.get(), owner, chooserProc,
                                       reinterpret_cast<LPARAM>(&c));
    return r == IDOK ? c.chosen : nullptr;
}

const char* typeName(int type) {
    static const char* const names[] = {"Number", "Text", "Date", "Time", "Flag"};
    // Types count from 1: type 1 is names[0], "Number", and type 5 is names[4], "Flag".
    return type >= 1 && type <= 5 ? names[type - 1] : "Unknown";
}

}  // namespace

// The variables of the current program whose name starts with the filter and whose type
// is one of the three (all -1: any type).
qpfHandleType* qpfSelectVariable(const char* filter, int a, int b, int c, HWND owner) {
    Program* p = Engine::get().current;
    if (!p) return nullptr;
    bool anyType = a == -1 && b == -1 && c == -1;
    Chooser chooser{"No variables are defined in this program.", {}};
    for (auto& v : p->variables) {
        int t = v->info.type;
        // A -1 beside a real type matches none of the types 1 to 5, so 2, -1, -1 lists the Text
        // variables alone.
        if (!passes(v->name, filter) || (!anyType && t != a && t != b && t != c)) continue;
        std::string detail = std::string("Type: ") + typeName(t);
        if (!v->initial.empty()) detail += "    Initial value: " + v->initial;
        chooser.entries.push_back({v->name, detail, v.get()});
    }
    // The dialog opens even if nothing passed the filter; it then shows the empty text and OK is
    // disabled.
    return choose(owner, "Select Variable", "&Variables:", chooser);
}

// The voice items and sentences of the current program (fax items are not spoken) whose
// name starts with the filter; the answer is the symbol's handle.
qpfHandleType* qpfPickVoiceSentence(HWND owner, const char* filter) {
    Program* p = Engine::get().current;
    if (!p) return nullptr;
    Chooser chooser{"No voice items or sentences are defined in this program.", {}};
    for (auto& s : p->symbols) {
        if (s->sym.Kind != qpfSymVoiceFaxItem || !passes(s->sym.name, filter)) continue;
        auto* data = static_cast<const ItemDataBlock*>(s->sym.Variable);
        // A symbol without data counts as an item; with data, segment type 0 means an item and any
        // other value a sentence.
        bool item = !data || data->segmentType == 0;
        // Media is tested for items alone, so a sentence is listed whatever its media value is.
        if (item && data && data->media == 3) continue;
        std::string detail = item ? "Voice item " + std::to_string(s->sym.ItemID) : "Sentence";
        if (item && data && data->description && *data->description)
            detail += ": " + std::string(data->description);
        chooser.entries.push_back({s->sym.name, detail, s.get()});
    }
    return choose(owner, "Pick Voice Sentence", "V&oice sentences:", chooser);
}
