// The application's life on the server: open, new, recovery, save, save as, export and its
// undo, properties, the auto-save copy and close. Each calls one export of the client-server
// library and turns its result into the message of its table.
#include "applications/vzusrapp.h"
#include "applications/vzusrapp_calls.h"
#include "applications/serverresult.h"
#include "model/modelhooks.h"
#include "model/uifile.h"
#include "model/uiprog.h"
#include "vzcommon/progdir.h"
#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"
#include "vzsdo/fieldvalue.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"


#include <cstring>
#include <filesystem>
#include <string>

namespace {

void Show(int nMessageID, std::uint32_t cause, int severity)
{
    GetFaultHandler()->Report(cause, severity, VZBTN_OK, 0, VZArgList(nMessageID), nullptr, 0, __FILE__, __LINE__);
}

// A name that would put the program file outside the program folder.
void RefuseName(const char* pszName)
{
    GetFaultHandler()->Report(VZCAUSE_INPUT, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(8132, pszName), nullptr, 0, __FILE__,
                              __LINE__);
}

void ShowServerFailure(int nResult, int nOtherwise, int severity) { VZReportServerFailure(nResult, nOtherwise, severity); }

// The library's answer to a save or close whose lock another designer had taken over: it wrote
// nothing on the server, and trying again cannot help.
constexpr int kLockLost = 21;

// Nothing was saved on the server: the changes stay open here and in the program file, which
// Save As can put on the server as another application.
void ShowLockLost(const char* pszName, const char* pszProgramFile)
{
    GetFaultHandler()->Report(VZCAUSE_SERVER, VZSEV_STOP, VZBTN_OK, 0, VZArgList(8134, pszName, pszProgramFile),
                              nullptr, 0, __FILE__, __LINE__);
}

// The request is placed directly behind the file-information record, as the library expects.
struct OpenExchange {
    VZFileInfo info;
    VZFileRequest request;
};

}  // namespace

// ---- open, new, recovery

namespace {

// The message and result of a refused open (mode 0) or new (mode 1).
struct OpenRefusal {
    int message;  // 0: none
    std::uint32_t cause;
    int result;
};

OpenRefusal RefusalOf(int nMode, int nResult)
{
    if (int space = VZServerSpaceMessage(nResult))
        return {space, VZCAUSE_SERVER, 1};
    switch (nResult) {
    case 27: return {8060, VZCAUSE_INPUT, 1};
    case 28: return nMode == VZUserApp::kNew ? OpenRefusal{8057, VZCAUSE_INPUT, 1} : OpenRefusal{8114, VZCAUSE_INPUT, -1};
    case 29: return {0, 0, 1};
    case 72: return {8109, VZCAUSE_INPUT, 1};
    case 101: return {8057, VZCAUSE_INPUT, 1};
    case 102: return {8059, VZCAUSE_INPUT, 1};
    case 103: return {8058, VZCAUSE_INPUT, 1};
    default: return {8041, VZCAUSE_SERVER, 1};
    }
}

}  // namespace

int VZUserApp::Open(int nMode)
{
    if (!IsPlainFileName(GetText(kName)) && nMode != kRecover) {
        RefuseName(GetText(kName));
        return 1;
    }
    const bool bLocal = IsLocalMode();
    const LONG nRequestedID = GetInt(kID);
    if (nMode == kOpen || nMode == kNew) {
        OpenExchange x{};
        FillServerKey(x.request);
        const int rc = nMode == kNew ? VZUserAppServer().FileNew(&x.request, &x.info) : VZUserAppServer().FileOpen(&x.request, &x.info);
        if (rc != 0) {
            const OpenRefusal r = RefusalOf(nMode, rc);
            if (r.message)
                Show(r.message, r.cause, VZSEV_WARNING);
            return r.result;
        }
        if (!bLocal)
            CopyFromServerRecord(x.info);
    }
    if (OnOpened() != 0) {
        // The server holds the application open and locked for nobody: let it go again.
        if (!bLocal && nMode != kRecover)
            VZUserAppServer().FileClose(1, nRequestedID);
        return 1;
    }
    UIMDIFrame* pFrame = UIApp::MainFrame();
    m_pProgram = pFrame ? pFrame->GetCurrentProgram() : nullptr;
    if (!m_pProgram)
        return 1;

    if (nMode == kOpen && bLocal) {
        // Offline the program file is the only keeper of the properties. The file keeps its
        // name; a file never saved as an application keeps the numbers the record was given.
        const CString name = GetText(kName);
        const LONG nCustomer = GetInt(kCustomer), nID = GetInt(kID), nVolume = GetInt(kVolumeID);
        const VZFileInfo& h = m_pProgram->properties;
        const bool bNumbered = h.appId != 0;
        CopyFromProgramHeader();
        SetText(kName, name);
        if (!bNumbered) {
            SetInt(kCustomer, nCustomer);
            SetInt(kID, nID);
            SetInt(kVolumeID, nVolume);
        }
        Commit();
    }
    KeepDesignerValues();

    LoadItemsOfMedia(FALSE);
    LoadItemsOfMedia(TRUE);
    LoadImports();
    LoadResPermItems();
    // The record-set fields show the loaded lists from now on.
    DiscardChanges();

    if (nMode == kOpen && bLocal) {
        // Offline the program file is the application: looking at it never rewrites it, so
        // its ".BAK" keeps the version before the last save.
        CopyToProgramHeader();
    } else if (nMode == kOpen || nMode == kNew) {
        SaveAndBuild(FALSE);
    } else {
        CopyFromProgramHeader();
        Commit();
        BuildImportArray();
        VZRecoveryInfo recovery{};
        FillRecoveryInfo(recovery);
        if (VZUserAppServer().FileOpenOnRecovery(&recovery) != 0)
            Show(8041, VZCAUSE_SERVER, VZSEV_WARNING);
        FreeImportArray();
    }
    UpdateImportsOnServer(1);
    SyncResPermWithServer(1);
    CheckLanguageReferences();
    Commit();
    if (nMode == kRecover)
        SetModified();
    else
        ClearModified();
    return 0;
}

