// The pane layout table: where each MDI child sits in the MDI client and where each of its
// panes sits inside it, as static data, with the placement rules that read it. The tool
// bar's button layout follows the table.
#pragma once

#include <windows.h>

// Pane and MDI child types of the table.
constexpr short LayoutPaletteWindow = 256;
constexpr short LayoutPageWindow = 257;
constexpr short PaneGroupPalette = 258;
constexpr short PaneBlockPalette = 259;
constexpr short PanePage = 260;
constexpr short PaneHScrollBar = 261;
constexpr short PaneVScrollBar = 262;
constexpr short PaneDivider = 263;

// Flags of an entry.
constexpr unsigned short LayoutBorder = 0x1;
constexpr unsigned short LayoutXFromRight = 0x2;
constexpr unsigned short LayoutYFromBottom = 0x4;
constexpr unsigned short LayoutStretchHeight = 0x8;
constexpr unsigned short LayoutStretchWidth = 0x10;
constexpr unsigned short LayoutFlowDown = 0x20;

struct LayoutEntry {
    short type;
    short attached; // the pane a scroll bar scrolls, else 0
    short x, y, width, height;
    unsigned short flags;
    short spacingX, spacingY;
    short itemWidth, itemHeight;
    short metric1, metric2;
    const char* font; // name of the pane's font, or null
    short metric3, metric4;
};

struct LayoutGroupHeader {
    short type;
    short x, y, width, height;
    short unused;
};

constexpr int LayoutMaxEntries = 5;
struct LayoutGroup {
    LayoutGroupHeader header;
    short count;
    LayoutEntry entries[LayoutMaxEntries];
};

struct LayoutTable {
    short groupCount;
    LayoutGroup groups[2];
};

// The tool bar's button layout: kinds 266 button, 267 separator.
constexpr short ToolBarButton = 266;
constexpr short ToolBarSeparator = 267;
struct ToolBarEntry {
    short kind;
    short command;
    const char* caption;
    short width, height;
};
constexpr int ToolBarEntryCount = 21;
struct ToolBarLayout {
    short unused;
    short height;
    short gap;
    short y;
    short count;
    ToolBarEntry entries[ToolBarEntryCount];
};

extern const LayoutTable PaneLayoutTable;
extern const ToolBarLayout ToolBarLayoutRecord;

// The groups by MDI child type; null when the table has none.
const LayoutGroup* LayoutGroupFor(const LayoutTable& table, short childType);

// The size attributes the placement rules read.
struct LayoutParent {
    int width;
    int height;
    DWORD style;
};

struct LayoutRect {
    int x, y, width, height;
    bool operator==(const LayoutRect&) const = default;
};

// An MDI child's place in a client of width w and height h, from its group header.
LayoutRect ComputeMDIChildPlacement(const LayoutGroupHeader& header, int w, int h);
// A pane's place in its parent: the frame metrics come off a parent that is not a child
// window, then negative positions count from the far edges and stretching sizes fill.
LayoutRect ResolveLayoutRect(const LayoutEntry& entry, const LayoutParent& parent);
// Takes the sizing frame, caption and borders off a top-level parent's size.
void SubtractFrameMetrics(int& width, int& height);
// ResolveLayoutRect into the creation position and size of a pane.
void ComputeChildPlacement(const LayoutEntry& entry, const LayoutParent& parent, int& x, int& y, int& w, int& h);
// The first entry of the first group (in table order) of that pane type, or null.
const LayoutEntry* LayoutEntryForPane(short paneType, const LayoutTable& table = PaneLayoutTable);
