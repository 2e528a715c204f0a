/*
 * Ties the designer's controller to the client-server library and to the registries through which
 * other code reaches it. The constructor registers the object in each registry and the destructor
 * withdraws it again. Init splits the launch line, starts the library with the session it read
 * and, when online, fetches the server's version. That version text then feeds the title and the
 * checks that decide whether the server can run a block type. A failed start is reported and ends
 * the process, while a refused start ends its session without needing a controller.
 */
#include "applications/vzwinapp.h"

#include "applications/vzlaunchline.h"
#include "applications/vzserverrec.h"
#include "vzcommon/msgbox.h"
#include "vzui/dlgsimple.h"
#include "vzui/uiapp.h"
#include "vzui/commandids.h"
#include "vzui/uidialog.h"
#include "vzsdo/softrec.h"
#include "vzui/vzcommand.h"

#include <quillcore.h>
#include <quillserv.h>
#include <session_handover.h>

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Does not own the object: the constructor sets it and the destructor clears it, so it is null
// outside the controller's life.
VZWinApp* g_winApp = nullptr;

constexpr std::size_t kTitleLimit = 254;
// What the library writes into the version buffer it is given, terminator included.
constexpr std::size_t kLibraryVersionBuffer = 50;

std::string Bounded(std::string text, std::size_t limit)
{
    if (text.size() > limit) text.resize(limit);
    return text;
}

// Moves the caller's pointer past the digits; without a digit it stays put and the result is 0.
// Growth stops once the value reaches 100000000, so the largest result is 999999999, which fits an
// int, and further digits are skipped.
int ReadDigits(const char*& at)
{
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*at)); ++at)
        if (value < 100000000) value = value * 10 + (*at - '0');
    return static_cast<int>(value);
}

// With a null instance LoadCursor gives the system's shared cursors, which must not be destroyed.
void SetStandardCursor(LPCSTR which) { ::SetCursor(::LoadCursor(nullptr, which)); }

VZController* MakeWinApp() { return new VZWinApp(::GetModuleHandle(nullptr)); }

} // namespace

VZWinApp::VZWinApp(HINSTANCE instance)
    : m_pUserAppArray(new VZObArray), m_pCommandHandler(std::make_unique<VZCommandHandler>()), m_hInstance(instance)
{
    g_winApp = this;
    VZController::Set(this);
    SetFaultHandler(this);
    VZCmdInterface::SetCommandHandler(m_pCommandHandler.get());
    m_pPasteSource = MakePasteItemSource(*this);
    VZSoftObj::Initialize(this);
    VZItemServer::Set(this);
    VZServerRecOwner::Set(this);
}

// Each registration is cleared only if it still points here, so an object registered later keeps
// its place.
VZWinApp::~VZWinApp()
{
    m_pClipUserApp.reset();
    m_pNoUserApp.reset();
    m_pServerRec.reset();
    if (VZItemServer::Get() == this) VZItemServer::Set(nullptr);
    if (VZServerRecOwner::Get() == this) VZServerRecOwner::Set(nullptr);
    if (VZSoftObj::GetWinApp() == this) VZSoftObj::Initialize(nullptr);
    // The array holds plain pointers, so the applications are deleted before it. The command and
    // fault handlers are still registered while their destructors run.
    for (int i = 0; i < m_pUserAppArray->GetSize(); ++i) delete static_cast<VZUserApp*>(m_pUserAppArray->GetAt(i));
    delete m_pUserAppArray;
    // The handler itself is freed with the members after this body, so the borrowed pointer has to
    // go first.
    if (VZCmdInterface::GetCommandHandler() == m_pCommandHandler.get()) VZCmdInterface::SetCommandHandler(nullptr);
    if (GetFaultHandler() == this) SetFaultHandler(nullptr);
    if (VZController::Get() == this) VZController::Set(nullptr);
    if (g_winApp == this) g_winApp = nullptr;
}

VZWinApp* VZWinApp::GetWinApp() { return g_winApp; }

HINSTANCE VZWinApp::GetInstance() { return g_winApp ? g_winApp->m_hInstance : nullptr; }

void VZWinApp::LoadCaption()
{
    if (VZUserApp* app = GetActiveUserApp()) {
        // The local copy keeps the text alive while the argument list uses its pointer.
        const CString name = app->GetName();
        SetCaption(VZArgList(IDS_APP_CAPTION, static_cast<const char*>(name)).GetText());
        return;
    }
    VZFaultHandlerObj::LoadCaption();
}

