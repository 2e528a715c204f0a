/*
 * Counts how often an application uses each permission list, with one item per list in the
 * record's used-list field. Both operations load the list, find the item by list ID, change its
 * count or its presence, and hand the result to Apply, whose commit brings the engine symbols into
 * line.
 */
#include "applications/resperm_usage.h"

#include "applications/vzresperm.h"
#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"

#include <memory>
#include <string>

namespace {

int FindList(VZRecArray& items, LONG nListID)
{
    for (int i = 0; i < items.GetSize(); ++i)
        if (VZFieldValue(VZResPermItem::kListID, items.PeekAt(i)).AsInt32() == nListID)
            return i;
    return -1;
}

// The changed list becomes the field's value; committing the application record creates and
// deletes the engine symbols of added and removed items.
void Apply(VZSoftRec* pApp, VZRecArray& changes)
{
    VZFieldValue(kUsedResPermField, pApp).SetRecArray(changes);
    pApp->Commit();
}

}  // namespace

int VZAddResPermReference(VZSoftRec* pApp, LONG nListID)
{
    if (!pApp)
        return 1;
    if (nListID < 1)
        return 0;
    VZRecArray changes(VZFieldValue(kUsedResPermField, pApp).AsRecArray());
    const int nPos = FindList(changes, nListID);
    // GetAt and CreateByID hand over a record that is deleted here, unlike PeekAt in FindList.
    std::unique_ptr<VZSoftRec> pItem(nPos >= 0 ? changes.GetAt(nPos) : VZSoftRec::CreateByID(VZResPermItem::kRecordID, FALSE));
    // A list with count 2 goes to 3, and a new one starts at 1. The limit is tested before
    // anything is set, so a refusal leaves the field as it was.
    const LONG nCount = nPos >= 0 ? VZFieldValue(VZResPermItem::kCount, pItem.get()).AsInt32() + 1 : 1;
    if (nCount > VZResPermItem::kMaxCount) {
        const std::string id = std::to_string(nListID);
        GetFaultHandler()->Report(VZCAUSE_ITEM, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(8141, id.c_str()), nullptr, 0,
                                  __FILE__, __LINE__);
        return 1;
    }
    VZFieldValue(VZResPermItem::kName, pItem.get()).SetText(("RP" + std::to_string(nListID)).c_str());
    VZFieldValue(VZResPermItem::kListID, pItem.get()).SetInt32(nListID);
    VZFieldValue(VZResPermItem::kCount, pItem.get()).SetInt32(nCount);
    // The item's edits are committed before the list is applied; an existing item is not added
    // again.
    pItem->Commit();
    if (nPos < 0)
        changes.Add(pItem.get());
    Apply(pApp, changes);
    return 0;
}

int VZRemoveResPermReference(VZSoftRec* pApp, LONG nListID, BOOL bRemove)
{
    if (!pApp)
        return 1;
    if (nListID <= 0)
        return 0;
    VZRecArray changes(VZFieldValue(kUsedResPermField, pApp).AsRecArray());
    const int nPos = FindList(changes, nListID);
    if (nPos < 0)
        return 1;
    std::unique_ptr<VZSoftRec> pItem(changes.GetAt(nPos));
    const LONG nCount = VZFieldValue(VZResPermItem::kCount, pItem.get()).AsInt32();
    // Count 3 drops to 2 and the item stays; count 1, or any count with bRemove, takes the item
    // out.
    if (nCount < 2 || bRemove) {
        changes.RemoveAt(nPos);
    } else {
        VZFieldValue(VZResPermItem::kCount, pItem.get()).SetInt32(nCount - 1);
        pItem->Commit();
    }
    Apply(pApp, changes);
    return 0;
}
