// COND: makes the statements of a verification or notification section depend on the
// current value of one field of a soft record.
#pragma once

#include "vzsdo/multiline.h"

class VZCondStatement : public VZStatement {
public:
    enum Decision { ResultNone = 0, ResultThen = 1, ResultElse = 2 };

    // Style bits
    enum : WORD {
        Invert = 0x001,
        RangeInclusive = 0x010,
        RangeExclusive = 0x020,
        Blank = 0x040,
        Reserved = 0x080,
        Equal = 0x100,
        Greater = 0x200,
        OperandIsField = 0x400,
        Length = 0x800,
    };

    VZCondStatement() : VZStatement(2) {}
    ~VZCondStatement() override;

    void CheckEnd() override {}
    int GetOptionalCount() override;
    void Read(VZResNav& nav) override;

    // 1 when the condition holds for the record now.
    BOOL Evaluate(VZSoftRec* pRec) const;
    // The position of the first qualifying statement of the chosen branch, or none.
    VZCondStatementPos* EvaluateFirst(VZStatementList list, VZSoftRec* pRec);
    VZStatementPos* NextInBranch(VZStatementList list, VZSoftRec* pRec, VZStatementPos*& rpBranchPos);
    VZStatement* GetAtInBranch(VZStatementList list, const VZStatementPos* pBranchPos) const;

    VZSection* GetThenSection();
    VZSection* GetElseSection();
    BOOL HasThen() const { return m_pThen != nullptr; }
    BOOL HasElse() const { return m_pElse != nullptr; }

    VZSection* GetSection() const { return m_pSection; }
    void SetSection(VZSection* pSection) { m_pSection = pSection; }

private:
    void ReadInto(WORD wToken, VZResNav& nav);
    VZSection* Branch(int nBranch) const { return nBranch == 1 ? m_pThen : m_pElse; }

    Decision m_ResultDecision = ResultNone;
    VZSection* m_pThen = nullptr;
    VZSection* m_pElse = nullptr;
    VZSection* m_pSection = nullptr;
};
