// Certificates made for a test, and relays that stand between a client and the private
// slapd: a TLS relay presents a certificate of the test's choosing (an impostor, an expired
// or a wrongly named server) and passes the decrypted traffic on to slapd's plain port; a
// plain relay passes everything on. Both record what the client sent, so a test can look for
// a password on the wire.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quill::testing {

struct CertificateSpec {
    std::string commonName = "localhost";
    std::vector<std::string> names = {"DNS:localhost", "IP:127.0.0.1"};  // subjectAltName entries
    long validFromDays = -1;  // relative to now
    long validUntilDays = 30;
};

// A self-signed certificate (EC P-256) and its key, as PEM files; false when it failed.
bool MakeCertificate(const CertificateSpec& spec, const std::string& certificatePath, const std::string& keyPath);

class Relay {
public:
    // Listens on a free loopback port and passes every connection on to `targetPort` on
    // 127.0.0.1; with a certificate and key the client side speaks TLS.
    explicit Relay(int targetPort, const std::string& certificatePath = {}, const std::string& keyPath = {});
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    bool listening() const { return listener_ >= 0; }
    int port() const { return port_; }
    // Everything the clients sent so far (decrypted for TLS).
    std::string Heard();
    int Connections() const { return connections_; }

private:
    void Accept();
    void Pass(int client);

    int targetPort_;
    std::string certificate_, key_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::string heard_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace quill::testing
