// Dialogs from resource-script templates and their controls, against the real layer
// under offscreen Qt: every control with its id, text and state, the notifications of
// typing, clicking and choosing, modal runs driven by a script, and the rendered dialog.
#include "dialog_test_ids.h"

#include <windows.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTabBar>

#include "internal/control.h"

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

struct Command {
    int id;
    int code;
};
std::vector<Command> g_commands;
std::vector<UINT> g_notifies;
LPARAM g_init = 0;
bool g_vetoTabChange = false;
std::string g_nameOnOk;

// A press and release inside an edit at x, with the focus it takes as Qt gives it on a real press.
void ClickInto(HWND edit, int x) {
    win::detail::WidgetOf(edit)->setFocus(Qt::MouseFocusReason);
    win::test::Mouse(edit, WM_LBUTTONDOWN, x, 2);
    win::test::Mouse(edit, WM_LBUTTONUP, x, 2);
}

INT_PTR CALLBACK RecordingDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        g_init = lParam;
        return TRUE;
    case WM_COMMAND:
        g_commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            char name[64];
            GetDlgItemText(dialog, IDC_NAME, name, sizeof name);
            g_nameOnOk = LOWORD(wParam) == IDOK ? name : "";
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    case WM_NOTIFY:
        g_notifies.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        if (reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGING && g_vetoTabChange) {
            SetWindowLongPtr(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

bool Saw(int id, int code) {
    for (const Command& c : g_commands)
        if (c.id == id && c.code == code) return true;
    return false;
}

std::string ClassOf(HWND h) {
    char cls[64] = {0};
    GetClassName(h, cls, sizeof cls);
    return cls;
}

std::string TextOf(HWND h) {
    char text[256] = {0};
    GetWindowText(h, text, sizeof text);
    return text;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        g_notifies.clear();
        win::test::ClearDialogsShown();
        dialog_ = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_ALL), nullptr, RecordingDlgProc, 42);
        ASSERT_NE(dialog_, nullptr);
        ShowWindow(dialog_, SW_SHOW);
        win::test::ProcessEvents();
        g_commands.clear();
    }
    void TearDown() override {
        if (IsWindow(dialog_)) DestroyWindow(dialog_);
    }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }

    HWND dialog_ = nullptr;
};

TEST_F(DialogTest, TemplateGivesEveryControlWithIdTextAndState) {
    EXPECT_EQ(g_init, 42);
    EXPECT_EQ(TextOf(dialog_), "Every control");
    struct Expect {
        int id;
        const char* cls;
        const char* text;
        DWORD styleBits;
    };
    const Expect expected[] = {
        {IDC_NAME, "Edit", "", WS_TABSTOP | ES_AUTOHSCROLL},
        {IDC_NOTES, "Edit", "", ES_MULTILINE | WS_VSCROLL},
        {IDC_ENABLED, "Button", "&Enabled", BS_AUTOCHECKBOX | WS_TABSTOP},
        {IDC_MIXED, "Button", "&Mixed", BS_AUTO3STATE},
        {IDC_ONE, "Button", "&One", BS_AUTORADIOBUTTON | WS_GROUP},
        {IDC_TWO, "Button", "&Two", BS_AUTORADIOBUTTON},
        {IDC_LIST, "ListBox", "", LBS_SORT | LBS_NOTIFY},
        {IDC_COMBO, "ComboBox", "", CBS_DROPDOWNLIST},
        {IDC_ITEMS, "SysListView32", "", LVS_REPORT},
        {IDC_SPIN, "msctls_updown32", "", UDS_SETBUDDYINT},
        {IDC_SCROLL, "ScrollBar", "", 0},
        {IDC_TABS, "SysTabControl32", "", 0},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", 0},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.id);
        HWND h = Item(e.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetDlgCtrlID(h), e.id);
        EXPECT_EQ(GetParent(h), dialog_);
        EXPECT_STREQ(ClassOf(h).c_str(), e.cls);
        EXPECT_EQ(TextOf(h), e.text);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & e.styleBits, e.styleBits);
        EXPECT_TRUE(IsWindowVisible(h));
    }
    EXPECT_EQ(LOWORD(SendMessage(dialog_, DM_GETDEFID, 0, 0)), IDOK);

    // Places follow the dialog units of the template's font.
    RECT du{40, 7, 140, 19};
    ASSERT_TRUE(MapDialogRect(dialog_, &du));
    RECT edit;
    GetWindowRect(Item(IDC_NAME), &edit);
    POINT tl{edit.left, edit.top};
    ScreenToClient(dialog_, &tl);
    EXPECT_EQ(tl.x, du.left);
    EXPECT_EQ(tl.y, du.top);
    EXPECT_EQ(edit.right - edit.left, du.right - du.left);
}

