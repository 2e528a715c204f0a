// The open applications and the File commands of the application controller: New, Open
// (also from the recent files), Close, Save, Save As, Properties, Import, Remove Import,
// Export, Undo Export, Delete and Locks. The controller checks what it can see itself, lets
// the administrator choose in the application chooser and hands the work to the application
// record, which talks to the server and says what failed.
#include "applications/vzwinapp.h"

#include "model/uiprog.h"
#include "vzcommon/progdir.h"
#include "vzsdo/fieldvalue.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzui/uisettings.h"

#include <quillserv.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <strings.h>

namespace {

constexpr WORD kName = VZUserApp::kName;
constexpr WORD kID = VZUserApp::kID;
constexpr WORD kVolume = VZUserApp::kVolumeID;
constexpr WORD kModNum = VZUserApp::kModNum;

// The records the chooser hands back in a list, deleted with the list.
struct ChosenList : VZObArray {
    ~ChosenList() override
    {
        for (int i = 0; i < GetSize(); ++i) delete static_cast<VZSoftRec*>(GetAt(i));
    }
};

struct Chosen {
    CString name;
    LONG id;
    LONG volumeId;
};
Chosen ReadChosen(VZObject* record)
{
    auto* rec = static_cast<VZSoftRec*>(record);
    return {VZFieldValue(kName, rec).AsText(), VZFieldValue(kID, rec).AsInt32(), VZFieldValue(kVolume, rec).AsInt32()};
}

void SetKey(VZUserApp& app, const char* name, LONG id, LONG volumeId)
{
    app.SetText(kName, name);
    app.SetInt(kID, id);
    app.SetInt(kVolume, volumeId);
    app.Commit();
}

} // namespace

const VZWinApp::ChooserRow VZWinApp::kChoosers[] = {
    {14511, 11112, TRUE, TRUE, TRUE},    // New
    {14512, 11120, FALSE, FALSE, TRUE},  // Open
    {14509, 11130, TRUE, TRUE, TRUE},    // Save As
    {14510, 11110, FALSE, FALSE, TRUE},  // Import
    {14513, 11111, FALSE, FALSE, TRUE},  // Remove Import
    {14514, 11131, FALSE, FALSE, TRUE},  // Delete
    {14515, 11135, FALSE, FALSE, FALSE}, // Locks
};

int VZWinApp::RunChooser(ChooserKind kind, VZSoftRec* singleResult, VZObArray* resultList)
{
    const ChooserRow& row = kChoosers[kind];
    return RunApplicationChooser(row.dialogId, row.helpId, row.newId, row.idCheck, row.nameCheck, singleResult,
                                 resultList);
}

// ---- the open applications ---------------------------------------------------------------

int VZWinApp::GetUserAppCount() const { return m_pUserAppArray ? m_pUserAppArray->GetSize() : 0; }

VZUserApp* VZWinApp::GetUserAppAt(int index) const { return static_cast<VZUserApp*>(m_pUserAppArray->GetAt(index)); }

VZUserApp* VZWinApp::FindUserAppByName(const char* name)
{
    for (int i = 0; i < GetUserAppCount(); ++i)
        if (GetUserAppAt(i)->GetName() == (name ? name : "")) return GetUserAppAt(i);
    return nullptr;
}

VZUserApp* VZWinApp::FindUserAppById(LONG id)
{
    for (int i = 0; i < GetUserAppCount(); ++i)
        if (GetUserAppAt(i)->GetAppID() == id) return GetUserAppAt(i);
    return nullptr;
}

void VZWinApp::RemoveUserApp(VZUserApp* app)
{
    for (int i = 0; i < GetUserAppCount(); ++i) {
        if (GetUserAppAt(i) != app) continue;
        m_pUserAppArray->RemoveAt(i);
        delete app;
        return;
    }
}

bool VZWinApp::HasOpenProgram(const char* name)
{
    for (int i = 0; i < GetUserAppCount(); ++i)
        if (GetUserAppAt(i)->GetProgram() && GetUserAppAt(i)->GetName() == (name ? name : "")) return true;
    return false;
}

VZUserApp* VZWinApp::GetActiveUserApp()
{
    UIMDIFrame* frame = UIApp::MainFrame();
    Program* program = frame ? frame->GetCurrentProgram() : nullptr;
    if (!program) return nullptr;
    const std::string name = UIMDIFrame::BaseName(program->FilePath());
    // A record whose close failed on the server stays on the list without its program; the
    // same application opened again afterwards is the one the window shows.
    for (int i = 0; i < GetUserAppCount(); ++i) {
        VZUserApp* app = GetUserAppAt(i);
        if (app->GetProgram() && app->GetName() == name.c_str()) return app;
    }
    return nullptr;
}

