// The program's voice sentences as read-only records for the property dialogs: a user function
// with its sentences (22003), a sentence with its segments (22002), one segment (22001). They
// are snapshots of the engine's symbols, built when first prepared and never written back.
#pragma once

#include "vzcommon/vzobarray.h"
#include "vzsdo/softrec.h"

#include <quillcore.h>

// The engine's record of a user function, as far as these records read it.
struct VZFunctionRecord {
    const char* pszName;
};

// What the three read-only records share: no symbol is ever made or removed through them.
class VZReadOnlyRecord : public VZSoftRecDataLink {
public:
    explicit VZReadOnlyRecord(WORD nRecordID) : VZSoftRecDataLink(nRecordID) {}
    BOOL CreateSymbol() override;
    BOOL DeleteSymbol() override;
};

class VZSegment : public VZReadOnlyRecord {
public:
    enum : WORD { kRecordID = 22001, kType = 25050, kFile = 25051, kDescription = 25052 };
    explicit VZSegment(const ItemDataBlock* pSegment = nullptr);

private:
    const ItemDataBlock* m_pSegment;
};

class VZSentence : public VZReadOnlyRecord {
public:
    enum : WORD { kRecordID = 22002, kName = 25150, kScope = 25151, kSegments = 25152 };
    explicit VZSentence(Symbol* pSentSym = nullptr);
    ~VZSentence() override;

    void InitStorage(WORD nFieldID) override;
    void* GetFieldStorage(WORD nFieldID) override;
    // Reads the segments, once.
    void Load();

private:
    Symbol* m_pSentSym;
    VZObArray* m_pSegments = nullptr;
};

class VZUserFunc : public VZReadOnlyRecord {
public:
    enum : WORD { kRecordID = 22003, kName = 25200, kSentences = 25201 };
    explicit VZUserFunc(const VZFunctionRecord* pFuncSym = nullptr);
    ~VZUserFunc() override;

    void InitStorage(WORD nFieldID) override;
    void* GetFieldStorage(WORD nFieldID) override;
    // Reads the sentences, once.
    void Load();
    // Appends the sentences among the symbols that belong to this function.
    void CollectSentences(Symbol** ppSymbols, int nCount);

private:
    const VZFunctionRecord* m_pFuncSym;
    VZObArray* m_pSentences = nullptr;
};
