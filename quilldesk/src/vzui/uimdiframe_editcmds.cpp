// The frame's Edit commands on the active page: delete, cut, copy and paste of blocks,
// goto lines and text notes, and cancelling a paste placement. While a note is edited in
// place they act on the note's text instead.
#include "vzui/uimdiframe.h"
#include "vzui/vzcontroller.h"

#include "canvas/objectchild.h"
#include "model/clipboardprogram.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/vzfault.h"
#include "vzui/editmdi.h"
#include "vzui/pagecommands.h"
#include "vzui/uiapp.h"
#include "vzui/uicommandlink.h"
#include "vzui/uisettings.h"

#include <quillcore.h>

#include <algorithm>
#include <strings.h>
#include <vector>

HWND NoteEditWindow(ObjectChild* pane)
{
    if (!pane || pane->PointerMode() != 7)
        return nullptr;
    // The in-place editor is the pane's edit control.
    for (HWND child = ::GetWindow(pane->GetHandle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        ::GetClassName(child, name, sizeof name);
        if (::strcasecmp(name, "Edit") == 0)
            return child;
    }
    return nullptr;
}

void SendKeyPress(HWND window, WPARAM virtualKey)
{
    if (!window)
        return;
    ::SendMessage(window, WM_KEYDOWN, virtualKey, 0);
    ::SendMessage(window, WM_KEYUP, virtualKey, 0);
}

namespace {

enum class Refusal { Delete, Cut, Copy };

// The blocks that are never deleted, cut or copied, with the message of each refusal.
struct ProtectedBlock {
    int type;
    int deleteMessage, cutMessage, copyMessage;
};
constexpr ProtectedBlock kProtected[] = {
    {StartBlockType, 43, 69, 76},
    {EndBlockType, 72, 66, 77},
    {ContinueBlockType, 71, 68, 79},
    {RotaryDialBlockType, 70, 67, 78},
};

const ProtectedBlock* FindProtected(const PowerBlock* block)
{
    for (const ProtectedBlock& p : kProtected)
        if (p.type == block->type)
            return &p;
    return nullptr;
}

void ReportRefusal(const ProtectedBlock& p, Refusal what)
{
    const int message = what == Refusal::Delete ? p.deleteMessage : what == Refusal::Cut ? p.cutMessage : p.copyMessage;
    GetFaultHandler()->Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(message), nullptr, 0,
                              __FILE__, __LINE__);
}

bool ConfirmationsOn()
{
    UIApp* app = UIApp::Get();
    return app && app->IsOptionSet(settings::OptConfirmDeletes);
}

bool AskRemove() { return MessageBoxById(64, "Warning!", MB_YESNO | MB_ICONEXCLAMATION) == IDYES; }

// The page pane of the active page window and the window (see ActivePagePane).
ObjectChild* EditPane(UIMDIFrame& frame, EditMDI*& window)
{
    ObjectChild* pane = ActivePagePane(frame, false);
    window = pane ? frame.ActivePageWindow() : nullptr;
    return pane;
}

// As EditPane; while a note is edited the clipboard message goes to its editor instead
// and the answer is null.
ObjectChild* PageEditPane(UIMDIFrame& frame, EditMDI*& window, UINT noteMessage)
{
    ObjectChild* pane = EditPane(frame, window);
    if (pane && pane->PointerMode() == 7) {
        if (HWND edit = NoteEditWindow(pane))
            ::SendMessage(edit, noteMessage, 0, 0);
        return nullptr;
    }
    return pane;
}

// Whether the object is still part of the page: removing a block takes the gotos into it
// along, which may be later elements of the same selection.
bool StillOnPage(Page* page, UIObject* object)
{
    switch (object->isA()) {
    case PowerBlockClassId:
        return std::find(page->blocks.begin(), page->blocks.end(), object) != page->blocks.end();
    case TextNoteClassId:
        return std::find(page->textNotes.begin(), page->textNotes.end(), object) != page->textNotes.end();
    case GotoClassId:
        for (PowerBlock* b : page->blocks)
            if (std::find(b->gotos.begin(), b->gotos.end(), object) != b->gotos.end())
                return true;
        return false;
    default:
        return true;
    }
}

// Removes the objects from the page in order, telling every page window first.
void RemoveObjects(UIMDIFrame& frame, Page* page, const std::vector<UIObject*>& objects)
{
    for (UIObject* object : objects) {
        if (!StillOnPage(page, object))
            continue;
        switch (object->isA()) {
        case PowerBlockClassId: {
            auto* block = static_cast<PowerBlock*>(object);
            if (const ProtectedBlock* p = FindProtected(block)) {
                ReportRefusal(*p, Refusal::Delete);
            } else if (block->CanBeDeleted()) {
                frame.NotifyObjectChanged(block, 3, 3);
                page->RemovePowerBlock(block);
            }
            break;
        }
        case TextNoteClassId:
            frame.NotifyObjectChanged(object, 3, 3);
            page->RemoveTextNote(static_cast<VZTextUI*>(object));
            break;
        case GotoClassId: {
            auto* line = static_cast<Goto*>(object);
            PowerBlock* start = line->StartBlock();
            if (line->IsDeletable() && start) {
                frame.NotifyObjectChanged(line, 3, 0);
                start->DeleteGoto(line);
            }
            break;
        }
        case GotoBlockClassId:
            ::MessageBeep(MB_ICONEXCLAMATION);
            break;
        default:
            break;
        }
    }
}

// The selection split into what a cut or copy takes: blocks and notes. Protected blocks
// are reported; a cut also deselects them.
struct CopySet {
    std::vector<PowerBlock*> blocks;
    std::vector<UIObject*> notes;
    bool refused = false;
    bool Empty() const { return blocks.empty() && notes.empty(); }
};

CopySet SplitSelection(ObjectChild& pane, Refusal what)
{
    CopySet set;
    const std::vector<UIObject*> selection = pane.GetSelection().items();
    for (UIObject* object : selection) {
        if (object->isA() == PowerBlockClassId) {
            auto* block = static_cast<PowerBlock*>(object);
            if (const ProtectedBlock* p = FindProtected(block)) {
                ReportRefusal(*p, what);
                if (what == Refusal::Cut)
                    pane.DeselectObject(block);
                set.refused = true;
            } else {
                set.blocks.push_back(block);
            }
        } else if (object->isA() == TextNoteClassId) {
            set.notes.push_back(object);
        }
    }
    return set;
}

// Puts the set on the clipboard program; false when the clipboard refused any of it.
bool CopyToClipboard(CopySet& set, Page* page, bool notesDespiteBlockFailure)
{
    ClipboardProgram* clipboard = UIMDIFrame::Clipboard();
    if (!clipboard)
        return false;
    // The controller's item clipboard starts anew with the blocks, and says it holds blocks
    // only once they were copied: a failed copy leaves nothing to paste.
    VZController* controller = VZController::Get();
    if (controller)
        controller->ClearClipboardState();
    clipboard->Empty();
    int blockResult = 0;
    if (!set.blocks.empty()) {
        std::vector<PowerBlock*> blocks = set.blocks; // the copy adds and removes "End"
        blockResult = clipboard->CopyBlocks(blocks, page);
    }
    int noteResult = 0;
    if (!set.notes.empty() && (blockResult == 0 || notesDespiteBlockFailure))
        noteResult = clipboard->CopyTextNotes(set.notes, page, blockResult == 0 ? static_cast<int>(set.blocks.size()) : 0);
    const bool copied = blockResult == 0 && noteResult == 0;
    if (copied && controller)
        controller->SetBlocksOnClipboard();
    return copied;
}

} // namespace

