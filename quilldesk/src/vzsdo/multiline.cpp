/*
 * Builds the tree of statements from the resource words and walks it under the conditions of a
 * record. Read takes a statement's own words, then the header up to SD_BEGIN, then the body up to
 * SD_ENDBLOCK; for each word the token check runs first, then CreateChild makes the child, lists
 * it and lets it read itself, so nesting follows from recursion. The section classes differ mainly
 * in the tokens they accept. First, Next and GetAt later step through a list, entering the chosen
 * branch of each COND, with the place kept in a VZStatementPos that the walk deletes when it runs
 * out.
 */
#include "vzsdo/multiline.h"

#include "vzsdo/condstatement.h"
#include "vzsdo/resnav.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/sdostrings.h"

namespace {

void DeleteList(VZStatementArray* pList)
{
    if (!pList)
        return;
    // The statements go first, since they are reached through the array that is deleted after
    // them.
    for (int i = 0; i < pList->GetSize(); ++i)
        delete pList->GetStatement(i);
    delete pList;
}

VZCondStatement* AsCond(VZStatement* p)
{
    return p->GetType() == SD_COND ? static_cast<VZCondStatement*>(p) : nullptr;
}

} // namespace

VZMultiLineStatement::VZMultiLineStatement(int nFixed, BOOL bFirstLine) : VZStatement(nFixed), m_bFirstLine(bFirstLine)
{
}

// Both lists own their statements. m_pSection is only a reference, and in a section it points to
// the object itself, so it must not be deleted here.
VZMultiLineStatement::~VZMultiLineStatement()
{
    DeleteList(m_pHeaderStatements);
    DeleteList(m_pCoreStatements);
}

void VZMultiLineStatement::CheckEnd() { VZASSERT(!"CheckEnd of a multi-line base class"); }
void VZMultiLineStatement::CheckHeaderToken(WORD) { VZASSERT(!"header statement where none is allowed"); }

void VZMultiLineStatement::CheckBodyToken(WORD wToken)
{
    // A plain section starts with m_pSection set to itself, which would make this call recurse
    // without end. A branch therefore needs its enclosing section set before its body is read.
    VZASSERT(m_pSection != nullptr && m_pSection != this);
    m_pSection->CheckBodyToken(wToken);
}

void VZMultiLineStatement::Read(VZResNav& nav)
{
    if (m_bFirstLine)
        VZStatement::Read(nav);
    ReadHeader(nav);
    // The header loop also stops at SD_END, so this tells a real body start from data that ran
    // out.
    VZASSERT(nav.GetCurrentToken() == SD_BEGIN);
    ReadBody(nav);
}

void VZMultiLineStatement::ReadHeader(VZResNav& nav)
{
    // Each child consumes its own words in CreateChild, so the next word fetched here is again in
    // token position.
    for (WORD w = nav.GetNextToken(); w != SD_END && w != SD_BEGIN; w = nav.GetNextToken()) {
        CheckHeaderToken(w);
        CreateChild(w, VZ_HEADER_LIST, nav);
    }
}

void VZMultiLineStatement::ReadBody(VZResNav& nav)
{
    for (;;) {
        const WORD w = nav.GetNextToken();
        if (w == SD_ENDBLOCK) {
            CheckEnd();
            return;
        }
        VZASSERT(w != SD_END);  // the data ended inside a block
        CheckBodyToken(w);
        CreateChild(w, VZ_BODY_LIST, nav);
    }
}

void VZMultiLineStatement::CreateChild(WORD wToken, VZStatementList list, VZResNav& nav)
{
    VZStatement* pStatement = CreateStatement(wToken);
    // The section must be handed over before Read, because the branches of the condition take
    // their body rules from it.
    if (wToken == SD_COND)
        static_cast<VZCondStatement*>(pStatement)->SetSection(m_pSection);
    // An extension goes to the body list whichever list was asked for. Adding the child before it
    // reads also gives it an owner from the start.
    AddStatement(pStatement, wToken == SD_EXTENSION ? VZ_BODY_LIST : list);
    pStatement->Read(nav);
    // A child with a block has already been checked at its SD_ENDBLOCK; this second call also
    // covers children that had no block.
    pStatement->CheckEnd();
}

