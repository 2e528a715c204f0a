/*
 * Gives soft fields access to the symbols in a block's engine data. The first use builds tables
 * that tie field ids to symbol names and offsets; reads then go through GetFieldStorage to the
 * engine's cell, and writes through StoreField, with text taking its own path into newly requested
 * memory. Edit surrounds the property sheet with a release and a renewed add of the block's item
 * and list references, so counts follow the stored values. UpdateFinishedState first marks
 * vanished lists or languages, then lets the type, verification and output checks decide the
 * finished flag.
 */
#include "vzsdo/softrecpbv.h"

#include "vzsdo/condstatement.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softobjdef.h"
#include "vzsdo/virtualfield.h"
#include "model/engine.h"
#include "model/uiprog.h"

#include <cstring>

namespace {

const WORD kThruDialRecord = 23003;
const WORD kFaxSelectRecord = 23004;
const WORD kLanguageSelectRecord = 23005;
const WORD kThruDialResPermField = 28026;
const WORD kLanguageField = 28121;

// The value a block keeps for a list or language that the server no longer has.
const LONG kVanished = -2;
// A language field holding this value uses the system's language.
const LONG kSystemLanguage = -1;

// Message naming a field whose text is longer than its symbol holds.
const int IDS_PBV_TEXT_TOO_LONG = 8150;

// Both ends count: 1 and 3000 are ids, while 0, negative values and 3001 are passed over by the
// reference and clipboard walks.
BOOL IsItemID(SHORT nValue) { return nValue >= 1 && nValue <= 3000; }

// Read while a text symbol has no memory yet.
char g_szNoText[1] = "";

} // namespace

VZSoftRecPBV::SheetRunner VZSoftRecPBV::s_pSheetRunner = nullptr;

void VZSoftRecPBV::SetSheetRunner(SheetRunner pRunner) { s_pSheetRunner = pRunner; }

// The engine is not asked for anything here. By the time InitStorage runs, a derived class's
// GetSymbolOffsetByName is in place, which a call from this constructor would not reach.
VZSoftRecPBV::VZSoftRecPBV(WORD nRecordID, PowerBlock* pBlock, qpfHandleType* hBlock, int nBlockType)
    : VZSoftRec(nRecordID), m_pBlock(pBlock), m_hBlock(hBlock), m_nBlockType(nBlockType)
{
}

VZSoftRecPBV::~VZSoftRecPBV()
{
    // Views of the output list point into it: they go first.
    DiscardChanges();
    if (m_pOutputs) {
        for (int i = 0; i < m_pOutputs->GetSize(); ++i)
            delete m_pOutputs->GetAt(i);
        delete m_pOutputs;
    }
}

// The field id is ignored: the first call builds the tables for the whole definition and later
// calls return at once.
void VZSoftRecPBV::InitStorage(WORD)
{
    if (m_bStorageBuilt)
        return;
    m_bStorageBuilt = TRUE;
    VZSection* pData = m_pSoftRecDef->GetData();
    BOOL bHasOutputs = FALSE;
    for (int i = 0; i < pData->GetNbStatements(VZ_BODY_LIST); ++i) {
        VZStatement* pField = pData->GetStatement(VZ_BODY_LIST, i);
        const WORD nFieldID = pField->GetParam(0);
        bHasOutputs |= nFieldID == kOutputsField;
        // A field without this style gets no entry in m_Symbols, so FindSymbol answers null for
        // it. With the style, its optional parameter is the string resource holding the symbol's
        // name.
        if (!pField->HasStyle(0x010))
            continue;
        Symbol symbol{nFieldID, 0, CString()};
        symbol.name.LoadString(pField->GetOptionalByStyle(0x010));
        VZASSERT(!symbol.name.IsEmpty());
        symbol.nOffset = GetSymbolOffsetByName(symbol.name);
        VZASSERT(symbol.nOffset >= 0);
        // The engine's symbol type, not the field id, decides which fields take part in reference
        // counting: 35 for voice or fax items, 21 for restriction and permission lists.
        switch (qpfSDOGetSymbolType(m_nBlockType, symbol.name)) {
        case 35: m_pVoiceFaxSoftID.push_back(nFieldID); break;
        case 21: m_pResPermSoftID.push_back(nFieldID); break;
        default: break;
        }
        m_Symbols.push_back(symbol);
    }
    if (!bHasOutputs)
        return;
    m_pOutputs = VZSDO_NEW(0, new VZObArray);
    // No count is asked for; the first output without a name ends the list. A block with 3 outputs
    // thus creates 4 records and deletes the last one, which was never added.
    for (int n = 0;; ++n) {
        VZSoftRec* pOutput = VZSoftRec::CreateByID(kOutputRecord, FALSE);
        if (!GetOutputData(n, *pOutput)) {
            delete pOutput;
            break;
        }
        pOutput->Commit();
        m_pOutputs->Add(pOutput);
    }
}

