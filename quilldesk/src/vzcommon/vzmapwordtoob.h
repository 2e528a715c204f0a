// Map from a 16-bit key to an object pointer. Pairs are kept in the order their keys were
// first set and searched linearly; soft records rely on that order when they enumerate
// their fields. The map owns its pair records, never the mapped objects.
#pragma once

#include "vzcommon/vzobarray.h"

#include <cstdint>

// 1-based index of the next pair; 0 when no pair is left.
using VZPOSITION = std::uint32_t;

class VZMapWordToOb : public VZObArray {
public:
    // The size hint is accepted for the callers' sake and not used.
    explicit VZMapWordToOb(int nHashSize = 10);
    ~VZMapWordToOb() override;

    // 1 and the key's object through rOb, or 0 with rOb untouched.
    int Lookup(std::uint16_t key, VZObject*& rOb) const;
    // Replaces the object of an existing key in place, else appends a pair.
    void SetAt(std::uint16_t key, VZObject* pOb);
    void RemoveKey(std::uint16_t key);
    void RemoveAll();
    int GetCount() const { return GetSize(); }

    VZPOSITION GetStartPosition() const { return GetSize() > 0 ? 1 : 0; }
    void GetNextAssoc(VZPOSITION& rNextPosition, std::uint16_t& rKey, VZObject*& rOb) const;

private:
    struct ImplPair : VZObject {
        ImplPair(std::uint16_t k, VZObject* ob) : key(k), pOb(ob) {}
        std::uint16_t key;
        VZObject* pOb;
    };
    ImplPair* PairAt(int nIndex) const;
    int IndexOf(std::uint16_t key) const;

    // The pairs are the map's business: callers use the map operations only.
    using VZObArray::Add;
    using VZObArray::GetAt;
    using VZObArray::InsertAt;
    using VZObArray::RemoveAt;
    using VZObArray::SetAtGrow;
};
