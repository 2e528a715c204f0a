// The frame's response table against the command table, and the real designer's menu bar,
// keys and tool bar: the table's entries name the handlers the rows name, and every command
// this build cannot run is grayed wherever it shows. What each id does when it reaches the
// frame is frame_command_effects_test.cpp.
#include "frame_fixture.h"

#include "vzui/commandtable.h"
#include "vzui/iconbox.h"
#include "vzui/statusline.h"
#include "vzui/uimdiframe_commandnames.h"
#include "vzui/vzcommand.h"

#include <string>
#include <vector>

namespace {

const FrameCommandEntry* EntryFor(UINT id)
{
    for (std::size_t i = 0; i < FrameCommandEntryCount(); ++i)
        if (id >= FrameCommandEntries()[i].first && id <= FrameCommandEntries()[i].last)
            return &FrameCommandEntries()[i];
    return nullptr;
}

TEST(FrameCommandEntries, TheTableNamesTheHandlerOfEveryRow)
{
    for (std::size_t i = 0; i < CommandRowCount(); ++i) {
        const CommandRow& row = CommandRows()[i];
        const FrameCommandEntry* entry = EntryFor(row.id);
        TEventInfo command(TEventInfo::Command, row.id);
        const bool answered = owl::SearchEntries(UIMDIFrame::CommandTableEntries(), command);
        if (!row.handler) {  // the MDI client's
            EXPECT_EQ(entry, nullptr) << row.id;
            EXPECT_FALSE(answered) << row.id;
            continue;
        }
        ASSERT_NE(entry, nullptr) << row.id;
        EXPECT_STREQ(entry->handler, row.handler) << row.id;
        // Only the debugger's commands are answered with no action, and this build never
        // runs them.
        if (entry->noAction) {
            EXPECT_EQ(row.owner, CommandOwner::NoAction) << row.id;
        }
        if (row.owner == CommandOwner::NoAction) {
            EXPECT_TRUE(entry->noAction) << row.id;
            EXPECT_TRUE((row.id >= CM_DEBUGFIRST && row.id <= CM_DEBUGLAST) || row.id == CM_COMMAND4194) << row.id;
        }
        EXPECT_TRUE(answered) << row.id;
        TEventInfo enable(TEventInfo::CommandEnable, row.id);
        EXPECT_TRUE(owl::SearchEntries(UIMDIFrame::CommandTableEntries(), enable)) << row.id;
    }
    // Every id of the table has its row, ranges included.
    for (std::size_t i = 0; i < FrameCommandEntryCount(); ++i) {
        const FrameCommandEntry& e = FrameCommandEntries()[i];
        for (UINT id = e.first; id <= e.last; ++id) {
            const CommandRow* row = FindCommandRow(id);
            ASSERT_NE(row, nullptr) << id;
            EXPECT_STREQ(row->handler, e.handler) << id;
        }
    }
}

class FrameCommands : public FrameTest {
protected:
    void CheckMenu(HMENU menu)
    {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            if (HMENU sub = GetSubMenu(menu, i)) {
                CheckMenu(sub);
                continue;
            }
            const UINT id = GetMenuItemID(menu, i);
            if (id == 0 || id == 0xFFFFFFFF)
                continue;
            const bool grayed = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED;
            // With no page window open every rule over the active program fails too.
            if (const CommandRow* row = FindCommandRow(id)) {
                const bool ruled = row->rule != CommandRule::Untracked && row->rule != CommandRule::Palette &&
                                   row->rule != CommandRule::FullScreen;
                // The outputs popup holds only its grayed "(No block selected)".
                const bool outputs = id >= CM_OUTPUT0 && id <= CM_HIDEALLOUTPUTS;
                EXPECT_EQ(grayed, !IsCommandAvailable(id) || ruled || outputs) << id;
            }
            ++items;
        }
    }
    int items = 0;
};

