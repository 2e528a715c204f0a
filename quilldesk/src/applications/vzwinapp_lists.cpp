// The controller's list services for the soft dialogs, the server-lists record, the
// customer profile, views, help and the command-state views.
#include "applications/vzwinapp.h"

#include "applications/vzserverrec.h"
#include "vzcommon/vzassert.h"
#include "vzplt/vzmainframe.h"
#include "vzsdo/fieldvalue.h"
#include "vzui/uidialog.h"
#include "vzui/vzcommand.h"

#include <quillserv.h>


namespace {

enum class ListRecord { ActiveApp, ServerRec };

struct ListTypeRow {
    WORD listType;
    WORD fieldID;
    ListRecord record;
    int listKind;  // the application list mode of the server-lists record; -1 none
};

// The list each list type names: the field and the record that holds it.
constexpr ListTypeRow kListTypes[] = {
    {2301, 25250, ListRecord::ActiveApp, -1},  // user functions
    {2302, 25251, ListRecord::ActiveApp, -1},  // voice items
    {2303, 25252, ListRecord::ActiveApp, -1},  // fax items
    {2305, 25350, ListRecord::ServerRec, 2},   // applications, for New
    {2306, 25350, ListRecord::ServerRec, 1},   // Open
    {2307, 25350, ListRecord::ServerRec, 6},   // Save As
    {2308, 25350, ListRecord::ServerRec, 3},   // Delete
    {2309, 25350, ListRecord::ServerRec, 4},   // Import: importable applications but the active one
    {2310, 25350, ListRecord::ServerRec, 5},   // Locks
    {2311, 25351, ListRecord::ServerRec, -1},  // system prompts
    {2312, 25352, ListRecord::ServerRec, -1},  // restriction and permission lists
    {2313, 25353, ListRecord::ServerRec, -1},  // languages
    {2314, 25253, ListRecord::ActiveApp, -1},  // imported applications
    {2315, 25286, ListRecord::ActiveApp, -1},  // used restriction and permission lists
    {2316, 25287, ListRecord::ServerRec, -1},  // volumes
};

const ListTypeRow* FindListType(WORD listType)
{
    for (const ListTypeRow& row : kListTypes)
        if (row.listType == listType)
            return &row;
    return nullptr;
}

constexpr WORD kImportsListType = 2314;

} // namespace

// ---- lists -----------------------------------------------------------------------------

int VZWinApp::ListKindOfType(WORD nListType)
{
    const ListTypeRow* row = FindListType(nListType);
    return row && row->fieldID == 25350 ? row->listKind : -1;
}

void VZWinApp::GetListValue(WORD nListType, VZFieldValue& rValue)
{
    const ListTypeRow* row = FindListType(nListType);
    VZASSERT(row != nullptr);
    rValue.SetFieldID(row->fieldID);
    if (row->record == ListRecord::ServerRec) {
        // Server lists come from whichever record exists: the kind that made it counts.
        rValue.SetSoftRec(GetServerRec(row->listKind));
        return;
    }
    // A dialog that shows an application's list without an active application (a block of
    // a program opened without its application record) shows it empty rather than failing.
    VZUserApp* app = GetActiveUserApp();
    if (!app) {
        if (!m_pNoUserApp)
            m_pNoUserApp = std::make_unique<VZUserApp>();
        app = m_pNoUserApp.get();
    }
    rValue.SetSoftRec(app);
}

void VZWinApp::RefreshList(WORD nListType)
{
    if (nListType == kImportsListType)
        return;
    const int kind = ListKindOfType(nListType);
    VZASSERT(kind != -1);
    ReleaseServerRec();
    SetWaitCursor();
    GetServerRec(kind)->LoadApplications();
    SetArrowCursor();
}

void VZWinApp::PumpList(WORD nListType, int nFirst)
{
    if (nListType == kImportsListType)
        return;
    VZASSERT(ListKindOfType(nListType) != -1);
    SetWaitCursor();
    GetServerRec(-1)->PumpApplications(nFirst);
    SetArrowCursor();
}

VZServerRec* VZWinApp::GetServerRec(int nListKind)
{
    if (!m_pServerRec)
        m_pServerRec = std::make_unique<VZServerRec>(nListKind);
    return m_pServerRec.get();
}

void VZWinApp::ReleaseServerRec() { m_pServerRec.reset(); }

// Lists the server could not give say nothing of a block's choice: it is taken as present (0),
// so the block keeps it, rather than as vanished, which would overwrite every block's choice.
int VZWinApp::FindResPermListIndex(LONG nListID)
{
    VZServerRec* pLists = GetServerRec(0);
    return pLists->HasResPermLists() ? pLists->FindResPermListIndex(nListID) : 0;
}

int VZWinApp::FindLanguageIndex(LONG nLocalLanguageID)
{
    VZServerRec* pLists = GetServerRec(0);
    return pLists->HasLanguages() ? pLists->FindLanguageIndex(nLocalLanguageID) : 0;
}

WORD VZWinApp::GetCustomerProfileValue()
{
    if (m_bLocalMode)
        return 0;
    short length = 0;
    SetWaitCursor();
    const int answer = VZGetCustProf(1, &length);
    SetArrowCursor();
    if (answer != 0) {
        // Without the server's minimum the length check cannot be made: a password that
        // might be too short is refused rather than stored unchecked.
        Report(VZCAUSE_SERVER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(8153), nullptr, 0, __FILE__, __LINE__);
        return kUnknownPasswordLength;
    }
    return static_cast<WORD>(length);
}

// ---- views and help --------------------------------------------------------------------

void VZWinApp::AttachView(void* pView)
{
    if (m_pAttachedView) {
        VZDetachView(m_pAttachedView);
        m_pAttachedView = nullptr;
    }
    VZAttachView(pView);
    m_pAttachedView = pView;
}

void VZWinApp::DetachView(void* pView)
{
    if (VZDetachView(pView) == 0)
        m_pAttachedView = nullptr;
}

void VZWinApp::ShowHelp(DWORD nContextID) { ShowDesignerHelp(nullptr, nContextID, false); }

// ---- command state ---------------------------------------------------------------------

// The menu bar and the tool bar views belong to the command code, which makes the menu
// view on its first refresh over the main window's menu bar and knows the tool bar the
// strip registered; both updates go through one refresh so neither is ever skipped.
void VZWinApp::UpdateMainMenu()
{
    if (VZMainMenu* menu = VZGetMainMenu())
        menu->Update();
    else
        VZRefreshCommands();
}

void VZWinApp::UpdateToolBar()
{
    if (VZToolBar* toolBar = VZGetToolBar())
        toolBar->Update();
}

bool VZWinApp::IsPaletteShown()
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    return frame && frame->IsPaletteShown();
}

bool VZWinApp::IsFullScreen()
{
    VZMainFrame* frame = VZMainFrame::GetFrameWindow();
    return frame && frame->IsFullScreen();
}
