// Command state as a table of application states against the handler, the real menu bar's
// gray and check marks and the real tool-bar buttons' disabled bit; the context menus and
// the outputs popup of a real PowerBlock.
#include "vzcommon/msgbox.h"
#include "vzui/bitbutton.h"
#include "vzui/commandtable.h"
#include "vzui/vzcommand.h"

#include "../model/model_fixture.h"
#include "fake_controller.h"

#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The commands an active application enables whatever else holds.
const std::set<UINT> kApp = {4132, 4131, 101,  4232, 4136, 4135, 51,   4178, 4221, 4145, 4146, 4142, 4143,
                             4165, 4144, 4130, 4237, 4238, 4239, 4240, 4241, 4242, 4243, 4244, 4245, 4246};
const std::set<UINT> kAlways = {4162, 4233};

// Both sets come by value, so the constants stay unchanged and calls can nest. With(kApp, kAlways)
// gives 26 + 2 = 28 ids.
std::set<UINT> With(std::set<UINT> base, std::set<UINT> more)
{
    base.insert(more.begin(), more.end());
    return base;
}

// One row of the table: the fields up to fullScreen are the input Apply writes into the
// controller, and enabled is the whole expected result. A tracked id missing from enabled must
// come out disabled.
struct StateCase {
    const char* name;
    bool app;
    // As the rows use it, kind is 0 for no selection, 1 for PowerBlocks, 2 for text notes and 3
    // for goto lines; count is the number selected.
    int kind, count;
    bool editingNote, complete, exported;
    int imports;
    bool blocksOnClipboard, palette, fullScreen;
    std::set<UINT> enabled;
};

// Must stay below kApp and kAlways, since objects in one file are initialized in order of
// definition. Other tests pick rows 0 to 3 by index, so new rows belong at the end. Row 0 fills in
// a selection and a clipboard to show that a missing application overrides them.
const std::vector<StateCase> kCases = {
    {"no application, whatever is selected", false, 1, 1, true, true, false, 3, true, true, true, kAlways},
    {"an application, nothing selected", true, 0, 0, false, false, false, 0, false, false, false, With(kApp, kAlways)},
    {"one PowerBlock", true, 1, 1, false, false, false, 0, false, false, false,
     With(With(kApp, kAlways), {4138, 4139, 4141, 4150, 4202})},
    {"two PowerBlocks", true, 1, 2, false, false, false, 0, false, false, false,
     With(With(kApp, kAlways), {4138, 4139, 4141})},
    {"one goto line", true, 3, 1, false, false, false, 0, false, false, false,
     With(With(kApp, kAlways), {4141, 4154, 4174})},
    {"one text note", true, 2, 1, false, false, false, 0, false, false, false,
     With(With(kApp, kAlways), {4138, 4139, 4141, 4222, 4249})},
    {"two text notes", true, 2, 2, false, false, false, 0, false, false, false,
     With(With(kApp, kAlways), {4138, 4139, 4141, 4222})},
    {"a note edited in place, no blocks on the clipboard", true, 0, 0, true, false, false, 0, false, false, false,
     With(With(kApp, kAlways), {4140})},
    {"blocks on the clipboard", true, 0, 0, false, false, false, 0, true, false, false, With(With(kApp, kAlways), {4140})},
    {"complete, not exported", true, 0, 0, false, true, false, 0, false, false, false, With(With(kApp, kAlways), {4203})},
    {"complete and exported", true, 0, 0, false, true, true, 0, false, false, false, With(With(kApp, kAlways), {4229})},
    {"exported, incomplete", true, 0, 0, false, false, true, 0, false, false, false, With(With(kApp, kAlways), {4229})},
    {"imports two applications", true, 0, 0, false, false, false, 2, false, false, false,
     With(With(kApp, kAlways), {4228})},
};

// Three tool-bar buttons never follow a rule.
const UINT kButtons[15] = {4128, 4129, 4130, 4135, 4142, 4143, 4165, 4138, 4139, 4140, 4141, 4202, 4174, 4221, 4160};

LRESULT CALLBACK CountPaints(HWND h, UINT msg, WPARAM wp, LPARAM lp);
std::map<HWND, int> g_paints;
WNDPROC g_buttonProc = nullptr;
// Counts the WM_PAINT and passes every message on, so the button still behaves as usual. One saved
// procedure serves the 15 buttons because they share the class BITBUTTON.
LRESULT CALLBACK CountPaints(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT)
        ++g_paints[h];
    return CallWindowProc(g_buttonProc, h, msg, wp, lp);
}

class CommandStateTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        static ATOM atom = RegisterBitButtonClass();
        ASSERT_NE(atom, 0);
        VZCmdInterface::SetCommandHandler(&handler);
        frame = CreateWindow("STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, nullptr, nullptr, nullptr, nullptr);
        bar = LoadMenu(GetModuleHandle(nullptr), "MAINMENU");
        // From here the frame owns the menu bar, so destroying the frame destroys it too and
        // TearDown needs no DestroyMenu.
        SetMenu(frame, bar);
        box = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 31, frame, nullptr, nullptr, nullptr);
        for (int i = 0; i < 15; ++i) {
            BitButtonCreateParams params{i, nullptr, 10};
            // For a child window the menu argument is the control id, by which GetDlgItem finds a
            // button later. The last button, at i = 14, begins at 8 + 322 = 330.
            HWND b = CreateWindow("BITBUTTON", "", WS_CHILD | WS_VISIBLE, 8 + 23 * i, 5, 23, 22, box,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButtons[i])), nullptr, &params);
            ASSERT_NE(b, nullptr);
            // Replacing the procedure returns the previous one. As each window is new, that is the
            // class's procedure; subclassing the same window twice would save CountPaints itself
            // and make it call itself without end.
            g_buttonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountPaints)));
        }
        toolBar.SetBoxWindow(box);
        menu.Attach(bar);
    }
    void TearDown() override
    {
        menu.Detach();
        SetCommandAvailability(nullptr);
        // The handler is a member of this fixture and dies with it, so the shared pointer must not
        // outlive it.
        VZCmdInterface::SetCommandHandler(nullptr);
        DestroyWindow(frame);
        ModelTest::TearDown();
    }
    // Runs one state through in the order the data flows: controller, then the handler's record,
    // then the two views that show it. Updating a view before UpdateCommands would show the state
    // of the case before.
    void Apply(const StateCase& c)
    {
        controller.hasApp = c.app;
        controller.app.kind = c.kind;
        controller.app.count = c.count;
        controller.app.editingNote = c.editingNote;
        controller.app.complete = c.complete;
        controller.app.exported = c.exported;
        controller.app.imports = c.imports;
        controller.clipboardEmpty = !c.blocksOnClipboard;
        controller.palette = c.palette;
        controller.fullScreen = c.fullScreen;
        handler.UpdateCommands();
        menu.Update();
        toolBar.Update();
    }
    // GetMenuState returns 0xFFFFFFFF for an id the menu lacks, which has this bit set. A missing
    // item thus reads as grayed, and expecting false also proves that the item is there.
    bool Grayed(UINT id) { return GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED; }
    bool Checked(UINT id) { return GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED; }

    FakeController controller;
    VZCommandHandler handler;
    VZMainMenu menu;
    VZToolBar toolBar;
    HWND frame = nullptr, box = nullptr;
    HMENU bar = nullptr;
};

TEST_F(CommandStateTest, EachStateGivesTheHandlerTheMenuAndTheButtonsTheirState)
{
    SetCommandAvailability([](UINT) { return true; });
    for (const StateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each must also undo the one before: row 0 checks 4162
        // and 4233, and row 1 must clear both marks.
        Apply(c);
        for (UINT id : VZCommandHandler::kTrackedIds)
            EXPECT_EQ(handler.IsEnabled(id) != 0, c.enabled.count(id) != 0) << id;
        for (UINT id : VZMainMenu::kUpdatedIds)
            EXPECT_EQ(Grayed(id), c.enabled.count(id) == 0) << id;
        for (UINT id : VZToolBar::kUpdatedIds)
            EXPECT_EQ(toolBar.IsButtonEnabled(id) != 0, c.enabled.count(id) != 0) << id;
        EXPECT_EQ(Checked(4162), c.palette);
        EXPECT_EQ(Checked(4233), c.fullScreen);
        // Items outside the list are left alone.
        for (UINT id : {4128u, 4129u, 4230u, 4231u, 24310u, 4156u, 4195u, 4210u, 4253u, 4256u, 24362u, 4161u})
            EXPECT_FALSE(Grayed(id)) << id;
        for (UINT id : {4128u, 4129u, 4160u})
            EXPECT_TRUE(toolBar.IsButtonEnabled(id)) << id;
    }
    EXPECT_FALSE(handler.IsEnabled(4128));  // untracked
    handler.SetEnabled(4128, TRUE);
    EXPECT_FALSE(handler.IsEnabled(4128));
}

