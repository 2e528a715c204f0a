/*
 * Keeps a record's edits in virtual fields, apart from its stored cells, until Commit verifies and
 * stores them or DiscardChanges drops them. The definition, shared by records of the same ID,
 * gives the field types, storage forms and verification rules. The base class has no storage: a
 * derived class supplies the cells through GetFieldStorage, as VZSoftRecMem does with one heap
 * cell per data field. The helpers in VZSoftObj work through one static controller pointer, so
 * Initialize must have set it before GetInstance, CallOut or the creation of a typed record.
 */
#include "vzsdo/softrec.h"

#include "vzsdo/condstatement.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/sdostrings.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softobjdef.h"
#include "vzsdo/value.h"
#include "vzsdo/virtualfield.h"
#include "vzcommon/vzfault.h"

#include <cstdio>
#include <cstring>

namespace {

// The output list of a PowerBlock record is stored by the block itself, never by Commit.
const WORD kOutputListField = 28115;

} // namespace

// ---- VZSoftObj

VZSoftController* VZSoftObj::m_pWinApp = nullptr;

void VZSoftObj::Initialize(VZSoftController* pWinApp)
{
    // The pointer is static and so shared by all soft objects; passing null clears it and skips
    // the common controls.
    m_pWinApp = pWinApp;
    if (pWinApp)
        ::InitCommonControls();  // the soft dialogs use list views and up-down controls
}

HINSTANCE VZSoftObj::GetInstance()
{
    VZASSERT(m_pWinApp!=0);
    VZASSERT(m_pWinApp->GetInstanceHandle()!=0);
    return m_pWinApp->GetInstanceHandle();
}

void VZSoftObj::CallOut(WORD nCode, VZSoftRec* pContext, void*, SHORT* pResult)
{
    // The context record and the controller are required, but pResult may be null: the operation
    // then still runs and its result is dropped.
    VZASSERT(pContext != nullptr);
    VZASSERT(m_pWinApp != nullptr);
    int nResult = 0;
    // Operations whose -1 means "nothing happened" leave the caller's holder alone.
    BOOL bKeepOnMinusOne = FALSE;
    switch (nCode) {
    case 32000: nResult = m_pWinApp->RecordVoiceItem(pContext); break;
    case 32001: nResult = m_pWinApp->ImportVoiceItem(pContext); bKeepOnMinusOne = TRUE; break;
    case 32002: nResult = m_pWinApp->ImportFaxItem(pContext); break;
    case 32003: nResult = m_pWinApp->RecordFaxItemPrompt(pContext); break;
    case 32004: nResult = m_pWinApp->ImportFaxItemPrompt(pContext); bKeepOnMinusOne = TRUE; break;
    case 32005: nResult = m_pWinApp->RecordSpokenName(pContext); break;
    case 32006: nResult = m_pWinApp->ImportSpokenName(pContext); bKeepOnMinusOne = TRUE; break;
    case 32007: nResult = m_pWinApp->DeleteFaxItemContent(pContext); bKeepOnMinusOne = TRUE; break;
    default: VZASSERT(!"call-out code in 32000..32007");
    }
    // A -1 from 32001 leaves the caller's value as it was, while a -1 from 32000 is stored.
    if (!pResult || (bKeepOnMinusOne && nResult == -1))
        return;
    // Guards the narrowing below: 40000 would otherwise arrive as -25536.
    VZASSERT(nResult >= -32768 && nResult <= 32767);
    *pResult = static_cast<SHORT>(nResult);
}

const char* VZSoftObj::GetSoftTypeName(WORD nType)
{
    // Indexed by the soft type's number, so the order must follow the type constants. The names
    // are padded to 11 characters to line up the columns of a dump.
    static const char* const names[] = {"NONE       ", "INT16      ", "INT32      ", "TEXT       ",
                                        "BOOL       ", "MONTHANDDAY", "TIME       ", "RECORDSET  "};
    VZASSERT(nType < 8);
    return names[nType];
}

