// Scripted modal dialogs for tests (win/dialog_testing.h).
#include "internal/control.h"
#include "internal/control_host.h"
#include "internal/dialog_impl.h"
#include "internal/dialog_testing.h"
#include "internal/window_impl.h"

#include "windows.h"
#include "win/dialog_testing.h"
#include "win/testing.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <cstring>
#include <deque>

namespace win::test {

namespace {

// Scripts wait here first in, first out; StartScriptedDialog takes one per dialog. The
// function-local static is built on first use, whatever the order of static initialisation.
std::deque<std::function<void(HWND)>>& Scripts() {
    static std::deque<std::function<void(HWND)>> scripts;
    return scripts;
}

std::vector<DialogRecord>& Records() {
    static std::vector<DialogRecord> records;
    return records;
}

// The buffer has one byte more than the reported length for the terminator. The final resize cuts
// at the first NUL, in case fewer characters arrived than were announced.
std::string Text(HWND h) {
    int n = GetWindowTextLength(h);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    GetWindowText(h, s.data(), n + 1);
    s.resize(std::strlen(s.c_str()));
    return s;
}

void Describe(HWND parent, std::vector<DialogControlRecord>& out) {
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        // A container adds no record of its own; its children are listed in its place, so nested
        // pages come out as one flat list.
        if (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            Describe(h, out);
            continue;
        }
        char cls[64] = {0};
        GetClassName(h, cls, sizeof cls);
        DialogControlRecord r{};
        r.id = GetDlgCtrlID(h);
        r.className = cls;
        r.text = Text(h);
        r.style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        // Only buttons are asked for a check state; other classes record 0.
        r.check = strcasecmp(cls, WC_BUTTON) == 0 ? static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
        r.enabled = IsWindowEnabled(h);
        r.visible = IsWindowVisible(h);
        out.push_back(std::move(r));
    }
}

}  // namespace

void ScriptNextDialog(std::function<void(HWND)> script) { Scripts().push_back(std::move(script)); }
std::size_t PendingDialogScripts() { return Scripts().size(); }
void ClearDialogScripts() { Scripts().clear(); }
const std::vector<DialogRecord>& DialogsShown() { return Records(); }
void ClearDialogsShown() { Records().clear(); }

DialogRecord DescribeDialog(HWND dialog) {
    DialogRecord r{};
    r.dialog = dialog;
    r.caption = Text(dialog);
    Describe(dialog, r.controls);
    return r;
}

// Qt buttons are clicked through click(), which does nothing on a disabled button; other controls
// get BM_CLICK. The click may end the dialog, so check the handle before using it again.
void ClickDlgButton(HWND dialog, int id) {
    HWND h = GetDlgItem(dialog, id);
    if (auto* b = dynamic_cast<QAbstractButton*>(win::detail::WidgetOf(h))) b->click();
    else if (h) SendMessage(h, BM_CLICK, 0, 0);
    ProcessEvents();
}

// Replaces the whole content by inserting over a full selection, so a null or empty text clears
// the field. In a QLineEdit, insert() also applies the validator and maximum length. A combo box
// without a line edit is left alone.
void TypeDlgItemText(HWND dialog, int id, const char* text) {
    QWidget* w = win::detail::WidgetOf(GetDlgItem(dialog, id));
    QString t = QString::fromUtf8(text ? text : "");
    if (auto* e = dynamic_cast<QLineEdit*>(w)) {
        e->setFocus();
        e->selectAll();
        e->insert(t);
    } else if (auto* m = dynamic_cast<QPlainTextEdit*>(w)) {
        m->setFocus();
        m->selectAll();
        m->insertPlainText(t);
    } else if (auto* c = dynamic_cast<QComboBox*>(w); c && c->lineEdit()) {
        c->lineEdit()->selectAll();
        c->lineEdit()->insert(t);
    }
    // As fingers leave nothing behind: a typed password has no copy here once it is in the field.
    if (t.isDetached()) explicit_bzero(t.data(), static_cast<std::size_t>(t.size()) * sizeof(QChar));
    ProcessEvents();
}

void SelectDlgItem(HWND dialog, int id, int index) {
    QWidget* w = win::detail::WidgetOf(GetDlgItem(dialog, id));
    if (auto* l = dynamic_cast<QListWidget*>(w)) l->setCurrentRow(index);
    else if (auto* c = dynamic_cast<QComboBox*>(w)) c->setCurrentIndex(index);
    ProcessEvents();
}

}  // namespace win::test

namespace win::detail {

void StartScriptedDialog(HWND dialog) {
    // Recorded before the script runs, so the record shows the dialog as it opened, not as the
    // script left it.
    win::test::Records().push_back(win::test::DescribeDialog(dialog));
    auto& scripts = win::test::Scripts();
    if (!scripts.empty()) {
        // Taken off the queue before it runs: a script that opens another dialog re-enters this
        // function, and that dialog must get the next script, not this one again.
        auto script = std::move(scripts.front());
        scripts.pop_front();
        script(dialog);
        win::test::ProcessEvents();
    }
    // Without a display nobody else can end it: a dialog the script left open is cancelled.
    if (!HasDisplay() && IsWindow(dialog) && FindDialog(dialog) && !FindDialog(dialog)->ended) {
        // Cancel goes first as a command, so the dialog's own handler can react as it would to the
        // button.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        // The state is looked up afresh because the command may already have ended the dialog.
        // EndDialog is called only if it did not.
        if (DialogState* s = FindDialog(dialog); s && !s->ended) EndDialog(dialog, IDCANCEL);
    }
}

void FinishScriptedDialog(HWND dialog, INT_PTR result) {
    auto& records = win::test::Records();
    // Searched from the newest record back, because a handle value may recur among older dialogs
    // whose results must stay as they are.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->dialog == dialog) {
            it->result = result;
            break;
        }
}

}  // namespace win::detail
