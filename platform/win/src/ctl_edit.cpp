// Edit controls: one line (QLineEdit) or several (QPlainTextEdit). Like the originals they
// send EN_CHANGE for every change of their text, typed or set, and keep lines apart with
// "\r\n" in the text they give out.
#include "internal/controls.h"

#include "windows.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTextBlock>

#include <cstring>

namespace win::detail {

namespace {

constexpr int kDefaultLimit = 30000;
// Characters a password field holds before its buffer must grow (and leave a copy behind).
constexpr int kSecretRoom = 256;

// Overwrites a text's characters where they are, in every string that shares them.
void WipeShared(const QString& text) {
    if (text.isEmpty() || text.capacity() == 0) return;  // nothing, or static text
    explicit_bzero(const_cast<QChar*>(text.constData()), static_cast<std::size_t>(text.size()) * sizeof(QChar));
}

// The caret and deletion keys an edit control answers when a program sends it WM_KEYDOWN
// (typed keys reach the widget directly); 0 for the others.
int SentKey(WPARAM vk) {
    switch (vk) {
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

bool PressSentKey(QWidget* edit, WPARAM vk) {
    const int key = SentKey(vk);
    if (!key) return false;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
    return true;
}

QString Cased(const QString& text, DWORD style) {
    if (style & ES_UPPERCASE) return text.toUpper();
    if (style & ES_LOWERCASE) return text.toLower();
    return text;
}

class LineEdit : public QLineEdit, public ControlWidget {
public:
    LineEdit(QWidget* parent, DWORD style) : QLineEdit(parent) {
        if (style & ES_PASSWORD) setEchoMode(QLineEdit::Password);
        if (style & ES_CENTER) setAlignment(Qt::AlignHCenter);
        else if (style & ES_RIGHT) setAlignment(Qt::AlignRight);
        if (style & ES_NUMBER) setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
        setReadOnly(style & ES_READONLY);
        setMaxLength(kDefaultLimit);
        setFrame(style & WS_BORDER);
        connect(this, &QLineEdit::textChanged, [this](const QString& t) {
            QString cased = Cased(t, hwnd() ? winStyle() : 0);
            if (cased != t) {
                int pos = cursorPosition();
                setText(cased);
                setCursorPosition(pos);
                return;
            }
            storeText(t);
            command(EN_UPDATE);
            command(EN_CHANGE);
        });
    }

    ~LineEdit() override {
        if (secret()) WipeShared(text());
    }

    // A password field keeps its text in a buffer of its own with room to grow, so typing
    // changes it in place; a text set from outside overwrites the old one first. No copy of
    // a password is left behind in freed memory.
    bool secret() const { return echoMode() == QLineEdit::Password; }
    void setSecretText(const QString& t) {
        QString room;
        room.reserve(std::max<qsizetype>(kSecretRoom, t.size()));
        room.append(t);
        WipeShared(text());
        setText(room);
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        switch (msg) {
        case WM_DESTROY:
            // The widget itself goes later; what it shows goes now, without telling a parent
            // that is going too (the window's own copy goes with the window).
            if (secret()) {
                const QSignalBlocker quiet(this);
                setSecretText(QString());
            }
            handled = false;
            return 0;
        case EM_LIMITTEXT: setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE); return 0;
        case EM_GETLIMITTEXT: return maxLength();
        case EM_SETREADONLY: setReadOnly(wParam != 0); return TRUE;
        case EM_SETSEL: {
            int len = text().length();
            int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            if (start < 0) {
                deselect();
                return 0;
            }
            if (end < 0 || end > len) end = len;
            setSelection(std::min(start, len), end - std::min(start, len));
            return 0;
        }
        case EM_GETSEL: {
            int s = hasSelectedText() ? selectionStart() : cursorPosition();
            int e = s + (hasSelectedText() ? static_cast<int>(selectedText().length()) : 0);
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = s;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = e;
            return MAKELRESULT(s, e);
        }
        case EM_REPLACESEL: insert(FromUtf8(reinterpret_cast<LPCSTR>(lParam))); return 0;
        case EM_GETMODIFY: return isModified();
        case EM_SETMODIFY: setModified(wParam != 0); return 0;
        case EM_GETLINECOUNT: return 1;
        case WM_KEYDOWN:
            handled = PressSentKey(this, wParam);
            return 0;
        case WM_CUT: cut(); return 0;
        case WM_COPY: copy(); return 0;
        case WM_PASTE: paste(); return 0;
        case WM_CLEAR: del(); return 0;
        case WM_UNDO:
        case EM_UNDO: undo(); return TRUE;
        case EM_CANUNDO: return isUndoAvailable();
        case WM_LBUTTONDOWN:
            // A click placed by the program puts the caret there.
            setFocus();
            setCursorPosition(cursorPositionAt(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
            return 0;
        case WM_LBUTTONUP: return 0;
        default: handled = false; return 0;
        }
    }
    void setControlText(const QString& t) override {
        if (t == text()) command(EN_CHANGE);  // the same text set again still counts as a change
        else if (secret()) setSecretText(t.left(maxLength()));
        else setText(t.left(maxLength()));
        // The layer's own copy of a password, made for this call, is not left behind.
        if (secret() && t.isDetached()) WipeShared(t);
    }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        command(EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        command(EN_KILLFOCUS);
    }
};

class TextEdit : public QPlainTextEdit, public ControlWidget {
public:
    TextEdit(QWidget* parent, DWORD style) : QPlainTextEdit(parent) {
        setReadOnly(style & ES_READONLY);
        setLineWrapMode((style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? NoWrap : WidgetWidth);
        if (!(style & WS_VSCROLL)) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (!(style & WS_HSCROLL)) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (!(style & WS_BORDER)) setFrameStyle(QFrame::NoFrame);
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, [this] {
            QString t = toPlainText();
            if (t.length() > limit_) {
                QTextCursor c = textCursor();
                c.movePosition(QTextCursor::End);
                c.setPosition(limit_, QTextCursor::KeepAnchor);
                c.removeSelectedText();
                command(EN_MAXTEXT);
                return;
            }
            storeText(ToCrLf(t));
            command(EN_UPDATE);
            command(EN_CHANGE);
        });
    }

    static QString ToCrLf(const QString& t) {
        QString s = t;
        return s.replace('\n', "\r\n");
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        switch (msg) {
        case EM_LIMITTEXT: limit_ = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE; return 0;
        case EM_GETLIMITTEXT: return limit_;
        case EM_SETREADONLY: setReadOnly(wParam != 0); return TRUE;
        case EM_SETSEL: {
            QTextCursor c = textCursor();
            int len = toPlainText().length();
            int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
            if (start < 0) {
                c.clearSelection();
            } else {
                if (end < 0 || end > len) end = len;
                c.setPosition(std::min(start, len));
                c.setPosition(end, QTextCursor::KeepAnchor);
            }
            setTextCursor(c);
            return 0;
        }
        case EM_GETSEL: {
            QTextCursor c = textCursor();
            int s = c.selectionStart(), e = c.selectionEnd();
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = s;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = e;
            return MAKELRESULT(s, e);
        }
        case EM_REPLACESEL: insertPlainText(FromUtf8(reinterpret_cast<LPCSTR>(lParam))); return 0;
        case EM_GETMODIFY: return document()->isModified();
        case EM_SETMODIFY: document()->setModified(wParam != 0); return 0;
        case EM_GETLINECOUNT: return document()->blockCount();
        case WM_KEYDOWN:
            handled = PressSentKey(this, wParam);
            return 0;
        case WM_CUT: cut(); return 0;
        case WM_COPY: copy(); return 0;
        case WM_PASTE: paste(); return 0;
        case WM_CLEAR: textCursor().removeSelectedText(); return 0;
        case WM_UNDO:
        case EM_UNDO: undo(); return TRUE;
        case EM_CANUNDO: return document()->isUndoAvailable();
        case WM_LBUTTONDOWN:
            setFocus();
            setTextCursor(cursorForPosition(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
            return 0;
        case WM_LBUTTONUP: return 0;
        default: handled = false; return 0;
        }
    }
    void setControlText(const QString& t) override {
        QString plain = t;
        plain.replace("\r\n", "\n");
        if (plain != toPlainText()) setPlainText(plain.left(limit_));
        else command(EN_CHANGE);
    }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        command(EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        command(EN_KILLFOCUS);
    }

private:
    int limit_ = kDefaultLimit;
};

}  // namespace

QWidget* MakeEdit(HWND, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control) {
    QString text = FromUtf8(cs.lpszName);
    if (cs.style & ES_MULTILINE) {
        auto* e = new TextEdit(parent, cs.style);
        e->setPlainText(text.replace("\r\n", "\n"));
        control = e;
        return e;
    }
    auto* e = new LineEdit(parent, cs.style);
    if (e->secret()) e->setSecretText(text);
    else e->setText(text);
    control = e;
    return e;
}

}  // namespace win::detail
