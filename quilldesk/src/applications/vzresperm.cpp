/*
 * Keeps one used permission list as a record over an engine symbol whose Variable holds a
 * ResPermData with list ID and count. Add allocates that data and links the symbol, Delete frees
 * both, and OnFieldChanged carries stored edits over to them. The list ID is held in the data and
 * in the symbol's ItemID, the count in the data and in RefCnt, so each pair must change together.
 */
#include "applications/vzresperm.h"

#include "vzsdo/fieldvalue.h"

#include <cstdlib>
#include <cstring>
#include <string>

VZResPermItem::VZResPermItem() : VZItemRecord(kRecordID)
{
    // m_pItemSym is still null here, so OnFieldChanged would only store these starting values.
    VZFieldValue(kConnected, this).SetInt32(0);
    VZFieldValue(kName, this).SetText("");
    VZFieldValue(kListID, this).SetInt32(0);
    VZFieldValue(kCount, this).SetInt32(0);
    Commit();
}

// The symbol must not be null. It is linked only after the delegated constructor has committed the
// defaults, which keeps those zeros away from it.
VZResPermItem::VZResPermItem(Symbol* pSymbol) : VZResPermItem()
{
    m_pItemSym = pSymbol;
    const auto* pData = static_cast<const ResPermData*>(pSymbol->Variable);
    // The cells are filled directly: storing through the fields would write them back.
    TextCell(kName) = pSymbol->name;
    Int32Cell(kListID) = pData ? pData->listId : 0;
    Int32Cell(kCount) = pData ? pData->count : 0;
}

BOOL VZResPermItem::Add()
{
    VZASSERT(m_pItemSym == nullptr);
    if (Int32Of(kConnected))
        return TRUE;
    const LONG nListID = Int32Of(kListID);
    if (nListID > kMaxListID) {
        ReportItemFault(8140, std::to_string(nListID).c_str());
        return FALSE;
    }
    auto* pData = static_cast<ResPermData*>(std::calloc(1, sizeof(ResPermData)));
    if (!pData) {
        ReportOutOfMemory();
        return FALSE;
    }
    pData->listId = nListID;
    // The count starts at 1 whatever the field holds, matching the RefCnt set below.
    pData->count = 1;
    const CString text = TextOf(kName);
    const std::string name(static_cast<const char*>(text), 0, std::min<std::size_t>(text.GetLength(), 255));
    // A refused symbol is a failure: the data goes back and nothing is linked.
    if (qpfAddSymbol(m_pItemSym, name.c_str(), qpfSymResPermList, 1, static_cast<SHORT>(nListID), 1, 0, pData) != 1 ||
        !m_pItemSym) {
        std::free(pData);
        m_pItemSym = nullptr;
        return FALSE;
    }
    m_pItemSym->RefCnt = 1;
    return TRUE;
}

BOOL VZResPermItem::Delete()
{
    VZASSERT(m_pItemSym != nullptr);
    if (Int32Of(kConnected))
        return TRUE;
    // The data is freed and the name copied while the symbol still exists; the record lets go of
    // its pointer before the engine deletes the symbol.
    m_pItemSym->RefCnt = 0;
    std::free(m_pItemSym->Variable);
    m_pItemSym->Variable = nullptr;
    const std::string name = m_pItemSym->name;
    m_pItemSym = nullptr;
    qpfDeleteSymbol(name.c_str(), qpfSymResPermList);
    return TRUE;
}

void VZResPermItem::OnFieldChanged(WORD nFieldID)
{
    VZSoftRec::StoreField(nFieldID);
    if (!m_pItemSym)
        return;
    auto* pData = static_cast<ResPermData*>(m_pItemSym->Variable);
    switch (nFieldID) {
    case kListID: {
        const LONG nListID = Int32Cell(kListID);
        // A refused ID is put back from the last accepted one: with list 7, an edit to -1 shows
        // the message and the cell returns to 7. The test also comes before the cast to 16 bits
        // below.
        if (nListID > kMaxListID || nListID < 0) {
            ReportItemFault(8140, std::to_string(nListID).c_str());
            Int32Cell(kListID) = pData ? pData->listId : m_pItemSym->ItemID;
            return;
        }
        if (pData)
            pData->listId = nListID;
        m_pItemSym->ItemID = static_cast<std::int16_t>(nListID);
        break;
    }
    case kCount: {
        const LONG nCount = Int32Cell(kCount);
        if (nCount > kMaxCount || nCount < 0) {
            // The message names the list, not the refused count. RefCnt still holds the previous
            // count and restores the cell.
            ReportItemFault(8141, std::to_string(Int32Cell(kListID)).c_str());
            Int32Cell(kCount) = m_pItemSym->RefCnt;
            return;
        }
        m_pItemSym->RefCnt = static_cast<std::int16_t>(nCount);
        if (pData)
            pData->count = nCount;
        break;
    }
    case kName:
        std::strncpy(m_pItemSym->name, TextCell(kName), 31);
        // strncpy writes no terminator when the name has 31 characters or more.
        m_pItemSym->name[31] = '\0';
        break;
    case kConnected:
        break;
    default:
        VZASSERT(!"field of the restriction and permission item");
    }
}
