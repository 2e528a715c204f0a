// Property sheets and wizards over pages from resource-script templates: activation,
// OK refused by a page, Cancel, and wizard steps, driven by scripts.
#include "dialog_test_ids.h"

#include <windows.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Event {
    int page;  // the page's template id
    UINT code;
};
std::vector<Event> g_events;
bool g_vetoNext = false;
UINT g_destroySheetOn = 0;  // a notification on which the first page destroys its sheet
bool g_proposeName = false;  // the first page proposes a name as it becomes active, as long as it has none

int PageOf(HWND page) { return static_cast<int>(GetWindowLongPtr(page, DWLP_USER)); }

INT_PTR CALLBACK PageProc(HWND page, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* psp = reinterpret_cast<PROPSHEETPAGE*>(lParam);
        SetWindowLongPtr(page, DWLP_USER, static_cast<LONG_PTR>(psp->lParam));
        return TRUE;
    }
    if (msg != WM_NOTIFY) return FALSE;
    auto* n = reinterpret_cast<PSHNOTIFY*>(lParam);
    g_events.push_back({PageOf(page), n->hdr.code});
    LRESULT answer = 0;
    // The second page refuses OK while its box is not checked.
    if (n->hdr.code == PSN_APPLY && PageOf(page) == IDD_PAGE2 && IsDlgButtonChecked(page, IDC_ENABLED) != BST_CHECKED)
        answer = PSNRET_INVALID_NOCHANGEPAGE;
    if (n->hdr.code == PSN_WIZNEXT && g_vetoNext) answer = -1;
    if (n->hdr.code == PSN_SETACTIVE && g_proposeName && PageOf(page) == IDD_PAGE1 &&
        !GetWindowTextLength(GetDlgItem(page, IDC_NAME)))
        SetDlgItemText(page, IDC_NAME, "Proposed");
    if (n->hdr.code == g_destroySheetOn && PageOf(page) == IDD_PAGE1) {
        DestroyWindow(GetParent(page));
        return TRUE;
    }
    SetWindowLongPtr(page, DWLP_MSGRESULT, answer);
    return TRUE;
}

int Count(int page, UINT code) {
    int n = 0;
    for (const Event& e : g_events) n += e.page == page && e.code == code;
    return n;
}

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_vetoNext = false;
        g_destroySheetOn = 0;
        g_proposeName = false;
        win::test::ClearDialogsShown();
        for (int i = 0; i < 2; ++i) {
            pages_[i] = PROPSHEETPAGE{};
            pages_[i].dwSize = sizeof(PROPSHEETPAGE);
            pages_[i].pszTemplate = MAKEINTRESOURCE(i == 0 ? IDD_PAGE1 : IDD_PAGE2);
            pages_[i].pfnDlgProc = PageProc;
            pages_[i].lParam = i == 0 ? IDD_PAGE1 : IDD_PAGE2;
        }
        header_ = PROPSHEETHEADER{};
        header_.dwSize = sizeof header_;
        header_.dwFlags = PSH_PROPSHEETPAGE | PSH_HASHELP | PSH_NOAPPLYNOW;
        header_.pszCaption = "Call Transfer";
        header_.nPages = 2;
        header_.ppsp = pages_;
    }
    static HWND CurrentPage(HWND sheet) {
        return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }

    PROPSHEETPAGE pages_[2];
    PROPSHEETHEADER header_;
};

TEST_F(PropertySheetTest, PageVetoKeepsTheSheetOpenUntilFixed) {
    bool stayed = false;
    win::test::ScriptNextDialog([&](HWND sheet) {
        EXPECT_EQ(PageOf(CurrentPage(sheet)), IDD_PAGE1);
        SendMessage(sheet, PSM_SETCURSEL, 1, 0);  // the second page comes to life
        EXPECT_EQ(PageOf(CurrentPage(sheet)), IDD_PAGE2);
        SendMessage(sheet, PSM_SETCURSEL, 0, 0);
        win::test::ClickDlgButton(sheet, IDOK);
        // Refused: the sheet is still there, showing the page that refused.
        stayed = IsWindow(sheet) && IsWindowVisible(sheet);
        HWND second = CurrentPage(sheet);
        EXPECT_EQ(PageOf(second), IDD_PAGE2);
        CheckDlgButton(second, IDC_ENABLED, BST_CHECKED);
        win::test::ClickDlgButton(sheet, IDOK);
    });
    EXPECT_EQ(PropertySheet(&header_), 1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Count(IDD_PAGE2, PSN_APPLY), 2);
    EXPECT_EQ(Count(IDD_PAGE1, PSN_SETACTIVE), 2);
    EXPECT_GE(Count(IDD_PAGE1, PSN_KILLACTIVE), 1);
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);
    EXPECT_EQ(win::test::DialogsShown()[0].caption, "Call Transfer");
}

