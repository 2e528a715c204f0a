// Where the server is: the configuration file that tools/testserver (or an installation)
// writes. Looked up in $QUILL_SERVER_CONFIG, then $XDG_CONFIG_HOME/quillmaker/server.conf
// (~/.config when unset), then /etc/quillmaker/server.conf. Lines are key=value; "#"
// starts a comment.
#pragma once

#include <optional>
#include <string>

namespace quill::server {

struct ServerConfig {
    std::string path;          // the file it came from
    std::string host = "127.0.0.1";
    int ldapPort = 389;
    int ldapsPort = 636;
    std::string suffix;
    std::string storeRoot;
    std::string caFile;        // trust anchor for TLS; the system's store when empty
    std::string ldapi;         // local socket for set-up tools, never used by the objects
    int pageSize = 500;        // entries per page of a keyed search
    int sessionHours = 12;
    // Sessions one user may hold; a login beyond that ends his oldest.
    int maxSessions = 64;
    long minFreeMb = 64;       // below this the store reports itself full
    // How long the clean-up leaves a version marked deleted: a designer may be about to name
    // the version it has just prepared.
    int cleanupGraceSeconds = 600;
    std::string fileTransferAccount;
    std::string fileTransferPassword;
    std::string adminMailbox;
    std::string adminLocation;
};

std::optional<ServerConfig> LoadServerConfig();
std::optional<ServerConfig> LoadServerConfig(const std::string& path);

}  // namespace quill::server
