// The palette window's two panes: the groups to offer and the blocks of the chosen group.
// Neither has a window; the block pane hands its items to the block palette's tab window.
#include "vzplt/palettemdi.h"

#include "canvas/bandlist.h"
#include "canvas/blockimages.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/uirsrc.h"
#include "vzplt/vzpalette.h"
#include "vzui/uimessages.h"

#include <algorithm>
#include <iterator>

namespace {

// When no brush is found under that name, the class keeps the background the base class gave it.
void PaletteBackground(WNDCLASS& wc)
{
    if (BrushObject* brush = FindBrush("palette_background"))
        wc.hbrBackground = brush->GetHandle();
}

} // namespace

// ---- groups ------------------------------------------------------------------------------

GroupPaletteChild::GroupPaletteChild(PaletteMDI* parent, const LayoutEntry& entry, std::list<GroupIcon*>* groups)
    : ObjectChild(parent, entry), Palette(parent)
{
    // The pane holds its own list of pointers, so later changes to the caller's list do not reach
    // it; a null list leaves it empty.
    if (groups)
        Groups = *groups;
}

void GroupPaletteChild::GetWindowClass(WNDCLASS& wc)
{
    ObjectChild::GetWindowClass(wc);
    PaletteBackground(wc);
}

// Any mode but 1 is refused before the base class sees it. The class id is checked before the cast
// pointer is used as a group, and picking the group that is already current does not list its
// blocks again.
bool GroupPaletteChild::SelectObject(UIObject* object, bool exclusive, int how)
{
    if (how != 1)
        return false;
    ObjectChild::SelectObject(object, exclusive, how);
    auto* group = static_cast<GroupIcon*>(object);
    if (object && object->isA() == GroupIconClassId && group != CurrentGroup) {
        Palette->ShowGroup(group);
        CurrentGroup = group;
    }
    return true;
}

// Rebuilds the offer in a fixed order: deselect, refill, choose the current group, list its
// blocks, then replace the tabs. The choice is made even while the palette is closed; only the tab
// work after it needs the tab window.
void GroupPaletteChild::SetGroups(std::list<GroupIcon*>* iconSetGroups, std::list<GroupIcon*>* importGroups)
{
    // Deselecting comes before the clear, while the current group is still one of the offered
    // ones.
    if (CurrentGroup)
        DeselectObject(CurrentGroup, false);
    Groups.clear();
    if (importGroups)
        Groups.insert(Groups.end(), importGroups->begin(), importGroups->end());
    if (iconSetGroups)
        Groups.insert(Groups.end(), iconSetGroups->begin(), iconSetGroups->end());
    Rebuild();

    // The third group is the one listed first; with fewer groups the first one offered (or
    // none), so the list never shows blocks of a group the tabs lack.
    CurrentGroup = nullptr;
    // With one import A and icon set groups X, Y, Z the list is A, X, Y, Z, so Y is taken. If Y is
    // hidden, the loop below falls back to the first shown group; if none is shown, the current
    // group stays null.
    if (Groups.size() >= 3)
        CurrentGroup = *std::next(Groups.begin(), 2);
    if (!CurrentGroup || !CurrentGroup->IsShown()) {
        CurrentGroup = nullptr;
        for (GroupIcon* g : Groups)
            if (g->IsShown()) {
                CurrentGroup = g;
                break;
            }
    }
    Palette->ShowGroup(CurrentGroup);

    VZInTabWnd* tabs = PaletteTabWindow();
    if (!tabs)
        return;
    tabs->SendMessage(VZWM_CLEARALL);
    for (GroupIcon* g : Groups)
        if (g->IsShown())
            tabs->SendMessage(VZWM_ADDTAB, reinterpret_cast<WPARAM>(g->name), reinterpret_cast<LPARAM>(g));
    // Without a current group the index is -1 and becomes 0; on an empty tab control that selects
    // nothing, and the selection handler then returns early.
    SelectTab(std::max(TabIndexOf(CurrentGroup), 0));
    tabs->Invalidate(TRUE);
}