const char* VZSoftObj::GetMemRepName(WORD wMemRep)
{
    switch (wMemRep) {
    case VZ_FLDS_MEMCHAR: return "CHAR";
    case VZ_FLDS_MEMSTRINGTABLEID: return "MEMSTRINGTABLEID";
    case VZ_FLDS_MEMINT32: return "INT32";
    case VZ_FLDS_MEMINT16: return "INT16";
    case VZ_FLDS_MEMBOOL: return "BOOL";
    case VZ_FLDS_MEMSTRING: return "STRING";
    case VZ_FLDS_MEMOBARRAY: return "OBARRAY";
    default: VZASSERT(!"known memory representation"); return "";
    }
}

int VZSoftObj::ReportInput(const VZArgList& message)
{
    return GetFaultHandler()->Report(VZCAUSE_INPUT, VZSEV_WARNING, VZBTN_OK, 0, message, nullptr, 0, __FILE__,
                                     __LINE__);
}

// ---- VZSoftRec

VZSoftRec::VZSoftRec(WORD nRecordID) : m_pSoftRecDef(VZSoftRecDef::GetCached(nRecordID)) {}

VZSoftRec::~VZSoftRec()
{
    // DiscardChanges deletes the virtual fields, so it must come before the map that holds them
    // goes. The parent record is owned and goes too; the definition goes with its last reference.
    DiscardChanges();
    delete m_pVirtualFields;
    delete m_pParentSoftRec;
    if (m_pSoftRecDef->Release() == 0)
        delete m_pSoftRecDef;
}

WORD VZSoftRec::GetID() const { return m_pSoftRecDef->GetID(); }

void VZSoftRec::InitStorage(WORD) {}

void VZSoftRec::CopyFrom(VZSoftRec&) { VZASSERT(!"CopyFrom of the soft record base class"); }

void* VZSoftRec::GetFieldStorage(WORD)
{
    VZASSERT(!"GetFieldStorage of the soft record base class");
    return nullptr;
}

WORD VZSoftRec::GetNativeType(WORD nFieldID) { return m_pSoftRecDef->GetNativeType(nFieldID); }

WORD VZSoftRec::GetMemRepresentation(WORD nFieldID)
{
    const VZStatement* pField = m_pSoftRecDef->GetFieldStatement(nFieldID);
    const WORD wStyle = pField->GetStyle();
    // A storage style overrides the default of the field's type: style bit 0x100 gives 0x8100,
    // whatever the type is.
    if (HasStyle(0x760, wStyle)) {
        const WORD wBits = wStyle & 0x760;
        // Clearing the lowest set bit must leave 0: 0x100 passes, 0x300 leaves 0x200 and fails.
        VZASSERT((wBits & (wBits - 1)) == 0);  // one storage override at most
        return 0x8000 | wBits;
    }
    switch (pField->GetParam(1)) {
    case VZSOFTTYPE_INT16: return VZ_FLDS_MEMINT16;
    case VZSOFTTYPE_INT32: return VZ_FLDS_MEMINT32;
    case VZSOFTTYPE_TEXT: return VZ_FLDS_MEMSTRING;
    case VZSOFTTYPE_BOOL: return VZ_FLDS_MEMBOOL;
    case VZSOFTTYPE_RECORDSET: return VZ_FLDS_MEMOBARRAY;
    default: VZASSERT(!"field type without default storage needs a storage style"); return 0;
    }
}

void VZSoftRec::StoreField(WORD nFieldID)
{
    // Reads the field's current value through the record and writes it to the cell in the cell's
    // own form, so the cast in each case must match what GetFieldStorage returns.
    const VZFieldValue value(nFieldID, this);
    const WORD wMemRep = GetMemRepresentation(nFieldID);
    void* pCell = GetFieldStorage(nFieldID);
    VZASSERT(pCell != nullptr);
    switch (wMemRep) {
    case VZ_FLDS_MEMCHAR: {
        const CString& s = value.AsText();
        // Copies the terminating zero as well, so "abc" takes 4 bytes; the cell must have room for
        // the whole text.
        std::memcpy(pCell, static_cast<const char*>(s), s.GetLength() + 1);
        break;
    }
    case VZ_FLDS_MEMINT32: *static_cast<LONG*>(pCell) = value.AsInt32(); break;
    case VZ_FLDS_MEMINT16: *static_cast<SHORT*>(pCell) = value.AsInt16(); break;
    // A BOOL cell is a LONG, as InitStorage makes it, and gets its value by way of the text form.
    case VZ_FLDS_MEMBOOL: *static_cast<LONG*>(pCell) = VZTextToBool(value.AsText()); break;
    case VZ_FLDS_MEMSTRING: *static_cast<CString*>(pCell) = value.AsText(); break;
    default: VZASSERT(!"StoreField for this memory representation");
    }
}

