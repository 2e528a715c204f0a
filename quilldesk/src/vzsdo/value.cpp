/*
 * Implements the native field values and the conversions between them. Create makes a value with
 * no cell behind it, CreateFromCell reads one from a storage cell as its memory representation
 * says, and Assign takes over another value by switching on that value's GetType. The accessors
 * and setters of the base class end in Unsupported, so a class overrides just those it can serve,
 * and a type or representation without a case ends there too. Numbers in texts are read by
 * VZTextToLong, while month-and-day and time texts go through VZReadTwoNumbers.
 */
#include "vzsdo/value.h"

#include "vzsdo/recarray.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/timetext.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kYes = "Yes";
const char* const kNo = "No";

// The cast matches the argument to %d, which expects an int; on Windows LONG has the same width,
// so nothing is lost.
CString Decimal(LONG v)
{
    CString s;
    s.Format("%d", static_cast<int>(v));
    return s;
}

// Text read into a 16-bit number keeps its low 16 bits (texts in stored cells were written
// from 16-bit values).
SHORT Low16(LONG v) { return static_cast<SHORT>(static_cast<WORD>(static_cast<DWORD>(v) & 0xFFFF)); }

// A number beyond the 16-bit range stops at its nearest end, so it stays out of any range a
// verification checks instead of wrapping into it (65537 must not pass as 1), and a nonzero
// truth value stays nonzero.
SHORT Saturate16(LONG v) { return static_cast<SHORT>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The memory representation decides which T the caller picks, so a wrong one would read the cell
// as the wrong type or size. The reference points into the cell and is good only as long as the
// cell is.
template <class T>
const T& Cell(const void* pCell)
{
    VZASSERT(pCell != nullptr);
    return *static_cast<const T*>(pCell);
}

// Being noreturn, it lets the non-void functions and switch defaults below end in this call
// without a return value.
[[noreturn]] void Unsupported(const char* pszWhat)
{
    VZAssertFailed(pszWhat, __FILE__, __LINE__);
}

} // namespace

// Reads as strtoll does: leading blanks and a sign are accepted, reading stops at the first
// character that is no digit, and a text without a number gives 0, so "12abc" is 12. Results
// beyond 32 bits stop at the nearest end: "3000000000" gives 2147483647.
LONG VZTextToLong(const char* psz)
{
    if (!psz)
        return 0;
    errno = 0;
    const long long v = std::strtoll(psz, nullptr, 10);
    if (v > 0x7FFFFFFFLL)
        return 0x7FFFFFFF;
    if (v < -0x80000000LL)
        return static_cast<LONG>(-0x7FFFFFFF - 1);
    return static_cast<LONG>(v);
}

// Only the exact texts "No" and "0" are false. The comparison is case-sensitive, so "no" is true,
// and so are null and an empty text.
LONG VZTextToBool(const char* psz)
{
    if (!psz)
        return 1;
    return (std::strcmp(psz, kNo) == 0 || std::strcmp(psz, "0") == 0) ? 0 : 1;
}

// ---- VZValue: every operation unsupported unless a class says otherwise.

const LONG& VZValue::AsInt32() const { Unsupported("(AsInt32 supported by the value)"); }
const SHORT& VZValue::AsInt16() const { Unsupported("(AsInt16 supported by the value)"); }
const CString& VZValue::AsText() const { Unsupported("(AsText supported by the value)"); }
VZRecArray* VZValue::AsRecArray() const { Unsupported("(AsRecArray supported by the value)"); }
void VZValue::AsTime() const { Unsupported("(AsTime supported by the value)"); }
void VZValue::AsMonthAndDay() const { Unsupported("(AsMonthAndDay supported by the value)"); }
void VZValue::AsRecordSet() const { Unsupported("(AsRecordSet supported by the value)"); }
void VZValue::Assign(const VZValue&) { Unsupported("(Assign supported by the value)"); }
void VZValue::SetInt32(LONG) { Unsupported("(SetInt32 supported by the value)"); }
void VZValue::SetInt16(SHORT) { Unsupported("(SetInt16 supported by the value)"); }
void VZValue::SetText(const CString&) { Unsupported("(SetText supported by the value)"); }
void VZValue::SetRecArray(VZRecArray&) { Unsupported("(SetRecArray supported by the value)"); }

// The lambda makes the switch a single expression that can be handed to VZSDO_NEW. Nothing here
// keeps the new object, so the caller has to delete it. VZSOFTTYPE_NONE has no case and fails.
VZValue* VZValue::Create(WORD nType)
{
    return VZSDO_NEW(0, [&]() -> VZValue* {
        switch (nType) {
        case VZSOFTTYPE_INT16: return new VZInt16;
        case VZSOFTTYPE_INT32: return new VZInt32;
        case VZSOFTTYPE_TEXT: return new VZText;
        case VZSOFTTYPE_BOOL: return new VZBool;
        case VZSOFTTYPE_MONTHANDDAY: return new VZMonthAndDay;
        case VZSOFTTYPE_TIME: return new VZTime;
        case VZSOFTTYPE_RECORDSET: return new VZSoftRecSet;
        default: Unsupported("(native type in 1..7)");
        }
    }());
}

