// The command state record, its rules and its views.
#include "vzui/vzcommand.h"

#include "vzplt/vzmainframe.h"

#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/vzassert.h"
#include "vzui/bitbutton.h"
#include "vzui/commandtable.h"
#include "vzui/pageapp.h"
#include "vzui/vzcontroller.h"

#include <iterator>

// UpdateCommands looks up a command table row for each id here and asserts that it exists, so a
// new id needs its row first. The lists of the views below take their ids from this one; an id
// left out would read as disabled and stay gray.
const UINT VZCommandHandler::kTrackedIds[41] = {
    4132, 4131, 101,  4232, 4136, 4135, 51,   4178, 4145, 4146, 4162, 4233, 4142, 4143,
    4165, 4144, 4130, 4228, 4203, 4229, 4138, 4139, 4141, 4140, 4150, 4221, 4202, 4154,
    4174, 4222, 4237, 4238, 4239, 4240, 4241, 4242, 4243, 4244, 4245, 4246, 4249};

// The tracked ids without 4241 to 4246, which leaves 35 of the 41; those six keep their state in
// the handler but are not pushed into the menu bar from here.
const UINT VZMainMenu::kUpdatedIds[35] = {4132, 4131, 101,  4232, 4136, 4135, 51,   4178, 4221, 4145, 4146, 4162,
                                          4233, 4142, 4143, 4165, 4144, 4130, 4228, 4203, 4229, 4138, 4139, 4141,
                                          4140, 4150, 4202, 4154, 4174, 4222, 4237, 4238, 4239, 4240, 4249};

// Each id needs a child button in the strip, since GetButtonWindow asserts that it finds one.
const UINT VZToolBar::kUpdatedIds[12] = {4130, 4138, 4139, 4140, 4142, 4143, 4135, 4165, 4141, 4202, 4174, 4221};

namespace {

constexpr UINT kPBCtxtIds[] = {4138, 4139, 4141, 4150, 4202};
constexpr UINT kUserAppCtxtIds[] = {4130, 4140, 4142, 4143, 4165, 4249};
// Buttons that no rule disables; only a build that cannot run them does.
constexpr UINT kUnruledButtons[] = {CM_FILENEW, CM_FILEOPEN, CM_HELPTOPICS};
// Output items of the "Hide/Show Outputs" popups: ids 4096 to 4123.
constexpr int kMaxOutputItems = CM_OUTPUTLAST - CM_OUTPUT0 + 1;

// Borrowed from whoever calls VZSetToolBar and not deleted here.
VZToolBar* g_pToolBar = nullptr;
// Made by the first refresh that finds a menu bar, and deleted by VZReleaseCommandViews.
VZMainMenu* g_pMainMenu = nullptr;

// Answers in two stages: rules that need no application are settled first, then a missing
// application makes every other rule false, so the second switch can use the pointer freely.
bool RuleHolds(CommandRule rule, VZController* controller)
{
    // Without a controller, a program opened from its file is the active application.
    VZActiveApp* app = controller ? controller->GetActiveUserApp() : ActivePageWindowApp();
    switch (rule) {
    case CommandRule::Palette:
    case CommandRule::FullScreen:
        return true;
    case CommandRule::Untracked:
        return false;
    default:
        break;
    }
    if (!app)
        return false;
    // The kind is that of the first selected object, while the count covers the selection. With a
    // PowerBlock first and a note also selected, kind is 1 and count is 2: BlockOrNote holds, but
    // OneBlock does not.
    const int kind = app->GetSelectionKind();
    const int count = app->GetSelectionCount();
    switch (rule) {
    case CommandRule::App:
        return true;
    case CommandRule::Imports:
        return app->GetImportCount() > 0;
    case CommandRule::Export:
        return app->IsComplete() && !app->IsExported();
    case CommandRule::UndoExport:
        return app->IsExported();
    case CommandRule::BlockOrNote:
        return kind == 1 || kind == 2;
    case CommandRule::AnySelection:
        return kind >= 1 && kind <= 3;
    // An open text note editor is enough by itself, even when there are no blocks to paste.
    case CommandRule::Paste:
        return (controller ? !controller->IsBlockClipboardEmpty() : PageClipboardHoldsObjects()) ||
               app->IsEditingTextNote();
    case CommandRule::OneBlock:
        return kind == 1 && count == 1;
    case CommandRule::Line:
        return kind == 3;
    case CommandRule::Notes:
        return kind == 2;
    case CommandRule::OneNote:
        return kind == 2 && count == 1;
    default:
        return false;
    }
}

} // namespace