// ---- versions --------------------------------------------------------------------------

VZWinApp::VersionNumbers VZWinApp::ParseVersionText(const char* text)
{
    // Parts that are missing stay 0, so a null or empty text gives 0, 0, 0, 0 and "1.06.04" gives
    // 1, 6, 4, 0.
    VersionNumbers numbers{0, 0, 0, 0};
    if (!text) return numbers;
    const char* at = text;
    numbers[0] = ReadDigits(at);
    if (!*at) return numbers;
    at = std::strchr(at, '.');
    if (!at) return numbers;
    ++at;
    numbers[1] = ReadDigits(at);
    while (*at == ' ') ++at;
    if (*at == '.') {
        ++at;
        numbers[2] = ReadDigits(at);
    } else if (*at >= 'A' && *at <= 'Z') {
        // Capitals rank after small letters: 'A' is 65 - 38 = 27 and 'Z' is 52, while 'a' is 97 -
        // 96 = 1 and 'z' is 26.
        numbers[2] = *at - 38;
        numbers[3] = 1;
    } else if (*at >= 'a' && *at <= 'z') {
        numbers[2] = *at - 96;
        numbers[3] = 1;
    }
    return numbers;
}

int VZWinApp::CompareVersionTexts(const char* first, const char* second)
{
    VersionNumbers a = ParseVersionText(first), b = ParseVersionText(second);
    // The first differing number decides. The letter flag counts only when the rest is equal:
    // "1.06.01" is lower than "1.06a", because both have 1 as third number.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] < b[i]) return 2;
        if (a[i] > b[i]) return 1;
    }
    return 0;
}

int VZWinApp::IsServerVersionSupported()
{
    if (m_bLocalMode) return 1;
    // An equal version passes. If no version was fetched, the empty text parses to zeros, compares
    // as lower and gives 0.
    return CompareVersionTexts(m_serverVersion.c_str(), kOldestFullServer) == 2 ? 0 : 1;
}

int VZWinApp::IsBlockTypeUnsupported(int blockType)
{
    return blockType == kNewServerBlockType && !IsServerVersionSupported() ? 1 : 0;
}

// ---- start-up and shut-down ------------------------------------------------------------

bool VZWinApp::ReadSession(std::string& contextId, std::string& encodedPassword)
{
    return quillgate::ReadSessionHandover(contextId, encodedPassword);
}

int VZWinApp::CallInit(const VZInitArguments& a)
{
    // Without a server the library gets null for system name and address, not empty strings.
    return VZInitQuillmaker(a.notRead1, a.customerId, a.failAfterInit, a.encodedPassword.c_str(),
                            a.hasServer ? a.systemName.c_str() : nullptr,
                            a.hasServer ? a.serverAddress.c_str() : nullptr, a.notRead2, a.userId.c_str(), a.logLevel,
                            a.logInterval, a.contextId.c_str(), a.locationId.c_str(), a.sslPort, a.sslLevel);
}

int VZWinApp::CallGetServerVersion(int field6, const char* serverAddress, std::string& version)
{
    // Starts empty and gets a forced terminator after the call, so the copy into the string cannot
    // run past the buffer.
    char buffer[kLibraryVersionBuffer] = "";
    int answer = VZGetServerVersion(field6, serverAddress, buffer);
    buffer[sizeof buffer - 1] = 0;
    version = buffer;
    return answer;
}

void VZWinApp::EndAfterFailedStart()
{
    // Nothing of the half-started designer may run: no clean-up, no settings written.
    std::_Exit(kStartFailedExitCode);
}

