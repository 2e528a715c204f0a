/*
 * Keeps voice and fax items as records over engine symbols, passing field edits on to the symbol
 * and creation and deletion on to the server. One set of methods serves both kinds: the Fields
 * table given at construction supplies field IDs, messages and media, and a nonzero confirmation
 * field marks a fax item. Add builds data blocks, then the symbol, then the server item, undoing
 * the earlier steps on failure, while Delete asks the server first. The block chain hangs on the
 * symbol's Variable and is freed by ReleaseSymbol.
 */
#include "applications/vzitems.h"

#include "applications/itemserver.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/softcontroller.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A zeroed data block of the media with its own copy of the description; null when memory ran out.
ItemDataBlock* NewBlock(SHORT nMedia, const char* pszDescription)
{
    // Zeroing leaves next null, which ends the chain for FreeBlocks until a second block is
    // linked.
    auto* pBlock = static_cast<ItemDataBlock*>(std::calloc(1, sizeof(ItemDataBlock)));
    if (!pBlock)
        return nullptr;
    pBlock->media = nMedia;
    pBlock->description = strdup(pszDescription ? pszDescription : "");
    if (!pBlock->description) {
        std::free(pBlock);
        return nullptr;
    }
    return pBlock;
}

// Frees a block, its description and the blocks linked after it.
void FreeBlocks(ItemDataBlock* pBlock)
{
    while (pBlock) {
        ItemDataBlock* pNext = pBlock->next;
        std::free(pBlock->description);
        std::free(pBlock);
        pBlock = pNext;
    }
}

void ReplaceDescription(ItemDataBlock* pBlock, const CString& text)
{
    if (!pBlock)
        return;
    // The copy is made before the old text is freed, so a failed allocation cannot leave the block
    // without a description.
    char* pCopy = strdup(text);
    if (!pCopy)
        return;  // the old description stays: better than none
    std::free(pBlock->description);
    pBlock->description = pCopy;
}

VZSoftController* Controller() { return VZSoftObj::GetWinApp(); }

}  // namespace

// ---- VZMediaItem

VZMediaItem::VZMediaItem(const Fields& f, Symbol* pSymbol) : VZItemRecord(f.recordID), m_f(f)
{
    m_pItemSym = pSymbol;
    // The cells are filled from the symbol directly: storing through the fields would write
    // them back into the engine, and verifying them would question the spoken name's ID 9999.
    TextCell(f.name) = pSymbol ? pSymbol->name : "";
    Int16Cell(f.id) = pSymbol ? pSymbol->ItemID : 0;
    const ItemDataBlock* pBlock = Block();
    TextCell(f.description) = pBlock && pBlock->description ? pBlock->description : "";
    if (f.confirmation)
        TextCell(f.confirmation) = pBlock && pBlock->next && pBlock->next->description ? pBlock->next->description : "";
    Int32Cell(f.connected) = 0;
    Int32Cell(f.pasteMode) = 0;
}

void VZMediaItem::InitStorage(WORD nFieldID)
{
    // 0xFFFF is handled like the in-use field itself, so the flag is taken from the symbol's
    // reference count in both cases, and is 0 without a symbol.
    if (nFieldID == m_f.inUse || nFieldID == 0xFFFF)
        m_bInUse = m_pItemSym && m_pItemSym->RefCnt > 0;
    VZItemRecord::InitStorage(nFieldID);
}

void* VZMediaItem::GetFieldStorage(WORD nFieldID)
{
    if (nFieldID == m_f.inUse) {
        PrepareField(nFieldID);
        return &m_bInUse;
    }
    return VZItemRecord::GetFieldStorage(nFieldID);
}

