// Buttons: push buttons, check boxes (two and three states), radio buttons and group
// boxes, with the check rules of the automatic kinds done here rather than by Qt, so that
// radio groups follow WS_GROUP as dialogs lay them out.
#include "internal/control_host.h"
#include "internal/controls.h"
#include "internal/gdi_impl.h"
#include "internal/icon.h"

#include "windows.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace win::detail {

namespace {

// Turns button messages into calls on Qt widgets, and Qt clicks into BN_CLICKED for the parent.
// MakeButton picks the widget class from the type bits of the style; ButtonBase handles the shared
// messages and leaves the check rules to virtual methods. On a click Qt calls nextCheckState
// before it emits clicked, so the parent already sees the new state when notified. Check boxes and
// radio buttons read their type from the window's style at each click, so a type changed by
// BM_SETSTYLE counts from then on.
DWORD ButtonType(DWORD style) { return style & BS_TYPEMASK; }

// Buttons of one radio group: from the last WS_GROUP window at or before this one up to
// the next WS_GROUP window.
std::vector<HWND> RadioGroupOf(HWND button) {
    HWND first = button;
    // Without any WS_GROUP before it, the group starts at the first sibling.
    while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    std::vector<HWND> group;
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The first window normally carries WS_GROUP itself and must not end its own group. For
        // Portrait (WS_GROUP), Landscape, OK (WS_GROUP) either radio button yields the first two.
        if (h != first && (GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        group.push_back(h);
    }
    return group;
}

// Base must derive from QAbstractButton, whose clicked signal and check functions are used here.
template <class Base>
class ButtonBase : public Base, public ControlWidget {
public:
    explicit ButtonBase(QWidget* parent) : Base(parent) {
        // Fires for mouse, keyboard and BM_CLICK alike, but not for BM_SETCHECK, since setChecked
        // emits no clicked signal.
        QObject::connect(this, &QAbstractButton::clicked, [this] { command(BN_CLICKED); });
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        // Assumed handled until the default case says otherwise; the window procedure then goes on
        // with the message.
        handled = true;
        switch (msg) {
        case BM_GETCHECK: return check();
        case BM_SETCHECK: setCheck(static_cast<UINT>(wParam)); return 0;
        // The bits add up: a checked button with the focus gives 1 | 8 = 9.
        case BM_GETSTATE: return check() | (this->isDown() ? BST_PUSHED : 0) | (this->hasFocus() ? BST_FOCUS : 0);
        case BM_SETSTATE: this->setDown(wParam != 0); return 0;
        case BM_CLICK:
            if (this->isEnabled()) this->click();
            return 0;
        case BM_SETSTYLE:
            // The window's style follows, as DM_GETDEFID reads the default button from it.
            if (HWND h = hwnd())
                SetWindowLong(h, GWL_STYLE,
                              static_cast<LONG>((winStyle() & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK)));
            setStyleBits(static_cast<DWORD>(wParam));
            return 0;
        case BM_SETIMAGE: {
            // An icon or a bitmap shown on the button in place of (or beside) its text.
            HANDLE old = image_;
            QImage img;
            if (wParam == IMAGE_ICON) img = IconImage(reinterpret_cast<HICON>(lParam));
            else if (GdiObject* b = FindObject(reinterpret_cast<HGDIOBJ>(lParam), OBJ_BITMAP)) img = b->image;
            // The handle is remembered for BM_GETIMAGE and never freed here. The widget draws from
            // its own pixmap, and the previous handle goes back to the sender.
            image_ = reinterpret_cast<HANDLE>(lParam);
            // A handle that yields no image clears the icon.
            this->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
            if (!img.isNull()) this->setIconSize(img.size());
            return reinterpret_cast<LRESULT>(old);
        }
        case BM_GETIMAGE: return reinterpret_cast<LRESULT>(image_);
        default: handled = false; return 0;
        }
    }
    void setControlText(const QString& text) override { this->setText(text); }

protected:
    virtual UINT check() const { return this->isChecked() ? BST_CHECKED : BST_UNCHECKED; }
    virtual void setCheck(UINT state) { this->setChecked(state == BST_CHECKED); }
    virtual void setStyleBits(DWORD) {}
    HANDLE image_ = nullptr;
    void focusInEvent(QFocusEvent* e) override {
        Base::focusInEvent(e);
        if (winStyle() & BS_NOTIFY) command(BN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        Base::focusOutEvent(e);
        if (winStyle() & BS_NOTIFY) command(BN_KILLFOCUS);
    }
};

class PushButton : public ButtonBase<QPushButton> {
public:
    PushButton(QWidget* parent, DWORD style) : ButtonBase(parent) {
        // Keeps Qt from making a button the default by itself; the style alone decides.
        setAutoDefault(false);
        setDefault(ButtonType(style) == BS_DEFPUSHBUTTON);
    }

protected:
    // A push button has no check state, so BM_GETCHECK gives unchecked and BM_SETCHECK does
    // nothing.
    UINT check() const override { return BST_UNCHECKED; }
    void setCheck(UINT) override {}
    void setStyleBits(DWORD s) override { setDefault(ButtonType(s) == BS_DEFPUSHBUTTON); }
};

class CheckBox : public ButtonBase<QCheckBox> {
public:
    CheckBox(QWidget* parent, DWORD style) : ButtonBase(parent) {
        DWORD t = ButtonType(style);
        setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
        // Right-to-left layout puts the box to the right of its text.
        if (style & BS_LEFTTEXT) setLayoutDirection(Qt::RightToLeft);
    }

protected:
    UINT check() const override {
        switch (checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }
    // An indeterminate state sent to a box with two states ends up as unchecked.
    void setCheck(UINT state) override {
        Qt::CheckState s = Qt::Unchecked;
        if (state == BST_CHECKED) s = Qt::Checked;
        else if (state == BST_INDETERMINATE && isTristate()) s = Qt::PartiallyChecked;
        setCheckState(s);
    }
    // Only the automatic kinds change on a click; the others leave it to their owner.
    void nextCheckState() override {
        switch (ButtonType(winStyle())) {
        case BS_AUTOCHECKBOX: setCheck(check() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
        // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        case BS_AUTO3STATE: setCheck((check() + 1) % 3); break;
        default: break;
        }
    }
};

class RadioButton : public ButtonBase<QRadioButton> {
public:
    RadioButton(QWidget* parent, DWORD style) : ButtonBase(parent) {
        // Qt would treat all radio buttons under one parent as a single group, regardless of
        // WS_GROUP.
        setAutoExclusive(false);
        if (style & BS_LEFTTEXT) setLayoutDirection(Qt::RightToLeft);
    }

protected:
    void nextCheckState() override {
        if (ButtonType(winStyle()) != BS_AUTORADIOBUTTON) return;
        setChecked(true);
        // The group may hold other kinds of window, so the type is checked first. Unchecking by
        // message emits no click, so the siblings send no BN_CLICKED.
        for (HWND h : RadioGroupOf(hwnd()))
            if (h != hwnd() && (GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
};

class GroupBox : public QGroupBox, public ControlWidget {
public:
    // Controls inside the frame are siblings of the group box, so the mouse must pass through it
    // to reach them.
    explicit GroupBox(QWidget* parent) : QGroupBox(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    LRESULT controlMessage(UINT, WPARAM, LPARAM, bool& handled) override {
        handled = false;
        return 0;
    }
    void setControlText(const QString& text) override { setTitle(text); }
};

}  // namespace

// The new object is given out twice, as QWidget and as ControlWidget, because these are separate
// bases. Its text is set before the window handle is attached. Types without a case of their own
// become push buttons.
QWidget* MakeButton(HWND, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control) {
    QWidget* w = nullptr;
    switch (ButtonType(cs.style)) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* b = new CheckBox(parent, cs.style);
        b->setText(FromUtf8(cs.lpszName));
        w = b, control = b;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* b = new RadioButton(parent, cs.style);
        b->setText(FromUtf8(cs.lpszName));
        w = b, control = b;
        break;
    }
    case BS_GROUPBOX: {
        auto* b = new GroupBox(parent);
        b->setTitle(FromUtf8(cs.lpszName));
        w = b, control = b;
        break;
    }
    default: {
        auto* b = new PushButton(parent, cs.style);
        b->setText(FromUtf8(cs.lpszName));
        w = b, control = b;
        break;
    }
    }
    return w;
}

}  // namespace win::detail
