// The password encoder: the encoded form of a password is the first eight bytes of a one-way
// function of it, so the password cannot be read back from what is stored.
#pragma once

#include <cstdint>

#if defined(QUILLCRYPT_BUILD)
#define QUILLCRYPT_API extern "C" __attribute__((visibility("default")))
#else
#define QUILLCRYPT_API extern "C"
#endif

// Writes eight bytes into encoded; *status becomes nonzero when that failed (no password, no
// output, or the digest could not be made), and encoded is then left as it was.
QUILLCRYPT_API void Quillcrypt_PwdEncrypt(const char* password, char* encoded, std::int16_t* status);