void UIMDIFrame::CmEditDelete()
{
    EditMDI* window = nullptr;
    ObjectChild* pane = EditPane(*this, window);
    if (!pane)
        return;
    if (pane->PointerMode() == 7) {
        SendKeyPress(NoteEditWindow(pane), VK_DELETE);
        return;
    }
    const std::vector<UIObject*> selection = pane->GetSelection().items();
    if (selection.empty() || !window->GetPage())
        return;
    if (ConfirmationsOn() && !AskRemove())
        return;
    RemoveObjects(*this, window->GetPage(), selection);
    commandlink::RefreshCommands();
}

// Cut copies first and removes only what reached the clipboard: refused blocks stay, and
// nothing is removed when the copy fails or the user declines.
void UIMDIFrame::CmEditCut()
{
    EditMDI* window = nullptr;
    ObjectChild* pane = PageEditPane(*this, window, WM_CUT);
    if (!pane)
        return;
    Page* page = window->GetPage();
    CopySet set = SplitSelection(*pane, Refusal::Cut);
    if (set.Empty()) {
        if (!set.refused)
            MessageBoxPrintf("You must select the blocks you wish to cut.", "Warning!", MB_ICONEXCLAMATION);
        return;
    }
    if (!page || (ConfirmationsOn() && !AskRemove()))
        return;
    if (!CopyToClipboard(set, page, false)) {
        // Nothing is cut; the clipboard no longer holds blocks to paste.
        commandlink::RefreshCommands();
        return;
    }
    std::vector<UIObject*> copied(set.blocks.begin(), set.blocks.end());
    copied.insert(copied.end(), set.notes.begin(), set.notes.end());
    RemoveObjects(*this, page, copied);
    commandlink::RefreshCommands();
}

