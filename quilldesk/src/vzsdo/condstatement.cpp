/*
 * Reads a conditional statement from a token stream and later picks one of its two statement lists
 * by testing a field of a soft record. Read fills the THEN and ELSE sections, both set up from the
 * enclosing section, which must therefore be set first. EvaluateFirst tests the condition once and
 * starts a walk whose position stores the branch number. NextInBranch and GetAtInBranch follow
 * that number without testing again, so a walk stays in its branch even if the record changes on
 * the way.
 */
#include "vzsdo/condstatement.h"

#include "vzsdo/fieldvalue.h"
#include "vzsdo/resnav.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softrec.h"

// The statement owns its two branches; the enclosing section is merely referred to and is not
// deleted here.
VZCondStatement::~VZCondStatement()
{
    delete m_pThen;
    delete m_pElse;
}

// The number of operand words that follow the field: a range has a lower and an upper limit, while
// blank and length tests store none. Style 0x010 gives 2, 0x900 gives 0 and 0x100 gives 1.
int VZCondStatement::GetOptionalCount()
{
    CheckFirstWord();
    if (HasStyle(RangeExclusive | RangeInclusive))
        return 2;
    if (HasStyle(Blank | Length))
        return 0;
    return 1;
}

// Creates the branch on first use, after which HasThen answers true. Evaluation reads m_pThen
// directly, so an absent branch stays absent there.
VZSection* VZCondStatement::GetThenSection()
{
    if (!m_pThen) {
        m_pThen = VZSDO_NEW(0, new VZSection);
        m_pThen->SetSection(m_pSection);
    }
    return m_pThen;
}

VZSection* VZCondStatement::GetElseSection()
{
    if (!m_pElse) {
        m_pElse = VZSDO_NEW(0, new VZSection);
        m_pElse->SetSection(m_pSection);
    }
    return m_pElse;
}

// The token has already been taken from the stream, so it is handed on; it is checked against the
// enclosing section's rules before a child is made from it.
void VZCondStatement::ReadInto(WORD wToken, VZResNav& nav)
{
    VZSection* pBranch = m_ResultDecision == ResultElse ? GetElseSection() : GetThenSection();
    pBranch->CheckBodyToken(wToken);
    pBranch->CreateChild(wToken, VZ_BODY_LIST, nav);
}

// Accepts a block or one bare statement. In a block, THEN and ELSE switch the target for what
// follows, and statements before either marker count as THEN: BEGIN a ELSE b ENDBLOCK puts a in
// THEN and b in ELSE.
void VZCondStatement::Read(VZResNav& nav)
{
    VZASSERT(m_pSection != nullptr);
    VZStatement::Read(nav);
    m_ResultDecision = ResultNone;
    WORD w = nav.GetNextToken();
    if (w == SD_BEGIN) {
        for (w = nav.GetNextToken(); w != SD_END && w != SD_ENDBLOCK; w = nav.GetNextToken()) {
            if (w == SD_THEN) {
                m_ResultDecision = ResultThen;
            } else if (w == SD_ELSE) {
                m_ResultDecision = ResultElse;
            } else {
                if (m_ResultDecision == ResultNone)
                    m_ResultDecision = ResultThen;
                ReadInto(w, nav);
            }
        }
        VZASSERT(w == SD_ENDBLOCK);  // else the data ended inside the block
        return;
    }
    // Single form: the next statement is the whole THEN branch. A block end here would be
    // swallowed and leave the enclosing block without its end, so it is malformed.
    VZASSERT(w != SD_ENDBLOCK);
    m_ResultDecision = ResultThen;
    ReadInto(w, nav);
}

// Null means that the chosen branch is absent or has no qualifying statement.
VZCondStatementPos* VZCondStatement::EvaluateFirst(VZStatementList list, VZSoftRec* pRec)
{
    const BOOL bResult = Evaluate(pRec);
    VZSection* pBranch = bResult ? m_pThen : m_pElse;
    if (!pBranch)
        return nullptr;
    // Made in the derived type so that it carries the branch number; the cast below relies on
    // First handing back this object or null.
    VZStatementPos* pPos = VZSDO_NEW(0, new VZCondStatementPos(bResult ? 1 : 0));
    return static_cast<VZCondStatementPos*>(pBranch->First(list, pRec, pPos, FALSE));
}

// The position must come from EvaluateFirst, as the cast is unchecked. Its branch exists, because
// no position is made for an absent one.
VZStatementPos* VZCondStatement::NextInBranch(VZStatementList list, VZSoftRec* pRec, VZStatementPos*& rpBranchPos)
{
    auto* pPos = static_cast<VZCondStatementPos*>(rpBranchPos);
    VZSection* pBranch = Branch(pPos->m_nBranch);
    VZASSERT(pBranch != nullptr);
    return pBranch->Next(list, pRec, rpBranchPos);
}

VZStatement* VZCondStatement::GetAtInBranch(VZStatementList list, const VZStatementPos* pBranchPos) const
{
    auto* pPos = static_cast<const VZCondStatementPos*>(pBranchPos);
    VZSection* pBranch = Branch(pPos->m_nBranch);
    VZASSERT(pBranch != nullptr);
    return pBranch->GetAt(list, pBranchPos);
}

namespace {

// The application value of length conditions: the minimum password length, 0 without a
// controller or in local mode.
int ApplicationValue()
{
    VZSoftController* pApp = VZSoftObj::GetWinApp();
    if (!pApp || pApp->IsLocalMode())
        return 0;
    return pApp->GetCustomerProfileValue();
}

} // namespace