TEST_F(DialogTest, ButtonStatesAndRadioGroups) {
    CheckDlgButton(dialog_, IDC_ENABLED, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_ENABLED), BST_CHECKED);
    win::test::ClickDlgButton(dialog_, IDC_ENABLED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_ENABLED), BST_UNCHECKED);
    EXPECT_TRUE(Saw(IDC_ENABLED, BN_CLICKED));

    // Three states in turn; a plain check box leaves the state to its owner.
    std::vector<UINT> states;
    for (int i = 0; i < 3; ++i) {
        win::test::ClickDlgButton(dialog_, IDC_MIXED);
        states.push_back(IsDlgButtonChecked(dialog_, IDC_MIXED));
    }
    EXPECT_EQ(states, (std::vector<UINT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
    win::test::ClickDlgButton(dialog_, IDC_MANUAL);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_MANUAL), BST_UNCHECKED);
    EXPECT_TRUE(Saw(IDC_MANUAL, BN_CLICKED));

    // A radio group keeps one choice and leaves the next group alone.
    win::test::ClickDlgButton(dialog_, IDC_LEFT);
    win::test::ClickDlgButton(dialog_, IDC_ONE);
    win::test::ClickDlgButton(dialog_, IDC_THREE);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_ONE), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_TWO), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_THREE), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_LEFT), BST_CHECKED);
    CheckRadioButton(dialog_, IDC_ONE, IDC_THREE, IDC_TWO);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_TWO), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_THREE), BST_UNCHECKED);
}

TEST_F(DialogTest, EditsReportEveryChange) {
    win::test::TypeDlgItemText(dialog_, IDC_NAME, "Main menu");
    EXPECT_TRUE(Saw(IDC_NAME, EN_CHANGE));
    char text[64];
    EXPECT_EQ(GetDlgItemText(dialog_, IDC_NAME, text, sizeof text), 9u);
    EXPECT_STREQ(text, "Main menu");

    // Text set by the program is a change too, and the limit cuts what is typed.
    g_commands.clear();
    SetDlgItemText(dialog_, IDC_NAME, "x");
    EXPECT_TRUE(Saw(IDC_NAME, EN_CHANGE));
    SendDlgItemMessage(dialog_, IDC_NAME, EM_LIMITTEXT, 4, 0);
    win::test::TypeDlgItemText(dialog_, IDC_NAME, "abcdefgh");
    GetDlgItemText(dialog_, IDC_NAME, text, sizeof text);
    EXPECT_STREQ(text, "abcd");

    // Several lines come out with CR LF.
    win::test::TypeDlgItemText(dialog_, IDC_NOTES, "one\ntwo");
    GetDlgItemText(dialog_, IDC_NOTES, text, sizeof text);
    EXPECT_STREQ(text, "one\r\ntwo");
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_NOTES, EM_GETLINECOUNT, 0, 0), 2);

    struct IntCase {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    const IntCase ints[] = {
        {"42", FALSE, 42, TRUE},   {" -7 ", TRUE, static_cast<UINT>(-7), TRUE}, {"-7", FALSE, 0, FALSE},
        {"12a", FALSE, 0, FALSE},  {"", FALSE, 0, FALSE},                       {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        SetDlgItemText(dialog_, IDC_NOTES, c.text);
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dialog_, IDC_NOTES, &ok, c.isSigned), c.value);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST_F(DialogTest, ListAndComboBoxesNotifyOnlyTheUsersChoice) {
    for (const char* s : {"pear", "Apple", "fig"}) SendDlgItemMessage(dialog_, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    char text[32];
    SendDlgItemMessage(dialog_, IDC_LIST, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Apple");  // LBS_SORT
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_LIST, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("PEAR")), 2);
    SendDlgItemMessage(dialog_, IDC_LIST, LB_SETCURSEL, 1, 0);
    EXPECT_FALSE(Saw(IDC_LIST, LBN_SELCHANGE));
    win::test::SelectDlgItem(dialog_, IDC_LIST, 2);
    EXPECT_TRUE(Saw(IDC_LIST, LBN_SELCHANGE));
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_LIST, LB_GETCURSEL, 0, 0), 2);

    for (const char* s : {"50", "60", "70"}) SendDlgItemMessage(dialog_, IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_COMBO, CB_GETCURSEL, 0, 0), CB_ERR);
    SendDlgItemMessage(dialog_, IDC_COMBO, CB_SETITEMDATA, 1, 600);
    SendDlgItemMessage(dialog_, IDC_COMBO, CB_SETCURSEL, 0, 0);
    EXPECT_FALSE(Saw(IDC_COMBO, CBN_SELCHANGE));
    win::test::SelectDlgItem(dialog_, IDC_COMBO, 1);
    EXPECT_TRUE(Saw(IDC_COMBO, CBN_SELCHANGE));
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_COMBO, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_COMBO, CB_GETITEMDATA, 1, 0), 600);
    GetDlgItemText(dialog_, IDC_COMBO, text, sizeof text);
    EXPECT_STREQ(text, "60");
}

