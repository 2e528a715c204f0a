#include "systemwizard.h"

#include "wizardsheet.h"

#include <quillkit/registry_key.h>

#include <windows.h>

IMPLEMENT_DYNCREATE(CSystemWizard, CObject)

namespace {

constexpr char kProgramKey[] = "SOFTWARE\\Corvan\\Tessavone\\Quillmaker";
bool g_initialised = false;

}  // namespace

void InitVZSWizard() {
    // The pages, bitmap and strings are this library's own resources, which the framework of
    // this module finds by itself; the call marks the caller's start-up.
    g_initialised = true;
}

CSystemWizard::CSystemWizard() = default;

CSystemWizard::~CSystemWizard() = default;

int CSystemWizard::Edit(CSystemInfo& record, AcceptFunction accept, void* user) {
    std::string helpDir;
    CRegistryKey key(HKEY_LOCAL_MACHINE, kProgramKey, KEY_READ);
    key.getStringValue("HelpDir", helpDir);
    SetHelpPath(helpDir + "quilldesk.hlp");
    bool fresh = record.IsEmpty();
    CWizardSheet sheet(fresh ? "[New system]" : record.name, nullptr, 0, record, helpPath_);
    sheet.SetAccept(accept, user);
    if (fresh) sheet.SetWizardMode();
    if (sheet.DoModal() != 1) return 0;
    record = sheet.Record();
    return 1;
}
