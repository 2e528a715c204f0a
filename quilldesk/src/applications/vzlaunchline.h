// The launch command line the login library writes for the designer: eighteen fields joined
// by " : ". An empty line means the designer runs offline on the local program folder.
#pragma once

#include <array>
#include <string>

struct VZLaunchLine {
    bool localMode = false;
    // The fields as they stand, 1-based through Field; the last one always reads empty.
    std::array<std::string, 18> fields;

    const std::string& Field(int number) const { return fields[static_cast<std::size_t>(number - 1)]; }
    // A number field: blanks at both ends removed, an optional sign and the leading digits,
    // 0 when there are none; saturated to the int range.
    int Number(int number) const;
};

VZLaunchLine SplitLaunchLine(const char* line);
int ReadLaunchNumber(const std::string& text);

// The arguments of VZInitQuillmaker in call order.
struct VZInitArguments {
    int notRead1 = 0;
    int customerId = 0;
    int failAfterInit = 0;
    std::string encodedPassword;
    bool hasServer = false;  // system name and server address are null without
    std::string systemName;
    std::string serverAddress;
    int notRead2 = 0;
    std::string userId;
    int logLevel = 3;
    int logInterval = 0;
    std::string contextId;
    std::string locationId;
    int sslPort = 0;
    int sslLevel = 0;
};

// Online the session's context ID and encoded password come from the login library's
// hand-over (the launch line carries neither); offline they are not used.
VZInitArguments MakeInitArguments(const VZLaunchLine& line, int logLevel, int logInterval,
                                  const std::string& contextId, const std::string& encodedPassword);
