// The exports: each runs in this library's framework state and lets no exception out.
#include "quillgate.h"

#include "cloginapp.h"
#include "clogindlg.h"
#include "cserverconnection.h"
#include "relogindlg.h"

#include <quillinfo/login_data.h>
#include <quillinfo/system_info.h>
#include <quillkit/process.h>

#include <cstring>

namespace {

constexpr int kFailed = 60;

template <typename Body>
int Guarded(const char* name, Body body) {
    try {
        return body();
    } catch (...) {
        try {
            CLoginApp::Log(std::string("Unhandled exeption in ") + name);
        } catch (...) {
        }
        return kFailed;
    }
}

std::string Text(const char* text) { return text ? text : ""; }

// At most length-1 characters, always terminated.
int CopyOut(const std::string& value, char* buffer, int length) {
    if (!buffer || length <= 0) return kFailed;
    std::size_t n = std::min(value.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return 0;
}

}  // namespace

int VZQuillmakerLogin() {
    return Guarded("VZQuillmakerLogin", [] {
        CLoginApp::Log("VZQuillmakerLogin");
        // A password is typed into this process, which then holds a session.
        quillkit::KeepSecretsOutOfDumps();
        CLoginDlg dialog(nullptr);
        if (dialog.DoModal() != IDOK) return kFailed;
        // The dialog ended with OK; the designer must also have started.
        return dialog.Launched() ? 0 : kFailed;
    });
}

int VZLaunchQuillmaker(const char* location, const char* systemName, const char* serverAddress, const char* userId,
                       const char* customerId, const char*, const char* locationId, const char*, int sslLevel,
                       int sslPort) {
    return Guarded("VZLaunchQuillmaker", [&] {
        CLoginApp::Log("VZLaunchQuillmaker");
        // The system's name (its address when none is given) names the certificate's folder
        // and nickname: the designer started below, and its relogins, trust the certificate
        // kept under the name it is given.
        const std::string name = Text(systemName).empty() ? Text(serverAddress) : Text(systemName);
        char context[64] = {}, encoded[64] = {};
        int rc = VZQuillmakerRelogin(userId, customerId, name.c_str(), serverAddress, locationId, sslLevel, sslPort,
                                     context, encoded);
        if (rc != 0) return rc;
        CLoginApp::LaunchFields f;
        f.location = Text(location);
        f.systemName = Text(systemName);
        f.serverAddress = Text(serverAddress);
        f.userId = Text(userId);
        f.customerId = Text(customerId);
        f.encodedPassword = encoded;
        f.locationId = Text(locationId);
        f.contextId = context;
        f.sslPort = sslPort;
        f.sslLevel = sslLevel;
        bool started = CLoginApp::LaunchQuillmaker(f);
        // Nobody else would close the session of a designer that did not start.
        if (!started) {
            CSystemInfo system;
            system.name = name;
            system.serverAddress = f.serverAddress;
            system.sslLevel = sslLevel;
            system.sslPort = sslPort;
            CServerConnection(system, CLoginData(), f.locationId).EndSession(f.contextId);
        }
        WipeSecret(f.encodedPassword);
        WipeSecret(f.contextId);
        std::memset(context, 0, sizeof context);
        std::memset(encoded, 0, sizeof encoded);
        return started ? 0 : kFailed;
    });
}

int VZQuillmakerRelogin(const char* userId, const char* customerId, const char* systemName, const char* serverAddress,
                        const char* locationId, int sslLevel, int sslPort, char* contextId, char* encodedPassword) {
    return Guarded("VZQuillmakerRelogin", [&] {
        CLoginApp::Log("VZQuillmakerRelogin");
        // A password is typed into this process, which then holds a session.
        quillkit::KeepSecretsOutOfDumps();
        CReloginDlg dialog(Text(userId), Text(customerId), Text(systemName), Text(serverAddress), Text(locationId),
                           sslLevel, sslPort);
        dialog.DoModal();
        if (dialog.GetContextID().empty() || dialog.GetEncodedPassword().empty() || !contextId || !encodedPassword)
            return kFailed;
        CopyOut(dialog.GetContextID(), contextId, 64);
        CopyOut(dialog.GetEncodedPassword(), encodedPassword, 64);
        return 0;
    });
}

int VZLoginLog(const char* text) {
    return Guarded("VZLoginLog", [&] {
        CLoginApp::Log(Text(text));
        return 0;
    });
}

int VZGetQuillmakerVersion(char* buffer, int length) {
    return Guarded("VZGetQuillmakerVersion", [&] {
        std::string version;
        if (!buffer || length <= 0 || !CLoginApp::GetQuillmakerVersion(version)) return kFailed;
        return CopyOut(version, buffer, length);
    });
}

int VZGetClientIP(char* buffer, int length) {
    return Guarded("VZGetClientIP", [&] {
        std::string address;
        if (!buffer || length <= 0 || !CLoginApp::GetClientIP(address)) return kFailed;
        return CopyOut(address, buffer, length);
    });
}

int VZGetClientIPForServer(const char* serverAddress, char* buffer, int length) {
    return Guarded("VZGetClientIPForServer", [&] {
        std::string address;
        if (!buffer || length <= 0 || !serverAddress || !*serverAddress ||
            !CLoginApp::GetClientIP(address, serverAddress))
            return kFailed;
        return CopyOut(address, buffer, length);
    });
}
