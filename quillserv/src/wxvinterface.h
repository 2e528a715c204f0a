// CWXV: the client of the server's configuration object and file-transfer object. Each
// operation creates its object, connects it with the session values, makes one call and
// releases it; nothing stays connected between calls. 0 on success, 60 on failure.
#pragma once

#include <com/bstr.h>
#include <com/types.h>

#include <string>

namespace quillserv {

inline constexpr int kResultWxvFailed = 60;

class CWXV {
public:
    static CWXV* Instance();
    static void DestroyInstance();
    virtual ~CWXV() = default;

    // Always replaces the context ID; the server address and user UUID only when given.
    int Init(LPCOLESTR contextId, LPCOLESTR serverAddress, LPCOLESTR userUuid);
    int GetLdapSuffix(std::string* suffix);
    int StartVersionManager();
    // The server's switch type, mapped: 1 becomes 2, anything else (a failure too) 1.
    int GetSwitchType(short* value);
    int GetUnusedAppID(int customerId, int* appId);
    int CleanUpDeleted();
    int Ping();
    // Program files between the program folder ("<folder><appName><extension>") and the server.
    int SendFileToServer(const char* keyPath, const char* appName, const char* serverPath, const char* extension);
    int SendFileToClient(const char* keyPath, const char* appName, const char* serverPath, const char* extension);
    // A voice (media type 14) or fax (15) file as record "R<recordId>" of an MMFS file.
    int SendMMFSRecord(const char* localFile, const char* mmfsPath, int mediaType, int recordId);

    // True when the product key names the installation's file-transfer account and its
    // password, which every file transfer needs; else logs which value is missing.
    static bool HasTransferAccount();

    // The thread's error description "code#text", logged under module (or none).
    static void LogComError(const char* module);
    const std::string& GetVersionString();
    std::string ServerAddress() const { return serverAddress_.utf8(); }

private:
    CWXV() = default;
    // The local file and the server path of a transfer; 0, 49 (no program folder) or 60.
    int TransferPaths(const char* op, const char* keyPath, const char* appName, const char* serverPath,
                      const char* extension, std::string* local, std::string* server) const;

    quill::com::Bstr serverAddress_;
    quill::com::Bstr contextId_;
    quill::com::Bstr userUuid_;
    std::string clientId_;
};

// A local file name may only be built from an application name that names one file in the
// program folder: not empty, no folder separator, no "..".
bool IsSafeAppFileName(const char* appName);

}  // namespace quillserv
