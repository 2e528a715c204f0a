/*
 * Talks to the server through two kinds of COM object, one for configuration and one for file
 * transfer. The CWXV singleton holds the session values that Init stores, while each server
 * operation creates its own object, connects it, makes its call and releases it, so no connection
 * is kept between operations. Configuration calls share WithConfigObject and transfers share
 * ConnectTransfer; the two that move application files first get their paths from TransferPaths.
 * Failures are logged and come back as a nonzero result.
 */
#include "wxvinterface.h"

#include "ldapinterface.h"
#include "progfolder.h"
#include "registry.h"
#include "serverobjects.h"
#include "vzlog.h"

#include <com/bstr.h>
#include <com/classes.h>
#include <com/errorinfo.h>
#include <com/unknown.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace quillserv {

using quill::com::Bstr;
using quill::com::ComPtr;

namespace {

CWXV* g_instance = nullptr;




// Where the installation keeps the file-transfer account (shared with the login library's
// certificate fetch); nothing is built in.
constexpr char kTransferAccountValue[] = "FileTransferAccount";
constexpr char kTransferPasswordValue[] = "FileTransferPassword";

// HRESULT is signed while %x expects an unsigned argument; the cast keeps the bits, so a failure
// prints as 80004005, for instance.
unsigned Hex(HRESULT hr) { return static_cast<unsigned>(hr); }

// Turns each pair of backslashes into one, reading from the left and skipping the second of a
// pair. Four in a row become two, three also become two, and a single one stays.
std::string SingleBackslashes(std::string path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') ++i;
    }
    return out;
}

}  // namespace

