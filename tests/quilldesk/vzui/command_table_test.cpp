// The command table against the compiled resources: every item of "MAINMENU", every key
// of "KEYS", every hint and every tool-bar button agree with the table's rows; and the
// command state's lists, each id driven through the real frame's menu bar and tool bar.
#include "config_dir.h"
#include "recording_controller.h"

#include "vzui/commandtable.h"
#include "vzui/iconbox.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzui/uilayout.h"
#include "vzui/vzcommand.h"

#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

HINSTANCE Program() { return GetModuleHandle(nullptr); }

std::string MenuText(HMENU menu, int pos)
{
    char text[256] = {};
    GetMenuString(menu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
    return text;
}

// Every command item of the menu and its popups, with its text.
void CollectItems(HMENU menu, std::vector<std::pair<UINT, std::string>>& out)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Popups are followed before any state is read: for a popup GetMenuState puts the item
        // count in the high byte, so one with 8 items would give 0x800, the value of MF_SEPARATOR.
        if (HMENU sub = GetSubMenu(menu, i)) {
            CollectItems(sub, out);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        if (!(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR))
            out.emplace_back(id, MenuText(menu, i));
    }
}

// The key a shortcut text names ("Ctrl+PgUp", "Del", "+", "F1").
CommandKey KeyOfShortcut(std::string text)
{
    CommandKey key{0, 0, 0};
    // "Ctrl+PgUp" sets ctrl, and cutting off five characters leaves "PgUp", which the map turns
    // into VK_PRIOR.
    if (text.rfind("Ctrl+", 0) == 0) {
        key.ctrl = 1;
        text = text.substr(5);
    }
    static const std::map<std::string, WORD> named = {
        {"Del", VK_DELETE},       {"+", VK_ADD},         {"-", VK_SUBTRACT},          {"PgUp", VK_PRIOR},
        {"PgDn", VK_NEXT},        {"LeftArrow", VK_LEFT}, {"RightArrow", VK_RIGHT},   {"F1", VK_F1}};
    auto it = named.find(text);
    // The map is asked first, so "+" means VK_ADD and not the character. Other single characters
    // give their code: "X" gives 0x58, which is also that letter's virtual key.
    key.vk = it != named.end() ? it->second : (text.size() == 1 ? static_cast<WORD>(text[0]) : 0);
    return key;
}

// The character flag must match too, because codes overlap: 0x2D is '-' as a typed character but
// VK_INSERT as a virtual key.
bool SameKey(const CommandKey& a, const CommandKey& b)
{
    return a.vk == b.vk && a.ctrl == b.ctrl && a.character == b.character;
}

