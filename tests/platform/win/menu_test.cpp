// Menus as real Qt menus, popup set-up messages, commands and accelerators.
#include <windows.h>
#include <win/testing.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that menus changed through their handles read back correctly, appear as Qt menus, and
// send the right messages when opened, chosen from or reached by an accelerator. SetUp builds a
// bar with two popups and a window that carries it. The window procedure logs four menu messages
// in g_seen, and the tests compare them by position, so they clear the log before an action whose
// messages they count.
struct Seen {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<Seen> g_seen;

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    // Other messages are left out, so paint or focus traffic cannot shift the positions the tests
    // rely on.
    if (m == WM_INITMENU || m == WM_INITMENUPOPUP || m == WM_COMMAND || m == WM_MENUSELECT) g_seen.push_back({m, wp, lp});
    return DefWindowProc(h, m, wp, lp);
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the class once per process, as a second attempt with the same name would fail.
        static bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "MenuTestClass";
            return RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 100, "&Open...\tCtrl+O");
        // The separator counts as an item, which puts Exit at position 2.
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING, 101, "E&xit");
        view = CreatePopupMenu();
        AppendMenu(view, MF_STRING | MF_CHECKED, 200, "&Grid");
        bar = CreateMenu();
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
        // For a top-level window this argument is the menu. The window then owns it, so destroying
        // the window also frees the bar and its popups.
        hwnd = CreateWindowEx(0, "MenuTestClass", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              bar, nullptr, nullptr);
        win::test::ProcessEvents();
        g_seen.clear();
    }
    void TearDown() override { DestroyWindow(hwnd); }

    // Looks for the visible top-level widget whose title is the one given in SetUp; returns null
    // when none has a menu bar.
    QMenuBar* QtBar() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* b = top->findChild<QMenuBar*>(); b && top->isVisible() && top->windowTitle() == "Menus") return b;
        return nullptr;
    }

    HMENU bar = nullptr, file = nullptr, view = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(MenuTest, StatesAndItemsByCommandAndPosition) {
    EXPECT_EQ(GetMenu(hwnd), bar);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetSubMenu(bar, 1), view);
    EXPECT_EQ(GetMenuItemID(file, 2), 101u);
    EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED); // found inside a popup
    // CheckMenuItem returns the state before the change, hence MF_CHECKED although the item is now
    // unchecked.
    EXPECT_EQ(CheckMenuItem(bar, 200, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(GetMenuState(view, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_TRUE(GetMenuState(file, 101, MF_BYCOMMAND) & MF_GRAYED);
    // An unknown id gives all bits set and not 0, since 0 is the valid state of a plain enabled
    // item.
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), 0xFFFFFFFFu);
    char text[32];
    GetMenuString(bar, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&View");
    // Replaces the item where it stands, id included, so position 0 now answers 102.
    ModifyMenu(file, 100, MF_BYCOMMAND | MF_STRING, 102, "&Close");
    EXPECT_EQ(GetMenuItemID(file, 0), 102u);
    InsertMenu(file, 0, MF_BYPOSITION | MF_STRING, 103, "&New");
    EXPECT_EQ(GetMenuItemID(file, 0), 103u);
    EXPECT_TRUE(DeleteMenu(file, 103, MF_BYCOMMAND));
    // One item inserted and one deleted leaves the three from SetUp.
    EXPECT_EQ(GetMenuItemCount(file), 3);
}

TEST_F(MenuTest, OneDefaultItemPerMenu) {
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(SetMenuDefaultItem(file, 101, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), 101u);
    EXPECT_TRUE(GetMenuState(file, 101, MF_BYCOMMAND) & MF_DEFAULT);
    EXPECT_TRUE(SetMenuDefaultItem(file, 0, TRUE));  // by position: the first item takes it over
    // With TRUE the answer is a position, so 0 means the first item and not a missing one.
    EXPECT_EQ(GetMenuDefaultItem(file, TRUE, 0), 0u);
    EXPECT_FALSE(GetMenuState(file, 101, MF_BYCOMMAND) & MF_DEFAULT);
    // The search stays within the given menu, unlike the lookup by command that finds 200 from the
    // bar.
    EXPECT_FALSE(SetMenuDefaultItem(file, 200, FALSE));  // an item of another popup
    // This value removes the default item.
    EXPECT_TRUE(SetMenuDefaultItem(file, 0xFFFFFFFF, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), 0xFFFFFFFFu);
}

TEST_F(MenuTest, BarIsAQtMenuBarAboveTheClient) {
    QMenuBar* qbar = QtBar();
    ASSERT_NE(qbar, nullptr);
    ASSERT_EQ(qbar->actions().size(), 2);
    EXPECT_EQ(qbar->actions()[0]->text(), "&File");
    RECT client, window;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    // The client area is shorter than the window because the frame and the menu bar take their
    // share.
    EXPECT_LT(client.bottom, window.bottom - window.top);

    // Opening a popup: WM_INITMENU for the bar, then WM_INITMENUPOPUP for the popup.
    EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_GRAYED);
    QMenu* qfile = qbar->actions()[0]->menu();
    ASSERT_NE(qfile, nullptr);
    // Emitting the signal runs the set-up for opening without putting a popup on the screen.
    emit qfile->aboutToShow();
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msg, WM_INITMENU);
    EXPECT_EQ(g_seen[0].wp, reinterpret_cast<WPARAM>(bar));
    EXPECT_EQ(g_seen[1].msg, WM_INITMENUPOPUP);
    EXPECT_EQ(g_seen[1].wp, reinterpret_cast<WPARAM>(file));
    // The low word is the popup's position in the bar, 0 for File.
    EXPECT_EQ(LOWORD(g_seen[1].lp), 0);
    // The Qt menu shows the model's state at that moment.
    QList<QAction*> actions = qfile->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[2]->isEnabled());
    g_seen.clear();
    // Hovering gives WM_MENUSELECT and triggering gives WM_COMMAND, both with the item's id in the
    // low word.
    emit actions[0]->hovered();
    actions[0]->trigger();
    win::test::ProcessEvents();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msg, WM_MENUSELECT);
    EXPECT_EQ(LOWORD(g_seen[0].wp), 100);
    EXPECT_EQ(g_seen[1].msg, WM_COMMAND);
    // A high word of 0 marks a command from a menu; accelerators send 1.
    EXPECT_EQ(g_seen[1].wp, MAKEWPARAM(100, 0));
}

