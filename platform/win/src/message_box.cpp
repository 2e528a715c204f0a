// Message boxes over QMessageBox, with scripted answers for tests; beeps are recorded too.
#include "internal/window_impl.h"
#include "win/dialog_box.h"
#include "win/testing.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <deque>

namespace {

// Answers are used oldest first, one per message box, whichever box comes next. An answer left
// unused stays for a later box until ClearMessageBoxes drops it.
std::deque<int> g_answers;
std::vector<win::test::MessageBoxRecord> g_records;
std::vector<win::test::MessageBeepRecord> g_beeps;

struct Button {
    int id;
    const char* label;
};

// The order here is the order on screen and also the numbering DefaultAnswer relies on, so moving
// an entry changes which button is the default. Types not listed get a single OK button.
std::vector<Button> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

int DefaultAnswer(UINT type) {
    std::vector<Button> buttons = ButtonsOf(type);
    // The default-button flags sit in bits 8 to 11, so the shift turns them into a zero-based
    // index. MB_YESNO with MB_DEFBUTTON2 (0x100) gives 1 and so IDNO; MB_OKCANCEL with
    // MB_DEFBUTTON3 (0x200) gives 2, past the end, and falls back to the first button, IDOK.
    std::size_t index = ((type & MB_DEFMASK) >> 8);
    return buttons[index < buttons.size() ? index : 0].id;
}

} // namespace

namespace win::test {
void AnswerNextMessageBox(int answer) { g_answers.push_back(answer); }
// This is the live list, not a copy: a later box may move its elements, and ClearMessageBoxes
// empties it.
const std::vector<MessageBoxRecord>& MessageBoxes() { return g_records; }
std::vector<std::string> MessageBoxTexts() {
    std::vector<std::string> texts;
    for (const auto& r : g_records) texts.push_back(r.text);
    return texts;
}
void ClearMessageBoxes() {
    g_records.clear();
    g_answers.clear();
}
const std::vector<MessageBeepRecord>& MessageBeeps() { return g_beeps; }
void ClearMessageBeeps() { g_beeps.clear(); }
} // namespace win::test

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    win::detail::EnsureApplication();
    std::string t = text ? text : "";
    std::string c = caption ? caption : "Error";
    int answer;
    // A scripted answer wins on every platform and is returned as it is, without checking that the
    // box has such a button.
    if (!g_answers.empty()) {
        answer = g_answers.front();
        g_answers.pop_front();
    } else if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal") {
        // Nobody can answer: take the default button, and say so on the log.
        answer = DefaultAnswer(type);
        std::fprintf(stderr, "MessageBox without a display: \"%s\" / \"%s\" answered %d\n", c.c_str(), t.c_str(), answer);
    } else {
        win::detail::Window* ow = win::detail::Find(owner);
        QMessageBox box(ow && ow->outer ? ow->outer.data() : nullptr);
        box.setWindowTitle(QString::fromUtf8(c.c_str()));
        box.setText(QString::fromUtf8(t.c_str()));
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        // Pairs each Qt button with its id, since clickedButton() returns only a pointer.
        std::vector<std::pair<QAbstractButton*, int>> made;
        const int def = DefaultAnswer(type);
        for (const Button& b : ButtonsOf(type)) {
            QMessageBox::ButtonRole role = (b.id == IDCANCEL || b.id == IDNO || b.id == IDABORT) ? QMessageBox::RejectRole
                                                                                               : QMessageBox::AcceptRole;
            QPushButton* pb = box.addButton(QString::fromUtf8(b.label), role);
            made.emplace_back(pb, b.id);
            if (b.id == def) box.setDefaultButton(pb);
            if (b.id == IDCANCEL) box.setEscapeButton(pb);
        }
        box.exec();
        // This result stands when the clicked button matches none of those made above.
        answer = (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
        for (auto& [button, id] : made)
            if (box.clickedButton() == button) answer = id;
    }
    // The record is added once the answer is known, so a box that is still open is not in the list
    // yet.
    g_records.push_back({owner, t, c, type, answer});
    return answer;
}

BOOL MessageBeep(UINT type) {
    // The number of boxes recorded so far is stored with the beep, which lets a test tell whether
    // it came before or after a given box.
    g_beeps.push_back({type, g_records.size()});
    if (QCoreApplication::instance() && QGuiApplication::platformName() != "offscreen") QApplication::beep();
    return TRUE;
}
