// The login library's application object: its log, the program key, the local address, the
// login of a dialog and the start of the designer.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

class CServerConnection;
class CLog;

// The most characters any password field of the login's dialogs takes.
inline constexpr int kPasswordLimit = 20;

class CLoginApp : public CWinApp {
public:
    CLoginApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // One entry of the login log, written as it stands.
    static void Log(const std::string& text);
    // Formats, then logs; the result is never read as a format again.
    static void LogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The path of the program key (string 1); empty when it cannot be loaded.
    static std::string ProgramKeyPath();
    // A value of the program key; false when the key or value is missing.
    static bool ReadProgramValue(const char* name, std::string& value);
    // What the user is told when a value the program key must hold is missing.
    static std::string MissingProgramValue(const char* name);

    static bool GetQuillmakerVersion(std::string& version);
    // The user's own certificate database: $XDG_DATA_HOME/quillmaker/certdb (~/.local/share
    // when unset). Per user, so no other account's trust decides this user's logins.
    static std::string CertificateDatabaseFolder();
    // The local address towards `serverAddress`, or (none given) towards the server of this
    // process's last login, else of the first interface that is up.
    static bool GetClientIP(std::string& address, const std::string& serverAddress = {});
    static void RememberServer(const std::string& serverAddress);

    // Runs the connection's initialisation, connection and login; on failure shows its error
    // text in an error box.
    static bool ConnectAndLogin(CServerConnection& connection, std::string& contextId, std::string& locationId,
                                std::string& encodedPassword);

    // The fields of the launch line that the callers fill; the rest are fixed.
    struct LaunchFields {
        std::string location;        // 2
        std::string systemName;      // 3
        std::string serverAddress;   // 5
        std::string userId;          // 9
        std::string customerId;      // 11
        std::string contextId;       // 15: through the pipe
        std::string locationId;      // 14
        std::string encodedPassword; // 13: through the pipe
        int sslLevel = 0;            // 17
        int sslPort = 0;             // 16
    };
    // The designer's argument list after the program path: "Quillmaker", then ":" and a field
    // for fields 2 to 18, with 13 and 15 empty.
    static std::vector<std::string> LaunchArguments(const LaunchFields& fields);
    // A field the designer's splitter would take apart: it holds " : " or joins with a separator.
    static bool BreaksLaunchLine(const std::string& field);
    // Starts the designer without waiting for it; false after the failure was logged and shown.
    static bool LaunchQuillmaker(const LaunchFields& fields);

    static constexpr const char* kLaunchCode = "31415926";
    static constexpr const char* kDesignerProgram = "quilldesk.exe";
};

CLoginApp& TheLoginApp();
