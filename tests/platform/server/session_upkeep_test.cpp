// The sessions a login ends and the ones the clean-up removes, against the real slapd: a
// running designer keeps its session whatever its user's killed designers left behind, and
// neither a login nor a clean-up does more than a bounded amount of work.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "bean_client.h"
#include "session_upkeep.h"
#include "testserver/test_server.h"

using quill::testing::BeanClient;
using quill::testing::TestServer;
using quill::testing::TestUser;

namespace {

class SessionUpkeep : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server().running()) << server().failure(); }
    static TestServer& server() { return TestServer::Shared({.pageSize = 3}); }
    static const std::string& suffix() { return server().config().suffix; }
    static std::size_t SessionsOf(const TestUser& user)
    {
        return server().Values("(quillsessionuser=" + user.dn + ")", "dn").size();
    }
    static std::size_t RunOut()
    {
        return server().Values("(&(objectClass=QUILLSESSION)(quillsessionexpires<=" + std::to_string(std::time(nullptr)) + "))",
                               "dn")
            .size();
    }
    // A designer: logged in, and connected as its session for as long as it lives.
    static std::unique_ptr<BeanClient> Designer(const TestUser& user)
    {
        auto d = std::make_unique<BeanClient>();
        EXPECT_EQ(d->Login(user.mailbox, user.location, user.password), S_OK);
        EXPECT_TRUE(Works(*d));
        return d;
    }
    static bool Works(BeanClient& designer)
    {
        return designer.Search("(objectclass=SERVERINFO)", "switchtype", designer.Context()) == S_OK;
    }
    // `count` sessions of `user` that ran out `ago` seconds ago, as killed designers leave them.
    static void Leave(const TestUser& user, int first, int count, long long ago)
    {
        std::string ldif;
        for (int i = first; i < first + count; ++i) {
            char sid[17];
            std::snprintf(sid, sizeof sid, "p%015x", i);
            ldif += "dn: quillsessionid=" + std::string(sid) + ",ou=sessions," + suffix() +
                    "\nobjectClass: QUILLSESSION\nquillsessionid: " + sid + "\nuserPassword: left-behind\nquillsessionuser: " +
                    user.dn + "\nquillsessionexpires: " + std::to_string(std::time(nullptr) - ago) + "\n\n";
        }
        ASSERT_TRUE(server().Apply(ldif));
    }
    static void CleanUp(const std::string& context)
    {
        quill::com::ComPtr<IWXVConfigWizard> wizard;
        ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
        ASSERT_EQ(wizard->Connect(quill::com::Bstr(context), quill::com::Bstr("32"), quill::com::Bstr("127.0.0.1")), S_OK);
        ASSERT_EQ(wizard->CleanUpDeleted(quill::com::Bstr(context), quill::com::Bstr(""), 0), S_OK);
    }
};

}  // namespace

// The report's case: a designer runs while its user's later designers are killed one after
// the other. However many logins follow, the running one keeps its session (it would have
// been the first to go, having the earliest expiry); the killed ones' sessions go instead.
TEST_F(SessionUpkeep, ALoginNeverEndsASessionInUse)
{
    auto bounded = server().ChangeConfig("max_sessions", "6");
    auto user = server().AddUser("2660", "Live-designer-pw8", true);
    auto running = Designer(user);
    for (int i = 0; i < 12; ++i) {
        Designer(user);  // killed: its connection ends, its session stays
        EXPECT_LE(SessionsOf(user), 6u) << i;
        EXPECT_TRUE(Works(*running)) << i << ": " << running->Errors().front().text1;
    }
    // When every session is in use, a login ends none: the user holds one more.
    std::vector<std::unique_ptr<BeanClient>> designers;
    while (designers.size() < 6) designers.push_back(Designer(user));
    EXPECT_EQ(SessionsOf(user), 7u);
    EXPECT_TRUE(Works(*running));
    for (auto& d : designers) EXPECT_TRUE(Works(*d));
}

// A login ends at most a few sessions; the clean-up removes a bounded number of those that
// have run out, every user's, at most once a minute in a process; together they remove all.
TEST_F(SessionUpkeep, LoginsAndTheCleanUpEndStaleSessionsAFewAtATime)
{
    using quill::server::kLoginSessionDeletes;
    using quill::server::kSweepSessionDeletes;
    auto user = server().AddUser("2661", "Many-killed-pw8", true);
    BeanClient admin;
    const auto& a = server().admin();
    ASSERT_EQ(admin.Login(a.mailbox, a.location, a.password), S_OK);
    for (int run = 0; run < 100 && RunOut() > 0; ++run) {  // whatever other tests left
        quill::server::ForgetLastSessionSweep();
        CleanUp(admin.Context());
    }
    ASSERT_EQ(RunOut(), 0u);
    const std::size_t planted = 2 * kSweepSessionDeletes + 10;
    Leave(user, 0xc000, int(planted), 3600);
    BeanClient login;
    ASSERT_EQ(login.Login(user.mailbox, user.location, user.password), S_OK);
    std::size_t left = planted - kLoginSessionDeletes;
    EXPECT_EQ(RunOut(), left);

    quill::server::ForgetLastSessionSweep();
    CleanUp(admin.Context());
    left -= kSweepSessionDeletes;
    EXPECT_EQ(RunOut(), left);
    CleanUp(admin.Context());  // within the minute: nothing
    EXPECT_EQ(RunOut(), left);
    while (left > 0) {
        quill::server::ForgetLastSessionSweep();
        CleanUp(admin.Context());
        left -= std::min<std::size_t>(left, kSweepSessionDeletes);
        EXPECT_EQ(RunOut(), left);
    }
    EXPECT_TRUE(Works(login));
}