BOOL VZMediaItem::Add()
{
    // A record that already has a symbol is refused, because a second one would replace the only
    // pointer to the first.
    if (m_pItemSym) {
        ReportItemFault(m_f.addFailed);
        return FALSE;
    }
    // A connected item succeeds at once, with neither the engine nor the server touched; Delete
    // does the same.
    if (Int32Of(m_f.connected))
        return TRUE;
    BOOL bNameFree = FALSE, bIdFree = FALSE;
    if (!CheckWithController(bNameFree, bIdFree)) {
        if (m_f.media == 0)
            ReportItemFault(m_f.addFailed);
        return FALSE;
    }
    ItemDataBlock* pBlock = NewBlock(m_f.media, TextOf(m_f.description));
    if (pBlock && m_f.confirmation) {
        pBlock->next = NewBlock(m_f.media, TextOf(m_f.confirmation));
        // A fax item needs both blocks, so when the second fails the first is given back and the
        // whole add counts as out of memory.
        if (!pBlock->next) {
            FreeBlocks(pBlock);
            pBlock = nullptr;
        }
    }
    if (!pBlock) {
        ReportOutOfMemory();
        return FALSE;
    }
    const CString name = TextOf(m_f.name);
    const std::string symbolName(static_cast<const char*>(name), 0, std::min<std::size_t>(name.GetLength(), 255));
    const SHORT nID = Int16Of(m_f.id);
    if (qpfAddSymbol(m_pItemSym, symbolName.c_str(), qpfSymVoiceFaxItem, 1, nID, 1, 0, pBlock) != 1 || !m_pItemSym) {
        ReportItemFault(m_f.addFailed);
        // Who frees the blocks depends on how far the engine got. With a symbol they are reached
        // through its Variable by ReleaseSymbol; without one they still belong to this method.
        // Doing both would free them twice.
        if (m_pItemSym)
            ReleaseSymbol();
        else
            FreeBlocks(pBlock);
        m_pItemSym = nullptr;
        return FALSE;
    }
    // In paste mode the item is made in the engine only. Otherwise a server failure takes the new
    // symbol back, so engine and server agree.
    if (!Int32Of(m_f.pasteMode) && OnServer(TRUE, symbolName.c_str(), nID, TextOf(m_f.description)) != 0) {
        ReleaseSymbol();
        return FALSE;
    }
    return TRUE;
}

BOOL VZMediaItem::Delete()
{
    if (!m_pItemSym) {
        ReportItemFault(m_f.deleteFailed);
        return FALSE;
    }
    if (Int32Of(m_f.connected))
        return TRUE;
    // The engine's symbol goes only after the server let the item go.
    if (OnServer(FALSE, m_pItemSym->name, m_pItemSym->ItemID, TextOf(m_f.description)) != 0)
        return FALSE;
    ReleaseSymbol();
    return TRUE;
}

BOOL VZMediaItem::CheckWithController(BOOL& rNameFree, BOOL& rIdFree)
{
    VZSoftController* pApp = Controller();
    if (!pApp)
        return FALSE;
    return IsFax() ? pApp->CheckFaxItem(this, rNameFree, rIdFree) : pApp->CheckVoiceItem(this, rNameFree, rIdFree);
}

int VZMediaItem::OnServer(BOOL bAdd, const char* pszName, int nID, const char* pszDescription)
{
    VZItemServer* pServer = VZItemServer::Get();
    // With no server registered the nonzero result makes Add undo its symbol and Delete keep it.
    if (!pServer) {
        ReportItemFault(bAdd ? m_f.addFailed : m_f.deleteFailed);
        return -1;
    }
    if (bAdd)
        return IsFax() ? pServer->AddFaxItemOnServer(pszName, nID, pszDescription)
                       : pServer->AddVoiceItemOnServer(pszName, nID, pszDescription);
    return IsFax() ? pServer->DeleteFaxItemOnServer(pszName, nID, pszDescription)
                   : pServer->DeleteVoiceItemOnServer(pszName, nID, pszDescription);
}

void VZMediaItem::ReleaseSymbol()
{
    if (!m_pItemSym)
        return;
    // The blocks go first, while the symbol still leads to them, and Variable is cleared so that
    // it does not point at freed memory. The name is copied because it lies in the symbol that is
    // about to be deleted.
    FreeBlocks(static_cast<ItemDataBlock*>(m_pItemSym->Variable));
    m_pItemSym->Variable = nullptr;
    const std::string name = m_pItemSym->name;
    m_pItemSym = nullptr;
    qpfDeleteSymbol(name.c_str(), qpfSymVoiceFaxItem);
}