// The text typed into an editable combo box stays when entries are added, the first included.
TEST_F(DialogTest, AddingToAComboKeepsTheTypedText) {
    HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 100, 80, dialog_,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(901)), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    win::test::TypeDlgItemText(dialog_, 901, "*menu");
    SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("*menu"));
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("older"));
    char text[32] = "";
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "*menu");
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    DestroyWindow(combo);
}

int CALLBACK ByDataDescending(LPARAM a, LPARAM b, LPARAM sortParam) {
    EXPECT_EQ(sortParam, 77);
    return static_cast<int>(b - a);
}

TEST_F(DialogTest, ListViewColumnsItemsSortAndSelection) {
    HWND list = Item(IDC_ITEMS);
    const char* headers[] = {"Name", "Connection"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMN col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<char*>(headers[c]);
        col.cx = 80;
        EXPECT_EQ(SendMessage(list, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col)), c);
    }
    const char* names[] = {"Busy", "No answer", "Done"};
    for (int i = 0; i < 3; ++i) {
        LVITEM it{};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = i;
        it.pszText = const_cast<char*>(names[i]);
        it.lParam = 10 + i;
        ASSERT_EQ(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)), i);
        LVITEM sub{};
        sub.iSubItem = 1;
        sub.pszText = LPSTR_TEXTCALLBACK;
        SendMessage(list, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&sub));
    }
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 3);
    // The display callback was asked for the second column.
    EXPECT_NE(std::count(g_notifies.begin(), g_notifies.end(), LVN_GETDISPINFO), 0);

    ASSERT_TRUE(SendMessage(list, LVM_SORTITEMS, 77, reinterpret_cast<LPARAM>(ByDataDescending)));
    char text[32];
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
        LVITEM it{};
        it.iSubItem = 0;
        it.pszText = text;
        it.cchTextMax = sizeof text;
        SendMessage(list, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&it));
        order.push_back(text);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Done", "No answer", "Busy"}));

    g_notifies.clear();
    LVITEM state{};
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(std::count(g_notifies.begin(), g_notifies.end(), LVN_ITEMCHANGED), 1);
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED), 1);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // Single selection: choosing another item deselects the first.
    SendMessage(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(DialogTest, UpDownWritesItsBuddy) {
    HWND spin = Item(IDC_SPIN);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(spin, UDM_GETBUDDY, 0, 0)), Item(IDC_COUNT));
    SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(5, 1));
    EXPECT_EQ(SendMessage(spin, UDM_GETRANGE, 0, 0), MAKELONG(5, 1));
    SendMessage(spin, UDM_SETPOS, 0, MAKELPARAM(9, 0));  // clamped to the range
    char text[16];
    GetDlgItemText(dialog_, IDC_COUNT, text, sizeof text);
    EXPECT_STREQ(text, "5");
    SetDlgItemText(dialog_, IDC_COUNT, "3");
    EXPECT_EQ(LOWORD(SendMessage(spin, UDM_GETPOS, 0, 0)), 3);
}

