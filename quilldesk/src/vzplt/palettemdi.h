// The palette window: what the block palette shows. It is built like an MDI child of the
// main frame from the palette group of the pane layout table, but its window (and its
// panes' windows) are never created: the group pane keeps the PowerBlock groups to offer,
// the block pane the blocks of the chosen group, and both hand their lists to the block
// palette's tab window as tabs and list items.
#pragma once

#include "canvas/objectchild.h"
#include "vzui/uimdichild.h"

#include <list>

class GroupIcon;
class Icons;
class PowerBlockIcon;
class Program;
class PaletteMDI;
class VZInTabWnd;

// The block palette's tab window, or null while the palette is closed.
VZInTabWnd* PaletteTabWindow();

class GroupPaletteChild : public ObjectChild {
public:
    GroupPaletteChild(PaletteMDI* parent, const LayoutEntry& entry, std::list<GroupIcon*>* groups);

    const char* GetClassName() override { return "GROUPPALETTE"; }
    void GetWindowClass(WNDCLASS& wc) override;
    void Rebuild() override {}
    void ComputeMetrics() override {}
    int QueryDrop(DragInfo&, int, int) override { return 0; }
    bool SelectObject(UIObject* object, bool exclusive, int how) override;
    std::list<GroupIcon*>& GetItemList() { return Groups; }

    // The groups to offer: the program's imported applications first, then the icon set's.
    void SetGroups(std::list<GroupIcon*>* iconSetGroups, std::list<GroupIcon*>* importGroups);
    GroupIcon* GetCurrentGroup() const { return CurrentGroup; }
    void SetCurrentGroup(GroupIcon* group) { CurrentGroup = group; }
    // Makes an offered group current: its blocks are listed and its tab selected. False
    // when the list does not offer it.
    bool Choose(GroupIcon* group);

private:
    // The group's tab among the shown groups' tabs, or -1.
    int TabIndexOf(const GroupIcon* group) const;
    void SelectTab(int index);

    PaletteMDI* Palette;
    std::list<GroupIcon*> Groups;
    GroupIcon* CurrentGroup = nullptr;
};

class PowerBlockPaletteChild : public ObjectChild {
public:
    PowerBlockPaletteChild(TWindow* parent, const LayoutEntry& entry);

    const char* GetClassName() override { return "PBPALETTE"; }
    void GetWindowClass(WNDCLASS& wc) override;
    // Fills the tab window's list with the items.
    void Rebuild() override;
    void ComputeMetrics() override {}
    int QueryDrop(DragInfo& info, int x, int y) override;
    void OutlineAt(DragInfo& info, BandList& bands, int x, int y) override;
    std::list<PowerBlockIcon*>* GetItemList() const { return Items; }
    void SetItems(std::list<PowerBlockIcon*>* items);

private:
    std::list<PowerBlockIcon*>* Items = nullptr;
};

class PaletteMDI : public UIMDIChild {
public:
    PaletteMDI(TMDIClient& client, const LayoutGroup& group, Icons* icons, const char* title);
    ~PaletteMDI() override;

    // The groups of that program (null: none of a program).
    void SetProgram(Program* program);
    // The block pane shows that group's blocks (null: none).
    void ShowGroup(GroupIcon* group);
    // One tab per offered group; the first is selected and its blocks listed.
    void FillPaletteTabs();
    // The tabs anew with the tab of that index selected (after a zoom change).
    void RefillPaletteTabs(int index);

    Icons* GetIconSet() const { return IconSet; }
    GroupPaletteChild* GetGroupPane() const { return GroupPane; }
    PowerBlockPaletteChild* GetBlockPane() const { return BlockPane; }
    // The group whose blocks the block pane lists (after the Custom, SuperBlocks and
    // Verification Blocks stand-ins), or null.
    GroupIcon* GetShownGroup() const { return ShownGroup; }
    Program* GetProgram() const { return ProgramShown; }

private:
    // Sends the shown groups of the group list to the tab window as tabs; the first one
    // becomes current when none is.
    void AddShownTabs(VZInTabWnd* tabs);

    Icons* IconSet;
    PowerBlockPaletteChild* BlockPane = nullptr;
    GroupIcon* CustomGroup = nullptr;
    GroupIcon* SuperBlockGroup = nullptr;
    GroupIcon* VerificationGroup = nullptr;
    std::list<GroupIcon*>* ImportGroups = nullptr;
    int ShowingCustom = 0;
    int ShowingSpecial = 0;
    int ShowingLibrary = 0;
    GroupPaletteChild* GroupPane = nullptr;
    GroupIcon* ShownGroup = nullptr;
    Program* ProgramShown = nullptr;
    // The chosen tab when it stands for one of the program's own groups (Custom, SuperBlocks,
    // Verification Blocks): it stays chosen when the program changes.
    GroupIcon* ChosenStandIn = nullptr;
};