std::int16_t VZSoftRecPBV::GetSymbolOffsetByName(const char* pszSymbol)
{
    return qpfSDOGetSymbolOffset(m_nBlockType, pszSymbol);
}

// The answer points into m_Symbols and stays good once InitStorage has run, since only that method
// adds entries.
const VZSoftRecPBV::Symbol* VZSoftRecPBV::FindSymbol(WORD nFieldID) const
{
    for (const Symbol& s : m_Symbols)
        if (s.nFieldID == nFieldID)
            return &s;
    return nullptr;
}

// Does not build the tables itself: before InitStorage no field is found, and an unknown field
// answers -1.
std::int16_t VZSoftRecPBV::GetSymbolOffset(WORD nFieldID) const
{
    const Symbol* pSymbol = FindSymbol(nFieldID);
    VZASSERT(pSymbol != nullptr);
    return pSymbol ? pSymbol->nOffset : -1;
}

// The outputs field answers the array itself, which stays null if the definition does not list
// that field. The notes field answers the buffer of m_Notes, which the next read of the notes
// assigns anew, so the pointer must not be kept.
void* VZSoftRecPBV::GetFieldStorage(WORD nFieldID)
{
    InitStorage(nFieldID);
    if (nFieldID == kOutputsField)
        return m_pOutputs;
    if (nFieldID == kNotesField) {
        m_Notes = m_pBlock ? m_pBlock->description.c_str() : "";
        return const_cast<char*>(static_cast<const char*>(m_Notes));
    }
    const Symbol* pSymbol = FindSymbol(nFieldID);
    VZASSERT(pSymbol != nullptr);
    // Asked for on each access and not cached, because the engine replaces a text symbol's memory
    // when AllocateFieldMem is called.
    void* pCell = qpfSDOGetSymbolPtr(m_nBlockType, pSymbol->name, m_hBlock, pSymbol->nOffset);
    if (!pCell && GetMemRepresentation(nFieldID) == VZ_FLDS_MEMCHAR)
        return g_szNoText;  // a text symbol without memory reads as the empty text
    VZASSERT(pCell != nullptr);
    return pCell;
}

// Needs the tables already built; StoreField sees to that before it reaches StoreText.
char* VZSoftRecPBV::AllocateFieldMem(WORD nFieldID)
{
    const Symbol* pSymbol = FindSymbol(nFieldID);
    VZASSERT(pSymbol != nullptr);
    return qpfSDOAllocateMem(m_nBlockType, pSymbol->name, m_hBlock, pSymbol->nOffset);
}

int VZSoftRecPBV::GetTextCapacity(WORD nFieldID)
{
    InitStorage(nFieldID);
    const Symbol* pSymbol = FindSymbol(nFieldID);
    if (!pSymbol || GetMemRepresentation(nFieldID) != VZ_FLDS_MEMCHAR)
        return 0;
    const int nSize = qpfSDOGetSymbolSize(m_nBlockType, pSymbol->name);
    // One byte is kept for the terminator: a symbol of 33 bytes holds 32 characters. Commit takes
    // 0 to mean that there is no length to check.
    return nSize > 0 ? nSize - 1 : 0;
}

void VZSoftRecPBV::StoreText(WORD nFieldID, const CString& text)
{
    char* pMem = AllocateFieldMem(nFieldID);
    VZASSERT(pMem != nullptr);
    if (!pMem)
        return;
    // The engine chose the memory's size: the text never runs past it.
    const int nLength = text.GetLength() < GetTextCapacity(nFieldID) ? text.GetLength() : GetTextCapacity(nFieldID);
    // With a capacity of 32, a text of 40 characters is cut to 32 bytes and the terminator lands
    // at index 32, the last byte of the symbol.
    std::memcpy(pMem, static_cast<const char*>(text), static_cast<size_t>(nLength));
    pMem[nLength] = '\0';
}