void UIMDIFrame::CmEditCopy()
{
    EditMDI* window = nullptr;
    ObjectChild* pane = PageEditPane(*this, window, WM_COPY);
    if (!pane)
        return;
    CopySet set = SplitSelection(*pane, Refusal::Copy);
    if (set.Empty()) {
        if (!set.refused)
            MessageBoxPrintf("You must select the powerblocks you wish to copy!", "Warning!", MB_ICONEXCLAMATION);
        return;
    }
    if (window->GetPage())
        CopyToClipboard(set, window->GetPage(), true);
    commandlink::RefreshCommands();
}

void UIMDIFrame::CmEditPaste()
{
    EditMDI* window = nullptr;
    ObjectChild* pane = PageEditPane(*this, window, WM_PASTE);
    if (!pane)
        return;
    if (!ClipboardHoldsObjects()) {
        MessageBoxPrintf("The clipboard is empty!", "Warning!", MB_ICONEXCLAMATION);
        return;
    }
    if (!qpfCanIPaste(0)) {
        MessageBoxPrintf("The last cut/copy operation was not a powerblock!", "Warning!", MB_ICONEXCLAMATION);
        return;
    }
    Page* page = window->GetPage();
    if (Clipboard()->holdsVerificationEnd && page && page->type != SuperBlockPageType) {
        MessageBoxPrintf(page->type == MainPageType
                             ? "The clipboard contains an End Block, which cannot be added to Main."
                             : "The clipboard contains an End Block, which cannot be added to verification blocks.",
                         "Warning!", MB_ICONEXCLAMATION);
        return;
    }
    if (ConfirmationsOn() && MessageBoxById(65, "Warning!", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    pane->ClearSelection();
    pane->BeginPastePlacement();
}

void UIMDIFrame::CmEscape()
{
    ObjectChild* pane = PagePaneOf(ActivePageWindow());
    if (pane && pane->PointerMode() == 4)
        pane->PasteAt(0, 0, 2);
}

bool UIMDIFrame::ClipboardHoldsObjects()
{
    ClipboardProgram* clipboard = Clipboard();
    Page* page = clipboard ? clipboard->ClipboardPage() : nullptr;
    return page && clipboard->sourceProgramId != -1 && (!page->blocks.empty() || !page->textNotes.empty());
}