void VZWinApp::Init(const char* commandLine)
{
    SetWaitCursor();
    VZLaunchLine line = SplitLaunchLine(commandLine);
    m_bLocalMode = line.localMode;
    m_szTitle = Bounded(line.Field(3), kTitleLimit);
    if (HWND main = VZGetMainWindow()) SetParent(main);

    std::string contextId, encodedPassword;
    if (!m_bLocalMode) ReadSession(contextId, encodedPassword);
    UIApp* app = UIApp::Get();
    VZInitArguments args = MakeInitArguments(line, app ? app->GetLogLevel() : 3, app ? app->GetLogInterval() : 0,
                                             contextId, encodedPassword);
    // The answer is acted on only after the wipe below, because the failure exit runs no
    // destructors or later clean-up.
    int answer = CallInit(args);
    // The secrets are not kept beyond the call: the library holds the session now.
    for (std::string* secret : {&contextId, &encodedPassword, &args.contextId, &args.encodedPassword})
        explicit_bzero(secret->data(), secret->size());

    // A failed version request does not fail the start: the version stays empty and the title
    // unchanged.
    if (!m_bLocalMode && answer == 0) {
        std::string version;
        if (CallGetServerVersion(line.Number(6), line.Field(5).c_str(), version) == 0) {
            m_serverVersion = Bounded(version, kLibraryVersionBuffer - 1);
            qpfUpdatePowerblockDefinitions(m_serverVersion.c_str());
            // The limit applies to the joined text, so a long title cuts into the version suffix.
            m_szTitle = Bounded(m_szTitle + " (Tessavone Server Version " + m_serverVersion + ")", kTitleLimit);
        }
    }
    if (answer != 0) {
        Report(VZCAUSE_SERVER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(StartFailureMessage(answer)), nullptr, 0,
               __FILE__, __LINE__);
        // Does not return, so the lines below run only after a successful start.
        EndAfterFailedStart();
    }
    SetArrowCursor();
    RefreshCommands();
}

void VZWinApp::EndRefusedStart(const char* commandLine)
{
    VZLaunchLine line = SplitLaunchLine(commandLine);
    std::string contextId, encodedPassword;
    // In local mode the handover is not even read; without a session there is nothing to end.
    if (line.localMode || !quillgate::ReadSessionHandover(contextId, encodedPassword)) return;
    // Log level and interval are 0 because VZEndSession takes neither.
    VZInitArguments a = MakeInitArguments(line, 0, 0, contextId, encodedPassword);
    VZEndSession(a.systemName.c_str(), a.serverAddress.c_str(), a.userId.c_str(), a.contextId.c_str(),
                 a.locationId.c_str(), a.sslPort, a.sslLevel);
    for (std::string* secret : {&contextId, &encodedPassword, &a.contextId, &a.encodedPassword})
        std::fill(secret->begin(), secret->end(), '\0');
}

int VZWinApp::Terminate()
{
    SetWaitCursor();
    int answer = VZTermQuillmaker();
    SetArrowCursor();
    return answer != 0 ? 1 : 0;
}

// ---- command state, views, cursors, help -----------------------------------------------

void VZWinApp::RefreshCommands() { VZRefreshCommands(); }

void VZWinApp::SetWaitCursor() { SetStandardCursor(IDC_WAIT); }
void VZWinApp::SetArrowCursor() { SetStandardCursor(IDC_ARROW); }
void VZWinApp::SetCrossCursor() { SetStandardCursor(IDC_CROSS); }
void VZWinApp::SetNoCursor() { SetStandardCursor(IDC_NO); }


// The leading :: picks the free function; without it the method would call itself.
void VZWinApp::ShowAboutDialog() { ::ShowAboutDialog(); }


// ---- what the frame reads --------------------------------------------------------------

// The commands the controller carries out; those it cannot carry out yet stay grayed rather
// than offer what cannot be done.
bool VZWinApp::CarriesOut(unsigned commandId)
{
    static const unsigned kCarried[] = {
        CM_FILENEW,    CM_FILEOPEN,       CM_FILESAVE,   CM_FILESAVEAS, CM_FILEIMPORT,     CM_FILEREMOVEIMPORT,
        CM_FILEEXPORT, CM_FILEUNDOEXPORT, CM_FILEDELETE, CM_FILELOCKS,  CM_FILEPROPERTIES, CM_AUTOSAVEOPTIONS,
        CM_VOICEITEMS, CM_FAXITEMS,   CM_PRINTBLOCKDETAILS, CM_PRINTITEMS,
    };
    // Tested as a range with both ends included, so the recent-file ids must stay consecutive.
    if (commandId >= CM_RECENTFILE0 && commandId <= CM_RECENTFILELAST) return true;
    return std::find(std::begin(kCarried), std::end(kCarried), commandId) != std::end(kCarried);
}

// Only registers the two functions; no controller is made here.
void InstallWinApp()
{
    VZController::SetFactory(&MakeWinApp);
    VZController::SetRefusedStart(&VZWinApp::EndRefusedStart);
}
