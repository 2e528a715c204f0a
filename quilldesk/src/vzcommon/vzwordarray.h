// Ordered array of unsigned 16-bit values.
#pragma once

#include "vzcommon/vzobject.h"

#include <cstdint>
#include <vector>

// Holds the values in one vector whose size is the array's size, so no separate count must be kept
// in step; indexes and counts are passed as signed int.
class VZWordArray : public VZObject {
public:
    VZWordArray();

    int GetSize() const { return static_cast<int>(m_array.size()); }
    std::uint16_t GetAt(int nIndex) const;
    void SetAt(int nIndex, std::uint16_t w);
    void Add(std::uint16_t w);
    void InsertAt(int nIndex, std::uint16_t w);
    void InsertAt(int nIndex, std::uint16_t w, int nCount);
    void RemoveAt(int nIndex, int nCount = 1);
    void RemoveAll() { m_array.clear(); }

private:
    std::vector<std::uint16_t> m_array;
};