// Month-and-day and time have no case here: such a value is made with Create and then filled by
// Assign from a text value.
VZValue* VZValue::CreateFromCell(WORD nType, const void* pCell, WORD wMemRep)
{
    return VZSDO_NEW(0, [&]() -> VZValue* {
        switch (nType) {
        case VZSOFTTYPE_INT16: return new VZInt16(pCell, wMemRep);
        case VZSOFTTYPE_INT32: return new VZInt32(pCell, wMemRep);
        case VZSOFTTYPE_TEXT: return new VZText(pCell, wMemRep);
        case VZSOFTTYPE_BOOL: return new VZBool(pCell, wMemRep);
        case VZSOFTTYPE_RECORDSET: return new VZSoftRecSet(pCell, wMemRep);
        default: Unsupported("(type that can be built from a storage cell)");
        }
    }());
}

// ---- VZInt16

VZInt16::VZInt16(const void* pCell, WORD wMemRep)
{
    switch (wMemRep) {
    case VZ_FLDS_MEMCHAR: m_nValue = Low16(VZTextToLong(static_cast<const char*>(pCell))); break;
    case VZ_FLDS_MEMINT16: m_nValue = Cell<SHORT>(pCell); break;
    case VZ_FLDS_MEMBOOL: m_nValue = Saturate16(Cell<LONG>(pCell)); break;
    // "65535" becomes -1. A text beyond 32 bits is clamped before it is cut: "3000000000" becomes
    // 2147483647, whose low 16 bits are -1 as well.
    case VZ_FLDS_MEMSTRING: m_nValue = Low16(VZTextToLong(Cell<CString>(pCell))); break;
    default: Unsupported("(INT16 from this memory representation)");
    }
}

void VZInt16::Assign(const VZValue& src)
{
    switch (src.GetType()) {
    case VZSOFTTYPE_INT16: m_nValue = src.AsInt16(); break;
    case VZSOFTTYPE_INT32:
    // A truth value of 65536 becomes 32767 and stays true; its low 16 bits alone would be 0.
    case VZSOFTTYPE_BOOL: m_nValue = Saturate16(src.AsInt32()); break;
    case VZSOFTTYPE_TEXT: SetText(src.AsText()); break;
    default: Unsupported("(INT16 assigned from this type)");
    }
}

void VZInt16::SetInt32(LONG v) { m_nValue = Saturate16(v); }
void VZInt16::SetText(const CString& s) { m_nValue = Low16(VZTextToLong(s)); }

// ---- VZInt32

VZInt32::VZInt32(const void* pCell, WORD wMemRep)
{
    switch (wMemRep) {
    case VZ_FLDS_MEMCHAR: m_nValue = VZTextToLong(static_cast<const char*>(pCell)); break;
    case VZ_FLDS_MEMINT32:
    case VZ_FLDS_MEMBOOL: m_nValue = Cell<LONG>(pCell); break;
    // The cell is read as a SHORT and then widened, so a negative number keeps its sign.
    case VZ_FLDS_MEMINT16: m_nValue = Cell<SHORT>(pCell); break;
    default: Unsupported("(INT32 from this memory representation)");
    }
}

void VZInt32::Assign(const VZValue& src)
{
    switch (src.GetType()) {
    case VZSOFTTYPE_INT16: m_nValue = src.AsInt16(); break;
    case VZSOFTTYPE_INT32:
    case VZSOFTTYPE_BOOL: m_nValue = src.AsInt32(); break;
    case VZSOFTTYPE_TEXT: m_nValue = VZTextToLong(src.AsText()); break;
    default: Unsupported("(INT32 assigned from this type)");
    }
}

void VZInt32::SetText(const CString& s) { m_nValue = VZTextToLong(s); }

// ---- VZText

VZText::VZText(const void* pCell, WORD wMemRep)
{
    switch (wMemRep) {
    // Here the cell pointer is itself the start of the characters, while for VZ_FLDS_MEMSTRING it
    // points to a CString object.
    case VZ_FLDS_MEMCHAR: m_Text = static_cast<const char*>(pCell); break;
    // The cell holds a string id, not text; the string is loaded now, so the value keeps the text
    // and not the id.
    case VZ_FLDS_MEMSTRINGTABLEID: m_Text.LoadString(static_cast<UINT>(Cell<DWORD>(pCell))); break;
    case VZ_FLDS_MEMINT32: m_Text = Decimal(Cell<LONG>(pCell)); break;
    case VZ_FLDS_MEMINT16: m_Text = Decimal(Cell<SHORT>(pCell)); break;
    case VZ_FLDS_MEMBOOL: m_Text = Cell<LONG>(pCell) ? kYes : kNo; break;
    case VZ_FLDS_MEMSTRING: m_Text = Cell<CString>(pCell); break;
    default: Unsupported("(TEXT from this memory representation)");
    }
}

