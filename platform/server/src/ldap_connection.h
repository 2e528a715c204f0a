// One connection to the directory over libldap: plain or TLS (verified against the
// system's accepted certificate or the configured trust anchor), bound with or without password-policy controls, and the
// operations with the controls the objects need (proxy authorisation, assertion, sort).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "system_trust.h"

struct ldap;
struct ldapcontrol;

namespace quill::server {

struct LdapResult {
    int code = 0;               // directory result code; -1 server down, -11 connect error
    std::string message;
    // Password policy response, when asked for: error (-1 none), seconds before expiry
    // (-1 none), grace logins left (-1 none).
    int policyError = -1;
    int expiresIn = -1;
    int graceLeft = -1;
    bool ok() const { return code == 0; }
};

struct LdapEntry {
    std::string dn;
    std::map<std::string, std::vector<std::string>> attributes;  // names in lower case
    const std::vector<std::string>* Find(const std::string& lowerName) const;
    std::string First(const std::string& lowerName) const;
};

enum class ModOp { Add, Delete, Replace };
struct LdapMod {
    ModOp op;
    std::string attribute;
    std::vector<std::string> values;
};

struct LdapControls {
    std::string proxyAuthzDn;   // act as this user (RFC 4370)
    std::string assertion;      // operate only when the entry matches (RFC 4528)
    std::string sortKey;        // server-side sort (RFC 2891)
    bool passwordPolicy = false;
};

class LdapConnection {
public:
    LdapConnection() = default;
    LdapConnection(const LdapConnection&) = delete;
    LdapConnection& operator=(const LdapConnection&) = delete;
    ~LdapConnection();

    // A TLS connection makes its handshake here, so the server's certificate is checked
    // against `trust` before anything else is sent.
    LdapResult Open(const std::string& host, int port, bool tls, const TlsTrust& trust);
    void Close();
    bool IsOpen() const { return ld_ != nullptr; }
    bool IsTls() const { return tls_; }

    LdapResult Bind(const std::string& dn, const std::string& password, bool passwordPolicy);
    LdapResult Search(const std::string& base, int scope, const std::string& filter,
                      const std::vector<std::string>& attributes, int sizeLimit, const LdapControls& controls,
                      std::vector<LdapEntry>& entries);
    LdapResult Add(const std::string& dn, const std::vector<LdapMod>& attributes, const LdapControls& controls);
    LdapResult Modify(const std::string& dn, const std::vector<LdapMod>& mods, const LdapControls& controls);
    LdapResult Delete(const std::string& dn, const LdapControls& controls);

private:
    LdapResult Finish(int msgid, int rc, bool passwordPolicy);
    ldap* ld_ = nullptr;
    bool tls_ = false;
};

const char* LdapErrorText(int code);

}  // namespace quill::server
