// What an ordinary user can do to sessions with the directory itself, bypassing every object:
// the attacks tried on the server, each refused by its access rules. A user adds sessions
// only for himself, only with the attributes a session has, and never changes whose a session
// is, when it expires or whom it may act as.
#include <gtest/gtest.h>

#include <ctime>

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
    static std::string SessionPolicy() { return "cn=sessions,ou=policies," + suffix(); }
    static LdapResult Connect(LdapConnection& c, const std::string& dn, const std::string& password)
    {
        LdapResult r = c.Open("127.0.0.1", server().config().ldapPort, false, {});
        return r.ok() ? c.Bind(dn, password, false) : r;
    }
    // A session entry as the login adds it, with `user` as its user and `extra` attributes (a
    // policy given there replaces the session policy).
    static std::vector<LdapMod> Session(const std::string& sid, const std::string& user, std::vector<LdapMod> extra = {})
    {
        std::vector<LdapMod> attrs = {
            {ModOp::Add, "objectClass", {"QUILLSESSION"}},
            {ModOp::Add, "quillsessionid", {sid}},
            {ModOp::Add, "userPassword", {"planted-secret-" + sid}},
            {ModOp::Add, "quillsessionuser", {user}},
            {ModOp::Add, "quillsessionexpires", {"99999999999"}},
            {ModOp::Add, "quillsessionrestricted", {"0"}},
            {ModOp::Add, "pwdPolicySubentry", {SessionPolicy()}},
        };
        for (auto& m : extra) {
            if (m.attribute == "objectClass") attrs.front().values.push_back(m.values.front());
            else if (m.attribute == "pwdPolicySubentry") attrs.back() = m;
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
        // Tagged values (attribute options) are values of the attribute for whoever reads it.
        {"another user's session naming him in a tagged value", "p00000000000a008",
         Session("p00000000000a008", other.dn, {{ModOp::Add, "quillsessionuser;lang-en", {user_.dn}}})},
        {"his own session naming another user in a tagged value", "p00000000000a009",
         Session("p00000000000a009", user_.dn, {{ModOp::Add, "quillsessionuser;lang-en", {other.dn}}})},
        {"his own session with a second, tagged secret", "p00000000000a00a",
         Session("p00000000000a00a", user_.dn, {{ModOp::Add, "userPassword;lang-en", {"tagged-secret-a00a"}}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attacker_.Add(SessionDn(c.sid), c.attrs, {}).code, kInsufficientAccess) << c.what;
        EXPECT_TRUE(server().Values("(quillsessionid=" + c.sid + ")", "dn").empty()) << c.what;
        LdapConnection planted;
        EXPECT_FALSE(Connect(planted, SessionDn(c.sid), "planted-secret-" + c.sid).ok()) << c.what;
    }
    // Nor one outside the session policy (under the users' policy it would live 90 days).
    auto unbounded = Session("p00000000000a00b", user_.dn, {{ModOp::Add, "authzTo", {"dn:" + user_.dn}}});
    std::erase_if(unbounded, [](const LdapMod& m) { return m.attribute == "pwdPolicySubentry"; });
    EXPECT_EQ(attacker_.Add(SessionDn("p00000000000a00b"), unbounded, {}).code, kInsufficientAccess);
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

// A session lives as long as the directory lets it, whoever holds its context ID: it opens no
// further session, gives its user no password, renews nothing, and the directory ends it at
// the session policy's age limit even when its entry says it never expires.
TEST_F(SessionAccess, ASessionEndsAtTheDirectorysLimitAndBreedsNothing)
{
    // A session of his own that claims never to expire (the helper's expiry), as he may add it.
    const std::string sid = "p00000000000b001", dn = SessionDn(sid), secret = "planted-secret-" + sid;
    ASSERT_TRUE(attacker_.Add(dn, Session(sid, user_.dn, {{ModOp::Add, "authzTo", {"dn:" + user_.dn}}}), {}).ok());
    LdapConnection asSession;
    ASSERT_TRUE(Connect(asSession, dn, secret).ok());
    LdapControls proxied;
    proxied.proxyAuthzDn = user_.dn;

    // Through the session: another session (a fresh life each time), or a password for the
    // user that no policy checks and the old password does not guard.
    const std::string bred = "p00000000000b002";
    EXPECT_EQ(asSession.Add(SessionDn(bred), Session(bred, user_.dn, {{ModOp::Add, "authzTo", {"dn:" + user_.dn}}}), proxied).code,
              kInsufficientAccess);
    EXPECT_TRUE(server().Values("(quillsessionid=" + bred + ")", "dn").empty());
    const std::vector<LdapMod> tagged = {{ModOp::Add, "userPassword;lang-en", {"x"}}};
    EXPECT_EQ(asSession.Modify(user_.dn, tagged, proxied).code, kInsufficientAccess);
    // Nor the user himself, on his own entry.
    EXPECT_EQ(attacker_.Modify(user_.dn, tagged, {}).code, kInsufficientAccess);
    LdapConnection withTagged;
    EXPECT_FALSE(Connect(withTagged, user_.dn, "x").ok());
    // A new secret beside the old one would start the session's age again.
    EXPECT_NE(attacker_.Modify(dn, {{ModOp::Add, "userPassword", {"renewed-secret-b001"}}}, {}).code, 0);

    // Twelve hours and a minute after it was opened, the session no longer binds.
    const std::string opened = server().Values("(quillsessionid=" + sid + ")", "pwdChangedTime").at(0);
    std::time_t then = std::time(nullptr) - 12 * 3600 - 60;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%SZ", std::gmtime(&then));
    ASSERT_TRUE(server().Apply("dn: " + dn + "\ncontrol: 1.3.6.1.4.1.4203.666.5.12 true\nchangetype: modify\n"
                               "replace: pwdChangedTime\npwdChangedTime: " + stamp + "\n"));
    LdapConnection late;
    EXPECT_FALSE(Connect(late, dn, secret).ok()) << "opened " << opened;
    EXPECT_TRUE(attacker_.Delete(dn, {}).ok());
}
