// Controls: statics, edits, buttons, check boxes, radio buttons and group boxes.
#include "owl/control.h"

#include "windows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// Builds the standard Windows controls as window objects and moves their values to and from
// transfer buffers. Each type has one constructor that fills Attr for a window still to be created
// and one that takes the id of a control made from a dialog resource. Transfer copies in the
// requested direction and returns the number of bytes the control takes in the buffer, so a caller
// can step from one control to the next.
constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
}

TControl::TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, title, module) {
    Attr.Id = id;
    Attr.Style = kControlStyle;
    Attr.X = x, Attr.Y = y, Attr.W = w, Attr.H = h;
}

TControl::TControl(TWindow* parent, int resourceId, TModule* module) : TWindow(parent, nullptr, module) {
    Attr.Id = resourceId;
    SetFlag(wfFromResource);
    // The dialog template supplies this window, so it must not be created a second time along with
    // the parent.
    DisableAutoCreate();
}

// ---- static -----------------------------------------------------------------------------

TStatic::TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit,
                 TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), TextLimit(textLimit) {
    Attr.Style = (Attr.Style & ~WS_TABSTOP) | SS_LEFT;
}

TStatic::TStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), TextLimit(textLimit) {}

const char* TStatic::GetClassName() { return WC_STATIC; }

void TStatic::SetText(const char* text) {
    if (HWindow) ::SetWindowText(HWindow, text ? text : "");
}

int TStatic::GetText(char* buffer, int size) const {
    // Terminated first, so that a caller gets an empty string when there is no window yet.
    if (buffer && size > 0) buffer[0] = 0;
    return HWindow ? ::GetWindowText(HWindow, buffer, size) : 0;
}

std::string TStatic::GetText() const {
    // One more than the reported length, for the end zero that GetWindowText writes.
    std::vector<char> text(static_cast<std::size_t>(GetTextLen()) + 1);
    GetText(text.data(), static_cast<int>(text.size()));
    return text.data();
}

int TStatic::GetTextLen() const { return HWindow ? ::GetWindowTextLength(HWindow) : 0; }

// A zero TextLimit keeps the control out of the transfer. Otherwise it takes exactly TextLimit
// bytes, end zero included: a limit of 10 reads back at most 9 characters. A null buffer copies
// nothing and still gives the size.
UINT TStatic::Transfer(void* buffer, TTransferDirection direction) {
    if (!TextLimit) return 0;
    if (buffer && direction == tdGetData) GetText(static_cast<char*>(buffer), static_cast<int>(TextLimit));
    else if (buffer && direction == tdSetData) {
        // The part may lack its end zero: never read past the limit.
        const char* text = static_cast<const char*>(buffer);
        SetText(std::string(text, strnlen(text, TextLimit)).c_str());
    }
    return TextLimit;
}

// ---- edit -------------------------------------------------------------------------------

TEdit::TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit, bool multiline,
             TModule* module)
    : TStatic(parent, id, text, x, y, w, h, textLimit, module) {
    // Assigned afresh, not added to, because TStatic has just removed WS_TABSTOP and an edit must
    // be reachable with Tab.
    Attr.Style = kControlStyle | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
    if (multiline) Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
    EnableTransfer();
}

TEdit::TEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TStatic(parent, resourceId, textLimit, module) {
    EnableTransfer();
}

const char* TEdit::GetClassName() { return WC_EDIT; }

void TEdit::SetupWindow() {
    TStatic::SetupWindow();
    // Keeps typed text within what Transfer can carry: a TextLimit of 21 allows 20 characters plus
    // the end zero. Zero leaves the control's own limit.
    if (TextLimit > 0) LimitText(TextLimit - 1);
}

void TEdit::LimitText(UINT length) { SendMessage(EM_LIMITTEXT, length); }
void TEdit::SetSelection(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
void TEdit::GetSelection(int& start, int& end) const {
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s), end = static_cast<int>(e);
}
// TRUE lets the user undo the replacement; with nothing selected the text goes in at the caret.
void TEdit::Insert(const char* text) { SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text ? text : "")); }
bool TEdit::IsModified() const { return SendMessage(EM_GETMODIFY) != 0; }
void TEdit::ClearModify() { SendMessage(EM_SETMODIFY, FALSE); }
void TEdit::SetReadOnly(bool readOnly) { SendMessage(EM_SETREADONLY, readOnly); }

// ---- buttons ----------------------------------------------------------------------------

TButton::TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault,
                 TModule* module)
    : TControl(parent, id, text, x, y, w, h, module) {
    Attr.Style |= isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

TButton::TButton(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

const char* TButton::GetClassName() { return WC_BUTTON; }

void TButton::Click() { SendMessage(BM_CLICK); }

TGroupBox::TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module) {
    Attr.Style = (Attr.Style & ~WS_TABSTOP) | BS_GROUPBOX;
}

TGroupBox::TGroupBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

const char* TGroupBox::GetClassName() { return WC_BUTTON; }

TCheckBox::TCheckBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TGroupBox* group,
                     TModule* module)
    : TButton(parent, id, text, x, y, w, h, false, module), Group(group) {
    // The button type is a number in the low bits, not a set of flags, so the old one is masked
    // out before the new one goes in. The auto type changes its own state when clicked.
    Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTOCHECKBOX;
    EnableTransfer();
}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TButton(parent, resourceId, module), Group(group) {
    EnableTransfer();
}

UINT TCheckBox::GetCheck() const { return static_cast<UINT>(SendMessage(BM_GETCHECK)); }
void TCheckBox::SetCheck(UINT state) { SendMessage(BM_SETCHECK, state); }

// The state travels as 16 bits: 0 unchecked, 1 checked, 2 indeterminate. It is copied with memcpy
// since the buffer position need not be aligned.
UINT TCheckBox::Transfer(void* buffer, TTransferDirection direction) {
    std::uint16_t state = 0;
    if (buffer && direction == tdGetData) {
        state = static_cast<std::uint16_t>(GetCheck());
        std::memcpy(buffer, &state, sizeof state);
    } else if (buffer && direction == tdSetData) {
        std::memcpy(&state, buffer, sizeof state);
        SetCheck(state);
    }
    return sizeof state;
}

TRadioButton::TRadioButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TGroupBox* group,
                           TModule* module)
    : TCheckBox(parent, id, text, x, y, w, h, group, module) {
    Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TCheckBox(parent, resourceId, group, module) {}

// BM_SETCHECK does not clear the other buttons of a group as a click does, so checking one from
// code clears them here. The walk goes from sibling to sibling and ends when it comes back to this
// button. Any other state leaves the rest alone.
void TRadioButton::SetCheck(UINT state) {
    TCheckBox::SetCheck(state);
    if (state != BST_CHECKED || !HWindow) return;
    HWND dialog = ::GetParent(HWindow);
    for (HWND h = ::GetNextDlgGroupItem(dialog, HWindow, FALSE); h && h != HWindow;
         h = ::GetNextDlgGroupItem(dialog, h, FALSE)) {
        // The type test spares check boxes and push buttons that share the group.
        DWORD type = static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) ::SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}
