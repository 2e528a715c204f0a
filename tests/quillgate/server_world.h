// The login library against the process's private slapd: users with the password policies a
// case needs, and logins through the relogin export with scripted dialogs.
#pragma once

#include "gate_fixture.h"

#include <bean_client.h>
#include <quillgate.h>
#include <testserver/test_server.h>

#include <cstring>
#include <optional>

namespace quillgate::test {

struct ReloginResult {
    int rc = -1;
    std::string contextId;
    std::string encodedPassword;
};

class ServerWorld : public GateWorld {
protected:
    void SetUp() override {
        GateWorld::SetUp();
        ASSERT_TRUE(server().running()) << server().failure();
        checkpoint_.emplace(server());
        SetValue("FileTransferAccount", server().config().fileTransferAccount);
        SetValue("FileTransferPassword", server().config().fileTransferPassword);
    }
    void TearDown() override {
        checkpoint_.reset();
        GateWorld::TearDown();
    }

    static quill::testing::TestServer& server() { return quill::testing::TestServer::Shared(); }
    std::string Suffix() const { return server().config().suffix; }

    // A password policy of the server, named `name`, with the lines given.
    void AddPolicy(const std::string& name, const std::string& lines) {
        ASSERT_TRUE(server().Apply("dn: cn=" + name + ",ou=policies," + Suffix() +
                                   "\nobjectClass: device\nobjectClass: pwdPolicy\ncn: " + name +
                                   "\npwdAttribute: userPassword\n" + lines))
            << server().failure();
    }
    std::string PolicyLine(const std::string& name) const {
        return "pwdPolicySubentry: cn=" + name + ",ou=policies," + Suffix() + "\n";
    }

    // VZQuillmakerRelogin with the password typed into its dialog; `thenScripts` queues the
    // scripts of the dialogs the login shows (a certificate question, a password change).
    // The system's SSL port is the server's TLS port unless given.
    ReloginResult Relogin(const std::string& user, const std::string& password, int sslLevel = 0,
                          const std::string& system = "test-system", const std::string& location = "2",
                          int sslPort = 0, const std::function<void()>& thenScripts = {}) {
        ScriptRelogin(password);
        if (thenScripts) thenScripts();
        ReloginResult r;
        char context[64], encoded[64];
        std::memset(context, 'c', sizeof context);
        std::memset(encoded, 'e', sizeof encoded);
        r.rc = VZQuillmakerRelogin(user.c_str(), "1", system.c_str(), "127.0.0.1", location.c_str(), sslLevel,
                                   sslPort ? sslPort : server().config().ldapsPort, context, encoded);
        if (r.rc == 0) {
            r.contextId.assign(context, strnlen(context, sizeof context));
            r.encodedPassword.assign(encoded, strnlen(encoded, sizeof encoded));
        } else {
            // A failed relogin leaves the caller's buffers as they were.
            EXPECT_EQ(std::string(context, sizeof context), std::string(64, 'c'));
            EXPECT_EQ(std::string(encoded, sizeof encoded), std::string(64, 'e'));
        }
        return r;
    }

    // True when the context ID opens a session that may read the directory.
    static bool Works(const std::string& contextId) {
        quill::testing::BeanClient bean;
        return SUCCEEDED(bean.Search("(objectclass=SERVERINFO)", "switchtype", contextId)) && bean.Rows().size() == 1;
    }

    // The secrets a run handled must appear in no log.
    void ExpectNoSecretIn(const std::string& text, const std::vector<std::string>& secrets) {
        for (const auto& s : secrets) {
            if (!s.empty()) {
                EXPECT_EQ(text.find(s), std::string::npos) << "a secret is in the log";
            }
        }
    }

    // Each test finds the server's entries and store as the first test did.
    std::optional<quill::testing::TestServer::Checkpoint> checkpoint_;
};

}  // namespace quillgate::test