TEST(CommandTable, EveryMenuItemIsARowWithItsTextAndEveryTextedRowIsAnItem)
{
    HMENU bar = LoadMenu(Program(), "MAINMENU");
    ASSERT_NE(bar, nullptr);
    const std::vector<std::string> popups = {"&File", "&Edit", "&View", "&Options", "&Define", "&Window", "&Help"};
    ASSERT_EQ(GetMenuItemCount(bar), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(MenuText(bar, i), popups[static_cast<std::size_t>(i)]);

    std::vector<std::pair<UINT, std::string>> items;
    CollectItems(bar, items);
    std::set<UINT> inMenu;
    for (const auto& [id, text] : items) {
        const CommandRow* row = FindCommandRow(id);
        ASSERT_NE(row, nullptr) << id;
        // FindCommandRow also answers for ids inside a range, as CM_OUTPUT0 + 27 finds the row of
        // CM_OUTPUT0. The menu resource must hold the row's own id, so finding a row is not
        // enough.
        EXPECT_EQ(row->id, id);
        ASSERT_NE(row->text, nullptr) << id;
        EXPECT_EQ(text, row->text) << id;
        inMenu.insert(id);
        // A shortcut shown in the text is a key of the row.
        auto tab = text.find('\t');
        if (tab != std::string::npos) {
            CommandKey shown = KeyOfShortcut(text.substr(tab + 1));
            // A row has room for two keys and the menu text names one of them, so a match with
            // either will do.
            EXPECT_TRUE(SameKey(shown, row->keys[0]) || SameKey(shown, row->keys[1])) << text;
        }
    }
    // The other direction: a row with text but no item in the menu would be a command the user
    // cannot reach there.
    for (std::size_t i = 0; i < CommandRowCount(); ++i) {
        const CommandRow& row = CommandRows()[i];
        if (row.text) {
            EXPECT_TRUE(inMenu.count(row.id)) << row.id;
        }
    }
    EXPECT_EQ(items.size(), 63u);
    // The nested popups.
    HMENU edit = GetSubMenu(bar, 1);
    HMENU outputs = FindPopupByText(edit, "&Hide/Show Outputs");
    ASSERT_NE(outputs, nullptr);
    // In the resource this popup holds a single grayed placeholder; RebuildOutputsPopup fills it
    // for a block at run time.
    EXPECT_EQ(GetMenuItemCount(outputs), 1);
    EXPECT_TRUE(GetMenuState(outputs, CM_OUTPUT0, MF_BYCOMMAND) & MF_GRAYED);
    HMENU options = GetSubMenu(bar, 3);
    EXPECT_EQ(GetMenuItemCount(FindPopupByText(options, "&Program Diagnostics")), 4);
    EXPECT_EQ(GetMenuItemCount(FindPopupByText(options, "&Log Level")), 3);
    // The bar was not given to a window, so it must be destroyed here.
    DestroyMenu(bar);
}

TEST(CommandTable, EveryKeyIsARowsKeyAndEveryRowsKeyIsInTheTable)
{
    HACCEL keys = LoadAccelerators(Program(), "KEYS");
    ASSERT_NE(keys, nullptr);
    // Without a buffer CopyAcceleratorTable returns the number of entries, which sizes the vector
    // for the second call.
    const int count = CopyAcceleratorTable(keys, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<std::size_t>(count));
    CopyAcceleratorTable(keys, entries.data(), count);
    EXPECT_EQ(count, 31);  // the 30 keys and Ctrl+R, which Reroute Line's text promises
    for (const ACCEL& a : entries) {
        const CommandRow* row = FindCommandRow(a.cmd);
        ASSERT_NE(row, nullptr) << a.cmd;
        // The key's flags are built from fVirt: FCONTROL becomes ctrl, and a clear FVIRTKEY means
        // the key is a character. An entry 'R' with both flags set becomes {'R', 1, 0}.
        CommandKey key{a.key, static_cast<BYTE>((a.fVirt & FCONTROL) ? 1 : 0),
                       static_cast<BYTE>((a.fVirt & FVIRTKEY) ? 0 : 1)};
        EXPECT_TRUE(SameKey(key, row->keys[0]) || SameKey(key, row->keys[1])) << a.cmd;
    }
    for (std::size_t i = 0; i < CommandRowCount(); ++i)
        for (const CommandKey& k : CommandRows()[i].keys) {
            // A zero vk marks an unused slot of the row's two keys.
            if (!k.vk)
                continue;
            bool found = std::any_of(entries.begin(), entries.end(), [&](const ACCEL& a) {
                return a.cmd == CommandRows()[i].id && a.key == k.vk && ((a.fVirt & FCONTROL) != 0) == (k.ctrl != 0) &&
                       ((a.fVirt & FVIRTKEY) == 0) == (k.character != 0);
            });
            EXPECT_TRUE(found) << CommandRows()[i].id;
        }
    // Plus and minus zoom from the keypad and from the main keyboard (whichever key types
    // them on the layout); Page Up and Ctrl+Up both page up.
    auto zoomKeys = [&](UINT id) {
        // Each key is kept with its virtual flag, so VK_ADD and the character '+' are two entries,
        // and the set comparison also fails on an extra key.
        std::set<std::pair<WORD, bool>> keys;
        for (const ACCEL& a : entries)
            if (a.cmd == id)
                keys.emplace(a.key, (a.fVirt & FVIRTKEY) != 0);
        return keys;
    };
    EXPECT_EQ(zoomKeys(CM_ZOOMIN), (std::set<std::pair<WORD, bool>>{{VK_ADD, true}, {'+', false}}));
    EXPECT_EQ(zoomKeys(CM_ZOOMOUT), (std::set<std::pair<WORD, bool>>{{VK_SUBTRACT, true}, {'-', false}}));
    EXPECT_EQ(FindCommandRow(CM_PAGEUP)->keys[1].vk, VK_UP);
    DestroyAcceleratorTable(keys);
}

TEST(CommandTable, EveryHintedIdHasItsStringAndThePopupsTheirs)
{
    for (std::size_t i = 0; i < CommandRowCount(); ++i) {
        const CommandRow& row = CommandRows()[i];
        char text[256] = {};
        int n = LoadString(Program(), row.id, text, sizeof text);
        if (row.hint) {
            EXPECT_STREQ(text, row.hint) << row.id;
        } else {
            // LoadString returns 0 when the id has no string, so a row without a hint must have
            // none in the resources either.
            EXPECT_EQ(n, 0) << row.id << " " << text;
        }
    }
    HMENU bar = LoadMenu(Program(), "MAINMENU");
    const std::map<std::string, std::string> popupHints = {
        {"&File", "Program management commands."}, {"&Edit", "Program editing operations."},
        {"&View", "Program display operations."},  {"&Options", "Change interface options."},
        {"&Define", "Define program elements."},   {"&Window", "Window management commands."},
        {"&Help", "Help access."}};
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        UINT hint = PopupHintId(bar, GetSubMenu(bar, i));
        char text[256] = {};
        LoadString(Program(), hint, text, sizeof text);
        // An unknown title makes at() throw, which fails the test, so the map must cover all the
        // bar's popups.
        EXPECT_EQ(text, popupHints.at(MenuText(bar, i)));
    }
    // Nested popups and menus of others show none.
    EXPECT_EQ(PopupHintId(bar, FindPopupByText(GetSubMenu(bar, 1), "&Hide/Show Outputs")), 0u);
    HMENU other = CreatePopupMenu();
    EXPECT_EQ(PopupHintId(bar, other), 0u);
    DestroyMenu(other);
    DestroyMenu(bar);
}

