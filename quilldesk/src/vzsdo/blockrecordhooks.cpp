#include "vzsdo/blockrecordhooks.h"

#include "vzsdo/softrecpbv.h"
#include "model/uiprog.h"

namespace {

// One record per operation, built over the block and deleted right after.
VZSoftRecPBV RecordOf(PowerBlock* block)
{
    return VZSoftRecPBV(static_cast<WORD>(RecordTypeForBlockType(block->type)), block, block->handle, block->type);
}

} // namespace

int VZBlockRecordHooks::UpdateFinishedState(PowerBlock* block)
{
    if (!block || !block->handle)
        return 0;
    VZSoftRecPBV record = RecordOf(block);
    return record.UpdateFinishedState();
}

int VZBlockRecordHooks::EditBlockProperties(PowerBlock* block)
{
    if (!block || !block->handle)
        return 0;
    VZSoftRecPBV record = RecordOf(block);
    return record.Edit();
}

void VZBlockRecordHooks::ReleaseBlockReferences(PowerBlock* block)
{
    if (!block || !block->handle)
        return;
    VZSoftRecPBV record = RecordOf(block);
    record.ReleaseVoiceFaxItems();
    record.ReleaseResPerms();
}
