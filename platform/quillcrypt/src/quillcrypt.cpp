#include "quillcrypt/quillcrypt.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

// Kept apart from every other digest of the same text.
constexpr char kDomain[] = "quillcrypt password v1:";

}  // namespace

void Quillcrypt_PwdEncrypt(const char* password, char* encoded, std::int16_t* status) {
    if (!status) return;
    if (!password || !encoded) {
        *status = 1;
        return;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
              EVP_DigestUpdate(context, kDomain, sizeof kDomain - 1) == 1 &&
              EVP_DigestUpdate(context, password, std::strlen(password)) == 1 &&
              EVP_DigestFinal_ex(context, digest, &length) == 1 && length >= 8;
    EVP_MD_CTX_free(context);
    if (!ok) {
        *status = 1;
        return;
    }
    std::memcpy(encoded, digest, 8);
    *status = 0;
}
