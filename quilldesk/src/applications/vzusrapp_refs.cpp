// The checks of the program's blocks against the server's restriction/permission lists and
// languages, and the exchange of the used lists with the server.
#include "applications/vzusrapp.h"
#include "applications/vzusrapp_calls.h"
#include "applications/resperm_check.h"
#include "applications/serverresult.h"
#include "vzcommon/vzfault.h"


int VZUserApp::SyncResPermWithServer(int nMode)
{
    CheckResPermReferences();
    int rc = 0;
    if (nMode == 1) {
        rc = VZUserAppServer().GetResPermDataFromQW(1, GetInt(kID), m_pResPermArray);
    } else {
        VZImportList list{};
        list.customerId = 1;
        list.appId = GetInt(kID);
        list.imports = m_pAppArray;
        list.resPerms = m_pResPermArray;
        rc = VZUserAppServer().ResPermUsed(1, GetInt(kID), &list);
    }
    if (rc != 0)
        VZReportServerFailure(rc, 8062, VZSEV_WARNING);
    FreeResPermArray();
    return rc;
}

void VZUserApp::CheckResPermReferences()
{
    if (m_pProgram)
        VZCheckResPermReferences(this, m_pProgram);
    BuildResPermArray();
}

void VZUserApp::CheckLanguageReferences()
{
    if (m_pProgram)
        VZCheckLanguageReferences(m_pProgram);
}