VZVirtualField* VZSoftRec::FindVirtualField(WORD nFieldID) const
{
    // Looks without creating, so a null answer just means that the field has not been asked for
    // yet.
    VZObject* pOb = nullptr;
    if (m_pVirtualFields && m_pVirtualFields->Lookup(nFieldID, pOb))
        return static_cast<VZVirtualField*>(pOb);
    return nullptr;
}

VZVirtualField* VZSoftRec::GetVirtualField(WORD nFieldID, BOOL)
{
    if (VZVirtualField* pField = FindVirtualField(nFieldID))
        return pField;
    // Only fields the definition holds have virtual fields.
    m_pSoftRecDef->GetFieldStatement(nFieldID);
    if (!m_pVirtualFields)
        m_pVirtualFields = VZSDO_NEW(0, new VZMapWordToOb(10));
    VZVirtualField* pField = VZSDO_NEW(0, new VZVirtualField(this, nFieldID));
    // The map owns the field from here on. The returned pointer is good until DiscardChanges,
    // which Commit also calls when it succeeds.
    m_pVirtualFields->SetAt(nFieldID, pField);
    return pField;
}

void VZSoftRec::DiscardChanges()
{
    // Drops the edits without touching the stored cells. The emptied map itself is kept for the
    // next GetVirtualField.
    if (!m_pVirtualFields)
        return;
    VZPOSITION pos = m_pVirtualFields->GetStartPosition();
    while (pos) {
        WORD nFieldID;
        VZObject* pOb;
        m_pVirtualFields->GetNextAssoc(pos, nFieldID, pOb);
        delete pOb;
    }
    // Until this line the map still holds pointers to the deleted fields.
    m_pVirtualFields->RemoveAll();
}

BOOL VZSoftRec::Commit()
{
    // Verification comes before the first store, so a refused record is left unwritten and keeps
    // its virtual fields for the user to correct.
    if (Verify(FALSE) != 1)
        return FALSE;
    if (m_pVirtualFields) {
        VZPOSITION pos = m_pVirtualFields->GetStartPosition();
        while (pos) {
            WORD nFieldID;
            VZObject* pOb;
            m_pVirtualFields->GetNextAssoc(pos, nFieldID, pOb);
            auto* pField = static_cast<VZVirtualField*>(pOb);
            // Fields that were only read, or have no value, are passed over and their cells stay
            // as they are.
            if (nFieldID != kOutputListField && pField->HasValue() && pField->IsModified())
                StoreVirtualField(nFieldID);
        }
    }
    // Once stored, the virtual fields are dropped, so later access starts with new ones.
    DiscardChanges();
    return TRUE;
}

BOOL VZSoftRec::Verify(BOOL bProbe)
{
    // An unmodified record passes without a look at its rules, as does a definition without
    // verification sections.
    if (!m_bModified)
        return TRUE;
    VZSectionArray* pSections = m_pSoftRecDef->GetSections(SD_VERIFICATION);
    if (!pSections)
        return TRUE;
    for (int n = 0; n < pSections->GetSize(); ++n) {
        VZSection* pSection = pSections->GetSection(n);
        // The header must hold an SD_SRSTYLE statement, since the result is used unchecked.
        const WORD wStyle = pSection->FindByType(VZ_HEADER_LIST, SD_SRSTYLE)->GetParam(0);
        VZStatementPos* pPos = nullptr;
        // Walks the message boxes that the conditions lead to for this record's values; reaching
        // one means that a rule has been broken.
        for (pSection->First(VZ_BODY_LIST, this, pPos, TRUE); pPos; pSection->Next(VZ_BODY_LIST, this, pPos)) {
            VZStatement* pMsgBox = pSection->GetAt(VZ_BODY_LIST, pPos);
            VZASSERT(pMsgBox->GetType() == SD_MSGBOX);
            // A probe stops at the first broken rule, without a message and whatever the section's
            // style. The early return must delete the position, which is null after a loop that
            // runs to its end.
            if (bProbe) {
                delete pPos;
                return FALSE;
            }
            ReportVerification(pMsgBox, pPos, pSection, 0);
            // Style 0x2201 makes a broken rule refuse the record. With another style the message
            // is shown, the walk goes on and the record can still be committed.
            if (wStyle == 0x2201) {
                delete pPos;
                return FALSE;
            }
        }
    }
    return TRUE;
}