void VZSoftRecPBV::StoreField(WORD nFieldID)
{
    const VZFieldValue value(nFieldID, this);
    // The notes have no symbol; they live in the block's description and must be handled before
    // any symbol lookup.
    if (nFieldID == kNotesField) {
        if (m_pBlock)
            m_pBlock->SetDescription(value.AsText());
        return;
    }
    InitStorage(nFieldID);
    const WORD wMemRep = GetMemRepresentation(nFieldID);
    // Text does not go through GetFieldStorage, which may answer the shared one-byte empty text
    // that must stay empty.
    if (wMemRep == VZ_FLDS_MEMCHAR) {
        StoreText(nFieldID, value.AsText());
        return;
    }
    void* pCell = GetFieldStorage(nFieldID);
    switch (wMemRep) {
    case VZ_FLDS_MEMINT32:
    case VZ_FLDS_MEMBOOL: *static_cast<LONG*>(pCell) = value.AsInt32(); break;
    case VZ_FLDS_MEMINT16: *static_cast<SHORT*>(pCell) = value.AsInt16(); break;
    case VZ_FLDS_MEMSTRING: *static_cast<CString*>(pCell) = value.AsText(); break;
    default: VZASSERT(!"StoreField of a PowerBlock field with this memory representation");
    }
}

// Checks lengths before the base commit, so that StoreText does not silently cut what the user
// typed. The first text that is too long stops the commit, and the base commit is not reached.
BOOL VZSoftRecPBV::Commit()
{
    if (m_bModified && m_pVirtualFields) {
        VZPOSITION pos = m_pVirtualFields->GetStartPosition();
        while (pos) {
            WORD nFieldID;
            VZObject* pOb;
            m_pVirtualFields->GetNextAssoc(pos, nFieldID, pOb);
            auto* pField = static_cast<VZVirtualField*>(pOb);
            const int nCapacity = GetTextCapacity(nFieldID);
            // Capacity 0 passes over fields that are not text symbols; unchanged texts are not
            // measured either.
            if (!nCapacity || !pField->IsModified())
                continue;
            // A text that fills the symbol exactly is accepted: with capacity 32, 32 characters
            // pass and 33 are refused.
            if (VZFieldValue(nFieldID, this).AsText().GetLength() > nCapacity) {
                CString name, limit;
                // The field id is also the id of the string resource that names the field.
                name.LoadString(nFieldID);
                limit.Format("%d", nCapacity);
                ReportInput(VZArgList(IDS_PBV_TEXT_TOO_LONG, name, limit));
                return FALSE;
            }
        }
    }
    return VZSoftRec::Commit();
}

// Both callers first make sure that the engine has a name for this output, so the index is within
// the engine's list. Outputs beyond the info record's count fall back to the engine's name.
const char* VZSoftRecPBV::OutputInfoName(int nOutput) const
{
    // The model's info record names the outputs as the engine numbers them.
    if (m_pBlock && nOutput < InfoOutputCount(m_pBlock->info))
        return OutputName(InfoOutput(m_pBlock->info, nOutput));
    return qpfSDOGetOutputDataName(m_nBlockType, nOutput, m_hBlock);
}

BOOL VZSoftRecPBV::GetOutputData(int nOutput, VZSoftRec& rOutput)
{
    const char* pszName = qpfSDOGetOutputDataName(m_nBlockType, nOutput, m_hBlock);
    if (!pszName)
        return FALSE;
    const char* pszConnection = qpfSDOGetOutputDataConnection(m_nBlockType, nOutput, m_hBlock);
    VZASSERT(pszConnection != nullptr);
    const char* pszInfoName = OutputInfoName(nOutput);
    // Visible needs a block, the engine's applicable flag and the block's own shown setting; a
    // record without a block reports its outputs as not visible.
    const BOOL bVisible = m_pBlock && (qpfSDOIsOutputOptionalApplicable(m_nBlockType, m_hBlock, pszInfoName) &
                                       qpfOutputApplicable) &&
                          m_pBlock->IsOutputShown(pszInfoName);
    VZFieldValue(kOutputName, &rOutput).SetText(pszName);
    VZFieldValue(kOutputConnection, &rOutput).SetText(pszConnection ? pszConnection : "");
    VZFieldValue(kOutputVisible, &rOutput).SetInt16(bVisible ? 1 : 0);
    return TRUE;
}