TEST_F(PropertySheetTest, PagesNeverShownAreNotAskedAndCancelResets) {
    win::test::ScriptNextDialog([](HWND sheet) {
        EXPECT_NE(GetDlgItem(sheet, IDHELP), nullptr);
        EXPECT_EQ(GetDlgItem(sheet, ID_APPLY_NOW), nullptr);
        win::test::ClickDlgButton(sheet, IDOK);
    });
    EXPECT_EQ(PropertySheet(&header_), 1);
    EXPECT_EQ(Count(IDD_PAGE1, PSN_APPLY), 1);
    EXPECT_EQ(Count(IDD_PAGE2, PSN_APPLY), 0);

    g_events.clear();
    win::test::ScriptNextDialog([](HWND sheet) { win::test::ClickDlgButton(sheet, IDCANCEL); });
    EXPECT_EQ(PropertySheet(&header_), 0);
    EXPECT_EQ(Count(IDD_PAGE1, PSN_QUERYCANCEL), 1);
    EXPECT_EQ(Count(IDD_PAGE1, PSN_RESET), 1);
    EXPECT_EQ(Count(IDD_PAGE1, PSN_APPLY), 0);
}

TEST_F(PropertySheetTest, WizardStepsBackNextAndFinish) {
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD;
    win::test::ScriptNextDialog([](HWND sheet) {
        EXPECT_EQ(GetDlgItem(sheet, IDOK), nullptr);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_WIZBACK)));
        g_vetoNext = true;
        win::test::ClickDlgButton(sheet, ID_WIZNEXT);
        EXPECT_EQ(PageOf(CurrentPage(sheet)), IDD_PAGE1);
        g_vetoNext = false;
        win::test::ClickDlgButton(sheet, ID_WIZNEXT);
        EXPECT_EQ(PageOf(CurrentPage(sheet)), IDD_PAGE2);
        win::test::ClickDlgButton(sheet, ID_WIZBACK);
        EXPECT_EQ(PageOf(CurrentPage(sheet)), IDD_PAGE1);
        win::test::ClickDlgButton(sheet, ID_WIZNEXT);
        SendMessage(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, ID_WIZNEXT)));
        win::test::ClickDlgButton(sheet, ID_WIZFINISH);
    });
    EXPECT_EQ(PropertySheet(&header_), 1);
    EXPECT_EQ(Count(IDD_PAGE2, PSN_WIZFINISH), 1);
    EXPECT_EQ(Count(IDD_PAGE1, PSN_WIZNEXT), 3);
}

}  // namespace

