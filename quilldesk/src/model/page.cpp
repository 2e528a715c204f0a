/*
 * Keeps a page's blocks and text notes together with the engine's page behind them. The page owns
 * what is added to it: removing a block or note deletes it, and the destructor deletes the rest
 * before it removes the engine's page. Blocks find each other through the page by name or handle,
 * which is how gotos are matched to the engine's connections. New pages get their first blocks
 * from AddSubPageBlocks.
 */
#include <new>

#include "model/modelhooks.h"
#include "model/uiprog.h"

Page::Page(Program* program, const char* text, int pageType, int flag)
    : type(pageType), enginePageFlag(flag), name(text ? text : "")
{
    owner = program;
    int engineKind = (pageType == MainPageType || pageType == SuperBlockPageType) ? 1 : pageType == VerificationPageType ? 2 : 0;
    handle = qpfCreatePage(name.c_str(), engineKind, flag);
}

Page::~Page()
{
    id = -1;
    for (PowerBlock* b : blocks)
        delete b;
    blocks.clear();
    for (VZTextUI* n : textNotes)
        delete n;
    textNotes.clear();
    Program* program = GetProgram();
    if (handle && !(program && program->id == -1))
        qpfRemovePage(handle, enginePageFlag);
}

void Page::Activate() { qpfActivatePage(handle); }

// A page without blocks counts as finished.
bool Page::IsFinished()
{
    for (PowerBlock* b : blocks)
        if (!qpfIsPowerBlockFinished(b->handle))
            return false;
    return true;
}

void Page::AddPowerBlock(PowerBlock* block)
{
    block->owner = this;
    blocks.push_front(block);
    SetModified();
}

// Gotos that lead to the block, its own included, go first, while their target still exists.
void Page::RemovePowerBlock(PowerBlock* block)
{
    for (PowerBlock* b : blocks) {
        // The iterator steps on before the goto is removed. RemoveGoto fits here because it takes
        // out one node; DeleteGoto on a header could also delete the member the iterator stands
        // on.
        for (auto it = b->gotos.begin(); it != b->gotos.end();) {
            Goto* g = *it++;
            if (g->target == block)
                b->RemoveGoto(g);
        }
    }
    blocks.remove(block);
    delete block;
    SetModified();
}

void Page::AddTextNote(VZTextUI* note)
{
    note->owner = this;
    textNotes.push_front(note);
    SetModified();
}

void Page::RemoveTextNote(VZTextUI* note)
{
    textNotes.remove(note);
    delete note;
    SetModified();
}

void Page::RerouteGotosOf(PowerBlock* block)
{
    block->RerouteAllGotos();
    // The block's own list of the lines into it: a rebuild asks this for every block.
    for (Goto* g : block->Incoming())
        if (PowerBlock* start = g->StartBlock(); start && start->owner == this)
            g->MarkForRouting();
}

PowerBlock* Page::FindPowerBlock(const char* text)
{
    for (PowerBlock* b : blocks)
        if (text && b->name == text)
            return b;
    return nullptr;
}

PowerBlock* Page::FindPowerBlockByHandle(qpfHandleType* h)
{
    for (PowerBlock* b : blocks)
        if (b->handle == h)
            return b;
    return nullptr;
}

// The callback must not remove the block it is given, as the loop still stands on it.
void Page::ForEachPowerBlock(void (*f)(PowerBlock*, void*), void* user)
{
    for (PowerBlock* b : blocks)
        f(b, user);
}

void Page::RefreshBlocksOfType(int blockType)
{
    for (PowerBlock* b : blocks)
        if (b->type == blockType && b->id != -1)
            b->ReloadInfo(false);
}

namespace {

struct DefaultPositions {
    POINT begin, success, failure;
};

// Read once per run from "Default Positions" of the settings file.
const DefaultPositions& Positions()
{
    // The first call fixes the values, so hooks installed later have no effect on them. Without
    // settings Begin lands at (50,50), Success at (500,50) and Failure at (500,150).
    static const DefaultPositions p = [] {
        ModelHooks& h = Hooks();
        const char* s = "Default Positions";
        return DefaultPositions{{h.ProfileInt(s, "Begin X", 50), h.ProfileInt(s, "Begin Y", 50)},
                                {h.ProfileInt(s, "Success X", 500), h.ProfileInt(s, "Success Y", 50)},
                                {h.ProfileInt(s, "Failure X", 500), h.ProfileInt(s, "Failure Y", 150)}};
    }();
    return p;
}

} // namespace

// A verification page gets Begin, Success and Failure, other pages Begin alone. The first failure
// ends the work with false, and blocks added before it stay on the page.
bool Page::AddSubPageBlocks(int pageType)
{
    struct Wanted {
        const char* name;
        int type;
        POINT at;
    };
    const DefaultPositions& pos = Positions();
    Activate(); // the engine makes blocks on its current page
    std::vector<Wanted> wanted{{"Begin", StartBlockType, pos.begin}};
    if (pageType == VerificationPageType) {
        wanted.push_back({"Success", VerificationEndType, pos.success});
        wanted.push_back({"Failure", VerificationEndType, pos.failure});
    }
    for (Wanted& w : wanted) {
        // Snaps the copy in w, so the shared default positions stay as read.
        Hooks().SnapPointToGrid(this, w.at);
        PowerBlockIcon* icon = BlockIconSet ? BlockIconSet->FindIconByType(w.type) : nullptr;
        PowerBlockInfo* info = icon ? icon->info : nullptr;
        int retry = 0;
        PowerBlock* block = new (std::nothrow) PowerBlock(this, w.name, info, icon, w.at.x, w.at.y, retry);
        if (!block) {
            ModelMessageById(37);
            return false;
        }
        // No handle means there is no engine block; the object is deleted before it ever joins the
        // page's list.
        if (!block->handle) {
            delete block;
            ModelMessageById(39);
            return false;
        }
        AddPowerBlock(block);
    }
    return true;
}
