// List boxes and combo boxes: one implementation over the list messages of each class.
#include "owl/listbox.h"

#include <cstring>

#include "windows.h"

#include <algorithm>

// Fills, queries and transfers list boxes and combo boxes through one set of methods. The two
// window classes use different message numbers for the same operations, so a TListBox works
// through a table of them in Msgs, and TComboBox passes in another table. The data classes hold
// strings and selection outside the controls; Transfer empties and refills the control from them,
// or the reverse. Indexes are zero-based, and a negative one means no entry.
void TListBoxData::AddString(const char* text, bool select) {
    if (select) SelIndices.push_back(static_cast<int>(Strings.size()));
    Strings.emplace_back(text ? text : "");
}

void TListBoxData::Clear() {
    Strings.clear();
    SelIndices.clear();
}

void TComboBoxData::AddString(const char* text, bool select) {
    if (select) {
        // There is room for one selection, so a later selected string replaces an earlier one. The
        // index is taken before the string is added, which makes it the new string's position: 2
        // when two strings are already there.
        SelIndex = static_cast<int>(Strings.size());
        Selection = text ? text : "";
    }
    Strings.emplace_back(text ? text : "");
}

void TComboBoxData::Clear() {
    Strings.clear();
    SelIndex = -1;
    Selection.clear();
}

namespace {
// Both tables are filled by position, so they must keep the field order of TMessages: a swapped
// pair would still compile and send the wrong message.
struct TListMessageTables {
    static constexpr TListBox::TMessages List{LB_ADDSTRING,    LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                              LB_GETCOUNT,     LB_FINDSTRING,   LB_FINDSTRINGEXACT,
                                              LB_GETTEXTLEN,   LB_GETTEXT,      LB_GETCURSEL,    LB_SETCURSEL,
                                              LB_SELECTSTRING, LB_GETITEMDATA,  LB_SETITEMDATA, };
    static constexpr TListBox::TMessages Combo{CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                               CB_GETCOUNT,     CB_FINDSTRING,   CB_FINDSTRINGEXACT,
                                               CB_GETLBTEXTLEN, CB_GETLBTEXT,    CB_GETCURSEL,    CB_SETCURSEL,
                                               CB_SELECTSTRING, CB_GETITEMDATA,  CB_SETITEMDATA, };
};
const TListBox::TMessages* ListMessages() { return &TListMessageTables::List; }
} // namespace

// ---- list box ---------------------------------------------------------------------------

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TListBox(parent, id, x, y, w, h, *ListMessages(), module) {
    Attr.Style |= LBS_STANDARD;
}

TListBox::TListBox(TWindow* parent, int resourceId, TModule* module)
    : TListBox(parent, resourceId, *ListMessages(), module) {}

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, const TMessages& messages, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module), Msgs(messages) {
    EnableTransfer();
}

TListBox::TListBox(TWindow* parent, int resourceId, const TMessages& messages, TModule* module)
    : TControl(parent, resourceId, module), Msgs(messages) {
    EnableTransfer();
}

const char* TListBox::GetClassName() { return WC_LISTBOX; }

namespace {
LPARAM Text(const char* text) { return reinterpret_cast<LPARAM>(text ? text : ""); }
} // namespace

