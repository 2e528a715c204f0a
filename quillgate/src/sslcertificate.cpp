// The server's SSL certificate. The certificate is taken from the server's TLS handshake
// (nothing else is sent, no account's password), read once into memory, and only those bytes
// are judged, shown to the administrator and, once trusted, kept in the system's own folder
// under the data folder and entered into the user's certificate database. The folder must be
// the user's own and closed to others: the copy there is what every later TLS connection to
// this system, the designer's included, trusts.
#include "certificatedlg.h"
#include "cloginapp.h"
#include "cserverconnection.h"
#include "formatted.h"

#include <quillinfo/system_info.h>
#include <quillkit/certificate.h>
#include <quillkit/spawn.h>
#include <quillio/private_folder.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::string Slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool Exists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

bool MakeFolders(const std::string& path, int* error) {
    for (std::size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) {
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = errno;
            return false;
        }
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = errno;
        return false;
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces `path` by `bytes` in one step, through a file of this process's own in the same
// (private) folder.
bool WriteAtomically(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

// The fingerprint's 32 bytes in two lines of 16, as people compare it.
std::string TwoLines(const std::string& fingerprint) {
    return fingerprint.size() > 48 ? fingerprint.substr(0, 48) + "\r\n\t" + fingerprint.substr(48) : fingerprint;
}

std::string JoinedNames(const quillkit::CertificateDetails& details) {
    std::string names;
    for (const auto& name : details.names) names += (names.empty() ? "" : ", ") + name;
    return names.empty() ? "its subject " + details.subject + " only" : names;
}

}  // namespace

void CServerConnection::CertificateProblem(const std::string& text) {
    certificateProblem_ = text;
    SetError(text, true);
}

std::string CServerConnection::CertificateName() const {
    return system_.hostName.empty() ? system_.serverAddress : system_.hostName;
}

bool CServerConnection::GenerateCertificatePath(const std::string& systemName, std::string& folder) {
    SetError(Formatted("CServerConnection::GenerateCertificatePath -> creating cert path for %s", systemName.c_str()), true);
    // The name becomes a folder: one that could leave the data folder is refused.
    if (!IsValidSystemName(systemName)) {
        CertificateProblem(Formatted("The system name \"%s\" cannot name a certificate folder.", systemName.c_str()));
        return false;
    }
    if (CLoginApp::ProgramKeyPath().empty()) return false;
    std::string data;
    if (!CLoginApp::ReadProgramValue("datadir", data)) {
        CLoginApp::Log("CServerConnection::GenerateCertificatePath DataDir registry entry not found!");
        CertificateProblem(CLoginApp::MissingProgramValue("datadir"));
        return false;
    }
    folder = Slashes(data) + systemName;
    int error = 0;
    if (!MakeFolders(folder, &error)) {
        SetError(Formatted("CServerConnection::GenerateCertificatePath -> Could not create directory: %s, rc = %d", folder.c_str(), error), true);
        return false;
    }
    // Only this user can have filled it, and nobody else can swap it for another of this
    // user's system folders.
    if (std::string part = quillio::UnsafeFolderPart(folder); !part.empty()) {
        CertificateProblem(part == folder ? Formatted("The certificate folder %s is not safe: it belongs to another user "
                                                      "or others may change it.",
                                                      folder.c_str())
                                          : Formatted("The certificate folder %s is not safe: %s, which holds it, belongs "
                                                      "to another user or others may change it.",
                                                      folder.c_str(), part.c_str()));
        return false;
    }
    return true;
}

bool CServerConnection::GetCertificatePath(const std::string& systemName, std::string& path) {
    CLoginApp::Log("Retrieving SSL certificate path");
    std::string folder;
    if (!GenerateCertificatePath(systemName, folder)) return false;
    path = folder + "/" + kCertificateFileName;
    return true;
}

bool CServerConnection::CheckSSLCertificate(const std::string& systemName, bool forced) {
    CLoginApp::Log("Checking for SSL certificate");
    certificateProblem_.clear();
    presented_.clear();
    std::string path;
    if (!GetCertificatePath(systemName, path)) return false;
    if (!Exists(path)) {
        SetError(Formatted("Certificate does not exist at %s.", path.c_str()), true);
    } else {
        SetError(Formatted("Certificate exists at %s.", path.c_str()), true);
        if (!forced || !IsNewerCertificate(systemName)) return true;
    }
    if (presented_.empty() && !RetrieveSSLCertificate(systemName)) return false;
    return UpdateSSLDatabase(systemName);
}

bool CServerConnection::IsNewerCertificate(const std::string& systemName) {
    std::string path;
    if (!GetCertificatePath(systemName, path)) return false;
    // A server that cannot be asked counts as newer; the fetch then fails on its own.
    if (!RetrieveSSLCertificate(systemName)) return true;
    bool same = quillkit::CertificateDer(ReadFile(path)) == presented_;
    SetError(Formatted("IsNewerCertificate, same certificate = %d", same ? 1 : 0), true);
    return !same;
}

bool CServerConnection::RetrieveSSLCertificate(const std::string& systemName) {
    CLoginApp::Log("Retrieving SSL certificate.");
    presented_.clear();
    std::string path;
    if (!GetCertificatePath(systemName, path)) return false;
    if (system_.sslPort <= 0 || system_.sslPort > 65535) {
        CertificateProblem(Formatted("The SSL port %d of the server system \"%s\" is not valid.", system_.sslPort,
                                     systemName.c_str()));
        return false;
    }
    std::string error;
    if (!quillkit::FetchPresentedCertificate(system_.serverAddress, system_.sslPort, CertificateName(), presented_, error)) {
        CertificateProblem(Formatted("The server system \"%s\" presented no certificate at %s, SSL port %d: %s.",
                                     systemName.c_str(), system_.serverAddress.c_str(), system_.sslPort, error.c_str()));
        return false;
    }
    SetError(Formatted("RetrieveSSLCertificate, \n\t>> Received the certificate presented at %s:%d", system_.serverAddress.c_str(),
                       system_.sslPort),
             true);
    return true;
}

bool CServerConnection::ConfirmCertificate(const std::string& systemName, const std::string& keptPath) {
    quillkit::CertificateDetails fresh, trusted;
    if (!quillkit::ReadCertificate(presented_, fresh)) {
        CertificateProblem("The certificate presented by the server cannot be read.");
        return false;
    }
    CLoginApp::LogF("Certificate of %s offered: SHA-256 %s", systemName.c_str(), fresh.fingerprint.c_str());
    // What no answer could make right is refused without a question.
    const std::string name = CertificateName();
    if (fresh.expired) {
        CertificateProblem(Formatted("The certificate of the server system \"%s\" expired on %s: it cannot be trusted.",
                                     systemName.c_str(), fresh.notAfter.c_str()));
        return false;
    }
    if (fresh.notYetValid) {
        CertificateProblem(Formatted("The certificate of the server system \"%s\" is not valid before %s: it cannot be "
                                     "trusted.",
                                     systemName.c_str(), fresh.notBefore.c_str()));
        return false;
    }
    if (!quillkit::CertificateCovers(presented_, name)) {
        CertificateProblem(Formatted("The certificate of the server system \"%s\" is valid for %s, not for \"%s\": it "
                                     "cannot be trusted.",
                                     systemName.c_str(), JoinedNames(fresh).c_str(), name.c_str()));
        return false;
    }
    bool changed = !keptPath.empty() && quillkit::ReadCertificate(ReadFile(keptPath), trusted);
    if (changed && trusted.fingerprint == fresh.fingerprint) return true;

    std::string intro = changed ? "The certificate of the server system \"" + systemName +
                                      "\" has changed. Trust the new certificate only if your server administrator "
                                      "confirms its SHA-256 fingerprint."
                                : "The server system \"" + systemName +
                                      "\" presents the certificate below. Trust it only if your server administrator "
                                      "confirms its SHA-256 fingerprint.";
    std::string details = "Subject:\t" + fresh.subject + "\r\nIssuer:\t" + fresh.issuer + "\r\nValid for:\t" +
                          JoinedNames(fresh) + "\r\nValid from:\t" + fresh.notBefore + "\r\nValid until:\t" +
                          fresh.notAfter + "\r\nSHA-256:\t" + TwoLines(fresh.fingerprint);
    if (changed) details += "\r\n\r\nTrusted until now:\r\nSHA-256:\t" + TwoLines(trusted.fingerprint);
    // Without an owner, as the password change: the dialog that asked for the login keeps
    // itself disabled meanwhile.
    CCertificateDlg question(intro, details, nullptr);
    if (question.DoModal() != IDOK) {
        CLoginApp::LogF("Certificate of %s not accepted by the administrator.", systemName.c_str());
        CertificateProblem(Formatted("The certificate of the server system \"%s\" was not accepted.", systemName.c_str()));
        return false;
    }
    CLoginApp::LogF("Certificate of %s accepted: SHA-256 %s", systemName.c_str(), fresh.fingerprint.c_str());
    return true;
}

bool CServerConnection::UpdateSSLDatabase(const std::string& systemName) {
    if (CLoginApp::ProgramKeyPath().empty()) {
        CLoginApp::Log("CServerConnection::UpdateSSLDatabase Failed to load IDS_DATA_KEY string");
        return false;
    }
    std::string data;
    if (!CLoginApp::ReadProgramValue("datadir", data)) {
        CLoginApp::Log("CServerConnection::UpdateSSLDatabase DataDir registry entry not found!");
        CertificateProblem(CLoginApp::MissingProgramValue("datadir"));
        return false;
    }
    std::string path;
    if (!GetCertificatePath(systemName, path)) return false;
    if (!ConfirmCertificate(systemName, Exists(path) ? path : std::string())) return false;
    // The tool runs with its arguments one by one and reads the certificate's bytes from its
    // standard input, so it installs exactly what was shown; the database (the user's own)
    // has an empty password, so no password file exists.
    std::string certutil = quillkit::FindProgram("certutil");
    std::string db = CLoginApp::CertificateDatabaseFolder();
    int error = 0;
    if (certutil.empty() || !MakeFolders(db, &error)) {
        CLoginApp::Log("CServerConnection::UpdateSSLDatabase Failed to install SSL certificate to certificate DB.");
        return false;
    }
    std::string output;
    if (!Exists(db + "/cert9.db") && !Exists(db + "/cert8.db") &&
        quillkit::RunAndWait({certutil, "-N", "-d", "sql:" + db, "--empty-password"}, &output) != 0) {
        CLoginApp::LogF("CServerConnection::UpdateSSLDatabase could not create the certificate DB: %s", output.c_str());
        return false;
    }
    SetError(Formatted("Deleting server: %s from certificate DB (DB=%s, Cert = %s).", systemName.c_str(), db.c_str(), path.c_str()), true);
    quillkit::RunAndWait({certutil, "-D", "-n", systemName, "-d", "sql:" + db}, &output);
    SetError(Formatted("Adding server: %s to certificate DB (DB=%s, Cert = %s).", systemName.c_str(), db.c_str(), path.c_str()), true);
    if (quillkit::RunAndWait({certutil, "-A", "-n", systemName, "-t", "P,,", "-d", "sql:" + db}, &output, &presented_) != 0) {
        CLoginApp::Log("CServerConnection::UpdateSSLDatabase Failed to install SSL certificate to certificate DB.");
        return false;
    }
    // The system's own copy is the trust of its logins, even where the database files this
    // certificate under another system's nickname.
    if (!WriteAtomically(path, quillkit::CertificatePem(presented_))) {
        CLoginApp::Log("CServerConnection::UpdateSSLDatabase could not keep the certificate's copy.");
        return false;
    }
    return true;
}
