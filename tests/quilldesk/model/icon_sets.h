// The palette's icon sets, built once per test program as the designer does at start-up.
#pragma once

#include "model/engine.h"
#include "model/uiprog.h"

inline void EnsureIconSets()
{
    if (BlockIconSet)
        return;
    IconInfoTable current = nullptr, old = nullptr;
    qpfGetPowerBlockList(current, 0, 1, 1, 1, 1);
    qpfGetPowerBlockList(old, 1, 0, 0, 0, 0);
    BlockIconSet = new Icons(current);
    OldBlockIconSet = new Icons(old);
}