TEST_F(DialogTest, TabControlAsksBeforeChanging) {
    HWND tabs = Item(IDC_TABS);
    for (const char* t : {"General", "Security"}) {
        TCITEM item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<char*>(t);
        item.lParam = 5;
        SendMessage(tabs, TCM_INSERTITEM, SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(g_notifies.empty());
    // A click asks first; a refusal keeps the tab.
    auto* bar = win::detail::WidgetOf(tabs)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    auto click = [bar](int tab) {
        QPoint p = bar->tabRect(tab).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    };
    g_vetoTabChange = true;
    click(0);
    g_vetoTabChange = false;
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(g_notifies, std::vector<UINT>{TCN_SELCHANGING});
    click(0);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(g_notifies, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));

    RECT r{0, 0, 100, 100};
    SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    EXPECT_GT(r.top, 0);
    EXPECT_LT(r.right, 100);
}

TEST_F(DialogTest, TabOrderAndGroups) {
    // Tab stops in template order, wrapping; statics and later radio buttons are no stops.
    std::vector<int> order;
    HWND h = GetNextDlgTabItem(dialog_, nullptr, FALSE);
    for (int i = 0; i < 20 && h; ++i) {
        order.push_back(GetDlgCtrlID(h));
        h = GetNextDlgTabItem(dialog_, h, FALSE);
        if (order.size() > 1 && GetDlgCtrlID(h) == order.front()) break;
    }
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(order[0], IDC_NAME);
    EXPECT_EQ(order[1], IDC_NOTES);
    EXPECT_EQ(order[2], IDC_ENABLED);
    EXPECT_EQ(std::count(order.begin(), order.end(), IDC_TWO), 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), IDC_ONE), 1);
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dialog_, Item(IDC_NAME), TRUE)), order.back());
    // Within a group the arrows go round: One, Two, Three, One.
    EXPECT_EQ(GetNextDlgGroupItem(dialog_, Item(IDC_ONE), FALSE), Item(IDC_TWO));
    EXPECT_EQ(GetNextDlgGroupItem(dialog_, Item(IDC_THREE), FALSE), Item(IDC_ONE));
    EXPECT_EQ(GetNextDlgGroupItem(dialog_, Item(IDC_ONE), TRUE), Item(IDC_THREE));
}

// Reached by Tab or Shift+Tab, a single-line edit has its whole text selected for typing
// over; a multi-line edit keeps its caret, and so does an edit the user clicks into. Tab
// moves the focus either in the control's own widget or, where the dialog gets the key
// (the dialog itself has the focus, or a key sent to it), in the dialog manager.
TEST_F(DialogTest, TabSelectsTheTextOfASingleLineEdit) {
    enum How { TabKey, TabToDialog, Click };
    struct Case {
        const char* what;
        int edit;
        How how;    // Tab from the control next to the edit in tab order, or a click
        bool shift;
        bool selected; // whether the edit's whole text is selected afterwards
    };
    const Case cases[] = {
        {"Tab into a single-line edit, round from the last control", IDC_NAME, TabKey, false, true},
        {"Shift+Tab into a single-line edit", IDC_NAME, TabKey, true, true},
        {"Tab into a multi-line edit", IDC_NOTES, TabKey, false, false},
        {"the dialog's Tab into a single-line edit", IDC_NAME, TabToDialog, false, true},
        {"the dialog's Shift+Tab into a single-line edit", IDC_NAME, TabToDialog, true, true},
        {"the dialog's Tab into a multi-line edit", IDC_NOTES, TabToDialog, false, false},
        {"the dialog's Shift+Tab into a multi-line edit", IDC_NOTES, TabToDialog, true, false},
        {"a click into a single-line edit", IDC_NAME, Click, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        HWND edit = Item(c.edit);
        SetDlgItemText(dialog_, c.edit, "Old");
        SendMessage(edit, EM_SETSEL, 1, 1);
        SetFocus(c.how == Click ? Item(IDC_ENABLED) : GetNextDlgTabItem(dialog_, edit, c.shift ? FALSE : TRUE));
        win::test::ProcessEvents();
        ASSERT_NE(GetFocus(), edit);
        switch (c.how) {
        case TabKey: win::test::Key(nullptr, VK_TAB, c.shift ? MK_SHIFT : 0); break;
        case TabToDialog:
            win::test::Mouse(dialog_, WM_MOUSEMOVE, 1, 1, c.shift ? MK_SHIFT : 0); // Shift held or not
            SendMessage(dialog_, WM_KEYDOWN, VK_TAB, 0);
            break;
        case Click:
            ClickInto(edit, 2);
            break;
        }
        win::test::ProcessEvents();
        EXPECT_EQ(GetFocus(), edit);
        DWORD from = 9, to = 9;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        EXPECT_EQ(from == 0 && to == 3, c.selected) << from << ".." << to;
        EXPECT_EQ(TextOf(edit), "Old");
        TearDown();
    }
}

// Another top-level window of the program takes the activation (a help window opened with F1,
// a window the window manager switched to) and goes away or is left: when the dialog is
// active again, the control that had the keys has them again and typing goes on in it.
TEST_F(DialogTest, KeysComeBackToTheControlThatHadThemWhenTheDialogIsActiveAgain) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "OtherTopLevel";
    RegisterClass(&wc);
    struct Case {
        const char* what;
        int control;       // the control with the keys when the dialog goes inactive
        bool destroyOther; // the other window goes away, or stays behind the dialog
    };
    const Case cases[] = {
        {"an edit, the other window destroyed", IDC_NAME, true},
        {"an edit, switched back to from the other window", IDC_NAME, false},
        {"a multi-line edit, the other window destroyed", IDC_NOTES, true},
        {"a button, switched back to", IDC_ENABLED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        HWND control = Item(c.control);
        SetFocus(control);
        win::test::ProcessEvents();
        ASSERT_EQ(GetFocus(), control);
        HWND other = CreateWindowEx(0, "OtherTopLevel", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150,
                                    nullptr, nullptr, nullptr, nullptr);
        HWND otherEdit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 4, 100, 20, other,
                                        nullptr, nullptr, nullptr);
        SetFocus(otherEdit);
        win::test::ProcessEvents();
        ASSERT_EQ(GetActiveWindow(), other);
        ASSERT_EQ(GetFocus(), otherEdit);
        if (c.destroyOther) DestroyWindow(other);
        SetActiveWindow(dialog_); // as the window manager does
        win::test::ProcessEvents();
        EXPECT_EQ(GetFocus(), control);
        if (c.control == IDC_NAME) {
            SetDlgItemText(dialog_, IDC_NAME, "abc");
            SendMessage(control, EM_SETSEL, 3, 3);
            win::test::Key(nullptr, 'D', 0, "d");
            win::test::ProcessEvents();
            EXPECT_EQ(TextOf(control), "abcd");
        }
        if (IsWindow(other)) DestroyWindow(other);
        TearDown();
    }
}

