// What an administrator compares before trusting a server's certificate: its SHA-256
// fingerprint and subject, read from a PEM or DER file.
#pragma once

#include <string>

namespace quillkit {

struct CertificateSummary {
    std::string fingerprint;  // "AB:CD:..." (SHA-256 of the DER form)
    std::string subject;      // one line
};

// False when the file cannot be read or holds no certificate.
bool ReadCertificateSummary(const std::string& path, CertificateSummary& summary);

}  // namespace quillkit
