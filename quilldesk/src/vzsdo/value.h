// Typed values: one small class per native type, each holding one value, built from a
// storage cell or converted from a value of another type. A field's virtual field keeps one
// view per type in which it has been seen (VZVirtualField).
#pragma once

#include "vzcommon/VZafx.h"
#include "vzsdo/softtypes.h"

class VZRecArray;

class VZValue : public VZObject {
public:
    virtual WORD GetType() const { return VZSOFTTYPE_NONE; }
    virtual int GetStatus() const { return 0; }
    // Reads: references into the object, only read by their users. Unsupported reads and
    // writes are internal errors.
    virtual const LONG& AsInt32() const;
    virtual const SHORT& AsInt16() const;
    virtual const CString& AsText() const;
    virtual VZRecArray* AsRecArray() const;
    virtual void AsTime() const;
    virtual void AsMonthAndDay() const;
    virtual void AsRecordSet() const;
    // Takes the value of another value object, converting by the source's type.
    virtual void Assign(const VZValue& src);
    virtual void SetInt32(LONG v);
    virtual void SetInt16(SHORT v);
    virtual void SetText(const CString& s);
    virtual void SetRecArray(VZRecArray& a);

    // A default value of a type (no value for types without default construction is set:
    // the caller assigns one).
    static VZValue* Create(WORD nType);
    // The value of a type built from a storage cell of a memory representation.
    static VZValue* CreateFromCell(WORD nType, const void* pCell, WORD wMemRep);
};

class VZInt16 : public VZValue {
public:
    VZInt16() = default;
    VZInt16(const void* pCell, WORD wMemRep);
    WORD GetType() const override { return VZSOFTTYPE_INT16; }
    const SHORT& AsInt16() const override { return m_nValue; }
    void Assign(const VZValue& src) override;
    void SetInt32(LONG v) override;
    void SetInt16(SHORT v) override { m_nValue = v; }
    void SetText(const CString& s) override;

private:
    SHORT m_nValue = 0;
};

class VZInt32 : public VZValue {
public:
    VZInt32() = default;
    VZInt32(const void* pCell, WORD wMemRep);
    WORD GetType() const override { return VZSOFTTYPE_INT32; }
    const LONG& AsInt32() const override { return m_nValue; }
    void Assign(const VZValue& src) override;
    void SetInt32(LONG v) override { m_nValue = v; }
    void SetInt16(SHORT v) override { m_nValue = v; }
    void SetText(const CString& s) override;

private:
    LONG m_nValue = 0;
};

class VZText : public VZValue {
public:
    VZText() = default;
    VZText(const void* pCell, WORD wMemRep);
    WORD GetType() const override { return VZSOFTTYPE_TEXT; }
    const CString& AsText() const override { return m_Text; }
    void Assign(const VZValue& src) override;
    void SetInt32(LONG v) override;
    void SetInt16(SHORT v) override;
    void SetText(const CString& s) override { m_Text = s; }

private:
    CString m_Text;
};

class VZBool : public VZValue {
public:
    VZBool() = default;
    VZBool(const void* pCell, WORD wMemRep);
    WORD GetType() const override { return VZSOFTTYPE_BOOL; }
    const LONG& AsInt32() const override { return m_bValue; }
    void Assign(const VZValue& src) override;
    void SetInt32(LONG v) override { m_bValue = v; }
    void SetInt16(SHORT v) override { m_bValue = v; }
    void SetText(const CString& s) override;

private:
    LONG m_bValue = 0;
};

class VZMonthAndDay : public VZValue {
public:
    WORD GetType() const override { return VZSOFTTYPE_MONTHANDDAY; }
    void Assign(const VZValue& src) override;
    WORD GetMonth() const { return m_nMonth; }
    WORD GetDay() const { return m_nDay; }
    void SetMonth(WORD n) { m_nMonth = n; }
    void SetDay(WORD n) { m_nDay = n; }

private:
    WORD m_nMonth = 0;
    WORD m_nDay = 0;
};

class VZTime : public VZValue {
public:
    WORD GetType() const override { return VZSOFTTYPE_TIME; }
    void Assign(const VZValue& src) override;
    WORD GetHour() const { return m_nHour; }
    WORD GetMinute() const { return m_nMinute; }
    void SetHour(WORD n) { m_nHour = n; }
    void SetMinute(WORD n) { m_nMinute = n; }

private:
    // 25:60 means no time set.
    WORD m_nHour = 25;
    WORD m_nMinute = 60;
};

class VZSoftRecSet : public VZValue {
public:
    VZSoftRecSet();
    VZSoftRecSet(const void* pCell, WORD wMemRep);
    ~VZSoftRecSet() override;
    WORD GetType() const override { return VZSOFTTYPE_RECORDSET; }
    VZRecArray* AsRecArray() const override;
    void Assign(const VZValue& src) override;
    void SetRecArray(VZRecArray& a) override;

    // Searches over record arrays (first matching position, or -1).
    static int FindByValueSorted(WORD nFieldID, const class VZFieldValue& value, class VZSortRecArray& array);
    static int FindByValue(WORD nFieldID, const class VZFieldValue& value, VZRecArray& array);
    static int FindByInt32(WORD nFieldID, LONG nValue, VZRecArray& array);
    static int FindByText(WORD nFieldID, const char* pszText, VZRecArray& array);
    static int FindByStringID(WORD nFieldID, UINT nStringID, VZRecArray& array);

private:
    VZRecArray* m_pRecordArray;
};

// Decimal number of a text as the values read it: optional blanks and sign, digits up to
// the first other character, 0 without digits; clamped to the 32-bit range.
LONG VZTextToLong(const char* psz);
// Truth value of a text as SetText and the commit of a BOOL cell read it: 0 for "No" and
// "0", 1 for any other text. (Assign from a text value gives 0 only for "No".)
LONG VZTextToBool(const char* psz);