void VZMediaItem::ChangeReference(BOOL bAdd)
{
    if (!m_pItemSym)
        return;
    // Removing a reference at 0 leaves it at 0. From 1 it drops to 0 and the field turns to "No".
    if (bAdd)
        ++m_pItemSym->RefCnt;
    else if (m_pItemSym->RefCnt > 0)
        --m_pItemSym->RefCnt;
    m_bInUse = m_pItemSym->RefCnt >= 1;
    if (FindVirtualField(m_f.inUse))
        VZFieldValue(m_f.inUse, this).SetText(m_bInUse ? "Yes" : "No");
}

void VZMediaItem::OnFieldChanged(WORD nFieldID)
{
    // The base version is named explicitly, since the record's own StoreField override leads back
    // here and would recurse without end. It runs first because the branches below read the new
    // value from the cells. Without a symbol, storing is all that happens.
    VZSoftRec::StoreField(nFieldID);
    if (!m_pItemSym)
        return;
    if (nFieldID == m_f.name) {
        const CString& name = TextCell(m_f.name);
        if (std::strcmp(name, m_pItemSym->name) != 0) {
            char buffer[32] = {};
            // At most 31 characters are copied into the zeroed 32, so the last byte stays a
            // terminator.
            std::strncpy(buffer, name, 31);
            qpfRenameVoiceFaxItem(m_pItemSym, buffer);
        }
    } else if (nFieldID == m_f.id) {
        m_pItemSym->ItemID = Int16Cell(m_f.id);
    } else if (nFieldID == m_f.description) {
        ReplaceDescription(Block(), TextCell(m_f.description));
    } else if (m_f.confirmation && nFieldID == m_f.confirmation) {
        // The confirmation text lives in the second block of the chain; when there is none,
        // ReplaceDescription gets null and does nothing.
        ReplaceDescription(Block() ? Block()->next : nullptr, TextCell(m_f.confirmation));
    } else if (nFieldID != m_f.inUse && nFieldID != m_f.connected && nFieldID != m_f.pasteMode) {
        VZASSERT(!"field of the voice or fax item");
    }
}

// ---- VZVoiceItem

static const VZMediaItem::Fields* VoiceFields();
static const VZMediaItem::Fields* FaxFields();

VZVoiceItem::VZVoiceItem(Symbol* pSymbol) : VZMediaItem(*VoiceFields(), pSymbol) {}

// ---- VZFaxItem

VZFaxItem::VZFaxItem(Symbol* pSymbol) : VZMediaItem(*FaxFields(), pSymbol)
{
    // A fax item always has its confirmation block.
    ItemDataBlock* pBlock = Block();
    // The base constructor has already read an empty confirmation in this case, so the empty block
    // matches the cell. Later edits of the confirmation then have a block to go to.
    if (pBlock && !pBlock->next)
        pBlock->next = NewBlock(3, "");
}

// The table is a function-local static because m_f is only a reference to it, so it must outlive
// the records. It is set up at the first call.
static const VZMediaItem::Fields* VoiceFields()
{
    static const VZMediaItem::Fields f{VZVoiceItem::kRecordID, VZVoiceItem::kName, VZVoiceItem::kID,
                                       VZVoiceItem::kDescription, 0, VZVoiceItem::kInUse, VZVoiceItem::kConnected,
                                       VZVoiceItem::kPasteMode, 8028, 8029, 0};
    return &f;
}

static const VZMediaItem::Fields* FaxFields()
{
    static const VZMediaItem::Fields f{VZFaxItem::kRecordID, VZFaxItem::kName, VZFaxItem::kID,
                                       VZFaxItem::kDescription, VZFaxItem::kConfirmation, VZFaxItem::kInUse,
                                       VZFaxItem::kConnected, VZFaxItem::kPasteMode, 8030, 8031, 3};
    return &f;
}
