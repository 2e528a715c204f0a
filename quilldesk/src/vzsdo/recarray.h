// Record arrays: the editable view of a list of soft records. Added, removed and edited
// records are kept apart from the parent (the real list or another record array) until
// another array takes the changes (Assign) or they are committed into the list (Commit).
#pragma once

#include "vzcommon/VZafx.h"

#include <windows.h>

#include <vector>

class VZSoftRec;
class VZRecArray;

class VZRecArrayBase {
public:
    virtual ~VZRecArrayBase();

protected:
    VZRecArrayBase() = default;

    VZMapWordToOb* m_pMap = nullptr;       // parent position -> edited copy or added record
    VZWordArray* m_pRemoved = nullptr;     // removed parent positions, ascending
    VZRecArray* m_pParent = nullptr;
    VZObArray* m_pObArray = nullptr;
    int m_nRemoved = 0;
    int m_nAdded = 0;
    int m_nEdited = 0;
};

// The array deletes no record its user can hold: neither its parent's nor the copies GetAt
// hands out and the records handed to Add. Whoever abandons those deletes them. The copies
// it makes itself while taking a child array's changes (Assign) no user ever receives: they
// are the array's and go with it.
class VZRecArray : public VZObject, public VZRecArrayBase {
public:
    VZRecArray();                               // unbound: binds to a list through Assign
    explicit VZRecArray(VZRecArray* pParent);   // over a parent record array
    explicit VZRecArray(VZObArray* pObArray);   // over a list of records
    ~VZRecArray() override;

    int GetSize() const;
    // The record at a visible position, as this array's private copy.
    VZSoftRec* GetAt(int nPos);
    int Add(VZSoftRec* pRec);
    void RemoveAt(int nPos);
    void Assign(VZRecArray& other);
    void Commit();

    BOOL HasChanges() const { return m_nAdded != 0 || m_nRemoved != 0 || m_nEdited != 0; }
    int GetNbAdded() const { return m_nAdded; }
    int GetNbRemoved() const { return m_nRemoved; }
    int GetNbEdited() const { return m_nEdited; }
    VZRecArray* GetParent() const { return m_pParent; }
    VZObArray* GetObArray() const { return m_pObArray; }
    // The current record at a visible position without making a copy: for reading only
    // (lists that a dialog shows or searches stay unedited).
    VZSoftRec* PeekAt(int nPos) const;

private:
    int ParentCount() const;
    int ParentPosition(int nPos) const;
    VZSoftRec* MapLookup(int nKey) const;
    VZMapWordToOb& Map();
    void InsertRemoved(int nParentPos);

    std::vector<VZSoftRec*> m_Own;  // the copies Assign made
};

// A record array with an index that orders its records by one field. The index is built
// by the first Sort and not kept up to date by Add or RemoveAt.
class VZSortRecArray : public VZRecArray {
public:
    VZSortRecArray() = default;
    explicit VZSortRecArray(VZRecArray* pParent) : VZRecArray(pParent) {}
    explicit VZSortRecArray(VZObArray* pObArray) : VZRecArray(pObArray) {}
    ~VZSortRecArray() override;

    void Sort(WORD nFieldID, BOOL bAscending);
    VZSoftRec* GetAt(int nSortedPos);
    // Both keep the index over the records that remain: an added record shows last until
    // the next sort.
    int Add(VZSoftRec* pRec);
    void RemoveAt(int nSortedPos);
    void SwapEntries(int nPos1, int nPos2);

private:
    int Unsorted(int nSortedPos) const;

    VZWordArray* m_pSortedIndex = nullptr;
};
