/*
 * Decides whether a server's certificate is to be accepted, and words the reason when it is not.
 * LoadSystemTrust turns a system's folder into a TlsTrust holding either a pinned certificate or a
 * refusal, and CheckPresented holds what the server sent against it. DescribeUnverified serves the
 * other case, where the configured anchors have already turned a certificate down. The trust of a
 * login is kept in a map for the life of the process, by server address, so that later connections
 * can ask for it.
 */
#include "system_trust.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <quillio/private_folder.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace quill::server {

namespace {

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

// d2i_X509 moves the pointer it is given, hence the local copy p. Bytes that do not parse give a
// null pointer, which callers must test.
X509Ptr ParseDer(const std::string& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
}

// PEM or DER in, DER out; empty when the bytes hold no certificate.
std::string ToDer(const std::string& bytes)
{
    BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    X509Ptr cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr), X509_free);
    BIO_free(bio);
    // The PEM reader finds nothing in a DER file, so the same bytes are tried again from the start
    // as DER.
    if (!cert) cert = ParseDer(bytes);
    if (!cert) return {};
    unsigned char* out = nullptr;
    // With out null, i2d_X509 allocates the buffer itself; it is copied into the string and must
    // then be released with OPENSSL_free.
    int length = i2d_X509(cert.get(), &out);
    if (length <= 0) return {};
    std::string der(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
    OPENSSL_free(out);
    return der;
}

// Only this user may have put it there or changed it since.
bool Private(const struct stat& st) { return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

std::string Date(const ASN1_TIME* time)
{
    std::tm tm{};
    // ASN1_TIME_to_tm fills in the present time when given null, so a missing date has to be
    // caught before the call.
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return "an unknown date";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
    return text;
}

// Empty while the certificate is within its dates, else why not.
std::string Dates(X509* cert)
{
    // The comparison is negative for a time already past and positive for one still to come.
    if (X509_cmp_current_time(X509_get0_notAfter(cert)) < 0)
        return "The server's certificate expired on " + Date(X509_get0_notAfter(cert)) + ".";
    if (X509_cmp_current_time(X509_get0_notBefore(cert)) > 0)
        return "The server's certificate is not valid before " + Date(X509_get0_notBefore(cert)) + ".";
    return {};
}

std::map<std::string, RememberedTrust>& Remembered()
{
    static std::map<std::string, RememberedTrust> remembered;
    return remembered;
}

}  // namespace

// Each way out leaves either pinned or refusal set, so PerSystem() holds for the result and a bad
// folder is not mistaken for a login without one.
TlsTrust LoadSystemTrust(const std::string& folder)
{
    TlsTrust trust;
    std::string unsafe = "The certificate folder " + folder +
                         " is not safe: it belongs to another user or others may change it.";
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0) {
        trust.refusal = "No certificate has been accepted for this server system.";
        return trust;
    }
    // Another user who may rename in a folder above could put another of this user's
    // system folders in its place.
    if (std::string part = quillio::UnsafeFolderPart(folder); !part.empty()) {
        // The default wording blames the folder itself. If the unsafe part is a folder above it,
        // such as /a for /a/b, the message names that one, so the user knows which to correct.
        if (part != folder)
            unsafe = "The certificate folder " + folder + " is not safe: " + part +
                     ", which holds it, belongs to another user or others may change it.";
        trust.refusal = unsafe;
        return trust;
    }
    // O_NOFOLLOW makes open fail on a symbolic link. That error is not ENOENT, so it is reported
    // as an unsafe folder rather than as a missing certificate.
    int fd = open((folder + "/" + kAcceptedCertificateFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        trust.refusal = errno == ENOENT ? "No certificate has been accepted for this server system." : unsafe;
        return trust;
    }
    std::string bytes;
    // fstat looks at the opened file, not at its name, so the checks hold for the very file that
    // is read even if the name is replaced meanwhile. Mode 0644 passes and 0664 does not; the size
    // must stay below 1 MiB.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Private(st) && st.st_size < (1 << 20)) {
        char buffer[8192];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    } else {
        trust.refusal = unsafe;
    }
    close(fd);
    if (!trust.refusal.empty()) return trust;
    trust.pinned = ToDer(bytes);
    if (trust.pinned.empty()) trust.refusal = "The certificate kept in " + folder + " cannot be read.";
    return trust;
}

std::string Fingerprint(const std::string& der)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        char hex[4];
        // The colon goes before every byte but the first: 32 digest bytes give 32 pairs and 31
        // colons, 95 characters. The buffer holds a colon, two digits and the closing null.
        std::snprintf(hex, sizeof hex, i ? ":%02X" : "%02X", digest[i]);
        text += hex;
    }
    return text;
}

std::string CheckPresented(const TlsTrust& trust, const std::string& presentedDer)
{
    // A refusal comes first because pinned is then empty, and the comparison below would give a
    // misleading reason.
    if (!trust.refusal.empty()) return trust.refusal;
    if (presentedDer.empty()) return "The server presented no certificate.";
    if (presentedDer != trust.pinned)
        return "The server presented a certificate other than the one accepted for this system (SHA-256 " +
               Fingerprint(presentedDer) + ").";
    // The certificate matches the pinned one by now, so its dates are all that is left to check;
    // host name and issuer play no part.
    X509Ptr cert = ParseDer(presentedDer);
    if (!cert) return "The server's certificate cannot be read.";
    return Dates(cert.get());
}

std::string DescribeUnverified(const std::string& der, const std::string& host)
{
    X509Ptr cert = ParseDer(der);
    if (!cert) return "The server's certificate cannot be read.";
    // The order sets which reason is reported: an expired certificate for the wrong host is
    // described as expired.
    if (std::string why = Dates(cert.get()); !why.empty()) return why;
    unsigned char address[16];
    // The parsed address is not used, only whether host is one; 16 bytes are enough for IPv6. An
    // address is looked up among the certificate's IP entries, a name among its host names.
    bool isAddress = inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
    bool covered = isAddress ? X509_check_ip_asc(cert.get(), host.c_str(), 0) == 1
                             : X509_check_host(cert.get(), host.c_str(), host.size(), 0, nullptr) == 1;
    if (!covered) return "The server's certificate is not valid for \"" + host + "\".";
    // This is reached by elimination: the issuer is not examined here, so the text is true only
    // for a certificate that verification has already refused.
    return "The server's certificate is not issued by an authority this computer trusts.";
}

void RememberLoginTrust(const std::string& address, const std::optional<RememberedTrust>& remembered)
{
    if (remembered) Remembered()[address] = *remembered;
    else Remembered().erase(address);
}

std::optional<RememberedTrust> LoginTrustFor(const std::string& address)
{
    auto it = Remembered().find(address);
    if (it == Remembered().end()) return std::nullopt;
    // Returns a copy, so a later login to the same address does not change what the caller holds.
    return it->second;
}

}  // namespace quill::server