TEST(CommandTable, ThePopupHintFollowsThePopupWhenAPageWindowPutsItsMenuFirst)
{
    HMENU bar = LoadMenu(Program(), "MAINMENU");
    // The handles are taken before the insertion, which moves File from position 0 to 1 and Help
    // from 6 to 7. A hint found by position would then be one off.
    HMENU file = GetSubMenu(bar, 0), help = GetSubMenu(bar, 6);
    HMENU system = CreatePopupMenu();
    AppendMenu(system, MF_STRING, 0xF060, "&Close");
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(system), "");
    EXPECT_EQ(PopupHintId(bar, system), 0u);
    EXPECT_EQ(PopupHintId(bar, file), static_cast<UINT>(IDS_HINT_FILEMENU));
    EXPECT_EQ(PopupHintId(bar, help), static_cast<UINT>(IDS_HINT_HELPMENU));
    // DestroyMenu also destroys the popups inside, including system, which the insertion made part
    // of the bar.
    DestroyMenu(bar);
}

// The menu bar's and the tool bar's items by id, as the real frame shows them: grayed and
// checked for an item of the bar (absent ids left out), enabled for a button.
struct Shown {
    // The first flag is grayed, the second checked.
    std::map<UINT, std::pair<bool, bool>> items;
    std::map<UINT, bool> buttons;
    bool operator==(const Shown&) const = default;
};

// A failure names the items: "4154 grayed checked", "button 4202 enabled".
void PrintTo(const Shown& s, std::ostream* out)
{
    for (const auto& [id, state] : s.items)
        if (state.first || state.second)
            *out << id << (state.first ? " grayed" : "") << (state.second ? " checked" : "") << "; ";
    for (const auto& [id, enabled] : s.buttons)
        if (enabled)
            *out << "button " << id << " enabled; ";
}

// Reads both views afresh, so two results can be compared to see what a change moved. Rows without
// an item in the bar get no entry.
Shown ShownBy(UIMDIFrame& frame)
{
    Shown s;
    HMENU bar = frame.GetMenu();
    for (std::size_t i = 0; i < CommandRowCount(); ++i) {
        const UINT id = CommandRows()[i].id;
        const UINT state = GetMenuState(bar, id, MF_BYCOMMAND);
        // 0xFFFFFFFF means the bar lacks the id. Its bits would read as grayed and checked, so it
        // must be sorted out first.
        if (state != 0xFFFFFFFF)
            s.items[id] = {(state & MF_GRAYED) != 0, (state & MF_CHECKED) != 0};
    }
    for (TWindow* button : frame.GetToolBar()->GetChildren()) {
        const UINT id = static_cast<UINT>(GetDlgCtrlID(button->GetHandle()));
        s.buttons[id] = frame.GetToolBar()->GetToolBar()->IsButtonEnabled(id);
    }
    return s;
}