void VZUserApp::FillRecoveryInfo(VZRecoveryInfo& r)
{
    VZFileInfo info{};
    FillServerRecord(info);
    std::memcpy(r.current, &info, sizeof r.current);
    std::memcpy(r.working, &info, sizeof r.working);
    r.notRead = 0;
    r.savedImports = r.workingImports = m_pAppArray;
    r.savedResPerms = r.workingResPerms = m_pResPermArray;
}

void VZUserApp::KeepDesignerValues()
{
    // The server keeps no expansion digits and no enforce-dial flag: the program file does.
    if (!m_pProgram)
        return;
    const VZFileInfo& h = m_pProgram->properties;
    if (GetText(kExpansionDigits).GetLength() == 0 && h.designerText[0])
        SetText(kExpansionDigits, std::string(h.designerText, strnlen(h.designerText, sizeof h.designerText)).c_str());
    if (!GetFlag(kEnforceDial) && h.designerValue)
        SetFlag(kEnforceDial, true);
    Commit();
}

int VZUserApp::OnOpened()
{
    UIMDIFrame* pFrame = UIApp::MainFrame();
    if (!pFrame || pFrame->OpenProgramFile(GetLocalProgramPath()) != 0)
        return 1;
    if (VZController* pController = VZController::Get())
        pController->StartAutoSaveTimer();
    return 0;
}

// ---- saves

int VZUserApp::ClearRestoredMarker()
{
    if (std::strcmp(GetText(kDescription), kRestoredMarker) != 0)
        return 0;
    SetText(kDescription, "");
    Commit();
    VZFileInfo info{};
    FillServerRecord(info);
    const int rc = VZUserAppServer().FileProperties(&info);
    if (rc != 0) {
        ShowServerFailure(rc, 8036, VZSEV_WARNING);
        // The marker stays until the server took the cleared description.
        SetText(kDescription, kRestoredMarker);
        Commit();
        return 1;
    }
    return 0;
}

