/*
 * Reads, writes, compares and parses one field of a soft record by passing the work to the virtual
 * field that the record returns for the stored field id. No value is kept here, so a handle needs
 * its record set before use, and two handles with the same record and id ask for the same field.
 * The field's native type decides how a comparison or a parse is done. VZCompareText supplies the
 * text order behind IsLess.
 */
#include "vzsdo/fieldvalue.h"

#include "vzsdo/softrec.h"
#include "vzsdo/timetext.h"
#include "vzsdo/value.h"
#include "vzsdo/virtualfield.h"

VZVirtualField& VZFieldValue::Field() const
{
    VZASSERT(m_pSoftRec != nullptr);
    return *m_pSoftRec->GetVirtualField(m_nFieldID, FALSE);
}

WORD VZFieldValue::NativeType() const
{
    VZASSERT(m_pSoftRec != nullptr);
    return m_pSoftRec->GetNativeType(m_nFieldID);
}

const SHORT& VZFieldValue::AsInt16() const { return Field().AsInt16().AsInt16(); }

const LONG& VZFieldValue::AsInt32() const
{
    // A BOOL field goes through its own accessor, so searches such as FindByInt32 can match truth
    // values as numbers.
    if (NativeType() == VZSOFTTYPE_BOOL)
        return Field().AsBool().AsInt32();
    return Field().AsInt32().AsInt32();
}

const CString& VZFieldValue::AsText() const { return Field().AsText().AsText(); }
VZRecArray* VZFieldValue::AsRecArray() const { return Field().AsRecordSet().AsRecArray(); }

VZFieldValue VZFieldValue::SetInt32(LONG v)
{
    Field().SetInt32(v);
    return *this;
}

VZFieldValue VZFieldValue::SetInt16(SHORT v)
{
    Field().SetInt16(v);
    return *this;
}

VZFieldValue VZFieldValue::SetText(const CString& s)
{
    Field().SetText(s);
    return *this;
}

VZFieldValue VZFieldValue::SetRecArray(VZRecArray& a)
{
    Field().SetRecArray(a);
    return *this;
}

// Copies the value between the two virtual fields; both handles keep their record and id, whereas
// operator= points the handle elsewhere.
void VZFieldValue::Assign(const VZFieldValue& src)
{
    VZASSERT(m_pSoftRec != nullptr && src.m_pSoftRec != nullptr);
    VZVirtualField* pMine = m_pSoftRec->GetVirtualField(m_nFieldID, TRUE);
    pMine->Assign(*src.m_pSoftRec->GetVirtualField(src.m_nFieldID, FALSE));
}

BOOL VZFieldValue::IsEqual(const VZFieldValue& other) const
{
    // This field's type alone picks the accessor, and the other field is read the same way. BOOL
    // and text fields end in the default.
    switch (NativeType()) {
    case VZSOFTTYPE_INT16: return AsInt16() == other.AsInt16();
    case VZSOFTTYPE_INT32: return AsInt32() == other.AsInt32();
    default: VZASSERT(!"IsEqual on a field that is neither INT16 nor INT32"); return FALSE;
    }
}

BOOL VZFieldValue::IsLess(const VZFieldValue& other) const
{
    switch (NativeType()) {
    case VZSOFTTYPE_INT16: return AsInt16() < other.AsInt16();
    case VZSOFTTYPE_INT32: return AsInt32() < other.AsInt32();
    case VZSOFTTYPE_TEXT: return VZCompareText(AsText(), other.AsText()) < 0;
    default: VZASSERT(!"IsLess on a field that is neither a number nor a text"); return FALSE;
    }
}

BOOL VZFieldValue::ParseText(CString& rText, BOOL bQuiet) const
{
    const WORD nType = NativeType();
    if (nType != VZSOFTTYPE_MONTHANDDAY && nType != VZSOFTTYPE_TIME)
        return TRUE;
    const VZTimeTextScan scan = nType == VZSOFTTYPE_TIME ? VZScanTime(rText) : VZScanMonthAndDay(rText);
    // On rejection the text stays as typed; bQuiet holds back only the message, not the FALSE.
    if (!scan.accepted) {
        if (!bQuiet)
            VZSoftObj::ReportInput(VZArgList(scan.messageId, scan.insert1.c_str(), scan.insert2.c_str()));
        return FALSE;
    }
    rText = (nType == VZSOFTTYPE_TIME ? VZTimeNormal(scan) : VZMonthAndDayNormal(scan)).c_str();
    return TRUE;
}

// Null counts as empty. "B" against "a" gives 1, because b follows a once folded; "aB" against
// "Ab" gives -1, because the first case difference settles the tie.
int VZCompareText(const char* a, const char* b)
{
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
    int tie = 0;
    for (; *pa || *pb; ++pa, ++pb) {
        const int fa = fold(*pa), fb = fold(*pb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        // Same letter in another case: lower case sorts first, decided only on a full tie.
        if (!tie && *pa != *pb)
            tie = (*pa >= 'a' && *pa <= 'z') ? -1 : 1;
    }
    return tie;
}
