// Trust anchors from a certificate database of the Network Security Services, as the login
// installs the server's certificate there: every certificate trusted for TLS servers ("P")
// or as an issuer ("C") is exported with the database's own tool into one PEM file.
#pragma once

#include <optional>
#include <string>

namespace quill::server {

class CertDbTrust {
public:
    CertDbTrust() = default;
    CertDbTrust(const CertDbTrust&) = delete;
    CertDbTrust& operator=(const CertDbTrust&) = delete;
    ~CertDbTrust();

    // The PEM file for the database in `folder`; nullopt when the folder holds no database.
    // An existing database without a usable certificate gives an empty file: nothing is trusted.
    std::optional<std::string> Load(const std::string& folder);

private:
    std::string folder_;
    std::string pemPath_;
};

}  // namespace quill::server
