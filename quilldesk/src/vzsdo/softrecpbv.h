// The record over a PowerBlock's parameters: the fields of its record definition (23001 to
// 23026 by block type) read and write the symbols that the engine keeps in the block's data.
// Besides the symbols it shows the block's outputs (28115) and notes (28116), keeps the
// block's references on voice and fax items and restriction and permission lists up to date
// around an edit, and decides whether the block is finished.
#pragma once

#include "vzsdo/softrec.h"

#include <quillcore.h>

#include <vector>

class PowerBlock;

class VZSoftRecPBV : public VZSoftRec {
public:
    // Pseudo-fields and the element record of the output list.
    enum : WORD {
        kOutputsField = 28115,
        kNotesField = 28116,
        kOutputRecord = 23024,
        kOutputName = 28111,
        kOutputConnection = 28112,
        kOutputVisible = 28114,
    };

    // Builds nothing yet: the tables are made on first use.
    VZSoftRecPBV(WORD nRecordID, PowerBlock* pBlock, qpfHandleType* hBlock, int nBlockType);
    ~VZSoftRecPBV() override;

    void InitStorage(WORD nFieldID) override;
    // Refuses (with a message naming the field) a text longer than its symbol holds; then
    // the base commit.
    BOOL Commit() override;
    void StoreField(WORD nFieldID) override;
    void* GetFieldStorage(WORD nFieldID) override;
    virtual std::int16_t GetSymbolOffsetByName(const char* pszSymbol);

    std::int16_t GetSymbolOffset(WORD nFieldID) const;
    // Frees nothing itself: the engine replaces the symbol's text memory.
    char* AllocateFieldMem(WORD nFieldID);
    // Name, connection and visibility of output n into an output-data record; 0 when the
    // block has no output n.
    BOOL GetOutputData(int nOutput, VZSoftRec& rOutput);

    // Runs the record's property sheet; 1 when the user accepted it.
    int Edit();
    int UpdateFinishedState();

    void CopyVoiceFaxItemsToClipboard();
    void CopyResPermsToClipboard();
    void ReleaseVoiceFaxItems();
    void AddVoiceFaxItems();
    void ReleaseResPerms();
    void AddResPerms();
    void AfterEdit();
    void ReplaceVoiceItemID(SHORT nOldID, SHORT nNewID);
    void ReplaceFaxItemID(SHORT nOldID, SHORT nNewID);

    // The longest text a field's symbol holds; 0 for a field that is not a text symbol.
    int GetTextCapacity(WORD nFieldID);
    // Ids of the fields whose symbols are voice or fax items, and restriction and
    // permission lists (after InitStorage).
    const std::vector<WORD>& GetVoiceFaxFieldIDs() const { return m_pVoiceFaxSoftID; }
    const std::vector<WORD>& GetResPermFieldIDs() const { return m_pResPermSoftID; }
    int GetSymbolCount() const { return static_cast<int>(m_Symbols.size()); }
    int GetBlockType() const { return m_nBlockType; }

    // Runs a property sheet over a record and answers its result. Without one the record's
    // own soft property sheet runs (tests put a script in its place).
    using SheetRunner = int (*)(VZSoftRec& rRecord);
    static void SetSheetRunner(SheetRunner pRunner);

private:
    struct Symbol {
        WORD nFieldID;
        std::int16_t nOffset;
        CString name;
    };

    const Symbol* FindSymbol(WORD nFieldID) const;
    BOOL IsFaxSelect() const;
    // Calls the voice or (in a Fax Select record) fax operation for every item field whose
    // value is an item id.
    void ForEachItem(void (VZSoftController::*pVoice)(SHORT), void (VZSoftController::*pFax)(SHORT));
    // Stores the new id into every item field holding the old one.
    void ReplaceItemID(SHORT nOldID, SHORT nNewID);
    // Whether a MSGBOX of the Verification sections fires for the current values.
    BOOL VerificationFires();
    BOOL AnyOutputUnconnected();
    // Records the result in the engine and answers it.
    int SetFinished(int nFinished);
    // Writes a text field into fresh engine memory, cut to what the symbol holds.
    void StoreText(WORD nFieldID, const CString& text);
    const char* OutputInfoName(int nOutput) const;

    PowerBlock* m_pBlock;
    qpfHandleType* m_hBlock;
    int m_nBlockType;
    std::vector<WORD> m_pVoiceFaxSoftID;
    std::vector<WORD> m_pResPermSoftID;
    std::vector<Symbol> m_Symbols;
    BOOL m_bStorageBuilt = FALSE;
    VZObArray* m_pOutputs = nullptr;
    CString m_Notes;  // the storage of 28116 while the record reads it

    static SheetRunner s_pSheetRunner;
};