// A dialog whose procedure fills its edits while it initialises, as a form shows what it edits.
INT_PTR CALLBACK FillingDlgProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    SetDlgItemText(dialog, IDC_NAME, "Old");
    SetDlgItemText(dialog, IDC_NOTES, "Old");
    return TRUE;
}

// Where the dialog manager gives an edit the keys (the dialog's first control as it opens,
// Tab, a label's mnemonic, WM_NEXTDLGCTL), what the user types replaces the text shown; a
// multi-line edit, and an edit given the keys by a click or by the program's SetFocus, take
// the typing at the caret instead.
TEST(DialogFocus, TypingReplacesTheTextOfAnEditTheDialogManagerFocuses) {
    enum How { Opening, Tab, Mnemonic, NextNamed, NextForward, NextBack, ProgramFocus, Click };
    struct Case {
        const char* what;
        int edit;
        How how;
        const char* typed; // the edit's text after "New" is typed (the caret was after "O")
    };
    const Case cases[] = {
        {"the dialog opening on its first control", IDC_NAME, Opening, "New"},
        {"Tab", IDC_NAME, Tab, "New"},
        {"Alt and the letter of the edit's label", IDC_NAME, Mnemonic, "New"},
        {"WM_NEXTDLGCTL naming the edit", IDC_NAME, NextNamed, "New"},
        {"WM_NEXTDLGCTL to the next control", IDC_NAME, NextForward, "New"},
        {"WM_NEXTDLGCTL to the previous control", IDC_NAME, NextBack, "New"},
        {"WM_NEXTDLGCTL naming a multi-line edit", IDC_NOTES, NextNamed, "ONewld"},
        {"the program's SetFocus", IDC_NAME, ProgramFocus, "ONewld"},
        {"a click at the start of the edit", IDC_NAME, Click, "NewOld"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_ALL), nullptr, FillingDlgProc, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        win::test::ProcessEvents();
        HWND edit = GetDlgItem(dialog, c.edit);
        if (c.how != Opening) {
            const bool back = c.how == NextBack;
            SetFocus(GetNextDlgTabItem(dialog, edit, back ? FALSE : TRUE));
            SendMessage(edit, EM_SETSEL, 1, 1);
            win::test::ProcessEvents();
            ASSERT_NE(GetFocus(), edit);
        }
        switch (c.how) {
        case Opening: break;
        case Tab: win::test::Key(nullptr, VK_TAB); break;
        case Mnemonic: win::test::Key(nullptr, 'N', win::test::MK_ALT, "n"); break;
        case NextNamed: SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE); break;
        case NextForward: SendMessage(dialog, WM_NEXTDLGCTL, 0, FALSE); break;
        case NextBack: SendMessage(dialog, WM_NEXTDLGCTL, 1, FALSE); break;
        case ProgramFocus: SetFocus(edit); break;
        case Click:
            ClickInto(edit, 1);
            break;
        }
        win::test::ProcessEvents();
        EXPECT_EQ(GetFocus(), edit);
        win::test::Type("New");
        win::test::ProcessEvents();
        EXPECT_EQ(TextOf(edit), c.typed);
        DestroyWindow(dialog);
    }
}

