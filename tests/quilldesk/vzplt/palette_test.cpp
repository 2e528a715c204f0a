// The block palette in the real main frame: its tabs and list follow the palette window and
// the open program, the tab window's messages, and the palette's place beside the MDI client.
#include <gtest/gtest.h>

#include "palette_fixture.h"

#include "vzui/commandids.h"

#include <algorithm>
#include <filesystem>
#include <list>

namespace {

TEST_F(PaletteTest, StartsDockedWithATabPerShownGroupAndTheFirstGroupListed)
{
    StartWithPalette();
    EXPECT_TRUE(MainObject()->IsPaletteShown());
    EXPECT_FALSE(Manager()->IsFloating());
    EXPECT_TRUE(Frame()->IsMenuCommandChecked(CM_VIEWPALETTE));

    // The strip lies at the left of the client area, the MDI client beside it, both as high.
    const RECT strip = RectInParent(Manager()->GetPaletteWnd()->m_hWnd);
    const RECT mdi = RectInParent(MdiClient());
    EXPECT_EQ(strip.left, 0);
    EXPECT_EQ(strip.right, 213);
    EXPECT_EQ(mdi.left, 213);
    EXPECT_EQ(strip.top, mdi.top);
    EXPECT_EQ(strip.bottom, mdi.bottom);

    const std::vector<GroupIcon*> shown = ShownGroups();
    ASSERT_GE(shown.size(), 3u);
    std::vector<std::string> names;
    for (GroupIcon* g : shown)
        names.emplace_back(g->name);
    EXPECT_EQ(TabTexts(), names);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(Palette()->GetShownGroup(), shown.front());
    ExpectListShows(shown.front());

    // A hidden group is offered no tab.
    for (GroupIcon* g : Palette()->GetGroupPane()->GetItemList()) {
        if (g->IsShown())
            continue;
        for (const std::string& tab : TabTexts())
            EXPECT_NE(tab, g->name);
    }

    const std::string png = PngPath("palette-docked.png");
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), png));
    // The list of the palette is white, the tool bar and the strip's frame grey.
    RECT list;
    ::GetWindowRect(List(), &list);
    RECT frame;
    ::GetWindowRect(Frame()->GetHandle(), &frame);
    EXPECT_EQ(win::test::WindowPixel(Frame()->GetHandle(), list.right - frame.left - 8, list.bottom - frame.top - 8),
              RGB(255, 255, 255));
}

