#include "quillkit/certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace quillkit {

bool ReadCertificateSummary(const std::string& path, CertificateSummary& summary) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return false;
    BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!cert) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        cert = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()));
    }
    if (!cert) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    bool ok = X509_digest(cert, EVP_sha256(), digest, &length) == 1;
    if (ok) {
        summary.fingerprint.clear();
        for (unsigned int i = 0; i < length; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, i ? ":%02X" : "%02X", digest[i]);
            summary.fingerprint += hex;
        }
        char subject[512] = {};
        X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof subject);
        summary.subject = subject;
    }
    X509_free(cert);
    return ok;
}

}  // namespace quillkit
