// The telset password's eight bytes: made under the installation's key with a fresh salt, so
// that the bytes alone give nothing, equal PINs give different bytes, and the key holder can
// still tell a right PIN from a wrong one.
#include "pin_attack.h"

#include <quillcrypt/quillcrypt.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Bytes = std::array<char, 8>;

struct Key {
    unsigned char bytes[32];
    explicit Key(unsigned char seed) {
        for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed + 37 * i);
    }
};

Bytes Encode(const char* pin, const Key& key) {
    Bytes out{};
    std::int16_t status = -1;
    Quillcrypt_PwdEncrypt(pin, key.bytes, sizeof key.bytes, out.data(), &status);
    EXPECT_EQ(status, 0);
    return out;
}

TEST(PinEncoding, OnlyTheKeyTellsARightPinFromAWrongOne)
{
    const Key key(1), other(2);
    const Bytes bytes = Encode("482913", key);
    EXPECT_EQ(Quillcrypt_PwdMatches("482913", key.bytes, sizeof key.bytes, bytes.data()), 1);
    EXPECT_EQ(Quillcrypt_PwdMatches("482914", key.bytes, sizeof key.bytes, bytes.data()), 0);
    EXPECT_EQ(Quillcrypt_PwdMatches("482913", other.bytes, sizeof other.bytes, bytes.data()), 0)
        << "another key does not check it";
    // What recovered the PIN from a program file before finds nothing in these bytes.
    EXPECT_EQ(quill::testing::PinFromUnkeyedDigest(reinterpret_cast<const unsigned char*>(bytes.data())),
              std::nullopt);
}

TEST(PinEncoding, EqualPinsGiveDifferentBytes)
{
    const Key key(3);
    const Bytes first = Encode("1234", key), second = Encode("1234", key);
    EXPECT_NE(first, second);
    for (const Bytes& b : {first, second}) EXPECT_EQ(Quillcrypt_PwdMatches("1234", key.bytes, sizeof key.bytes, b.data()), 1);
}

TEST(PinEncoding, WithoutAKeyOrAPasswordNothingIsWritten)
{
    const Key key(4);
    struct Case {
        const char* what;
        const char* pin;
        const unsigned char* key;
        std::size_t keyLength;
        bool output;
        std::int16_t status;
    } cases[] = {
        {"no key", "1234", nullptr, 32, true, kQuillcryptNoKey},
        {"a key too short", "1234", key.bytes, kQuillcryptMinKeyLength - 1, true, kQuillcryptNoKey},
        {"no password", nullptr, key.bytes, 32, true, kQuillcryptNoInput},
        {"no output", "1234", key.bytes, 32, false, kQuillcryptNoInput},
    };
    for (const auto& c : cases) {
        Bytes out;
        out.fill('u');
        std::int16_t status = 0;
        Quillcrypt_PwdEncrypt(c.pin, c.key, c.keyLength, c.output ? out.data() : nullptr, &status);
        EXPECT_EQ(status, c.status) << c.what;
        Bytes untouched;
        untouched.fill('u');
        EXPECT_EQ(out, untouched) << c.what;
        EXPECT_EQ(Quillcrypt_PwdMatches(c.pin, c.key, c.keyLength, c.output ? out.data() : nullptr), -1) << c.what;
    }
}

}  // namespace
