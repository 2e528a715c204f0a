/*
 * Holds the static layout of the palette window, the page window and the tool bar, and the
 * arithmetic that turns an entry into a rectangle. A group's header places an MDI child in the
 * client, and its entries then place the panes inside that child. The two steps read negative
 * numbers differently: a header goes by the sign alone, while an entry also needs the matching
 * flag.
 */
#include "vzui/uilayout.h"

namespace {

// Pads a group to LayoutMaxEntries. Its type of 0 matches none of the pane types, which matters in
// the palette group, whose count of 5 takes in the padding.
constexpr LayoutEntry kNoEntry{};

LayoutEntry Bar(short type, short attached, short x, short y, short w, short h, unsigned short flags) {
    return LayoutEntry{type, attached, x, y, w, h, flags, 0, 0, 0, 0, 0, 0, nullptr, 0, 0};
}

ToolBarEntry Button(short command) { return ToolBarEntry{ToolBarButton, command, "", 23, 22}; }
constexpr ToolBarEntry kSeparator{ToolBarSeparator, 0, nullptr, 8, 0};

} // namespace

// The numbers of neighbouring panes depend on each other. In the palette window the group palette
// fills the top 150, the divider takes the one at 150 and the block palette starts at 151; the 12
// left free at the right of the lower panes is the scroll bar's width.
const LayoutTable PaneLayoutTable = {
    2,
    {
        {{LayoutPaletteWindow, 0, 0, 200, 0, 0},
         5,
         {
             {PaneGroupPalette, 0, 0, 0, 0, 150, LayoutStretchWidth, -16, 4, 96, 38, 38, 20, "icon_label", 0, 0},
             {PaneBlockPalette, 0, 0, 151, -12, 0, LayoutStretchWidth | LayoutStretchHeight, -16, 6, 96, 38, 38, 20,
              "icon_label", 0, 0},
             Bar(PaneVScrollBar, PaneBlockPalette, -12, 150, 12, 0, LayoutXFromRight | LayoutStretchHeight),
             Bar(PaneDivider, 0, 0, 150, -12, 1, LayoutStretchWidth),
             kNoEntry,
         }},
        {{LayoutPageWindow, 200, 0, 0, 0, 0},
         3,
         {
             {PanePage, 0, 0, 0, -14, -14, LayoutStretchWidth | LayoutStretchHeight, 4, 2, 53, 29, 256, 10,
              "powerblock_label", 24, 4},
             Bar(PaneVScrollBar, PanePage, -14, 0, 14, -14, LayoutXFromRight | LayoutStretchHeight),
             Bar(PaneHScrollBar, PanePage, 0, -14, -14, 14, LayoutYFromBottom | LayoutStretchWidth),
             kNoEntry,
             kNoEntry,
         }},
    },
};

// The list has to keep exactly ToolBarEntryCount items: with fewer, the count would take in zeroed
// entries at the end.
const ToolBarLayout ToolBarLayoutRecord = {
    40,
    31,
    0,
    5,
    ToolBarEntryCount,
    {
        kSeparator,   Button(4128), Button(4129), Button(4130), kSeparator,   Button(4135), Button(4142),
        Button(4143), Button(4165), kSeparator,   Button(4138), Button(4139), Button(4140), kSeparator,
        Button(4141), Button(4202), kSeparator,   Button(4174), Button(4221), kSeparator,   Button(4160),
    },
};

const LayoutGroup* LayoutGroupFor(const LayoutTable& table, short childType) {
    for (int g = 0; g < table.groupCount; ++g)
        if (table.groups[g].header.type == childType) return &table.groups[g];
    return nullptr;
}

// Positions are settled first because a size of zero or less runs to the far edge from them. In an
// 800 by 600 client the page header gives x 200, width 800 + 0 - 200 = 600 and height 600.
LayoutRect ComputeMDIChildPlacement(const LayoutGroupHeader& header, int w, int h) {
    LayoutRect r;
    r.x = header.x < 0 ? w + header.x : header.x;
    r.y = header.y < 0 ? h + header.y : header.y;
    r.width = header.width > 0 ? header.width : w + header.width - r.x;
    r.height = header.height > 0 ? header.height : h + header.height - r.y;
    return r;
}

void SubtractFrameMetrics(int& width, int& height) {
    width -= 2 * GetSystemMetrics(SM_CXFRAME);
    // The height loses one frame thickness, not two as the width does, plus the caption and two
    // borders.
    height -= GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYBORDER);
}

LayoutRect ResolveLayoutRect(const LayoutEntry& entry, const LayoutParent& parent) {
    int w = parent.width;
    int h = parent.height;
    if (!(parent.style & WS_CHILD)) SubtractFrameMetrics(w, h);
    LayoutRect r;
    // For the page's vertical bar in a 600 by 400 child window, x is -14 + 600 = 586, the width
    // stays 14 and the height is 400 - 14 - 0 = 386. The page pane comes out 586 wide, so the two
    // meet without overlap.
    r.x = entry.x < 0 && (entry.flags & LayoutXFromRight) ? entry.x + w : entry.x;
    r.y = entry.y < 0 && (entry.flags & LayoutYFromBottom) ? entry.y + h : entry.y;
    r.width = entry.width <= 0 && (entry.flags & LayoutStretchWidth) ? w + entry.width - r.x : entry.width;
    r.height = entry.height <= 0 && (entry.flags & LayoutStretchHeight) ? h + entry.height - r.y : entry.height;
    return r;
}

void ComputeChildPlacement(const LayoutEntry& entry, const LayoutParent& parent, int& x, int& y, int& w, int& h) {
    LayoutRect r = ResolveLayoutRect(entry, parent);
    x = r.x;
    y = r.y;
    w = r.width;
    h = r.height;
}

// A type can occur in several groups: PaneVScrollBar in PaneLayoutTable gives the palette's bar,
// not the page's. Where the window matters, pick the group with LayoutGroupFor first.
const LayoutEntry* LayoutEntryForPane(short paneType, const LayoutTable& table) {
    for (int g = 0; g < table.groupCount; ++g)
        for (int e = 0; e < table.groups[g].count; ++e)
            if (table.groups[g].entries[e].type == paneType) return &table.groups[g].entries[e];
    return nullptr;
}
