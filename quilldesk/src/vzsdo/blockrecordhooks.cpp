#include "vzsdo/blockrecordhooks.h"

#include "vzsdo/softrecpbv.h"
#include "model/uiprog.h"

namespace {

// A record needs the application controller; until one is installed (a model used without
// the designer above it) blocks keep what the engine says of them, as without these hooks.
bool Usable(PowerBlock* block) { return block && block->handle && VZSoftObj::GetWinApp(); }

// One record per operation, built over the block and deleted right after.
VZSoftRecPBV RecordOf(PowerBlock* block)
{
    return VZSoftRecPBV(static_cast<WORD>(RecordTypeForBlockType(block->type)), block, block->handle, block->type);
}

} // namespace

int VZBlockRecordHooks::UpdateFinishedState(PowerBlock* block)
{
    if (!Usable(block))
        return ModelHooks::UpdateFinishedState(block);
    VZSoftRecPBV record = RecordOf(block);
    return record.UpdateFinishedState();
}

int VZBlockRecordHooks::EditBlockProperties(PowerBlock* block)
{
    if (!Usable(block))
        return ModelHooks::EditBlockProperties(block);
    VZSoftRecPBV record = RecordOf(block);
    return record.Edit();
}

void VZBlockRecordHooks::ReleaseBlockReferences(PowerBlock* block)
{
    if (!Usable(block))
        return ModelHooks::ReleaseBlockReferences(block);
    VZSoftRecPBV record = RecordOf(block);
    record.ReleaseVoiceFaxItems();
    record.ReleaseResPerms();
}