TEST_F(CommandStateTest, CommandsThisBuildCannotRunStayGrayedWhateverTheState)
{
    const StateCase& c = kCases[2];  // one PowerBlock selected in an active application
    Apply(c);
    // No availability function is installed in this test, so IsCommandAvailable gives the build's
    // own answer. An item is grayed if the command is unavailable or the state forbids it.
    for (UINT id : VZMainMenu::kUpdatedIds)
        EXPECT_EQ(Grayed(id), !IsCommandAvailable(id) || c.enabled.count(id) == 0) << id;
    for (UINT id : kButtons)  // New and Open: the controller's; Help
        EXPECT_EQ(toolBar.IsButtonEnabled(id) != 0,
                  id == 4128 || id == 4129 || id == 4160 || (IsCommandAvailable(id) && c.enabled.count(id) != 0))
            << id;
    EXPECT_FALSE(Grayed(4128));  // New and Open: the controller carries them out, and one exists here
    EXPECT_FALSE(Grayed(4129));
    EXPECT_FALSE(Grayed(24310));
    EXPECT_FALSE(Grayed(24361));
    // An item of others, such as a page window in the Window menu, is left alone.
    HMENU window = FindPopupByText(bar, "&Window");
    AppendMenu(window, MF_STRING, 0xFF00, "1 Main");
    menu.Update();
    EXPECT_FALSE(Grayed(0xFF00));
}

TEST_F(CommandStateTest, AButtonRepaintsOnlyWhenItsStateChanges)
{
    SetCommandAvailability([](UINT) { return true; });
    Apply(kCases[1]);
    // Lets the first paints of the new buttons happen now, so that the counts below come from
    // state changes alone.
    win::test::ProcessEvents();
    HWND cut = GetDlgItem(box, 4138), save = GetDlgItem(box, 4130);
    g_paints.clear();
    Apply(kCases[2]);  // Cut becomes enabled, Save stays enabled
    // No events are processed in between, so the repaint must have happened by the time Update
    // returned.
    EXPECT_EQ(g_paints[cut], 1);
    EXPECT_EQ(g_paints[save], 0);
    Apply(kCases[2]);
    EXPECT_EQ(g_paints[cut], 1);
}

TEST_F(CommandStateTest, TheRefreshAttachesTheMainWindowsMenuBarOnce)
{
    // Takes the fixture's own view off the bar, so that the view tested is the one
    // VZRefreshCommands attaches.
    menu.Detach();
    VZSetMainWindow(frame);
    VZSetToolBar(&toolBar);
    SetCommandAvailability([](UINT) { return true; });
    controller.hasApp = true;
    VZRefreshCommands();
    ASSERT_NE(VZGetMainMenu(), nullptr);
    EXPECT_EQ(VZGetMainMenu()->m_hMenu, bar);
    VZMainMenu* first = VZGetMainMenu();
    // 4130 is in kApp, so without an application the second refresh must gray it through the same
    // view object and disable its button.
    controller.hasApp = false;
    VZRefreshCommands();
    EXPECT_EQ(VZGetMainMenu(), first);
    EXPECT_TRUE(Grayed(4130));
    EXPECT_FALSE(toolBar.IsButtonEnabled(4130));
    VZReleaseCommandViews();
    EXPECT_EQ(VZGetMainMenu(), nullptr);
    EXPECT_TRUE(IsMenu(bar));  // the window still owns its menu bar
    VZSetToolBar(nullptr);
    VZSetMainWindow(nullptr);
    menu.Attach(bar);
}

TEST_F(CommandStateTest, TheBackgroundMenuKeepsCreateTextNoteEnabled)
{
    SetCommandAvailability([](UINT) { return true; });
    // Without an application the handler has 4221 disabled, so the background menu must keep that
    // item enabled on its own account while the ids listed below follow the handler.
    Apply(kCases[0]);
    VZUserAppCtxtMenu context;
    ASSERT_TRUE(context.CreatePopupMenu());
    context.Build();
    context.Update();
    EXPECT_EQ(GetMenuItemCount(context.m_hMenu), 10);
    EXPECT_FALSE(GetMenuState(context.m_hMenu, 4221, MF_BYCOMMAND) & MF_GRAYED);
    for (UINT id : {4130u, 4140u, 4142u, 4143u, 4165u, 4249u})
        EXPECT_TRUE(GetMenuState(context.m_hMenu, id, MF_BYCOMMAND) & MF_GRAYED) << id;
}

