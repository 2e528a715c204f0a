/*
 * Keeps changes to a list of soft records apart from the list until they are committed. A
 * VZRecArray lies over a parent array or an object list: its map holds edited copies under keys
 * below ParentCount and added records under keys from there up, while m_pRemoved holds the hidden
 * parent positions in ascending order. Visible positions pass through ParentPosition before either
 * is used. Assign folds a child's changes into its parent, and Commit, called on an unchanged
 * child, then writes the parent's changes to the object list and the engine. VZSortRecArray adds
 * an index on top, and the VZSoftRecSet searches read through these arrays.
 */
#include "vzsdo/recarray.h"

#include "vzsdo/fieldvalue.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/softrec.h"
#include "vzsdo/value.h"

#include "vzsdo/sdostrings.h"
#include "vzcommon/vzfault.h"

#include <cstring>

namespace {

// Only records linked to the engine can make and delete their symbols. Any other record in
// that place is a programming error: it is reported and left as it is, never used as one.
VZSoftRecDataLink* EngineLinked(VZObject* pOb)
{
    if (auto* pLinked = dynamic_cast<VZSoftRecDataLink*>(pOb))
        return pLinked;
    const VZArgList message(IDS_SDO_MSG_AUTOMATIC,
                            "Internal error: a record of the list is not linked to the program engine; "
                            "the list keeps it as it was.");
    GetFaultHandler()->Report(0, VZSEV_STOP, VZBTN_OK, 0, &message, nullptr, 0, __FILE__, __LINE__);
    return nullptr;
}

} // namespace

// Frees the bookkeeping only; the records that the map points to are not deleted with it.
VZRecArrayBase::~VZRecArrayBase()
{
    delete m_pMap;
    delete m_pRemoved;
}

VZRecArray::VZRecArray() = default;

VZRecArray::VZRecArray(VZRecArray* pParent)
{
    m_pParent = pParent;
}

VZRecArray::VZRecArray(VZObArray* pObArray)
{
    m_pObArray = pObArray;
}

VZRecArray::~VZRecArray()
{
    // m_Own lists the records that Assign made for this array. A record handed to Add from outside
    // is not entered there, so its deletion is not done here.
    for (VZSoftRec* pRec : m_Own)
        delete pRec;
}

// For a child this is the parent's visible size, with the parent's own additions and removals
// counted in. The child's keys are therefore visible positions of the parent.
int VZRecArray::ParentCount() const
{
    if (m_pParent)
        return m_pParent->GetSize();
    return m_pObArray ? m_pObArray->GetSize() : 0;
}

int VZRecArray::GetSize() const
{
    // Edits replace a record in place and leave the size alone: 5 parent records, 2 added and 1
    // removed give 6.
    return ParentCount() + m_nAdded - m_nRemoved;
}

int VZRecArray::ParentPosition(int nPos) const
{
    int k = 0;
    if (m_pRemoved) {
        // Each removed position at or below the running result pushes it up by one, which works
        // only while the list is ascending. With 1 and 3 removed, visible 1 becomes 2 and visible
        // 2 becomes 4.
        for (int i = 0; i < m_pRemoved->GetSize() && m_pRemoved->GetAt(i) <= nPos + k; ++i)
            ++k;
    }
    return nPos + k;
}

VZSoftRec* VZRecArray::MapLookup(int nKey) const
{
    VZObject* pOb = nullptr;
    if (m_pMap && m_pMap->Lookup(static_cast<WORD>(nKey), pOb))
        return static_cast<VZSoftRec*>(pOb);
    return nullptr;
}

VZMapWordToOb& VZRecArray::Map()
{
    if (!m_pMap)
        m_pMap = VZSDO_NEW(0, new VZMapWordToOb(10));
    return *m_pMap;
}

// Reads without making a copy, so a child can look through its parent without marking the parent's
// records as edited. Null when no record lies at that position.
VZSoftRec* VZRecArray::PeekAt(int nPos) const
{
    const int u = ParentPosition(nPos);
    if (VZSoftRec* pRec = MapLookup(u))
        return pRec;
    if (m_pParent)
        return m_pParent->PeekAt(u);
    if (m_pObArray && u < m_pObArray->GetSize())
        return static_cast<VZSoftRec*>(m_pObArray->GetAt(u));
    return nullptr;
}

