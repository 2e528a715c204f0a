// The pane layout table and its placement rules.
#include "vzui/uilayout.h"

#include <gtest/gtest.h>

namespace {

// Turns the pane layout table into rectangles for known parent sizes and compares them with worked
// values. Group() looks a group up by type; its header then goes through ComputeMDIChildPlacement
// for the window, or its entries through ResolveLayoutRect for the panes inside. The toolbar test
// walks its own record instead.
const LayoutGroup& Group(short type)
{
    const LayoutGroup* g = LayoutGroupFor(PaneLayoutTable, type);
    EXPECT_NE(g, nullptr);
    return *g;
}

TEST(Layout, MDIChildPlacementFromTheGroupHeaders)
{
    // The palette takes a 200 wide strip at full height, and the page window starts where it ends:
    // 800 - 200 leaves 600.
    EXPECT_EQ(ComputeMDIChildPlacement(Group(LayoutPaletteWindow).header, 800, 600), (LayoutRect{0, 0, 200, 600}));
    EXPECT_EQ(ComputeMDIChildPlacement(Group(LayoutPageWindow).header, 800, 600), (LayoutRect{200, 0, 600, 600}));
    // Negative positions count from the far edges.
    EXPECT_EQ(ComputeMDIChildPlacement(LayoutGroupHeader{0, -100, -50, 0, 0, 0}, 800, 600),
              (LayoutRect{700, 550, 100, 50}));
}

TEST(Layout, PanesInAChildWindowParent)
{
    // A WS_CHILD parent is used at its full size, so the page pane is 500 - 14 by 300 - 14, and
    // the block palette starts at 151, below the half at 150 and its one pixel divider.
    LayoutParent parent{500, 300, WS_CHILD};
    struct Case {
        short group;
        int entry;
        LayoutRect expected;
    } cases[] = {
        {LayoutPageWindow, 0, {0, 0, 486, 286}},     // page pane
        {LayoutPageWindow, 1, {486, 0, 14, 286}},    // vertical scroll bar
        {LayoutPageWindow, 2, {0, 286, 486, 14}},    // horizontal scroll bar
        {LayoutPaletteWindow, 0, {0, 0, 500, 150}},  // group palette
        {LayoutPaletteWindow, 1, {0, 151, 488, 149}}, // block palette
        {LayoutPaletteWindow, 2, {488, 150, 12, 150}},
        {LayoutPaletteWindow, 3, {0, 150, 488, 1}},  // divider
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveLayoutRect(Group(c.group).entries[c.entry], parent), c.expected)
            << c.group << " entry " << c.entry;
}

TEST(Layout, TopLevelParentLosesItsFrameMetrics)
{
    int w = 500, h = 300;
    SubtractFrameMetrics(w, h);
    EXPECT_EQ(w, 500 - 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(h, 300 - GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYBORDER));
    LayoutRect page = ResolveLayoutRect(Group(LayoutPageWindow).entries[0], LayoutParent{500, 300, WS_OVERLAPPEDWINDOW});
    // The expected size comes from w and h as reduced above, so the check holds whatever frame
    // metrics the system reports.
    EXPECT_EQ(page, (LayoutRect{0, 0, w - 14, h - 14}));
    int x, y, cw, ch;
    ComputeChildPlacement(Group(LayoutPageWindow).entries[1], LayoutParent{500, 300, WS_OVERLAPPEDWINDOW}, x, y, cw, ch);
    EXPECT_EQ(x, w - 14);
    EXPECT_EQ(ch, h - 14);
}

TEST(Layout, EntryForPaneTakesTheFirstGroup)
{
    // The attached pane tells which group answered: this scroll bar belongs to the block palette,
    // although the page group has a vertical bar too.
    const LayoutEntry* bar = LayoutEntryForPane(PaneVScrollBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->attached, PaneBlockPalette);
    EXPECT_EQ(LayoutEntryForPane(PanePage)->font, std::string("powerblock_label"));
    EXPECT_EQ(LayoutEntryForPane(999), nullptr);
}

TEST(Layout, ToolBarRecordHasFifteenButtonsInSixGroups)
{
    int buttons = 0, groups = 0;
    // x is the left edge of the current entry: it starts one gap in and moves on by width plus
    // gap, for separators as well as buttons.
    int x = ToolBarLayoutRecord.gap;
    int firstX = -1;
    for (int i = 0; i < ToolBarLayoutRecord.count; ++i) {
        const ToolBarEntry& e = ToolBarLayoutRecord.entries[i];
        if (e.kind == ToolBarSeparator) ++groups;
        if (e.kind == ToolBarButton) {
            if (firstX < 0) firstX = x;
            ++buttons;
        }
        x += e.width + ToolBarLayoutRecord.gap;
    }
    EXPECT_EQ(buttons, 15);
    EXPECT_EQ(groups, 6);
    EXPECT_EQ(firstX, 8);
    EXPECT_EQ(ToolBarLayoutRecord.height, 31);
    EXPECT_EQ(ToolBarLayoutRecord.entries[1].command, 4128);
    EXPECT_EQ(ToolBarLayoutRecord.entries[20].command, 4160);
}

} // namespace
