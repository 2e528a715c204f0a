// "Tessavone.WXVClient_FileTransfer": files between local paths and the file store. The
// account is checked by the directory itself (a bind as the account, over verified TLS only);
// writes also need a user session.
#include <fstream>
#include <sstream>

#include "directory_session.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "escape.h"
#include "file_store.h"
#include "server/codes.h"
#include "server/file_transfer.h"
#include "server_backend.h"

namespace quill::server {

namespace {

using com::Narrow;
using com::BstrView;

class FileTransfer final : public com::Object<IWXVFileTransfer> {
public:
    bool Configured() { return LoadBackend(session_, store_); }

    HRESULT Connect(BSTR contextId, BSTR, BSTR accountName, BSTR password, BSTR serverAddress) override
    {
        connected_ = false;
        if (!Configured()) return Error(kNotConnected, "No server is configured on this machine.");
        session_->SetServerAddress(Narrow(BstrView(serverAddress)));
        std::string account = Narrow(BstrView(accountName));
        if (account.empty()) return Error(kInvalidCredentials, "The file-transfer account is missing.");
        // An empty password would make an unauthenticated bind, which the directory refuses
        // with another code: it is a wrong password.
        if (BstrView(password).empty()) return Error(kInvalidCredentials, "The file-transfer account was refused.");
        // The session first: the trust of its login verifies the account's connection too.
        std::string context = Narrow(BstrView(contextId));
        if (!context.empty()) {
            LdapResult r = session_->Resume(context);
            if (!r.ok()) return Error(ReportedCode(r.code), r.message);
        }
        // The account's own bind, on a connection of its own: the directory checks it. Its
        // password goes only over TLS that verified the server (the certificate its system's
        // login trusts, else ca_file or the system's store), never in plain text.
        LdapConnection check;
        const ServerConfig& c = session_->config();
        const std::string host = Narrow(BstrView(serverAddress)).empty() ? c.host : Narrow(BstrView(serverAddress));
        LdapResult r = check.Open(host, session_->TlsPort(), true, session_->Trust());
        if (r.ok()) {
            r = check.Bind("uid=" + EscapeDnValue(account) + ",ou=accounts," + c.suffix, Narrow(BstrView(password)), false);
            if (!r.ok())
                return Error(r.code == 49 ? kInvalidCredentials : ReportedCode(r.code),
                             "The file-transfer account was refused: " + r.message);
        } else if (context.empty() || !session_->MayChangeApplications()) {
            // No server verified: the password stays here, and only the session of a user who
            // administers applications (the directory's own check) may use the store.
            return Error(ReportedCode(r.code),
                         "The file-transfer account is checked over a verified TLS connection only: " + r.message);
        }
        connected_ = true;
        return S_OK;
    }

    HRESULT ReceiveFile(BSTR, BSTR, BSTR serverPath, BSTR localPath) override
    {
        if (!connected_) return Error(kNotConnected, "Not connected.");
        return Done(store_->Get(Narrow(BstrView(serverPath)), Narrow(BstrView(localPath))));
    }

    HRESULT SendFile(BSTR, BSTR, BSTR localPath, BSTR serverPath) override
    {
        HRESULT hr = NeedSession();
        if (FAILED(hr)) return hr;
        std::vector<std::string> parts;
        // The server's own files (its certificate) are not the clients' to replace.
        if (FileStore::Split(Narrow(BstrView(serverPath)), parts) && parts.front() == "corvan")
            return Error(kInsufficientAccess, "The server's own files cannot be replaced.");
        return Done(store_->Put(Narrow(BstrView(localPath)), Narrow(BstrView(serverPath))));
    }

    HRESULT SendMMFSRecord(BSTR, BSTR, BSTR localFile, BSTR mmfsPath, LONG recordId, LONG recordType, LONG) override
    {
        HRESULT hr = NeedSession();
        if (FAILED(hr)) return hr;
        if (recordId < 0 || (recordType != 1 && recordType != 2)) return Error(kBadArgument, "The record id or type is not valid.");
        // The record lies in its media file's folder, never at the root of the store.
        std::vector<std::string> folder;
        if (!FileStore::Split(Narrow(BstrView(mmfsPath)), folder))
            return Error(kBadArgument, "The media file is not a folder of the store.");
        std::string target = Narrow(BstrView(mmfsPath)) + "\\R" + std::to_string(recordId);
        StoreResult r = store_->Put(Narrow(BstrView(localFile)), target);
        if (r.code == kDiskFull) r.code = kMediaSpaceFull;
        return Done(r);
    }

    HRESULT GetTimeStampFile(BSTR, BSTR, BSTR localPath, BSTR serverPath) override
    {
        if (!connected_) return Error(kNotConnected, "Not connected.");
        std::string stamp;
        StoreResult r = Stamp(Narrow(BstrView(serverPath)), stamp);
        if (r.ok()) r = WriteFileAtomically(Narrow(BstrView(localPath)), stamp);
        return Done(r);
    }

    HRESULT CompareTimeStamp(BSTR, BSTR, BSTR localPath, BSTR serverPath, LONG* same) override
    {
        if (!same) return E_POINTER;
        *same = 0;
        if (!connected_) return Error(kNotConnected, "Not connected.");
        std::string stamp;
        StoreResult r = Stamp(Narrow(BstrView(serverPath)), stamp);
        if (!r.ok()) return Done(r);
        std::ifstream in(Narrow(BstrView(localPath)));
        std::stringstream local;
        local << in.rdbuf();
        *same = in && local.str() == stamp ? 1 : 0;
        return S_OK;
    }

private:
    // A time-stamp file: the server file's modification time and size, one line.
    StoreResult Stamp(const std::string& serverPath, std::string& stamp)
    {
        long long seconds = 0, size = 0;
        long nanos = 0;
        StoreResult r = store_->Stat(serverPath, seconds, nanos, size);
        if (r.ok()) stamp = std::to_string(seconds) + "." + std::to_string(nanos) + " " + std::to_string(size) + "\n";
        return r;
    }

    HRESULT NeedSession()
    {
        if (!connected_) return Error(kNotConnected, "Not connected.");
        if (!session_->hasSession()) return Error(kInsufficientAccess, "Sending files needs a user session.");
        if (!session_->MayChangeApplications())
            return Error(kInsufficientAccess, "Only an administrator may send files to the server.");
        return S_OK;
    }

    static HRESULT Done(const StoreResult& r) { return r.ok() ? S_OK : Error(r.code, r.text); }

    static HRESULT Error(long code, const std::string& text) { return com::ReportError(E_FAIL, code, text, "FileTransfer"); }

    std::optional<DirectorySession> session_;
    std::optional<FileStore> store_;
    bool connected_ = false;
};

}  // namespace

IWXVFileTransfer* CreateFileTransfer() { return new FileTransfer; }

}  // namespace quill::server