// ---- recent files and names --------------------------------------------------------------

VZWinApp::RecentEntry VZWinApp::ParseRecentEntry(const char* entry)
{
    RecentEntry read;
    std::string parts[3];
    int count = 0;
    for (const char* at = entry ? entry : ""; *at && count < 3;) {
        const char* end = std::strchr(at, '|');
        std::string part = end ? std::string(at, end) : std::string(at);
        if (!part.empty()) parts[count++] = part;
        if (!end) break;
        at = end + 1;
    }
    read.name = parts[0];
    if (count > 1) read.id = std::atol(parts[1].c_str());
    if (count > 2) read.volumeId = std::atol(parts[2].c_str());
    return read;
}

std::string VZWinApp::MakeRecentEntry(const char* name, LONG id, LONG volumeId)
{
    return std::string(name ? name : "") + "|" + std::to_string(id) + "|" + std::to_string(volumeId);
}

bool VZWinApp::HasForbiddenFileCharacter(const char* name)
{
    return name && std::strpbrk(name, "\\/:*?\"<>|") != nullptr;
}

int VZWinApp::DeleteFailureMessage(int answer)
{
    switch (answer) {
    case 24: return 8043; // in use on the server
    case 25: return 8044; // opened for edit on another machine
    case 26: return 8045; // opened for edit here
    case 69: return 8083; // imported by another application
    case 70: return 8084; // assigned to an SDN
    default: return 8035;
    }
}

void VZWinApp::AddRecentEntry(VZUserApp& app)
{
    if (UIMDIFrame* frame = UIApp::MainFrame())
        frame->AddRecentFile(MakeRecentEntry(app.GetName(), app.GetAppID(), app.GetInt(kVolume)).c_str());
}

// ---- the commands ------------------------------------------------------------------------

namespace {

// A refusal before any server work: said once, nothing changed.
int Refuse(VZWinApp& app, int message, int severity = VZSEV_WARNING)
{
    app.Report(VZCAUSE_USER, severity, VZBTN_OK, VZANS_OK, VZArgList(message), nullptr, 0, __FILE__, __LINE__);
    return -1;
}

} // namespace

bool VZWinApp::ChooseNewName(ChooserKind kind, std::unique_ptr<VZUserApp>& target, bool freshRecord)
{
    for (;;) {
        if (!RunChooser(kind, target.get(), nullptr)) return false;
        const CString name = target->GetName();
        if (HasForbiddenFileCharacter(name))
            Refuse(*this, 8121);
        else if (!VZUserApp::IsPlainFileName(name)) // ".." or a control character
            Report(VZCAUSE_INPUT, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(8132, name), nullptr, 0, __FILE__,
                   __LINE__);
        else
            return true;
        if (freshRecord) target = std::make_unique<VZUserApp>();
    }
}

int VZWinApp::NewApplication()
{
    auto app = std::make_unique<VZUserApp>();
    if (!ChooseNewName(kChooseNew, app, true)) return -1;
    // Without a server the new program file would replace a local one of that name: refused
    // as the server refuses a name in use.
    if (IsLocalMode() && std::filesystem::exists(static_cast<const char*>(app->GetLocalProgramPath()))) {
        Report(VZCAUSE_INPUT, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(8058), nullptr, 0, __FILE__, __LINE__);
        return 1;
    }
    SetWaitCursor();
    const int opened = app->Open(VZUserApp::kNew);
    if (opened == 0) {
        AddRecentEntry(*app);
        m_pUserAppArray->Add(app.release());
    }
    SetArrowCursor();
    RefreshCommands();
    return opened == 0 ? 0 : 1;
}