// Mnemonics: Alt and a letter, or the letter alone where the focus takes no characters, act
// on the control whose text has "&letter", looked for from the control after the focus on.
TEST_F(DialogTest, MnemonicsPressButtonsAndPassTheFocusOnFromLabels) {
    struct Case {
        const char* what;
        int focus;      // the control with the focus before the key
        int disabled;   // a control disabled first, or 0
        int vk;         // the key, with Alt or alone
        bool alt;
        int clicked;    // the control that reports BN_CLICKED, or 0 for none at all
        int focusAfter; // the control with the focus afterwards
        const char* name; // the text of the name edit afterwards
    };
    const Case cases[] = {
        {"Alt+letter in an edit checks the check box", IDC_NAME, 0, 'E', true, IDC_ENABLED, IDC_ENABLED, "Old"},
        {"Alt+letter picks the radio button", IDC_NAME, 0, 'T', true, IDC_TWO, IDC_TWO, "Old"},
        {"the letter alone on a check box", IDC_ENABLED, 0, 'T', false, IDC_TWO, IDC_TWO, "Old"},
        {"a letter two controls share: the one after the focus, a push button", IDC_THREE, 0, 'H', true, IDHELP,
         IDHELP, "Old"},
        {"a label passes the focus to the edit after it", IDOK, 0, 'N', true, 0, IDC_NAME, "Old"},
        {"no control has the letter", IDC_NAME, 0, 'Z', true, 0, IDC_NAME, "Old"},
        {"a disabled control is passed over", IDC_NAME, IDC_ENABLED, 'E', true, 0, IDC_NAME, "Old"},
        {"the letter alone in an edit is typed there", IDC_NAME, 0, 'E', false, 0, IDC_NAME, "Olde"},
        {"the letter alone in a list chooses in the list", IDC_LIST, 0, 'T', false, 0, IDC_LIST, "Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SetDlgItemText(dialog_, IDC_NAME, "Old");
        if (c.disabled) EnableWindow(Item(c.disabled), FALSE);
        SetFocus(Item(c.focus));
        SendMessage(Item(IDC_NAME), EM_SETSEL, 3, 3);
        win::test::ProcessEvents();
        g_commands.clear();
        const char text[2] = {static_cast<char>(c.vk - 'A' + 'a'), 0};
        win::test::Key(nullptr, c.vk, c.alt ? win::test::MK_ALT : 0, text);
        win::test::ProcessEvents();

        const bool clicked = std::any_of(g_commands.begin(), g_commands.end(),
                                         [](const Command& m) { return m.code == BN_CLICKED; });
        EXPECT_EQ(clicked, c.clicked != 0);
        if (c.clicked) {
            EXPECT_TRUE(Saw(c.clicked, BN_CLICKED));
        }
        if (c.clicked == IDC_ENABLED) {
            EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_ENABLED), BST_CHECKED);
        }
        if (c.clicked == IDC_TWO) {
            EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_TWO), BST_CHECKED);
        }
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusAfter);
        EXPECT_EQ(TextOf(Item(IDC_NAME)), c.name);
        if (c.focus != IDC_NAME && c.focusAfter == IDC_NAME) {
            // Reached from its label, the edit's text is selected for typing over.
            DWORD from = 9, to = 9;
            SendMessage(Item(IDC_NAME), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            EXPECT_EQ(from, 0u);
            EXPECT_EQ(to, 3u);
        }
        TearDown();
    }
}

TEST_F(DialogTest, CentredOverItsOwner) {
    HWND centred = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_CENTERED), dialog_, RecordingDlgProc, 0);
    ASSERT_NE(centred, nullptr);
    RECT owner, own;
    GetWindowRect(dialog_, &owner);
    GetWindowRect(centred, &own);
    EXPECT_NEAR((own.left + own.right) / 2, (owner.left + owner.right) / 2, 1);
    EXPECT_NEAR((own.top + own.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
    DestroyWindow(centred);
}

// A template that gives no place is centred too: over the owner's window, or without one
// over the program's active window; one that gives a place keeps it, as does a dialog that
// moves itself while it initialises.
INT_PTR CALLBACK MovingDlgProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) SetWindowPos(dialog, nullptr, 5, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return FALSE;
}