// VZCommandHandler

VZCommandHandler::VZCommandHandler() : m_pCommandMap(new VZMapWordToOb(10))
{
    // The map holds plain pointers to these objects; the destructor deletes them.
    for (UINT id : kTrackedIds)
        m_pCommandMap->SetAt(static_cast<std::uint16_t>(id), new VZCommandObj);
}

VZCommandHandler::~VZCommandHandler()
{
    // The state objects are reached only through the map, so they must be deleted before the map
    // is.
    VZPOSITION pos = m_pCommandMap->GetStartPosition();
    while (pos) {
        std::uint16_t key;
        VZObject* ob;
        m_pCommandMap->GetNextAssoc(pos, key, ob);
        delete ob;
    }
    delete m_pCommandMap;
}

// The map's keys are 16 bits wide. Without the range check a larger id would be cut down to a
// tracked one: 69666 (65536 + 4130) would find the state of 4130. The cast back holds because the
// constructor stores nothing but VZCommandObj.
VZCommandObj* VZCommandHandler::Lookup(UINT id) const
{
    VZObject* ob = nullptr;
    if (id > 0xFFFF || !m_pCommandMap->Lookup(static_cast<std::uint16_t>(id), ob))
        return nullptr;
    return static_cast<VZCommandObj*>(ob);
}

BOOL VZCommandHandler::IsEnabled(UINT id) const
{
    VZCommandObj* cmd = Lookup(id);
    return cmd ? cmd->IsEnabled() : FALSE;
}

BOOL VZCommandHandler::IsChecked(UINT id) const
{
    VZCommandObj* cmd = Lookup(id);
    return cmd ? cmd->IsChecked() : FALSE;
}

void VZCommandHandler::SetEnabled(UINT id, BOOL flag)
{
    if (VZCommandObj* cmd = Lookup(id))
        cmd->SetEnabled(flag);
}

void VZCommandHandler::SetChecked(UINT id, BOOL flag)
{
    if (VZCommandObj* cmd = Lookup(id))
        cmd->SetChecked(flag);
}

// Changes the record only; the views show the new state once their own Update runs, which is why
// VZRefreshCommands calls this first.
void VZCommandHandler::UpdateCommands()
{
    VZController* controller = VZController::Get();
    for (UINT id : kTrackedIds) {
        const CommandRow* row = FindCommandRow(id);
        VZASSERT(row != 0);
        SetEnabled(id, RuleHolds(row->rule, controller));
        // Stays false for all rules but Palette and FullScreen, so the other commands have their
        // check mark cleared at each pass.
        bool checked = false;
        // Without a controller the main-window object answers for itself.
        VZMainFrame* frame = VZMainFrame::GetFrameWindow();
        if (row->rule == CommandRule::Palette)
            checked = controller ? controller->IsPaletteShown() : frame && frame->IsPaletteShown();
        else if (row->rule == CommandRule::FullScreen)
            checked = controller ? controller->IsFullScreen() : frame && frame->IsFullScreen();
        SetChecked(id, checked);
    }
}

// VZCmdInterface

VZCommandHandler* VZCmdInterface::m_pCmdHandler = nullptr;

// Keeps the pointer without owning it. A handler must be set before any view updates, because
// IsEnabled and IsChecked assert it.
void VZCmdInterface::SetCommandHandler(VZCommandHandler* pHandler) { m_pCmdHandler = pHandler; }

BOOL VZCmdInterface::IsEnabled(UINT id)
{
    VZASSERT(m_pCmdHandler != 0);
    return m_pCmdHandler->IsEnabled(id) && IsCommandAvailable(id);
}

BOOL VZCmdInterface::IsChecked(UINT id)
{
    VZASSERT(m_pCmdHandler != 0);
    return m_pCmdHandler->IsChecked(id);
}

