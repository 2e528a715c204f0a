// The main frame's palette parts: the main-window object and the block palette's manager,
// the palette windows, the docked palette in the layout, the palette icons at the page's
// zoom, full screen, and the View Palette, Full screen and Old PowerBlocks commands.
#include "vzui/uimdiframe.h"

#include "model/uiprog.h"
#include "vzcommon/vzimagelist.h"
#include "vzplt/palettemdi.h"
#include "vzplt/vzmainframe.h"
#include "vzplt/vzpalette.h"
#include "vzui/uilayout.h"

// Ties the main-window object to the frame, creates the docked block palette through its manager,
// and looks after the two palette windows. MainWindowObject must exist before SetupPalette, and it
// is attached to the frame's handle before the manager is made. The docked tabs get their content
// from CurrentPalette, so the code that reopens the palette calls FillPaletteTabs after
// CreatePalette. DestroyPalettes takes everything down in the opposite direction.
void UIMDIFrame::SetupPalette() {
    MainWindowObject->Attach(GetHandle());
    if (TMDIClient* client = GetClientWindow()) MainWindowObject->SetMDIClient(client->GetHandle());
    auto* manager = new VZTabPaletteMgr(MainWindowObject);
    MainWindowObject->SetPaletteManager(manager);
    manager->CreatePalette();
}

void UIMDIFrame::LayoutPalette() {
    TMDIClient* client = GetClientWindow();
    // Without the main-window object or a created client window there is nothing to place, so an
    // early or late layout call does nothing.
    if (!MainWindowObject || !client || !client->GetHandle()) return;
    MainWindowObject->SetMDIClient(client->GetHandle());
    if (VZPaletteManager* manager = MainWindowObject->GetPaletteManager()) {
        TRect r = GetClientRect();
        manager->OnOwnerResized(r.Width(), r.Height());
    }
}

void UIMDIFrame::DestroyPalettes() {
    // The palette windows are children of the MDI client's object: they go first, while the
    // frame they tell is whole.
    PaletteMDI* old = OldPalette;
    PaletteMDI* current = CurrentPalette;
    // Both pointers are cleared before the deletes, so a call that comes back to the frame
    // meanwhile finds no half-destroyed palette.
    OldPalette = CurrentPalette = nullptr;
    delete old;
    delete current;
    if (!MainWindowObject) return;
    // The manager is reached through the main-window object, so it has to go first.
    delete MainWindowObject->GetPaletteManager();
    MainWindowObject->SetPaletteManager(nullptr);
    delete MainWindowObject;
    MainWindowObject = nullptr;
}

PaletteMDI* UIMDIFrame::CreatePaletteWindow(Icons* icons, bool current) {
    TMDIClient* client = GetClientWindow();
    const LayoutGroup* group = LayoutGroupFor(*Layout, LayoutPaletteWindow);
    if (!client || !group) return nullptr;
    auto* palette = new PaletteMDI(*client, *group, icons, current ? "Blocks" : "Old PowerBlocks");
    if (current) {
        // The old window is deleted before the pointer is set, so a RemovePaletteWindow call for
        // it cannot wipe out the new pointer.
        delete CurrentPalette;
        CurrentPalette = palette;
    } else {
        delete OldPalette;
        OldPalette = palette;
    }
    if (CurrentPalette) CurrentPalette->FillPaletteTabs();
    return palette;
}

// Only forgets the pointer; the window itself is not deleted here.
void UIMDIFrame::RemovePaletteWindow(PaletteMDI* palette) {
    if (palette == CurrentPalette) CurrentPalette = nullptr;
    if (palette == OldPalette) OldPalette = nullptr;
}

void UIMDIFrame::RescalePaletteIcons(int zoom) {
    VZInTabWnd* tabs = MainWindowObject ? MainWindowObject->GetTabWnd() : nullptr;
    if (!tabs) return;
    // The icon list is rebuilt between the begin and end calls, and the tabs are refilled
    // afterwards with the same tab selected.
    tabs->BeginIconUpdate();
    RebuildZoomedBlockIconList(zoom);
    tabs->EndIconUpdate();
    if (CurrentPalette) CurrentPalette->RefillPaletteTabs(tabs->GetCurSel());
}

LRESULT UIMDIFrame::EvGroupIconChosen(WPARAM, LPARAM group) {
    if (group && CurrentPalette) CurrentPalette->ShowGroup(reinterpret_cast<GroupIcon*>(group));
    return 0;
}

void UIMDIFrame::EvClose() {
    VZPaletteManager* manager = MainWindowObject ? MainWindowObject->GetPaletteManager() : nullptr;
    if (manager) manager->ClosePalette();
    TMDIFrame::EvClose();
    // Closing was refused: the palette comes back.
    if (GetHandle() && manager && !manager->IsOpen()) {
        manager->CreatePalette();
        if (CurrentPalette) CurrentPalette->FillPaletteTabs();
        SendMessage(LayoutChildrenMessage);
    }
}

void UIMDIFrame::EvGetMinMaxInfo(MINMAXINFO& info) {
    TMDIFrame::EvGetMinMaxInfo(info);
    // In full screen the limits grow to the full-screen rectangle, since the default ones could
    // hold the window smaller. A rectangle from 0,0 to 1920,1080 gives 1920 by 1080.
    if (MainWindowObject && MainWindowObject->IsFullScreen()) {
        const RECT& r = MainWindowObject->GetFullScreenRect();
        info.ptMaxSize = POINT{r.right - r.left, r.bottom - r.top};
        info.ptMaxTrackSize = info.ptMaxSize;
    }
}

void UIMDIFrame::CmViewPalette() {
    VZPaletteManager* manager = MainWindowObject ? MainWindowObject->GetPaletteManager() : nullptr;
    if (!manager) return;
    if (manager->IsOpen()) {
        manager->DestroyPalette();
    } else {
        manager->CreatePalette();
        if (CurrentPalette) CurrentPalette->FillPaletteTabs();
    }
    // The layout runs after both branches, as the space beside the page windows is taken or given
    // back.
    EvLayoutChildren(0, 0);
}

void UIMDIFrame::CmFullScreen() {
    if (MainWindowObject) MainWindowObject->ToggleFullScreen();
}

void UIMDIFrame::CmOldPowerBlocks() {
    // A second call does nothing while the window exists; RemovePaletteWindow clears the pointer,
    // and then it can be created again.
    if (!OldPalette) CreatePaletteWindow(OldBlockIconSet, false);
}
