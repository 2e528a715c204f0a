// What an ordinary user can do to sessions with the directory itself, bypassing every object:
// the attacks tried on the server, each refused by its access rules. A user adds sessions
// only for himself, only with the attributes a session has, and never changes whose a session
// is, when it expires or whom it may act as.
#include <gtest/gtest.h>

#include "bean_client.h"
#include "ldap_connection.h"
#include "testserver/test_server.h"

using quill::server::LdapConnection;
using quill::server::LdapControls;
using quill::server::LdapEntry;
using quill::server::LdapMod;
using quill::server::LdapResult;
using quill::server::ModOp;
using quill::testing::BeanClient;
using quill::testing::TestServer;
using quill::testing::TestUser;

namespace {

constexpr int kInsufficientAccess = 50;
constexpr int kProxyDenied = 123;

class SessionAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server().running()) << server().failure();
        // Added once; the other tests of the process may have made it already.
        if (server().Values("(usermailboxnum=2650)", "dn").empty()) server().AddUser("2650", "Plain-user-pw8", false);
        user_ = {"uid=u2650-2," + suffix(), "2650", "2", "Plain-user-pw8"};
        ASSERT_TRUE(Connect(attacker_, user_.dn, user_.password).ok());
    }
    static TestServer& server() { return TestServer::Shared({.pageSize = 3}); }
    static const std::string& suffix() { return server().config().suffix; }
    static std::string SessionDn(const std::string& sid) { return "quillsessionid=" + sid + ",ou=sessions," + suffix(); }
    static LdapResult Connect(LdapConnection& c, const std::string& dn, const std::string& password)
    {
        LdapResult r = c.Open("127.0.0.1", server().config().ldapPort, false, {});
        return r.ok() ? c.Bind(dn, password, false) : r;
    }
    // A session entry as the login adds it, with `user` as its user and `extra` attributes.
    static std::vector<LdapMod> Session(const std::string& sid, const std::string& user, std::vector<LdapMod> extra = {})
    {
        std::vector<LdapMod> attrs = {
            {ModOp::Add, "objectClass", {"QUILLSESSION"}},
            {ModOp::Add, "quillsessionid", {sid}},
            {ModOp::Add, "userPassword", {"planted-secret-" + sid}},
            {ModOp::Add, "quillsessionuser", {user}},
            {ModOp::Add, "quillsessionexpires", {"99999999999"}},
            {ModOp::Add, "quillsessionrestricted", {"0"}},
        };
        for (auto& m : extra) {
            if (m.attribute == "objectClass") attrs.front().values.push_back(m.values.front());
            else attrs.push_back(m);
        }
        return attrs;
    }
    TestUser user_;
    LdapConnection attacker_;
};

}  // namespace