int VZSoftRec::ReportVerification(VZStatement* pMsgBox, VZStatementPos* pPos, VZSection* pSection, int)
{
    // The position's index leads to the condition that fired, while pMsgBox is the message that
    // belongs to it.
    VZStatement* pCond = pSection->GetStatement(VZ_BODY_LIST, pPos->m_nIndex);
    VZASSERT(pCond->GetType() == 0x3001);
    const WORD wMessage = pMsgBox->GetParam(1);

    // Silent concerns the message alone: Verify still refuses the record when the section's style
    // is 0x2201.
    if (pMsgBox->HasStyle(0x800))
        return 0;  // a silent failure
    if (pMsgBox->HasStyle(0x008)) {
        const CString text = AutomaticText(pCond);
        return ReportInput(VZArgList(IDS_SDO_MSG_AUTOMATIC, text));
    }
    if (pMsgBox->HasStyle(0x400))
        return ReportInput(VZArgList(wMessage));
    // The message box can name a field of its own; otherwise the field tested by the condition is
    // used. A field's ID is also the string ID of its name.
    const WORD nField = pMsgBox->HasStyle(0x100) ? pMsgBox->GetOptionalByStyle(0x100) : pCond->GetParam(0);
    CString name;
    name.LoadString(nField);
    // The choice sets the arguments the message text receives: 1 the name, 2 the value, 3 the name
    // and then the value.
    switch (pMsgBox->GetStyleBits(0x007)) {
    case 1: return ReportInput(VZArgList(wMessage, name));
    case 2: return ReportInput(VZArgList(wMessage, VZFieldValue(nField, this).AsText()));
    case 3: return ReportInput(VZArgList(wMessage, name, VZFieldValue(nField, this).AsText()));
    default: VZASSERT(!"MSGBOX argument choice 1, 2 or 3"); return 0;
    }
}

// "The value for "Name" should [not] be <test>": the firing condition describes values that
// are refused, so a plain condition reads "should not be" and an inverted one "should be".
CString VZSoftRec::AutomaticText(VZStatement* pCond)
{
    const WORD nField = pCond->GetParam(0);
    auto piece = [](UINT id) {
        CString s;
        s.LoadString(id);
        return s;
    };
    auto quotedName = [](WORD id) {
        CString name;
        name.LoadString(id);
        return CString("\"") + name + "\" ";
    };
    CString text = piece(IDS_SDO_THE_VALUE_FOR) + quotedName(nField);
    text += piece(pCond->HasStyle(0x001) ? IDS_SDO_SHOULD_BE : IDS_SDO_SHOULD_NOT_BE);
    const WORD nType = GetNativeType(nField);
    if (pCond->HasStyle(0x300)) {
        // Bits 0x200 and 0x100 combine: 0x200 alone reads "greater than", both read "greater than
        // or equal to", and 0x100 alone reads "equal to".
        if (pCond->HasStyle(0x200)) {
            text += piece(IDS_SDO_GREATER_THAN);
            if (pCond->HasStyle(0x100))
                text += piece(IDS_SDO_OR_EQUAL_TO);
        } else {
            text += piece(IDS_SDO_EQUAL_TO);
        }
        VZASSERT(nType == VZSOFTTYPE_TEXT);
        // With 0x400 the operand is another field, shown by its quoted name; without it the
        // operand is the string ID of a fixed text.
        if (pCond->HasStyle(0x400))
            text += piece(IDS_SDO_THE_VALUE_FOR_LOWER) + quotedName(pCond->GetOptional(0));
        else
            text += piece(pCond->GetOptional(0));
    } else if (pCond->HasStyle(0x040)) {
        text += piece(IDS_SDO_BLANK);
    } else if (pCond->HasStyle(0x030)) {
        text += piece(pCond->HasStyle(0x010) ? IDS_SDO_RANGE_INCLUSIVE : IDS_SDO_RANGE_EXCLUSIVE);
        text += " [";
        CString bounds;
        switch (nType) {
        case VZSOFTTYPE_INT16:
            // The cast brings back the sign of a bound: 65535 is shown as -1.
            bounds.Format("%d, %d", static_cast<SHORT>(pCond->GetOptional(0)), static_cast<SHORT>(pCond->GetOptional(1)));
            break;
        case VZSOFTTYPE_INT32:
            bounds.Format("%d, %d", pCond->GetOptional(0), pCond->GetOptional(1));
            break;
        case VZSOFTTYPE_TEXT:
            bounds = piece(pCond->GetOptional(0)) + ", " + piece(pCond->GetOptional(1));
            break;
        default: VZASSERT(!"range text for a field that is neither a number nor a text");
        }
        text += bounds + "]";
    }
    return text;
}