int VZSoftRecPBV::Edit()
{
    InitStorage(0xFFFF);
    if (GetID() == kThruDialRecord)
        GetWinApp()->ReleaseServerRec();  // the sheet shows fresh lists
    // References are released for the values before the sheet and added for those after it. A
    // field going from item 12 to 15 releases 12 and adds 15; a cancelled sheet releases and adds
    // the same ids, leaving the counts as they were.
    ReleaseVoiceFaxItems();
    ReleaseResPerms();
    // A runner replaces the whole base Edit, including its setting of the modified flag.
    const int nResult = s_pSheetRunner ? s_pSheetRunner(*this) : VZSoftRec::Edit();
    // What the sheet committed is in the block now; what it did not must not be counted.
    DiscardChanges();
    AddVoiceFaxItems();
    AddResPerms();
    AfterEdit();
    return nResult;
}

BOOL VZSoftRecPBV::IsFaxSelect() const { return GetID() == kFaxSelectRecord; }

// Works field by field without removing duplicates: an item used in two fields is released twice
// and added twice, which keeps the counts balanced.
void VZSoftRecPBV::ForEachItem(void (VZSoftController::*pVoice)(SHORT), void (VZSoftController::*pFax)(SHORT))
{
    InitStorage(0xFFFF);
    for (WORD nFieldID : m_pVoiceFaxSoftID) {
        const SHORT nValue = VZFieldValue(nFieldID, this).AsInt16();
        if (IsItemID(nValue))
            (GetWinApp()->*(IsFaxSelect() ? pFax : pVoice))(nValue);
    }
}

// Walks the fields itself because the clipboard calls take three arguments and do not fit the
// signature ForEachItem expects.
void VZSoftRecPBV::CopyVoiceFaxItemsToClipboard()
{
    InitStorage(0xFFFF);
    for (WORD nFieldID : m_pVoiceFaxSoftID) {
        const SHORT nValue = VZFieldValue(nFieldID, this).AsInt16();
        if (!IsItemID(nValue))
            continue;
        if (IsFaxSelect())
            GetWinApp()->CopyFaxItemIdToClipboard(nValue, 0, 0);
        else
            GetWinApp()->CopyVoiceItemIdToClipboard(nValue, 0, 0);
    }
}

void VZSoftRecPBV::CopyResPermsToClipboard()
{
    InitStorage(0xFFFF);
    for (WORD nFieldID : m_pResPermSoftID) {
        const LONG nValue = VZFieldValue(nFieldID, this).AsInt32();
        // Skips 0 and the vanished mark -2. ReleaseResPerms and AddResPerms do not filter and hand
        // such values to the controller too.
        if (nValue > 0)
            GetWinApp()->CopyResPermListToClipboard(nValue, 0);
    }
}

void VZSoftRecPBV::ReleaseVoiceFaxItems()
{
    ForEachItem(&VZSoftController::ReleaseVoiceItemReference, &VZSoftController::ReleaseFaxItemReference);
}

void VZSoftRecPBV::AddVoiceFaxItems()
{
    ForEachItem(&VZSoftController::AddVoiceItemReference, &VZSoftController::AddFaxItemReference);
}

void VZSoftRecPBV::ReleaseResPerms()
{
    InitStorage(0xFFFF);
    for (WORD nFieldID : m_pResPermSoftID)
        GetWinApp()->RemoveResPermReference(VZFieldValue(nFieldID, this).AsInt32());
}

void VZSoftRecPBV::AddResPerms()
{
    InitStorage(0xFFFF);
    for (WORD nFieldID : m_pResPermSoftID)
        GetWinApp()->AddResPermReference(VZFieldValue(nFieldID, this).AsInt32());
    // Saved once, after the last list is added; ReleaseResPerms does not save, so an edit saves
    // only the new state.
    GetWinApp()->SaveResPermUsage();
}