TEST_F(FrameCommands, WithoutAControllerOnlyExitTheWindowAndTheHelpCommandsAreOffered)
{
    Start();
    UIMDIFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    HMENU bar = frame->GetMenu();
    ASSERT_NE(bar, nullptr);
    CheckMenu(bar);
    EXPECT_GE(items, 63);
    EXPECT_FALSE(GetMenuState(bar, CM_FILEEXIT, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(bar, CM_WINDOWTILE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(bar, CM_FILEOPEN, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(bar, CM_REROUTELINE, MF_BYCOMMAND) & MF_GRAYED);

    // Opening each popup asks the enablers, which agree.
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, i)), i);
    items = 0;
    CheckMenu(bar);

    // Every button of the tool bar is unavailable here but Help.
    IconBoxChild* strip = frame->GetToolBar();
    ASSERT_NE(strip, nullptr);
    for (UINT id : {4128u, 4129u, 4130u, 4135u, 4142u, 4143u, 4165u, 4138u, 4139u, 4140u, 4141u, 4202u, 4174u, 4221u})
        EXPECT_FALSE(strip->GetToolBar()->IsButtonEnabled(id)) << id;
    EXPECT_TRUE(strip->GetToolBar()->IsButtonEnabled(4160));
}

TEST_F(FrameCommands, AButtonsHintReachesTheStatusLine)
{
    Start();
    UIMDIFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    HWND save = GetDlgItem(frame->GetToolBar()->GetHandle(), CM_FILESAVE);
    ASSERT_NE(save, nullptr);
    win::test::Mouse(save, WM_MOUSEMOVE, 4, 4);
    win::test::ProcessEvents();
    EXPECT_STREQ(frame->GetStatusLine()->GetText(), "Save the current application.");
}

TEST_F(FrameCommands, ExitClosesTheMainWindow)
{
    Start();
    UIMDIFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    HWND h = frame->GetHandle();
    frame->SendMessage(WM_COMMAND, CM_FILEEXIT, 0);
    win::test::ProcessEvents();
    EXPECT_FALSE(IsWindow(h));
}

} // namespace

#include "recording_controller.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <map>

namespace {

// The commands that reach the frame's window, held there so that no handler runs: which
// handler an id reaches is the frame's table's answer (TheTableNamesTheHandlerOfEveryRow),
// what it does there frame_command_effects_test.cpp's.
std::vector<UINT> g_arrived;
WNDPROC g_frameProc = nullptr;
LRESULT CALLBACK HoldCommands(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND) {
        g_arrived.push_back(LOWORD(wp));
        return 0;
    }
    return CallWindowProc(g_frameProc, h, msg, wp, lp);
}

// The real designer's menu bar, keys and tool bar, used as a user uses them, in three
// states: as it starts without an application controller, and with one whose active
// application has one PowerBlock or one goto line selected.
enum class RouteState { NoController, OneBlock, OneLine };

