#include "applications/vzusrapp.h"
#include "applications/vzusrapp_calls.h"
#include "applications/serverresult.h"

#include "model/uifile.h"
#include "model/uiprog.h"
#include "vzcommon/progdir.h"
#include "vzcommon/vzassert.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softcontroller.h"
#include "vzui/pageapp.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// Typed into no password field by hand: 18 characters that no keypad password can be.
const char VZUserApp::kPasswordPlaceholder[] = "<stored password> ";
const char VZUserApp::kRestoredMarker[] =
    "This application is newly restored. Administrator must reopen and resave.";

static_assert(sizeof VZUserApp::kPasswordPlaceholder == 19, "the placeholder has 18 characters");

namespace {

// A telset password that could not be encoded: offline, or the server gave no key.
constexpr int kMsgPasswordNeedsServer = 8170;
constexpr int kMsgPasswordNotEncoded = 8171;

}  // namespace

namespace {

// A text into a fixed array: cut to the array's width less one, zero-filled behind.
template <std::size_t N>
void PutText(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text)
        std::memcpy(field, text, strnlen(text, N - 1));
}

// A fixed array's text, which may fill the array without a terminating zero.
template <std::size_t N>
std::string TakeText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

}  // namespace

// The lock time as the list entries and the lock dialog show it: weekday, month, day,
// time and year in 24 characters, then a line break. Out-of-range parts read as zero.
std::string VZLockTimeText(const VZTime& t)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto clamp = [](int v, int lo, int hi) { return v < lo || v > hi ? lo : v; };
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[clamp(t.wday, 0, 6)],
                  months[clamp(t.mon, 0, 11)], clamp(t.mday, 0, 99), clamp(t.hour, 0, 99), clamp(t.min, 0, 99),
                  clamp(t.sec, 0, 99), 1900 + clamp(t.year, -1900, 8099));
    return text;
}

namespace {

std::string CurrentLockTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    VZTime t{local.tm_sec, local.tm_min, local.tm_hour, local.tm_mday, local.tm_mon,
             local.tm_year, local.tm_wday, local.tm_yday, local.tm_isdst};
    return VZLockTimeText(t);
}

}  // namespace

bool VZUserApp::IsPlainFileName(const char* pszText)
{
    if (!pszText || !*pszText || std::strstr(pszText, ".."))
        return false;
    for (const char* p = pszText; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':' || static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F)
            return false;
    return true;
}

// ---- construction

VZUserApp::VZUserApp(const char* pszPath) : VZSoftRecDataLink(kRecordID)
{
    SetDefaults();
    SetText(kName, UIMDIFrame::BaseName(pszPath && *pszPath ? pszPath : nullptr).c_str());
    Commit();
}

VZUserApp::VZUserApp(const VZAppListEntry* pEntry) : VZSoftRecDataLink(kRecordID)
{
    SetDefaults();
    if (pEntry) {
        SetInt(kCustomer, pEntry->customerId);
        SetInt(kID, pEntry->appId);
        SetText(kName, TakeText(pEntry->appName).c_str());
        SetText(kDescription, TakeText(pEntry->appDescr).c_str());
        SetText(kLockingPC, TakeText(pEntry->lockingPc).c_str());
        SetText(kLockingUser, TakeText(pEntry->lockingUser).c_str());
        SetText(kLockingTime, VZLockTimeText(pEntry->lockingDateTime).c_str());
        SetInt(kModNum, pEntry->reserved);
        SetInt(kVolumeID, pEntry->volumeId);
    }
    Commit();
}

void VZUserApp::SetDefaults()
{
    m_pVoiceItems = new VZObArray;
    m_pFaxItems = new VZObArray;
    m_pImportedApps = new VZObArray;
    m_pUserFuncs = new VZObArray;
    m_pUsedResPerms = new VZObArray;
    std::memset(m_TelsetMaintPsswd, 0, sizeof m_TelsetMaintPsswd);
    SetInt(kCustomer, 1);
    SetInt(kID, 0);
    SetInt(kVolumeID, 1);
    for (WORD f : {kSpokenNameRecorded, kExported, kComplete, kVerfFaxNumModifiable, kPasswordNeeded,
                   kMonitorThruDial, kEnforceDial, kFaxConfModifiable, kVisible})
        SetFlag(f, false);
    SetText(kPassword, kPasswordPlaceholder);
    SetText(kPasswordConfirm, kPasswordPlaceholder);
}