VZSoftRec* VZRecArray::GetAt(int nPos)
{
    VZASSERT(nPos >= 0 && nPos < GetSize());
    const int u = ParentPosition(nPos);
    // Added records are always in the map, so past this point the position belongs to the parent.
    // A record copied earlier is returned again, with the changes made to it.
    if (VZSoftRec* pRec = MapLookup(u))
        return pRec;
    VZSoftRec* pParentSRec = nullptr;
    if (m_pParent)
        pParentSRec = m_pParent->PeekAt(u);
    else if (m_pObArray && u < m_pObArray->GetSize())
        pParentSRec = static_cast<VZSoftRec*>(m_pObArray->GetAt(u));
    VZASSERT(pParentSRec!=0);
    // Every record read here counts as edited from now on, changed or not.
    VZSoftRec* pCopy = VZSoftRec::CreateByID(pParentSRec->GetID(), FALSE);
    pCopy->CopyFrom(*pParentSRec);
    Map().SetAt(static_cast<WORD>(u), pCopy);
    ++m_nEdited;
    return pCopy;
}

int VZRecArray::Add(VZSoftRec* pRec)
{
    VZASSERT(pRec != nullptr);
    // The key follows the parent records and earlier additions. Removed positions all lie below
    // it, so the visible position is the key less their number: with 5 parent records and 1
    // removed, the first addition gets key 5 and visible position 4.
    const int u = ParentCount() + m_nAdded;
    Map().SetAt(static_cast<WORD>(u), pRec);
    ++m_nAdded;
    return u - m_nRemoved;
}

// Keeps the list ascending and free of duplicates, as ParentPosition and the backward removal
// loops rely on.
void VZRecArray::InsertRemoved(int nParentPos)
{
    if (!m_pRemoved)
        m_pRemoved = VZSDO_NEW(0, new VZWordArray);
    int i = 0;
    while (i < m_pRemoved->GetSize() && m_pRemoved->GetAt(i) < nParentPos)
        ++i;
    VZASSERT(i == m_pRemoved->GetSize() || m_pRemoved->GetAt(i) != nParentPos);
    m_pRemoved->InsertAt(i, static_cast<WORD>(nParentPos));
    ++m_nRemoved;
}

void VZRecArray::RemoveAt(int nPos)
{
    VZASSERT(nPos >= 0 && nPos < GetSize());
    const int u = ParentPosition(nPos);
    const int p = ParentCount();
    // Removing an addition leaves no entry in m_pRemoved, since the parent never had the record.
    // With 5 parent records and additions at 5, 6 and 7, removing key 6 drops it and moves 7 to 6.
    if (u >= p) {
        // An added record: the added records above it move down one position; the map is
        // rebuilt so it keeps its order of adding.
        VZASSERT(MapLookup(u) != nullptr);
        VZMapWordToOb* pNew = VZSDO_NEW(0, new VZMapWordToOb(10));
        VZPOSITION pos = m_pMap->GetStartPosition();
        while (pos) {
            WORD key;
            VZObject* pOb;
            m_pMap->GetNextAssoc(pos, key, pOb);
            if (key == u)
                continue;
            pNew->SetAt(key > u ? static_cast<WORD>(key - 1) : key, pOb);
        }
        delete m_pMap;
        m_pMap = pNew;
        --m_nAdded;
        return;
    }
    // An edited copy must leave the map first; otherwise Assign or Commit would still carry its
    // changes over to a record that is going away.
    if (MapLookup(u)) {
        m_pMap->RemoveKey(static_cast<WORD>(u));
        --m_nEdited;
    }
    InsertRemoved(u);
}

void VZRecArray::Assign(VZRecArray& other)
{
    if (other.m_pParent == this) {
        // Apply the child's changes: edits, then additions in the order they were made,
        // then removals from the highest position down so lower positions stay valid.
        const int p = other.ParentCount();
        if (other.m_pMap) {
            VZPOSITION pos = other.m_pMap->GetStartPosition();
            while (pos) {
                WORD key;
                VZObject* pOb;
                other.m_pMap->GetNextAssoc(pos, key, pOb);
                if (key >= p)
                    continue;
                // Must be asked before GetAt, which makes the copy if there is none. Only a copy
                // made here enters m_Own, so none is listed and deleted twice.
                const bool bHadCopy = MapLookup(ParentPosition(key)) != nullptr;
                VZSoftRec* pCopy = GetAt(key);
                if (!bHadCopy)
                    m_Own.push_back(pCopy);
                pCopy->CopyFrom(*static_cast<VZSoftRec*>(pOb));
            }
            pos = other.m_pMap->GetStartPosition();
            while (pos) {
                WORD key;
                VZObject* pOb;
                other.m_pMap->GetNextAssoc(pos, key, pOb);
                if (key >= p) {
                    VZSoftRec* pAdded = static_cast<VZSoftRec*>(pOb);
                    // The parent gets a record of its own, so the child's record stays with the
                    // child.
                    VZSoftRec* pRec = VZSoftRec::CreateByID(pAdded->GetID(), FALSE);
                    pRec->CopyFrom(*pAdded);
                    Add(pRec);
                    m_Own.push_back(pRec);
                }
            }
        }
        if (other.m_pRemoved) {
            for (int i = other.m_pRemoved->GetSize() - 1; i >= 0; --i)
                RemoveAt(other.m_pRemoved->GetAt(i));
        }
        return;
    }
    // Both arrays already share the same list, so there is nothing to transfer as long as neither
    // holds changes.
    if (m_pObArray == other.m_pObArray) {
        VZASSERT(!HasChanges());
        VZASSERT(!other.HasChanges());
        return;
    }
    VZASSERT(m_pObArray == nullptr);
    VZASSERT(m_pParent == nullptr);
    VZASSERT(!HasChanges());
    VZASSERT(!other.HasChanges());
    // An empty array without a parent or list takes over the other's list pointer; the records
    // themselves are shared, not copied.
    m_pObArray = other.m_pObArray;
}

