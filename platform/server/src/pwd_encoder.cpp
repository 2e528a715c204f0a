// "Tessavone.PwdEncoder": the password is never handed on as it is. The encoding is a
// salted SHA-256 digest ("1$" and 54 base64 characters, so it fits the 63-character
// buffers of the hand-over); it proves knowledge of the password to whoever holds the
// password's record and cannot be turned back into the password.
#include <openssl/evp.h>
#include <sys/random.h>

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "server/codes.h"
#include "server/pwd_encoder.h"

namespace quill::server {

namespace {

std::string Base64(const unsigned char* data, std::size_t n)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < n; i += 3) {
        unsigned v = unsigned(data[i]) << 16;
        if (i + 1 < n) v |= unsigned(data[i + 1]) << 8;
        if (i + 2 < n) v |= data[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        if (i + 1 < n) out.push_back(kAlphabet[(v >> 6) & 63]);
        if (i + 2 < n) out.push_back(kAlphabet[v & 63]);
    }
    return out;
}

class PwdEncoder final : public com::Object<IPwdEncoder> {
public:
    HRESULT Encode(BSTR password, BSTR* encoded) override
    {
        if (!encoded) return E_POINTER;
        *encoded = nullptr;
        std::string pw = com::Narrow(com::BstrView(password));
        if (pw.empty()) return com::ReportError(E_INVALIDARG, kBadArgument, "There is no password to encode.", "PwdEncoder");
        unsigned char buf[8 + 32];
        if (getrandom(buf, 8, 0) != 8) return com::ReportError(E_FAIL, kFileError, "No random salt.", "PwdEncoder");
        unsigned int len = 0;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) && EVP_DigestUpdate(ctx, buf, 8) &&
                  EVP_DigestUpdate(ctx, pw.data(), pw.size()) && EVP_DigestFinal_ex(ctx, buf + 8, &len) && len == 32;
        EVP_MD_CTX_free(ctx);
        com::WipeText(pw);
        if (!ok) return com::ReportError(E_FAIL, kFileError, "The password could not be encoded.", "PwdEncoder");
        *encoded = com::AllocBstr(std::string_view("1$" + Base64(buf, sizeof buf)));
        return *encoded ? S_OK : E_OUTOFMEMORY;
    }
};

}  // namespace

IPwdEncoder* CreatePwdEncoder() { return new PwdEncoder; }

}  // namespace quill::server