class CommandRoutes : public FrameTest, public ::testing::WithParamInterface<RouteState> {
protected:
    void SetUp() override
    {
        if (GetParam() != RouteState::NoController) {
            controller = new RecordingController;
            VZController::Set(controller); // the application object deletes it at exit
        }
        Start("[Quillmaker Past Programs Opened]\nLast Opened 1=Alpha|1|0\n");
        ASSERT_NE(Frame(), nullptr);
        if (controller) {
            // As the real controller does when it is made, it keeps the command state.
            VZCmdInterface::SetCommandHandler(&handler);
            controller->active = true;
            controller->app.kind = GetParam() == RouteState::OneBlock ? 1 : 3;
            controller->app.count = 1;
            VZRefreshCommands();
        }
        g_frameProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(Frame()->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HoldCommands)));
        g_arrived.clear();
    }
    void TearDown() override
    {
        if (Frame() && Frame()->GetHandle())
            SetWindowLongPtr(Frame()->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
        FrameTest::TearDown();
        VZController::Set(nullptr);
        if (VZCmdInterface::GetCommandHandler() == &handler) VZCmdInterface::SetCommandHandler(nullptr);
    }
    // What arrived since the last call.
    std::vector<UINT> Arrived()
    {
        win::test::ProcessEvents();
        std::vector<UINT> out;
        out.swap(g_arrived);
        return out;
    }
    // The frame answers an id through the entry of its own table (whose handler the row
    // names), or passes the MDI client's commands on to the client.
    void ExpectAnswered(UINT id)
    {
        const CommandRow* row = FindCommandRow(id);
        ASSERT_NE(row, nullptr) << id;
        TEventInfo info(TEventInfo::Command, id);
        if (!row->handler) {
            EXPECT_TRUE(Frame()->GetClientWindow()->Find(info)) << id;
            return;
        }
        ASSERT_TRUE(Frame()->Find(info)) << id;
        TEventInfo own(TEventInfo::Command, id);
        ASSERT_TRUE(owl::SearchEntries(UIMDIFrame::CommandTableEntries(), own)) << id;
        EXPECT_EQ(info.Entry, own.Entry) << id;
    }
    QMenuBar* QtBar() const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* bar = top->findChild<QMenuBar*>(); bar && top->isVisible()) return bar;
        return nullptr;
    }
    // Opens the popup as a click on it does, then chooses each item of it in turn (nested
    // popups opened first): an item that is offered sends its id, a grayed one nothing.
    void ChooseEveryItem(QMenu* qmenu, HMENU menu)
    {
        emit qmenu->aboutToShow();
        win::test::ProcessEvents();
        const QList<QAction*> actions = qmenu->actions();
        ASSERT_EQ(actions.size(), GetMenuItemCount(menu));
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i]->isSeparator()) continue;
            if (HMENU sub = GetSubMenu(menu, i)) {
                ASSERT_NE(actions[i]->menu(), nullptr);
                ChooseEveryItem(actions[i]->menu(), sub);
                continue;
            }
            const UINT id = GetMenuItemID(menu, i);
            const bool grayed = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED;
            EXPECT_EQ(actions[i]->isEnabled(), !grayed) << id;
            // The layer's Qt menu delivers what a click delivers: nothing for a grayed item.
            if (actions[i]->isEnabled()) actions[i]->trigger();
            std::vector<UINT> got = Arrived();
            if (grayed) {
                EXPECT_TRUE(got.empty()) << id;
                ++grayedItems;
            } else {
                EXPECT_EQ(got, std::vector<UINT>{id}) << id;
                ExpectAnswered(id);
                ++offeredItems;
            }
        }
    }
    RecordingController* controller = nullptr;
    VZCommandHandler handler;
    int offeredItems = 0, grayedItems = 0;
};