// Hidden groups get no tab and must not be counted. With A shown, B hidden and C shown, C gives 1
// and B gives -1.
int GroupPaletteChild::TabIndexOf(const GroupIcon* group) const
{
    int index = 0;
    for (GroupIcon* g : Groups) {
        if (!g->IsShown())
            continue;
        if (g == group)
            return index;
        ++index;
    }
    return -1;
}

void GroupPaletteChild::SelectTab(int index)
{
    VZInTabWnd* tabs = PaletteTabWindow();
    if (!tabs)
        return;
    tabs->SendMessage(VZWM_SELECTTAB, static_cast<WPARAM>(index));
    // A tab control sends no change notification when its selection is set by message, so the
    // handler is called directly to tell the main frame.
    tabs->OnTabSelChange();
}

bool GroupPaletteChild::Choose(GroupIcon* group)
{
    const int index = TabIndexOf(group);
    if (index < 0)
        return false;
    // The group is made current before its tab is selected, because selecting the tab reports the
    // group to the main frame while this call is still running.
    CurrentGroup = group;
    Palette->ShowGroup(group);
    SelectTab(index);
    return true;
}

// ---- blocks ------------------------------------------------------------------------------

PowerBlockPaletteChild::PowerBlockPaletteChild(TWindow* parent, const LayoutEntry& entry) : ObjectChild(parent, entry)
{
}

void PowerBlockPaletteChild::GetWindowClass(WNDCLASS& wc)
{
    ObjectChild::GetWindowClass(wc);
    PaletteBackground(wc);
}

// The pane keeps the pointer and not a copy, so the list must live as long as it is shown here.
// The selection is dropped first, while the old items are still in place.
void PowerBlockPaletteChild::SetItems(std::list<PowerBlockIcon*>* items)
{
    ClearSelection();
    Items = items;
    Rebuild();
}

void PowerBlockPaletteChild::Rebuild()
{
    // With the palette closed the items are simply kept; a later call fills the list from them.
    VZInTabWnd* tabs = PaletteTabWindow();
    if (!tabs)
        return;
    tabs->SendMessage(VZWM_CLEARITEMS);
    // A group that is not there (a program without custom blocks) lists nothing.
    if (!Items)
        return;
    for (PowerBlockIcon* icon : *Items) {
        PowerBlockInfo* info = icon->info;
        const int type = info ? info->type : 0;
        // Only imported applications are listed by the name in their info; the others, and icons
        // without info, go by their hint. Without info the type counts as 0.
        const char* name = type == ImportedAppCallType && info ? info->name : icon->hint;
        VZPalettePBItem item(name ? name : "", BlockImageIndex(type), reinterpret_cast<LPARAM>(icon));
        // The item is a local, which is enough because SendMessage returns only after the tab
        // window has handled it. The icon pointer travels along and later becomes the payload of a
        // drag.
        tabs->SendMessage(VZWM_ADDITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
}

int PowerBlockPaletteChild::QueryDrop(DragInfo& info, int, int)
{
    UIObject* model = info.GrabbedModel();
    return model && model->isA() == PowerBlockIconClassId ? 1 : 0;
}

void PowerBlockPaletteChild::OutlineAt(DragInfo& info, BandList& bands, int x, int y)
{
    std::int32_t lx, ly;
    DeviceToLogical(x, y, lx, ly);
    POINT grab = info.GrabOffset();
    // The grab offset is taken off so that the outline starts at the block's corner and not at the
    // pointer: a pointer at (110, 60) with a grab offset of (10, 5) gives (100, 55).
    lx -= grab.x;
    ly -= grab.y;
    UIObject* model = info.GrabbedModel();
    if (!model || model->isA() != PowerBlockIconClassId)
        MessageBoxById(54, "Error!", MB_ICONEXCLAMATION);
    // An outline already begun in this pane is only moved; a new one is begun when the bands
    // belong to another pane or to none.
    if (bands.Pane() == this) {
        bands.MoveTo(lx, ly);
        return;
    }
    bands.Begin(this, lx, ly);
    bands.AddRect(RECT{lx, ly, lx + Entry->itemWidth, ly + Entry->itemHeight});
    bands.Show(true);
}