VZSoftRec* VZSoftRec::CreateByID(WORD nRecordID, BOOL bTyped)
{
    // Untyped, the ID gives a VZSoftRecMem, which keeps its values in cells of its own and needs
    // no class made for that record.
    if (!bTyped)
        return VZSDO_NEW(0, new VZSoftRecMem(nRecordID));
    // The typed records (application, voice item, fax item, restriction and permission
    // item) are the controller's classes; it answers null for every other id.
    VZASSERT(GetWinApp() != nullptr);
    VZSoftRec* pRec = GetWinApp()->CreateTypedRecord(nRecordID);
    VZASSERT(pRec != nullptr);
    return pRec;
}

void VZSoftRec::DumpField(WORD nFieldID, CString& rOut)
{
    CString line;
    rOut += "=========\n";
    // FindVirtualField is used so that a dump does not create the fields it reports on.
    VZVirtualField* pField = FindVirtualField(nFieldID);
    if (!pField) {
        line.Format("No VirtualField for FieldID: '%d'\n", nFieldID);
        rOut += line;
        return;
    }
    CString name;
    name.LoadString(nFieldID);
    line.Format("VirtualField's FieldID (IDF_X_X_...):   %d\n", nFieldID);
    rOut += line;
    line.Format("   Field Name: '%s'\n", static_cast<const char*>(name));
    rOut += line;
    line.Format("   NativeType (VZSOFTTYPE):             %s\n", GetSoftTypeName(GetNativeType(nFieldID)));
    rOut += line;
    line.Format("   Mem representation (VZ_FLDS_MEM...): %s\n", GetMemRepName(GetMemRepresentation(nFieldID)));
    rOut += line;
    if (!pField->HasValue()) {
        rOut += "      No Value im map\n";
        return;
    }
    rOut += "       #    Type     Value (conv to text)\n";
    for (int i = 0; i < pField->GetNbViews(); ++i) {
        VZValue* pView = pField->GetView(i);
        CString text;
        // A record set is kept away from the text conversion that the other types go through.
        if (pView->GetType() == VZSOFTTYPE_RECORDSET) {
            text = "<<RecordSet: cannot display>>";
        } else {
            VZText asText;
            asText.Assign(*pView);
            text = asText.AsText();
        }
        line.Format("      %02d  %s   \"%s\"\n", i, GetSoftTypeName(pView->GetType()), static_cast<const char*>(text));
        rOut += line;
    }
}

void VZSoftRec::Dump(CString& rOut)
{
    const CString stars('*', 57);
    CString line;
    rOut += stars + "\n";
    line.Format("SoftRec ID:   %d\n", GetID());
    rOut += line;
    rOut += stars + "\n";
    // Without a data section the dump ends after the heading.
    VZSection* pData = m_pSoftRecDef->GetData();
    for (int i = 0; pData && i < pData->GetNbStatements(VZ_BODY_LIST); ++i)
        DumpField(pData->GetStatement(VZ_BODY_LIST, i)->GetParam(0), rOut);
}

