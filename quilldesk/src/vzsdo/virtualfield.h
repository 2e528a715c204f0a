// The current value of one field of a soft record while it is being edited: one typed view
// per type in which the field has been seen, all kept equal. The first view is read from
// the record's storage; nothing is written back until the record commits.
#pragma once

#include "vzcommon/VZafx.h"

#include <windows.h>

class VZSoftRec;
class VZValue;
class VZRecArray;
class VZInt16;
class VZInt32;
class VZText;
class VZBool;
class VZSoftRecSet;
class VZTime;
class VZMonthAndDay;

class VZVirtualField : public VZObject {
public:
    VZVirtualField(VZSoftRec* pSoftRec, WORD nFieldID);
    ~VZVirtualField() override;

    VZInt16& AsInt16();
    VZInt32& AsInt32();
    VZText& AsText();
    VZBool& AsBool();
    VZSoftRecSet& AsRecordSet();
    VZTime& AsTime();
    VZMonthAndDay& AsMonthAndDay();

    void SetInt32(LONG v);
    void SetInt16(SHORT v);
    void SetText(const CString& s);
    void SetRecArray(VZRecArray& a);
    void Assign(VZVirtualField& src);

    BOOL HasValue() const { return m_pValueMap->GetCount() > 0; }
    BOOL IsModified() const { return m_bModified; }
    void SetModified();
    WORD GetFieldID() const { return m_nFieldID; }
    // The oldest view, or null when the field has none.
    VZValue* GetFirstView() const;
    // Views in the order they were made, for diagnostics.
    int GetNbViews() const { return m_pValueMap->GetCount(); }
    VZValue* GetView(int i) const;

private:
    VZValue& View(WORD nType);
    template <class Apply>
    void Write(WORD nFirstType, Apply apply);

    WORD m_nFieldID;
    VZSoftRec* m_pSoftRec;
    BOOL m_bModified = FALSE;
    VZMapWordToOb* m_pValueMap;  // native type -> view, owned
};
