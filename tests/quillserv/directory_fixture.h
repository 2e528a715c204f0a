// The directory client logged in to the process's private slapd (quill_testserver), with a
// program folder and log of its own, and helpers to seed entries and end sessions as the
// directory's manager.
#pragma once

#include "programfolder.h"
#include "vzappprofile.h"

#include <bean_client.h>
#include <testserver/test_server.h>

#include <com/bstr.h>

#include <sstream>
#include <string>

namespace quillserv::test {

// The shared server with what these tests ask of it.
class Directory {
public:
    explicit Directory(int pageSize) : server_(quill::testing::TestServer::Shared({.pageSize = pageSize})) {}

    bool Running() const { return server_.running(); }
    std::string Failure() const { return server_.failure(); }
    void Stop() { server_.Stop(); }
    void Start() { server_.Start(); }
    std::string Suffix() const { return server_.config().suffix; }
    const quill::testing::TestUser& Admin() const { return server_.admin(); }
    const quill::server::ServerConfig& Config() const { return server_.config(); }

    // Adds entries as the manager; "@SUFFIX@" stands for the suffix.
    void AddLdif(std::string ldif) {
        for (std::size_t at = 0; (at = ldif.find("@SUFFIX@", at)) != std::string::npos;)
            ldif.replace(at, 8, Suffix());
        std::string output;
        EXPECT_TRUE(server_.Apply(ldif, &output)) << output;
    }

    // A fresh session of the administrator (or of another user), as the login library opens it.
    std::string Login() { return Login(Admin()); }
    std::string Login(const quill::testing::TestUser& user) {
        quill::testing::BeanClient bean;
        EXPECT_GE(bean.Login(user.mailbox, user.location, user.password), 0);
        return bean.Context();
    }
    quill::testing::TestUser AddUser(const std::string& mailbox, const std::string& password, bool administrator) {
        return server_.AddUser(mailbox, password, administrator);
    }
    std::string StoreRoot() const { return server_.config().storeRoot; }
    // One key of the server's configuration changed until the guard goes.
    [[nodiscard]] quill::testing::ConfigChange ChangeConfig(const std::string& key, const std::string& value) {
        return server_.ChangeConfig(key, value);
    }
    // The values of `attribute` in the entries that `filter` finds, as the manager sees them.
    std::vector<std::string> Values(const std::string& filter, const std::string& attribute) {
        return server_.Values(filter, attribute);
    }

    // Ends a session on the server, as its expiry would, by removing its entry.
    void EndSession(const std::string& contextId) {
        auto dns = server_.Values("(quillsessionid=" + contextId.substr(0, contextId.find('.')) + ")", "dn");
        ASSERT_EQ(dns.size(), 1u);
        std::string output;
        EXPECT_TRUE(server_.Apply("dn: " + dns[0] + "\nchangetype: delete\n", &output)) << output;
    }

private:
    quill::testing::TestServer& server_;
};

// One APPPROFILE entry in LDIF.
inline std::string Profile(int appId, int version, const std::string& name, int customer = 1, int visible = 1,
                           int importable = 0, const std::string& lockingPc = "", const std::string& lockingUser = "") {
    std::ostringstream o;
    o << "dn: appprofid=" << appId << "+customerid=" << customer << "+appvernum=" << version << ",@SUFFIX@\n"
      << "objectClass: APPPROFILE\nappprofid: " << appId << "\ncustomerid: " << customer << "\nappvernum: " << version
      << "\nappmediatype: 1\nimportable: " << importable << "\ncompiledok: 1\nappdescr: Description of " << name
      << "\nappname: " << name
      << "\nspokennamerecorded: 0\nverffaxnummodifiable: 0\nupdatepsswdneeded: 0\nupdatepsswd: 0102030405060708"
         "\nmntadnthrudial: 0\ncomfprmtmodifiable: 0\nvolumeid: 1\nvisible: "
      << visible << "\nlockingdatetime: 1000000000\napppreviousvernum: 65535\nmodnum: 4\n";
    if (!lockingPc.empty()) o << "lockingpc: " << lockingPc << "\n";
    if (!lockingUser.empty()) o << "lockinguser: " << lockingUser << "\n";
    return o.str() + "\n";
}

class DirectoryTest : public ProgramFolderTest {
protected:
    explicit DirectoryTest(int pageSize = 500) : server_(pageSize) {}

    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.Failure();
        ProgramFolderTest::SetUp();
        SetMachineValue("FileTransferAccount", server_.Config().fileTransferAccount.c_str());
        SetMachineValue("FileTransferPassword", server_.Config().fileTransferPassword.c_str());
        context_ = server_.Login();
        ASSERT_FALSE(context_.empty());
        CLDAP* ldap = CLDAP::Instance();
        std::u16string mailbox = quill::com::Widen(server_.Admin().mailbox);
        std::u16string location = quill::com::Widen(server_.Admin().location);
        std::u16string context = quill::com::Widen(context_);
        ASSERT_GE(ldap->Init(context.c_str(), u"127.0.0.1", mailbox.c_str(), location.c_str(), u"5.1", u"127.0.0.1"), 0)
            << Log();
        ASSERT_TRUE(ldap->HasContext());
        ASSERT_EQ(ldap->GetLdapSuffix(), server_.Suffix());
        ASSERT_EQ(CWXV::Instance()->Init(ldap->GetContextId().c_str(), u"127.0.0.1", u"admin-uuid"), 0);
    }

    Directory server_;
    std::string context_;
};

}  // namespace quillserv::test
