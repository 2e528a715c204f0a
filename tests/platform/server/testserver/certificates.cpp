/*
 * Makes self-signed certificates with OpenSSL and runs a loopback relay that can speak TLS to the
 * client while it talks plainly to its target. One acceptor thread polls the listening socket and
 * starts a thread for each connection; those threads append what clients send to one shared record
 * under a mutex. The listener and its port are settled before the acceptor starts. On destruction
 * a stop flag is raised, which the polling loops look at between waits of 50 ms, and the acceptor
 * is joined before the connection threads because it is what adds to their list.
 */
#include "testserver/certificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

namespace quill::testing {

namespace {

// OpenSSL's PEM writers return 1 on success. The file is closed whether or not the write worked,
// and the close counts too, since buffered data may fail only when it is flushed.
bool WritePem(const std::string& path, const std::function<int(FILE*)>& write)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    bool ok = write(file) == 1;
    return std::fclose(file) == 0 && ok;
}

int Connect(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// A peer that hangs up mid-write must not end the test process; the signal is this thread's
// alone, so the process's own handling stays as the product has it.
void QuietPipes()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // With the signal blocked, a write to a closed peer returns an error instead, and Pass ends
    // its loop on that.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

}  // namespace

bool MakeCertificate(const CertificateSpec& spec, const std::string& certificatePath, const std::string& keyPath)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) return false;
    // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // A clear top bit keeps the serial's DER form within 16 bytes, with no zero byte put in front.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // Days become seconds from now: the default -1 gives -86400, a day ago. A negative
    // validUntilDays makes a certificate that has already expired.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), spec.validFromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), spec.validUntilDays * 86400);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(spec.commonName.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509_set_pubkey(cert.get(), key.get());
    if (!spec.names.empty()) {
        std::string list;
        for (const auto& n : spec.names) list += (list.empty() ? "" : ",") + n;
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, list.c_str());
        if (!extension) return false;
        X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers every field and extension set above.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return false;
    return WritePem(certificatePath, [&](FILE* f) { return PEM_write_X509(f, cert.get()); }) &&
           WritePem(keyPath, [&](FILE* f) {
               return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
           });
}

Relay::Relay(int targetPort, const std::string& certificatePath, const std::string& keyPath)
    : targetPort_(targetPort), certificate_(certificatePath), key_(keyPath)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    // Port 0 lets the kernel choose a free port, which getsockname reads back. After a failure the
    // descriptor is -1 and no thread starts, so listening() is false.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        if (listener_ >= 0) close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

Relay::~Relay()
{
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& t : threads_) t.join();
    if (listener_ >= 0) close(listener_);
}

std::string Relay::Heard()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
}

void Relay::Accept()
{
    QuietPipes();
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++connections_;
        threads_.emplace_back([this, client] { Pass(client); });
    }
}

void Relay::Pass(int client)
{
    QuietPipes();
    // The limit on receiving keeps a silent client from holding SSL_accept, and with it the
    // destructor's join, for good.
    timeval limit{5, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    int server = Connect(targetPort_);
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    if (!certificate_.empty()) {
        context = SSL_CTX_new(TLS_server_method());
        if (context && SSL_CTX_use_certificate_file(context, certificate_.c_str(), SSL_FILETYPE_PEM) == 1 &&
            SSL_CTX_use_PrivateKey_file(context, key_.c_str(), SSL_FILETYPE_PEM) == 1)
            ssl = SSL_new(context);
        if (ssl) {
            SSL_set_fd(ssl, client);
            if (SSL_accept(ssl) != 1) {
                SSL_free(ssl);
                ssl = nullptr;
            }
        }
    }
    // With a certificate configured, a failed setup or handshake closes the connection; it never
    // falls back to plain traffic.
    bool ok = server >= 0 && (certificate_.empty() || ssl);
    char buffer[16384];
    while (ok && !stop_) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // Bytes OpenSSL has already decrypted no longer show on the socket, so poll could wait
        // although there is data to pass on. In such a round poll is skipped and only the client's
        // side is served.
        bool pending = ssl && SSL_pending(ssl) > 0;
        if (!pending && poll(p, 2, 50) <= 0) continue;
        if (pending || p[0].revents) {
            int n = ssl ? SSL_read(ssl, buffer, sizeof buffer) : static_cast<int>(read(client, buffer, sizeof buffer));
            if (n <= 0) break;
            {
                // Recorded before it is forwarded, so once the target has answered a request,
                // Heard already contains it.
                std::lock_guard<std::mutex> lock(mutex_);
                heard_.append(buffer, static_cast<std::size_t>(n));
            }
            ok = write(server, buffer, static_cast<std::size_t>(n)) == n;
        }
        if (ok && p[1].revents) {
            ssize_t n = read(server, buffer, sizeof buffer);
            if (n <= 0) break;
            ok = ssl ? SSL_write(ssl, buffer, static_cast<int>(n)) == n : write(client, buffer, static_cast<std::size_t>(n)) == n;
        }
    }
    if (ssl) SSL_free(ssl);
    if (context) SSL_CTX_free(context);
    ERR_clear_error();
    if (server >= 0) close(server);
    close(client);
}

}  // namespace quill::testing
