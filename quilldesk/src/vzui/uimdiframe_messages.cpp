// The main frame's user messages (the engine's notification among them) and window
// messages.
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include "vzplt/palettemdi.h"
#include "vzplt/vzmainframe.h"
#include "vzplt/vzpalette.h"
#include "vzui/pageapp.h"
#include "vzui/uicommandlink.h"
#include "vzui/vzcontroller.h"

#include "model/clipboardprogram.h"
#include "model/uiprog.h"

#include <quillcore.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

// Turns engine notifications, user messages and window messages that reach the frame into updates
// of programs, page windows, palettes and menus. The engine names a program by its handle, so
// EvEngineNotify first gathers the page windows whose program has that handle and works from them.
// Block and group changes run once for a program even when several windows show it, and block
// changes reach the panes through NotifyObjectChanged. EvShowBlock looks its page up in
// CurrentProgram, so a program must be current before that message has an effect. It shares
// g_currentBlock with CurrentBlock.
int SetCursorShape(int, int, int) { return 1; }

namespace {

// The block that action 16 of EvShowBlock marked with BlockCurrent, or null. It is a plain pointer
// that does not own the block.
PowerBlock* g_currentBlock = nullptr;

} // namespace

PowerBlock* UIMDIFrame::CurrentBlock() { return g_currentBlock; }

