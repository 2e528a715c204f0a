// The standard control classes over the widgets of the ctl_*.cpp files.
#include "internal/control.h"
#include "internal/controls.h"
#include "internal/gdi_impl.h"

#include "windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

#include <cstring>
#include <strings.h>

namespace win::detail {

DWORD ControlWidget::winStyle() const { return hwnd_ ? static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)) : 0; }

int ControlWidget::id() const { return hwnd_ ? GetDlgCtrlID(hwnd_) : 0; }

void ControlWidget::command(WORD code) const {
    if (hwnd_) NotifyCommand(hwnd_, code);
}

LRESULT ControlWidget::notify(NMHDR& hdr, UINT code) const { return hwnd_ ? NotifyParent(hwnd_, code, &hdr) : 0; }

void ControlWidget::storeText(const QString& text) const {
    if (!hwnd_) return;
    QByteArray utf8 = text.toUtf8();
    DefWindowProc(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf8.constData()));
    // It may be what was typed into a password field.
    explicit_bzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
}

void AttachControl(HWND hwnd, ControlWidget* control) { control->hwnd_ = hwnd; }

ControlWidget* FindControl(HWND hwnd) { return dynamic_cast<ControlWidget*>(WidgetOf(hwnd)); }

int CopyText(const QByteArray& utf8, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int n = std::min(static_cast<int>(utf8.size()), size - 1);
    // Whole characters only.
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, utf8.constData(), n);
    buffer[n] = 0;
    return n;
}

int CopyText(const QString& text, LPSTR buffer, int size) { return CopyText(text.toUtf8(), buffer, size); }

QString WithoutMnemonics(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

namespace {

// What each standard control wants of the dialog's keys. Lists, combo boxes, list views and
// tabs take arrows and characters (they choose by the typed letter).
LRESULT DialogCode(HWND hwnd) {
    char cls[32] = {0};
    GetClassName(hwnd, cls, sizeof cls);
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    const auto is = [&](const char* name) { return strcasecmp(cls, name) == 0; };
    if (is(WC_BUTTON)) {
        switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX: return DLGC_STATIC;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        default: return DLGC_BUTTON;
        }
    }
    if (is(WC_STATIC)) return DLGC_STATIC;
    if (is(WC_EDIT))
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | ((style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    if (is(WC_SCROLLBAR) || is(UPDOWN_CLASS)) return DLGC_WANTARROWS;
    if (is(TOOLTIPS_CLASS)) return 0;
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// Alt and a character belongs to the dialog (its mnemonics) or the menu bar, never to the
// control with the focus: the control's widget would type it (an edit) or choose by it (a
// list). It goes where a key the control leaves alone goes, to the window the control is
// in, as WM_SYSKEYDOWN and WM_SYSCHAR.
class AltCharacters : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier))) return false;
        if (key->text().isEmpty() || !key->text()[0].isPrint()) return false;
        HWND control = HandleOf(watched);
        HWND parent = control && FindControl(control) ? GetParent(control) : nullptr;
        return parent && ForwardInput(parent, static_cast<QWidget*>(watched), e);
    }
};

// Once the program has its application object, which the first control needs anyway.
void FilterAltCharacters() {
    static const bool installed = (qApp->installEventFilter(new AltCharacters(qApp)), true);
    (void)installed;
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ControlWidget* c = FindControl(hwnd);
    if (c) {
        bool handled = false;
        LRESULT r = c->controlMessage(msg, wParam, lParam, handled);
        if (handled) return r;
        if (msg == WM_SETTEXT) {
            r = DefWindowProc(hwnd, msg, wParam, lParam);
            c->setControlText(FromUtf8(reinterpret_cast<LPCSTR>(lParam)));
            return r;
        }
        if (msg == WM_GETDLGCODE) return DialogCode(hwnd);
        if (msg == WM_SETFONT) {
            // The font as the control's widget draws it; the handle stays the caller's.
            auto* w = dynamic_cast<QWidget*>(c);
            if (GdiObject* f = FindObject(reinterpret_cast<HGDIOBJ>(wParam), OBJ_FONT); w && f) {
                w->setFont(MakeQFont(f->logFont, 1.0));
                w->setProperty("quillFont", QVariant::fromValue(static_cast<qulonglong>(wParam)));
            }
            return 0;
        }
        if (msg == WM_GETFONT) {
            auto* w = dynamic_cast<QWidget*>(c);
            return w ? static_cast<LRESULT>(w->property("quillFont").toULongLong()) : 0;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// How a control takes the keyboard focus.
enum class Focus {
    Never,       // static texts, up-downs, tool tips
    TabStopOnly, // scroll bars: only in a dialog's tab order; a click on a bar that scrolls a
                 // window leaves the keys with that window
    TabOrClick,  // the others: Tab reaches WS_TABSTOP ones, a click any
};

void SetFocusPolicy(QWidget* w, DWORD style, Focus focus) {
    const bool tabStop = style & WS_TABSTOP;
    switch (focus) {
    case Focus::Never: w->setFocusPolicy(Qt::NoFocus); break;
    case Focus::TabStopOnly: w->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus); break;
    case Focus::TabOrClick: w->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus); break;
    }
}

void Register(const char* name, ControlFactory make, Focus focus) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = ControlProc;
    wc.lpszClassName = name;
    bool button = std::strcmp(name, WC_BUTTON) == 0;
    RegisterWidgetClass(wc, [make, focus, button](HWND h, const CREATESTRUCT& cs, QWidget* parent) {
        FilterAltCharacters();
        ControlWidget* control = nullptr;
        QWidget* w = make(h, cs, parent, control);
        AttachControl(h, control);
        DWORD style = static_cast<DWORD>(cs.style);
        const bool groupBox = button && (style & BS_TYPEMASK) == BS_GROUPBOX;
        SetFocusPolicy(w, style, groupBox ? Focus::Never : focus);
        return w;
    });
}

}  // namespace

void RegisterStandardControls() {
    static bool done = false;
    if (done) return;
    done = true;
    Register(WC_BUTTON, MakeButton, Focus::TabOrClick);
    Register(WC_STATIC, MakeStatic, Focus::Never);
    Register(WC_EDIT, MakeEdit, Focus::TabOrClick);
    Register(WC_LISTBOX, MakeListBox, Focus::TabOrClick);
    Register(WC_COMBOBOX, MakeComboBox, Focus::TabOrClick);
    Register(WC_SCROLLBAR, MakeScrollBar, Focus::TabStopOnly);
    Register(WC_LISTVIEW, MakeListView, Focus::TabOrClick);
    Register(WC_TABCONTROL, MakeTabControl, Focus::TabOrClick);
    Register(UPDOWN_CLASS, MakeUpDown, Focus::Never);
    Register(TOOLTIPS_CLASS, MakeToolTip, Focus::Never);
}

// The classes exist from the start, as the system's do.
static const bool g_registered = (RegisterStandardControls(), true);

}  // namespace win::detail