TEST(CommandTable, TheIdListsAndTheToolBarAgreeWithTheRows)
{
    std::set<UINT> tracked(std::begin(VZCommandHandler::kTrackedIds), std::end(VZCommandHandler::kTrackedIds));
    // A set drops repeats. The vectors compared below have the same lengths as these sets, so no
    // id is listed twice.
    EXPECT_EQ(tracked.size(), 41u);
    std::set<UINT> menu(std::begin(VZMainMenu::kUpdatedIds), std::end(VZMainMenu::kUpdatedIds));
    EXPECT_EQ(menu.size(), 35u);
    std::set<UINT> bar(std::begin(VZToolBar::kUpdatedIds), std::end(VZToolBar::kUpdatedIds));
    EXPECT_EQ(bar.size(), 12u);
    // The lists as the command state gives them, in their order.
    const std::vector<UINT> trackedIds = {4132, 4131, 101,  4232, 4136, 4135, 51,   4178, 4145, 4146, 4162,
                                          4233, 4142, 4143, 4165, 4144, 4130, 4228, 4203, 4229, 4138, 4139,
                                          4141, 4140, 4150, 4221, 4202, 4154, 4174, 4222, 4237, 4238, 4239,
                                          4240, 4241, 4242, 4243, 4244, 4245, 4246, 4249};
    const std::vector<UINT> menuIds = {4132, 4131, 101,  4232, 4136, 4135, 51,   4178, 4221, 4145, 4146, 4162,
                                       4233, 4142, 4143, 4165, 4144, 4130, 4228, 4203, 4229, 4138, 4139, 4141,
                                       4140, 4150, 4202, 4154, 4174, 4222, 4237, 4238, 4239, 4240, 4249};
    const std::vector<UINT> buttonIds = {4130, 4138, 4139, 4140, 4142, 4143, 4135, 4165, 4141, 4202, 4174, 4221};
    EXPECT_EQ(std::vector<UINT>(std::begin(VZCommandHandler::kTrackedIds), std::end(VZCommandHandler::kTrackedIds)),
              trackedIds);
    EXPECT_EQ(std::vector<UINT>(std::begin(VZMainMenu::kUpdatedIds), std::end(VZMainMenu::kUpdatedIds)), menuIds);
    EXPECT_EQ(std::vector<UINT>(std::begin(VZToolBar::kUpdatedIds), std::end(VZToolBar::kUpdatedIds)), buttonIds);
    // The views take their state from the handler, which ignores SetEnabled for an untracked id,
    // so an id listed for a view but not tracked could not be enabled.
    for (UINT id : menu)
        EXPECT_TRUE(tracked.count(id)) << id;
    for (UINT id : bar)
        EXPECT_TRUE(tracked.count(id)) << id;
    for (UINT id : tracked) {
        const CommandRow* row = FindCommandRow(id);
        ASSERT_NE(row, nullptr);
        EXPECT_NE(row->rule, CommandRule::Untracked) << id;
    }
    for (std::size_t i = 0; i < CommandRowCount(); ++i) {
        const CommandRow& row = CommandRows()[i];
        // Together with the loop above: an id is tracked exactly when its row has a rule.
        if (row.rule != CommandRule::Untracked) {
            EXPECT_TRUE(tracked.count(row.id)) << row.id;
        }
    }

    // The layout record's buttons, in order, are the rows with pictures.
    int image = 0;
    for (int e = 0; e < ToolBarLayoutRecord.count; ++e) {
        const ToolBarEntry& entry = ToolBarLayoutRecord.entries[e];
        // Entries of another kind take no picture, so image advances for buttons alone.
        if (entry.kind != ToolBarButton)
            continue;
        const CommandRow* row = FindCommandRow(static_cast<UINT>(entry.command));
        ASSERT_NE(row, nullptr) << entry.command;
        EXPECT_EQ(row->toolBarImage, image) << entry.command;
        ++image;
    }
    EXPECT_EQ(image, 15);

    // Each tracked id through the real frame: its state alone enabled, then checked, in the
    // record; the menu bar and the tool bar refreshed. Exactly its item (when the menu's list
    // holds it) and its button (when the tool bar's does) follow; nothing else moves.
    ConfigDir dir;
    auto* controller = new RecordingController;  // the application object deletes it
    VZController::Set(controller);
    {
        UIApp app("Quillmaker", nullptr, nullptr, "", SW_SHOW);
        app.InitInstance();
        win::test::ProcessEvents();
        UIMDIFrame* frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        VZCommandHandler handler;
        // The test's own handler becomes the current one, so the states can be set by hand.
        VZCmdInterface::SetCommandHandler(&handler);
        controller->active = true;
        VZRefreshCommands();  // attaches the menu bar's view
        ASSERT_NE(VZGetMainMenu(), nullptr);
        ASSERT_NE(VZGetToolBar(), nullptr);
        // Updates the views alone. VZRefreshCommands would work the states out from the controller
        // again and overwrite the ones set by hand.
        auto refresh = [] {
            VZGetMainMenu()->Update();
            VZGetToolBar()->Update();
        };
        for (UINT id : trackedIds) {
            handler.SetEnabled(id, false);
            handler.SetChecked(id, false);
        }
        refresh();
        // The baseline: with nothing enabled or checked, the listed items are grayed and the
        // listed buttons disabled. The three other buttons are recorded as they stand.
        const Shown none = ShownBy(*frame);
        ASSERT_EQ(none.buttons.size(), 15u);
        for (UINT id : menuIds)
            EXPECT_EQ(none.items.at(id), std::make_pair(true, false)) << id;
        for (UINT id : buttonIds)
            EXPECT_FALSE(none.buttons.at(id)) << id;
        for (UINT id : trackedIds) {
            const bool inMenu = menu.count(id) != 0, onBar = bar.count(id) != 0;
            handler.SetEnabled(id, true);
            refresh();
            // Starting from the baseline means that any other item or button that moves breaks the
            // comparison. 4202 changes an item and a button, 4154 an item alone, and 4241, which
            // is in neither list, changes nothing.
            Shown wanted = none;
            if (inMenu)
                wanted.items[id].first = false;
            if (onBar)
                wanted.buttons[id] = true;
            EXPECT_EQ(ShownBy(*frame), wanted) << id;
            // Shown records no check mark for a button, so only the menu item is expected to
            // change.
            handler.SetChecked(id, true);
            refresh();
            if (inMenu)
                wanted.items[id].second = true;
            EXPECT_EQ(ShownBy(*frame), wanted) << id;
            // Back to the baseline before the next id, or its comparison would still see this one.
            handler.SetEnabled(id, false);
            handler.SetChecked(id, false);
            refresh();
            EXPECT_EQ(ShownBy(*frame), none) << id;
        }
        // The handler is local to this block, so the shared pointer is cleared before it goes.
        VZCmdInterface::SetCommandHandler(nullptr);
        frame->SendMessage(WM_CLOSE);
        win::test::ProcessEvents();
    }
    // The controller is gone with the application, so the pointer is cleared. The next test counts
    // on having no controller.
    VZController::Set(nullptr);
}