// The code decides how data is read: as a pointer to a record, as text, or, for
// EngineProgramChanged and EngineShowMainPage, as the program handle itself. The result is 0 for
// each code, unknown ones included.
LRESULT UIMDIFrame::EvEngineNotify(WPARAM code, LPARAM data) {
    // The records are the engine's own (quillcore/records.h), read while the message is handled.
    auto windowsOf = [this](qpfHandleType* handle) {
        // A program with windows on two pages puts both windows in this list, which is why the
        // block and group cases keep a list of handled programs.
        std::vector<EditMDI*> out;
        for (UIMDIChild* child : Children)
            if (IsPageWindow(child) && static_cast<EditMDI*>(child)->GetProgram() &&
                static_cast<EditMDI*>(child)->GetProgram()->handle == handle)
                out.push_back(static_cast<EditMDI*>(child));
        return out;
    };
    switch (static_cast<int>(code)) {
    case EngineBlockChanged:
    case EngineBlockDefinitionChanged: {
        const auto* record = reinterpret_cast<const qpfNotifyBlock*>(data);
        if (!record) break;
        qpfHandleType* program = record->program;
        qpfHandleType* blockHandle = record->block;
        std::vector<Program*> handled;
        for (EditMDI* window : windowsOf(program)) {
            Program* p = window->GetProgram();
            if (std::find(handled.begin(), handled.end(), p) != handled.end()) continue;
            PowerBlock* block = p->FindPowerBlockByHandle(blockHandle);
            if (code == EngineBlockDefinitionChanged) handled.push_back(p);
            if (!block) continue;
            if (code == EngineBlockChanged) {
                // The answer is taken before the first notice and used after it. When it is true,
                // the sync call in the next condition is skipped; when both are false, the windows
                // get no notice at all.
                bool outOfDate = block->GotoBlocksOutOfDate();
                if (outOfDate || block->SyncGotosWithEngine(true, true, false)) {
                    // Kind 3 goes out before the gotos change and kind 4 after, so a window can
                    // deal with the old shape and then the new one. The work between them must
                    // stay between them.
                    NotifyObjectChanged(block, 3, 2);
                    if (outOfDate) {
                        block->RebuildGotoBlocks();
                        block->ResetOutputVisibility();
                    }
                    block->SyncGotosWithEngine(false, true, false);
                    NotifyObjectChanged(block, 4, 2);
                }
                handled.push_back(p);
            } else {
                // A new definition is reloaded without asking first whether anything differs.
                // GotoBlocksOutOfDate comes after ReloadInfo, so it judges the block as reloaded.
                NotifyObjectChanged(block, 3, 2);
                block->ReloadInfo(true);
                if (block->GotoBlocksOutOfDate()) block->RebuildGotoBlocks();
                block->SyncGotosWithEngine(false, true, false);
                NotifyObjectChanged(block, 4, 2);
            }
        }
        break;
    }
    case EngineBusy: SetCursorShape(3, 0, 32514); break;
    case EngineIdle: SetCursorShape(2, 0, 0); break;
    case EngineStatusText:
        commandlink::SetStatusText(StatusLine, 0, reinterpret_cast<const char*>(data), true);
        break;
    case EngineGroupsChanged: {
        const auto* record = reinterpret_cast<const qpfNotifyPaletteRecord*>(data);
        if (!record) break;
        // The low 16 bits are the notice, so 0x10005 would be passed on as 5.
        auto notice = static_cast<std::uint16_t>(record->code);
        std::vector<Program*> handled;
        for (EditMDI* window : windowsOf(record->program)) {
            Program* p = window->GetProgram();
            if (std::find(handled.begin(), handled.end(), p) != handled.end()) continue;
            handled.push_back(p);
            // The palette lets go of its program while OnEngineNotify runs and gets it back
            // afterwards, so it takes up the groups as the notice left them.
            if (CurrentPalette) CurrentPalette->SetProgram(nullptr);
            p->OnEngineNotify(notice);
            if (CurrentPalette) CurrentPalette->SetProgram(p);
        }
        // The clipboard's program is matched by its own handle, apart from the page windows
        // searched above.
        if (ClipboardProgram* clipboard = Clipboard(); clipboard && clipboard->handle == record->program)
            clipboard->OnEngineNotify(notice);
        break;
    }
    case EngineProgramChanged:
        for (EditMDI* window : windowsOf(reinterpret_cast<qpfHandleType*>(data))) window->RefreshPanes();
        break;
    case EngineShowMainPage:
    case EngineShowPage: {
        const auto* record = reinterpret_cast<const qpfNotifyPageRecord*>(data);
        // For EngineShowMainPage data is the handle, so the record must not be read under that
        // code.
        qpfHandleType* handle =
            code == EngineShowMainPage ? reinterpret_cast<qpfHandleType*>(data) : (record ? record->program : nullptr);
        // A program without a page window is not opened here; the notification is dropped.
        std::vector<EditMDI*> windows = windowsOf(handle);
        if (windows.empty()) break;
        Program* program = windows.front()->GetProgram();
        SetCurrentProgram(program);
        std::string name = "Main";
        // The page name may fill its array with no terminating zero, so the length is bounded by
        // the array's size.
        if (code == EngineShowPage) name.assign(record->page, strnlen(record->page, sizeof record->page));
        if (Page* page = program->FindPage(name.c_str())) {
            if (EditMDI* window = FindPageWindow(page))
                ActivatePageWindow(window);
            else
                OpenPageWindow(program, page);
        }
        break;
    }
    case EngineImportsChanged: {
        const auto* record = reinterpret_cast<const qpfNotifyProgramRecord*>(data);
        if (!record) break;
        for (EditMDI* window : windowsOf(record->program)) window->GetProgram()->LoadImportedApplications();
        if (ClipboardProgram* clipboard = Clipboard(); clipboard && clipboard->handle == record->program)
            clipboard->LoadImportedApplications();
        break;
    }
    default: break;
    }
    return 0;
}