namespace {

VZStatement* NewStatement(WORD wToken)
{
    // Section tokens such as SD_DATA have no case here, so a section cannot be made as a child
    // statement.
    switch (wToken) {
    case SD_SRVERSION: return new VZSRVersionStatement;
    case SD_SRSTYLE: return new VZStyleStatement;
    case SD_NOTIF: return new VZNotifStatement;
    case SD_COND: return new VZCondStatement;
    case SD_EXTENSION: return new VZExtensionStatement;
    case SD_REACTION: return new VZReactionStatement;
    case SD_MSGBOX: return new VZMsgBoxStatement;
    case SD_MSGBEEP: return new VZMsgBeepStatement;
    case SD_SOFTDLG: return new VZSoftDlgStatement;
    case SD_DLGRES: return new VZDlgResStatement;
    case SD_FIELD: return new VZFieldStatement;
    case SD_DATALINK: return new VZDataLinkStatement;
    case SD_PLAINCTRL: return new VZPlainCtrlStatement;
    case SD_GROUPCTRL: return new VZGroupCtrlStatement;
    case SD_SUBCTRL: return new VZSubCtrlStatement;
    case SD_PROPSHEET: return new VZSoftPropSheetStatement;
    case SD_PARAM: return new VZParamStatement;
    case SD_DLGHELP: return new VZDlgHelpStatement;
    default:
        VZAssertFailed("(word in token position is a statement token)", __FILE__, __LINE__);
    }
}

} // namespace

VZStatement* VZMultiLineStatement::CreateStatement(WORD wToken)
{
    return VZSDO_NEW(0, NewStatement(wToken));
}

VZStatementArray* VZMultiLineStatement::List(VZStatementList list) const
{
    return list == VZ_HEADER_LIST ? m_pHeaderStatements : m_pCoreStatements;
}

void VZMultiLineStatement::AddStatement(VZStatement* pStatement, VZStatementList list)
{
    // A reference to the member pointer, so that an array made on first use is stored in the
    // statement. Lists that never receive a statement stay null.
    VZStatementArray*& rpList = list == VZ_HEADER_LIST ? m_pHeaderStatements : m_pCoreStatements;
    if (!rpList)
        rpList = VZSDO_NEW(IDS_SDO_NEW_STATEMENTARRAY, new VZStatementArray);
    rpList->Add(pStatement);
}

// A list that was never created counts as empty, which lets the loops below run without a null
// test.
int VZMultiLineStatement::GetNbStatements(VZStatementList list) const
{
    const VZStatementArray* p = List(list);
    return p ? p->GetSize() : 0;
}

VZStatement* VZMultiLineStatement::GetStatement(VZStatementList list, int i) const
{
    VZASSERT(i >= 0 && i < GetNbStatements(list));
    return List(list)->GetStatement(i);
}

// Returns the first match in this list only; statements inside the branches of a COND are not
// searched. Use it where the token must be present, as a miss asserts.
VZStatement* VZMultiLineStatement::FindByType(VZStatementList list, WORD wToken) const
{
    for (int i = 0; i < GetNbStatements(list); ++i)
        if (GetStatement(list, i)->GetType() == wToken)
            return GetStatement(list, i);
    VZASSERT(!"FindByType: no statement of that token");
    return nullptr;
}

VZStatement* VZMultiLineStatement::FindByParam(VZStatementList list, int i, WORD wValue, BOOL bMustExist) const
{
    for (int n = 0; n < GetNbStatements(list); ++n) {
        VZStatement* p = GetStatement(list, n);
        // Lists may mix statements of different lengths, so the index is tested first and
        // statements with too few fixed words are passed over.
        if (i < p->GetNbFixed() && p->GetParam(i) == wValue)
            return p;
    }
    VZASSERT(!bMustExist);
    return nullptr;
}