TEST_F(CommandStateTest, TheBlockMenuHasItsItemsItsOutputsAndPropertiesInBold)
{
    SetCommandAvailability([](UINT) { return true; });
    Apply(kCases[3]);  // two blocks: Rename and Properties grayed
    PowerBlock* block = AddBlock(main, 393, "Hello");
    VZPBCtxtMenu context(block);
    ASSERT_TRUE(context.CreatePopupMenu());
    context.Build();
    context.Update();
    HMENU m = context.m_hMenu;
    ASSERT_EQ(GetMenuItemCount(m), 8);
    EXPECT_EQ(GetMenuItemID(m, 0), 4138u);
    EXPECT_NE(GetSubMenu(m, 5), nullptr);
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 4202u);
    EXPECT_TRUE(GetMenuState(m, 4150, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(m, 4202, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(m, 4138, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(CommandStateTest, AChosenContextCommandReachesTheFrame)
{
    SetCommandAvailability([](UINT) { return true; });
    Apply(kCases[2]);
    PowerBlock* block = AddBlock(main, 393, "Hello");
    // The answer is set beforehand because tracking a popup menu holds the caller until something
    // is chosen.
    win::test::AnswerNextPopupMenu(CM_BLOCKPROPERTIES);
    MSG msg;
    // Empties the queue of earlier commands for the frame, so the message read below can come from
    // the popup alone.
    while (PeekMessage(&msg, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    }
    TrackCanvasContextMenu(block, 100, 100, frame);
    ASSERT_TRUE(PeekMessage(&msg, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), CM_BLOCKPROPERTIES);
    win::test::AnswerNextPopupMenu(CM_CREATETEXTNOTE);
    TrackCanvasContextMenu(nullptr, 100, 100, frame);
    ASSERT_TRUE(PeekMessage(&msg, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), CM_CREATETEXTNOTE);
}

// Turns a menu into one string per position, so that a whole popup is compared at once. A
// separator becomes "-", and the marks follow the text with gray before checked, as in "Next
// (checked)" or "&Hide all (gray)".
std::vector<std::string> Items(HMENU m)
{
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
        char text[64] = {};
        GetMenuString(m, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        UINT state = GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION);
        std::string s = (state & MF_SEPARATOR) ? "-" : text;
        if (state & MF_GRAYED)
            s += " (gray)";
        if (state & MF_CHECKED)
            s += " (checked)";
        out.push_back(s);
    }
    return out;
}

TEST_F(CommandStateTest, TheOutputsPopupIsRebuiltForTheSelectedBlockAtEachOpening)
{
    HMENU outputs = FindPopupByText(FindPopupByText(bar, "&Edit"), "&Hide/Show Outputs");
    ASSERT_NE(outputs, nullptr);

    PowerBlock* end = AddBlock(main, 396, "Stop");
    // A block without outputs gets a grayed placeholder with id 0, and there is nothing for the
    // last two items to show or hide.
    RebuildOutputsPopup(outputs, end);
    EXPECT_EQ(Items(outputs), (std::vector<std::string>{"(No outputs) (gray)", "-", "&Show all (gray)", "&Hide all (gray)"}));
    EXPECT_EQ(GetMenuItemID(outputs, 0), 0u);  // no command behind it

    // An announcement (interruptible by default): both outputs apply and show.
    PowerBlock* hello = AddBlock(main, 393, "Hello");
    RebuildOutputsPopup(outputs, hello);
    EXPECT_EQ(Items(outputs),
              (std::vector<std::string>{"Next (checked)", "Key Pressed (checked)", "-", "&Show all (gray)", "&Hide all"}));
    // The id counts from CM_OUTPUT0 by the block's own output index, which need not equal the
    // item's place in the popup.
    EXPECT_EQ(GetMenuItemID(outputs, 1), static_cast<UINT>(CM_OUTPUT0 + hello->OutputIndex("Key Pressed")));
    // One of them hidden: both show-all and hide-all have work to do.
    hello->FindGotoBlock("Key Pressed")->shown = false;
    RebuildOutputsPopup(outputs, hello);
    EXPECT_EQ(Items(outputs), (std::vector<std::string>{"Next (checked)", "Key Pressed", "-", "&Show all", "&Hide all"}));

    RebuildOutputsPopup(outputs, nullptr);
    // The whole list is compared, so items of the previous block must be gone. Unlike the
    // placeholder for no outputs, this one carries the id CM_OUTPUT0.
    EXPECT_EQ(Items(outputs), (std::vector<std::string>{"(No block selected) (gray)"}));
    EXPECT_EQ(GetMenuItemID(outputs, 0), static_cast<UINT>(CM_OUTPUT0));
}

} // namespace