VZUserApp::~VZUserApp()
{
    // The views of the record-set fields point into the lists: they go first.
    DiscardChanges();
    FreeImportArray();
    FreeResPermArray();
    DeleteLists();
}

void VZUserApp::DeleteLists()
{
    for (VZObArray** ppList : {&m_pVoiceItems, &m_pFaxItems, &m_pImportedApps, &m_pUserFuncs, &m_pUsedResPerms}) {
        VZObArray* pList = *ppList;
        if (!pList)
            continue;
        for (int i = 0; i < pList->GetSize(); ++i)
            delete pList->GetAt(i);
        delete pList;
        *ppList = nullptr;
    }
}

// ---- fields

void* VZUserApp::GetListField(WORD nFieldID)
{
    PrepareField(nFieldID);
    switch (nFieldID) {
    case kFunctions: return m_pUserFuncs;
    case kVoiceItems: return m_pVoiceItems;
    case kFaxItems: return m_pFaxItems;
    case kImports: return m_pImportedApps;
    case kUsedResPerms: return m_pUsedResPerms;
    default: return VZSoftRecDataLink::GetFieldStorage(nFieldID);
    }
}

void VZUserApp::OnFieldChanged(WORD nFieldID)
{
    if (m_pProgram)
        m_pProgram->SetModified();
    switch (nFieldID) {
    case kFunctions: break;
    case kVoiceItems:
    case kFaxItems:
    case kImports:
    case kUsedResPerms: {
        // The field's array hands its added, removed and edited records to the list.
        VZRecArray committer(VZFieldValue(nFieldID, this).AsRecArray());
        committer.Commit();
        break;
    }
    case kName:
        VZSoftRecDataLink::StoreField(nFieldID);
        if (m_pProgram) {
            m_pProgram->SetFilePath(GetLocalProgramPath());
            if (UIMDIFrame* pFrame = UIApp::MainFrame())
                pFrame->UpdateWindowTitles();
        }
        break;
    default: VZSoftRecDataLink::StoreField(nFieldID); break;
    }
}

LONG VZUserApp::GetInt(WORD nFieldID) { return VZFieldValue(nFieldID, this).AsInt32(); }
CString VZUserApp::GetText(WORD nFieldID) { return VZFieldValue(nFieldID, this).AsText(); }
bool VZUserApp::GetFlag(WORD nFieldID) { return VZFieldValue(nFieldID, this).AsInt32() != 0; }
void VZUserApp::SetInt(WORD nFieldID, LONG nValue) { VZFieldValue(nFieldID, this).SetInt32(nValue); }
void VZUserApp::SetText(WORD nFieldID, const char* pszText) { VZFieldValue(nFieldID, this).SetText(pszText ? pszText : ""); }
void VZUserApp::SetFlag(WORD nFieldID, bool bValue) { SetText(nFieldID, bValue ? "Yes" : "No"); }

// ---- the program

bool VZUserApp::IsModified()
{
    VZASSERT(m_pProgram!=0);
    return m_pProgram && m_pProgram->IsModified();
}

void VZUserApp::SetModified()
{
    VZASSERT(m_pProgram!=0);
    if (m_pProgram)
        m_pProgram->SetModified();
}

void VZUserApp::ClearModified()
{
    if (m_pProgram)
        m_pProgram->ClearModified();
}

void VZUserApp::SetExported(bool bExported)
{
    SetFlag(kExported, bExported);
    Commit();
}

CString VZUserApp::GetLocalProgramPath() { return LocalProgramPathOf(GetText(kName)); }

CString VZUserApp::LocalProgramPathOf(const char* pszName)
{
    char folder[VZ_MAX_PATH] = "";
    if (!GetProgDir(folder) || !folder[0])
        GetDefaultProgDir(folder);
    CString path = folder;
    path += pszName;
    path += ".ed";
    return path;
}

void VZUserApp::TakeStoredNumbers()
{
    VZFileInfo stored{};
    ReadStoredProperties(GetLocalProgramPath(), stored);
    SetInt(kID, stored.appId > 0 ? stored.appId : 0);
    SetInt(kVolumeID, stored.volumeId > 0 ? stored.volumeId : 0);
    Commit();
}

