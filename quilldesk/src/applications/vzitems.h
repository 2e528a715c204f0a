// Voice items and fax items of an application: soft records (22801, 22802) over engine symbols
// of kind 35 whose data blocks the records allocate, creating and deleting the item in the
// engine and on the server at once.
#pragma once

#include "applications/itemrecord.h"

// The fields and engine work both kinds share; the fax item adds its confirmation block.
class VZMediaItem : public VZItemRecord {
public:
    void InitStorage(WORD nFieldID) override;
    void* GetFieldStorage(WORD nFieldID) override;
    void StoreField(WORD nFieldID) override { OnFieldChanged(nFieldID); }
    BOOL CreateSymbol() override { return Add(); }
    BOOL DeleteSymbol() override { return Delete(); }

    BOOL Add();
    BOOL Delete();
    // One reference more or less; never below 0. "In use" follows.
    void ChangeReference(BOOL bAdd);
    // Frees the data blocks and deletes the symbol (a failed server add, a removed program).
    void ReleaseSymbol();
    void OnFieldChanged(WORD nFieldID);

    // Where each kind keeps its fields, its messages and the media of its data blocks.
    struct Fields {
        WORD recordID, name, id, description, confirmation /*0: none*/, inUse, connected, pasteMode;
        int addFailed, deleteFailed;
        SHORT media;
    };

protected:
    VZMediaItem(const Fields& f, Symbol* pSymbol);

    ItemDataBlock* Block() const { return m_pItemSym ? static_cast<ItemDataBlock*>(m_pItemSym->Variable) : nullptr; }
    BOOL IsFax() const { return m_f.confirmation != 0; }
    // The controller's name and ID check of the item's kind.
    BOOL CheckWithController(BOOL& rNameFree, BOOL& rIdFree);
    // The controller's server operation of the item's kind; nonzero when it failed.
    int OnServer(BOOL bAdd, const char* pszName, int nID, const char* pszDescription);

    const Fields& m_f;
};

class VZVoiceItem : public VZMediaItem {
public:
    enum : WORD { kRecordID = 22801, kName = 25300, kID = 25301, kDescription = 25302, kInUse = 25303,
                  kConnected = 25304, kPasteMode = 25305 };
    explicit VZVoiceItem(Symbol* pSymbol = nullptr);
};

class VZFaxItem : public VZMediaItem {
public:
    enum : WORD { kRecordID = 22802, kName = 25320, kID = 25321, kDescription = 25322, kConfirmation = 25323,
                  kInUse = 25324, kConnected = 25325, kPasteMode = 25326 };
    explicit VZFaxItem(Symbol* pSymbol = nullptr);
};
