/*
 * Reads the server's settings from a text file of key=value lines. The overload without a path
 * picks the file: the one named in the environment, else the user's own, else the system-wide one.
 * A key the file leaves out keeps the default from ServerConfig, an unknown key is passed over,
 * and a repeated key takes its last usable value. The result is empty when no file can be opened.
 */
#include "server/server_config.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace quill::server {

namespace {

std::string Trim(const std::string& s)
{
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Accepts whole numbers from 0 to 1000000000. "12x", "-1" and an empty value give the fallback, so
// a mistyped number leaves the setting as it was.
int ToInt(const std::string& s, int fallback)
{
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    return (end && *end == 0 && !s.empty() && v >= 0 && v <= 1000000000) ? int(v) : fallback;
}

}  // namespace

std::optional<ServerConfig> LoadServerConfig(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return std::nullopt;
    ServerConfig c;
    c.path = path;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Splitting at the first equals sign keeps later ones in the value: "suffix = dc=example"
        // gives the key suffix and the value dc=example.
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (key == "host") c.host = value;
        else if (key == "ldap_port") c.ldapPort = ToInt(value, c.ldapPort);
        else if (key == "ldaps_port") c.ldapsPort = ToInt(value, c.ldapsPort);
        else if (key == "suffix") c.suffix = value;
        else if (key == "store_root") c.storeRoot = value;
        else if (key == "ca_file") c.caFile = value;
        else if (key == "ldapi") c.ldapi = value;
        else if (key == "page_size") c.pageSize = ToInt(value, c.pageSize);
        else if (key == "session_hours") c.sessionHours = ToInt(value, c.sessionHours);
        else if (key == "max_sessions") c.maxSessions = std::max(1, ToInt(value, c.maxSessions));
        else if (key == "min_free_mb") c.minFreeMb = ToInt(value, int(c.minFreeMb));
        else if (key == "cleanup_grace_seconds") c.cleanupGraceSeconds = ToInt(value, c.cleanupGraceSeconds);
        else if (key == "file_transfer_account") c.fileTransferAccount = value;
        else if (key == "file_transfer_password") c.fileTransferPassword = value;
        else if (key == "admin_mailbox") c.adminMailbox = value;
        else if (key == "admin_location") c.adminLocation = value;
    }
    // ToInt lets 0 through, so page_size=0 ends up as 1 here.
    if (c.pageSize < 1) c.pageSize = 1;
    return c;
}

std::optional<ServerConfig> LoadServerConfig()
{
    // A file named this way is final: if it cannot be opened the result is empty, and the other
    // places are not tried.
    if (const char* env = std::getenv("QUILL_SERVER_CONFIG"); env && *env) return LoadServerConfig(env);
    std::string xdg;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) xdg = x;
    else if (const char* home = std::getenv("HOME"); home && *home) xdg = std::string(home) + "/.config";
    if (!xdg.empty())
        if (auto c = LoadServerConfig(xdg + "/quillmaker/server.conf")) return c;
    return LoadServerConfig("/etc/quillmaker/server.conf");
}

}  // namespace quill::server
