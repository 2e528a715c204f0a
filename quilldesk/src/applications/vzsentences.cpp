/*
 * Turns the engine's voice symbols into nested read-only records. A user function picks the
 * symbols that carry its name before the '$', each of these becomes a sentence, and a sentence
 * walks its symbol's chain of item blocks to make one segment per block. Plain text fields are
 * filled in the constructors, while the child arrays are built on first request through
 * InitStorage and Load. A parent owns its child records and deletes them, but only points to the
 * engine's symbols and blocks.
 */
#include "applications/vzsentences.h"

#include "vzsdo/fieldvalue.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kSegmentTypeTexts = 60000;
constexpr UINT kScopeTexts = 60100;

CString StringTableText(UINT nID)
{
    CString text;
    text.LoadString(nID);  // an id without a text leaves it empty
    return text;
}

// A segment's file part: a 16-bit flag, then the literal text (flag 0) or the handle of a
// program variable.
CString FileOf(const void* pFilePart)
{
    if (!pFilePart)
        return "";
    const auto* p = static_cast<const unsigned char*>(pFilePart);
    // Both reads go through memcpy because the part is a packed run of bytes: the handle starts at
    // offset 2, where a pointer need not be aligned.
    std::int16_t flag;
    std::memcpy(&flag, p, sizeof flag);
    if (flag == 0)
        return reinterpret_cast<const char*>(p + 2);
    qpfHandleType* variable;
    std::memcpy(&variable, p + 2, sizeof variable);
    const qpfVariableInfo* info = qpfGetVariableInfo(variable);
    return info && info->name ? info->name : "";
}

void DeleteAll(VZObArray* pArray)
{
    if (!pArray)
        return;
    for (int i = 0; i < pArray->GetSize(); ++i)
        delete pArray->GetAt(i);
    delete pArray;
}

// The engine's symbols of kind 35, in its order.
std::vector<Symbol*> VoiceSymbols()
{
    // The count sizes the buffer before the engine fills it; zero or less gives an empty vector.
    // Slots start as null, so one left unfilled is skipped by CollectSentences.
    const int n = qpfGetTreeSize(qpfSymVoiceFaxItem);
    std::vector<Symbol*> symbols(static_cast<std::size_t>(n > 0 ? n : 0), nullptr);
    if (n > 0) {
        const int got = qpfGetATypeOfSymbols(symbols.data(), qpfSymVoiceFaxItem);
        VZASSERT(got == n);  // (NumSents==tmpNumSents)
    }
    return symbols;
}

}  // namespace

BOOL VZReadOnlyRecord::CreateSymbol()
{
    VZASSERT(!"read-only record: no symbol is created through it");
    return FALSE;
}

BOOL VZReadOnlyRecord::DeleteSymbol()
{
    VZASSERT(!"read-only record: no symbol is deleted through it");
    return FALSE;
}

// ---- VZSegment

VZSegment::VZSegment(const ItemDataBlock* pSegment) : VZReadOnlyRecord(kRecordID), m_pSegment(pSegment)
{
    if (!pSegment)
        return;
    VZFieldValue(kType, this).SetText(StringTableText(kSegmentTypeTexts + static_cast<UINT>(pSegment->segmentType)));
    VZFieldValue(kFile, this).SetText(FileOf(pSegment->filePart));
    VZFieldValue(kDescription, this).SetText(pSegment->description ? pSegment->description : "");
    Commit();
}

// ---- VZSentence

VZSentence::VZSentence(Symbol* pSentSym) : VZReadOnlyRecord(kRecordID), m_pSentSym(pSentSym)
{
    if (!pSentSym)
        return;
    // Only the first '$' splits the name: Billing$Welcome shows as Welcome, A$B$C as B$C, and a
    // name without '$' is shown whole.
    const char* dollar = std::strchr(pSentSym->name, '$');
    VZFieldValue(kName, this).SetText(dollar ? dollar + 1 : pSentSym->name);
    VZFieldValue(kScope, this).SetText(StringTableText(kScopeTexts + static_cast<UINT>(pSentSym->ItemID)));
    Commit();
}

VZSentence::~VZSentence() { DeleteAll(m_pSegments); }

// The segments are read when their field is first wanted.
void VZSentence::InitStorage(WORD nFieldID)
{
    VZReadOnlyRecord::InitStorage(nFieldID);
    if (nFieldID == kSegments || nFieldID == 0xFFFF)
        Load();
}

void* VZSentence::GetFieldStorage(WORD nFieldID)
{
    if (nFieldID == kSegments) {
        // Preparing comes first, since m_pSegments is null until Load has run.
        PrepareField(nFieldID);
        return m_pSegments;
    }
    return VZReadOnlyRecord::GetFieldStorage(nFieldID);
}

void VZSentence::Load()
{
    // A non-null array marks the segments as read, even when it is empty, so blocks added later do
    // not show in this record.
    if (m_pSegments)
        return;
    m_pSegments = new VZObArray;
    // The blocks are reached through the symbol only now, so the symbol must still exist at this
    // point, not just during construction. Without a symbol the array stays empty.
    for (auto* pBlock = m_pSentSym ? static_cast<const ItemDataBlock*>(m_pSentSym->Variable) : nullptr; pBlock;
         pBlock = pBlock->next)
        m_pSegments->Add(new VZSegment(pBlock));
}

// ---- VZUserFunc

VZUserFunc::VZUserFunc(const VZFunctionRecord* pFuncSym) : VZReadOnlyRecord(kRecordID), m_pFuncSym(pFuncSym)
{
    if (!pFuncSym)
        return;
    VZFieldValue(kName, this).SetText(pFuncSym->pszName ? pFuncSym->pszName : "");
    Commit();
}

VZUserFunc::~VZUserFunc() { DeleteAll(m_pSentences); }

void VZUserFunc::InitStorage(WORD nFieldID)
{
    VZReadOnlyRecord::InitStorage(nFieldID);
    if (nFieldID == kSentences || nFieldID == 0xFFFF)
        Load();
}

void* VZUserFunc::GetFieldStorage(WORD nFieldID)
{
    if (nFieldID == kSentences) {
        PrepareField(nFieldID);
        return m_pSentences;
    }
    return VZReadOnlyRecord::GetFieldStorage(nFieldID);
}

void VZUserFunc::Load()
{
    if (m_pSentences)
        return;
    std::vector<Symbol*> symbols = VoiceSymbols();
    m_pSentences = new VZObArray;
    CollectSentences(symbols.data(), static_cast<int>(symbols.size()));
}

// m_pSentences must exist already; Load creates it just before the call.
void VZUserFunc::CollectSentences(Symbol** ppSymbols, int nCount)
{
    const std::string function = m_pFuncSym && m_pFuncSym->pszName ? m_pFuncSym->pszName : "";
    for (int i = 0; i < nCount; ++i) {
        Symbol* pSentSym = ppSymbols[i];
        if (!pSentSym)
            continue;  // (pSentSym!=0)
        const char* dollar = std::strchr(pSentSym->name, '$');
        // A name without '$' belongs to Main: for the function Main, both Welcome and Main$Welcome
        // match, while Billing$Welcome does not. The comparison is exact, including case.
        const std::string owner = dollar ? std::string(pSentSym->name, static_cast<std::size_t>(dollar - pSentSym->name)) : "Main";
        if (owner == function)
            m_pSentences->Add(new VZSentence(pSentSym));
    }
}
