// A restriction/permission list that the application's Thru-Dial blocks use: one item per
// list with its use count, mirrored by an engine symbol "RP<list id>" of kind 21.
#pragma once

#include "applications/itemrecord.h"

class VZResPermItem : public VZItemRecord {
public:
    enum : WORD { kRecordID = 22807, kListID = 25378, kCount = 25379, kName = 25380, kConnected = 25381 };
    // The engine's symbol field holds the list id and the count in 16 bits.
    static constexpr LONG kMaxListID = 65535;
    static constexpr LONG kMaxCount = 32767;

    VZResPermItem();
    explicit VZResPermItem(Symbol* pSymbol);

    void StoreField(WORD nFieldID) override { OnFieldChanged(nFieldID); }
    BOOL CreateSymbol() override { return Add(); }
    BOOL DeleteSymbol() override { return Delete(); }

    BOOL Add();
    BOOL Delete();
    void OnFieldChanged(WORD nFieldID);
};
