// A server's certificate as an administrator judges it before trusting it: what it says
// (subject, issuer, the names it is valid for, its validity dates and SHA-256 fingerprint),
// whether it covers the server's name, and the certificate itself as the server presents it
// in its TLS handshake.
#pragma once

#include <string>
#include <vector>

namespace quillkit {

struct CertificateDetails {
    std::string fingerprint;         // "AB:CD:..." (SHA-256 of the DER form)
    std::string subject;             // one line each
    std::string issuer;
    std::vector<std::string> names;  // subject alternative names: "DNS:host", "IP:address"
    std::string notBefore;           // "2025-01-31 12:00 UTC"
    std::string notAfter;
    bool expired = false;
    bool notYetValid = false;
};

// From the PEM or DER bytes of a certificate; false when they hold none.
bool ReadCertificate(const std::string& bytes, CertificateDetails& details);

// The DER form of the certificate in `bytes` (PEM or DER); empty when they hold none.
std::string CertificateDer(const std::string& bytes);

// The PEM form of a DER certificate; empty when it is none.
std::string CertificatePem(const std::string& der);

// Whether the certificate is valid for `name`: a host name against its DNS names (its
// subject's common name only when it has none), an address against its IP addresses.
bool CertificateCovers(const std::string& der, const std::string& name);

// The certificate a TLS server presents in its handshake. Nothing is verified and nothing
// but the handshake is sent, so no secret can reach a server not yet trusted; whether to
// trust what it presents is the administrator's question. `serverName` is named in the
// handshake (SNI) when it is a host name. False with `error` set when no certificate came.
bool FetchPresentedCertificate(const std::string& address, int port, const std::string& serverName, std::string& der,
                               std::string& error);

}  // namespace quillkit