// Works on the parent's changes, so this array must be an unchanged child and its changes must
// have been passed up by Assign beforehand.
void VZRecArray::Commit()
{
    VZASSERT(m_nAdded==0);
    VZASSERT(m_nRemoved==0);
    VZASSERT(m_nEdited==0);
    VZRecArray* pRAB = m_pParent;
    VZASSERT(pRAB != nullptr);
    VZASSERT(pRAB->m_pObArray!=0);
    VZObArray& list = *pRAB->m_pObArray;
    // Taken before anything is appended to the list, so it keeps separating edited keys from added
    // ones throughout.
    const int p = pRAB->ParentCount();

    if (pRAB->m_pMap) {
        VZPOSITION pos = pRAB->m_pMap->GetStartPosition();
        while (pos) {
            WORD key;
            VZObject* pOb;
            pRAB->m_pMap->GetNextAssoc(pos, key, pOb);
            if (key >= p)
                continue;
            // The listed record itself is updated, so pointers to it held elsewhere stay valid.
            VZSoftRec* pTarget = static_cast<VZSoftRec*>(list.GetAt(key));
            pTarget->CopyFrom(*static_cast<VZSoftRec*>(pOb));
            pTarget->Commit();  // the record reports its own verification
        }
        pos = pRAB->m_pMap->GetStartPosition();
        while (pos) {
            WORD key;
            VZObject* pOb;
            pRAB->m_pMap->GetNextAssoc(pos, key, pOb);
            if (key < p)
                continue;
            VZSoftRec* pAdded = static_cast<VZSoftRec*>(pOb);
            VZSoftRec* pMade = VZSoftRec::CreateByID(pAdded->GetID(), TRUE);
            VZSoftRecDataLink* pTyped = EngineLinked(pMade);
            if (!pTyped) {
                delete pMade;
                continue;
            }
            pTyped->CopyFrom(*pAdded);
            // The list takes the record only when its symbol was created; otherwise the record is
            // deleted and the list does not change.
            if (pTyped->CreateSymbol() == 1)
                list.Add(pTyped);
            else
                delete pTyped;
        }
    }
    if (pRAB->m_pRemoved) {
        // Additions were appended behind the old records, so the removed positions still fit.
        // Going from the highest down keeps the lower ones right as entries disappear.
        for (int i = pRAB->m_pRemoved->GetSize() - 1; i >= 0; --i) {
            const int u = pRAB->m_pRemoved->GetAt(i);
            VZSoftRecDataLink* pRec = EngineLinked(list.GetAt(u));
            // A record whose symbol could not be deleted stays in the list.
            if (pRec && pRec->DeleteSymbol() == 1) {
                list.RemoveAt(u);
                delete pRec;
            }
        }
    }
}

// ---- VZSortRecArray

VZSortRecArray::~VZSortRecArray()
{
    delete m_pSortedIndex;
}

int VZSortRecArray::Unsorted(int nSortedPos) const
{
    // Without an index, before the first Sort, sorted and visible positions are the same.
    return m_pSortedIndex ? m_pSortedIndex->GetAt(nSortedPos) : nSortedPos;
}

VZSoftRec* VZSortRecArray::GetAt(int nSortedPos)
{
    return VZRecArray::GetAt(Unsorted(nSortedPos));
}

