// What the item records of an application share: typed access to their own memory cells and
// the messages they show through the application's fault report.
#pragma once

#include "vzsdo/softrec.h"

#include <quillcore.h>

class VZItemRecord : public VZSoftRecDataLink {
public:
    explicit VZItemRecord(WORD nRecordID) : VZSoftRecDataLink(nRecordID) {}
    Symbol* GetSymbol() const { return m_pItemSym; }

protected:
    // The stored value of one of the record's own fields.
    LONG& Int32Cell(WORD nFieldID) { return *static_cast<LONG*>(GetFieldStorage(nFieldID)); }
    SHORT& Int16Cell(WORD nFieldID) { return *static_cast<SHORT*>(GetFieldStorage(nFieldID)); }
    CString& TextCell(WORD nFieldID) { return *static_cast<CString*>(GetFieldStorage(nFieldID)); }
    // A field's current value, edited or stored: a record just copied into a list creates its
    // symbol before its edits are stored.
    LONG Int32Of(WORD nFieldID);
    SHORT Int16Of(WORD nFieldID);
    CString TextOf(WORD nFieldID);

    // Item operation failures (cause 1) and the out-of-memory message (cause 64), severity 1.
    static void ReportItemFault(int nMessageID);
    static void ReportItemFault(int nMessageID, const char* pszInsert);
    static void ReportOutOfMemory();

    LONG m_bInUse = 0;              // storage of "In use" for the voice and fax items
    Symbol* m_pItemSym = nullptr;   // the engine symbol; the symbol outlives the record
};
