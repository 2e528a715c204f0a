// The one record of which commands are available now, and the views that show it: the menu
// bar, the tool bar and the two context menus of the page canvas. The record is recomputed
// from the active application after every change of state (VZRefreshCommands) and pushed
// into every view.
#pragma once

#include "vzcommon/vzmapwordtoob.h"
#include "vzcommon/vzobject.h"

#include <windows.h>

class PowerBlock;

class VZCommandObj : public VZObject {
public:
    BOOL IsEnabled() const { return m_bEnabled; }
    BOOL IsChecked() const { return m_bChecked; }
    void SetEnabled(BOOL flag) { m_bEnabled = flag ? 1 : 0; }
    void SetChecked(BOOL flag) { m_bChecked = flag ? 1 : 0; }

private:
    unsigned char m_bEnabled = 0;
    unsigned char m_bChecked = 0;
};

class VZCommandHandler : public VZObject {
public:
    // One state for each tracked id (the 41 of kTrackedIds), disabled and unchecked.
    VZCommandHandler();
    ~VZCommandHandler() override;

    // Untracked ids read as disabled and unchecked; setting them does nothing.
    BOOL IsEnabled(UINT id) const;
    BOOL IsChecked(UINT id) const;
    void SetEnabled(UINT id, BOOL flag);
    void SetChecked(UINT id, BOOL flag);
    // Recomputes every tracked command from the controller's state by the table's rules.
    void UpdateCommands();

    static const UINT kTrackedIds[41];

private:
    VZCommandObj* Lookup(UINT id) const;
    VZMapWordToOb* m_pCommandMap;
};

// A view that shows command state.
class VZCmdInterface : public VZObject {
public:
    static void SetCommandHandler(VZCommandHandler* pHandler);
    static VZCommandHandler* GetCommandHandler() { return m_pCmdHandler; }
    // The handler's state, and only for a command this build can run.
    static BOOL IsEnabled(UINT id);
    static BOOL IsChecked(UINT id);
    virtual void Update() = 0;

private:
    static VZCommandHandler* m_pCmdHandler;
};

// Owner of one menu handle; an attached menu is destroyed with the object.
class VZMenu {
public:
    VZMenu() = default;
    virtual ~VZMenu();
    VZMenu(const VZMenu&) = delete;
    VZMenu& operator=(const VZMenu&) = delete;

    void Attach(HMENU hMenu);
    HMENU Detach();
    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT flags, UINT_PTR id, const char* text);
    UINT EnableMenuItem(UINT id, UINT flags);
    DWORD CheckMenuItem(UINT id, UINT flags);
    BOOL TrackPopupMenu(UINT flags, int x, int y, HWND owner);
    // Grays or enables and checks or unchecks each id of the list by the handler.
    void UpdateItems(const UINT* ids, int count);

    HMENU m_hMenu = nullptr;
};

// The menu bar of the main frame.
class VZMainMenu : public VZCmdInterface, public VZMenu {
public:
    static const UINT kUpdatedIds[35];
    // The 35 items by the handler; every other item of the bar whose command this build
    // cannot run is grayed, so that neither the menu nor its key issues it.
    void Update() override;
};

// The tool bar: the buttons are child windows of the strip with the command id as their id.
class VZToolBar : public VZCmdInterface {
public:
    explicit VZToolBar(HWND hBox = nullptr) : m_hBox(hBox) {}
    static const UINT kUpdatedIds[12];
    void SetBoxWindow(HWND hBox) { m_hBox = hBox; }
    HWND GetBoxWindow() const;
    HWND GetButtonWindow(UINT id) const;
    BOOL IsButtonEnabled(UINT id) const;
    void SetButtonEnabled(UINT id, BOOL flag);
    // Repaints the button only when its state changes.
    void UpdateButton(UINT id);
    // The twelve buttons by the handler; New, Open and Help Topics by whether this build
    // can run them.
    void Update() override;

private:
    HWND m_hBox;
};

// The "Hide/Show Outputs" popup of one PowerBlock.
class VZGotoMenu : public VZMenu {
public:
    explicit VZGotoMenu(PowerBlock* pBlock) : m_pBlock(pBlock) {}
    // Items for the outputs that apply (ids 4096 + position, at most 28), checked when
    // shown; "(No outputs)" for a type without outputs; "&Show all" and "&Hide all".
    void Build();

private:
    PowerBlock* m_pBlock;
};

// The context menu of a PowerBlock.
class VZPBCtxtMenu : public VZMenu, public VZCmdInterface {
public:
    explicit VZPBCtxtMenu(PowerBlock* pBlock) : m_pBlock(pBlock) {}
    ~VZPBCtxtMenu() override;
    void Build();
    void Update() override;

private:
    PowerBlock* m_pBlock;
    VZGotoMenu* m_pGotoMenu = nullptr;
};

// The context menu of the page background and of text notes.
class VZUserAppCtxtMenu : public VZMenu, public VZCmdInterface {
public:
    void Build();
    void Update() override;
};

// A right click on the canvas: the context menu of the PowerBlock (or, for a null block, of
// the page background and text notes) built with the state of this moment and shown at
// the screen point; the chosen command goes to the owner (the main frame) as WM_COMMAND.
void TrackCanvasContextMenu(PowerBlock* pBlock, int screenX, int screenY, HWND owner);

// The "Hide/Show Outputs" popup of the menu bar as it opens: emptied, then the outputs of
// the one selected PowerBlock, or "(No block selected)".
void RebuildOutputsPopup(HMENU popup, PowerBlock* pSelectedBlock);

// The refresh after every change: the handler recomputes, then the menu bar (attached to
// the main window's menu on the first call) and the tool bar follow.
void VZRefreshCommands();
// The tool bar that the strip made; null when the strip goes.
void VZSetToolBar(VZToolBar* pToolBar);
VZToolBar* VZGetToolBar();
VZMainMenu* VZGetMainMenu();
// End of the run: the menu bar's handle is given back (its window destroys it) and the view
// deleted.
void VZReleaseCommandViews();