int VZSortRecArray::Add(VZSoftRec* pRec)
{
    const int nPos = VZRecArray::Add(pRec);
    // The new record goes last, whatever its value, until the next Sort. Its sorted and visible
    // positions are then equal, so the returned number serves as either.
    if (m_pSortedIndex)
        m_pSortedIndex->Add(static_cast<WORD>(nPos));
    return nPos;
}

void VZSortRecArray::RemoveAt(int nSortedPos)
{
    // Has to be read before the index changes, because the loop below compares against the visible
    // position.
    const int nPos = Unsorted(nSortedPos);
    VZRecArray::RemoveAt(nPos);
    if (!m_pSortedIndex)
        return;
    // The records after the removed one move down a visible position.
    m_pSortedIndex->RemoveAt(nSortedPos);
    // With index 1, 2, 0, removing sorted position 0 takes out visible 1 and leaves 2, 0, which
    // becomes 1, 0.
    for (int i = 0; i < m_pSortedIndex->GetSize(); ++i)
        if (m_pSortedIndex->GetAt(i) > nPos)
            m_pSortedIndex->SetAt(i, static_cast<WORD>(m_pSortedIndex->GetAt(i) - 1));
}

void VZSortRecArray::SwapEntries(int nPos1, int nPos2)
{
    VZASSERT(m_pSortedIndex!=0);
    const WORD w = m_pSortedIndex->GetAt(nPos1);
    m_pSortedIndex->SetAt(nPos1, m_pSortedIndex->GetAt(nPos2));
    m_pSortedIndex->SetAt(nPos2, w);
}

// A selection sort over the index; the records stay where they are. Values 3, 1, 2 turn the index
// 0, 1, 2 into 1, 0, 2 and then 1, 2, 0. A later call starts from the order already reached.
// Comparing goes through GetAt, so with two or more records each one becomes an edited copy.
void VZSortRecArray::Sort(WORD nFieldID, BOOL bAscending)
{
    const int n = GetSize();
    if (!m_pSortedIndex) {
        m_pSortedIndex = VZSDO_NEW(0, new VZWordArray);
        for (int i = 0; i < n; ++i)
            m_pSortedIndex->Add(static_cast<WORD>(i));
    }
    for (int i = 0; i + 1 < n; ++i) {
        int b = i;
        for (int j = i + 1; j < n; ++j) {
            const VZFieldValue vj(nFieldID, GetAt(j));
            const VZFieldValue vb(nFieldID, GetAt(b));
            const BOOL bLess = vj.IsLess(vb);
            // Descending takes every value that is not less, so among equals the last wins.
            if (bAscending ? bLess : !bLess)
                b = j;
        }
        if (b != i)
            SwapEntries(i, b);
    }
}

// ---- Searches of the record-set value. Each reads the records through GetAt, so every
// record visited becomes a copy of the array.

int VZSoftRecSet::FindByValueSorted(WORD nFieldID, const VZFieldValue& value, VZSortRecArray& array)
{
    // The result is a sorted position, which fits this array's own GetAt and RemoveAt.
    for (int i = 0; i < array.GetSize(); ++i)
        if (VZFieldValue(nFieldID, array.GetAt(i)).IsEqual(value))
            return i;
    return -1;
}

int VZSoftRecSet::FindByValue(WORD nFieldID, const VZFieldValue& value, VZRecArray& array)
{
    for (int i = 0; i < array.GetSize(); ++i)
        if (VZFieldValue(nFieldID, array.GetAt(i)).IsEqual(value))
            return i;
    return -1;
}

int VZSoftRecSet::FindByInt32(WORD nFieldID, LONG nValue, VZRecArray& array)
{
    for (int i = 0; i < array.GetSize(); ++i)
        if (VZFieldValue(nFieldID, array.GetAt(i)).AsInt32() == nValue)
            return i;
    return -1;
}

int VZSoftRecSet::FindByText(WORD nFieldID, const char* pszText, VZRecArray& array)
{
    for (int i = 0; i < array.GetSize(); ++i)
        if (std::strcmp(VZFieldValue(nFieldID, array.GetAt(i)).AsText(), pszText ? pszText : "") == 0)
            return i;
    return -1;
}

int VZSoftRecSet::FindByStringID(WORD nFieldID, UINT nStringID, VZRecArray& array)
{
    // The type test below needs a first record, so an empty array has to leave here.
    if (array.GetSize() == 0)
        return -1;
    if (array.GetAt(0)->GetNativeType(nFieldID) != VZSOFTTYPE_TEXT) {
        VZASSERT(!"FindByStringID on a field that is not a text");
        return -1;
    }
    CString text;
    text.LoadString(nStringID);
    return FindByText(nFieldID, text, array);
}
