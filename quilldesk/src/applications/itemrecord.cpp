#include "applications/itemrecord.h"

#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"

void VZItemRecord::ReportItemFault(int nMessageID)
{
    GetFaultHandler()->Report(VZCAUSE_ITEM, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(nMessageID), nullptr, 0, __FILE__,
                              __LINE__);
}

void VZItemRecord::ReportItemFault(int nMessageID, const char* pszInsert)
{
    GetFaultHandler()->Report(VZCAUSE_ITEM, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(nMessageID, pszInsert), nullptr, 0,
                              __FILE__, __LINE__);
}

void VZItemRecord::ReportOutOfMemory() { VZReportOutOfMemory(__FILE__, __LINE__); }
