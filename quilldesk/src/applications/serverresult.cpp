/*
 * Chooses and shows the message for a failed server operation. The result is passed back
 * unchanged, so a caller can report and return it in one statement.
 */
#include "applications/serverresult.h"

#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"

int VZServerSpaceMessage(int nResult)
{
    switch (nResult) {
    case 62: return 8063;
    case 63: return 8064;
    case 64: return 8065;
    default: return 0;
    }
}

int VZReportServerFailure(int nResult, int nOtherwise, int nSeverity)
{
    const int nSpace = VZServerSpaceMessage(nResult);
    GetFaultHandler()->Report(VZCAUSE_SERVER, nSeverity, VZBTN_OK, 0, VZArgList(nSpace ? nSpace : nOtherwise), nullptr,
                              0, __FILE__, __LINE__);
    return nResult;
}