// Finds the page and block named in the record, opens the page if no window shows it, and applies
// the action to the block. The forget value -1 is handled before lParam is looked at, and it drops
// the held pointer without touching the block's flags.
LRESULT UIMDIFrame::EvShowBlock(WPARAM forget, LPARAM lParam) {
    if (static_cast<int>(forget) == -1) {
        g_currentBlock = nullptr;
        return 0;
    }
    const auto* record = reinterpret_cast<const ShowBlockRecord*>(lParam);
    if (!record || !CurrentProgram) return 0;
    // Each "$" ends the text collected so far, which becomes the page name.
    std::string pageName = "Main", blockName;
    std::size_t length = strnlen(record->name, sizeof record->name);
    // "Pumps$Start" gives page "Pumps" and block "Start"; "Start" alone stays on page "Main". With
    // "A$B$C" the second "$" replaces "A", leaving page "B" and block "C".
    for (std::size_t i = 0; i < length; ++i) {
        if (record->name[i] == '$') {
            pageName = blockName;
            blockName.clear();
        } else {
            blockName += record->name[i];
        }
    }
    // Longer names are cut to 39 and 79 characters before the lookups, so only that much of them
    // is compared.
    pageName = pageName.substr(0, 39);
    blockName = blockName.substr(0, 79);
    int action = static_cast<std::uint16_t>(record->action & 0xFFFF);
    Page* page = CurrentProgram->FindPage(pageName.c_str());
    if (!page) return 0;
    EditMDI* window = FindPageWindow(page);
    if (window) {
        // Actions 2, 4 and 8 only change a mark, so a window already open is not brought to the
        // front for them. A page without a window is opened whatever the action.
        if (action != 2 && action != 4 && action != 8) ActivatePageWindow(window);
    } else {
        window = OpenPageWindow(CurrentProgram, page);
    }
    PowerBlock* block = page->FindPowerBlock(blockName.c_str());
    if (!block) return 0;
    switch (action) {
    case 2: block->flags ^= BlockMarked; NotifyObjectChanged(block, 1, 0); break;
    case 4: block->flags |= BlockMarked; NotifyObjectChanged(block, 1, 0); break;
    case 8: block->flags &= ~BlockMarked; NotifyObjectChanged(block, 1, 0); break;
    // The old block loses its flag and is redrawn through its own notice before the new one takes
    // over, so this message leaves one block current. Sending the same block again clears the flag
    // and sets it once more.
    case 16:
        if (g_currentBlock) {
            g_currentBlock->flags &= ~BlockCurrent;
            NotifyObjectChanged(g_currentBlock, 1, 0);
        }
        g_currentBlock = block;
        block->flags |= BlockCurrent;
        if (window) window->ShowObject(block, 0);
        NotifyObjectChanged(block, 1, 0);
        break;
    // The record must still name an existing page and block to get here, but the block that loses
    // its flag is the held one.
    case 32:
        if (g_currentBlock) {
            g_currentBlock->flags &= ~BlockCurrent;
            NotifyObjectChanged(g_currentBlock, 1, 0);
            g_currentBlock = nullptr;
        }
        break;
    default:
        if (window) window->ShowObject(block, 1);
        break;
    }
    return 0;
}

LRESULT UIMDIFrame::EvEngineBusyText(WPARAM, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    // Text that begins with an apostrophe asks for no busy cursor. Null text does ask for it, and
    // is tested first so that text[0] is not read through a null pointer.
    if (!text || text[0] != '\'') SetCursorShape(3, 0, 32514);
    return 0;
}

LRESULT UIMDIFrame::EvArrangeChildren(WPARAM how, LPARAM) {
    TMDIClient* client = GetClientWindow();
    if (!client) return 0;
    if (how == 0) client->TileChildren(MDITILE_HORIZONTAL | MDITILE_SKIPDISABLED);
    else if (how == 1) client->SendMessage(WM_MDICASCADE, MDITILE_SKIPDISABLED);
    return 0;
}

LRESULT UIMDIFrame::EvQueryActiveCanvas(WPARAM, LPARAM) {
    EditMDI* window = ActivePageWindow();
    UIPane* pane = window ? window->FindPane(PanePage) : nullptr;
    if (!pane) return 0;
    // Ending the edit first puts the typed note text in the page before the caller uses the pane.
    pane->EndTextNoteEdit();
    // The pane is cast to TWindow before it becomes a number, because the receiver sees only an
    // address and the TWindow part may lie at another one than the UIPane part.
    return reinterpret_cast<LRESULT>(dynamic_cast<TWindow*>(pane));
}

void UIMDIFrame::EvTimer(UINT timerId) {
    if (timerId == AutoSaveTimerId)
        if (VZController* controller = VZController::Get()) controller->OnAutoSaveTimer();
}

