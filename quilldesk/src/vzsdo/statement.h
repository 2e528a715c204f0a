// Statements of a loaded definition: each keeps its words in file order (token, fixed
// words, optional words). The concrete classes fix the word counts per token.
#pragma once

#include "vzcommon/VZafx.h"
#include "vzsdo/sdotokens.h"

#include <windows.h>

class VZResNav;

class VZStatement : public VZObject {
public:
    // A statement with no words: only a search key is built this way (SetType, SetParam).
    VZStatement();
    ~VZStatement() override;

    // Called once the statement is completely read.
    virtual void CheckEnd();
    // Number of optional words, from the words read so far.
    virtual int GetOptionalCount();
    // Position among the optional words of the word that belongs to a flag.
    virtual int GetOptionalIndex(WORD wFlag);
    virtual void Read(VZResNav& nav);

    WORD GetType() const;
    WORD GetParam(int i) const;
    WORD GetStyle() const;
    BOOL HasStyle(WORD wFlags) const;
    WORD GetStyleBits(WORD wMask) const;
    WORD GetOptional(int i) const;
    WORD GetOptionalByStyle(WORD wFlag);
    BOOL IsEqual(const VZStatement& other) const;
    void SetType(WORD wToken);
    void SetParam(int i, WORD w);

    int GetNbFixed() const { return m_nFixed; }
    int GetNbWords() const;

protected:
    explicit VZStatement(int nFixed);
    // The first fixed word of most statements names something and is never 0.
    void CheckFirstWord() const;

    VZWordArray* m_pParams;
    int m_nFixed;
};

class VZSRVersionStatement : public VZStatement {
public:
    VZSRVersionStatement() : VZStatement(2) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
};

class VZStyleStatement : public VZStatement {
public:
    VZStyleStatement() : VZStatement(1) {}
    void CheckEnd() override {}
    int GetOptionalCount() override { return 0; }
};

class VZNotifStatement : public VZStatement {
public:
    VZNotifStatement() : VZStatement(2) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
};

class VZExtensionStatement : public VZStatement {
public:
    VZExtensionStatement() : VZStatement(2) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
};

class VZReactionStatement : public VZStatement {
public:
    // The optional word of a set-text reaction is asked for under this value.
    enum { OptionalKey = 1128 };
    VZReactionStatement() : VZStatement(3) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
    int GetOptionalIndex(WORD wFlag) override;
};

class VZMsgBoxStatement : public VZStatement {
public:
    VZMsgBoxStatement() : VZStatement(3) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
    int GetOptionalIndex(WORD wFlag) override;
};

// A statement no definition may hold: creating one fails the internal check.
class VZMsgBeepStatement : public VZStatement {
public:
    VZMsgBeepStatement();
};

class VZSoftDlgStatement : public VZStatement {
public:
    VZSoftDlgStatement() : VZStatement(2) {}
    void CheckEnd() override {}
    int GetOptionalCount() override { return 0; }
};

class VZDlgResStatement : public VZStatement {
public:
    VZDlgResStatement() : VZStatement(1) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
};

class VZFieldStatement : public VZStatement {
public:
    VZFieldStatement() : VZStatement(3) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
    int GetOptionalIndex(WORD wFlag) override;
};

class VZPlainCtrlStatement : public VZStatement {
public:
    VZPlainCtrlStatement() : VZStatement(3) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
    int GetOptionalIndex(WORD wFlag) override;
};

class VZSubCtrlStatement : public VZStatement {
public:
    VZSubCtrlStatement() : VZStatement(1) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
};

class VZSoftPropSheetStatement : public VZStatement {
public:
    VZSoftPropSheetStatement() : VZStatement(1) {}
    void CheckEnd() override {}
    int GetOptionalCount() override { return 0; }
};

class VZParamStatement : public VZStatement {
public:
    VZParamStatement() : VZStatement(2) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
};

class VZDlgHelpStatement : public VZStatement {
public:
    VZDlgHelpStatement() : VZStatement(1) {}
    void CheckEnd() override {}
    int GetOptionalCount() override;
};

// Statement lists of a multi-line statement and the per-kind section lists of a
// definition: arrays that do not own their elements (the holders delete them).
class VZStatementArray : public VZObArray {
public:
    VZStatement* GetStatement(int i) const { return static_cast<VZStatement*>(GetAt(i)); }
};
