/*
 * Reads, converts and fetches X.509 certificates with OpenSSL. Input goes through one parser that
 * takes PEM or DER, and the result is either described in text fields, written out again in the
 * other form or matched against a name. Fetching opens a TCP connection with a time limit, runs a
 * TLS handshake without verification and keeps the DER bytes of the peer's certificate, which the
 * other functions then accept as input. OpenSSL's error queue is shared by all of these on a
 * thread, so failed attempts clear it behind them.
 */
#include "quillkit/certificate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace quillkit {

namespace {

constexpr int kTimeoutMs = 15000;

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

// PEM is tried first. Its failure leaves an entry in OpenSSL's error queue, which is cleared
// before the same bytes are tried as DER. The result is null when neither form fits.
X509Ptr Parse(const std::string& bytes) {
    BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    X509Ptr cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr), X509_free);
    BIO_free(bio);
    if (!cert) {
        ERR_clear_error();
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        cert.reset(d2i_X509(nullptr, &p, static_cast<long>(bytes.size())));
    }
    return cert;
}

std::string Der(X509* cert) {
    unsigned char* out = nullptr;
    // Given a null output pointer, i2d_X509 allocates the buffer itself, so it has to be released
    // with OPENSSL_free after the copy.
    int length = i2d_X509(cert, &out);
    if (length <= 0) return {};
    std::string der(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
    OPENSSL_free(out);
    return der;
}

std::string Name(const X509_NAME* name) {
    BIO* bio = BIO_new(BIO_s_mem());
    // Taking ESC_MSB out of the one-line flags keeps non-ASCII letters as UTF-8 instead of
    // backslash escapes.
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    // The data still belongs to the BIO, so it is copied into the string before BIO_free.
    long size = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(size > 0 ? size : 0));
    BIO_free(bio);
    return text;
}

std::string Date(const ASN1_TIME* time) {
    std::tm tm{};
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
    return text;
}

std::vector<std::string> AlternativeNames(X509* cert) {
    std::vector<std::string> names;
    // A certificate without this extension gives null; the loop then does not run and
    // GENERAL_NAMES_free accepts null.
    auto* list = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; list && i < sk_GENERAL_NAME_num(list); ++i) {
        const GENERAL_NAME* n = sk_GENERAL_NAME_value(list, i);
        if (n->type == GEN_DNS) {
            const ASN1_IA5STRING* dns = n->d.dNSName;
            // Built with its explicit length, since an ASN.1 string may contain a zero byte that
            // would otherwise cut the name short.
            names.push_back("DNS:" + std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(dns)),
                                                 static_cast<std::size_t>(ASN1_STRING_length(dns))));
        } else if (n->type == GEN_IPADD) {
            const ASN1_OCTET_STRING* ip = n->d.iPAddress;
            char text[INET6_ADDRSTRLEN] = "?";
            // The length alone tells the family: 4 bytes are IPv4, 16 are IPv6, and any other
            // length leaves the text at "?".
            int family = ASN1_STRING_length(ip) == 4 ? AF_INET : ASN1_STRING_length(ip) == 16 ? AF_INET6 : 0;
            if (family) inet_ntop(family, ASN1_STRING_get0_data(ip), text, sizeof text);
            names.push_back(std::string("IP:") + text);
        }
    }
    GENERAL_NAMES_free(list);
    return names;
}

bool IsAddress(const std::string& name) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