TEST_F(DialogTest, WithoutAPlaceOfItsOwnADialogIsCentredOverItsOwnersWindow) {
    MoveWindow(dialog_, 200, 150, 500, 400, TRUE);
    RECT owner;
    GetWindowRect(dialog_, &owner);
    const auto centredOverOwner = [&](HWND d) {
        RECT own;
        GetWindowRect(d, &own);
        return std::abs((own.left + own.right) / 2 - (owner.left + owner.right) / 2) <= 1 &&
               std::abs((own.top + own.bottom) / 2 - (owner.top + owner.bottom) / 2) <= 1;
    };
    // Owned by a control of the window: the window is what it is centred over.
    HWND owned = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_UNPLACED), Item(IDC_NAME), RecordingDlgProc, 0);
    ASSERT_NE(owned, nullptr);
    EXPECT_TRUE(centredOverOwner(owned));
    DestroyWindow(owned);
    SetActiveWindow(dialog_);
    HWND unowned = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_UNPLACED), nullptr, RecordingDlgProc, 0);
    ASSERT_NE(unowned, nullptr);
    EXPECT_TRUE(centredOverOwner(unowned));
    DestroyWindow(unowned);

    HWND placed = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_ALL), dialog_, RecordingDlgProc, 0);
    ASSERT_NE(placed, nullptr);
    EXPECT_FALSE(centredOverOwner(placed));
    DestroyWindow(placed);
    RECT r;
    HWND moved = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_UNPLACED), dialog_, MovingDlgProc, 0);
    ASSERT_NE(moved, nullptr);
    GetWindowRect(moved, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    DestroyWindow(moved);
}

TEST_F(DialogTest, RenderedDialogShowsItsControls) {
    SetDlgItemText(dialog_, IDC_NAME, "Rendered");
    win::test::ProcessEvents();
    std::string path = (std::filesystem::temp_directory_path() / ("dialog_" + std::to_string(getpid()) + ".png")).string();
    ASSERT_TRUE(win::test::SaveWindowPng(dialog_, path));
    QImage shot(QString::fromStdString(path));
    if (!std::getenv("QUILL_KEEP_PNG")) std::filesystem::remove(path);
    ASSERT_FALSE(shot.isNull());
    RECT window;
    GetWindowRect(dialog_, &window);
    // Every visible control leaves more than one colour inside its rectangle.
    for (int id : {IDC_NAME, IDC_ENABLED, IDC_ONE, IDC_LIST, IDC_COMBO, IDC_ITEMS, IDOK, IDCANCEL}) {
        SCOPED_TRACE(id);
        RECT r;
        GetWindowRect(Item(id), &r);
        std::set<QRgb> colours;
        for (int y = r.top - window.top; y < r.bottom - window.top; ++y)
            for (int x = r.left - window.left; x < r.right - window.left; ++x)
                if (shot.valid(x, y)) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 1u);
    }
}

TEST_F(DialogTest, DisabledCaptionStaysReadableOnTheButtonFace) {
    EnableWindow(Item(IDC_ENABLED), FALSE);
    win::test::ProcessEvents();
    std::string path = (std::filesystem::temp_directory_path() / ("disabled_" + std::to_string(getpid()) + ".png")).string();
    ASSERT_TRUE(win::test::SaveWindowPng(dialog_, path));
    QImage shot(QString::fromStdString(path));
    if (!std::getenv("QUILL_KEEP_PNG")) std::filesystem::remove(path);
    ASSERT_FALSE(shot.isNull());
    RECT window, box;
    GetWindowRect(dialog_, &window);
    GetWindowRect(Item(IDC_ENABLED), &box);
    // The caption lies right of the check mark's square: some of its pixels stand out from
    // the face by a clear contrast.
    const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
    const int face = qGray(GetRValue(faceColour), GetGValue(faceColour), GetBValue(faceColour));
    int darkest = 255;
    for (int y = box.top - window.top; y < box.bottom - window.top; ++y)
        for (int x = box.left - window.left + (box.bottom - box.top); x < box.right - window.left; ++x)
            if (shot.valid(x, y)) darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    EXPECT_LT(darkest, face - 40);
}

class ModalDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        win::test::ClearDialogsShown();
    }
};

TEST_F(ModalDialogTest, ScriptFillsInAndPressesOk) {
    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, IDC_NAME, "Welcome");
        win::test::ClickDlgButton(dialog, IDC_TWO);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ALL), nullptr, RecordingDlgProc, 0), IDOK);
    EXPECT_EQ(g_nameOnOk, "Welcome");
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);
    const win::test::DialogRecord& r = win::test::DialogsShown()[0];
    EXPECT_EQ(r.caption, "Every control");
    EXPECT_EQ(r.result, IDOK);
    EXPECT_EQ(r.controls.size(), 22u);
}