// The name is appended to the program folder, so separators and two adjacent dots, which could
// lead to another folder, are refused. The dots are looked for anywhere in the name: a..b is
// refused, a.b passes.
bool IsSafeAppFileName(const char* appName) {
    if (!appName || !*appName) return false;
    std::string_view name = appName;
    return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

CWXV* CWXV::Instance() {
    if (!g_instance) g_instance = new CWXV();
    return g_instance;
}

// Drops the stored session values with the object. The pointer is cleared so that a later Instance
// call builds a new one, which needs Init again.
void CWXV::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// Formatted on first use and kept in clientId_; every Connect receives this text as its client id.
// The reference points into the singleton and ends with it.
const std::string& CWXV::GetVersionString() {
    if (clientId_.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", 32);
        clientId_ = text;
    }
    return clientId_;
}

// Checks that both values exist and are not empty, without trying them on the server. The text
// read is wiped on both ways out of the loop body, and the log names the missing value, not its
// content.
bool CWXV::HasTransferAccount() {
    for (const char* name : {kTransferAccountValue, kTransferPasswordValue}) {
        std::string value;
        if (!ReadMachineValue(kProductKey, name, &value, 260) || value.empty()) {
            LogMessage(kLogError, "CWXV: the product key %s has no value %s; no file can be transferred.\n",
                       kProductKey, name);
            quill::com::WipeText(value);
            return false;
        }
        quill::com::WipeText(value);
    }
    return true;
}

// contextId_ is replaced on each call, while a null address or user id leaves the earlier one in
// place. Exceptions are turned into a result code; fields assigned before the throw keep their new
// values.
int CWXV::Init(LPCOLESTR contextId, LPCOLESTR serverAddress, LPCOLESTR userUuid) {
    try {
        contextId_ = Bstr(quill::com::View(contextId));
        if (serverAddress) serverAddress_ = Bstr(quill::com::View(serverAddress));
        if (userUuid) userUuid_ = Bstr(quill::com::View(userUuid));
        return 0;
    } catch (...) {
        LogMessage(kLogError, "CWXV::Init Unhandled exception.\n");
        return kResultWxvFailed;
    }
}

// Call this straight after the failing call: GetErrorInfo hands over the thread's error object and
// clears it, so another COM call in between may replace it and a second call here finds nothing.
void CWXV::LogComError(const char* module) {
    ComPtr<IErrorInfo> info;
    // Having no error object is reported as S_FALSE, a success code, hence the comparison with
    // S_OK instead of FAILED.
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return;
    Bstr description;
    if (FAILED(info->GetDescription(description.put())) || description.empty()) return;
    std::string text = description.utf8();
    // The first # separates code from text: 12#Disk#1 gives code 12 and text Disk#1. Without a #
    // the whole description is logged as the code.
    std::size_t hash = text.find('#');
    std::string code = hash == std::string::npos ? text : text.substr(0, hash);
    std::string rest = hash == std::string::npos ? "" : text.substr(hash + 1);
    if (module)
        LogMessage(kLogError, "Module: %s Code: %s, Text:%s\n", module, code.c_str(), rest.c_str());
    else
        LogMessage(kLogError, "WXV COM Error: Code: %s, Text:%s\n", code.c_str(), rest.c_str());
}

namespace {

// Steps shared by every operation on the configuration object: create, connect, call, release.
int WithConfigObject(const char* op, const Bstr& contextId, const std::string& clientId, const Bstr& server,
                     const std::function<HRESULT(IWXVConfigWizard*)>& call, bool quietConnect = false) {
    // ComPtr releases the object on every return, so call must not keep the plain pointer it is
    // given.
    ComPtr<IWXVConfigWizard> wizard;
    HRESULT hr = quill::com::CreateByProgId(kConfigWizardProgId, wizard.put());
    if (FAILED(hr)) {
        LogMessage(kLogError, "%s - config wiz client could not be instantiated, hr=%x\n", op, Hex(hr));
        return kResultWxvFailed;
    }
    hr = wizard->Connect(contextId, Bstr(clientId), server);
    if (FAILED(hr)) {
        // The quiet form, used by Ping, leaves the error object unread and logs one fixed line.
        if (quietConnect) {
            LogMessage(kLogError, "CWXV::Ping Couldn't connect to Tessavone Server\n");
        } else {
            CWXV::LogComError(op);
            LogMessage(kLogError, "%s - config wiz client failed to connect to %s, hr=%x\n", op,
                       server.utf8().c_str(), Hex(hr));
        }
        return kResultWxvFailed;
    }
    // With no call given, a successful connection is itself the result, 0.
    return call ? call(wizard.get()) : 0;
}

}  // namespace

int CWXV::CleanUpDeleted() {
    return WithConfigObject("CWXV::CleanUpDeleted", contextId_, GetVersionString(), serverAddress_,
                            [&](IWXVConfigWizard* w) {
                                if (SUCCEEDED(w->CleanUpDeleted(contextId_, userUuid_, 0))) return 0;
                                LogComError("CWXV::CleanUpDeleted");
                                return kResultWxvFailed;
                            });
}

int CWXV::StartVersionManager() {
    return WithConfigObject("CWXV::StartVersionManager", contextId_, GetVersionString(), serverAddress_,
                            [&](IWXVConfigWizard* w) {
                                if (SUCCEEDED(w->StartVersionManager(contextId_, userUuid_, 0, 0))) return 0;
                                LogComError("CWXV::StartVersionManager");
                                return kResultWxvFailed;
                            });
}

// Once the arguments are accepted, *appId is -1 until the server supplies an id, so a failed
// connection or call leaves -1. Rejected arguments leave it untouched.
int CWXV::GetUnusedAppID(int customerId, int* appId) {
    if (customerId < 0 || !appId) return kResultWxvFailed;
    *appId = -1;
    return WithConfigObject("CWXV::GetUnusedAppID", contextId_, GetVersionString(), serverAddress_,
                            [&](IWXVConfigWizard* w) {
                                LONG id = -1;
                                if (FAILED(w->GetUnusedAppID(contextId_, userUuid_, customerId, &id))) {
                                    LogComError("CWXV::GetUnusedAppID");
                                    return kResultWxvFailed;
                                }
                                *appId = id;
                                return 0;
                            });
}

int CWXV::GetLdapSuffix(std::string* suffix) {
    try {
        // Without a stored address, the directory client's one is taken and kept, so later
        // operations connect to it as well.
        if (serverAddress_.empty()) serverAddress_ = Bstr(CLDAP::Instance()->GetServerAddress());
        return WithConfigObject("CWXV::GetLdapSuffix", Bstr(""), GetVersionString(), serverAddress_,
                                [&](IWXVConfigWizard* w) {
                                    Bstr text;
                                    if (FAILED(w->GetLdapSuffix(text.put()))) {
                                        LogComError("CWXV::GetLdapSuffix");
                                        return kResultWxvFailed;
                                    }
                                    *suffix = text.utf8();
                                    return 0;
                                });
    } catch (...) {
        LogMessage(kLogError, "CWXV::GetLdapSuffix - threw exception\n");
        return kResultWxvFailed;
    }
}

// The server's value is translated before it is returned: 1 becomes 2 and other values become 1.
// Use *value only when the result is 0.
int CWXV::GetSwitchType(short* value) {
    int rc = WithConfigObject("CWXV::GetSwitchType", contextId_, GetVersionString(), serverAddress_,
                              [&](IWXVConfigWizard* w) {
                                  // Local to the lambda, so the keycode object is released before
                                  // the wizard it came from. A success without an object is
                                  // treated as a failure.
                                  ComPtr<IWXVKeycode> keycode;
                                  if (FAILED(w->GetKeycode(contextId_, userUuid_, keycode.put())) || !keycode) {
                                      LogComError("CWXV::GetSwitchType->GetKeycode");
                                      return kResultWxvFailed;
                                  }
                                  SHORT type = 0;
                                  if (FAILED(keycode->SwitchType(&type))) {
                                      LogComError("CWXV::GetSwitchType->SwitchType");
                                      return kResultWxvFailed;
                                  }
                                  *value = type;
                                  return 0;
                              });
    *value = *value == 1 ? 2 : 1;
    return rc;
}

// The question is whether the server answers, not whether the session still holds: connecting
// with the session would make an expired session look like a dead server, and the directory
// client would then never offer the relogin that renews it.
int CWXV::Ping() {
    return WithConfigObject("CWXV::Ping", Bstr(""), GetVersionString(), serverAddress_, nullptr, true);
}

namespace {

// Connects a file-transfer object with the session values and the installation's file-transfer
// account.
int ConnectTransfer(const char* op, IWXVFileTransfer* transfer, const Bstr& contextId, const std::string& clientId,
                    const Bstr& server) {
    std::string account, password;
    ReadMachineValue(kProductKey, kTransferAccountValue, &account, 260);
    ReadMachineValue(kProductKey, kTransferPasswordValue, &password, 260);
    HRESULT hr = transfer->Connect(contextId, Bstr(clientId), Bstr(account), Bstr(password), server);
    if (FAILED(hr)) {
        CWXV::LogComError(op);
        LogMessage(kLogError, "%s - file transfer client failed to connect to %s, hr=%x\n", op,
                   server.utf8().c_str(), Hex(hr));
        return kResultWxvFailed;
    }
    return 0;
}

}  // namespace

// Callers must reject null names and server paths first. The local path is plain concatenation, so
// the folder must end with its separator: /opt/q/ with menu and .app gives /opt/q/menu.app. A null
// extension adds nothing. A ReadProgramFolder failure is returned with its own code, so the result
// may differ from kResultWxvFailed.
int CWXV::TransferPaths(const char* op, const char* keyPath, const char* appName, const char* serverPath,
                        const char* extension, std::string* local, std::string* server) const {
    if (!IsSafeAppFileName(appName)) {
        LogMessage(kLogError, "%s, refused the application name %s\n", op, appName);
        return kResultWxvFailed;
    }
    std::string folder;
    if (int rc = ReadProgramFolder(keyPath, &folder)) return rc;
    *local = folder + appName + (extension ? extension : "");
    *server = SingleBackslashes(serverPath);
    if (serverAddress_.empty()) {
        LogMessage(kLogError, "%s, Server name is NULL!\n", op);
        return kResultWxvFailed;
    }
    return 0;
}

int CWXV::SendFileToServer(const char* keyPath, const char* appName, const char* serverPath, const char* extension) {
    LogMessage(kLogTrace, "CWXV::SendFileToServer, App: %s\n", appName ? appName : "");
    if (!appName || !serverPath) return kResultWxvFailed;
    std::string local, server;
    if (int rc = TransferPaths("CWXV::SendFileToServer", keyPath, appName, serverPath, extension, &local, &server))
        return rc;
    ComPtr<IWXVFileTransfer> transfer;
    if (HRESULT hr = quill::com::CreateByProgId(kFileTransferProgId, transfer.put()); FAILED(hr)) {
        LogMessage(kLogError, "CWXV::SendFileToServer, Failed to created file transfer object hr = 0x%x\n", Hex(hr));
        return kResultWxvFailed;
    }
    if (ConnectTransfer("CWXV::SendFileToServer", transfer.get(), contextId_, GetVersionString(), serverAddress_))
        return kResultWxvFailed;
    // The local file is the source here and comes first; ReceiveFile takes the server path first.
    if (FAILED(transfer->SendFile(contextId_, userUuid_, Bstr(local), Bstr(server)))) {
        LogComError("CWXV::SendFileToServer");
        return kResultWxvFailed;
    }
    LogMessage(kLogDetail, "CWXV::SendFileToServer, \n\t>> Sent: %s \n\t>> To: %s\n", local.c_str(), server.c_str());
    return 0;
}

int CWXV::SendFileToClient(const char* keyPath, const char* appName, const char* serverPath, const char* extension) {
    LogMessage(kLogTrace, "CWXV::SendFileToClient, AppName %s\n", appName ? appName : "");
    if (!serverPath || !appName) {
        LogMessage(kLogError, "CWXV::SendFileToClient, sourceServerName %s, ClientAppName %s\n",
                   serverPath ? serverPath : "(null)", appName ? appName : "(null)");
        return kResultWxvFailed;
    }
    std::string local, server;
    if (int rc = TransferPaths("CWXV::SendFileToClient", keyPath, appName, serverPath, extension, &local, &server))
        return rc;
    // The old copy goes first, so a failed receive never leaves a stale program file behind; the
    // new one arrives under a temporary name and takes its place whole.
    std::remove(local.c_str());
    // The old copy is gone by now, so each failure from here on leaves no file under the local
    // name.
    ComPtr<IWXVFileTransfer> transfer;
    if (HRESULT hr = quill::com::CreateByProgId(kFileTransferProgId, transfer.put()); FAILED(hr)) {
        LogMessage(kLogError, "CWXV::SendFileToClient, failed to created file transfer object, hr=%x\n", Hex(hr));
        return kResultWxvFailed;
    }
    if (ConnectTransfer("CWXV::SendFileToClient", transfer.get(), contextId_, GetVersionString(), serverAddress_))
        return kResultWxvFailed;
    // The temporary name lies in the same folder, so the rename stays within one file system and
    // replaces the target in one step. For process 4711, menu.app arrives as menu.app.part4711.
    std::string partial = local + ".part" + std::to_string(::getpid());
    // Clears what an earlier process with the same id may have left.
    std::remove(partial.c_str());
    if (FAILED(transfer->ReceiveFile(contextId_, userUuid_, Bstr(server), Bstr(partial)))) {
        std::remove(partial.c_str());
        LogComError("CWXV::SendFileToClient");
        return kResultWxvFailed;
    }
    if (std::rename(partial.c_str(), local.c_str()) != 0) {
        std::remove(partial.c_str());
        LogMessage(kLogError, "CWXV::SendFileToClient, could not move the received file to %s\n", local.c_str());
        return kResultWxvFailed;
    }
    LogMessage(kLogDetail, "CWXV::SendFileToClient, \n\t>> Received: %s \n\t>> At: %s\n", server.c_str(),
               local.c_str());
    return 0;
}

// Both paths are passed on as given, so localFile must already be complete: no program folder is
// put before it and doubled backslashes in mmfsPath are not reduced.
int CWXV::SendMMFSRecord(const char* localFile, const char* mmfsPath, int mediaType, int recordId) {
    if (!localFile || !mmfsPath) {
        LogMessage(kLogError, "CWXV::SendMMFSRecord, invalid source or destination path");
        return kResultWxvFailed;
    }
    ComPtr<IWXVFileTransfer> transfer;
    if (HRESULT hr = quill::com::CreateByProgId(kFileTransferProgId, transfer.put()); FAILED(hr)) {
        LogMessage(kLogError, "CWXV::SendMMFSRecord, Failed to transfer MMFS file hr = 0x%x\n", Hex(hr));
        return kResultWxvFailed;
    }
    if (ConnectTransfer("CWXV::SendMMFSRecord", transfer.get(), contextId_, GetVersionString(), serverAddress_))
        return kResultWxvFailed;
    // Media type 15 is sent as 2 and other types as 1, so 14 becomes 1.
    LONG type = mediaType == 15 ? 2 : 1;
    if (FAILED(transfer->SendMMFSRecord(contextId_, userUuid_, Bstr(localFile), Bstr(mmfsPath), recordId, type, 2))) {
        LogComError("CWXV::SendMMFSRecord");
        return kResultWxvFailed;
    }
    LogMessage(kLogDetail, "CWXV::SendMMFSRecord, \n\t>> Sent: %s \n\t>> To: %s\\R%d.\n", localFile, mmfsPath,
               recordId);
    return 0;
}

}  // namespace quillserv
