// Auto-save and recovery. While an application is open its program file lies in the program
// folder; timer 7 of the frame window writes the active application's changed program there
// (the server is not told), and each start offers the program files a crash or a failed close
// left behind for reopening.
#include "applications/vzwinapp.h"

#include "vzcommon/msgbox.h"
#include "vzcommon/progdir.h"
#include "vzsdo/fieldvalue.h"
#include "vzui/uiapp.h"
#include "vzui/uisettings.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kEnabledKey = "Auto Save Enabled";
constexpr const char* kIntervalKey = "Auto Save Interval";
constexpr WORD kOptionsRecord = 22809;
constexpr WORD kOptionsDialog = 14520;
constexpr WORD kOptionsHelp = 11163;
constexpr WORD kEnabledField = 25402;
constexpr WORD kIntervalField = 25403;
constexpr int kDefaultMinutes = 10;
constexpr int kLongestMinutes = 60;

UINT PeriodOf(int minutes) { return static_cast<UINT>(minutes) * 60000u; }

} // namespace

VZWinApp::AutoSaveSettings VZWinApp::ReadAutoSaveSettings()
{
    AutoSaveSettings read;
    read.enabled = settings::ReadTruth(settings::Main, kEnabledKey, true);
    read.minutes = settings::ReadInt(settings::Main, kIntervalKey, kDefaultMinutes);
    // The dialog keeps the interval within 1-60; a value put there by hand outside that range
    // (0 would save without pause) counts as the default.
    if (read.minutes < 1 || read.minutes > kLongestMinutes) read.minutes = kDefaultMinutes;
    return read;
}

HWND VZWinApp::AutoSaveWindow() { return VZGetMainWindow(); }

void VZWinApp::StartAutoSaveTimer()
{
    const AutoSaveSettings read = ReadAutoSaveSettings();
    if (read.enabled) ::SetTimer(AutoSaveWindow(), kAutoSaveTimerId, PeriodOf(read.minutes), nullptr);
}

void VZWinApp::StopAutoSaveTimer()
{
    if (GetUserAppCount() == 0) ::KillTimer(AutoSaveWindow(), kAutoSaveTimerId);
}

int VZWinApp::EditAutoSaveOptions()
{
    const AutoSaveSettings read = ReadAutoSaveSettings();
    std::unique_ptr<VZSoftRec> options(VZSoftRec::CreateByID(kOptionsRecord, FALSE));
    VZFieldValue(kEnabledField, options.get()).SetInt16(read.enabled ? 1 : 0);
    VZFieldValue(kIntervalField, options.get()).SetInt32(read.minutes);
    options->Commit();
    // After a cancel the record still holds what was read, which is written back unchanged.
    options->RunDialog(kOptionsDialog, kOptionsHelp);
    const bool enabled = VZFieldValue(kEnabledField, options.get()).AsInt32() != 0;
    const int minutes = VZFieldValue(kIntervalField, options.get()).AsInt32();
    settings::WriteTruth(settings::Main, kEnabledKey, enabled);
    settings::WriteInt(settings::Main, kIntervalKey, minutes);
    if (enabled) {
        if (GetUserAppCount() > 0) ::SetTimer(AutoSaveWindow(), kAutoSaveTimerId, PeriodOf(minutes), nullptr);
    } else if (read.enabled) {
        ::KillTimer(AutoSaveWindow(), kAutoSaveTimerId);
    }
    RefreshCommands();
    return 0;
}

int VZWinApp::OnAutoSaveTimer()
{
    VZUserApp* app = GetActiveUserApp();
    if (!app) return -1;
    if (app->IsModified()) {
        app->SaveLocalCopy();
        // The server still holds the older version: the close check must still offer to save.
        app->SetModified();
    }
    RefreshCommands();
    return 0;
}

int VZWinApp::RecoverApplications()
{
    if (IsLocalMode()) return 0;
    // The folder is searched first: the questions and the opens below must not share the
    // program-wide search.
    std::vector<std::string> found;
    char path[VZ_MAX_PATH] = "";
    for (int more = FindFirstProgramFile(path); more; more = FindNextProgramFile(path)) found.emplace_back(path);
    for (const std::string& file : found) {
        const std::string name = std::filesystem::path(file).stem().string();
        // Yes and No, Yes the default; No leaves the file for the next start.
        if (Report(VZCAUSE_RECOVERY, VZSEV_QUESTION, VZBTN_YESNO, VZANS_YES, VZArgList(8007, name.c_str()), nullptr, 0,
                   __FILE__, __LINE__) != VZANS_YES)
            continue;
        auto app = std::make_unique<VZUserApp>(file.c_str());
        if (app->Open(VZUserApp::kRecover) == 0) m_pUserAppArray->Add(app.release());
    }
    RefreshCommands();
    return 0;
}
