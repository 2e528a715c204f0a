// Handle on one field of a soft record: every read and write of a field goes through it.
// It holds no value; the record's virtual field for the field does.
#pragma once

#include "vzcommon/VZafx.h"

#include <windows.h>

class VZSoftRec;
class VZRecArray;

class VZFieldValue : public VZObject {
public:
    VZFieldValue() = default;
    VZFieldValue(WORD nFieldID, VZSoftRec* pSoftRec) : m_pSoftRec(pSoftRec), m_nFieldID(nFieldID) {}
    VZFieldValue(const VZFieldValue& other) : VZObject(), m_pSoftRec(other.m_pSoftRec), m_nFieldID(other.m_nFieldID) {}
    VZFieldValue& operator=(const VZFieldValue& other)
    {
        m_pSoftRec = other.m_pSoftRec;
        m_nFieldID = other.m_nFieldID;
        return *this;
    }

    WORD GetFieldID() const { return m_nFieldID; }
    void SetFieldID(WORD nFieldID) { m_nFieldID = nFieldID; }
    void SetSoftRec(VZSoftRec* pSoftRec) { m_pSoftRec = pSoftRec; }
    VZSoftRec* GetSoftRec() const { return m_pSoftRec; }

    const SHORT& AsInt16() const;
    // The truth value for a BOOL field, the 32-bit value for any other.
    const LONG& AsInt32() const;
    const CString& AsText() const;
    VZRecArray* AsRecArray() const;

    VZFieldValue SetInt32(LONG v);
    VZFieldValue SetInt16(SHORT v);
    VZFieldValue SetText(const CString& s);
    VZFieldValue SetRecArray(VZRecArray& a);
    void Assign(const VZFieldValue& src);

    BOOL IsEqual(const VZFieldValue& other) const;
    BOOL IsLess(const VZFieldValue& other) const;
    // Checks a typed date or time for this field and rewrites it in its normal form; 1 when
    // accepted. Other types accept every text unchanged.
    BOOL ParseText(CString& rText, BOOL bQuiet) const;

private:
    class VZVirtualField& Field() const;
    WORD NativeType() const;

    VZSoftRec* m_pSoftRec = nullptr;
    WORD m_nFieldID = 0;
};

// Text order of the soft records: locale-style and case-sensitive, the way the window
// system's string comparison orders words (letters by their case-blind order first, lower
// case before upper case on a tie). Negative, 0 or positive.
int VZCompareText(const char* a, const char* b);