// The result is the place the control chose. LBS_STANDARD includes sorting, so it need not be the
// last one.
int TListBox::AddString(const char* text) { return static_cast<int>(SendMessage(Msgs.Add, 0, Text(text))); }
int TListBox::InsertString(const char* text, int index) {
    return static_cast<int>(SendMessage(Msgs.Insert, static_cast<WPARAM>(index), Text(text)));
}
int TListBox::DeleteString(int index) { return static_cast<int>(SendMessage(Msgs.Delete, static_cast<WPARAM>(index))); }
void TListBox::ClearList() { SendMessage(Msgs.Reset); }
int TListBox::GetCount() const { return static_cast<int>(SendMessage(Msgs.Count)); }
// The search starts behind startAfter and wraps round to the top; -1 starts at the first entry.
// Case is ignored.
int TListBox::FindString(const char* prefix, int startAfter) const {
    return static_cast<int>(SendMessage(Msgs.Find, static_cast<WPARAM>(startAfter), Text(prefix)));
}
int TListBox::FindExactString(const char* text, int startAfter) const {
    return static_cast<int>(SendMessage(Msgs.FindExact, static_cast<WPARAM>(startAfter), Text(text)));
}
int TListBox::GetStringLen(int index) const {
    return static_cast<int>(SendMessage(Msgs.TextLen, static_cast<WPARAM>(index)));
}
// The message takes no size, so the buffer must hold GetStringLen(index) + 1 characters.
int TListBox::GetString(char* buffer, int index) const {
    if (buffer) buffer[0] = 0;
    return static_cast<int>(SendMessage(Msgs.Text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
// A bad index gives a negative length and an empty result. For "Red" the length is 3: four
// characters are reserved for the text and its end zero, then the string is cut back to 3.
std::string TListBox::GetString(int index) const {
    int length = GetStringLen(index);
    if (length < 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetString(text.data(), index);
    text.resize(static_cast<std::size_t>(length));
    return text;
}
int TListBox::GetSelIndex() const {
    // In a multiple-selection list the current-selection message reports the entry with the focus
    // rectangle, selected or not, so the first selected entry is looked up instead.
    if (IsMultipleSel()) {
        std::vector<int> sel = GetSelIndexes();
        return sel.empty() ? -1 : sel.front();
    }
    return static_cast<int>(SendMessage(Msgs.GetCur));
}
int TListBox::SetSelIndex(int index) { return static_cast<int>(SendMessage(Msgs.SetCur, static_cast<WPARAM>(index))); }
std::string TListBox::GetSelString() const {
    int at = GetSelIndex();
    return at < 0 ? std::string() : GetString(at);
}
// Copies what fits and terminates it: with a size of 4, "Green" becomes "Gre" and 3 is returned.
// No selection gives an empty string and 0, an unusable buffer -1.
int TListBox::GetSelString(char* buffer, int size) const {
    if (!buffer || size <= 0) return -1;
    std::string text = GetSelString();
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    text.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
int TListBox::SetSelString(const char* prefix, int startAfter) {
    return static_cast<int>(SendMessage(Msgs.Select, static_cast<WPARAM>(startAfter), Text(prefix)));
}
LPARAM TListBox::GetItemData(int index) const { return SendMessage(Msgs.GetData, static_cast<WPARAM>(index)); }
int TListBox::SetItemData(int index, LPARAM data) {
    return static_cast<int>(SendMessage(Msgs.SetData, static_cast<WPARAM>(index), data));
}
bool TListBox::IsMultipleSel() const {
    // The address of the table tells the two classes apart, which works only while Msgs is a
    // reference. The style alone would not do, because a combo box can use the same bit with
    // another meaning.
    return &Msgs == ListMessages() && (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
}
int TListBox::GetSelCount() const {
    if (IsMultipleSel()) return static_cast<int>(SendMessage(LB_GETSELCOUNT));
    return GetSelIndex() < 0 ? 0 : 1;
}
std::vector<int> TListBox::GetSelIndexes() const {
    std::vector<int> out;
    if (!IsMultipleSel()) {
        if (int at = static_cast<int>(SendMessage(Msgs.GetCur)); at >= 0) out.push_back(at);
        return out;
    }
    // LB_GETSEL answers above 0 for a selected entry and below 0 on error, so unselected and
    // failed entries are both left out. The result is in ascending order.
    for (int i = 0, n = GetCount(); i < n; ++i)
        if (SendMessage(LB_GETSEL, static_cast<WPARAM>(i)) > 0) out.push_back(i);
    return out;
}
int TListBox::SetSel(int index, bool select) {
    // With single selection, deselecting clears whatever is selected, no matter which index was
    // given.
    if (!IsMultipleSel()) return SetSelIndex(select ? index : -1);
    return static_cast<int>(SendMessage(LB_SETSEL, select, index));
}
bool TListBox::SetTabStops(int count, const int* stops) {
    return SendMessage(LB_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(stops)) != 0;
}

// The buffer holds a pointer to the TListBoxData, not the data, so the size returned is that of a
// pointer. A null buffer or a null pointer in it leaves the control untouched.
UINT TListBox::Transfer(void* buffer, TTransferDirection direction) {
    // Transfer buffers are packed: the pointer may sit at any address.
    TListBoxData* data = nullptr;
    if (buffer) std::memcpy(&data, buffer, sizeof data);
    if (data && direction == tdSetData) {
        ClearList();
        for (const std::string& s : data->Strings) AddString(s.c_str());
        for (int at : data->SelIndices) SetSel(at, true);
    } else if (data && direction == tdGetData) {
        data->Clear();
        for (int i = 0, n = GetCount(); i < n; ++i) data->Strings.push_back(GetString(i));
        data->SelIndices = GetSelIndexes();
    }
    return sizeof(TListBoxData*);
}

// ---- combo box --------------------------------------------------------------------------

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit,
                     TModule* module)
    : TListBox(parent, id, x, y, w, h, TListMessageTables::Combo, module), TextLimit(textLimit) {
    Attr.Style |= style | WS_VSCROLL;
}

TComboBox::TComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TListBox(parent, resourceId, TListMessageTables::Combo, module), TextLimit(textLimit) {}

const char* TComboBox::GetClassName() { return WC_COMBOBOX; }

void TComboBox::SetupWindow() {
    TListBox::SetupWindow();
    if (TextLimit > 0) LimitText(TextLimit - 1);
}

std::string TComboBox::GetText() const {
    if (!HWindow) return {};
    std::string text(static_cast<std::size_t>(::GetWindowTextLength(HWindow)) + 1, '\0');
    int n = ::GetWindowText(HWindow, text.data(), static_cast<int>(text.size()));
    // GetWindowText may copy less than the length reported beforehand, so the string is cut to
    // what really arrived.
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

// A matching entry is selected so that list and text agree; the match ignores case, so "red"
// selects "Red". Text that is not in the list becomes the window text instead.
void TComboBox::SetText(const char* text) {
    if (!HWindow) return;
    int at = FindExactString(text);
    if (at >= 0) SetSelIndex(at);
    else ::SetWindowText(HWindow, text ? text : "");
}

void TComboBox::LimitText(UINT length) { SendMessage(CB_LIMITTEXT, length); }
void TComboBox::ShowList(bool show) { SendMessage(CB_SHOWDROPDOWN, show); }

// Works through a pointer as the list box does. Strings go in first because both ways of selecting
// need them: an index of 0 or more wins, otherwise Selection goes through SetText.
UINT TComboBox::Transfer(void* buffer, TTransferDirection direction) {
    TComboBoxData* data = nullptr;
    if (buffer) std::memcpy(&data, buffer, sizeof data);
    if (data && direction == tdSetData) {
        ClearList();
        for (const std::string& s : data->Strings) AddString(s.c_str());
        if (data->SelIndex >= 0) SetSelIndex(data->SelIndex);
        else SetText(data->Selection.c_str());
    } else if (data && direction == tdGetData) {
        data->Strings.clear();
        for (int i = 0, n = GetCount(); i < n; ++i) data->Strings.push_back(GetString(i));
        // Typed text that is no entry leaves -1 here, and Selection alone then carries it.
        data->SelIndex = GetSelIndex();
        data->Selection = GetText();
    }
    return sizeof(TComboBoxData*);
}