int VZWinApp::OpenChosen(const char* name, LONG id, LONG volumeId, bool addRecent)
{
    // Without a server nothing refuses a second open of the same program file, and two
    // records would then share one program: refused here as the server refuses it.
    if (IsLocalMode() && HasOpenProgram(name)) {
        Report(VZCAUSE_INPUT, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(8114), nullptr, 0, __FILE__, __LINE__);
        return -1;
    }
    if (IsLocalMode() && !VZUserApp::IsValidApplicationId(id)) {
        // A program file that keeps no numbers (the folder's list shows none) gets an ID no other
        // program file keeps, as a new application does; its file keeps it from the next save.
        id = UnusedLocalApplicationId(1000);
        if (volumeId <= 0) volumeId = 1;
    }
    auto app = std::make_unique<VZUserApp>();
    SetKey(*app, name, id, volumeId);
    const int opened = app->Open(VZUserApp::kOpen);
    if (opened != 0) return opened;
    if (addRecent) AddRecentEntry(*app);
    m_pUserAppArray->Add(app.release());
    return 0;
}

int VZWinApp::OpenApplication(const char* entry)
{
    int result = 0;
    if (entry) {
        const RecentEntry read = ParseRecentEntry(entry);
        SetWaitCursor();
        // Already open here (-1, said by the record): nothing to do, the entry stays valid.
        result = OpenChosen(read.name.c_str(), read.id, read.volumeId, false) == 1 ? 1 : 0;
    } else {
        ChosenList chosen;
        if (!RunChooser(kChooseOpen, nullptr, &chosen)) return -1;
        SetWaitCursor();
        // The applications opened before a failure stay open.
        for (int i = 0; i < chosen.GetSize() && result == 0; ++i) {
            const Chosen c = ReadChosen(chosen.GetAt(i));
            if (OpenChosen(c.name, c.id, c.volumeId, true) != 0) result = 1;
        }
    }
    SetArrowCursor();
    RefreshCommands();
    return result;
}

int VZWinApp::CloseApplication()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) return -1;
    SetWaitCursor();
    const int closed = app->Close();
    if (closed == VZUserApp::kCloseLockLost) {
        // Nothing of it is left here; the designer that took the lock over keeps it and its work.
        const CString name = app->GetName();
        Report(VZCAUSE_SERVER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(8133, static_cast<const char*>(name)),
               nullptr, 0, __FILE__, __LINE__);
    } else if (closed != 0) {
        Report(VZCAUSE_SERVER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(8071), nullptr, 0, __FILE__, __LINE__);
        // The local copy stays in the program folder and is offered for recovery at the next
        // start. The record stays on the list, but the program goes with its last page window:
        // the record lets go of it now rather than keep a pointer to a deleted program.
        app->SaveAndBuild(FALSE);
        app->DetachProgram();
        SetArrowCursor();
        RefreshCommands();
        return 1;
    }
    RemoveUserApp(app);
    SetArrowCursor();
    RefreshCommands();
    StopAutoSaveTimer();
    return 0;
}

int VZWinApp::SaveApplication()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) return Refuse(*this, 8008);
    if (app->IsExported() && !app->IsComplete()) return Refuse(*this, 8023, VZSEV_QUESTION);
    SetWaitCursor();
    const int saved = app->Save(TRUE);
    SetArrowCursor();
    RefreshCommands();
    return saved;
}

int VZWinApp::SaveApplicationAs()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) return Refuse(*this, 8008);
    if (app->IsExported() && !app->IsComplete()) return Refuse(*this, 8023);
    auto target = std::make_unique<VZUserApp>();
    for (;;) {
        if (!ChooseNewName(kChooseSaveAs, target, false)) return -1;
        // Without a server IDs name nothing (every new one is 1000): only the name can collide.
        const bool open = (!IsLocalMode() && FindUserAppById(target->GetAppID())) || FindUserAppByName(target->GetName());
        if (!open) break;
        if (Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OKCANCEL, VZANS_OK, VZArgList(8024), nullptr, 0, __FILE__,
                   __LINE__) == VZANS_CANCEL)
            return -1;
    }
    AddRecentEntry(*target);
    SetWaitCursor();
    app->SaveAs(target.get());
    SetArrowCursor();
    RefreshCommands();
    return 0;
}

int VZWinApp::EditProperties()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) return Refuse(*this, 8009);
    SetWaitCursor();
    app->UpdateProperties(TRUE);
    SetArrowCursor();
    RefreshCommands();
    return 0;
}

int VZWinApp::ImportApplication()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) return Refuse(*this, 8010);
    ChosenList chosen;
    if (!RunChooser(kChooseImport, nullptr, &chosen)) return -1;
    SetWaitCursor();
    for (int i = 0; i < chosen.GetSize(); ++i) {
        const Chosen c = ReadChosen(chosen.GetAt(i));
        auto* import = new VZUserApp;
        SetKey(*import, c.name, c.id, c.volumeId);
        app->AddImport(import); // the application keeps or deletes it
    }
    SetArrowCursor();
    RefreshCommands();
    return 0;
}