// The docked strip at its first width: the items of every group under short names that read
// as the blocks' (the whole group in view), and more than two tabs whole.
TEST_F(PaletteTest, TheDockedStripShowsEveryGroupUnderShortNamesAndMostTabs)
{
    StartWithPalette();
    const std::vector<GroupIcon*> shown = ShownGroups();
    RECT bar;
    ::GetClientRect(TabCtrl(), &bar);
    int whole = 0;
    for (int tab = 0; tab < static_cast<int>(shown.size()); ++tab) {
        RECT r;
        ::SendMessage(TabCtrl(), TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r));
        whole += r.left >= 0 && r.right <= bar.right - 32;  // clear of the scroll arrows
    }
    EXPECT_GE(whole, 3);
    RECT listArea;
    ::GetClientRect(List(), &listArea);
    for (int tab = 0; tab < static_cast<int>(shown.size()); ++tab) {
        ::SendMessage(TabCtrl(), TCM_SETCURSEL, tab, 0);
        Tabs()->OnTabSelChange();
        win::test::ProcessEvents();
        const std::string group = shown[static_cast<std::size_t>(tab)]->name;
        ASSERT_TRUE(win::test::SaveWindowPng(Manager()->GetPaletteWnd()->m_hWnd, PngPath("palette-" + group + ".png")));
        for (int i = 0; i < ListCount(); ++i) {
            std::string text;
            ListItem(i, text);
            SCOPED_TRACE(group + ": " + text);
            EXPECT_LE(text.size(), 20u);
            EXPECT_LE(std::count(text.begin(), text.end(), ' '), 1);
            RECT r{LVIR_BOUNDS, 0, 0, 0};
            ASSERT_TRUE(::SendMessage(List(), LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
            EXPECT_GE(r.top, listArea.top);
            EXPECT_LE(r.bottom, listArea.bottom / 2);  // half the strip holds a whole group
        }
    }
}

TEST_F(PaletteTest, ChoosingATabListsItsGroupAndAZoomChangeKeepsTheTab)
{
    StartWithPalette();
    const std::vector<GroupIcon*> shown = ShownGroups();
    RECT tab;
    ::SendMessage(TabCtrl(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    win::test::Mouse(TabCtrl(), WM_LBUTTONDOWN, tab.left + 5, tab.top + 5, MK_LBUTTON);
    win::test::Mouse(TabCtrl(), WM_LBUTTONUP, tab.left + 5, tab.top + 5);
    win::test::ProcessEvents();
    EXPECT_EQ(SelectedTab(), 1);
    ExpectListShows(shown[1]);

    Frame()->RescalePaletteIcons(55);
    EXPECT_EQ(SelectedTab(), 1);
    ExpectListShows(shown[1]);
    EXPECT_EQ(TabTexts().size(), shown.size());
    EXPECT_EQ(ZoomedBlockIconList->GetCellSize().cx, 55 * 40 / 100);
    auto list = reinterpret_cast<HIMAGELIST>(::SendMessage(List(), LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    EXPECT_EQ(list, ZoomedBlockIconList->m_hImageList);

    // The zoom commands of a page draw the icons at the page's new zoom.
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    const int tabIndex = SelectedTab();
    Frame()->SendMessage(WM_COMMAND, CM_ZOOMOUT);
    win::test::ProcessEvents();
    EXPECT_LT(pane->GetZoom(), 100);
    EXPECT_EQ(ZoomedBlockIconList->GetCellSize().cx, pane->GetZoom() * 40 / 100);
    EXPECT_EQ(SelectedTab(), tabIndex);
}

TEST_F(PaletteTest, TheTabsFollowTheOpenProgramAndTheListIsAlwaysTheSelectedTabs)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Palette()->GetProgram(), pane->GetProgram());
    // A program without imports offers the icon set's groups; the third is listed and its tab
    // is the selected one.
    const std::vector<GroupIcon*> shown = ShownGroups();
    GroupIcon* current = Palette()->GetGroupPane()->GetCurrentGroup();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, *std::next(Palette()->GetGroupPane()->GetItemList().begin(), 2));
    ASSERT_GE(SelectedTab(), 0);
    EXPECT_EQ(shown[static_cast<std::size_t>(SelectedTab())], current);
    ExpectListShows(current);

    // Closing the program's window leaves the palette with no program, still matching.
    Frame()->SetCurrentProgram(nullptr);
    EXPECT_EQ(Palette()->GetProgram(), nullptr);
    ExpectListShows(shown[static_cast<std::size_t>(SelectedTab())]);
}

// A group of the given name, as the engine's table would give it.
struct FakeGroup {
    explicit FakeGroup(const char* name) : entry{name, 0, "hint", "RLL", 0, &end}, group(&entry) {}
    PowerBlockInfo end{};
    IconGroupEntry entry;
    GroupIcon group;
};

TEST_F(PaletteTest, SpecialGroupsListTheProgramsOwnGroupOfThatKind)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    Program* program = pane->GetProgram();
    FakeGroup custom("Custom"), superBlocks("SuperBlocks"), verification("Verification Blocks"),
        library("QUOTES.RLL"), plain("Plain");
    FakeGroup programCustom("program's custom blocks");

    struct Case {
        GroupIcon* chosen;
        GroupIcon* listedWithout; // the program has no group of that kind
        GroupIcon* listedWith;    // the program has one
    };
    const Case cases[] = {
        {&custom.group, nullptr, &programCustom.group},
        {&superBlocks.group, nullptr, &programCustom.group},
        {&verification.group, nullptr, &programCustom.group},
        {&library.group, &library.group, &library.group},
        {&plain.group, &plain.group, &plain.group},
    };
    for (const Case& c : cases) {
        Palette()->SetProgram(program);
        Frame()->SendMessage(1232, 0, reinterpret_cast<LPARAM>(c.chosen));
        EXPECT_EQ(Palette()->GetShownGroup(), c.listedWithout) << c.chosen->name;
        EXPECT_EQ(ListCount(), 0) << c.chosen->name;

        // With the program's own group the same choice lists that group, also after the
        // program is shown again.
        program->customBlockGroup = program->superBlockGroups[0] = program->superBlockGroups[1] =
            &programCustom.group;
        Palette()->SetProgram(program);
        Palette()->ShowGroup(c.chosen);
        EXPECT_EQ(Palette()->GetShownGroup(), c.listedWith) << c.chosen->name;
        program->customBlockGroup = program->superBlockGroups[0] = program->superBlockGroups[1] = nullptr;
        Palette()->SetProgram(program);
    }
}

// Two programs in their windows and an icon set that offers the Custom, SuperBlocks and
// Verification Blocks tabs: such a tab chosen while one program is current lists that
// program's own group of the kind; activating the other window keeps the tab and lists the
// other's group (nothing when it has none).
TEST_F(PaletteTest, SpecialGroupsFollowTheProgramAcrossTwoWindows)
{
    StartWithPalette();
    FakeGroup custom("Custom"), superBlocks("SuperBlocks"), verification("Verification Blocks");
    std::list<GroupIcon*>& iconSet = Palette()->GetIconSet()->groups;
    for (FakeGroup* g : {&custom, &superBlocks, &verification})
        iconSet.push_back(&g->group);
    EditChild* first = Open(MakeFlowFile("first.ed"));
    EditChild* second = Open(MakeFlowFile("second.ed"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Program* withGroup = second->GetProgram();
    // The program's own group holds real blocks: those of the icon set's first group.
    IconGroupEntry ownEntry{"program's own blocks", 0, "hint", "RLL", 0, iconSet.front()->entry->infos};
    GroupIcon own(&ownEntry);
    ASSERT_FALSE(own.icons.empty());
    auto activate = [&](EditChild* pane) {
        ::SendMessage(MdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(::GetParent(pane->GetHandle())), 0);
        win::test::ProcessEvents();
        ASSERT_EQ(Palette()->GetProgram(), pane->GetProgram());
    };
    auto selected = [&] { return SelectedTab() < 0 ? std::string() : TabTexts()[static_cast<std::size_t>(SelectedTab())]; };
    struct Case {
        const char* tab;
        GroupIcon** slot;
    };
    const Case cases[] = {{"Custom", &withGroup->customBlockGroup},
                          {"SuperBlocks", &withGroup->superBlockGroups[0]},
                          {"Verification Blocks", &withGroup->superBlockGroups[1]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        *c.slot = &own;
        activate(first);
        activate(second);
        const std::vector<std::string> tabs = TabTexts();
        const auto at = std::find(tabs.begin(), tabs.end(), c.tab);
        ASSERT_NE(at, tabs.end());
        Tabs()->SendMessage(1228, static_cast<WPARAM>(at - tabs.begin()));
        Tabs()->OnTabSelChange(); // as when the tab is clicked
        EXPECT_EQ(Palette()->GetShownGroup(), &own);
        ExpectListShows(&own);
        activate(first);
        EXPECT_EQ(selected(), c.tab);
        EXPECT_EQ(Palette()->GetShownGroup(), nullptr);
        EXPECT_EQ(ListCount(), 0);
        activate(second);
        EXPECT_EQ(selected(), c.tab);
        EXPECT_EQ(Palette()->GetShownGroup(), &own);
        ExpectListShows(&own);
        *c.slot = nullptr;
        Palette()->SetProgram(withGroup);
        EXPECT_EQ(ListCount(), 0);
    }
    // Another tab chosen: a program change lists the third group again.
    Frame()->SendMessage(1232, 0, reinterpret_cast<LPARAM>(ShownGroups().front()));
    activate(first);
    EXPECT_EQ(Palette()->GetShownGroup(), *std::next(Palette()->GetGroupPane()->GetItemList().begin(), 2));
    for (int i = 0; i < 3; ++i)
        iconSet.pop_back();
    Palette()->SetProgram(first->GetProgram());
}

// With fewer than three groups the first shown one is listed (or none), and the selected
// tab is always the listed group's; with three or more, the third.
TEST_F(PaletteTest, FewerThanThreeGroupsListTheFirstShownAndSelectItsTab)
{
    StartWithPalette();
    std::vector<GroupIcon*> real(BlockIconSet->groups.begin(), BlockIconSet->groups.end());
    ASSERT_GE(real.size(), 3u);
    FakeGroup hidden("Hidden");
    hidden.entry.hidden = 1;
    struct Case {
        std::list<GroupIcon*> groups;
        GroupIcon* listed;
    };
    const Case cases[] = {
        {{}, nullptr},
        {{&hidden.group}, nullptr},
        {{real[1]}, real[1]},
        {{&hidden.group, real[2]}, real[2]},
        {{real[0], real[1]}, real[0]},
        {{real[0], real[1], real[2]}, real[2]},
        {{real[0], real[1], &hidden.group}, real[0]},
    };
    for (const Case& c : cases) {
        std::list<GroupIcon*> groups = c.groups;
        Palette()->GetGroupPane()->SetGroups(&groups, nullptr);
        std::vector<std::string> tabs;
        for (GroupIcon* g : c.groups)
            if (g->IsShown())
                tabs.emplace_back(g->name);
        EXPECT_EQ(TabTexts(), tabs);
        EXPECT_EQ(Palette()->GetGroupPane()->GetCurrentGroup(), c.listed);
        EXPECT_EQ(Palette()->GetShownGroup(), c.listed);
        if (!c.listed) {
            EXPECT_EQ(ListCount(), 0);
            continue;
        }
        ExpectListShows(c.listed);
        ASSERT_GE(SelectedTab(), 0);
        EXPECT_EQ(TabTexts()[static_cast<std::size_t>(SelectedTab())], c.listed->name);
    }
    Palette()->SetProgram(nullptr); // the icon set's groups again
    EXPECT_EQ(TabTexts().size(), ShownGroups().size());
}

TEST_F(PaletteTest, AnImportedApplicationsGroupComesFirstAndListsCallsByTheirNames)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    Program* program = pane->GetProgram();
    // What the engine lists for an imported application: a call of type 409 named after it.
    static PowerBlockInfo infos[2] = {{"BILLING.2001", "Call an imported application", "RLL", 0, ImportedAppCallType, {}},
                                      {}};
    static IconGroupEntry entry{"Imported Applications", 0, "Imported Applications", "RLL", 0, infos};
    program->importGroups.push_back(new GroupIcon(&entry)); // the program owns it
    Palette()->SetProgram(program);

    ASSERT_FALSE(TabTexts().empty());
    EXPECT_EQ(TabTexts().front(), "Imported Applications");
    EXPECT_EQ(TabTexts().size(), ShownGroups().size());
    Frame()->SendMessage(1232, 0, reinterpret_cast<LPARAM>(program->importGroups.front()));
    ASSERT_EQ(ListCount(), 1);
    std::string text;
    LVITEM item = ListItem(0, text);
    EXPECT_EQ(text, "BILLING.2001");
    EXPECT_EQ(item.iImage, 11);
}

TEST_F(PaletteTest, TheEnginesGroupNoticeShowsTheProgramAgainAndOldPowerBlocksHasItsOwnWindow)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    Program* program = pane->GetProgram();
    Frame()->SendMessage(1232, 0, reinterpret_cast<LPARAM>(ShownGroups().front()));
    qpfNotifyPaletteRecord record{program->handle, 7};
    Frame()->SendMessage(2025, 6, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(Palette()->GetProgram(), program);
    EXPECT_EQ(TabTexts().size(), ShownGroups().size());
    ExpectListShows(ShownGroups()[static_cast<std::size_t>(SelectedTab())]);

    PaletteMDI* blocks = Palette();
    Frame()->SendMessage(WM_COMMAND, CM_OLDPOWERBLOCKS);
    EXPECT_EQ(Frame()->GetCurrentPalette(), blocks);
    Frame()->SendMessage(WM_COMMAND, CM_OLDPOWERBLOCKS); // a second time: the same window
    EXPECT_EQ(Frame()->GetCurrentPalette(), blocks);
    EXPECT_EQ(TabTexts().size(), ShownGroups().size());
}

TEST(BlockImages, EveryTypeHasItsCellAndTheOthersCell24)
{
    const std::pair<int, int> cases[] = {{393, 0},   {142, 19},  {409, 11}, {415, 23},
                                         {181, 25},  {289, 24},  {9999, 24}, {0, 24}};
    for (auto [type, cell] : cases)
        EXPECT_EQ(BlockImageIndex(type), cell) << type;
}

TEST_F(PaletteTest, TabWindowMessages)
{
    StartWithPalette();
    VZInTabWnd* tabs = Tabs();
    PowerBlockIcon* icon = BlockIconSet->FindIconByType(393);
    ASSERT_NE(icon, nullptr);

    // 1233 clears tabs and items; tabs added afterwards come in the order they are added.
    tabs->SendMessage(1233);
    EXPECT_TRUE(TabTexts().empty());
    EXPECT_EQ(ListCount(), 0);
    tabs->SendMessage(1227, reinterpret_cast<WPARAM>("One"), 0);
    tabs->SendMessage(1227, reinterpret_cast<WPARAM>("Two"), 0);
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"One", "Two"}));

    // 1228 selects without telling the frame: the list stays as it is.
    tabs->SendMessage(1228, 1);
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_EQ(ListCount(), 0);

    // 1225 appends an item with its picture and icon; 1226 clears the items.
    VZPalettePBItem first("First", 7, reinterpret_cast<LPARAM>(icon));
    VZPalettePBItem second("Second", 24, 0);
    tabs->SendMessage(1225, 0, reinterpret_cast<LPARAM>(&first));
    tabs->SendMessage(1225, 0, reinterpret_cast<LPARAM>(&second));
    std::string text;
    ASSERT_EQ(ListCount(), 2);
    LVITEM item = ListItem(0, text);
    EXPECT_EQ(text, "First");
    EXPECT_EQ(item.iImage, 7);
    EXPECT_EQ(item.lParam, reinterpret_cast<LPARAM>(icon));
    ListItem(1, text);
    EXPECT_EQ(text, "Second");
    tabs->SendMessage(1226);
    EXPECT_EQ(ListCount(), 0);

    // Closing the tab window itself is refused with a beep.
    win::test::ClearMessageBeeps();
    tabs->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(tabs->m_hWnd));
    EXPECT_EQ(win::test::MessageBeeps().size(), 1u);

    // A new tab window shows "Loading..." until the first tab replaces it.
    Manager()->DestroyPalette();
    EXPECT_FALSE(Frame()->IsMenuCommandChecked(CM_VIEWPALETTE));
    Manager()->CreatePalette();
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"Loading..."});
    Tabs()->SendMessage(1227, reinterpret_cast<WPARAM>("Groups"), 0);
    EXPECT_EQ(TabTexts(), std::vector<std::string>{"Groups"});
}

