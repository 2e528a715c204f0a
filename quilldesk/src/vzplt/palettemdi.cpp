// The palette window: which groups the block palette offers for the current program and
// which group's blocks it lists.
#include "vzplt/palettemdi.h"

#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzplt/vzmainframe.h"
#include "vzplt/vzpalette.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzui/uimessages.h"

#include <cstring>
#include <new>

VZInTabWnd* PaletteTabWindow()
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    return frame ? frame->GetTabWnd() : nullptr;
}

namespace {

HWND FrameHandle()
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    return frame ? frame->m_hWnd : nullptr;
}

void SendToFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND frame = FrameHandle())
        ::SendMessage(frame, message, wParam, lParam);
}

} // namespace

PaletteMDI::PaletteMDI(TMDIClient& client, const LayoutGroup& group, Icons* icons, const char* title)
    : UIMDIChild(client, group, title), IconSet(icons)
{
    for (int i = 0; i < group.count; ++i) {
        const LayoutEntry& entry = group.entries[i];
        if (entry.type != PaneGroupPalette && entry.type != PaneBlockPalette)
            continue;
        // Each pane has its own try, so running out of memory for one still lets the loop create
        // the other.
        try {
            if (entry.type == PaneGroupPalette)
                GroupPane = new GroupPaletteChild(this, entry, IconSet ? &IconSet->groups : nullptr);
            else
                BlockPane = new PowerBlockPaletteChild(this, entry);
        } catch (const std::bad_alloc&) {
            MessageBoxById(30, "Error!", MB_ICONEXCLAMATION, static_cast<int>(entry.type));
        }
    }
}

PaletteMDI::~PaletteMDI()
{
    if (UIMDIFrame* frame = UIApp::MainFrame())
        frame->RemovePaletteWindow(this);
}

void PaletteMDI::SetProgram(Program* program)
{
    ProgramShown = program;
    if (program) {
        CustomGroup = program->customBlockGroup;
        SuperBlockGroup = program->superBlockGroups[0];
        VerificationGroup = program->superBlockGroups[1];
        ImportGroups = &program->importGroups;
    } else {
        CustomGroup = SuperBlockGroup = VerificationGroup = nullptr;
        ImportGroups = nullptr;
    }
    // Setting the groups makes the third one current and lists it, which would forget a
    // chosen Custom, SuperBlocks or Verification Blocks tab: that tab is chosen again, so the
    // new program's group of its kind is listed (or nothing when it has none).
    GroupIcon* standIn = ChosenStandIn;
    if (GroupPane)
        GroupPane->SetGroups(IconSet ? &IconSet->groups : nullptr, ImportGroups);
    // Choosing must follow SetGroups, which would otherwise override the choice. When Choose
    // succeeds there is nothing left to do.
    if (standIn && GroupPane && GroupPane->Choose(standIn))
        return;
    if (!GroupPane && standIn)
        ShowGroup(standIn);
}

void PaletteMDI::ShowGroup(GroupIcon* group)
{
    // Reset first, so a null group or one with an ordinary name leaves all three flags at 0.
    ShowingCustom = ShowingSpecial = ShowingLibrary = 0;
    GroupIcon* shown = group;
    if (group) {
        const char* name = group->name ? group->name : "";
        if (std::strcmp(name, "Custom") == 0) {
            ShowingCustom = 1;
            shown = CustomGroup;
        } else if (std::strcmp(name, "SuperBlocks") == 0) {
            ShowingSpecial = 1;
            shown = SuperBlockGroup;
        } else if (std::strcmp(name, "Verification Blocks") == 0) {
            ShowingSpecial = 2;
            shown = VerificationGroup;
        } else if (std::strstr(name, ".RLL")) {
            ShowingLibrary = 3;
        }
    }
    ShownGroup = shown;
    // Remembers the tab's own icon, not the group it resolved to, because the resolved group
    // changes with the program. Choosing "Custom" lists CustomGroup but keeps the "Custom" icon
    // here, so SetProgram can resolve it anew.
    ChosenStandIn = ShowingCustom || ShowingSpecial ? group : nullptr;
    if (BlockPane)
        BlockPane->SetItems(shown ? &shown->icons : nullptr);
}

void PaletteMDI::AddShownTabs(VZInTabWnd* tabs)
{
    if (!GroupPane || !tabs)
        return;
    for (GroupIcon* group : GroupPane->GetItemList()) {
        if (!group->IsShown())
            continue;
        tabs->SendMessage(VZWM_ADDTAB, reinterpret_cast<WPARAM>(group->name), reinterpret_cast<LPARAM>(group));
        // The first shown group becomes current only when none is. FillPaletteTabs clears the
        // current group beforehand and so gets the first; RefillPaletteTabs keeps the existing
        // one.
        if (!GroupPane->GetCurrentGroup())
            GroupPane->SetCurrentGroup(group);
    }
}

void PaletteMDI::FillPaletteTabs()
{
    if (!GroupPane)
        return;
    GroupPane->SetCurrentGroup(nullptr);
    VZInTabWnd* tabs = PaletteTabWindow();
    if (!tabs)
        return;
    // Filling a tab window that shows tabs already (another palette window was made) would
    // offer every group twice.
    tabs->SendMessage(VZWM_CLEARALL);
    AddShownTabs(tabs);
    tabs->SendMessage(VZWM_SELECTTAB, 0);
    // Sent after the tabs are filled, when the current group is known; lParam is 0 if no group is
    // shown.
    SendToFrame(GroupIconChosenMessage, 0, reinterpret_cast<LPARAM>(GroupPane->GetCurrentGroup()));
    tabs->Invalidate(TRUE);
}

void PaletteMDI::RefillPaletteTabs(int index)
{
    VZInTabWnd* tabs = PaletteTabWindow();
    if (!tabs)
        return;
    tabs->SendMessage(VZWM_CLEARALL);
    AddShownTabs(tabs);
    tabs->SendMessage(VZWM_SELECTTAB, static_cast<WPARAM>(index));
    // Called directly, so the change is handled without waiting for a TCN_SELCHANGE notification.
    tabs->OnTabSelChange();
}