void UIMDIFrame::EvActivateApp(bool active, DWORD threadId) {
    // A move of the block palette ends where it is, a drag from it ends without a drop.
    if (!active && MainWindowObject) {
        if (VZPaletteManager* manager = MainWindowObject->GetPaletteManager()) manager->CancelTrack();
        if (VZInTabWnd* tabs = MainWindowObject->GetTabWnd(); tabs && tabs->IsDragging()) {
            tabs->CancelIconDrag();
            MainWindowObject->CancelDrag();
            // Capture is released only while the tab window holds it, so another window's capture
            // is left alone.
            if (::GetCapture() == tabs->m_hWnd) ::ReleaseCapture();
        }
    }
    // This stands apart from the palette part above, so a drag in the page pane ends even when
    // there is no main-window object.
    if (!active)
        if (EditMDI* window = ActivePageWindow())
            if (UIPane* pane = window->FindPane(PanePage)) pane->CancelDrag();
    TMDIFrame::EvActivateApp(active, threadId);
}

LRESULT UIMDIFrame::EvNCMouseMove(WPARAM, LPARAM) {
    SetStatusText(nullptr, 0);
    return DefaultProcessing();
}

void UIMDIFrame::EvMenuSelect(UINT itemId, UINT flags, HMENU menu) {
    char text[128] = "";
    // For a popup the system passes a position instead of a command id, so the hint is looked up
    // by menu handle. A popup without a hint leaves the status line as it was.
    if ((flags & MF_POPUP) && menu) {
        // A popup of the bar shows its own hint wherever it stands; nested popups none.
        int hint = commandlink::PopupHint(GetMenu(), menu);
        if (!hint) return;
        if (::LoadString(GetProgramModule().GetHandle(), static_cast<UINT>(hint), text, sizeof text) <= 0) text[0] = 0;
        SetStatusText(text[0] ? text : nullptr, 0);
        return;
    }
    if (::LoadString(GetProgramModule().GetHandle(), itemId, text, sizeof text) <= 0) text[0] = 0;
    SetStatusText(text[0] ? text : nullptr, 0);
}

// The three changing popups are emptied and filled again each time they open, so their items and
// check marks show the state of that moment.
void UIMDIFrame::EvInitMenuPopup(HMENU popup, UINT, bool systemMenu) {
    if (systemMenu || !popup) return;
    UIApp* app = UIApp::Get();
    auto clear = [](HMENU menu) {
        while (GetMenuItemCount(menu) > 0) ::DeleteMenu(menu, 0, MF_BYPOSITION);
    };
    if (popup == OutputsPopup) {
        clear(popup);
        VZController* controller = VZController::Get();
        VZActiveApp* active = controller ? controller->GetActiveUserApp() : ActivePageWindowApp();
        EditMDI* window = ActivePageWindow();
        UIPane* pane = window ? window->FindPane(PanePage) : nullptr;
        UIObject* selected = pane ? pane->FirstSelected() : nullptr;
        // The outputs are listed only when the selection is a single object, and the class test
        // must pass before the cast to PowerBlock.
        if (active && active->GetSelectionKind() == 1 && active->GetSelectionCount() == 1 && selected &&
            selected->isA() == PowerBlockClassId) {
            commandlink::BuildOutputsMenu(popup, static_cast<PowerBlock*>(selected));
        } else {
            ::AppendMenu(popup, MF_STRING | MF_GRAYED, 4096, "(No block selected)");
        }
    } else if (popup == DiagnosticsPopup && app) {
        clear(popup);
        // The command ids do not follow the order of the levels: "None" is 4253, while "Low"
        // starts at 4250. Each id must stay with its level in the row.
        const struct { const char* text; UINT id; int level; } items[] = {
            {"None", 4253, 1}, {"Low", 4250, 2}, {"Medium", 4251, 4}, {"High", 4252, 8}};
        for (const auto& item : items)
            ::AppendMenu(popup, MF_STRING | (app->HasDiagLevel(item.level) ? MF_CHECKED : 0), item.id, item.text);
    } else if (popup == LogLevelPopup && app) {
        clear(popup);
        const struct { const char* text; UINT id; int level; } items[] = {
            {"Low", 4254, 1}, {"Medium", 4255, 2}, {"High", 4256, 3}};
        for (const auto& item : items)
            ::AppendMenu(popup, MF_STRING | (app->IsLogLevel(item.level) ? MF_CHECKED : 0), item.id, item.text);
    }
    // The base class runs after the refill, so it meets the items just added.
    TMDIFrame::EvInitMenuPopup(popup, 0, systemMenu);
}