namespace {

void TellIncompleteIfAsked(bool bComplete)
{
    UIApp* pApp = UIApp::Get();
    if (bComplete || !pApp || pApp->HasDiagLevel(1))
        return;
    ::MessageBox(::GetActiveWindow(), "Incomplete applications cannot be put into service.", "Quillmaker Alert",
                 MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// After a successful server save: the server's record back into the fields and the header.
void VZUserApp::TakeSavedRecord(const VZFileInfo& rInfo)
{
    if (!IsLocalMode()) {
        CopyFromServerRecord(rInfo);
        CopyToProgramHeader();
        SaveAndBuild(FALSE);
    }
    ClearModified();
}

int VZUserApp::Save(BOOL bToServer)
{
    if (ClearRestoredMarker() != 0)
        return 1;
    CopyToProgramHeader();
    if (SaveAndBuild(bToServer) != 0) {
        SetModified();
        return 1;
    }
    if (!bToServer)
        return 0;
    const bool bComplete = IsComplete();
    TellIncompleteIfAsked(bComplete);
    VZFileInfo info{};
    const int rc = VZUserAppServer().FileSave(1, GetInt(kID), bComplete ? 1 : 0, 11, &info);
    if (rc != 0) {
        SetModified();
        if (rc == kLockLost)
            ShowLockLost(GetText(kName), GetLocalProgramPath());
        else if (rc == 68)
            Show(8081, VZCAUSE_SERVER, VZSEV_WARNING);
        else if (rc != 59)
            ShowServerFailure(rc, 8040, VZSEV_STOP);
        return 1;
    }
    TakeSavedRecord(info);
    return 0;
}

int VZUserApp::SaveAs(VZUserApp* pTarget)
{
    if (ClearRestoredMarker() != 0)
        return 1;
    const CString oldName = GetText(kName);
    const LONG nOldID = GetInt(kID);
    const LONG nOldVolume = GetInt(kVolumeID);
    if (!pTarget)
        return 1;
    const CString newName = pTarget->GetText(kName);
    const LONG nNewID = pTarget->GetInt(kID);
    const LONG nNewVolume = pTarget->GetInt(kVolumeID);

    if (!IsPlainFileName(newName)) {
        RefuseName(newName);
        return 1;
    }
    // Another program file of that name would be overwritten by the local save: refuse it
    // before anything is written.
    if (std::strcmp(newName, oldName) != 0) {
        char folder[VZ_MAX_PATH] = "";
        if (!GetProgDir(folder) || !folder[0])
            GetDefaultProgDir(folder);
        std::error_code ec;
        if (std::filesystem::exists(std::string(folder) + static_cast<const char*>(newName) + ".ed", ec)) {
            Show(8058, VZCAUSE_INPUT, VZSEV_WARNING);
            return 1;
        }
    }

    auto restore = [&] {
        SetText(kName, oldName);
        SetInt(kID, nOldID);
        SetInt(kVolumeID, nOldVolume);
        Commit();
        CopyToProgramHeader();
    };
    SetText(kName, newName);
    SetInt(kID, nNewID);
    SetInt(kVolumeID, nNewVolume);
    Commit();
    CopyToProgramHeader();
    if (SaveAndBuild(TRUE) != 0) {
        SetModified();
        DeleteLocalFiles(newName);
        restore();
        return 1;
    }
    const bool bComplete = IsComplete();
    TellIncompleteIfAsked(bComplete);
    // Offline the library answers without filling the record: it then carries the record's own values.
    VZFileInfo info{};
    FillServerRecord(info);
    const int rc = VZUserAppServer().FileSaveAs(1, nOldID, bComplete ? 1 : 0, 1, nNewID, newName, nNewVolume, GetInt(kModNum), &info);
    if (rc != 0) {
        SetModified();
        switch (rc) {
        case 59: break;
        case 20: Show(8082, VZCAUSE_SERVER, VZSEV_STOP); break;
        case 67: Show(8080, VZCAUSE_SERVER, VZSEV_STOP); break;
        case 68: Show(8081, VZCAUSE_SERVER, VZSEV_STOP); break;
        case 102: Show(8059, VZCAUSE_INPUT, VZSEV_WARNING); break;
        case 103: Show(8058, VZCAUSE_INPUT, VZSEV_WARNING); break;
        default: ShowServerFailure(rc, 8040, VZSEV_STOP); break;
        }
        DeleteLocalFiles(newName);
        restore();
        return 1;
    }
    CopyFromServerRecord(info);
    SaveAndBuild(TRUE);
    if (!IsLocalMode())
        DeleteLocalFiles(oldName);
    ClearModified();
    return 0;
}

// ---- export and its undo

Page* VZUserApp::ExportPage()
{
    UIMDIFrame* pFrame = UIApp::MainFrame();
    EditMDI* pWindow = pFrame ? pFrame->ActivePageWindow() : nullptr;
    if (pWindow && pWindow->GetProgram() == m_pProgram && pWindow->GetPage())
        return pWindow->GetPage();
    // The export command acts on the active application; its main page otherwise.
    return m_pProgram ? m_pProgram->FindMainPage() : nullptr;
}

PowerBlock* VZUserApp::AddContinueBlock()
{
    Page* pPage = ExportPage();
    if (!pPage)
        return nullptr;
    POINT at{kContinueX, kContinueY};
    Hooks().SnapPointToGrid(pPage, at);
    PowerBlockIcon* pIcon = PaletteIconSet::FindIconByType(ContinueBlockType);
    pPage->Activate();
    int retry = 0;
    auto* pBlock = new PowerBlock(pPage, "Continue", pIcon ? pIcon->info : nullptr, pIcon, at.x, at.y, retry);
    if (!pBlock->handle) {
        delete pBlock;
        return nullptr;
    }
    pPage->AddPowerBlock(pBlock);
    if (UIMDIFrame* pFrame = UIApp::MainFrame()) {
        pFrame->NotifyObjectChanged(pBlock, 4, 0);
        pFrame->NotifyObjectChanged(pBlock, 1, 0);
    }
    return pBlock;
}

bool VZUserApp::RemoveContinueBlock()
{
    Page* pPage = ExportPage();
    PowerBlock* pBlock = pPage ? pPage->FindPowerBlock("Continue") : nullptr;
    if (!pBlock)
        return false;
    UIMDIFrame* pFrame = UIApp::MainFrame();
    if (pFrame)
        pFrame->NotifyObjectChanged(pBlock, 3, 0);
    pPage->RemovePowerBlock(pBlock);
    if (pFrame && pFrame->GetHandle())
        pFrame->SendMessage(ProgramChangedMessage, 0, 1);
    return true;
}

int VZUserApp::Export()
{
    SetExported(true);
    const bool bAdded = AddContinueBlock() != nullptr;
    if (ClearRestoredMarker() != 0)
        return 1;
    auto undo = [&] {
        SetExported(false);
        if (bAdded)
            RemoveContinueBlock();
        SetModified();
    };
    if (SaveAndBuild(TRUE) != 0) {
        undo();
        return 1;
    }
    VZFileInfo info{};
    const int rc = VZUserAppServer().FileSave(1, GetInt(kID), 1, 12, &info);
    if (rc != 0) {
        undo();
        if (rc == kLockLost)
            ShowLockLost(GetText(kName), GetLocalProgramPath());
        else
            ShowServerFailure(rc, 8037, VZSEV_STOP);
        return 1;
    }
    TakeSavedRecord(info);
    return 0;
}

int VZUserApp::UndoExport()
{
    SetExported(false);
    const bool bRemoved = RemoveContinueBlock();
    if (ClearRestoredMarker() != 0)
        return 1;
    auto undo = [&] {
        SetExported(true);
        if (bRemoved)
            AddContinueBlock();
        SetModified();
    };
    if (SaveAndBuild(TRUE) != 0) {
        undo();
        return 1;
    }
    VZFileInfo info{};
    const int rc = VZUserAppServer().FileSave(1, GetInt(kID), IsComplete() ? 1 : 0, 13, &info);
    if (rc != 0) {
        undo();
        switch (rc) {
        case 22: Show(8117, VZCAUSE_SERVER, VZSEV_STOP); break;
        case 23: Show(8085, VZCAUSE_SERVER, VZSEV_STOP); break;
        case 59: break;
        case kLockLost: ShowLockLost(GetText(kName), GetLocalProgramPath()); break;
        default: ShowServerFailure(rc, 8038, VZSEV_STOP); break;
        }
        return 1;
    }
    TakeSavedRecord(info);
    return 0;
}

// ---- properties, auto-save, close

int VZUserApp::UpdateProperties(BOOL bRunDialog)
{
    // Only a change of the flag is a change of the application: looking at the properties and
    // cancelling leaves it unmodified.
    if (GetFlag(kComplete) != IsComplete()) {
        SetFlag(kComplete, IsComplete());
        Commit();
    }
    if (bRunDialog && Edit() != 1)
        return -1;
    VZFileInfo info{};
    FillServerRecord(info);
    const int rc = VZUserAppServer().FileProperties(&info);
    if (rc != 0) {
        ShowServerFailure(rc, 8036, VZSEV_WARNING);
        return 1;
    }
    Commit();
    return 0;
}

int VZUserApp::SaveLocalCopy()
{
    if (ClearRestoredMarker() != 0)
        return 1;
    CopyToProgramHeader();
    return WriteProgramFile() ? 0 : 1;
}

int VZUserApp::Close()
{
    // The server closes first: when it cannot, the local files stay for the recovery. A lock
    // taken over elsewhere (21) leaves nothing to unlock or recover here: the application is
    // closed all the same.
    const int rc = VZUserAppServer().FileClose(1, GetInt(kID));
    if (rc != 0 && rc != kLockLost)
        return 1;
    if (!IsLocalMode())
        DeleteLocalFiles();
    return rc == kLockLost ? kCloseLockLost : 0;
}

void VZUserApp::DeleteLocalFiles(const char* pszName)
{
    const CString name = pszName && *pszName ? CString(pszName) : GetText(kName);
    DeleteProgramFiles(name);
}

int VZUserApp::IsImported(int& rImported)
{
    rImported = 0;
    return VZUserAppServer().IsImported(1, GetInt(kID), &rImported);
}
