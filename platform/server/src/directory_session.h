// A user's session with the directory. A user login binds as the user (with the password
// policy controls), then leaves a session entry under the user's entry holding a random
// secret (stored hashed by the server). The context ID names that entry and carries the
// secret, so another process resumes the session without the password: it binds as the
// session entry and acts as the user through proxy authorisation, which the user entry
// allows for its own sessions only. Every access right is then the server's to enforce.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ldap_connection.h"
#include "server/server_config.h"

namespace quill::server {

struct LoginOutcome {
    long code = 0;          // 0, kPasswordExpiring, kPasswordExpired, kLoginFailed, kVersionUnsupported, ...
    std::string text;
};

class DirectorySession {
public:
    explicit DirectorySession(ServerConfig config) : config_(std::move(config)) {}

    const ServerConfig& config() const { return config_; }
    void SetServerAddress(const std::string& address);
    // Asks for TLS on every connection from now on; an open TLS connection stays TLS.
    void SetTls(bool on) { tlsWanted_ = on; }
    // What TLS connections trust from now on and the port they use (0: the configured one).
    // Without a trust of its own the session takes what the last login of this process to
    // its server left, else the configured anchors.
    void SetTrust(std::optional<TlsTrust> trust, int tlsPort);
    // The trust and TLS port this session's connections use.
    TlsTrust Trust() const;
    int TlsPort() const;
    bool tlsWanted() const { return tlsWanted_; }
    bool connectionIsTls() const { return conn_.IsTls(); }

    // An anonymous connection; proves that the server answers.
    LdapResult Connect();
    LoginOutcome LoginUser(const std::string& mailbox, const std::string& location, const std::string& password,
                           const std::string& productVersion);
    // Makes `contextId` the session of this object (no-op when it already is).
    LdapResult Resume(const std::string& contextId);
    // Deletes the session entry named by `contextId`; forgets it when it is ours.
    LdapResult CloseSession(const std::string& contextId);
    // Drops the session (the connection becomes anonymous).
    void Forget();

    bool hasSession() const { return !contextId_.empty(); }
    const std::string& contextId() const { return contextId_; }
    const std::string& userDn() const { return userDn_; }
    const std::string& mailbox() const { return mailbox_; }
    bool restricted() const { return restricted_; }

    // As the session's user (anonymous without a session); reconnects once when the
    // connection was lost.
    LdapResult Search(const std::string& base, const std::string& filter, const std::vector<std::string>& attributes,
                      int sizeLimit, const std::string& sortKey, std::vector<LdapEntry>& entries);
    LdapResult Add(const std::string& dn, const std::vector<LdapMod>& attributes);
    LdapResult Modify(const std::string& dn, const std::vector<LdapMod>& mods, const std::string& assertion = {},
                      bool passwordPolicy = false);
    LdapResult Delete(const std::string& dn, const std::string& assertion = {});
    // Changes a password on a connection of its own, bound as `dn` with the old password,
    // so the directory checks the old password, the history and the length itself.
    LdapResult ChangePassword(const std::string& dn, const std::string& oldPassword, const std::string& newPassword);
    // Whether the session's user administers applications (an administrator, or a special
    // administrator for this product), as the directory's access rules decide it too.
    bool MayChangeApplications();
    // Reads one entry (base scope); code 32 when it does not exist.
    LdapResult Read(const std::string& dn, const std::vector<std::string>& attributes, LdapEntry& entry);

    // Called before every change this session sends (add, modify, delete): where a process
    // killed part-way through an operation stops. Tests end a process there. Without one the
    // process's hook runs (server/testing.h).
    void SetBeforeChange(std::function<void()> hook) { beforeChange_ = std::move(hook); }
    // Called before every search and read this session sends: where tests hold a process up
    // between two reads that must agree with each other.
    void SetBeforeRead(std::function<void()> hook) { beforeRead_ = std::move(hook); }

private:
    void BeforeChange();
    LdapResult Open();
    LdapResult Reconnect();
    LdapControls AsUser(const std::string& assertion = {}) const;
    template <typename Op>
    LdapResult WithReconnect(Op op);

    ServerConfig config_;
    std::string address_;
    std::optional<TlsTrust> trust_;
    int tlsPort_ = 0;
    bool tlsWanted_ = false;
    bool tlsSticky_ = false;
    LdapConnection conn_;
    std::string contextId_;
    std::string sessionDn_;
    std::string secret_;
    std::string userDn_;
    std::string mailbox_;
    bool restricted_ = false;
    long long expiresAt_ = 0;
    std::function<void()> beforeChange_;
    std::function<void()> beforeRead_;
};

// Result codes of the directory as the callers see them: libldap's local failures
// (negative) become the classic 80-97 codes (81 server down, 91 connect error).
long ReportedCode(int code);
// The DN without its first RDN.
std::string ParentDn(const std::string& dn);
// "1.10.2" against "1.9": -1, 0 or 1 by numeric parts.
int CompareVersions(const std::string& a, const std::string& b);
std::string RandomHex(std::size_t bytes);

}  // namespace quill::server