// The attack of the report: a session of his own that may act as the administrator, and its
// variants. None is added, so none can be bound to.
TEST_F(SessionAccess, AUserAddsNoSessionThatActsAsAnotherOrNamesAnother)
{
    const std::string admin = server().admin().dn;
    auto other = server().AddUser("2651", "Other-user-pw8", true);
    struct Case {
        const char* what;
        std::string sid;
        std::vector<LdapMod> attrs;
    } cases[] = {
        {"his own session acting as the administrator", "p00000000000a001",
         Session("p00000000000a001", user_.dn, {{ModOp::Add, "authzTo", {"dn:" + admin}}})},
        {"his own session acting as himself and the administrator", "p00000000000a002",
         Session("p00000000000a002", user_.dn, {{ModOp::Add, "authzTo", {"dn:" + user_.dn, "dn:" + admin}}})},
        {"the administrator's session acting as him", "p00000000000a003",
         Session("p00000000000a003", admin, {{ModOp::Add, "authzTo", {"dn:" + admin}}})},
        {"a never-expiring session of another user", "p00000000000a004", Session("p00000000000a004", other.dn)},
        {"his own session that is an administrator itself", "p00000000000a005",
         Session("p00000000000a005", user_.dn,
                 {{ModOp::Add, "objectClass", {"extensibleObject"}}, {ModOp::Add, "isadministrator", {"1"}}})},
        {"his own session under a password policy of his choice", "p00000000000a006",
         Session("p00000000000a006", user_.dn, {{ModOp::Add, "pwdPolicySubentry", {"cn=services,ou=policies," + suffix()}}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attacker_.Add(SessionDn(c.sid), c.attrs, {}).code, kInsufficientAccess) << c.what;
        EXPECT_TRUE(server().Values("(quillsessionid=" + c.sid + ")", "dn").empty()) << c.what;
        LdapConnection planted;
        EXPECT_FALSE(Connect(planted, SessionDn(c.sid), "planted-secret-" + c.sid).ok()) << c.what;
    }
    // The same session naming himself only is his to add, and to delete.
    const std::string own = SessionDn("p00000000000a007");
    EXPECT_TRUE(attacker_.Add(own, Session("p00000000000a007", user_.dn, {{ModOp::Add, "authzTo", {"dn:" + user_.dn}}}), {}).ok());
    EXPECT_TRUE(attacker_.Delete(own, {}).ok());
}

// Once a session exists its user changes neither whose it is, nor when it expires, nor whom it
// may act as; and it acts as nobody else.
TEST_F(SessionAccess, ASessionsUserChangesNothingThatDecidesWhoItIs)
{
    const std::string admin = server().admin().dn;
    BeanClient bean;
    ASSERT_EQ(bean.Login(user_.mailbox, user_.location, user_.password), S_OK);
    const std::string context = bean.Context();
    const std::string sid = context.substr(0, context.find('.')), secret = context.substr(context.find('.') + 1);
    const std::string dn = SessionDn(sid);
    const auto before = server().Values("(quillsessionid=" + sid + ")", "quillsessionexpires");
    struct Case {
        const char* what;
        std::vector<LdapMod> mods;
    } cases[] = {
        {"another user", {{ModOp::Replace, "quillsessionuser", {admin}}}},
        {"a later expiry", {{ModOp::Replace, "quillsessionexpires", {"99999999999"}}}},
        {"no expiry", {{ModOp::Delete, "quillsessionexpires", {}}}},
        {"acting as the administrator", {{ModOp::Add, "authzTo", {"dn:" + admin}}}},
        {"an administrator itself", {{ModOp::Add, "objectClass", {"extensibleObject"}}, {ModOp::Add, "isadministrator", {"1"}}}},
        {"unrestricted", {{ModOp::Replace, "quillsessionrestricted", {"0"}}}},
    };
    LdapConnection asSession;
    ASSERT_TRUE(Connect(asSession, dn, secret).ok());
    LdapControls proxied;
    proxied.proxyAuthzDn = user_.dn;
    for (const auto& c : cases) {
        // Bound as himself, and through the session itself.
        EXPECT_EQ(attacker_.Modify(dn, c.mods, {}).code, kInsufficientAccess) << c.what;
        EXPECT_NE(asSession.Modify(dn, c.mods, proxied).code, 0) << c.what;
    }
    EXPECT_EQ(server().Values("(quillsessionid=" + sid + ")", "quillsessionuser"), std::vector<std::string>{user_.dn});
    EXPECT_EQ(server().Values("(quillsessionid=" + sid + ")", "quillsessionexpires"), before);
    EXPECT_TRUE(server().Values("(&(quillsessionid=" + sid + ")(objectClass=extensibleObject))", "dn").empty());

    // The session acts as its user, and as nobody else.
    std::vector<LdapEntry> found;
    EXPECT_TRUE(asSession.Search(user_.dn, 0, "(objectClass=*)", {"isadministrator"}, 1, proxied, found).ok());
    LdapControls asAdmin;
    asAdmin.proxyAuthzDn = admin;
    EXPECT_EQ(asSession.Search(admin, 0, "(objectClass=*)", {"isadministrator"}, 1, asAdmin, found).code, kProxyDenied);
    EXPECT_EQ(asSession.Modify(user_.dn, {{ModOp::Replace, "isadministrator", {"1"}}}, asAdmin).code, kProxyDenied);
    EXPECT_EQ(server().Values("(uid=u2650-2)", "isadministrator"), std::vector<std::string>{"0"});
}
