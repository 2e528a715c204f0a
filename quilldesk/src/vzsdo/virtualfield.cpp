/*
 * Keeps the views of one field in a map keyed by type and owned by the field. The typed accessors
 * all go through View, which returns a view already in the map, builds the first one from the
 * record's storage cell, or converts a further one from the first view. The plain setters go
 * through Write, which marks field and record modified, makes sure a view exists and then applies
 * the new value to every view, so that they stay in step. The record is only borrowed and must
 * outlive the calls that reach it.
 */
#include "vzsdo/virtualfield.h"

#include "vzsdo/sdonew.h"
#include "vzsdo/softrec.h"
#include "vzsdo/value.h"

VZVirtualField::VZVirtualField(VZSoftRec* pSoftRec, WORD nFieldID)
    : m_nFieldID(nFieldID), m_pSoftRec(pSoftRec), m_pValueMap(VZSDO_NEW(0, new VZMapWordToOb(10)))
{
}

VZVirtualField::~VZVirtualField()
{
    VZPOSITION pos = m_pValueMap->GetStartPosition();
    while (pos) {
        WORD nType;
        VZObject* pOb;
        m_pValueMap->GetNextAssoc(pos, nType, pOb);
        delete pOb;
    }
    delete m_pValueMap;
}

VZValue* VZVirtualField::GetFirstView() const
{
    return GetNbViews() > 0 ? GetView(0) : nullptr;
}

// Steps i + 1 times from the map's start and returns the last entry reached, so i = 1 takes two
// steps. An empty map gives null, but an index past the end gives the last view, so callers bound
// i by GetNbViews.
VZValue* VZVirtualField::GetView(int i) const
{
    VZPOSITION pos = m_pValueMap->GetStartPosition();
    WORD nType = 0;
    VZObject* pOb = nullptr;
    for (int n = 0; pos && n <= i; ++n)
        m_pValueMap->GetNextAssoc(pos, nType, pOb);
    return static_cast<VZValue*>(pOb);
}

VZValue& VZVirtualField::View(WORD nType)
{
    VZObject* pVoid = nullptr;
    if (m_pValueMap->Lookup(nType, pVoid))
        return *static_cast<VZValue*>(pVoid);
    VZValue* pValue;
    if (!HasValue()) {
        // The field's first view comes from storage; storage is read once per edit.
        VZASSERT(m_pSoftRec->m_pParentSoftRec==0);
        const WORD wMemRep = m_pSoftRec->GetMemRepresentation(m_nFieldID);
        pValue = VZValue::CreateFromCell(nType, m_pSoftRec->GetFieldStorageAddr(m_nFieldID), wMemRep);
    } else {
        // Converting from an existing view, not from the cell, carries over a value set since the
        // cell was read.
        pValue = VZValue::Create(nType);
        pValue->Assign(*GetFirstView());
    }
    if (nType == 0x0007)
        VZASSERT(m_pValueMap->Lookup(0x0007,pVoid)==0);
    m_pValueMap->SetAt(nType, pValue);
    return *pValue;
}

VZInt16& VZVirtualField::AsInt16() { return static_cast<VZInt16&>(View(VZSOFTTYPE_INT16)); }
VZInt32& VZVirtualField::AsInt32() { return static_cast<VZInt32&>(View(VZSOFTTYPE_INT32)); }
VZText& VZVirtualField::AsText() { return static_cast<VZText&>(View(VZSOFTTYPE_TEXT)); }
VZBool& VZVirtualField::AsBool() { return static_cast<VZBool&>(View(VZSOFTTYPE_BOOL)); }
VZSoftRecSet& VZVirtualField::AsRecordSet() { return static_cast<VZSoftRecSet&>(View(VZSOFTTYPE_RECORDSET)); }
VZTime& VZVirtualField::AsTime() { return static_cast<VZTime&>(View(VZSOFTTYPE_TIME)); }
VZMonthAndDay& VZVirtualField::AsMonthAndDay() { return static_cast<VZMonthAndDay&>(View(VZSOFTTYPE_MONTHANDDAY)); }

void VZVirtualField::SetModified()
{
    m_bModified = TRUE;
    m_pSoftRec->SetModified(TRUE);
}

template <class Apply>
void VZVirtualField::Write(WORD nFirstType, Apply apply)
{
    SetModified();
    // Without any view the loop below would have nothing to write to. The view made here reads the
    // cell and then takes the new value like the others.
    if (!HasValue())
        View(nFirstType);
    for (int i = 0; i < GetNbViews(); ++i)
        apply(*GetView(i));
}

void VZVirtualField::SetInt32(LONG v)
{
    Write(VZSOFTTYPE_INT32, [v](VZValue& view) { view.SetInt32(v); });
}

void VZVirtualField::SetInt16(SHORT v)
{
    Write(VZSOFTTYPE_INT16, [v](VZValue& view) { view.SetInt16(v); });
}

void VZVirtualField::SetText(const CString& s)
{
    Write(VZSOFTTYPE_TEXT, [&s](VZValue& view) {
        // Time and date views are read from text only, so they take the new text that way.
        if (view.GetType() == VZSOFTTYPE_TIME || view.GetType() == VZSOFTTYPE_MONTHANDDAY) {
            VZText text;
            text.SetText(s);
            view.Assign(text);
        } else {
            view.SetText(s);
        }
    });
}

void VZVirtualField::SetRecArray(VZRecArray& a)
{
    Write(VZSOFTTYPE_RECORDSET, [&a](VZValue& view) { view.SetRecArray(a); });
}

// Adds no view to the source: if it has none, a temporary value is built from its cell in its
// native type and freed at the end. A destination without views gets one of its own native type
// and skips reading its cell, since the old value is replaced anyway.
void VZVirtualField::Assign(VZVirtualField& src)
{
    SetModified();
    VZValue* pSource = src.GetFirstView();
    VZValue* pTemp = nullptr;
    if (!pSource) {
        VZSoftRec* pSrcRec = src.m_pSoftRec;
        VZASSERT(pSrcRec->m_pParentSoftRec == 0);
        pTemp = VZValue::CreateFromCell(pSrcRec->GetNativeType(src.m_nFieldID),
                                        pSrcRec->GetFieldStorageAddr(src.m_nFieldID),
                                        pSrcRec->GetMemRepresentation(src.m_nFieldID));
        pSource = pTemp;
    }
    if (!HasValue()) {
        const WORD nType = m_pSoftRec->GetNativeType(m_nFieldID);
        VZValue* pValue = VZValue::Create(nType);
        m_pValueMap->SetAt(nType, pValue);
        pValue->Assign(*pSource);
    } else {
        for (int i = 0; i < GetNbViews(); ++i)
            GetView(i)->Assign(*pSource);
    }
    delete pTemp;
}
