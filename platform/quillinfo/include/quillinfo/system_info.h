// One known server system: how to reach it, what it is called, and its SSL setting.
#pragma once

#include <string>

// Called once by the library that uses these classes, before any of them.
void InitVZInfoStructs();

class CSystemInfo {
public:
    enum ConnectionType { kLan = 1, kDialUp = 2 };
    enum SslLevel { kSslNever = 0, kSslSession = 1, kSslLoginOnly = 2 };

    CSystemInfo() = default;
    CSystemInfo(const CSystemInfo&) = default;
    CSystemInfo& operator=(const CSystemInfo&) = default;
    virtual ~CSystemInfo() = default;

    bool operator==(const CSystemInfo& other) const;
    bool operator!=(const CSystemInfo& other) const { return !(*this == other); }
    // True for a record that names no system and no server yet (a new one).
    bool IsEmpty() const { return name.empty() && serverAddress.empty(); }

    std::string name;
    std::string serverAddress;
    // The host name the administrator typed when the address is the one it resolved to: the
    // name the server's certificate must be valid for. Empty for a system entered by address.
    std::string hostName;
    std::string reserved;  // kept for the stored form, not used
    int connectionType = kLan;
    std::string contact;
    std::string location;
    std::string comments;
    std::string dialUpEntry;
    std::string dialUpPassword;
    std::string dialUpUserName;
    int sslLevel = kSslNever;
    int sslPort = 636;
};

// Whether a text may name a system: it becomes a folder name and a certificate nickname, so
// ".", "..", path separators, quotes, the characters \ / : * ? " < > |, control characters and
// surrounding blanks are refused. Empty is refused too.
bool IsValidSystemName(const std::string& name);