// Return presses Next, and Finish once the last page shows it, wherever the keys are.
TEST_F(PropertySheetTest, ReturnGoesOnThroughAWizard) {
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD;
    int shown = 0;
    win::test::ScriptNextDialog([&shown](HWND sheet) {
        SetFocus(GetNextDlgTabItem(CurrentPage(sheet), nullptr, FALSE));
        win::test::Key(nullptr, VK_RETURN);
        win::test::ProcessEvents();
        shown = PageOf(CurrentPage(sheet));
        SendMessage(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
        SetFocus(GetNextDlgTabItem(CurrentPage(sheet), nullptr, FALSE));
        win::test::Key(nullptr, VK_RETURN);
        win::test::ProcessEvents();
        if (IsWindowVisible(sheet)) win::test::ClickDlgButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(PropertySheet(&header_), 1);
    EXPECT_EQ(shown, IDD_PAGE2);
    EXPECT_EQ(Count(IDD_PAGE2, PSN_WIZFINISH), 1);
}

TEST_F(PropertySheetTest, PageThatDestroysAModelessSheetEndsTheRound) {
    // The sheet's own bookkeeping goes with it; nothing of it may be used afterwards.
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    for (UINT code : {PSN_APPLY, PSN_KILLACTIVE, PSN_RESET}) {
        SCOPED_TRACE(code);
        auto sheet = reinterpret_cast<HWND>(PropertySheet(&header_));
        ASSERT_TRUE(IsWindow(sheet));
        SendMessage(sheet, PSM_SETCURSEL, 1, 0);  // both pages made, the first shown
        SendMessage(sheet, PSM_SETCURSEL, 0, 0);
        g_events.clear();
        g_destroySheetOn = code;
        win::test::ClickDlgButton(sheet, code == PSN_RESET ? IDCANCEL : IDOK);
        EXPECT_FALSE(IsWindow(sheet));
        EXPECT_EQ(Count(IDD_PAGE2, PSN_APPLY), 0);
        EXPECT_EQ(Count(IDD_PAGE2, PSN_RESET), 0);
        if (IsWindow(sheet)) DestroyWindow(sheet);
    }
}

// The keyboard changes pages: Ctrl+Tab and Ctrl+PgDn forward, Ctrl+Shift+Tab and Ctrl+PgUp
// back (round at either end), from a control of a page; the arrows, Home and End on the
// focused tab control, which keeps the keys.
TEST_F(PropertySheetTest, KeysChangeThePageFromAPageAndOnTheFocusedTabs) {
    std::vector<int> shown;
    HWND focusAfterCtrlKeys = nullptr, focusAfterArrows = nullptr, secondBox = nullptr, tab = nullptr;
    int comboChoice = -1;
    win::test::ScriptNextDialog([&](HWND sheet) {
        tab = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETTABCONTROL, 0, 0));
        SetFocus(GetDlgItem(CurrentPage(sheet), IDC_NAME));
        const auto press = [&](int vk, WPARAM keys) {
            win::test::Key(nullptr, vk, keys);
            win::test::ProcessEvents();
            shown.push_back(PageOf(CurrentPage(sheet)));
        };
        press(VK_TAB, MK_CONTROL);
        press(VK_TAB, MK_CONTROL | MK_SHIFT);
        press(VK_NEXT, MK_CONTROL);
        press(VK_NEXT, MK_CONTROL);
        press(VK_PRIOR, MK_CONTROL);
        focusAfterCtrlKeys = GetFocus();
        // A control that would take the key for itself (a list steps its choice on PgDn)
        // leaves Ctrl+PgDn to the sheet.
        HWND combo = CreateWindowEx(0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 10,
                                    40, 100, 80, CurrentPage(sheet), reinterpret_cast<HMENU>(300), nullptr, nullptr);
        for (const char* item : {"one", "two", "three"})
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        SetFocus(combo);
        press(VK_NEXT, MK_CONTROL);
        comboChoice = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
        press(VK_PRIOR, MK_CONTROL);
        secondBox = GetDlgItem(CurrentPage(sheet), IDC_ENABLED);
        SetFocus(tab);
        press(VK_LEFT, 0);
        press(VK_LEFT, 0);
        press(VK_RIGHT, 0);
        press(VK_HOME, 0);
        press(VK_END, 0);
        focusAfterArrows = GetFocus();
        win::test::ClickDlgButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(PropertySheet(&header_), 0);
    const std::vector<int> want = {IDD_PAGE2, IDD_PAGE1, IDD_PAGE2, IDD_PAGE1, IDD_PAGE2, IDD_PAGE1, IDD_PAGE2,
                                   IDD_PAGE1, IDD_PAGE1, IDD_PAGE2, IDD_PAGE1, IDD_PAGE2};
    EXPECT_EQ(shown, want);
    EXPECT_EQ(focusAfterCtrlKeys, secondBox);  // the keys went into the page shown
    EXPECT_EQ(comboChoice, 0);
    EXPECT_EQ(focusAfterArrows, tab);
    // Each change asked the page it left.
    EXPECT_EQ(Count(IDD_PAGE1, PSN_KILLACTIVE) + Count(IDD_PAGE2, PSN_KILLACTIVE), 11);
}

// A page shown gives the keys as the dialog manager does, an edit with its whole text selected
// so that typing replaces it: a wizard's page to its first control, also a name the page
// proposes as it becomes active; a tabbed sheet's page when the keys were on the page left.
TEST_F(PropertySheetTest, APageShownGivesItsFirstEditTheKeysWithItsTextSelected) {
    g_proposeName = true;
    const auto name = [](HWND sheet) {
        char text[64] = {};
        GetDlgItemText(CurrentPage(sheet), IDC_NAME, text, sizeof text);
        return std::string(text);
    };
    const auto type = [](const char* text) {
        win::test::Type(text);
        win::test::ProcessEvents();
    };
    std::vector<std::string> names;
    HWND onSecond = nullptr, secondBox = nullptr;
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD;
    win::test::ScriptNextDialog([&](HWND sheet) {
        type("Mine");
        names.push_back(name(sheet));
        win::test::ClickDlgButton(sheet, ID_WIZNEXT);
        onSecond = GetFocus();
        secondBox = GetDlgItem(CurrentPage(sheet), IDC_ENABLED);
        win::test::ClickDlgButton(sheet, ID_WIZBACK);
        type("Yours");
        names.push_back(name(sheet));
        win::test::ClickDlgButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(PropertySheet(&header_), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Mine", "Yours"}));
    EXPECT_EQ(onSecond, secondBox);

    names.clear();
    HWND onTab = nullptr, tab = nullptr;
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    win::test::ScriptNextDialog([&](HWND sheet) {
        type("Mine");
        names.push_back(name(sheet));
        SendMessage(sheet, PSM_SETCURSEL, 1, 0);  // the program turns the page: the keys follow
        onSecond = GetFocus();
        secondBox = GetDlgItem(CurrentPage(sheet), IDC_ENABLED);
        win::test::Key(nullptr, VK_PRIOR, MK_CONTROL);
        win::test::ProcessEvents();
        type("Yours");
        names.push_back(name(sheet));
        tab = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETTABCONTROL, 0, 0));
        SetFocus(tab);
        SendMessage(sheet, PSM_SETCURSEL, 1, 0);  // the tabs keep the keys
        onTab = GetFocus();
        win::test::ClickDlgButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(PropertySheet(&header_), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Mine", "Yours"}));
    EXPECT_EQ(onSecond, secondBox);
    EXPECT_EQ(onTab, tab);
}