// A COND counts as one statement here, whatever its branches hold.
int VZMultiLineStatement::CountWithStyle(VZStatementList list, WORD wFlag) const
{
    int n = 0;
    for (int i = 0; i < GetNbStatements(list); ++i)
        n += GetStatement(list, i)->HasStyle(wFlag) ? 1 : 0;
    return n;
}

int VZMultiLineStatement::CountOfType(VZStatementList list, WORD wToken) const
{
    int n = 0;
    for (int i = 0; i < GetNbStatements(list); ++i)
        n += GetStatement(list, i)->GetType() == wToken ? 1 : 0;
    return n;
}

// Conditional walk. A position names a statement of the list; for a COND it also holds the
// position inside the branch that the COND chose when the walk reached it. Conditions are
// evaluated when reached, against the record's values at that moment.
VZStatementPos* VZMultiLineStatement::First(VZStatementList list, VZSoftRec* pRec, VZStatementPos*& rpPos,
                                            BOOL bCreate)
{
    // With bCreate the caller passes a null pointer and receives a new position. Without it the
    // caller supplies the object, which allows a derived position such as VZCondStatementPos to be
    // filled in.
    if (bCreate) {
        VZASSERT(rpPos == nullptr);
        rpPos = VZSDO_NEW(0, new VZStatementPos);
    } else {
        VZASSERT(rpPos != nullptr);
    }
    for (int i = 0; i < GetNbStatements(list); ++i) {
        VZStatement* s = GetStatement(list, i);
        VZCondStatement* pCond = AsCond(s);
        if (!pCond) {
            rpPos->m_nIndex = i;
            return rpPos;
        }
        // A null result means that the condition offers nothing to visit, so the walk moves on to
        // the next statement.
        if (VZCondStatementPos* pBranchPos = pCond->EvaluateFirst(list, pRec)) {
            rpPos->m_nIndex = i;
            rpPos->m_pCondStatementPos = pBranchPos;
            return rpPos;
        }
    }
    // An empty walk deletes the position even when the caller supplied it, and clears the caller's
    // pointer through the reference.
    delete rpPos;
    rpPos = nullptr;
    return nullptr;
}

// Moves on inside the current branch first, then along this list. With the list A, COND, D and a
// chosen branch holding B and C, the walk visits A at index 0, B and C both at index 1 with inner
// positions 0 and 1, then D at index 2; the following call deletes the position and returns null.
VZStatementPos* VZMultiLineStatement::Next(VZStatementList list, VZSoftRec* pRec, VZStatementPos*& rpPos)
{
    VZASSERT(rpPos != nullptr);
    const int i = rpPos->m_nIndex;
    const int n = GetNbStatements(list);
    VZASSERT(i >= 0 && i < n);
    if (rpPos->m_pCondStatementPos) {
        VZCondStatement* pCond = AsCond(GetStatement(list, i));
        VZASSERT(pCond != nullptr);
        if (pCond->NextInBranch(list, pRec, rpPos->m_pCondStatementPos))
            return rpPos;
        rpPos->m_pCondStatementPos = nullptr;  // deleted by the inner walk
    }
    for (int j = i + 1; j < n; ++j) {
        rpPos->m_nIndex = j;
        VZStatement* s = GetStatement(list, j);
        VZCondStatement* pCond = AsCond(s);
        if (!pCond) {
            VZASSERT(rpPos->m_pCondStatementPos == nullptr);
            return rpPos;
        }
        if (VZCondStatementPos* pBranchPos = pCond->EvaluateFirst(list, pRec)) {
            rpPos->m_pCondStatementPos = pBranchPos;
            return rpPos;
        }
    }
    delete rpPos;
    rpPos = nullptr;
    return nullptr;
}

// Follows the chain of positions down, so a caller gets the statement inside the branch and not
// the COND around it.
VZStatement* VZMultiLineStatement::GetAt(VZStatementList list, const VZStatementPos* pPos) const
{
    VZASSERT(pPos != nullptr);
    VZStatement* s = GetStatement(list, pPos->m_nIndex);
    if (!pPos->m_pCondStatementPos)
        return s;
    VZCondStatement* pCond = AsCond(s);
    VZASSERT(pCond != nullptr);
    return pCond->GetAtInBranch(list, pPos->m_pCondStatementPos);
}