bool VZUserApp::IsLocalMode()
{
    VZController* pController = VZController::Get();
    if (pController)
        return pController->IsLocalMode();
    VZSoftController* pSoft = GetWinApp();
    return !pSoft || pSoft->IsLocalMode();
}

// ---- what the command rules read

int VZUserApp::GetSelectionKind()
{
    VZActiveApp* pPage = ActivePageWindowApp();
    return pPage ? pPage->GetSelectionKind() : 0;
}

int VZUserApp::GetSelectionCount()
{
    VZActiveApp* pPage = ActivePageWindowApp();
    return pPage ? pPage->GetSelectionCount() : 0;
}

bool VZUserApp::IsEditingTextNote()
{
    VZActiveApp* pPage = ActivePageWindowApp();
    return pPage && pPage->IsEditingTextNote();
}

bool VZUserApp::IsComplete() { return m_pProgram && m_pProgram->ArePagesFinished(0); }

int VZUserApp::GetImportCount() { return m_pImportedApps ? m_pImportedApps->GetSize() : 0; }

int VZUserApp::GetZoomLevel() { return m_pProgram ? m_pProgram->zoomLevel : 100; }

void VZUserApp::SetZoomLevel(int nPercent)
{
    if (m_pProgram)
        m_pProgram->zoomLevel = nPercent;
}

// ---- the records crossing the library boundary

void VZUserApp::FillServerKey(VZFileRequest& rRequest)
{
    rRequest.customerId = 1;
    rRequest.appId = GetInt(kID);
    PutText(rRequest.name, GetText(kName));
    rRequest.volumeId = GetInt(kVolumeID);
}

// The fields the server record and the program header hold alike; the customer number and
// the password bytes are set by each caller.
void VZUserApp::PutCommonFields(VZFileInfo& f)
{
    f.appId = GetInt(kID);
    PutText(f.appName, GetText(kName));
    PutText(f.appDescr, GetText(kDescription));
    PutText(f.lockingPc, GetText(kLockingPC));
    PutText(f.lockingUser, GetText(kLockingUser));
    f.modNum = GetInt(kModNum);
    f.appMediaType = GetInt(kMediaType);
    f.spokenNameRecorded = GetFlag(kSpokenNameRecorded) ? 1 : 0;
    PutText(f.appSpokenName, GetText(kSpokenName));
    PutText(f.verfFaxNum, GetText(kVerfFaxNum));
    f.verfFaxNumModifiable = GetFlag(kVerfFaxNumModifiable) ? 1 : 0;
    PutText(f.verfContactId, GetText(kVerfContact));
    f.updatePsswdNeeded = GetFlag(kPasswordNeeded) ? 1 : 0;
    std::memcpy(f.updatePsswd, m_TelsetMaintPsswd, sizeof f.updatePsswd);
    f.mntadnThruDial = GetFlag(kMonitorThruDial) ? 1 : 0;
    PutText(f.designerText, GetText(kExpansionDigits));
    f.designerValue = GetFlag(kEnforceDial) ? 1 : 0;
    f.importable = GetFlag(kExported) ? 1 : 0;
    f.compiledOk = GetFlag(kComplete) ? 1 : 0;
    f.comfPrmtModifiable = GetFlag(kFaxConfModifiable) ? 1 : 0;
    f.visible = GetFlag(kVisible) ? 1 : 0;
    f.appVerNum = GetInt(kVersion);
    f.appPreviousVerNum = GetInt(kPrevVersion);
    f.volumeId = GetInt(kVolumeID);
    PutText(f.runFilePath, GetText(kRunPath));
    PutText(f.rllFilePath, GetText(kRllPath));
    PutText(f.misaFilePath, GetText(kMisaPath));
    PutText(f.newEDPath, GetText(kEdPath));
}

