#include "cloginapp.h"

#include "cserverconnection.h"
#include "resource.h"
#include "session_handover.h"

#include <quillinfo/system_info.h>
#include <systemwizard.h>
#include <quillkit/log.h>
#include <quillkit/net.h>
#include <quillkit/registry_key.h>
#include <quillkit/spawn.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

CLoginApp theApp;

// The process-wide log, made on the first entry and deleted at the instance exit, which runs
// after this library's static objects could already be gone: so a plain pointer.
CLog* g_log = nullptr;

std::string& LastServer() {
    static std::string server;
    return server;
}

// "BinDir" + "\\" + name: a backslash of the stored form is a separator here.
std::string ProgramPath(std::string folder, const char* name) {
    for (char& c : folder)
        if (c == '\\') c = '/';
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string file = name;
    // "quilldesk.exe" is the program "quilldesk" on this system.
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".exe") == 0) file.resize(file.size() - 4);
    return folder + "/" + file;
}

}  // namespace

CLoginApp& TheLoginApp() { return theApp; }

CLoginApp::CLoginApp() : CWinApp("Quillmaker") {}

BOOL CLoginApp::InitInstance() {
    InitVZToolkit();
    InitVZSWizard();
    InitVZInfoStructs();
    return TRUE;
}

int CLoginApp::ExitInstance() {
    delete g_log;
    g_log = nullptr;
    return 0;
}

void CLoginApp::Log(const std::string& text) {
    // The log follows the user's state folder, should it change while the process runs.
    if (g_log && g_log->FileName() != CLog::DefaultFileName()) {
        delete g_log;
        g_log = nullptr;
    }
    if (!g_log) g_log = new CLog("");
    *g_log << CLogEntry(text);
}

void CLoginApp::LogF(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Log(buffer);
}

std::string CLoginApp::ProgramKeyPath() {
    char path[256] = {};
    if (LoadString(AfxGetResourceHandle(), IDS_DATA_KEY, path, sizeof path) <= 0) return {};
    return path;
}

bool CLoginApp::ReadProgramValue(const char* name, std::string& value) {
    std::string key = ProgramKeyPath();
    if (key.empty()) return false;
    CRegistryKey registry(HKEY_LOCAL_MACHINE, key, KEY_READ);
    return registry.getStringValue(name, value);
}

std::string CLoginApp::MissingProgramValue(const char* name) {
    return "The product key " + ProgramKeyPath() + " has no value \"" + name + "\".";
}

bool CLoginApp::GetQuillmakerVersion(std::string& version) {
    if (ReadProgramValue("Quillmaker Version", version)) return true;
    Log("CLoginApp::GetQuillmakerVersion. Could not read Quillmaker Version from the registry");
    return false;
}

std::string CLoginApp::CertificateDatabaseFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return std::string(data) + "/quillmaker/certdb";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/quillmaker/certdb";
}

void CLoginApp::RememberServer(const std::string& serverAddress) { LastServer() = serverAddress; }

bool CLoginApp::GetClientIP(std::string& address, const std::string& serverAddress) {
    // The host name's own address is useless on systems that map it to 127.0.1.1: the address
    // the server sees is that of the route to it.
    std::string server = serverAddress.empty() ? LastServer() : serverAddress;
    if (server.empty()) {
        const char* launched = std::getenv(quillgate::kServerAddressVariable);
        if (launched) server = launched;
    }
    if (!server.empty()) {
        if (quillkit::LocalAddressTowards(server, address)) return true;
        LogF("CLoginApp::GetClientIP. No route to the server %s.", server.c_str());
        return false;
    }
    std::string host;
    int error = 0;
    if (!quillkit::LocalHostName(host, &error)) {
        LogF("CLoginApp::GetClientIP. Call to gethostname() failed. rc=%d ", error);
        return false;
    }
    if (quillkit::FirstInterfaceAddress(address)) return true;
    if (quillkit::ResolveName(host, address)) return true;
    LogF("CLoginApp::GetClientIP. Call to gethostbyname() failed. rc=%d ", 0);
    return false;
}

bool CLoginApp::ConnectAndLogin(CServerConnection& connection, std::string& contextId, std::string& locationId,
                                std::string& encodedPassword) {
    if (!connection.Initialize() || !connection.Connect() || !connection.Login()) {
        AfxMessageBox(connection.GetLastErrorText().c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    contextId = connection.GetContextID();
    locationId = connection.GetLocationID();
    encodedPassword = connection.GetEncodedPassword();
    return true;
}

bool CLoginApp::BreaksLaunchLine(const std::string& field) {
    // The designer splits on " : "; the field must meet it only at its own separators.
    std::string joined = " : " + field + " : ";
    return joined.find(" : ", 1) != field.size() + 3;
}

std::vector<std::string> CLoginApp::LaunchArguments(const LaunchFields& f) {
    const std::string fields[17] = {
        f.location, f.systemName, "0", f.serverAddress, "0", "0", "0", f.userId, "0", f.customerId, "1",
        "",  // 13: the encoded password travels through the pipe
        f.locationId,
        "",  // 15: the context ID travels through the pipe
        std::to_string(f.sslPort), std::to_string(f.sslLevel), kLaunchCode};
    std::vector<std::string> args = {"Quillmaker"};
    for (const auto& field : fields) {
        args.push_back(":");
        args.push_back(field);
    }
    return args;
}

bool CLoginApp::LaunchQuillmaker(const LaunchFields& f) {
    bool started = false;
    std::string bindir;
    std::string cause;  // why the designer did not start, for the box
    std::vector<std::string> refused;
    for (const std::string* field : {&f.location, &f.systemName, &f.serverAddress, &f.userId, &f.customerId, &f.locationId})
        if (BreaksLaunchLine(*field)) refused.push_back(*field);
    if (ProgramKeyPath().empty()) {
        // nothing to add: the box below says it
    } else if (!ReadProgramValue("BinDir", bindir)) {
        Log("Quillmaker Launcher: BinDir registry entry not found!");
        cause = MissingProgramValue("BinDir");
    } else if (!refused.empty()) {
        LogF("Quillmaker Launcher: the value \"%s\" cannot be passed to Quillmaker.", refused.front().c_str());
        AfxMessageBox(("The value \"" + refused.front() +
                       "\" cannot be passed to Quillmaker: it holds \" : \", which separates the values of its command line.")
                          .c_str(),
                      MB_OK | MB_ICONERROR);
    } else {
        std::string path = ProgramPath(bindir, kDesignerProgram);
        std::vector<std::string> argv = LaunchArguments(f);
        argv.insert(argv.begin(), path);
        // argv[0] is the program's path, as the designer expects; "Quillmaker" follows.
        int error = 0;
        // The server's address (no secret) tells the designer's client-address question which
        // route counts.
        int pid = quillkit::SpawnDetached(path, argv, quillgate::FormatSessionHandover(f.contextId, f.encodedPassword),
                                          quillgate::kSessionFdVariable, &error,
                                          {std::string(quillgate::kServerAddressVariable) + "=" + f.serverAddress});
        if (pid > 0) {
            Log("Quillmaker launched successfully");
            started = true;
        } else {
            LogF("Error launching Quillmaker. errno = %d, Error text: \"%s\"", error, std::strerror(error));
            cause = path + ": " + std::strerror(error) + ".";
        }
    }
    if (!started)
        AfxMessageBox(("Failed to launch Quillmaker." + (cause.empty() ? "" : "\n\n" + cause)).c_str(), MB_OK | MB_ICONERROR);
    return started;
}
