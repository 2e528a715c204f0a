/*
 * Both entry points check their arguments and then run the same digest routine, Tag. Encoding
 * feeds it three fresh random bytes as salt, and matching feeds it the three bytes at the front of
 * the stored value, so equal passwords and keys lead to equal tags. Nothing is kept between calls.
 */
#include "quillcrypt/quillcrypt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>

namespace {

// Goes into both the scrypt salt and the HMAC message, so changing a character makes every stored
// value stop matching.
constexpr char kDomain[] = "quillcrypt telset pin v2";
constexpr std::size_t kSaltLength = 3;
constexpr std::size_t kTagLength = 8 - kSaltLength;
// scrypt: 2^15 blocks of 128 * r bytes (32 MiB), one pass.
constexpr std::uint64_t kCost = 1u << 15, kBlockSize = 8, kParallel = 1;
// These costs need slightly more than 32 MiB, so a limit of exactly that would make scrypt refuse
// to run.
constexpr std::uint64_t kMemoryLimit = 64ull << 20;

// The tag of `password` with `salt` under `key`; false when a digest fails.
bool Tag(const char* password, const unsigned char* key, std::size_t keyLength, const unsigned char* salt,
         unsigned char* tag) {
    // The text goes in without its closing zero: 24 characters plus 3 salt bytes give 27.
    unsigned char saltText[sizeof kDomain - 1 + kSaltLength];
    std::memcpy(saltText, kDomain, sizeof kDomain - 1);
    std::memcpy(saltText + sizeof kDomain - 1, salt, kSaltLength);
    unsigned char stretched[32];
    bool ok = EVP_PBE_scrypt(password, std::strlen(password), saltText, sizeof saltText, kCost, kBlockSize,
                             kParallel, kMemoryLimit, stretched, sizeof stretched) == 1;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (ok) {
        unsigned char message[sizeof saltText + sizeof stretched];
        std::memcpy(message, saltText, sizeof saltText);
        std::memcpy(message + sizeof saltText, stretched, sizeof stretched);
        // The cast to int cannot overflow, because both callers have passed the key through
        // UsableKey, which stops at 1024 bytes.
        ok = HMAC(EVP_sha256(), key, static_cast<int>(keyLength), message, sizeof message, mac, &macLength) &&
             macLength >= kTagLength;
        OPENSSL_cleanse(message, sizeof message);
    }
    if (ok) std::memcpy(tag, mac, kTagLength);
    // OPENSSL_cleanse is used because a plain memset on buffers about to go out of scope may be
    // optimised away.
    OPENSSL_cleanse(stretched, sizeof stretched);
    OPENSSL_cleanse(mac, sizeof mac);
    return ok;
}

bool UsableKey(const unsigned char* key, std::size_t keyLength) {
    return key && keyLength >= kQuillcryptMinKeyLength && keyLength <= 1024;
}

}  // namespace

void Quillcrypt_PwdEncrypt(const char* password, const unsigned char* key, std::size_t keyLength, char* encoded,
                           std::int16_t* status) {
    if (!status) return;
    if (!password || !encoded) {
        *status = kQuillcryptNoInput;
        return;
    }
    if (!UsableKey(key, keyLength)) {
        *status = kQuillcryptNoKey;
        return;
    }
    unsigned char bytes[8];
    // The salt must be drawn before Tag reads it. Both work in a local buffer, so a failure leaves
    // the caller's output unchanged.
    if (RAND_bytes(bytes, kSaltLength) != 1 || !Tag(password, key, keyLength, bytes, bytes + kSaltLength)) {
        *status = kQuillcryptFailed;
        return;
    }
    std::memcpy(encoded, bytes, sizeof bytes);
    *status = 0;
}

int Quillcrypt_PwdMatches(const char* password, const unsigned char* key, std::size_t keyLength,
                          const char* encoded) {
    if (!password || !encoded || !UsableKey(key, keyLength)) return -1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(encoded);
    unsigned char tag[kTagLength];
    if (!Tag(password, key, keyLength, bytes, tag)) return -1;
    // Compares in constant time, so the duration does not show how many leading bytes agreed.
    return CRYPTO_memcmp(tag, bytes + kSaltLength, kTagLength) == 0 ? 1 : 0;
}
