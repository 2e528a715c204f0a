// The frame's response table against the command table, and the real designer's menu bar,
// keys and tool bar: every id reaches the handler its row names, and every command this
// build cannot run is grayed wherever it shows.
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

TEST(FrameCommandTable, EveryIdReachesTheHandlerItsRowNames)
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
        // A handler without its work belongs to a command this build never runs.
        if (entry->pending) {
            EXPECT_EQ(row.owner, CommandOwner::Pending) << row.id;
        }
        if (row.owner == CommandOwner::Pending) {
            EXPECT_TRUE(entry->pending || row.id == CM_FINDBLOCK) << row.id;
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