int VZWinApp::RemoveImport()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) return Refuse(*this, 8012);
    ChosenList chosen;
    if (!RunChooser(kChooseRemoveImport, nullptr, &chosen)) return -1;
    SetWaitCursor();
    for (int i = 0; i < chosen.GetSize(); ++i) {
        const Chosen c = ReadChosen(chosen.GetAt(i));
        const int index = app->FindImportIndex(c.id);
        if (index < 0) continue; // not one of its imports
        app->RemoveImport(static_cast<VZUserApp*>(app->GetImportedApps()->GetAt(index)));
    }
    SetArrowCursor();
    RefreshCommands();
    return 0;
}

int VZWinApp::ExportApplication()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) return Refuse(*this, 8011);
    if (!app->IsComplete()) return Refuse(*this, 8025);
    if (app->IsExported()) return Refuse(*this, 8026);
    SetWaitCursor();
    app->Export();
    SetArrowCursor();
    RefreshCommands();
    return 0;
}

int VZWinApp::UndoExport()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) return Refuse(*this, 8013);
    if (!app->IsExported()) return Refuse(*this, 8027);
    // Without a server no other application can import it (the library cannot be asked).
    int imported = 0, asked = 0;
    if (!IsLocalMode()) {
        SetWaitCursor();
        asked = app->IsImported(imported);
        SetArrowCursor();
    }
    if (asked != 0) return Refuse(*this, 8038);
    if (imported) return Refuse(*this, 8085);
    SetWaitCursor();
    app->UndoExport();
    SetArrowCursor();
    RefreshCommands();
    return 0;
}

int VZWinApp::DeleteApplication()
{
    ChosenList chosen;
    if (!RunChooser(kChooseDelete, nullptr, &chosen)) return -1;
    UIApp* ui = UIApp::Get();
    const bool confirm = ui && ui->IsOptionSet(settings::OptConfirmDeletes);
    int result = 0;
    SetWaitCursor();
    for (int i = 0; i < chosen.GetSize() && result == 0; ++i) {
        auto* rec = static_cast<VZSoftRec*>(chosen.GetAt(i));
        const Chosen c = ReadChosen(rec);
        const LONG modification = VZFieldValue(kModNum, rec).AsInt32();
        const char* name = c.name;
        if (confirm && Report(VZCAUSE_USER, VZSEV_QUESTION, VZBTN_YESNO, VZANS_NO, VZArgList(8112, name), nullptr, 0,
                              __FILE__, __LINE__) != VZANS_YES) {
            result = 1;
            break;
        }
        const int answer = IsLocalMode() ? DeleteLocalApplication(name) : VZFileDelete(1, c.id, name, modification);
        if (answer == 0) continue;
        // Stops at the first refusal; the deletions before it stand.
        const int message = DeleteFailureMessage(answer);
        const VZArgList text = message == 8035 ? VZArgList(message) : VZArgList(message, name);
        Report(message == 8035 ? VZCAUSE_SERVER : VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, text, nullptr, 0,
               __FILE__, __LINE__);
        result = 1;
    }
    SetArrowCursor();
    RefreshCommands();
    return result;
}

int VZWinApp::DeleteLocalApplication(const char* name)
{
    const std::string file = LocalProgramName(name);
    if (HasOpenProgram(file.c_str())) return 26;
    return DeleteProgramFiles(file.c_str()) ? 0 : 60;
}

std::string VZWinApp::LocalProgramName(const char* name)
{
    std::string chosen = name ? name : "";
    VZAppListEntry* files = nullptr;
    if (VZFilesToDisplay(&files, 1, 1, 0) != 0 || !files) return chosen;
    std::string found;
    for (const VZAppListEntry* p = files; p->customerId != 0; ++p) {
        const std::string file(p->appName, strnlen(p->appName, sizeof p->appName));
        if (file == chosen) {
            found = file;
            break;
        }
        if (found.empty() && strcasecmp(file.c_str(), chosen.c_str()) == 0) found = file;
    }
    VZFreeAllocatedMemory(files);
    return found.empty() ? chosen : found;
}

int VZWinApp::ShowLocks()
{
    RunChooser(kChooseLocks, nullptr, nullptr);
    RefreshCommands();
    return 0;
}