TEST_P(CommandRoutes, EveryItemKeyAndButtonReachesItsHandlerOrIsHeldBackWhileGrayed)
{
    HMENU bar = Frame()->GetMenu();
    QMenuBar* qbar = QtBar();
    ASSERT_NE(qbar, nullptr);
    const QList<QAction*> popups = qbar->actions();
    ASSERT_EQ(popups.size(), GetMenuItemCount(bar));
    for (int i = 0; i < popups.size(); ++i) {
        ASSERT_NE(popups[i]->menu(), nullptr);
        ChooseEveryItem(popups[i]->menu(), GetSubMenu(bar, i));
    }
    EXPECT_EQ(offeredItems + grayedItems, 64); // the 63 items and the recent file
    // Without a controller only Exit, Tile, Cascade, the help items and the options stay
    // offered; with one most commands are, Rename for a block, Reroute Line for a line.
    const bool controlled = GetParam() != RouteState::NoController;
    const bool line = GetParam() == RouteState::OneLine;
    auto offered = [&](UINT id) { return !(GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED); };
    EXPECT_TRUE(offered(CM_FILEEXIT));
    EXPECT_EQ(offered(CM_FILENEW), controlled);
    EXPECT_EQ(offered(CM_RECENTFILE0), controlled);
    EXPECT_EQ(offered(CM_EDITRENAME), controlled && !line);
    EXPECT_EQ(offered(CM_REROUTELINE), line);

    // Every key of "KEYS", pressed as the program's message loop reads it: the command of a
    // grayed item is held back, every other arrives.
    HACCEL keys = LoadAccelerators(GetModuleHandle(nullptr), "KEYS");
    ASSERT_NE(keys, nullptr);
    std::vector<ACCEL> entries(static_cast<std::size_t>(CopyAcceleratorTable(keys, nullptr, 0)));
    CopyAcceleratorTable(keys, entries.data(), static_cast<int>(entries.size()));
    DestroyAcceleratorTable(keys);
    ASSERT_EQ(entries.size(), 31u);
    std::map<UINT, bool> keyArrived;
    for (const ACCEL& a : entries) {
        if (a.fVirt & FVIRTKEY) {
            win::test::Key(Frame()->GetHandle(), a.key, (a.fVirt & FCONTROL) ? MK_CONTROL : 0);
        } else {
            // The main keyboard's key that types the character.
            const char text[2] = {static_cast<char>(a.key), 0};
            win::test::Key(Frame()->GetHandle(), a.key == '+' ? VK_OEM_PLUS : VK_OEM_MINUS, 0, text);
        }
        MSG msg;
        for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            if (!app->ProcessAppMsg(msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        const UINT state = GetMenuState(bar, a.cmd, MF_BYCOMMAND);
        const bool held = state != 0xFFFFFFFF && (state & MF_GRAYED);
        std::vector<UINT> got = Arrived();
        if (held) {
            EXPECT_TRUE(got.empty()) << a.cmd;
        } else {
            EXPECT_EQ(got, std::vector<UINT>{a.cmd}) << a.cmd << " key " << a.key;
            ExpectAnswered(a.cmd);
        }
        keyArrived[a.cmd] = keyArrived[a.cmd] || !got.empty();
    }
    // Keys without an item (Esc, the arrows, Home) always arrive; F1 always; Ctrl+N and
    // Ctrl+S only with a controller's application; Ctrl+R only while a line is selected.
    for (UINT id : {4201u, 4241u, 4242u, 4243u, 4244u, 4245u, 4246u, 4160u}) EXPECT_TRUE(keyArrived[id]) << id;
    EXPECT_EQ(keyArrived[CM_FILENEW], controlled);
    EXPECT_EQ(keyArrived[CM_FILESAVE], controlled);
    EXPECT_EQ(keyArrived[CM_REROUTELINE], line);

    // Every button of the tool bar, clicked: an enabled one sends its id, a disabled one
    // nothing; a button and the menu item of its id agree.
    IconBoxChild* strip = Frame()->GetToolBar();
    ASSERT_NE(strip, nullptr);
    int buttons = 0;
    for (TWindow* child : strip->GetChildren()) {
        const UINT id = static_cast<UINT>(GetDlgCtrlID(child->GetHandle()));
        const bool enabled = strip->GetToolBar()->IsButtonEnabled(id);
        EXPECT_EQ(enabled, !(GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED)) << id;
        win::test::Mouse(child->GetHandle(), WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        win::test::Mouse(child->GetHandle(), WM_LBUTTONUP, 5, 5);
        std::vector<UINT> got = Arrived();
        if (enabled) {
            EXPECT_EQ(got, std::vector<UINT>{id}) << id;
            ExpectAnswered(id);
        } else {
            EXPECT_TRUE(got.empty()) << id;
        }
        ++buttons;
    }
    EXPECT_EQ(buttons, 15);
}

std::string RouteStateName(const ::testing::TestParamInfo<RouteState>& info)
{
    static const char* const names[] = {"WithoutAController", "OneBlockSelected", "OneLineSelected"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Designer, CommandRoutes,
                         ::testing::Values(RouteState::NoController, RouteState::OneBlock, RouteState::OneLine),
                         RouteStateName);

} // namespace
