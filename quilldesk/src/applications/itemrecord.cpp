/*
 * Builds the fault reports and typed field reads that item records share. The reads go through a
 * temporary VZFieldValue bound to the record, not through the cells, so they can see edits that
 * are not stored yet.
 */
#include "applications/itemrecord.h"

#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"
#include "vzsdo/fieldvalue.h"

void VZItemRecord::ReportItemFault(int nMessageID)
{
    // The report carries the file and line of this helper, so only the message ID tells which
    // operation failed.
    GetFaultHandler()->Report(VZCAUSE_ITEM, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(nMessageID), nullptr, 0, __FILE__,
                              __LINE__);
}

void VZItemRecord::ReportItemFault(int nMessageID, const char* pszInsert)
{
    GetFaultHandler()->Report(VZCAUSE_ITEM, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(nMessageID, pszInsert), nullptr, 0,
                              __FILE__, __LINE__);
}

void VZItemRecord::ReportOutOfMemory() { VZReportOutOfMemory(__FILE__, __LINE__); }

LONG VZItemRecord::Int32Of(WORD nFieldID) { return VZFieldValue(nFieldID, this).AsInt32(); }
SHORT VZItemRecord::Int16Of(WORD nFieldID) { return VZFieldValue(nFieldID, this).AsInt16(); }
CString VZItemRecord::TextOf(WORD nFieldID) { return VZFieldValue(nFieldID, this).AsText(); }
