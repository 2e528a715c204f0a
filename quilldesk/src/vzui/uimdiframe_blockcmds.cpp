// The frame's commands on the selected block, goto lines and text notes of the active
// page: showing and hiding outputs, the block's property sheet, rerouting and stubbing
// lines, and creating and editing notes.
#include "vzui/uimdiframe.h"

#include "canvas/editchild.h"
#include "model/engine.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzui/editmdi.h"
#include "vzui/pagecommands.h"
#include "vzui/uiapp.h"
#include "vzui/uicommandlink.h"
#include "vzui/uisettings.h"

#include <vector>

namespace {

// The one selected PowerBlock; messages 23 (none first) and 24 (more than one) otherwise.
PowerBlock* OneSelectedBlock(ObjectChild& pane)
{
    UIObject* first = pane.FirstSelected();
    if (!first || first->isA() != PowerBlockClassId) {
        MessageBoxById(23, "Error!", MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (pane.SelectionCount() > 1) {
        MessageBoxById(24, "Error!", MB_ICONEXCLAMATION);
        return nullptr;
    }
    return static_cast<PowerBlock*>(first);
}

std::vector<Goto*> SelectedLines(ObjectChild& pane)
{
    std::vector<Goto*> lines;
    for (UIObject* o : pane.GetSelection().items())
        if (o->isA() == GotoClassId)
            lines.push_back(static_cast<Goto*>(o));
    return lines;
}

} // namespace

void UIMDIFrame::CmToggleOutput(UINT id)
{
    ObjectChild* pane = ActivePagePane(*this, true);
    PowerBlock* block = pane ? OneSelectedBlock(*pane) : nullptr;
    if (!block)
        return;
    if (id == CM_SHOWALLOUTPUTS || id == CM_HIDEALLOUTPUTS) {
        for (GotoBlock* box : block->gotoBlocks)
            box->shown = id == CM_SHOWALLOUTPUTS;
    } else {
        // Items name outputs by their place in the block type's list; one beyond it is stale.
        const int index = static_cast<int>(id - CM_OUTPUT0);
        if (index >= InfoOutputCount(block->info))
            return;
        GotoBlock* box = block->FindGotoBlock(OutputName(InfoOutput(block->info, index)));
        if (!box)
            return;
        box->shown = !box->shown;
    }
    block->SetModified();
    // Removed without deselecting, so the next output can be toggled on the same block.
    NotifyObjectChanged(block, 5, 2);
    NotifyObjectChanged(block, 4, 2);
    block->MoveTo(block->x, block->y);
    NotifyObjectChanged(block, 2, 0);
    if (auto* page = dynamic_cast<EditChild*>(pane))
        page->AddAllGotoLines();
    UpdateWindow();
    pane->UpdateWindow();
}

void UIMDIFrame::CmBlockProperties()
{
    ObjectChild* pane = ActivePagePane(*this, false);
    PowerBlock* block = pane ? OneSelectedBlock(*pane) : nullptr;
    if (!block)
        return;
    EditMDI* window = ActivePageWindow();
    bool differ = false;
    block->UpdateFromProperties(differ);
    if (differ) {
        window->ObjectChanged(block, 3, 2);
        block->SyncGotosWithEngine(false, true, false);
        window->ObjectChanged(block, 4, 2);
    } else {
        window->ObjectChanged(block, 1, 0);
    }
}

void UIMDIFrame::CmRerouteLine()
{
    ObjectChild* pane = ActivePagePane(*this, false);
    if (!pane)
        return;
    const std::vector<Goto*> lines = SelectedLines(*pane);
    if (lines.empty()) {
        MessageBoxById(20, "Error!", MB_ICONEXCLAMATION);
        return;
    }
    for (Goto* g : lines) {
        g->ClearFlags(GotoManual);
        g->MarkForRouting();
        g->SetModified();
    }
    if (auto* page = dynamic_cast<EditChild*>(pane))
        page->AddAllGotoLines();
}

// Every goto line of the page returns to its default routing, as Reroute Line does for the
// selected ones.
void UIMDIFrame::CmRerouteAllLines()
{
    auto* pane = dynamic_cast<EditChild*>(ActivePagePane(*this, true));
    if (!pane || !pane->GetPage())
        return;
    for (PowerBlock* block : pane->GetPage()->blocks)
        for (Goto* g : block->gotos) {
            g->ClearFlags(GotoManual);
            g->MarkForRouting();
            g->SetModified();
        }
    pane->AddAllGotoLines();
}

// Only the check of the selection: the block's property sheet is Block Properties.
void UIMDIFrame::CmConfigureBlock()
{
    if (ObjectChild* pane = ActivePagePane(*this, true))
        OneSelectedBlock(*pane);
}

void UIMDIFrame::CmStubRestoreLine()
{
    ObjectChild* pane = ActivePagePane(*this, false);
    if (!pane)
        return;
    UIObject* first = pane->FirstSelected();
    if (!first || first->isA() != GotoClassId) {
        MessageBoxById(20, "Error!", MB_ICONEXCLAMATION);
        return;
    }
    UIApp* app = UIApp::Get();
    const std::int32_t stub = app && app->IsOptionSet(settings::OptLabelStubGotos) ? GotoLabelledStub : GotoStub;
    for (Goto* g : SelectedLines(*pane)) {
        if (g->TestFlags(GotoStub | GotoLabelledStub))
            g->ClearFlags(GotoStub | GotoLabelledStub);
        else
            g->SetFlags(stub);
        g->MarkForRouting();
        g->ClearFlags(GotoManual);
        g->SetModified();
        NotifyObjectChanged(g, 2, 0);
    }
}

void UIMDIFrame::CmCreateTextNote()
{
    if (ObjectChild* pane = ActivePagePane(*this, true))
        pane->BeginTextNotePlacement();
}

// The editor opens over the note in the active pane, as a double click on it does.
void UIMDIFrame::CmEditTextNote()
{
    ObjectChild* pane = ActivePagePane(*this, false);
    if (!pane || pane->SelectionCount() != 1)
        return;
    UIObject* first = pane->FirstSelected();
    if (first->isA() != TextNoteClassId)
        return;
    commandlink::RefreshCommands();
    pane->BeginTextNoteEdit(static_cast<VZTextUI*>(first));
}
