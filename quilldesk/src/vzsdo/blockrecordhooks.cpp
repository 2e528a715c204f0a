#include "vzsdo/blockrecordhooks.h"

#include "vzsdo/softcontroller.h"
#include "vzsdo/softrecpbv.h"
#include "model/uiprog.h"

namespace {

// A record needs the application controller; until one is installed (a model used without
// the designer above it) blocks keep what the engine says of them, as without these hooks.
bool Usable(PowerBlock* block) { return block && block->handle && VZSoftObj::GetWinApp(); }

// References belong to the active application; without one there is nothing to follow them.
bool HasActiveApplication(PowerBlock* block)
{
    return Usable(block) && VZSoftObj::GetWinApp()->GetActiveUserApp() != nullptr;
}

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

void VZBlockRecordHooks::CopyBlockReferencesToClipboard(PowerBlock* block)
{
    if (!HasActiveApplication(block))
        return ModelHooks::CopyBlockReferencesToClipboard(block);
    VZSoftRecPBV record = RecordOf(block);
    record.CopyVoiceFaxItemsToClipboard();
    record.CopyResPermsToClipboard();
}

void VZBlockRecordHooks::AddPastedBlockReferences(PowerBlock* block)
{
    if (!HasActiveApplication(block))
        return ModelHooks::AddPastedBlockReferences(block);
    VZSoftRecPBV record = RecordOf(block);
    record.AddVoiceFaxItems();
    record.AddResPerms();
}