TEST_F(PaletteTest, ViewPaletteClosesAndReopensItAndTheMdiClientTakesTheStrip)
{
    StartWithPalette();
    Frame()->SendMessage(WM_COMMAND, CM_VIEWPALETTE);
    win::test::ProcessEvents();
    EXPECT_FALSE(MainObject()->IsPaletteShown());
    EXPECT_EQ(Tabs(), nullptr);
    EXPECT_FALSE(Frame()->IsMenuCommandChecked(CM_VIEWPALETTE));
    EXPECT_EQ(RectInParent(MdiClient()).left, 0);

    Frame()->SendMessage(WM_COMMAND, CM_VIEWPALETTE);
    win::test::ProcessEvents();
    ASSERT_NE(Tabs(), nullptr);
    EXPECT_TRUE(Frame()->IsMenuCommandChecked(CM_VIEWPALETTE));
    EXPECT_EQ(RectInParent(MdiClient()).left, 213);
    EXPECT_EQ(TabTexts().size(), ShownGroups().size());
    ExpectListShows(ShownGroups().front());
    // The floating palette's close box closes it; opened again it floats where it was.
    ::SendMessage(Manager()->GetPaletteWnd()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    ASSERT_TRUE(Manager()->IsFloating());
    RECT before;
    ::GetWindowRect(Manager()->GetPaletteWnd()->m_hWnd, &before);
    ::SendMessage(Manager()->GetPaletteWnd()->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    win::test::ProcessEvents();
    EXPECT_FALSE(MainObject()->IsPaletteShown());
    EXPECT_FALSE(Frame()->IsMenuCommandChecked(CM_VIEWPALETTE));
    Frame()->SendMessage(WM_COMMAND, CM_VIEWPALETTE);
    win::test::ProcessEvents();
    ASSERT_TRUE(MainObject()->IsPaletteShown());
    RECT after;
    ::GetWindowRect(Manager()->GetPaletteWnd()->m_hWnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(TabTexts().size(), ShownGroups().size());
}

TEST_F(PaletteTest, AFrameDestroyedWithThePaletteOpenTakesItAlong)
{
    StartWithPalette();
    ASSERT_TRUE(MainObject()->IsPaletteShown());
    ::DestroyWindow(Frame()->GetHandle());
    win::test::ProcessEvents();
    app.reset();
    EXPECT_EQ(VZMainFrame::GetFrameWindow(), nullptr);
}

TEST_F(PaletteTest, ARefusedCloseBringsThePaletteBack)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    pane->GetProgram()->SetModified();
    win::test::AnswerNextMessageBox(IDCANCEL);
    Frame()->SendMessage(WM_CLOSE);
    win::test::ProcessEvents();
    ASSERT_TRUE(::IsWindow(Frame()->GetHandle()));
    EXPECT_TRUE(MainObject()->IsPaletteShown());
    EXPECT_EQ(TabTexts().size(), ShownGroups().size());
}

} // namespace