// A TCP connection within the time limit, or -1 with `error` set.
int ConnectTo(const std::string& address, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) {
        error = gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and poll bounds the wait.
        // The limit counts for each address: two silent ones can take 30 seconds together.
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int why = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (why == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready = poll(&p, 1, kTimeoutMs);
            socklen_t length = sizeof why;
            // A socket turns writable when the connection fails too, so SO_ERROR has to tell which
            // it was; 0 means connected.
            if (ready == 1) getsockopt(fd, SOL_SOCKET, SO_ERROR, &why, &length);
            else why = ready == 0 ? ETIMEDOUT : errno;
        }
        if (why != 0) {
            error = std::strerror(why);
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        // The handshake itself runs blocking, within the same limit.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // 15000 / 1000 gives 15 whole seconds, with no microseconds left over.
        timeval limit{kTimeoutMs / 1000, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    return fd;
}

}  // namespace

bool ReadCertificate(const std::string& bytes, CertificateDetails& details) {
    X509Ptr cert = Parse(bytes);
    if (!cert) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(cert.get(), EVP_sha256(), digest, &length) != 1) return false;
    // Reset only after parsing and hashing have succeeded, so a false result leaves the caller's
    // details as they were.
    details = {};
    for (unsigned int i = 0; i < length; ++i) {
        // Room for a colon, two digits and the closing zero. The 32 bytes of SHA-256 become 64
        // digits and 31 colons, 95 characters.
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? ":%02X" : "%02X", digest[i]);
        details.fingerprint += hex;
    }
    details.subject = Name(X509_get_subject_name(cert.get()));
    details.issuer = Name(X509_get_issuer_name(cert.get()));
    details.names = AlternativeNames(cert.get());
    details.notBefore = Date(X509_get0_notBefore(cert.get()));
    details.notAfter = Date(X509_get0_notAfter(cert.get()));
    // The comparison is negative for a time that has passed and positive for one to come; it gives
    // 0 for a date it cannot read, which sets neither flag.
    details.expired = X509_cmp_current_time(X509_get0_notAfter(cert.get())) < 0;
    details.notYetValid = X509_cmp_current_time(X509_get0_notBefore(cert.get())) > 0;
    return true;
}

std::string CertificateDer(const std::string& bytes) {
    X509Ptr cert = Parse(bytes);
    return cert ? Der(cert.get()) : std::string();
}

std::string CertificatePem(const std::string& der) {
    X509Ptr cert = Parse(der);
    if (!cert) return {};
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert.get());
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size > 0 ? size : 0));
    BIO_free(bio);
    return pem;
}

bool CertificateCovers(const std::string& der, const std::string& name) {
    X509Ptr cert = Parse(der);
    if (!cert || name.empty()) return false;
    // Both checks return 1 for a match, 0 for none and a negative number on an error, so comparing
    // with 1 counts errors as not covered.
    if (IsAddress(name)) return X509_check_ip_asc(cert.get(), name.c_str(), 0) == 1;
    return X509_check_host(cert.get(), name.c_str(), name.size(), 0, nullptr) == 1;
}

bool FetchPresentedCertificate(const std::string& address, int port, const std::string& serverName, std::string& der,
                               std::string& error) {
    der.clear();
    int fd = ConnectTo(address, port, error);
    if (fd < 0) return false;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = context ? SSL_new(context) : nullptr;
    bool ok = false;
    if (ssl) {
        // The handshake has to complete for a self-signed or expired certificate as well, or there
        // would be nothing to show.
        SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
        if (!serverName.empty() && !IsAddress(serverName)) SSL_set_tlsext_host_name(ssl, serverName.c_str());
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) == 1) {
            // The get1 call hands over a reference of its own, which the smart pointer releases.
            X509Ptr presented(SSL_get1_peer_certificate(ssl), X509_free);
            if (presented) der = Der(presented.get());
            ok = !der.empty();
            if (!ok) error = "the server presented no certificate";
            SSL_shutdown(ssl);
        } else {
            // The queue can be empty, for instance when the peer just closes the connection; the
            // preset text then stands.
            unsigned long code = ERR_get_error();
            char text[256] = "no TLS handshake";
            if (code) ERR_error_string_n(code, text, sizeof text);
            error = text;
        }
    } else {
        error = "TLS is not available";
    }
    ERR_clear_error();
    if (ssl) SSL_free(ssl);
    if (context) SSL_CTX_free(context);
    // SSL_set_fd does not pass ownership of the socket to the SSL object, so it is closed here.
    close(fd);
    return ok;
}

}  // namespace quillkit
