// The server's SSL certificate: a copy per system under the data folder, fetched through the
// file-transfer object when missing or newer, trusted only after the administrator compared its
// fingerprint, and entered into the user's certificate database with the database's own tool.
#include "cloginapp.h"
#include "formatted.h"
#include "cserverconnection.h"

#include <com/bstr.h>
#include <quillinfo/system_info.h>
#include <quillkit/certificate.h>
#include <quillkit/spawn.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

using quill::com::Bstr;
using quill::com::ComPtr;

namespace {

// The file-transfer account of the installation (shared with the client-server library).
constexpr char kTransferAccountValue[] = "FileTransferAccount";
constexpr char kTransferPasswordValue[] = "FileTransferPassword";

std::string Slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool Exists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

std::string TimeStampPath(const std::string& certificatePath) {
    return certificatePath.substr(0, certificatePath.size() - 4) + ".ts";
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

}  // namespace

bool CServerConnection::GenerateCertificatePath(const std::string& systemName, std::string& folder) {
    SetError(Formatted("CServerConnection::GenerateCertificatePath -> creating cert path for %s", systemName.c_str()), true);
    // The name becomes a folder: one that could leave the data folder is refused.
    if (!IsValidSystemName(systemName)) {
        SetError(Formatted("The system name \"%s\" cannot name a certificate folder.", systemName.c_str()), true);
        return false;
    }
    if (CLoginApp::ProgramKeyPath().empty()) return false;
    std::string data;
    if (!CLoginApp::ReadProgramValue("datadir", data)) {
        CLoginApp::Log("CServerConnection::GenerateCertificatePath DataDir registry entry not found!");
        return false;
    }
    folder = Slashes(data) + systemName;
    int error = 0;
    if (!MakeFolders(folder, &error)) {
        SetError(Formatted("CServerConnection::GenerateCertificatePath -> Could not create directory: %s, rc = %d", folder.c_str(), error), true);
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
    std::string path;
    if (!GetCertificatePath(systemName, path)) return false;
    if (!Exists(path)) {
        SetError(Formatted("Certificate does not exist at %s.", path.c_str()), true);
    } else {
        SetError(Formatted("Certificate exists at %s.", path.c_str()), true);
        // A database that lost the certificate gets it again; the same certificate as the kept
        // copy needs no new question.
        bool installed = CertificateInstalled(systemName);
        if (installed && (!forced || !IsNewerCertificate(systemName))) return true;
    }
    if (!RetrieveSSLCertificate(systemName)) return false;
    return UpdateSSLDatabase(systemName);
}

bool CServerConnection::CertificateInstalled(const std::string& systemName) {
    std::string certutil = quillkit::FindProgram("certutil");
    std::string output;
    return !certutil.empty() &&
           quillkit::RunAndWait({certutil, "-L", "-n", systemName, "-d", "sql:" + CLoginApp::CertificateDatabaseFolder()},
                                &output) == 0;
}

bool CServerConnection::ConnectFileTransfer(ComPtr<IWXVFileTransfer>& transfer, const char* step) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(kFileTransferProgId, &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IWXVFileTransfer::iid, transfer.put_void());
    if (FAILED(hr) || !transfer) {
        SetError(Formatted("%s, Failed to created file transfer object hr = 0x%x\n", step, static_cast<unsigned>(hr)), true);
        return false;
    }
    std::string account, password;
    CLoginApp::ReadProgramValue(kTransferAccountValue, account);
    CLoginApp::ReadProgramValue(kTransferPasswordValue, password);
    hr = transfer->Connect(Bstr(""), Bstr(""), Bstr(account), Bstr(password), Bstr(system_.serverAddress));
    WipeSecret(password);
    if (FAILED(hr)) {
        CollectWXVError(step);
        SetError(Formatted("%s - file transfer client failed to connect to %s, hr=%x\n", step, system_.serverAddress.c_str(),
                        static_cast<unsigned>(hr)),
                 true);
        return false;
    }
    return true;
}

bool CServerConnection::IsNewerCertificate(const std::string& systemName) {
    std::string path;
    if (!GetCertificatePath(systemName, path)) return false;
    ComPtr<IWXVFileTransfer> transfer;
    if (!ConnectFileTransfer(transfer, "IsNewerCertificate")) return true;
    LONG same = 0;
    if (FAILED(transfer->CompareTimeStamp(Bstr(""), Bstr(""), Bstr(TimeStampPath(path)), Bstr(kServerCertificateFile), &same))) {
        CollectWXVError("CServerConnection::IsNewerCertificate");
        return true;
    }
    SetError(Formatted("IsNewerCertificate, bSameTimeStamp = %d", same ? 1 : 0), true);
    return same == 0;
}

bool CServerConnection::RetrieveSSLCertificate(const std::string& systemName) {
    CLoginApp::Log("Retrieving SSL certificate.");
    std::string path;
    if (!GetCertificatePath(systemName, path)) return false;
    ComPtr<IWXVFileTransfer> transfer;
    if (!ConnectFileTransfer(transfer, "RetrieveSSLCertificate")) return false;
    // The certificate arrives beside the trusted copy, which stays until the new one is accepted.
    std::string candidate = path + ".new", stamp = TimeStampPath(path) + ".new";
    CLoginApp::Log("Deleting any existing certificates for this server");
    unlink(candidate.c_str());
    unlink(stamp.c_str());
    if (FAILED(transfer->ReceiveFile(Bstr(""), Bstr(""), Bstr(kServerCertificateFile), Bstr(candidate)))) {
        CollectWXVError("CServerConnection::RetrieveSSLCertificate");
        return false;
    }
    SetError(Formatted("RetrieveSSLCertificate, \n\t>> Sent: %s \n\t>> To: %s", kServerCertificateFile, candidate.c_str()), true);
    if (FAILED(transfer->GetTimeStampFile(Bstr(""), Bstr(""), Bstr(stamp), Bstr(kServerCertificateFile)))) {
        CollectWXVError("CServerConnection::RetrieveSSLCertificate");
        unlink(candidate.c_str());
        return false;
    }
    SetError(Formatted("Retrieved Time Stamp File, \n\t>> Sent time stamp for: %s \n\t>> To: %s", kServerCertificateFile, stamp.c_str()), true);
    return true;
}

bool CServerConnection::ConfirmCertificate(const std::string& systemName, const std::string& candidate,
                                           const std::string& current) {
    quillkit::CertificateSummary fresh, trusted;
    if (!quillkit::ReadCertificateSummary(candidate, fresh)) {
        SetError("The certificate received from the server cannot be read.", true);
        return false;
    }
    CLoginApp::LogF("Certificate of %s offered: SHA-256 %s", systemName.c_str(), fresh.fingerprint.c_str());
    bool changed = !current.empty() && quillkit::ReadCertificateSummary(current, trusted);
    if (changed && trusted.fingerprint == fresh.fingerprint) return true;
    std::string text;
    if (changed) {
        text = "The certificate of the server system \"" + systemName + "\" has changed.\n\nTrusted until now:\n" +
               trusted.fingerprint + "\n\nNow presented (" + fresh.subject + "):\n" + fresh.fingerprint +
               "\n\nTrust the new certificate only if your server administrator confirms this fingerprint. Trust it?";
    } else {
        text = "The server system \"" + systemName + "\" presents this certificate:\n\n" + fresh.subject +
               "\nSHA-256 fingerprint:\n" + fresh.fingerprint +
               "\n\nTrust it only if your server administrator confirms this fingerprint. Trust this certificate?";
    }
    if (MessageBox(GetActiveWindow(), text.c_str(), "Server Certificate", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        CLoginApp::LogF("Certificate of %s not accepted by the administrator.", systemName.c_str());
        SetError("The server's certificate was not accepted.", false);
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
        return false;
    }
    std::string path;
    if (!GetCertificatePath(systemName, path)) return false;
    std::string candidate = path + ".new", stamp = TimeStampPath(path) + ".new";
    auto discard = [&] {
        unlink(candidate.c_str());
        unlink(stamp.c_str());
    };
    if (!ConfirmCertificate(systemName, candidate, Exists(path) ? path : std::string())) {
        discard();
        return false;
    }
    // The tool runs with its arguments one by one, absolute paths and no change of directory;
    // the database (the user's own) has an empty password, so no password file exists.
    std::string certutil = quillkit::FindProgram("certutil");
    std::string db = CLoginApp::CertificateDatabaseFolder();
    int error = 0;
    if (certutil.empty() || !MakeFolders(db, &error)) {
        CLoginApp::Log("CServerConnection::UpdateSSLDatabase Failed to install SSL certificate to certificate DB.");
        discard();
        return false;
    }
    std::string output;
    if (!Exists(db + "/cert9.db") && !Exists(db + "/cert8.db") &&
        quillkit::RunAndWait({certutil, "-N", "-d", "sql:" + db, "--empty-password"}, &output) != 0) {
        CLoginApp::LogF("CServerConnection::UpdateSSLDatabase could not create the certificate DB: %s", output.c_str());
        discard();
        return false;
    }
    SetError(Formatted("Deleting server: %s from certificate DB (DB=%s, Cert = %s).", systemName.c_str(), db.c_str(), path.c_str()), true);
    quillkit::RunAndWait({certutil, "-D", "-n", systemName, "-d", "sql:" + db}, &output);
    SetError(Formatted("Adding server: %s to certificate DB (DB=%s, Cert = %s).", systemName.c_str(), db.c_str(), path.c_str()), true);
    if (quillkit::RunAndWait({certutil, "-A", "-n", systemName, "-t", "P,,", "-d", "sql:" + db, "-i", candidate}, &output) != 0) {
        CLoginApp::Log("CServerConnection::UpdateSSLDatabase Failed to install SSL certificate to certificate DB.");
        discard();
        return false;
    }
    if (rename(candidate.c_str(), path.c_str()) != 0 || rename(stamp.c_str(), TimeStampPath(path).c_str()) != 0) {
        CLoginApp::Log("CServerConnection::UpdateSSLDatabase could not keep the certificate's copy.");
        discard();
        return false;
    }
    return true;
}