// The fields read alike from the server record and the program header; each caller reads
// the rest its own way.
void VZUserApp::TakeCommonFields(const VZFileInfo& f)
{
    SetInt(kID, f.appId);
    // The name becomes a file name of the program folder: one that could name another place
    // is not taken.
    if (IsPlainFileName(TakeText(f.appName).c_str()))
        SetText(kName, TakeText(f.appName).c_str());
    SetText(kDescription, TakeText(f.appDescr).c_str());
    SetText(kLockingPC, TakeText(f.lockingPc).c_str());
    SetText(kLockingUser, TakeText(f.lockingUser).c_str());
    SetInt(kModNum, f.modNum);
    SetInt(kMediaType, f.appMediaType);
    SetText(kSpokenName, TakeText(f.appSpokenName).c_str());
    SetText(kVerfFaxNum, TakeText(f.verfFaxNum).c_str());
    SetFlag(kVerfFaxNumModifiable, f.verfFaxNumModifiable != 0);
    SetText(kVerfContact, TakeText(f.verfContactId).c_str());
    SetFlag(kPasswordNeeded, f.updatePsswdNeeded != 0);
    std::memcpy(m_TelsetMaintPsswd, f.updatePsswd, sizeof m_TelsetMaintPsswd);
    // Monitor Thru-Dial is kept by the server and the program file alike: read back, not reset.
    SetFlag(kMonitorThruDial, f.mntadnThruDial != 0);
    SetFlag(kFaxConfModifiable, f.comfPrmtModifiable != 0);
    SetFlag(kVisible, f.visible != 0);
    SetInt(kVersion, f.appVerNum);
    SetInt(kPrevVersion, f.appPreviousVerNum);
    SetInt(kVolumeID, f.volumeId);
    SetText(kRunPath, TakeText(f.runFilePath).c_str());
    SetText(kRllPath, TakeText(f.rllFilePath).c_str());
    SetText(kMisaPath, TakeText(f.misaFilePath).c_str());
    SetText(kEdPath, TakeText(f.newEDPath).c_str());
}

void VZUserApp::FillServerRecord(VZFileInfo& f)
{
    PutCommonFields(f);
    f.customerId = 1;
    // A password typed since the last load goes out encoded; the placeholder keeps the
    // stored one. The record itself never keeps the new encoded bytes.
    const CString typed = GetText(kPassword);
    if (f.updatePsswdNeeded && std::strcmp(typed, kPasswordPlaceholder) != 0) {
        char encoded[sizeof f.updatePsswd];
        std::memcpy(encoded, m_TelsetMaintPsswd, sizeof encoded);
        const int rc = VZUserAppServer().EncryptString(typed, encoded);
        if (rc == 0) {
            std::memcpy(f.updatePsswd, encoded, sizeof f.updatePsswd);
        } else {
            // Only the server's key encodes a password (none offline): the stored one stays, the
            // typed one is dropped, and the user is told so rather than left to believe it set.
            VZReportServerFailure(rc, IsLocalMode() ? kMsgPasswordNeedsServer : kMsgPasswordNotEncoded);
            SetText(kPassword, kPasswordPlaceholder);
            SetText(kPasswordConfirm, kPasswordPlaceholder);
            Commit();
        }
    }
}

void VZUserApp::CopyFromServerRecord(const VZFileInfo& f)
{
    TakeCommonFields(f);
    SetInt(kCustomer, 1);
    SetText(kLockingTime, CurrentLockTimeText().c_str());
    SetFlag(kSpokenNameRecorded, f.spokenNameRecorded == 1);
    SetText(kPassword, kPasswordPlaceholder);
    SetText(kPasswordConfirm, kPasswordPlaceholder);
    // A directory read gives no expansion digits and no enforce-dial flag: the values held
    // stay then (the program file keeps them between sessions).
    if (f.designerText[0])
        SetText(kExpansionDigits, TakeText(f.designerText).c_str());
    if (f.designerValue)
        SetFlag(kEnforceDial, true);
    SetFlag(kExported, f.importable == 1);
    SetFlag(kComplete, f.compiledOk == 1);
    Commit();
}

void VZUserApp::CopyToProgramHeader()
{
    if (!m_pProgram)
        return;
    PutCommonFields(m_pProgram->properties);
    m_pProgram->properties.customerId = GetInt(kCustomer);
}

void VZUserApp::CopyFromProgramHeader()
{
    if (!m_pProgram)
        return;
    const VZFileInfo& h = m_pProgram->properties;
    TakeCommonFields(h);
    SetInt(kCustomer, h.customerId);
    SetFlag(kSpokenNameRecorded, h.spokenNameRecorded != 0);
    SetText(kExpansionDigits, TakeText(h.designerText).c_str());
    SetFlag(kEnforceDial, h.designerValue != 0);
    SetFlag(kExported, h.importable != 0);
    SetFlag(kComplete, h.compiledOk != 0);
}

VZUserAppCalls& VZUserAppServer()
{
    static VZUserAppCalls calls;
    return calls;
}
