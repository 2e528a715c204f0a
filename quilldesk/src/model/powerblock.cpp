/*
 * Builds, renames, refreshes and tears down a block of a page and keeps it in step with the engine
 * block behind its handle. The constructor fills in the type and boxes before it creates or adopts
 * the engine block, and the destructor cuts the links first, then drops the engine block, then the
 * info and boxes. The info is either shared with a palette icon or the block's own copy;
 * BlockOwnsInfo records which, so code that replaces the info has to respect that flag.
 */
#include "model/modelhooks.h"
#include "model/uiprog.h"

namespace {

// Program's destructor sets its id to -1 before it deletes its pages, which is how a block going
// down with the program can tell.
bool ProgramBeingDestroyed(ProgramObject* o)
{
    Program* p = o->GetProgram();
    return p && p->id == -1;
}

} // namespace

PowerBlock::PowerBlock(Page* page, const char* text, PowerBlockInfo* blockInfo, PowerBlockIcon* blockIcon,
                       std::int32_t px, std::int32_t py, int& retry, qpfHandleType* adopted, std::int16_t free,
                       const PowerBlock* source)
    : name(text ? text : ""), info(blockInfo), icon(blockIcon), x(px), y(py), engineFree(free)
{
    owner = page;
    type = info ? info->type : 0;
    if ((type < -99 || type == ImportedAppCallType) && info && info->name)
        customType = info->name;
    if (!engineFree)
        ResetOutputVisibility();
    RebuildGotoBlocks();
    if (adopted) {
        handle = adopted;
    } else {
        // If the engine refuses, the constructor leaves early with a null handle and the boxes
        // keep their initial shown state.
        handle = qpfCreatePowerBlock(type, name.c_str(), retry, info && info->name ? info->name : "");
        if (!handle)
            return;
        Hooks().UpdateFinishedState(this);
    }
    // With a source block the shown state is copied by position, and boxes past its last one start
    // hidden: with 3 boxes in the source and 5 here, the boxes at 3 and 4 are hidden.
    for (std::size_t i = 0; i < gotoBlocks.size(); ++i) {
        bool shown = true;
        if (source)
            shown = i < source->gotoBlocks.size() ? source->gotoBlocks[i]->shown != 0 : false;
        gotoBlocks[i]->shown = shown;
    }
}

PowerBlock::~PowerBlock()
{
    if (flags & BlockCurrent)
        Hooks().SendMainWindowMessage(ForgetCurrentBlockMessage, WPARAM(-1), 0);
    id = -1;
    // These gotos are owned by the blocks they start from, so they are cut loose here instead of
    // deleted; otherwise their target would point at freed memory.
    for (Goto* g : incoming_)
        g->target.Orphan();
    incoming_.clear();
    // When the whole program goes, qpfRemoveProgram follows the deletion of the pages, so the
    // engine calls for single blocks are skipped.
    const bool engineOwned = handle && !ProgramBeingDestroyed(this) && !engineFree;
    if (engineOwned)
        Hooks().ReleaseBlockReferences(this);
    for (Goto* g : gotos)
        delete g;
    gotos.clear();
    if (engineOwned)
        qpfDeletePowerBlock(handle, 0);
    FreeInfo();
    DeleteGotoBlocks();
}

void PowerBlock::FreeInfo()
{
    // The type is tested too: for types below -99 the info is not deleted even with the flag set.
    if ((flags & BlockOwnsInfo) && type >= -99)
        delete info;
    info = nullptr;
    flags &= ~BlockOwnsInfo;
}

void PowerBlock::DeleteGotoBlocks()
{
    for (GotoBlock* b : gotoBlocks)
        delete b;
    gotoBlocks.clear();
}

Page* PowerBlock::OwnerPage() { return owner && owner->isA() == PageClassId ? static_cast<Page*>(owner) : nullptr; }

void PowerBlock::MoveTo(std::int32_t px, std::int32_t py)
{
    x = px;
    y = py;
    if (Page* page = OwnerPage())
        page->RerouteGotosOf(this);
    SetModified();
}

bool PowerBlock::Rename(const char* newName, int& retry)
{
    retry = 0;
    // The engine is asked first; a nonzero answer leaves the model's name as it was, so the two
    // names cannot drift apart.
    if (qpfRenamePowerBlock(handle, newName, retry) != 0)
        return false;
    name = newName ? newName : "";
    SetModified();
    Hooks().SendMainWindowMessage(BlockChangedMessage, 0, 1);
    return true;
}

void PowerBlock::UpdateFromProperties(bool& gotosDiffer)
{
    if (Hooks().EditBlockProperties(this) == 1) {
        SetModified();
        Hooks().UpdateFinishedState(this);
        Hooks().NotifyObjectChanged(this, 3, 2);
        Hooks().NotifyObjectChanged(this, 4, 2);
    }
    gotosDiffer = SyncGotosWithEngine(true, true, false);
}

bool PowerBlock::IsFinished() { return qpfIsPowerBlockFinished(handle) != 0; }

bool PowerBlock::CanBeDeleted()
{
    switch (type) {
    case StartBlockType:
    case EndBlockType:
    case ContinueBlockType:
    case RotaryDialBlockType:
        return false;
    default:
        break;
    }
    Page* page = OwnerPage();
    if (type == VerificationEndType && page && page->type == VerificationPageType) {
        int ends = 0;
        for (PowerBlock* b : page->blocks)
            ends += b->type == VerificationEndType;
        // The count includes this block, so a page with 3 ends may lose one and a page with 2 may
        // not.
        if (ends < 3) {
            ModelMessageById(44, ModelIconError);
            return false;
        }
    }
    return true;
}

void PowerBlock::SetDescription(const char* text) { description = text ? text : ""; }

void PowerBlock::SetTypeName(const char* text) { customType = text ? text : ""; }

void PowerBlock::ReloadInfo(bool resetVisibility)
{
    auto search = [this](GroupIcon* group) -> PowerBlockIcon* {
        if (!group)
            return nullptr;
        for (PowerBlockIcon* i : group->icons)
            if (i->info && i->info->name && customType == i->info->name)
                return i;
        return nullptr;
    };
    Program* program = GetProgram();
    if (type == SuperBlockCallType) {
        PowerBlockIcon* found = nullptr;
        if (program) {
            for (GroupIcon* g : program->superBlockGroups)
                if (!found)
                    found = search(g);
            for (GroupIcon* g : program->importGroups)
                if (!found)
                    found = search(g);
        }
        info = found ? found->info : ObsoletedInfo();
        icon = found ? found : ObsoletedIcon();
    } else if (type == CustomBlockType) {
        PowerBlockIcon* found = program ? search(program->customBlockGroup) : nullptr;
        info = found ? found->info : nullptr;
        icon = found;
    } else if (type == ImportedAppCallType) {
        if (program && !program->importGroups.empty())
            if (PowerBlockIcon* found = search(program->importGroups.front())) {
                // Has to come before the assignment, or an owned copy would be lost and the
                // palette's info would be taken for owned.
                FreeInfo();
                info = found->info;
                icon = found;
            }
    } else {
        if (!(flags & BlockOwnsInfo)) {
            // qpfGetPowerBlockInfo writes into the info, so a block still using the palette's info
            // gets its own copy first; later reloads reuse that copy.
            PowerBlockInfo* copy = info ? new PowerBlockInfo(*info) : new PowerBlockInfo(*ObsoletedInfo());
            info = copy;
            flags |= BlockOwnsInfo;
        }
        qpfGetPowerBlockInfo(handle, info);
        if (resetVisibility)
            ResetOutputVisibility();
    }
}