void VZSoftRecPBV::AfterEdit()
{
    if (GetID() == kLanguageSelectRecord)
        GetWinApp()->CheckLanguageReferences();
}

// In a Fax Select record the same numbers are fax item ids, so a renumbered voice item must leave
// that record alone.
void VZSoftRecPBV::ReplaceVoiceItemID(SHORT nOldID, SHORT nNewID)
{
    if (!IsFaxSelect())
        ReplaceItemID(nOldID, nNewID);
}

void VZSoftRecPBV::ReplaceFaxItemID(SHORT nOldID, SHORT nNewID)
{
    if (IsFaxSelect())
        ReplaceItemID(nOldID, nNewID);
}

// Changes only the stored numbers; the reference counts are not touched here.
void VZSoftRecPBV::ReplaceItemID(SHORT nOldID, SHORT nNewID)
{
    InitStorage(0xFFFF);
    for (WORD nFieldID : m_pVoiceFaxSoftID) {
        VZFieldValue value(nFieldID, this);
        if (value.AsInt16() == nOldID) {
            value.SetInt16(nNewID);
            // A renumbered item is no edit that the block's checks may refuse: a block that
            // is not finished yet must not keep the old number.
            StoreField(nFieldID);
        }
    }
    // StoreField has already put the new number into the block, so the pending values are no
    // longer needed.
    DiscardChanges();
}

BOOL VZSoftRecPBV::VerificationFires()
{
    // The probe looks at the values whatever the record's modified flag says.
    const BOOL bModified = m_bModified;
    m_bModified = TRUE;
    const BOOL bPasses = Verify(TRUE);
    // Put back so that a mere check does not leave the record marked as modified.
    m_bModified = bModified;
    return !bPasses;
}

BOOL VZSoftRecPBV::AnyOutputUnconnected()
{
    for (int n = 0; qpfSDOGetOutputDataName(m_nBlockType, n, m_hBlock); ++n) {
        const int nFlags = qpfSDOIsOutputOptionalApplicable(m_nBlockType, m_hBlock, OutputInfoName(n));
        // Only an applicable output that is neither optional nor connected counts; one such output
        // is enough to keep the block unfinished.
        if ((nFlags & qpfOutputApplicable) && !(nFlags & (qpfOutputOptional | qpfOutputConnected)))
            return TRUE;
    }
    return FALSE;
}

int VZSoftRecPBV::SetFinished(int nFinished)
{
    qpfSDOSetIconFinished(m_hBlock, nFinished);
    return nFinished;
}

// Marking comes first so that verification already sees -2. After that the first failing check
// stores and answers 0, and 1 needs all three to pass.
int VZSoftRecPBV::UpdateFinishedState()
{
    InitStorage(0xFFFF);
    VZSoftController* pApp = GetWinApp();
    // A list or language the server no longer has becomes -2 in the block, once; the
    // program is then modified so that the next save keeps it.
    auto markVanished = [&](WORD nFieldID) {
        VZFieldValue(nFieldID, this).SetInt32(kVanished);
        StoreField(nFieldID);
        if (m_pBlock)
            m_pBlock->SetModified();
    };
    if (GetID() == kThruDialRecord) {
        const LONG nList = VZFieldValue(kThruDialResPermField, this).AsInt32();
        // If list 7 is gone, the block gets -2 and is set modified; on the next run -2 is excluded
        // here, so the block is not modified again. 0 is not looked up either.
        if (nList != 0 && nList != kVanished && pApp->FindResPermListIndex(nList) < 0)
            markVanished(kThruDialResPermField);
    }
    if (GetID() == kLanguageSelectRecord) {
        const LONG nLanguage = VZFieldValue(kLanguageField, this).AsInt32();
        // Unlike list 0 above, language 0 is looked up; only -1 and -2 are exempt.
        if (nLanguage != kSystemLanguage && nLanguage != kVanished && pApp->FindLanguageIndex(nLanguage) < 0)
            markVanished(kLanguageField);
    }
    if (pApp->IsBlockTypeUnsupported(m_nBlockType) == 1)
        return SetFinished(0);
    if (VerificationFires())
        return SetFinished(0);
    if (AnyOutputUnconnected())
        return SetFinished(0);
    return SetFinished(1);
}