// VZMenu

VZMenu::~VZMenu()
{
    // DestroyMenu also destroys the popups inside the menu, so a handle that belongs to a window
    // or to another menu must be detached before this runs.
    if (m_hMenu)
        ::DestroyMenu(m_hMenu);
}

void VZMenu::Attach(HMENU hMenu)
{
    // A second handle would overwrite the first, which nobody would then destroy.
    VZASSERT(m_hMenu == 0);
    m_hMenu = hMenu;
}

HMENU VZMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL VZMenu::CreatePopupMenu()
{
    // Goes through Attach, so the object must not hold a menu yet. When Windows cannot make one,
    // the handle stays null and the result is FALSE.
    Attach(::CreatePopupMenu());
    return m_hMenu != nullptr;
}

// With MF_POPUP the id carries the handle of the popup, hence its pointer-sized type.
BOOL VZMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text)
{
    VZASSERT(::IsMenu(m_hMenu));
    return ::AppendMenu(m_hMenu, flags, id, text);
}

UINT VZMenu::EnableMenuItem(UINT id, UINT flags)
{
    // A search by command also goes down into the popups, so one call on the menu bar reaches an
    // item at any depth. An id that is not found gives 0xFFFFFFFF and changes nothing.
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, flags | MF_BYCOMMAND));
}

DWORD VZMenu::CheckMenuItem(UINT id, UINT flags) { return ::CheckMenuItem(m_hMenu, id, flags | MF_BYCOMMAND); }

BOOL VZMenu::TrackPopupMenu(UINT flags, int x, int y, HWND owner)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner, nullptr);
}

void VZMenu::UpdateItems(const UINT* ids, int count)
{
    for (int i = 0; i < count; ++i) {
        EnableMenuItem(ids[i], VZCmdInterface::IsEnabled(ids[i]) ? MF_ENABLED : MF_GRAYED);
        CheckMenuItem(ids[i], VZCmdInterface::IsChecked(ids[i]) ? MF_CHECKED : MF_UNCHECKED);
    }
}

// VZMainMenu

namespace {

// Grays, through the whole menu and its popups, the items this build cannot run; the
// output items are left to their popup, which is rebuilt each time it opens.
void GrayUnavailable(HMENU menu)
{
    // The count is -1 for an invalid handle, and the loop then does not run.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            GrayUnavailable(sub);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // Separators report id 0, and 0xFFFFFFFF means that the position has no command id.
        if (id == 0 || id == 0xFFFFFFFF || (id >= CM_OUTPUT0 && id <= CM_HIDEALLOUTPUTS))
            continue;
        // Items of others (the MDI client's list of page windows) have no row and stay.
        if (FindCommandRow(id) && !IsCommandAvailable(id))
            ::EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
    }
}

} // namespace

void VZMainMenu::Update()
{
    // The second pass only grays and never enables, so it cannot undo a state set by the first.
    UpdateItems(kUpdatedIds, static_cast<int>(std::size(kUpdatedIds)));
    GrayUnavailable(m_hMenu);
}

// VZToolBar

HWND VZToolBar::GetBoxWindow() const
{
    VZASSERT(::IsWindow(m_hBox));
    return m_hBox;
}

HWND VZToolBar::GetButtonWindow(UINT id) const
{
    HWND button = ::GetDlgItem(GetBoxWindow(), static_cast<int>(id));
    VZASSERT(button != 0);
    return button;
}

BOOL VZToolBar::IsButtonEnabled(UINT id) const
{
    // The button itself keeps the state; there is no second copy here that could disagree with it.
    return !(GetBitButtonState(GetButtonWindow(id)) & BitButtonDisabled);
}

void VZToolBar::SetButtonEnabled(UINT id, BOOL flag) { SetBitButtonDisabled(GetButtonWindow(id), !flag); }

void VZToolBar::UpdateButton(UINT id)
{
    const BOOL enabled = IsEnabled(id);
    // Both sides are exactly 0 or 1, so they can be compared directly. Leaving early on equality
    // spares the button a repaint at each refresh.
    if (enabled == IsButtonEnabled(id))
        return;
    SetButtonEnabled(id, enabled);
    HWND button = GetButtonWindow(id);
    ::InvalidateRect(button, nullptr, TRUE);
    ::UpdateWindow(button);
}

