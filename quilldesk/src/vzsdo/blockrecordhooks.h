// The model's calls on the record over a PowerBlock: the designer's model hooks derive from
// this class (or install it as they are), so every block the model creates, edits or deletes
// goes through a VZSoftRecPBV of its record definition. Without an application controller
// (VZSoftObj::Initialize) they answer as the plain model hooks do.
#pragma once

#include "model/modelhooks.h"

class VZBlockRecordHooks : public ModelHooks {
public:
    // The block's finished state as its record decides it; set on the block's icon too.
    int UpdateFinishedState(PowerBlock* block) override;
    // The block's property sheet; 1 when the user accepted it.
    int EditBlockProperties(PowerBlock* block) override;
    // The block's item and list references, before the block goes away.
    void ReleaseBlockReferences(PowerBlock* block) override;
    // A copied block's items and lists join the application's clipboard copy; a pasted
    // block counts as one more user of its items and lists. Both need an active application.
    void CopyBlockReferencesToClipboard(PowerBlock* block) override;
    void AddPastedBlockReferences(PowerBlock* block) override;
};
