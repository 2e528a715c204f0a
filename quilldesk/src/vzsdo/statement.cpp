/*
 * Stores a statement as one flat array of words and answers questions about it by index: word 0 is
 * the token, then come m_nFixed fixed words, the last of which GetStyle takes as the style, then
 * the optional words. Read appends the token and the fixed words before it asks the virtual
 * GetOptionalCount, because subclasses work out the count from those words. GetOptionalIndex turns
 * a style flag into a place among the optional words, so in a subclass it has to agree with that
 * count.
 */
#include "vzsdo/statement.h"

#include "vzsdo/resnav.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/sdostrings.h"

VZStatement::VZStatement() : VZStatement(0) {}

VZStatement::VZStatement(int nFixed)
    : m_pParams(VZSDO_NEW(IDS_SDO_NEW_WORDARRAY, new VZWordArray)), m_nFixed(nFixed)
{
}

VZStatement::~VZStatement()
{
    delete m_pParams;
}

// Every concrete statement supplies its own end check and word counts.
void VZStatement::CheckEnd() { VZASSERT(!"CheckEnd of a statement base class"); }
int VZStatement::GetOptionalCount()
{
    VZASSERT(!"GetOptionalCount of a statement base class");
    return 0;
}
int VZStatement::GetOptionalIndex(WORD)
{
    VZASSERT(!"GetOptionalIndex for a flag the statement has no word for");
    return 0;
}

// The navigator must already stand on the statement's token; on return it stands on the last word
// read, so the caller moves on from there.
void VZStatement::Read(VZResNav& nav)
{
    m_pParams->Add(nav.GetCurrentToken());
    for (int i = 0; i < m_nFixed; ++i)
        m_pParams->Add(nav.GetNextToken());
    const int nOptional = GetOptionalCount();
    for (int i = 0; i < nOptional; ++i)
        m_pParams->Add(nav.GetNextToken());
}

WORD VZStatement::GetType() const { return m_pParams->GetAt(0); }
WORD VZStatement::GetParam(int i) const
{
    VZASSERT(i >= 0 && i < m_nFixed);
    return m_pParams->GetAt(i + 1);
}
// With three fixed words the style is at index 3, the same word as GetParam(2).
WORD VZStatement::GetStyle() const { return m_pParams->GetAt(m_nFixed); }
// One matching flag is enough; the top four bits are masked off and never match.
BOOL VZStatement::HasStyle(WORD wFlags) const { return (GetStyle() & wFlags & 0x0FFF) != 0; }
WORD VZStatement::GetStyleBits(WORD wMask) const { return GetStyle() & wMask; }
WORD VZStatement::GetOptional(int i) const
{
    VZASSERT(i >= 0);
    return m_pParams->GetAt(m_nFixed + 1 + i);
}
WORD VZStatement::GetOptionalByStyle(WORD wFlag) { return GetOptional(GetOptionalIndex(wFlag)); }
int VZStatement::GetNbWords() const { return m_pParams->GetSize(); }

// Compares only as many words as this statement has, so a short search key matches a longer
// statement that begins with it: {T, 5} equals {T, 5, 7}, but not the other way round.
BOOL VZStatement::IsEqual(const VZStatement& other) const
{
    const int n = m_pParams->GetSize();
    if (other.m_pParams->GetSize() < n)
        return FALSE;
    for (int i = 0; i < n; ++i)
        if (m_pParams->GetAt(i) != other.m_pParams->GetAt(i))
            return FALSE;
    return TRUE;
}

// SetType and SetParam insert and do not overwrite, so a key is built with SetType first and then
// SetParam with i rising from 0.
void VZStatement::SetType(WORD wToken) { m_pParams->InsertAt(0, wToken); }
void VZStatement::SetParam(int i, WORD w) { m_pParams->InsertAt(i + 1, w); }

void VZStatement::CheckFirstWord() const { VZASSERT(m_nFixed == 0 || m_pParams->GetAt(1) != 0); }

int VZSRVersionStatement::GetOptionalCount()
{
    CheckFirstWord();
    return 0;
}

int VZNotifStatement::GetOptionalCount()
{
    CheckFirstWord();
    return 0;
}

int VZExtensionStatement::GetOptionalCount()
{
    CheckFirstWord();
    return 0;
}

int VZReactionStatement::GetOptionalCount()
{
    CheckFirstWord();
    return GetParam(1) == SD_R_SETTEXT ? 1 : 0;
}

int VZReactionStatement::GetOptionalIndex(WORD wFlag)
{
    VZASSERT(wFlag == OptionalKey);
    return 0;
}

int VZMsgBoxStatement::GetOptionalCount()
{
    CheckFirstWord();
    return HasStyle(0x001 | 0x002) ? 1 : 0;
}

int VZMsgBoxStatement::GetOptionalIndex(WORD wFlag)
{
    VZASSERT(wFlag == 0x100);
    return 0;
}

VZMsgBeepStatement::VZMsgBeepStatement() : VZStatement(0)
{
    VZASSERT(!"MSGBEEP statement in a definition");
}

int VZDlgResStatement::GetOptionalCount()
{
    CheckFirstWord();
    return 0;
}

namespace {
// The flag words of FIELD, in the order their words follow the style.
const WORD kFieldFlagOrder[] = {0x002, 0x010, 0x004, 0x008};
} // namespace

int VZFieldStatement::GetOptionalCount()
{
    CheckFirstWord();
    int n = 0;
    for (WORD f : kFieldFlagOrder)
        n += HasStyle(f) ? 1 : 0;
    return n;
}

// Counts the flags set ahead of the wanted one: with style 0x00E the words for 0x002, 0x004 and
// 0x008 are at 0, 1 and 2, as 0x010 is not set and takes no place.
int VZFieldStatement::GetOptionalIndex(WORD wFlag)
{
    int nIndex = 0;
    for (WORD f : kFieldFlagOrder) {
        if (f == wFlag) {
            VZASSERT(HasStyle(wFlag));
            return nIndex;
        }
        nIndex += HasStyle(f) ? 1 : 0;
    }
    VZASSERT(!"FIELD has no word for this flag");
    return 0;
}

int VZPlainCtrlStatement::GetOptionalCount()
{
    CheckFirstWord();
    switch (GetParam(1)) {
    case SD_LISTVIEW:
    case SD_EDIT:
        return HasStyle(0x001) ? 1 : 0;
    case SD_COMBOBOX:
        return HasStyle(0x004) ? 3 : 2;
    default:
        return 1;
    }
}

// Answers from the control's own style, whatever flag was asked for.
int VZPlainCtrlStatement::GetOptionalIndex(WORD)
{
    // 0x001 wins when both bits are set. Otherwise the word is the last of the three that a combo
    // box with 0x004 has, index 2.
    if (HasStyle(0x001))
        return 0;
    VZASSERT(HasStyle(0x004));
    return 2;
}

int VZSubCtrlStatement::GetOptionalCount()
{
    CheckFirstWord();
    return 0;
}

int VZParamStatement::GetOptionalCount()
{
    CheckFirstWord();
    // GetOptionalIndex is not overridden for this statement, so the two words are read with
    // GetOptional(0) and GetOptional(1).
    return HasStyle(0x001) ? 2 : 0;
}

int VZDlgHelpStatement::GetOptionalCount()
{
    CheckFirstWord();
    return 0;
}