void VZModMultiLineStatement::Read(VZResNav& nav)
{
    VZStatement::Read(nav);
    // Only peeks, because a word other than SD_BEGIN belongs to the next statement and must be
    // left for the parent's loop.
    if (nav.PeekNextToken() != SD_BEGIN)
        return;
    nav.GetNextToken();
    ReadBody(nav);
}

// A data link without a block never enters ReadBody, so the call from CreateChild is the one that
// catches its missing parameters.
void VZDataLinkStatement::CheckEnd()
{
    // Style 0x002 asks for parameters: a data link with it and no PARAM is malformed.
    VZASSERT(!HasStyle(0x002) || GetNbStatements(VZ_BODY_LIST) > 0);
}

int VZDataLinkStatement::GetOptionalCount()
{
    CheckFirstWord();
    return 0;
}

void VZDataLinkStatement::CheckBodyToken(WORD wToken) { VZASSERT(wToken == SD_PARAM); }

int VZGroupCtrlStatement::GetOptionalCount()
{
    CheckFirstWord();
    switch (GetParam(1)) {
    case SD_EDITUPDOWN:
        return 2;
    case SD_APPFILECOMBO:
        // Style 0x004 adds a second optional word, the one GetOptionalIndex places at index 1.
        return HasStyle(0x004) ? 2 : 1;
    default:
        return 0;
    }
}

int VZGroupCtrlStatement::GetOptionalIndex(WORD wFlag)
{
    VZASSERT(wFlag == 0x004);
    return 1;
}

void VZGroupCtrlStatement::CheckBodyToken(WORD wToken) { VZASSERT(wToken == SD_SUBCTRL); }

VZSection::VZSection() : VZMultiLineStatement(0, FALSE)
{
    // Being its own section lets a concrete section pass itself to the conditions in its body
    // through CreateChild.
    m_pSection = this;
}

VZSection::VZSection(WORD wToken) : VZSection()
{
    // Sections keep their token as word 0 so GetType names the kind.
    m_pParams->Add(wToken);
}

void VZReferencesSection::CheckHeaderToken(WORD) { VZASSERT(!"REFERENCES takes no header statement"); }
void VZReferencesSection::CheckBodyToken(WORD w)
{
    VZASSERT(w == SD_SOFTDLG || w == SD_DLGRES || w == SD_PROPSHEET || w == SD_DLGHELP);
}

void VZDataSection::CheckHeaderToken(WORD w) { VZASSERT(w == SD_SRVERSION); }
void VZDataSection::CheckBodyToken(WORD w) { VZASSERT(w == SD_FIELD); }

void VZVerificationSection::CheckHeaderToken(WORD w) { VZASSERT(w == SD_SRVERSION || w == SD_SRSTYLE); }
// Conditions are accepted in this section and in the notification section; the other concrete
// sections reject SD_COND, so their lists stay flat.
void VZVerificationSection::CheckBodyToken(WORD w) { VZASSERT(w == SD_MSGBOX || w == SD_COND); }

void VZDlgDataLinkSection::CheckHeaderToken(WORD w) { VZASSERT(w == SD_SRVERSION); }
void VZDlgDataLinkSection::CheckBodyToken(WORD w) { VZASSERT(w == SD_DATALINK); }

void VZSoftControlSection::CheckHeaderToken(WORD w) { VZASSERT(w == SD_SRVERSION || w == SD_NOTIF); }
void VZSoftControlSection::CheckBodyToken(WORD w) { VZASSERT(w == SD_PLAINCTRL || w == SD_GROUPCTRL); }

void VZNotificationSection::CheckHeaderToken(WORD w) { VZASSERT(w == SD_NOTIF); }
void VZNotificationSection::CheckBodyToken(WORD w)
{
    VZASSERT(w == SD_REACTION || w == SD_COND || w == SD_EXTENSION);
}

VZStatementPos::~VZStatementPos()
{
    // Deleting the inner position runs this destructor again, so the whole chain of nested
    // branches goes with the outermost one.
    delete m_pCondStatementPos;
}