TEST(CommandTable, OnlyCommandsWhoseWorkExistsRun)
{
    // Without a controller: the frame's own Exit and the MDI client's window commands.
    EXPECT_TRUE(IsCommandAvailable(CM_FILEEXIT));
    EXPECT_TRUE(IsCommandAvailable(CM_WINDOWTILE));
    EXPECT_TRUE(IsCommandAvailable(CM_WINDOWCASCADE));
    EXPECT_FALSE(IsCommandAvailable(CM_FILEOPEN));
    EXPECT_FALSE(IsCommandAvailable(CM_RECENTFILE0 + 3));
    EXPECT_FALSE(IsCommandAvailable(CM_FILENEW));
    EXPECT_TRUE(IsCommandAvailable(CM_PRINTFLOW));
    EXPECT_TRUE(IsCommandAvailable(CM_EDITCUT));
    EXPECT_TRUE(IsCommandAvailable(CM_LINEUP));
    EXPECT_FALSE(IsCommandAvailable(9999));
    // One row serves the range of outputs together with hide-all, so the very same pointer comes
    // back.
    EXPECT_EQ(FindCommandRow(CM_OUTPUT0 + 27), FindCommandRow(CM_OUTPUT0));
    EXPECT_EQ(FindCommandRow(CM_HIDEALLOUTPUTS), FindCommandRow(CM_OUTPUT0));
    EXPECT_STREQ(FindCommandRow(4185)->handler, "CmDebugAttach");
    EXPECT_STREQ(FindCommandRow(CM_TOGGLEBREAKPOINT)->handler, "CmToggleBreakpoint");
    // An id without a row gives null, which callers must check before using the row.
    EXPECT_EQ(FindCommandRow(4126), nullptr);
}

} // namespace