// The diagnostic trace of this build is the standard error stream.
void VZSoftRec::Dump()
{
    CString text;
    Dump(text);
    std::fputs(text, stderr);
}

// ---- VZSoftRecMem

VZSoftRecMem::~VZSoftRecMem()
{
    // Values views go first: a record-set view points into its cell.
    DiscardChanges();
    // A void pointer must be deleted as the type InitStorage made it with, which m_pMemReps
    // remembers; BOOL cells are therefore deleted as LONG. When InitStorage has not run, m_nFields
    // should be 0 for the loop to do nothing.
    for (int i = 0; i < m_nFields; ++i) {
        void* pCell = m_ppCells[i];
        switch (m_pMemReps[i]) {
        case VZ_FLDS_MEMINT32:
        case VZ_FLDS_MEMBOOL: delete static_cast<LONG*>(pCell); break;
        case VZ_FLDS_MEMINT16: delete static_cast<SHORT*>(pCell); break;
        case VZ_FLDS_MEMSTRING: delete static_cast<CString*>(pCell); break;
        case VZ_FLDS_MEMOBARRAY: delete static_cast<VZObArray*>(pCell); break;  // not the records in it
        default: break;
        }
    }
    delete[] m_ppCells;
    delete[] m_pFieldIDs;
    delete[] m_pMemReps;
}

void VZSoftRecMem::InitStorage(WORD)
{
    // The cells for all data fields are made in one go, whichever field was asked for, and later
    // calls return here.
    if (m_ppCells)
        return;
    VZSection* pData = m_pSoftRecDef->GetData();
    const int n = pData->GetNbStatements(VZ_BODY_LIST);
    m_ppCells = VZSDO_NEW(0, new void*[n]());
    m_pFieldIDs = VZSDO_NEW(0, new WORD[n]());
    m_pMemReps = VZSDO_NEW(0, new WORD[n]());
    for (int i = 0; i < n; ++i) {
        const WORD nFieldID = pData->GetStatement(VZ_BODY_LIST, i)->GetParam(0);
        const WORD wMemRep = GetMemRepresentation(nFieldID);
        void* pCell = nullptr;
        switch (wMemRep) {
        case VZ_FLDS_MEMINT32:
        case VZ_FLDS_MEMBOOL: pCell = VZSDO_NEW(0, new LONG(0)); break;
        case VZ_FLDS_MEMINT16: pCell = VZSDO_NEW(0, new SHORT(0)); break;
        case VZ_FLDS_MEMSTRING: pCell = VZSDO_NEW(0, new CString); break;
        case VZ_FLDS_MEMOBARRAY: pCell = VZSDO_NEW(0, new VZObArray); break;
        default: VZASSERT(!"memory records hold no CHAR or string-table-id cells");
        }
        m_ppCells[i] = pCell;
        m_pFieldIDs[i] = nFieldID;
        m_pMemReps[i] = wMemRep;
        // Raised after each finished cell, so if a later step throws, the destructor visits just
        // the entries that are complete.
        m_nFields = i + 1;
    }
}

void* VZSoftRecMem::GetFieldStorage(WORD nFieldID)
{
    PrepareField(nFieldID);
    // The three arrays run in parallel, so the index that matches the ID is also the index of its
    // cell.
    for (int i = 0; i < m_nFields; ++i)
        if (m_pFieldIDs[i] == nFieldID)
            return m_ppCells[i];
    VZASSERT(!"field of the record's Data section");
    return nullptr;
}

void VZSoftRecMem::CopyFrom(VZSoftRec& rSoftRec)
{
    // Equal IDs mean the same definition, so both records have the fields walked below.
    VZASSERT(GetID()==rSoftRec.GetID());
    VZSection* pData = m_pSoftRecDef->GetData();
    for (int i = 0; i < pData->GetNbStatements(VZ_BODY_LIST); ++i) {
        const WORD nFieldID = pData->GetStatement(VZ_BODY_LIST, i)->GetParam(0);
        // Copies by field value and not cell by cell, so the source may be a record class that
        // stores its fields in another form.
        VZFieldValue(nFieldID, this).Assign(VZFieldValue(nFieldID, &rSoftRec));
    }
}
