// The built-in fonts, pens and brushes: every colour, width and face of the designer.
#include "vzcommon/uirsrc.h"

// The row with the null name ends the table, so it must stay last and new fonts go above it. The
// "status_line" row is the one with weight 700; the others use 400.
const FontDef FontTable[] = {
    {"icon_label", "arial", -11, 400},
    {"powerblock_label", "arial", -11, 400},
    {"status_line", "Helv", -10, 700},
    {"default_textnotes", "arial", -15, 400},
    {nullptr, nullptr, 0, 0},
};

// The null name marks the end, not the colour: RGB(0, 0, 0) is also 0, and rows such as
// "powerblock_border" use it as a real colour. Names should stay unique, because a FindNamed
// lookup returns the oldest match and a later duplicate would stay hidden.
const BrushDef BrushTable[] = {
    {"palette_background", RGB(165, 255, 255)},
    {"selected_powerblock", RGB(255, 0, 0)},
    {"normal_powerblock", RGB(0, 0, 128)},
    {"unfinished_powerblock", RGB(255, 0, 255)},
    {"powerblock_background", RGB(192, 192, 192)},
    {"powerblock_shadow", RGB(128, 128, 128)},
    {"powerblock_highlight", RGB(255, 255, 255)},
    {"powerblock_border", RGB(0, 0, 0)},
    {"normal_gotoblock", RGB(0, 0, 0)},
    {"selected_gotoblock", RGB(255, 0, 0)},
    {"gotoblock_shadow", RGB(128, 128, 128)},
    {"gotoblock_highlight", RGB(255, 255, 255)},
    {"gotoblock_text_background", RGB(255, 255, 192)},
    {"goto_line_block", RGB(0, 0, 0)},
    {"goto_label_background", RGB(255, 204, 204)},
    {"iconbox_background", RGB(192, 192, 192)},
    {"status_background", RGB(192, 192, 192)},
    {"status_highlight", RGB(255, 255, 255)},
    {"status_shadow", RGB(128, 128, 128)},
    {"status_divider", RGB(0, 0, 0)},
    {"powerblock_breakpoint", RGB(255, 0, 0)},
    {"powerblock_current", RGB(0, 128, 0)},
    {"text_note", RGB(0, 0, 0)},
    {nullptr, 0},
};

// Each row gives a pen style, a width and a colour after the name. Width 0, as in "divider", is
// GDI's way to ask for a line one pixel wide whatever the mapping mode. The null name again ends
// the table.
const PenDef PenTable[] = {
    {"powerblock_branch", PS_SOLID, 1, RGB(0, 0, 0)},
    {"normal_goto", PS_SOLID, 1, RGB(0, 0, 0)},
    {"selected_goto", PS_SOLID, 2, RGB(255, 0, 0)},
    {"stub_goto", PS_SOLID, 1, RGB(255, 0, 255)},
    {"divider", PS_SOLID, 0, RGB(0, 0, 0)},
    {"page_grid", PS_SOLID, 1, RGB(192, 192, 192)},
    {"gray_frame", PS_SOLID, 1, RGB(192, 192, 192)},
    {"pink_frame", PS_SOLID, 2, RGB(255, 0, 255)},
    {nullptr, 0, 0, 0},
};
