// What the library's benchmarks against the process's slapd share: a program folder of their
// own under $TMPDIR (removed when they end), the library started as the server's
// administrator, and the designer's open, complete save and close of one application.
#pragma once

#include "ldapinterface.h"
#include "new_app.h"
#include "progfolder.h"
#include "vzapp.h"
#include "wxvinterface.h"

#include <bean_client.h>
#include <quillserv.h>
#include <testserver/test_server.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillserv::test {

class BenchFolder {
public:
    BenchFolder() {
        const auto& server = quill::testing::TestServer::Shared();
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qsbenchXXXXXX";
        if (mkdtemp(pattern.data())) dir_ = pattern;
        std::ofstream(dir_ / "registry.conf") << "[HKEY_LOCAL_MACHINE\\" << kProductKey << "]\nProgDir=" << dir_.string()
                                              << "/\nFileTransferAccount=" << server.config().fileTransferAccount
                                              << "\nFileTransferPassword=" << server.config().fileTransferPassword
                                              << "\n";
        setenv("QUILL_CONFIG", (dir_ / "registry.conf").c_str(), 1);
        PutProgramTemplate(server.config().storeRoot);
    }
    ~BenchFolder() {
        CLDAP::DestroyInstance();
        CWXV::DestroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// The directory and configuration clients on a session of the server's administrator.
inline void StartLibraryAsAdministrator() {
    const auto& server = quill::testing::TestServer::Shared();
    quill::testing::BeanClient bean;
    bean.Login(server.admin().mailbox, server.admin().location, server.admin().password);
    std::u16string context = quill::com::Widen(bean.Context());
    std::u16string mailbox = quill::com::Widen(server.admin().mailbox);
    std::u16string location = quill::com::Widen(server.admin().location);
    CLDAP::Instance()->Init(context.c_str(), u"127.0.0.1", mailbox.c_str(), location.c_str(), u"5.1", u"127.0.0.1");
    CWXV::Instance()->Init(CLDAP::Instance()->GetContextId().c_str(), u"127.0.0.1", u"bench-uuid");
    Session().userId = server.admin().mailbox;
}

// One open, a complete save of a changed profile, and the close, as the designer makes them.
inline int OpenSaveClose(int appId, const std::string& name) {
    const VZFileRequest request = AppRequest(appId, name);
    VZFileInfo info{};
    int rc = VZFileOpen(&request, &info);
    if (rc == 0) {
        VZQuillmakerApp* app = FindOpenApp(1, appId);
        app->workingProfile.appMediaType ^= 1;
        rc = VZFileSave(1, appId, 1, 11, &info);
        if (int closed = VZFileClose(1, appId); rc == 0) rc = closed;
    }
    return rc;
}

}  // namespace quillserv::test