void VZToolBar::Update()
{
    for (UINT id : kUpdatedIds)
        UpdateButton(id);
    // These have no handler state, so asking IsEnabled instead would be the wrong source; only the
    // build's own answer counts.
    for (UINT id : kUnruledButtons) {
        const BOOL enabled = IsCommandAvailable(id);
        if (enabled == IsButtonEnabled(id))
            continue;
        SetButtonEnabled(id, enabled);
        HWND button = GetButtonWindow(id);
        ::InvalidateRect(button, nullptr, TRUE);
        ::UpdateWindow(button);
    }
}

// VZGotoMenu

void VZGotoMenu::Build()
{
    PowerBlock* block = m_pBlock;
    const int outputs = InfoOutputCount(block->info);
    int checked = 0;
    // The id follows the output's position in the type's list, not its place in the popup. If
    // outputs 0 and 2 apply and 1 does not, the items get 4096 and 4098, so an id still names the
    // same output when others are skipped.
    for (int j = 0; j < outputs && j < kMaxOutputItems; ++j) {
        const char* name = OutputName(InfoOutput(block->info, j));
        if (!(qpfSDOIsOutputOptionalApplicable(block->type, block->handle, name) & 0x1000))
            continue;
        // An output without a goto block counts as hidden.
        GotoBlock* box = block->FindGotoBlock(name);
        const bool shown = box && box->shown;
        AppendMenu(MF_STRING | (shown ? MF_CHECKED : MF_UNCHECKED), CM_OUTPUT0 + static_cast<UINT>(j), name);
        checked += shown;
    }
    // Here both counts are 0, so the two items below are grayed as well.
    if (outputs == 0)
        AppendMenu(MF_STRING | MF_GRAYED, 0, "(No outputs)");
    AppendMenu(MF_SEPARATOR, 0, nullptr);
    AppendMenu(MF_STRING | (checked == outputs ? MF_GRAYED : MF_ENABLED), CM_SHOWALLOUTPUTS, "&Show all");
    AppendMenu(MF_STRING | (checked == 0 ? MF_GRAYED : MF_ENABLED), CM_HIDEALLOUTPUTS, "&Hide all");
}

void RebuildOutputsPopup(HMENU popup, PowerBlock* pSelectedBlock)
{
    // The remaining items move up after each deletion, so position 0 is the right one every time.
    while (GetMenuItemCount(popup) > 0)
        ::DeleteMenu(popup, 0, MF_BYPOSITION);
    if (!pSelectedBlock) {
        ::AppendMenu(popup, MF_STRING | MF_GRAYED, CM_OUTPUT0, "(No block selected)");
        return;
    }
    VZGotoMenu menu(pSelectedBlock);
    // The object only borrows the handle to fill it. It must be detached before the end of the
    // scope, or its destructor would destroy a popup the menu bar still uses.
    menu.Attach(popup);
    menu.Build();
    menu.Detach();  // the popup stays with the menu bar
}

// Context menus

VZPBCtxtMenu::~VZPBCtxtMenu() { delete m_pGotoMenu; }

// Meant to run once, after CreatePopupMenu: a second call would append the items again and lose
// the first VZGotoMenu.
void VZPBCtxtMenu::Build()
{
    AppendMenu(MF_STRING, CM_EDITCUT, "Cu&t");
    AppendMenu(MF_STRING, CM_EDITCOPY, "&Copy");
    AppendMenu(MF_STRING, CM_EDITDELETE, "&Delete");
    AppendMenu(MF_STRING, CM_EDITRENAME, "&Rename");
    AppendMenu(MF_SEPARATOR, 0, nullptr);
    m_pGotoMenu = new VZGotoMenu(m_pBlock);
    m_pGotoMenu->CreatePopupMenu();
    // Must come before Detach, which leaves the object without a handle to append to. Afterwards
    // the object holds no menu, so deleting it in the destructor does not touch the popup.
    m_pGotoMenu->Build();
    // The popup now belongs to this menu, which destroys it with itself.
    AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(m_pGotoMenu->Detach()), "Hide/Show Outputs");
    AppendMenu(MF_SEPARATOR, 0, nullptr);
    AppendMenu(MF_STRING, CM_BLOCKPROPERTIES, "P&roperties");
    ::SetMenuDefaultItem(m_hMenu, CM_BLOCKPROPERTIES, FALSE);
}

