// Ordered array and queue of object pointers. Neither owns its elements: removing an
// element or destroying the container leaves the object alive; null entries are allowed.
#pragma once

#include "vzcommon/vzobject.h"

#include <vector>

class VZObArray : public VZObject {
public:
    VZObArray();
    ~VZObArray() override;

    int GetSize() const { return static_cast<int>(m_array.size()); }
    VZObject* GetAt(int nIndex) const;
    // Appends at the end; answers 1.
    int Add(VZObject* pOb);
    // Replaces an existing element.
    void SetAt(int nIndex, VZObject* pOb);
    // Replaces the element, first growing the array with null entries up to the index.
    void SetAtGrow(int nIndex, VZObject* pOb);
    // Inserts before nIndex (0 to GetSize); later elements move up.
    void InsertAt(int nIndex, VZObject* pOb);
    void InsertAt(int nIndex, VZObject* pOb, int nCount);
    // Removes nCount elements from nIndex without deleting them; later elements move down.
    void RemoveAt(int nIndex, int nCount = 1);
    void RemoveAll();

private:
    std::vector<VZObject*> m_array;
};

// First in, first out, over the array: the head is element 0.
class VZObQueue : public VZObArray {
public:
    VZObQueue() = default;

    void Enqueue(VZObject* pOb);
    VZObject* Dequeue();
    bool IsEmpty() const { return m_nLast < 0; }

private:
    int m_nLast = -1;  // index of the tail element
};
