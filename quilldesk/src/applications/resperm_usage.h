// The application record's counting of the restriction/permission lists its Thru-Dial blocks
// use (its field "Used Res/Perm list"): one item per list, created at the first use and
// removed with the last. The application record (VZUserApp) calls these for its own
// AddResPermReference and RemoveResPermReference.
#pragma once

#include "vzsdo/softrec.h"

inline constexpr WORD kUsedResPermField = 25286;

// One use more of list nListID. 0 done or nothing to do (an ID below 1); 1 without an
// application record or when the count cannot grow any further (shown).
int VZAddResPermReference(VZSoftRec* pApp, LONG nListID);
// One use less; with bRemove the item goes whatever its count. 0 done or nothing to do (an ID
// of 0 or below); 1 without an application record or when no item has that list.
int VZRemoveResPermReference(VZSoftRec* pApp, LONG nListID, BOOL bRemove);