// Runs after Build, since it can only change items that are already there. The outputs popup is
// not in the list because its Build sets its own checks and grays.
void VZPBCtxtMenu::Update() { UpdateItems(kPBCtxtIds, static_cast<int>(std::size(kPBCtxtIds))); }

void VZUserAppCtxtMenu::Build()
{
    AppendMenu(MF_STRING, CM_FILESAVE, "Save");
    AppendMenu(MF_SEPARATOR, 0, nullptr);
    AppendMenu(MF_STRING, CM_ZOOMIN, "Zoom In");
    AppendMenu(MF_STRING, CM_ZOOMOUT, "Zoom Out");
    AppendMenu(MF_STRING, CM_ZOOMNORMAL, "Zoom Normal");
    AppendMenu(MF_SEPARATOR, 0, nullptr);
    AppendMenu(MF_STRING, CM_EDITPASTE, "Paste");
    AppendMenu(MF_SEPARATOR, 0, nullptr);
    AppendMenu(MF_STRING, CM_CREATETEXTNOTE, "Create Text Note");
    AppendMenu(MF_STRING, CM_EDITTEXTNOTE, "Edit Text Note");
}

void VZUserAppCtxtMenu::Update()
{
    UpdateItems(kUserAppCtxtIds, static_cast<int>(std::size(kUserAppCtxtIds)));
    // Create Text Note is left enabled, but not for a build that cannot run it.
    if (!IsCommandAvailable(CM_CREATETEXTNOTE))
        EnableMenuItem(CM_CREATETEXTNOTE, MF_GRAYED);
}

// The menu object lives on the stack: TrackPopupMenu returns once the menu has closed, and the
// destructor then destroys it. Update reads the handler's record as the last refresh left it and
// does not recompute it.
void TrackCanvasContextMenu(PowerBlock* pBlock, int screenX, int screenY, HWND owner)
{
    if (pBlock) {
        VZPBCtxtMenu menu(pBlock);
        menu.CreatePopupMenu();
        menu.Build();
        menu.Update();
        menu.TrackPopupMenu(TPM_RIGHTBUTTON, screenX, screenY, owner);
    } else {
        VZUserAppCtxtMenu menu;
        menu.CreatePopupMenu();
        menu.Build();
        menu.Update();
        menu.TrackPopupMenu(TPM_RIGHTBUTTON, screenX, screenY, owner);
    }
}

// The refresh

void VZRefreshCommands()
{
    VZCommandHandler* handler = VZCmdInterface::GetCommandHandler();
    if (!handler)
        return;
    handler->UpdateCommands();
    // Tried again at each refresh until the main window has a menu; from then on the same handle
    // is kept until VZReleaseCommandViews.
    if (!g_pMainMenu) {
        HMENU bar = ::GetMenu(VZGetMainWindow());
        if (bar) {
            g_pMainMenu = new VZMainMenu;
            g_pMainMenu->Attach(bar);
        }
    }
    if (g_pMainMenu)
        g_pMainMenu->Update();
    if (g_pToolBar)
        g_pToolBar->Update();
}

// The previous tool bar is not deleted. Passing null before the strip's windows go keeps a later
// refresh from asking for buttons that no longer exist.
void VZSetToolBar(VZToolBar* pToolBar) { g_pToolBar = pToolBar; }
VZToolBar* VZGetToolBar() { return g_pToolBar; }
VZMainMenu* VZGetMainMenu() { return g_pMainMenu; }

void VZReleaseCommandViews()
{
    if (g_pMainMenu) {
        // Without this, deleting the view would destroy a menu still attached to its window. The
        // null set below makes a second call harmless.
        g_pMainMenu->Detach();
        delete g_pMainMenu;
        g_pMainMenu = nullptr;
    }
}
