// What a TLS connection to the directory trusts. A login names the certificate folder of the
// server system it logs in to; the folder keeps the one certificate the administrator
// accepted for that system ("Tessavone.cer"), and the connection then trusts exactly that
// certificate: the server must present it, byte for byte, while it is valid. No certificate
// accepted for another system counts, whatever its subject. Without a folder the server's
// configured anchors decide (ca_file, else the system's store), with the usual host-name check.
#pragma once

#include <optional>
#include <string>

namespace quill::server {

struct TlsTrust {
    std::string caFile;     // anchors when nothing is pinned; empty: the system's store
    std::string pinned;     // the DER form of the one certificate trusted
    std::string refusal;    // set when a system's folder gives nothing to trust: why
    bool PerSystem() const { return !pinned.empty() || !refusal.empty(); }
    bool operator==(const TlsTrust&) const = default;
};

// The trust kept in a system's certificate folder. The folder and the file must belong to
// this user and be closed to others (no group or other write, no symbolic link), so no other
// local account can put its certificate there; otherwise, or without a certificate, the
// trust refuses every server and says why.
TlsTrust LoadSystemTrust(const std::string& folder);

// The file of the accepted certificate in a system's folder.
inline constexpr char kAcceptedCertificateFile[] = "Tessavone.cer";

// Checks what a server presented against a pinned trust: empty when it is the certificate
// trusted and valid now, else the reason for the refusal.
std::string CheckPresented(const TlsTrust& trust, const std::string& presentedDer);

// Why a certificate the configured anchors refused cannot be trusted for `host`: expired,
// not yet valid, not valid for that name, or issued by no authority this computer trusts.
std::string DescribeUnverified(const std::string& der, const std::string& host);

// The SHA-256 fingerprint of a DER certificate, "AB:CD:...".
std::string Fingerprint(const std::string& der);

// The trust and TLS port of the last login of this process to a server address. The other
// administration objects resume that login's session with them (their own calls name no
// system). A login without a certificate folder forgets what an earlier one left.
struct RememberedTrust {
    TlsTrust trust;
    int tlsPort = 0;
};
void RememberLoginTrust(const std::string& address, const std::optional<RememberedTrust>& remembered);
std::optional<RememberedTrust> LoginTrustFor(const std::string& address);

}  // namespace quill::server