// Parameter 0 names the field, and its native type selects the comparison. Equal and greater tests
// come first, then ranges, then blank; inversion is applied last, to the result of whichever ran.
BOOL VZCondStatement::Evaluate(VZSoftRec* pRec) const
{
    VZASSERT(pRec != nullptr);
    const WORD f = GetParam(0);
    const WORD t = pRec->GetNativeType(f);
    const VZFieldValue value(f, pRec);
    VZASSERT(HasStyle(0x300 | 0x030 | 0x040 | 0x080));

    // Operand i by the field's type: a signed 16-bit word, a zero-extended word, the text
    // of a string id, or with 0x400 the value of another field of the record.
    auto int16Operand = [&](int i) -> SHORT {
        const WORD w = GetOptional(i);
        return HasStyle(OperandIsField) ? VZFieldValue(w, pRec).AsInt16() : static_cast<SHORT>(w);
    };
    // The same stored word differs by type: 0xFFFF is -1 for a 16-bit field but 65535 here.
    auto int32Operand = [&](int i) -> LONG {
        const WORD w = GetOptional(i);
        return HasStyle(OperandIsField) ? VZFieldValue(w, pRec).AsInt32() : static_cast<LONG>(w);
    };
    auto textOperand = [&](int i) -> CString {
        const WORD w = GetOptional(i);
        if (HasStyle(OperandIsField))
            return VZFieldValue(w, pRec).AsText();
        CString s;
        s.LoadString(w);
        return s;
    };

    const int a = HasStyle(Length) ? ApplicationValue() : 0;
    BOOL c = FALSE;
    if (HasStyle(Equal | Greater)) {
        // Both bits together mean "at least", since the greater test runs when equality has
        // failed: against operand 5, a field of 5 or 6 passes and 4 does not.
        if (HasStyle(Equal)) {
            switch (t) {
            case VZSOFTTYPE_INT16: c = int16Operand(0) == value.AsInt16(); break;
            case VZSOFTTYPE_INT32:
            case VZSOFTTYPE_BOOL: c = int32Operand(0) == value.AsInt32(); break;
            case VZSOFTTYPE_TEXT:
                // A minimum of 0 lets any text pass. With a minimum of 8, Equal takes exactly 8
                // characters, Greater takes 9 or more, and both bits take 8 or more.
                if (HasStyle(Length))
                    c = a == 0 ? TRUE : value.AsText().GetLength() == a;
                else
                    c = VZCompareText(value.AsText(), textOperand(0)) == 0;
                break;
            default: VZASSERT(!"equality test on a field type without one");
            }
        }
        if (!c && HasStyle(Greater)) {
            // The operand stands on the left, so "operand < value" means that the field is
            // greater. Boolean fields have an equality test but no order, and end in the
            // assertion.
            switch (t) {
            case VZSOFTTYPE_INT16: c = int16Operand(0) < value.AsInt16(); break;
            case VZSOFTTYPE_INT32: c = int32Operand(0) < value.AsInt32(); break;
            case VZSOFTTYPE_TEXT:
                if (HasStyle(Length))
                    c = a == 0 ? TRUE : value.AsText().GetLength() > a;
                else
                    c = VZCompareText(value.AsText(), textOperand(0)) > 0;
                break;
            default: VZASSERT(!"greater test on a field type without one");
            }
        }
    } else if (HasStyle(RangeExclusive | RangeInclusive)) {
        // With limits 10 and 20, the inclusive form takes 10 to 20 and the exclusive one 11 to 19.
        // If both bits are set, inclusive wins. The limits must ascend strictly.
        const BOOL bInclusive = HasStyle(RangeInclusive);
        // cmp(x, y): negative, 0 or positive as x sorts before, with or after y.
        int lo_v, v_hi, v_lo;
        switch (t) {
        case VZSOFTTYPE_INT16: {
            const SHORT lo = int16Operand(0), hi = int16Operand(1), v = value.AsInt16();
            VZASSERT(lo < hi);
            lo_v = lo < v ? -1 : (lo == v ? 0 : 1);
            v_hi = v < hi ? -1 : (v == hi ? 0 : 1);
            v_lo = -lo_v;
            break;
        }
        case VZSOFTTYPE_INT32: {
            const LONG lo = int32Operand(0), hi = int32Operand(1), v = value.AsInt32();
            VZASSERT(lo < hi);
            lo_v = lo < v ? -1 : (lo == v ? 0 : 1);
            v_hi = v < hi ? -1 : (v == hi ? 0 : 1);
            v_lo = -lo_v;
            break;
        }
        case VZSOFTTYPE_TEXT: {
            const CString lo = textOperand(0), hi = textOperand(1);
            const CString& v = value.AsText();
            VZASSERT(VZCompareText(lo, hi) < 0);
            lo_v = VZCompareText(lo, v);
            v_hi = VZCompareText(v, hi);
            v_lo = VZCompareText(v, lo);
            break;
        }
        default:
            VZASSERT(!"range test on a field type without one");
            return FALSE;
        }
        // A value above the lower limit still has to be checked against the upper one. A value
        // equal to the lower limit does not, because the lower limit lies below the upper.
        if (lo_v < 0)
            c = v_hi < 0 || (bInclusive && v_hi == 0);
        else
            c = bInclusive && v_lo == 0;
    } else if (HasStyle(Reserved)) {
        VZASSERT(!"reserved condition style 0x080");
    } else if (HasStyle(Blank)) {
        // Only the plain blank style holds on an empty text; every other style with the
        // blank bit gives 0 there, whatever its inversion says.
        if (value.AsText().IsEmpty())
            return GetStyle() == 0x8040;
        // Text that is not empty fails the blank test, so the condition then holds just with
        // Invert: style 0x041 gives 1 for "abc" and 0 for an empty text.
        c = FALSE;
    }
    // The early returns above, for an empty text and for a range on an unsupported type, bypass
    // this inversion.
    return HasStyle(Invert) ? !c : c;
}
