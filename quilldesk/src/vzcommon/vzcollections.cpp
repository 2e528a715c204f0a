/*
 * Keeps object pointers and 16-bit words in growable arrays, and builds a queue and a word-keyed
 * map on the pointer array. The queue tracks the index of its last element itself, so elements
 * must enter and leave through Enqueue and Dequeue. The map holds each key and its object in a
 * pair that it allocates and deletes, and it finds keys by a linear scan, so lookups slow down as
 * it grows.
 */
#include "vzcommon/vzassert.h"
#include "vzcommon/vzmapwordtoob.h"
#include "vzcommon/vzobarray.h"
#include "vzcommon/vzwordarray.h"

#include <cstddef>

namespace {
// This is reserved capacity only; the arrays still start empty.
constexpr int kInitialRoom = 11;
}

VZObArray::VZObArray() { m_array.reserve(kInitialRoom); }

VZObArray::~VZObArray() = default;

VZObject* VZObArray::GetAt(int nIndex) const
{
    VZASSERT(nIndex >= 0 && nIndex < GetSize());
    return m_array[static_cast<std::size_t>(nIndex)];
}

// Returns the constant 1, not the index of the new element.
int VZObArray::Add(VZObject* pOb)
{
    m_array.push_back(pOb);
    return 1;
}

void VZObArray::SetAt(int nIndex, VZObject* pOb)
{
    VZASSERT(nIndex >= 0 && nIndex < GetSize());
    m_array[static_cast<std::size_t>(nIndex)] = pOb;
}

void VZObArray::SetAtGrow(int nIndex, VZObject* pOb)
{
    VZASSERT(nIndex >= 0);
    // With size 3 and index 5 the array grows to 6, and slots 3 and 4 hold null.
    if (nIndex >= GetSize())
        m_array.resize(static_cast<std::size_t>(nIndex) + 1, nullptr);
    m_array[static_cast<std::size_t>(nIndex)] = pOb;
}

void VZObArray::InsertAt(int nIndex, VZObject* pOb) { InsertAt(nIndex, pOb, 1); }

void VZObArray::InsertAt(int nIndex, VZObject* pOb, int nCount)
{
    VZASSERT(nIndex >= 0);
    VZASSERT(nCount > 0);
    // An index equal to the size appends; to go further, use SetAtGrow.
    VZASSERT(nIndex <= GetSize());
    m_array.insert(m_array.begin() + nIndex, static_cast<std::size_t>(nCount), pOb);
}

void VZObArray::RemoveAt(int nIndex, int nCount)
{
    VZASSERT(nIndex >= 0 && nCount >= 0);
    // The index must name an existing element even when nCount is 0. With size 5 and index 2 the
    // largest count is 3, since 2 + 3 - 1 = 4.
    VZASSERT(nIndex<GetSize());
    VZASSERT(nIndex+nCount-1<GetSize());
    m_array.erase(m_array.begin() + nIndex, m_array.begin() + nIndex + nCount);
}

void VZObArray::RemoveAll() { m_array.clear(); }

void VZObQueue::Enqueue(VZObject* pOb)
{
    // This appends only while m_nLast is the index of the last element, which is why Dequeue
    // lowers it after removing the head.
    VZObArray::InsertAt(m_nLast + 1, pOb);
    ++m_nLast;
}

VZObject* VZObQueue::Dequeue()
{
    VZASSERT(!IsEmpty());
    VZObject* head = GetAt(0);
    RemoveAt(0);
    --m_nLast;
    return head;
}

VZWordArray::VZWordArray() { m_array.reserve(kInitialRoom); }

std::uint16_t VZWordArray::GetAt(int nIndex) const
{
    VZASSERT(nIndex >= 0 && nIndex<GetSize());
    return m_array[static_cast<std::size_t>(nIndex)];
}

void VZWordArray::SetAt(int nIndex, std::uint16_t w)
{
    VZASSERT(nIndex >= 0 && nIndex<GetSize());
    m_array[static_cast<std::size_t>(nIndex)] = w;
}

void VZWordArray::Add(std::uint16_t w) { m_array.push_back(w); }

void VZWordArray::InsertAt(int nIndex, std::uint16_t w) { InsertAt(nIndex, w, 1); }

// With size 2, index 5 and count 1, slots 2 to 4 become 0 and the word lands at index 5, giving
// size 6.
void VZWordArray::InsertAt(int nIndex, std::uint16_t w, int nCount)
{
    VZASSERT(nIndex >= 0);
    VZASSERT(nCount > 0);
    // Inserting past the end grows the array with zeros up to the index.
    if (nIndex > GetSize())
        m_array.resize(static_cast<std::size_t>(nIndex), 0);
    m_array.insert(m_array.begin() + nIndex, static_cast<std::size_t>(nCount), w);
}

void VZWordArray::RemoveAt(int nIndex, int nCount)
{
    VZASSERT(nIndex >= 0 && nCount >= 0);
    VZASSERT(nIndex+nCount-1<GetSize());
    m_array.erase(m_array.begin() + nIndex, m_array.begin() + nIndex + nCount);
}

VZMapWordToOb::VZMapWordToOb(int /*nHashSize*/) {}

// The pairs must be deleted here, since the base array frees only its pointers.
VZMapWordToOb::~VZMapWordToOb() { RemoveAll(); }

VZMapWordToOb::ImplPair* VZMapWordToOb::PairAt(int nIndex) const
{
    auto* pIP = static_cast<ImplPair*>(VZObArray::GetAt(nIndex));
    VZASSERT(pIP!=0);
    return pIP;
}

int VZMapWordToOb::IndexOf(std::uint16_t key) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (PairAt(i)->key == key)
            return i;
    return -1;
}

// A missing key leaves rOb untouched, so test the result before using it.
int VZMapWordToOb::Lookup(std::uint16_t key, VZObject*& rOb) const
{
    int i = IndexOf(key);
    if (i < 0)
        return 0;
    rOb = PairAt(i)->pOb;
    return 1;
}

// Replacing the object in an existing pair keeps keys unique; the previous object is not deleted
// here.
void VZMapWordToOb::SetAt(std::uint16_t key, VZObject* pOb)
{
    int i = IndexOf(key);
    if (i >= 0)
        PairAt(i)->pOb = pOb;
    else
        VZObArray::Add(new ImplPair(key, pOb));
}

void VZMapWordToOb::RemoveKey(std::uint16_t key)
{
    int i = IndexOf(key);
    if (i < 0)
        return;
    ImplPair* pIP = PairAt(i);
    VZObArray::RemoveAt(i);
    delete pIP;
}

void VZMapWordToOb::RemoveAll()
{
    // Removing from the end spares shifting the remaining pairs each time.
    for (int i = GetSize() - 1; i >= 0; --i) {
        ImplPair* pIP = PairAt(i);
        VZObArray::RemoveAt(i);
        delete pIP;
    }
}

// Positions are indexes plus one, and 0 means the end: three pairs are visited at 1, 2 and 3,
// after which the position becomes 0.
void VZMapWordToOb::GetNextAssoc(VZPOSITION& rNextPosition, std::uint16_t& rKey, VZObject*& rOb) const
{
    VZASSERT(rNextPosition!=0);
    VZASSERT(rNextPosition <= static_cast<VZPOSITION>(GetSize()));
    const ImplPair* pIP = PairAt(static_cast<int>(rNextPosition) - 1);
    rKey = pIP->key;
    rOb = pIP->pOb;
    rNextPosition = rNextPosition < static_cast<VZPOSITION>(GetSize()) ? rNextPosition + 1 : 0;
}
