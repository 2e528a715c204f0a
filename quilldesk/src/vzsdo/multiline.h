// Statements with lists: the sections of a definition, the branches of a condition, group
// controls with their members and data links with their parameters. Also the conditional
// walk over a list, which skips what the conditions of a soft record rule out.
#pragma once

#include "vzsdo/statement.h"

class VZSection;
class VZSoftRec;
class VZStatementPos;

// Selects the header or the body list of a multi-line statement.
enum VZStatementList { VZ_HEADER_LIST = 0, VZ_BODY_LIST = 1 };

class VZMultiLineStatement : public VZStatement {
public:
    ~VZMultiLineStatement() override;

    void CheckEnd() override;
    void Read(VZResNav& nav) override;
    virtual void ReadHeader(VZResNav& nav);
    virtual void CreateChild(WORD wToken, VZStatementList list, VZResNav& nav);
    virtual void CheckHeaderToken(WORD wToken);
    virtual void CheckBodyToken(WORD wToken);

    BOOL HasFirstLine() const { return m_bFirstLine; }
    VZSection* GetSection() const { return m_pSection; }
    void SetSection(VZSection* pSection) { m_pSection = pSection; }

    int GetNbStatements(VZStatementList list) const;
    VZStatement* GetStatement(VZStatementList list, int i) const;
    VZStatement* FindByType(VZStatementList list, WORD wToken) const;
    VZStatement* FindByParam(VZStatementList list, int i, WORD wValue, BOOL bMustExist) const;
    int CountWithStyle(VZStatementList list, WORD wFlag) const;
    int CountOfType(VZStatementList list, WORD wToken) const;
    static VZStatement* CreateStatement(WORD wToken);
    void AddStatement(VZStatement* pStatement, VZStatementList list);

    // Conditional walk (see the cpp file).
    VZStatementPos* First(VZStatementList list, VZSoftRec* pRec, VZStatementPos*& rpPos, BOOL bCreate);
    VZStatementPos* Next(VZStatementList list, VZSoftRec* pRec, VZStatementPos*& rpPos);
    VZStatement* GetAt(VZStatementList list, const VZStatementPos* pPos) const;

protected:
    VZMultiLineStatement(int nFixed, BOOL bFirstLine);
    // Body: words up to the block end, each a statement the body accepts.
    void ReadBody(VZResNav& nav);
    VZStatementArray* List(VZStatementList list) const;

    VZStatementArray* m_pHeaderStatements = nullptr;
    VZStatementArray* m_pCoreStatements = nullptr;
    VZSection* m_pSection = nullptr;
    BOOL m_bFirstLine;
};

// Own words, then a body only when the next word is the block start; never a header.
class VZModMultiLineStatement : public VZMultiLineStatement {
public:
    void Read(VZResNav& nav) override;

protected:
    explicit VZModMultiLineStatement(int nFixed) : VZMultiLineStatement(nFixed, TRUE) {}
};

class VZDataLinkStatement : public VZModMultiLineStatement {
public:
    VZDataLinkStatement() : VZModMultiLineStatement(3) {}
    void CheckEnd() override;
    int GetOptionalCount() override;
    void CheckBodyToken(WORD wToken) override;
};

class VZGroupCtrlStatement : public VZMultiLineStatement {
public:
    VZGroupCtrlStatement() : VZMultiLineStatement(3, TRUE) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
    int GetOptionalIndex(WORD wFlag) override;
    void CheckBodyToken(WORD wToken) override;
};

// A statement without own words. Plain sections are the branches of a condition and take
// the body rules of their enclosing section; the concrete sections carry their own rules.
class VZSection : public VZMultiLineStatement {
public:
    VZSection();
    void CheckEnd() override {}

protected:
    explicit VZSection(WORD wToken);
};

class VZReferencesSection : public VZSection {
public:
    VZReferencesSection() : VZSection(SD_REFERENCES) {}
    void CheckHeaderToken(WORD wToken) override;
    void CheckBodyToken(WORD wToken) override;
};

class VZDataSection : public VZSection {
public:
    VZDataSection() : VZSection(SD_DATA) {}
    void CheckHeaderToken(WORD wToken) override;
    void CheckBodyToken(WORD wToken) override;
};

class VZVerificationSection : public VZSection {
public:
    VZVerificationSection() : VZSection(SD_VERIFICATION) {}
    void CheckHeaderToken(WORD wToken) override;
    void CheckBodyToken(WORD wToken) override;
};

class VZDlgDataLinkSection : public VZSection {
public:
    VZDlgDataLinkSection() : VZSection(SD_DLGDATALINK) {}
    void CheckHeaderToken(WORD wToken) override;
    void CheckBodyToken(WORD wToken) override;
};

class VZSoftControlSection : public VZSection {
public:
    VZSoftControlSection() : VZSection(SD_SOFTCONTROL) {}
    void CheckHeaderToken(WORD wToken) override;
    void CheckBodyToken(WORD wToken) override;
};

class VZNotificationSection : public VZSection {
public:
    VZNotificationSection() : VZSection(SD_NOTIFICATION) {}
    void CheckHeaderToken(WORD wToken) override;
    void CheckBodyToken(WORD wToken) override;
};

class VZSectionArray : public VZObArray {
public:
    VZSection* GetSection(int i) const { return static_cast<VZSection*>(GetAt(i)); }
};

// Where a conditional walk stands in one list: the index there and, when that statement
// is a condition, the position inside the branch being walked. Owns the chain below it.
class VZStatementPos : public VZObject {
public:
    VZStatementPos() = default;
    ~VZStatementPos() override;

    int m_nIndex = 0;
    VZStatementPos* m_pCondStatementPos = nullptr;

    VZStatementPos* GetCondStatementPos() const { return m_pCondStatementPos; }
};

class VZCondStatementPos : public VZStatementPos {
public:
    explicit VZCondStatementPos(int nBranch = 1) : m_nBranch(nBranch) {}
    int m_nBranch;  // 1 THEN, anything else ELSE
};