void VZText::Assign(const VZValue& src)
{
    switch (src.GetType()) {
    case VZSOFTTYPE_INT16: m_Text = Decimal(src.AsInt16()); break;
    case VZSOFTTYPE_INT32: m_Text = Decimal(src.AsInt32()); break;
    case VZSOFTTYPE_TEXT: m_Text = src.AsText(); break;
    // Writes the same two words that VZBool reads back: "No" gives 0 and "Yes" gives 1 in both its
    // SetText and its Assign.
    case VZSOFTTYPE_BOOL: m_Text = src.AsInt32() ? kYes : kNo; break;
    case VZSOFTTYPE_MONTHANDDAY: {
        // The getters belong to the derived class, so the cast relies on GetType naming the real
        // class. Month and day are held as numbers, so a typed "03/05" comes out as "3/5".
        const auto& md = static_cast<const VZMonthAndDay&>(src);
        m_Text.Format("%d/%d", md.GetMonth(), md.GetDay());
        break;
    }
    case VZSOFTTYPE_TIME: {
        const auto& t = static_cast<const VZTime&>(src);
        m_Text.Format("%d:%d", t.GetHour(), t.GetMinute());
        break;
    }
    default: Unsupported("(TEXT assigned from this type)");
    }
}

void VZText::SetInt32(LONG v) { m_Text = Decimal(v); }
void VZText::SetInt16(SHORT v) { m_Text = Decimal(v); }

// ---- VZBool

VZBool::VZBool(const void* pCell, WORD wMemRep)
{
    switch (wMemRep) {
    // The number is kept as it is and not reduced to 1: a cell holding 5 gives 5. Test the value
    // against 0, not against 1.
    case VZ_FLDS_MEMINT16: m_bValue = Cell<SHORT>(pCell); break;
    case VZ_FLDS_MEMBOOL: m_bValue = Cell<LONG>(pCell); break;
    // A text cell is true when it holds any text at all, "No" included.
    case VZ_FLDS_MEMSTRING: m_bValue = Cell<CString>(pCell).IsEmpty() ? 0 : 1; break;
    default: Unsupported("(BOOL from this memory representation)");
    }
}

void VZBool::Assign(const VZValue& src)
{
    switch (src.GetType()) {
    case VZSOFTTYPE_INT16: m_bValue = src.AsInt16(); break;
    case VZSOFTTYPE_INT32:
    case VZSOFTTYPE_BOOL: m_bValue = src.AsInt32(); break;
    // Only "No" is false here; the text "0" is true (stored files rely on this reading).
    case VZSOFTTYPE_TEXT: m_bValue = std::strcmp(src.AsText(), kNo) == 0 ? 0 : 1; break;
    default: Unsupported("(BOOL assigned from this type)");
    }
}

// Differs from Assign for one text: "0" set here is false, but "0" assigned from a text value is
// true. Swapping one call for the other changes the result.
void VZBool::SetText(const CString& s) { m_bValue = VZTextToBool(s); }

// ---- VZMonthAndDay and VZTime read normalised texts only.

void VZMonthAndDay::Assign(const VZValue& src)
{
    // A source of the same type is refused as well; only a text value is accepted. "3/15" gives
    // month 3 and day 15, and a text that does not start with a number gives 0 and 0 without a
    // message.
    VZASSERT(src.GetType() == VZSOFTTYPE_TEXT);
    VZReadTwoNumbers(src.AsText(), m_nMonth, m_nDay);
}

void VZTime::Assign(const VZValue& src)
{
    VZASSERT(src.GetType() == VZSOFTTYPE_TEXT);
    VZReadTwoNumbers(src.AsText(), m_nHour, m_nMinute);
}

// ---- VZSoftRecSet

VZSoftRecSet::VZSoftRecSet() : m_pRecordArray(VZSDO_NEW(0, new VZRecArray)) {}

VZSoftRecSet::VZSoftRecSet(const void* pCell, WORD wMemRepresentation) : m_pRecordArray(nullptr)
{
    // 0x8800 is VZ_FLDS_MEMOBARRAY, the one representation a record set can be built from.
    VZASSERT(wMemRepresentation==0x8800);
    VZASSERT(pCell != nullptr);
    // The VZRecArray constructor takes a non-const pointer, so the cast drops the const of the
    // cell. The new VZRecArray belongs to this value and is deleted with it.
    m_pRecordArray = VZSDO_NEW(0, new VZRecArray(const_cast<VZObArray*>(static_cast<const VZObArray*>(pCell))));
}

VZSoftRecSet::~VZSoftRecSet()
{
    delete m_pRecordArray;
}

// Ownership stays with this value: the caller must not delete the array or use it after the value
// is gone.
VZRecArray* VZSoftRecSet::AsRecArray() const
{
    VZASSERT(m_pRecordArray != nullptr);
    return m_pRecordArray;
}

void VZSoftRecSet::Assign(const VZValue& src)
{
    VZASSERT(src.GetType() == VZSOFTTYPE_RECORDSET);
    SetRecArray(*src.AsRecArray());
}

// Assigns into the existing VZRecArray and does not replace it, so pointers handed out earlier by
// AsRecArray stay valid.
void VZSoftRecSet::SetRecArray(VZRecArray& a)
{
    VZASSERT(m_pRecordArray != nullptr);
    m_pRecordArray->Assign(a);
}