TEST_F(ModalDialogTest, KeysReachDefaultAndCancelButtons) {
    win::test::ScriptNextDialog([](HWND dialog) {
        SetFocus(GetDlgItem(dialog, IDC_NAME));
        win::test::Key(nullptr, VK_RETURN);
        win::test::ProcessEvents();
    });
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ALL), nullptr, RecordingDlgProc, 0), IDOK);
    win::test::ScriptNextDialog([](HWND) {
        win::test::Key(nullptr, VK_ESCAPE);
        win::test::ProcessEvents();
    });
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ALL), nullptr, RecordingDlgProc, 0), IDCANCEL);
}

// A procedure that gives a control the focus while it initialises keeps that choice, also
// when it answers TRUE (which otherwise gives the first control the focus).
INT_PTR CALLBACK FocusOnOkDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetFocus(GetDlgItem(dialog, IDOK));
        return TRUE;
    }
    return RecordingDlgProc(dialog, msg, wParam, lParam);
}

TEST_F(ModalDialogTest, FocusChosenWhileInitialisingIsKept) {
    HWND focus = nullptr, ok = nullptr, first = nullptr;
    win::test::ScriptNextDialog([&](HWND dialog) {
        focus = GetFocus();
        ok = GetDlgItem(dialog, IDOK);
        first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ALL), nullptr, FocusOnOkDlgProc, 0);
    EXPECT_NE(first, ok);
    EXPECT_EQ(focus, ok);
    // Without a choice of its own the dialog starts on its first control.
    win::test::ScriptNextDialog([&](HWND dialog) {
        focus = GetFocus();
        first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ALL), nullptr, RecordingDlgProc, 0);
    EXPECT_EQ(focus, first);
}

// Over an owner that had the keys the choice holds for the toolkit too, which gives the keys
// back to the control it remembers when the window system activates the dialog: disabling the
// owner for the modal run must not make it forget.
TEST_F(ModalDialogTest, FocusChosenWhileInitialisingSurvivesTheOwnerBeingDisabled) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "FocusOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindowEx(0, "FocusOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    HWND edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20, owner, nullptr,
                               nullptr, nullptr);
    SetFocus(edit);
    QWidget* remembered = nullptr;
    QWidget* ok = nullptr;
    win::test::ScriptNextDialog([&](HWND dialog) {
        ok = win::detail::WidgetOf(GetDlgItem(dialog, IDOK));
        remembered = ok ? ok->window()->focusWidget() : nullptr;
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ALL), owner, FocusOnOkDlgProc, 0);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(remembered, ok);
    DestroyWindow(owner);
}

// In a modal run too, Alt and a letter presses the control it marks.
TEST_F(ModalDialogTest, MnemonicActsInAModalRun) {
    win::test::ScriptNextDialog([](HWND dialog) {
        SetFocus(GetDlgItem(dialog, IDC_NAME));
        win::test::Key(nullptr, 'T', win::test::MK_ALT, "t");
        win::test::ProcessEvents();
        win::test::Key(nullptr, VK_RETURN);
        win::test::ProcessEvents();
    });
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ALL), nullptr, RecordingDlgProc, 0), IDOK);
    EXPECT_TRUE(Saw(IDC_TWO, BN_CLICKED));
    EXPECT_EQ(g_nameOnOk, "");
}

// The owner is disabled while the dialog runs; the dialog itself takes clicks and keys.
TEST_F(ModalDialogTest, DialogOverADisabledOwnerTakesClicks) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ClickOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindowEx(0, "ClickOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(owner, SW_SHOW);
    bool ownerDisabled = false;
    win::test::ScriptNextDialog([&](HWND dialog) {
        ownerDisabled = !IsWindowEnabled(owner);
        win::test::ClickDlgButton(dialog, IDC_TWO);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ALL), owner, RecordingDlgProc, 0), IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(Saw(IDC_TWO, BN_CLICKED));
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(ModalDialogTest, UnscriptedDialogIsCancelledAndOwnerEnabledAgain) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ModalOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindowEx(0, "ModalOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ALL), owner, RecordingDlgProc, 0), IDCANCEL);
    EXPECT_TRUE(Saw(IDCANCEL, BN_CLICKED));
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
    EXPECT_EQ(DialogBoxParam(nullptr, "NOSUCHDIALOG", nullptr, RecordingDlgProc, 0), -1);
}

}  // namespace
