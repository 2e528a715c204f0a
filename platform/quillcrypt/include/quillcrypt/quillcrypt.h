// The password encoder for the telset maintenance password of an application (its PIN): the
// eight bytes that the application's profile on the server and its program file keep.
//
// What it protects: the eight bytes are a keyed digest. Without the installation's key, which
// the server keeps and gives to its administrators only, they tell nothing about the PIN: a
// program file, a copy of the profile or a backup alone does not give it, at any cost. Equal
// PINs give different bytes (each encoding draws a fresh salt), so the bytes of two
// applications do not even show that their PINs are equal. With the key as well, every guess
// costs one scrypt (N = 2^15, r = 8, p = 1: 32 MiB and about 0.1 s of one processor core), so
// the million PINs of six digits take about a day of one core for each application.
//
// What it does not protect: whoever holds the key and the bytes can still try every PIN at
// that cost, and short PINs fall quickly (ten thousand of four digits in minutes); the PIN
// itself is as strong as its length, and a telset that accepts unlimited tries protects
// nothing. The key is the installation's secret: it is never built in, and a server that
// loses it can no longer check the PINs stored with it.
//
// Layout of the eight bytes: a 3-byte salt, then the first 5 bytes of
// HMAC-SHA256(key, "quillcrypt telset pin v2" | salt | scrypt(PIN, "quillcrypt telset pin v2" | salt)).
// The field keeps its size in program files and profiles. Bytes made by the earlier encoder
// (the first 8 bytes of an unkeyed SHA-256 of the PIN) stay as they were stored, and as weak,
// until the PIN is set again; nothing in the bytes tells the two kinds apart.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(QUILLCRYPT_BUILD)
#define QUILLCRYPT_API extern "C" __attribute__((visibility("default")))
#else
#define QUILLCRYPT_API extern "C"
#endif

// The fewest bytes a key may have.
inline constexpr std::size_t kQuillcryptMinKeyLength = 16;

// Status values of Quillcrypt_PwdEncrypt.
inline constexpr std::int16_t kQuillcryptNoInput = 1;  // no password or no output
inline constexpr std::int16_t kQuillcryptNoKey = 2;    // no key, or one too short
inline constexpr std::int16_t kQuillcryptFailed = 3;   // no random salt or the digest failed

// Writes the eight bytes of `password` under `key` into `encoded`; *status becomes 0, or one of
// the values above, and `encoded` is then left as it was.
QUILLCRYPT_API void Quillcrypt_PwdEncrypt(const char* password, const unsigned char* key, std::size_t keyLength,
                                          char* encoded, std::int16_t* status);

// What the checker of a PIN does with the same key: 1 when `password` gives `encoded` (the
// eight bytes), 0 when it does not, -1 when it cannot tell (no input, no key).
QUILLCRYPT_API int Quillcrypt_PwdMatches(const char* password, const unsigned char* key, std::size_t keyLength,
                                         const char* encoded);