TEST_F(MenuTest, AltAndMnemonicOpensTheMenu) {
    QMenuBar* qbar = QtBar();
    ASSERT_NE(qbar, nullptr);
    SetFocus(hwnd);
    // The letter matches the mnemonic in "&View".
    win::test::Key(hwnd, 'V', win::test::MK_ALT, "v");
    win::test::ProcessEvents();
    ASSERT_NE(qbar->activeAction(), nullptr);
    EXPECT_EQ(qbar->activeAction()->text(), "&View");
    // Alt+F4 asks the window to close; the default handling destroys it.
    win::test::Key(hwnd, VK_F4, win::test::MK_ALT);
    win::test::ProcessEvents();
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MenuTest, PopupMenuAnswersScriptedCommand) {
    // The answer is set beforehand because TrackPopupMenu does not return until a choice is made.
    // With TPM_RETURNCMD the id is the return value.
    win::test::AnswerNextPopupMenu(200);
    EXPECT_EQ(TrackPopupMenu(view, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0, hwnd, nullptr), 200);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].msg, WM_INITMENUPOPUP);
    win::test::AnswerNextPopupMenu(200);
    g_seen.clear();
    // Without TPM_RETURNCMD the result only tells success, and the choice arrives as WM_COMMAND.
    EXPECT_TRUE(TrackPopupMenu(view, 0, 10, 10, 0, hwnd, nullptr));
    win::test::ProcessEvents();
    EXPECT_EQ(g_seen.back().msg, WM_COMMAND);
    EXPECT_EQ(LOWORD(g_seen.back().wp), 200);

    // A grayed item or an id the popup lacks cannot be chosen, as with the mouse: nothing is sent.
    EnableMenuItem(view, 200, MF_BYCOMMAND | MF_GRAYED);
    // 200 is now grayed and 999 was never in the popup.
    for (UINT id : {200u, 999u}) {
        win::test::AnswerNextPopupMenu(id);
        g_seen.clear();
        EXPECT_FALSE(TrackPopupMenu(view, 0, 10, 10, 0, hwnd, nullptr)) << id;
        win::test::ProcessEvents();
        for (const auto& m : g_seen)
            EXPECT_NE(m.msg, static_cast<UINT>(WM_COMMAND)) << id;
    }
    EnableMenuItem(view, 200, MF_BYCOMMAND | MF_ENABLED);
}

TEST_F(MenuTest, AcceleratorsTurnKeysIntoCommands) {
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'O', 100}, {FVIRTKEY, VK_DELETE, 101}};
    HACCEL table = CreateAcceleratorTable(keys, 2);
    ASSERT_NE(table, nullptr);
    // A null buffer asks for the number of entries.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
    SetFocus(hwnd);
    // Injects one key, pumps the queue as a program's loop would, and returns the wParam of each
    // command received. A message the table translates is not dispatched, so one key cannot act
    // twice.
    auto run = [&](int vk, WPARAM mods) {
        g_seen.clear();
        win::test::Key(hwnd, vk, mods);
        MSG msg;
        std::vector<WPARAM> commands;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!TranslateAccelerator(hwnd, table, &msg)) DispatchMessage(&msg);
        }
        for (const Seen& s : g_seen)
            if (s.msg == WM_COMMAND) commands.push_back(s.wp);
        return commands;
    };
    EXPECT_EQ(run('O', MK_CONTROL), (std::vector<WPARAM>{MAKEWPARAM(100, 1)}));
    EXPECT_TRUE(run('O', 0).empty()); // modifiers must match
    EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_GRAYED);
    // The table still matches the key; it is the grayed item with the same id in the window's menu
    // that holds the command back.
    EXPECT_TRUE(run(VK_DELETE, 0).empty()); // a disabled menu command is not sent
    EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_ENABLED);
    // Enabling the item again brings the command back, which shows that its state and not the
    // table made the difference.
    EXPECT_EQ(run(VK_DELETE, 0), (std::vector<WPARAM>{MAKEWPARAM(101, 1)}));
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

} // namespace
