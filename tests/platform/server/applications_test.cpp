// The application lifecycle as the client-server library drives it: new, lock, commit,
// unlock, delete with versions; racing locks; the application limit; clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "applications.h"
#include "bean_client.h"
#include "stuck_store.h"
#include "testserver/test_server.h"

using quill::testing::BeanClient;
using quill::testing::TestServer;
namespace codes = quill::server;

namespace {

class Applications : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server().running()) << server().failure();
        checkpoint.emplace(server());
        const auto& a = server().admin();
        ASSERT_EQ(bean.Login(a.mailbox, a.location, a.password), S_OK);
        context = bean.Context();
    }
    static TestServer& server() { return TestServer::Shared({.pageSize = 500, .maxApplications = 6}); }
    std::string AppDn(long id) { return "appid=" + std::to_string(id) + "+customerid=1," + server().config().suffix; }
    HRESULT New(long id, const std::string& name, const std::string& user = "1000")
    {
        return bean.Add(context, AppDn(id),
                        "volumeid~{value}~1~{attrib}~lockingpc~{value}~1.1.1.1~{attrib}~lockinguser~{value}~" + user +
                            "~{attrib}~appname~{value}~" + name);
    }
    HRESULT Commit(long id)
    {
        return bean.Modify(context, AppDn(id), "lockinguser~{value}~1000~{attrib}~lockingpc~{value}~1.1.1.1");
    }
    HRESULT Unlock(long id, long previous)
    {
        return bean.Lock(context, 1, id, "(&(objectclass=APPLICATION)(apppreviousvernum=" + std::to_string(previous) + "))", 1);
    }
    // The unlock a designer sends for its own lock: the holder and the working version named.
    HRESULT UnlockAs(long id, const std::string& user, const std::string& working)
    {
        return bean.Lock(context, 1, id,
                         "(&(objectclass=APPLICATION)(apppreviousvernum=65535)(lockinguser=" + user + ")(appvernum=" +
                             working + "))",
                         1);
    }
    std::vector<std::string> AppValues(long id, const std::string& attribute)
    {
        return server().Values("(&(objectClass=APPLICATION)(appid=" + std::to_string(id) + "))", attribute);
    }
    // Version numbers of the application's profiles that `condition` picks.
    std::vector<std::string> ProfileVersions(long id, const std::string& condition)
    {
        auto versions = server().Values("(&(objectClass=APPPROFILE)(appprofid=" + std::to_string(id) + ")" + condition + ")", "appvernum");
        std::sort(versions.begin(), versions.end());
        return versions;
    }
    static std::string LockText(const std::string& user)
    {
        return "(&(objectclass=APPLICATION)(volumeid=1)(lockingpc=1.1.1.1)(lockinguser=" + user + "))";
    }
    // Profiles of the application as "version:visible:previous".
    std::vector<std::string> Versions(long id)
    {
        EXPECT_EQ(bean.Search("(&(objectclass=APPPROFILE)(appprofid=" + std::to_string(id) + ")(customerid=1))",
                              "appvernum,visible,apppreviousvernum", context, "appvernum"),
                  S_OK);
        std::vector<std::string> out;
        for (auto row : bean.Rows()) {
            for (auto at = row.find("~{value}~"); at != std::string::npos; at = row.find("~{value}~"))
                row.replace(at, 9, ":");
            out.push_back(row);
        }
        return out;
    }
    void CleanUp()
    {
        quill::com::ComPtr<IWXVConfigWizard> wizard;
        ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
        ASSERT_EQ(wizard->Connect(quill::com::Bstr(context), quill::com::Bstr("32"), quill::com::Bstr("127.0.0.1")), S_OK);
        ASSERT_EQ(wizard->CleanUpDeleted(quill::com::Bstr(context), quill::com::Bstr(""), 0), S_OK);
    }
    // Runs `work` as a designer in a process of its own that ends, as a killed designer would,
    // before its `killAt`-th change of the directory (never with 0). The exit status: 0 killed,
    // 1 the work succeeded, 2 it failed, 3 no login.
    static int RunAsKilledDesigner(int killAt, const std::function<bool(quill::server::ApplicationStore&)>& work,
                                   int startFd = -1)
    {
        const auto config = server().config();
        const auto admin = server().admin();
        pid_t pid = fork();
        if (pid == 0) {
            quill::server::DirectorySession session(config);
            if (session.LoginUser(admin.mailbox, admin.location, admin.password, "5.1").code != 0) _exit(3);
            int changes = 0;
            session.SetBeforeChange([&] {
                if (++changes == killAt) _exit(0);
            });
            if (startFd >= 0) {
                char go;
                if (read(startFd, &go, 1) != 1) _exit(3);
            }
            quill::server::ErrorRecords errors;
            quill::server::FileStore store(config.storeRoot, 0);
            quill::server::ApplicationStore apps(session, errors, store);
            _exit(work(apps) ? 1 : 2);
        }
        int status = 0;
        if (startFd < 0) waitpid(pid, &status, 0);
        return startFd >= 0 ? int(pid) : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    using Work = std::function<bool(quill::server::ApplicationStore&)>;
    // A designer in a process of its own that runs `work` and is held up before its pauseAt-th
    // change (or read) of the directory until it is let go; its session runs under `config`.
    class HeldDesigner {
    public:
        enum Step { kChange, kRead };
        HeldDesigner(int pauseAt, Step step, const Work& work, const quill::server::ServerConfig& config = server().config())
        {
            const auto admin = server().admin();
            int held[2], go[2];
            if (pipe(held) != 0 || pipe(go) != 0) return;
            pid_ = fork();
            if (pid_ == 0) {
                close(held[0]);
                close(go[1]);
                quill::server::DirectorySession session(config);
                if (session.LoginUser(admin.mailbox, admin.location, admin.password, "5.1").code != 0) _exit(3);
                int steps = 0;
                auto hold = [&] {
                    if (++steps != pauseAt) return;
                    char c = 'p';
                    if (write(held[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(3);
                };
                if (step == kChange) session.SetBeforeChange(hold);
                else session.SetBeforeRead(hold);
                quill::server::ErrorRecords errors;
                quill::server::FileStore store(config.storeRoot, 0);
                quill::server::ApplicationStore apps(session, errors, store);
                _exit(work(apps) ? 1 : 2);
            }
            close(held[1]);
            close(go[0]);
            held_ = held[0];
            go_ = go[1];
        }
        ~HeldDesigner() { Finish(); }
        // Waits until the designer is held; false when it finished without getting there.
        bool Held()
        {
            char c;
            isHeld_ = held_ >= 0 && read(held_, &c, 1) == 1;  // end of file: done without getting there
            return isHeld_;
        }
        // Lets the designer go on and waits for its end: the exit status as RunAsKilledDesigner's.
        int Finish()
        {
            if (pid_ <= 0) return -1;
            if (isHeld_) {
                EXPECT_EQ(write(go_, "g", 1), 1);
            }
            close(held_);
            close(go_);
            held_ = go_ = -1;
            const int status = Wait(pid_);
            pid_ = -1;
            return status;
        }

    private:
        pid_t pid_ = -1;
        int held_ = -1, go_ = -1;
        bool isHeld_ = false;
    };
    // Runs `work` as a designer held up before its pauseAt-th change of the directory while
    // `meanwhile` runs here, then goes on. The exit status as RunAsKilledDesigner's; `paused`
    // tells whether the work got that far.
    static int RunPausedDesigner(int pauseAt, const Work& work, const std::function<void()>& meanwhile, bool& paused)
    {
        HeldDesigner designer(pauseAt, HeldDesigner::kChange, work);
        paused = designer.Held();
        if (paused) meanwhile();
        return designer.Finish();
    }
    // The installation's application counter, and the applications its entries hold.
    static long Counter()
    {
        auto v = server().Values("(cn=server)", "applicationcount");
        return v.empty() ? -1L : std::stol(v.front());
    }
    static long Entries() { return long(server().Values("(objectClass=APPLICATION)", "dn").size()); }
    // Every version the application names has its profile.
    void ExpectNamedVersionsHaveProfiles(long id)
    {
        for (const char* named : {"workingvernum", "currentvernum"})
            for (const std::string& version : AppValues(id, named))
                EXPECT_EQ(ProfileVersions(id, "(appvernum=" + version + ")"), std::vector<std::string>{version}) << named;
    }
    static int Wait(int pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Each test finds the server as the first did (the limit counts the applications).
    std::optional<TestServer::Checkpoint> checkpoint;
    BeanClient bean;
    std::string context;
};

}  // namespace

TEST_F(Applications, LifecycleKeepsVersionsAndPaths)
{
    // New: success is reported as 60775 with the paths and the version in error records.
    ASSERT_LT(New(1100, "Sales line"), 0);
    ASSERT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
    // Until its first commit an application starts from the installation's template.
    EXPECT_EQ(bean.Value("currentedfilepath"), "d:\\templates\\default.ed");
    EXPECT_EQ(bean.Value("newedfilepath"), "d:\\apps\\c1\\a1100\\v1\\program.ed");
    EXPECT_EQ(bean.Value("appvernum"), "1");
    EXPECT_EQ(Versions(1100), (std::vector<std::string>{"1:0:65535"}));

    // Commit: version 1 becomes current and visible, version 2 is the new working one.
    ASSERT_LT(bean.Modify(context, AppDn(1100), "lockinguser~{value}~1000~{attrib}~lockingpc~{value}~1.1.1.1"), 0);
    ASSERT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
    EXPECT_EQ(bean.Value("currentedfilepath"), "d:\\apps\\c1\\a1100\\v1\\program.ed");
    EXPECT_EQ(bean.Value("newedfilepath"), "d:\\apps\\c1\\a1100\\v2\\program.ed");
    EXPECT_EQ(Versions(1100), (std::vector<std::string>{"1:1:65535", "2:0:1"}));
    // Each version has its own run and library file.
    ASSERT_EQ(bean.Search("(&(objectclass=APPPROFILE)(appprofid=1100)(appvernum=2))", "runfilepath,rllfilepath", context), S_OK);
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"d:\\apps\\c1\\a1100\\v2\\program.run~{value}~d:\\apps\\c1\\a1100\\v2\\program.rll"}));

    // Unlock drops the uncommitted working version; the clean-up removes it.
    ASSERT_EQ(bean.Lock(context, 1, 1100, "(&(objectclass=APPLICATION)(apppreviousvernum=1))", 1), S_OK)
        << bean.Errors().front().text1;
    EXPECT_EQ(bean.Search("(&(objectclass=APPPROFILE)(appprofid=1100)(appdeleted=1))", "appvernum", context), S_OK);
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"2"}));

    // Lock (open): a new working version from the current one, paths and version returned.
    ASSERT_LT(bean.Lock(context, 1, 1100, LockText("1000"), 0), 0);
    ASSERT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
    EXPECT_EQ(bean.Value("currentedfilepath"), "d:\\apps\\c1\\a1100\\v1\\program.ed");
    EXPECT_EQ(bean.Value("newedfilepath"), "d:\\apps\\c1\\a1100\\v3\\program.ed");
    EXPECT_EQ(bean.Value("appvernum"), "3");
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"d:\\apps\\c1\\a1100\\v3\\program.ed~{value}~d:\\apps\\c1\\a1100\\v1\\program.ed"}));
    // The lock is held: a second lock, even by the same user, is refused.
    EXPECT_LT(bean.Lock(context, 1, 1100, LockText("1000"), 0), 0);
    EXPECT_FALSE(bean.HasError(codes::kSuccessWithData));
    // Only the lock holder commits.
    EXPECT_LT(bean.Modify(context, AppDn(1100), "lockinguser~{value}~someone~{attrib}~lockingpc~{value}~1.1.1.1"), 0);
    EXPECT_FALSE(bean.HasError(codes::kSuccessWithData));

    ASSERT_EQ(bean.Lock(context, 1, 1100, "(&(objectclass=APPLICATION)(apppreviousvernum=1))", 1), S_OK);
    // Delete marks; the clean-up removes entries and files.
    ASSERT_EQ(bean.Delete(context, AppDn(1100)), S_OK) << bean.Errors().front().text1;
    quill::com::ComPtr<IWXVConfigWizard> wizard;
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
    ASSERT_EQ(wizard->Connect(quill::com::Bstr(context), quill::com::Bstr("32"), quill::com::Bstr("127.0.0.1")), S_OK);
    ASSERT_EQ(wizard->CleanUpDeleted(quill::com::Bstr(context), quill::com::Bstr(""), 0), S_OK);
    EXPECT_TRUE(Versions(1100).empty());
    EXPECT_TRUE(server().Values("(&(objectClass=APPLICATION)(appid=1100))", "dn").empty());
    // The id is free again.
    ASSERT_LT(New(1100, "Sales line"), 0);
    EXPECT_TRUE(bean.HasError(codes::kSuccessWithData));
}

TEST_F(Applications, ExactlyOneOfTwoRacingDesignersWinsTheLock)
{
    ASSERT_LT(New(1200, "Raced"), 0);
    ASSERT_EQ(bean.Lock(context, 1, 1200, "(&(objectclass=APPLICATION)(apppreviousvernum=65535))", 1), S_OK);
    const auto& a = server().admin();
    BeanClient first, second;
    ASSERT_EQ(first.Login(a.mailbox, a.location, a.password), S_OK);
    ASSERT_EQ(second.Login(a.mailbox, a.location, a.password), S_OK);
    std::string c1 = first.Context(), c2 = second.Context();
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> go{false};
        HRESULT r1 = S_OK, r2 = S_OK;
        bool won1 = false, won2 = false;
        std::thread t1([&] {
            while (!go) {}
            r1 = first.Lock(c1, 1, 1200, LockText("alice"), 0);
            won1 = first.HasError(codes::kSuccessWithData);
        });
        std::thread t2([&] {
            while (!go) {}
            r2 = second.Lock(c2, 1, 1200, LockText("bob"), 0);
            won2 = second.HasError(codes::kSuccessWithData);
        });
        go = true;
        t1.join();
        t2.join();
        ASSERT_TRUE(FAILED(r1) && FAILED(r2));
        ASSERT_NE(won1, won2) << "round " << round;
        auto owner = server().Values("(&(objectClass=APPLICATION)(appid=1200))", "lockinguser");
        ASSERT_EQ(owner, (std::vector<std::string>{won1 ? "alice" : "bob"}));
        ASSERT_EQ(bean.Lock(context, 1, 1200, "(&(objectclass=APPLICATION)(apppreviousvernum=65535))", 1), S_OK);
    }
}

// An unlock names the lock it releases: one that was taken over since (by another session of
// the same user, or released and taken by another user) is refused with 122 and left alone,
// with its working version.
TEST_F(Applications, AnUnlockOfALockTakenOverLeavesThatLockAlone)
{
    ASSERT_LT(New(1210, "Taken over"), 0);
    ASSERT_LT(Commit(1210), 0);
    ASSERT_EQ(UnlockAs(1210, "1000", "2"), S_OK) << bean.Errors().front().text1;
    auto lockAs = [&](const std::string& user) {
        EXPECT_LT(bean.Lock(context, 1, 1210, LockText(user), 0), 0);
        EXPECT_TRUE(bean.HasError(codes::kSuccessWithData));
        return bean.Value("appvernum");
    };
    const std::string first = lockAs("1000");
    // The same user takes the lock over in another designer: it releases the lock it was asked about.
    ASSERT_EQ(UnlockAs(1210, "1000", first), S_OK);
    const std::string second = lockAs("1000");
    auto lockIs = [&](const std::string& user, const std::string& working) {
        EXPECT_EQ(AppValues(1210, "lockinguser"), std::vector<std::string>{user});
        EXPECT_EQ(AppValues(1210, "workingvernum"), std::vector<std::string>{working});
        EXPECT_EQ(ProfileVersions(1210, "(appvernum=" + working + ")(!(appdeleted=1))"), std::vector<std::string>{working});
    };
    // The first designer's close comes late.
    EXPECT_LT(UnlockAs(1210, "1000", first), 0);
    EXPECT_TRUE(bean.HasError(122));
    lockIs("1000", second);
    // The second releases; another user locks; the late close of the second is refused as well.
    ASSERT_EQ(UnlockAs(1210, "1000", second), S_OK);
    const std::string third = lockAs("1001");
    EXPECT_LT(UnlockAs(1210, "1000", second), 0);
    EXPECT_TRUE(bean.HasError(122));
    lockIs("1001", third);
    ASSERT_LT(bean.Modify(context, AppDn(1210), "appvernum~{value}~" + third +
                                                   "~{attrib}~lockinguser~{value}~1001~{attrib}~lockingpc~{value}~1.1.1.1"),
              0);
    EXPECT_TRUE(bean.HasError(codes::kSuccessWithData)) << "the holder commits";
}

// The same before the application was ever saved: the designer that takes the lock over gets a
// working version of its own, so the first designer's late close or save is refused.
TEST_F(Applications, ATakeOverBeforeTheFirstSaveIsNotUndoneByTheFirstDesigner)
{
    ASSERT_LT(New(1211, "Never saved"), 0);
    const std::string first = bean.Value("appvernum");
    ASSERT_EQ(UnlockAs(1211, "1000", first), S_OK) << bean.Errors().front().text1;
    ASSERT_LT(bean.Lock(context, 1, 1211, LockText("1000"), 0), 0);
    ASSERT_TRUE(bean.HasError(codes::kSuccessWithData));
    const std::string second = bean.Value("appvernum");
    EXPECT_NE(second, first);
    auto commitAs = [&](const std::string& working) {
        return bean.Modify(context, AppDn(1211),
                           "appvernum~{value}~" + working + "~{attrib}~lockinguser~{value}~1000~{attrib}~lockingpc~{value}~1.1.1.1");
    };
    // The first designer's save and close come late.
    EXPECT_LT(commitAs(first), 0);
    EXPECT_FALSE(bean.HasError(codes::kSuccessWithData)) << "the first designer commits over the second's lock";
    EXPECT_LT(UnlockAs(1211, "1000", first), 0);
    EXPECT_TRUE(bean.HasError(122));
    EXPECT_EQ(AppValues(1211, "lockinguser"), std::vector<std::string>{"1000"});
    EXPECT_EQ(AppValues(1211, "workingvernum"), std::vector<std::string>{second});
    EXPECT_EQ(AppValues(1211, "currentvernum"), std::vector<std::string>{});
    // The second saves; the first designer's version goes with the clean-up.
    EXPECT_LT(commitAs(second), 0);
    EXPECT_TRUE(bean.HasError(codes::kSuccessWithData)) << "the holder commits";
    EXPECT_EQ(AppValues(1211, "currentvernum"), std::vector<std::string>{second});
    CleanUp();
    EXPECT_EQ(ProfileVersions(1211, "(appvernum=" + first + ")"), std::vector<std::string>{});
}

TEST_F(Applications, LimitUnusedIdsAndHostileLockTexts)
{
    quill::com::ComPtr<IWXVConfigWizard> wizard;
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
    ASSERT_EQ(wizard->Connect(quill::com::Bstr(context), quill::com::Bstr("32"), quill::com::Bstr("")), S_OK);
    LONG id = 0;
    ASSERT_EQ(wizard->GetUnusedAppID(quill::com::Bstr(context), quill::com::Bstr(""), 1, &id), S_OK);
    EXPECT_EQ(id, 1000);
    ASSERT_LT(New(1000, "First"), 0);
    ASSERT_LT(New(1001, "Second"), 0);
    ASSERT_EQ(wizard->GetUnusedAppID(quill::com::Bstr(context), quill::com::Bstr(""), 1, &id), S_OK);
    EXPECT_EQ(id, 1002);
    EXPECT_LT(wizard->GetUnusedAppID(quill::com::Bstr(context), quill::com::Bstr(""), -1, &id), 0);

    // A lock text that tries to widen the filter is not a lock text.
    EXPECT_LT(bean.Lock(context, 1, 1000, "(&(objectclass=APPLICATION)(lockinguser=*))", 0), 0);
    EXPECT_TRUE(bean.HasError(codes::kBadArgument));
    EXPECT_LT(bean.Lock(context, 1, 1000, "(|(lockinguser=a)(lockinguser=b))", 0), 0);
    EXPECT_TRUE(bean.HasError(codes::kBadArgument));
    // Escaped special characters are an ordinary user name.
    ASSERT_EQ(bean.Lock(context, 1, 1000, "(&(objectclass=APPLICATION)(apppreviousvernum=65535))", 1), S_OK);
    ASSERT_LT(bean.Lock(context, 1, 1000, LockText("x\\2a\\29"), 0), 0);
    EXPECT_TRUE(bean.HasError(codes::kSuccessWithData));
    EXPECT_EQ(server().Values("(&(objectClass=APPLICATION)(appid=1000))", "lockinguser"), (std::vector<std::string>{"x*)"}));

    // The installation's limit (6 here) gives code 3.
    for (long app = 1002; app < 1006; ++app) ASSERT_LT(New(app, "App " + std::to_string(app)), 0);
    EXPECT_LT(New(1006, "One too many"), 0);
    EXPECT_TRUE(bean.HasError(codes::kTimeLimitCode));
    EXPECT_FALSE(bean.HasError(codes::kSuccessWithData));
}

TEST_F(Applications, NamesThatAreNotValidTextAreRefused)
{
    // Overlong forms are not UTF-8: as stored they would be one and the same name.
    const struct {
        long id;
        std::string name;
        bool accepted;
    } cases[] = {{1300, "Menu\xC0\xAF", false}, {1301, "Menu\xC0\x80", false}, {1302, "M\xC3\xBCller line", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_LT(New(c.id, c.name), 0);
        EXPECT_EQ(bean.HasError(codes::kSuccessWithData), c.accepted);
        EXPECT_EQ(bean.HasError(codes::kBadArgument), !c.accepted);
        EXPECT_EQ(AppValues(c.id, "dn").size(), c.accepted ? 1u : 0u);
    }
    // Renaming a version's profile to such a name is refused too.
    EXPECT_LT(bean.Modify(context, "appprofid=1302+customerid=1+appvernum=1," + server().config().suffix,
                          "appname~{value}~Menu\xC0\xAF"),
              0);
    EXPECT_TRUE(bean.HasError(codes::kBadArgument));
    ASSERT_EQ(bean.Search("(&(objectclass=APPPROFILE)(appprofid=1302))", "appname", context), S_OK);
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"M\xC3\xBCller line"}));
}

TEST_F(Applications, OnlyAdministratorsReadTheUpdatePassword)
{
    ASSERT_LT(New(1310, "Guarded"), 0);
    const std::string profile = "appprofid=1310+customerid=1+appvernum=1," + server().config().suffix;
    ASSERT_EQ(bean.Modify(context, profile, "updatepsswd~{value}~0102030405060708~{attrib}~appdescr~{value}~Front"), S_OK)
        << bean.Errors().front().text1;
    auto plainUser = server().AddUser("2301", "Plain-user-pw7", false);
    auto special = server().AddUser("2302", "Special-user-pw7", false, "2", "objectClass: TQMSPECIALUSER\nspecialuserid: 2302\ntqmappid: 32\n");
    const struct {
        const char* who;
        std::string mailbox, password, expected;
    } cases[] = {
        {"administrator", server().admin().mailbox, server().admin().password, "0102030405060708~{value}~Front"},
        {"special administrator", special.mailbox, special.password, "0102030405060708~{value}~Front"},
        {"user", plainUser.mailbox, plainUser.password, "~{value}~Front"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        BeanClient reader;
        ASSERT_EQ(reader.Login(c.mailbox, "2", c.password), S_OK);
        ASSERT_EQ(reader.Search("(&(objectclass=APPPROFILE)(appprofid=1310))", "updatepsswd,appdescr", reader.Context()), S_OK);
        EXPECT_EQ(reader.Rows(), (std::vector<std::string>{c.expected}));
    }
}

TEST_F(Applications, MediaFollowsVersionsAndCopies)
{
    ASSERT_LT(New(1300, "Media"), 0);
    ASSERT_EQ(bean.Search("(&(objectclass=APPPROFILE)(appprofid=1300))", "misafilepath", context), S_OK);
    auto rows = bean.Rows();
    ASSERT_EQ(rows.size(), 1u);
    const std::string v1 = rows.front();
    EXPECT_EQ(v1, "d:/mmfs/c1/a1300/v1");

    // A voice record: its entry, then its data through the file transfer.
    const std::string& suffix = server().config().suffix;
    auto recordDn = [&](const std::string& file, int id, int type) {
        return "mmfsfileid=" + file + "+mmfsrecid=" + std::to_string(id) + "+mmfsrectype=" + std::to_string(type) + "," + suffix;
    };
    ASSERT_EQ(bean.Add(context, recordDn(v1, 5, 14), "mmfsoperationtype~{value}~0"), S_OK) << bean.Errors().front().text1;
    std::string local = server().dir() + "/voice.blk";
    { std::ofstream(local) << "voice"; }
    quill::com::ComPtr<IWXVFileTransfer> transfer;
    ASSERT_EQ(quill::com::CreateByProgId(kFileTransferProgId, transfer.put()), S_OK);
    using quill::com::Bstr;
    ASSERT_EQ(transfer->Connect(Bstr(context), Bstr("32"), Bstr(server().config().fileTransferAccount),
                                Bstr(server().config().fileTransferPassword), Bstr("")),
              S_OK);
    ASSERT_EQ(transfer->SendMMFSRecord(Bstr(context), Bstr(""), Bstr(local), Bstr(v1), 5, 1, 2), S_OK);

    // The commit's new working version starts with the same media.
    ASSERT_LT(bean.Modify(context, AppDn(1300), "lockinguser~{value}~1000~{attrib}~lockingpc~{value}~1.1.1.1"), 0);
    const std::string store = server().config().storeRoot;
    EXPECT_TRUE(std::filesystem::exists(store + "/mmfs/c1/a1300/v2/R5"));
    EXPECT_EQ(server().Values("(&(objectClass=MMFSRECORD)(mmfsfileid=d:/mmfs/c1/a1300/v2))", "mmfsrecid"),
              (std::vector<std::string>{"5"}));

    // A record copy (paste into another item) and a file copy (save as another application).
    ASSERT_EQ(bean.Modify(context, recordDn(v1, 5, 0),
                          "mmfsfileid~{value}~" + v1 + "~{attrib}~mmfsrecid~{value}~5~{attrib}~destmmfsfileid~{value}~" + v1 +
                              "~{attrib}~destmmfsrecid~{value}~9~{attrib}~mmfsoperationtype~{value}~0"),
              S_OK)
        << bean.Errors().front().text1;
    EXPECT_TRUE(std::filesystem::exists(store + "/mmfs/c1/a1300/v1/R9"));
    std::string fileDn = "mmfsfileid=" + v1 + ",appprofid=1300,appvernum=1," + suffix;
    ASSERT_EQ(bean.Modify(context, fileDn,
                          "mmfsfileid~{value}~" + v1 + "~{attrib}~appprofid~{value}~1300~{attrib}~appvernum~{value}~1~{attrib}~"
                          "destmmfsfileid~{value}~d:/mmfs/c1/a1301/v1~{attrib}~destappprofid~{value}~1301~{attrib}~destappvernum~{value}~1"),
              S_OK)
        << bean.Errors().front().text1;
    EXPECT_TRUE(std::filesystem::exists(store + "/mmfs/c1/a1301/v1/R9"));
    // A media file id outside the store is refused.
    EXPECT_LT(bean.Modify(context, fileDn,
                          "mmfsfileid~{value}~" + v1 + "~{attrib}~destmmfsfileid~{value}~../../outside"),
              0);
    EXPECT_TRUE(bean.HasError(codes::kBadArgument));

    // Deleting a record removes its data.
    ASSERT_EQ(bean.Delete(context, recordDn(v1, 5, 14)), S_OK);
    EXPECT_FALSE(std::filesystem::exists(store + "/mmfs/c1/a1300/v1/R5"));
}

TEST_F(Applications, OnlyThoseWhoMayChangeApplicationsCopyOrMoveMedia)
{
    const std::string& suffix = server().config().suffix;
    const std::string file = "d:/mmfs/c1/a1400/v1";
    auto recordDn = [&](int id) { return "mmfsfileid=" + file + "+mmfsrecid=" + std::to_string(id) + "+mmfsrectype=14," + suffix; };
    for (int id : {5, 6}) ASSERT_EQ(bean.Add(context, recordDn(id), "mmfsoperationtype~{value}~0"), S_OK);
    const std::filesystem::path folder = std::filesystem::path(server().config().storeRoot) / "mmfs/c1/a1400/v1";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "R5") << "five";
    std::ofstream(folder / "R6") << "six";
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    // A plain user reads applications but changes none, and the store follows the directory:
    // not a record moved onto one that exists, nor a whole media file copied.
    auto user = server().AddUser("2401", "Plain-user-pw4", false);
    BeanClient plain;
    ASSERT_EQ(plain.Login(user.mailbox, "2", user.password), S_OK);
    EXPECT_LT(plain.Modify(plain.Context(), recordDn(5),
                           "destmmfsfileid~{value}~" + file + "~{attrib}~destmmfsrecid~{value}~6~{attrib}~mmfsoperationtype~{value}~1"),
              0);
    EXPECT_TRUE(plain.HasError(codes::kInsufficientAccess));
    EXPECT_EQ(slurp(folder / "R5"), "five");
    EXPECT_EQ(slurp(folder / "R6"), "six");
    EXPECT_LT(plain.Modify(plain.Context(), "mmfsfileid=" + file + ",appprofid=1400,appvernum=1," + suffix,
                           "destmmfsfileid~{value}~d:/mmfs/c1/a1401/v1"),
              0);
    EXPECT_TRUE(plain.HasError(codes::kInsufficientAccess));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path().parent_path() / "a1401"));

    // The administrator's move takes the data along.
    ASSERT_EQ(bean.Modify(context, recordDn(5),
                          "destmmfsfileid~{value}~" + file + "~{attrib}~destmmfsrecid~{value}~7~{attrib}~mmfsoperationtype~{value}~1"),
              S_OK)
        << bean.Errors().front().text1;
    EXPECT_EQ(slurp(folder / "R7"), "five");
    EXPECT_FALSE(std::filesystem::exists(folder / "R5"));
}

TEST_F(Applications, TheCleanUpTakesTheMediaOfWhatItRemoves)
{
    ASSERT_LT(New(1500, "Voice"), 0);
    const std::string& suffix = server().config().suffix;
    const std::filesystem::path store = server().config().storeRoot;
    auto records = [&](int version) {
        return server().Values("(&(objectClass=MMFSRECORD)(mmfsfileid=d:/mmfs/c1/a1500/v" + std::to_string(version) + "))",
                               "mmfsrecid");
    };
    ASSERT_EQ(bean.Add(context, "mmfsfileid=d:/mmfs/c1/a1500/v1+mmfsrecid=5+mmfsrectype=14," + suffix,
                       "mmfsoperationtype~{value}~0"),
              S_OK);
    std::filesystem::create_directories(store / "mmfs/c1/a1500/v1");
    std::ofstream(store / "mmfs/c1/a1500/v1/R5") << "voice";
    // The commit copies the media to version 2; the unlock discards version 2.
    ASSERT_LT(bean.Modify(context, AppDn(1500), "lockinguser~{value}~1000~{attrib}~lockingpc~{value}~1.1.1.1"), 0);
    ASSERT_EQ(records(2), (std::vector<std::string>{"5"}));
    ASSERT_TRUE(std::filesystem::exists(store / "mmfs/c1/a1500/v2/R5"));
    ASSERT_EQ(bean.Lock(context, 1, 1500, "(&(objectclass=APPLICATION)(apppreviousvernum=1))", 1), S_OK);

    quill::com::ComPtr<IWXVConfigWizard> wizard;
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
    ASSERT_EQ(wizard->Connect(quill::com::Bstr(context), quill::com::Bstr("32"), quill::com::Bstr("127.0.0.1")), S_OK);
    ASSERT_EQ(wizard->CleanUpDeleted(quill::com::Bstr(context), quill::com::Bstr(""), 0), S_OK);
    EXPECT_TRUE(records(2).empty());
    EXPECT_FALSE(std::filesystem::exists(store / "mmfs/c1/a1500/v2"));
    EXPECT_EQ(records(1), (std::vector<std::string>{"5"}));
    EXPECT_TRUE(std::filesystem::exists(store / "mmfs/c1/a1500/v1/R5"));

    // A deleted application leaves no media for the next one with its id.
    ASSERT_EQ(bean.Delete(context, AppDn(1500)), S_OK) << bean.Errors().front().text1;
    ASSERT_EQ(wizard->CleanUpDeleted(quill::com::Bstr(context), quill::com::Bstr(""), 0), S_OK);
    EXPECT_TRUE(records(1).empty());
    EXPECT_FALSE(std::filesystem::exists(store / "mmfs/c1/a1500"));
}

TEST_F(Applications, ACommitWhoseFilesCannotBeCopiedLeavesTheApplicationAsItWas)
{
    namespace fs = std::filesystem;
    const fs::path store = server().config().storeRoot;
    auto write = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    struct Case {
        long app;
        const char* blocker;  // a file where the commit needs a folder
        bool savedFirst;      // version 1 has a program to copy
        const char* retried;  // the working version that the retry hands out
    } cases[] = {
        // Version 1's folder cannot be read: the directory is not touched.
        {1600, "apps/c1/a1600", false, "2"},
        // The copy cannot be put in place once the directory has changed: that change is
        // undone, and the version it had added is discarded for the clean-up.
        {1601, "apps/c1/a1601/v2", true, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocker);
        const fs::path folder = store / ("apps/c1/a" + std::to_string(c.app));
        ASSERT_LT(New(c.app, "Blocked " + std::to_string(c.app)), 0);
        if (c.savedFirst) write(folder / "v1/program.ed", "saved");
        write(store / c.blocker, "in the way");

        EXPECT_LT(Commit(c.app), 0);
        EXPECT_FALSE(bean.HasError(codes::kSuccessWithData));
        EXPECT_TRUE(bean.HasError(codes::kFileError));
        EXPECT_EQ(AppValues(c.app, "workingvernum"), (std::vector<std::string>{"1"}));
        EXPECT_TRUE(AppValues(c.app, "currentvernum").empty());
        const std::string program1 = "d:\\apps\\c1\\a" + std::to_string(c.app) + "\\v1\\program.ed";
        EXPECT_EQ(AppValues(c.app, "newedfilepath"), (std::vector<std::string>{program1}));
        EXPECT_TRUE(ProfileVersions(c.app, "(visible=1)").empty());
        EXPECT_EQ(ProfileVersions(c.app, "(!(appdeleted=1))"), (std::vector<std::string>{"1"}));

        // Once the way is clear the same working version is committed, with its files.
        fs::remove(store / c.blocker);
        write(folder / "v1/program.ed", "saved");
        ASSERT_LT(Commit(c.app), 0);
        ASSERT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
        EXPECT_EQ(bean.Value("currentedfilepath"), program1);
        EXPECT_EQ(bean.Value("appvernum"), c.retried);
        std::ifstream copied(folder / ("v" + std::string(c.retried)) / "program.ed");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "saved");
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
    }
}

// A delete and the same user's other designer, each held up inside the other: a lock taken
// while the delete hid the versions stops the delete (the application stays, visible, with
// that lock), and a commit or a lock whose application was deleted in between fails instead
// of saving into, or opening, an application the clean-up is about to remove.
TEST_F(Applications, ADeleteAndALockOrCommitOfTheSameUserNeverBothSucceed)
{
    const long id = 1720;
    ASSERT_LT(New(id, "Raced"), 0);
    ASSERT_LT(Commit(id), 0);
    ASSERT_EQ(Unlock(id, 1), S_OK);
    const auto shown = ProfileVersions(id, "(visible=1)");
    ASSERT_FALSE(shown.empty());
    const Work markDeleted = [id](quill::server::ApplicationStore& apps) { return apps.MarkDeleted({1, id}); };
    bool paused = false;
    int status = RunPausedDesigner(1, markDeleted, [&] {
        ASSERT_LT(bean.Lock(context, 1, id, LockText("1000"), 0), 0);
        ASSERT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
    }, paused);
    ASSERT_TRUE(paused);
    EXPECT_EQ(status, 2) << "the delete went on under the lock taken meanwhile";
    EXPECT_TRUE(AppValues(id, "appdeleted").empty());
    EXPECT_EQ(AppValues(id, "lockinguser"), std::vector<std::string>{"1000"});
    EXPECT_EQ(ProfileVersions(id, "(visible=1)"), shown);

    // Locked by this user: his commit, held up before it names its new working version, while
    // he deletes the application elsewhere.
    const Work commit = [id](quill::server::ApplicationStore& apps) {
        return apps.Commit({1, id}, {{"lockinguser", {"1000"}}, {"lockingpc", {"1.1.1.1"}}});
    };
    status = RunPausedDesigner(2, commit, [&] {
        ASSERT_EQ(bean.Delete(context, AppDn(id)), S_OK) << bean.Errors().front().text1;
    }, paused);
    ASSERT_TRUE(paused);
    EXPECT_EQ(status, 2) << "the commit saved into a deleted application";
    EXPECT_EQ(AppValues(id, "appdeleted"), std::vector<std::string>{"1"});
    CleanUp();
    EXPECT_TRUE(AppValues(id, "dn").empty());

    // A lock held up before it names its working version while the application is deleted:
    // the open fails rather than open an application that is gone at the next clean-up.
    const long other = id + 1;
    ASSERT_LT(New(other, "Raced again"), 0);
    ASSERT_LT(Commit(other), 0);
    ASSERT_EQ(Unlock(other, 1), S_OK);
    const Work lock = [other](quill::server::ApplicationStore& apps) {
        std::string result;
        return apps.Lock({1, other}, LockText("1000"), result);
    };
    status = RunPausedDesigner(2, lock, [&] {
        ASSERT_EQ(bean.Delete(context, AppDn(other)), S_OK) << bean.Errors().front().text1;
    }, paused);
    ASSERT_TRUE(paused);
    EXPECT_EQ(status, 2) << "a deleted application was locked";
    EXPECT_TRUE(AppValues(other, "lockinguser").empty());
    CleanUp();
    EXPECT_TRUE(AppValues(other, "dn").empty());
}

TEST_F(Applications, ADeleteThatCannotHideEveryVersionLeavesTheApplicationAsItWas)
{
    ASSERT_LT(New(1700, "Hidden"), 0);
    ASSERT_LT(Commit(1700), 0);
    ASSERT_EQ(Unlock(1700, 1), S_OK);
    ASSERT_EQ(ProfileVersions(1700, "(visible=1)"), (std::vector<std::string>{"1"}));
    // A version the administrator may read but not change: the directory refuses to hide it.
    const std::string stray = "appprofid=1700+customerid=1+appvernum=9,appprofid=1700+customerid=1+appvernum=1," +
                              server().config().suffix;
    ASSERT_TRUE(server().Apply("dn: " + stray + "\nobjectClass: APPPROFILE\nappprofid: 1700\ncustomerid: 1\n"
                               "appvernum: 9\nvisible: 1\n"));

    EXPECT_LT(bean.Delete(context, AppDn(1700)), 0);
    EXPECT_TRUE(bean.HasError(codes::kInsufficientAccess));
    EXPECT_TRUE(AppValues(1700, "appdeleted").empty());
    EXPECT_EQ(ProfileVersions(1700, "(visible=1)"), (std::vector<std::string>{"1", "9"}));

    // A retry, once every version can be hidden, deletes it.
    ASSERT_TRUE(server().Apply("dn: " + stray + "\nchangetype: delete\n"));
    ASSERT_EQ(bean.Delete(context, AppDn(1700)), S_OK) << bean.Errors().front().text1;
    EXPECT_EQ(AppValues(1700, "appdeleted"), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(ProfileVersions(1700, "(visible=1)").empty());
}

TEST_F(Applications, WhatTheCleanUpCannotRemoveKeepsItsEntryForTheNextOne)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(server().config().storeRoot) / "apps/c1/a1800";
    ASSERT_LT(New(1800, "Stuck"), 0);
    fs::create_directories(folder / "v1");
    std::ofstream(folder / "v1/program.ed") << "saved";
    // The commit copies the program to version 2, which the unlock discards.
    ASSERT_LT(Commit(1800), 0);
    ASSERT_EQ(Unlock(1800, 1), S_OK);
    ASSERT_TRUE(fs::exists(folder / "v2/program.ed"));

    const auto& a = server().admin();
    quill::server::DirectorySession session(server().config());
    ASSERT_EQ(session.LoginUser(a.mailbox, a.location, a.password, "5.1").code, 0);
    quill::testing::StuckStore stuck(server().config().storeRoot, "program.ed");
    auto cleanUpStuck = [&]() {
        quill::server::ErrorRecords errors;
        EXPECT_FALSE(quill::server::ApplicationStore(session, errors, stuck).CleanUpDeleted());
        EXPECT_FALSE(errors.empty());
        return errors.empty() ? std::string() : std::to_string(errors.front().code) + " " + errors.front().text1;
    };
    // A discarded version and then the deleted application keep their entries.
    EXPECT_NE(cleanUpStuck().find(std::to_string(codes::kFileError) + " "), std::string::npos);
    EXPECT_EQ(ProfileVersions(1800, ""), (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(bean.Delete(context, AppDn(1800)), S_OK) << bean.Errors().front().text1;
    EXPECT_NE(cleanUpStuck().find("apps/c1/a1800/v"), std::string::npos);
    EXPECT_EQ(AppValues(1800, "appdeleted"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(ProfileVersions(1800, "").size(), 2u);

    // The next clean-up that can remove them finishes the job.
    quill::com::ComPtr<IWXVConfigWizard> wizard;
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
    ASSERT_EQ(wizard->Connect(quill::com::Bstr(context), quill::com::Bstr("32"), quill::com::Bstr("127.0.0.1")), S_OK);
    ASSERT_EQ(wizard->CleanUpDeleted(quill::com::Bstr(context), quill::com::Bstr(""), 0), S_OK);
    EXPECT_TRUE(AppValues(1800, "dn").empty());
    EXPECT_TRUE(ProfileVersions(1800, "").empty());
    EXPECT_FALSE(fs::exists(folder));
}

// A designer killed at any step of a lock leaves the application either unlocked or locked
// with a working version whose profile exists; what it prepared and never published goes
// with the clean-up, which leaves a published working version alone.
TEST_F(Applications, ALockKilledAtAnyStepLeavesNoWorkingVersionWithoutProfile)
{
    ASSERT_LT(New(1400, "Killed"), 0);
    ASSERT_LT(Commit(1400), 0);
    ASSERT_EQ(Unlock(1400, 1), S_OK);
    CleanUp();
    const quill::server::AppKey key{1, 1400};
    auto lock = [](quill::server::ApplicationStore& apps) {
        std::string result;
        return apps.Lock({1, 1400}, LockText("1000"), result);
    };
    int finished = -1;
    for (int killAt = 1; killAt < 40 && finished < 0; ++killAt) {
        SCOPED_TRACE(killAt);
        const int status = RunAsKilledDesigner(killAt, lock);
        ASSERT_TRUE(status == 0 || status == 1) << status;
        if (status == 1) finished = killAt;
        CleanUp();
        const auto holder = AppValues(1400, "lockinguser");
        const auto working = AppValues(1400, "workingvernum");
        ASSERT_EQ(working.size(), 1u);
        EXPECT_EQ(ProfileVersions(1400, "(appvernum=" + working.front() + ")"), working) << "the working version has its profile";
        if (holder.empty()) {
            EXPECT_EQ(working.front(), "1");
            EXPECT_EQ(ProfileVersions(1400, ""), (std::vector<std::string>{"1"})) << "nothing unpublished is left";
        } else {
            ASSERT_EQ(Unlock(1400, 1), S_OK) << bean.Errors().front().text1;
        }
    }
    EXPECT_GT(finished, 1) << "the lock completed once the designer was no longer killed";
    (void)key;
    // After all that the application locks, commits and unlocks as ever.
    ASSERT_LT(bean.Lock(context, 1, 1400, LockText("1000"), 0), 0);
    ASSERT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
    ASSERT_LT(Commit(1400), 0);
    EXPECT_TRUE(bean.HasError(codes::kSuccessWithData));
}

// The same for a new application: either it does not exist (and the clean-up takes what was
// prepared) or it exists with its first version's profile.
TEST_F(Applications, ACreationKilledAtAnyStepLeavesNoApplicationWithoutProfile)
{
    int finished = -1;
    for (int killAt = 1; killAt < 20 && finished < 0; ++killAt) {
        SCOPED_TRACE(killAt);
        const long id = 1420 + killAt;
        const int status = RunAsKilledDesigner(killAt, [id](quill::server::ApplicationStore& apps) {
            return apps.Create({1, id}, {{"appname", {"Killed " + std::to_string(id)}}, {"lockinguser", {"1000"}},
                                         {"lockingpc", {"1.1.1.1"}}, {"volumeid", {"1"}}});
        });
        ASSERT_TRUE(status == 0 || status == 1) << status;
        if (status == 1) finished = killAt;
        CleanUp();
        if (AppValues(id, "dn").empty()) {
            EXPECT_TRUE(ProfileVersions(id, "").empty());
        } else {
            EXPECT_EQ(ProfileVersions(id, ""), (std::vector<std::string>{"1"}));
            ASSERT_EQ(bean.Delete(context, AppDn(id)), S_OK) << bean.Errors().front().text1;
            CleanUp();
        }
    }
    EXPECT_GT(finished, 1);
}

// Two designers in two processes create applications at the same moment with one slot left:
// never more applications than the limit (6 here), and the slot is taken exactly once.
TEST_F(Applications, TwoProcessesNeverCreateMoreApplicationsThanTheLimit)
{
    // Fill the installation, then free exactly one slot.
    long filler = 1600;
    for (; filler < 1650; ++filler) {
        ASSERT_LT(New(filler, "Filler " + std::to_string(filler)), 0);
        if (bean.HasError(codes::kTimeLimitCode)) break;
    }
    ASSERT_GT(filler, 1600);
    ASSERT_EQ(bean.Delete(context, AppDn(filler - 1)), S_OK);
    CleanUp();
    const std::size_t limit = server().Values("(objectClass=APPLICATION)", "appid").size() + 1;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        int pids[2];
        for (int i = 0; i < 2; ++i) {
            const long id = 1700 + 2 * round + i;
            pids[i] = RunAsKilledDesigner(0, [id](quill::server::ApplicationStore& apps) {
                return apps.Create({1, id}, {{"appname", {"Racer " + std::to_string(id)}}, {"lockinguser", {"1000"}},
                                             {"lockingpc", {"1.1.1.1"}}, {"volumeid", {"1"}}});
            }, go[0]);
        }
        ASSERT_EQ(write(go[1], "gg", 2), 2);
        const int first = Wait(pids[0]), second = Wait(pids[1]);
        close(go[0]);
        close(go[1]);
        EXPECT_EQ((first == 1) + (second == 1), 1) << first << " " << second;
        const auto apps = server().Values("(objectClass=APPLICATION)", "appid");
        ASSERT_LE(apps.size(), limit);
        for (int i = 0; i < 2; ++i)
            if (!AppValues(1700 + 2 * round + i, "dn").empty()) {
                ASSERT_EQ(bean.Delete(context, AppDn(1700 + 2 * round + i)), S_OK);
            }
        CleanUp();
    }
}

// A count of the installation's applications, a creation's before it refuses and the
// clean-up's after it removed an application, while another creation that holds the last slot
// adds its entry and publishes its first version: wherever the counting process is held up for
// that, the slot stays taken. A second creation is refused, and the counter the clean-up leaves
// is the number of entries (counted in between, that creation was seen neither as pending nor
// as an entry: the installation went one over its limit, or the counter one under).
TEST_F(Applications, ACountWhileACreationCompletesKeepsTheSlotItHolds)
{
    // A value of the server entry, as the manager sets it.
    auto setServerValue = [](const std::string& attribute, const std::vector<std::string>& values) {
        std::string ldif = "dn: cn=server," + server().config().suffix + "\nchangetype: modify\nreplace: " + attribute + "\n";
        for (const auto& v : values) ldif += attribute + ": " + v + "\n";
        return server().Apply(ldif);
    };
    auto create = [](long id) -> Work {
        return [id](quill::server::ApplicationStore& apps) {
            return apps.Create({1, id}, {{"appname", {"Counting " + std::to_string(id)}}, {"lockinguser", {"1000"}},
                                         {"lockingpc", {"1.1.1.1"}}, {"volumeid", {"1"}}});
        };
    };
    const Work cleanUp = [](quill::server::ApplicationStore& apps) { return apps.CleanUpDeleted(); };
    // The clean-up as installed: the other creation's unpublished first version is young.
    auto graced = server().config();
    graced.cleanupGraceSeconds = 600;
    auto drop = [&](long id) {
        if (AppValues(id, "dn").empty()) return;
        ASSERT_EQ(bean.Delete(context, AppDn(id)), S_OK) << bean.Errors().front().text1;
    };

    // One slot left, beside an application of this test's own that the clean-up can remove.
    CleanUp();
    const auto oldLimit = server().Values("(cn=server)", "maxapplications");
    const long limit = Entries() + 2;
    ASSERT_TRUE(setServerValue("maxapplications", {std::to_string(limit)}));
    ASSERT_TRUE(setServerValue("applicationcount", {std::to_string(Entries())}));
    const long filler = 3000;
    ASSERT_LT(New(filler, "Filler"), 0) << bean.Errors().front().text1;
    ASSERT_EQ(Counter(), limit - 1);

    for (const bool byCleanUp : {false, true}) {
        bool held = true;
        for (int readAt = 1; held && readAt < 40; ++readAt) {
            SCOPED_TRACE(std::string(byCleanUp ? "clean-up" : "creation") + " held before read " +
                         std::to_string(readAt));
            // The clean-up counts again when it removed an application: one is deleted for it.
            if (byCleanUp) drop(filler);
            // The creation that holds the last slot, held before it adds its entry.
            HeldDesigner holder(3, HeldDesigner::kChange, create(3100));
            ASSERT_TRUE(holder.Held());
            ASSERT_EQ(Counter(), limit) << "the slot is taken";
            HeldDesigner counting(readAt, HeldDesigner::kRead, byCleanUp ? cleanUp : create(3101), graced);
            held = counting.Held();
            if (held) {
                EXPECT_EQ(holder.Finish(), 1);
            }
            const int counted = counting.Finish();
            EXPECT_EQ(holder.Finish(), held ? -1 : 1);
            if (byCleanUp) {
                EXPECT_EQ(counted, 1);
                EXPECT_EQ(Counter(), Entries());
                ASSERT_LT(New(filler, "Filler"), 0) << bean.Errors().front().text1;
            } else {
                EXPECT_EQ(counted, 2) << "the second creation is refused";
                EXPECT_LE(Entries(), limit);
            }
            drop(3100);
            drop(3101);
            CleanUp();
            ASSERT_EQ(Counter(), limit - 1);
        }
        EXPECT_FALSE(held) << "the count completed once it was no longer held";
    }
    ASSERT_TRUE(setServerValue("maxapplications", oldLimit));
    drop(filler);
    CleanUp();
}

// The same for a commit: whatever step the designer is killed at, the working version the
// application names has its profile, and the clean-up keeps it.
TEST_F(Applications, ACommitKilledAtAnyStepLeavesNoWorkingVersionWithoutProfile)
{
    ASSERT_LT(New(1450, "Committed"), 0);
    auto commit = [](quill::server::ApplicationStore& apps) {
        return apps.Commit({1, 1450}, {{"lockinguser", {"1000"}}, {"lockingpc", {"1.1.1.1"}}});
    };
    int finished = -1;
    for (int killAt = 1; killAt < 40 && finished < 0; ++killAt) {
        SCOPED_TRACE(killAt);
        const int status = RunAsKilledDesigner(killAt, commit);
        ASSERT_TRUE(status == 0 || status == 1) << status;
        if (status == 1) finished = killAt;
        CleanUp();
        for (const char* named : {"workingvernum", "currentvernum"})
            for (const std::string& version : AppValues(1450, named))
                EXPECT_EQ(ProfileVersions(1450, "(appvernum=" + version + ")"), std::vector<std::string>{version}) << named;
    }
    EXPECT_GT(finished, 1);
    // The application goes on: committed once more and unlocked.
    ASSERT_LT(Commit(1450), 0);
    EXPECT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
}

// A clean-up of another designer placed at every step of a new application, a lock and a
// commit: whatever it removes, the version that the application ends up naming has its
// profile, and the lock and the commit still succeed (with the next number when the one they
// had prepared was taken away).
TEST_F(Applications, ACleanUpInsideANewALockOrACommitRemovesNothingTheyName)
{
    auto create = [](long id) -> Work {
        return [id](quill::server::ApplicationStore& apps) {
            return apps.Create({1, id}, {{"appname", {"Placed " + std::to_string(id)}}, {"lockinguser", {"1000"}},
                                         {"lockingpc", {"1.1.1.1"}}, {"volumeid", {"1"}}});
        };
    };
    const Work lock = [](quill::server::ApplicationStore& apps) {
        std::string result;
        return apps.Lock({1, 2470}, LockText("1000"), result);
    };
    const Work commit = [](quill::server::ApplicationStore& apps) {
        return apps.Commit({1, 2470}, {{"lockinguser", {"1000"}}, {"lockingpc", {"1.1.1.1"}}});
    };
    ASSERT_LT(New(2470, "Placed"), 0);
    ASSERT_LT(Commit(2470), 0);
    ASSERT_EQ(Unlock(2470, 1), S_OK);
    CleanUp();
    const struct {
        const char* what;
        bool mayFail;  // a new application stopped by the clean-up leaves nothing behind
    } kinds[] = {{"new", true}, {"lock", false}, {"commit", false}};
    for (const auto& kind : kinds) {
        bool paused = true;
        for (int pauseAt = 1; paused && pauseAt < 40; ++pauseAt) {
            SCOPED_TRACE(std::string(kind.what) + " held before change " + std::to_string(pauseAt));
            const long id = kind.mayFail ? 2480 + pauseAt : 2470;
            if (std::string(kind.what) == "commit") {
                ASSERT_LT(bean.Lock(context, 1, 2470, LockText("1000"), 0), 0);
                ASSERT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
            }
            const Work& work = std::string(kind.what) == "new" ? create(id) : std::string(kind.what) == "lock" ? lock : commit;
            const int status = RunPausedDesigner(pauseAt, work, [&] { CleanUp(); }, paused);
            EXPECT_TRUE(status == 1 || (kind.mayFail && status == 2)) << status;
            CleanUp();
            ExpectNamedVersionsHaveProfiles(id);
            // A creation that took its slot before the clean-up counted the slots again from
            // the entries, and then found its version taken, gives none back twice.
            if (kind.mayFail) {
                EXPECT_EQ(Counter(), Entries());
            }
            if (status == 1 && !kind.mayFail) {
                EXPECT_EQ(AppValues(id, "lockinguser"), std::vector<std::string>{"1000"});
                // Named and still there after another clean-up.
                const std::string working = AppValues(id, "workingvernum").at(0);
                EXPECT_EQ(ProfileVersions(id, "(appvernum=" + working + ")"), std::vector<std::string>{working});
            }
            if (!AppValues(id, "lockinguser").empty()) {
                ASSERT_EQ(UnlockAs(id, "1000", AppValues(id, "workingvernum").at(0)), S_OK) << bean.Errors().front().text1;
            }
            if (kind.mayFail && status == 2) {
                EXPECT_TRUE(AppValues(id, "dn").empty());
                EXPECT_TRUE(ProfileVersions(id, "").empty()) << "nothing of the stopped application is left";
            }
            if (kind.mayFail && status == 1) {  // made: it goes again, the installation's limit is small
                ASSERT_EQ(bean.Delete(context, AppDn(id)), S_OK) << bean.Errors().front().text1;
                CleanUp();
            }
        }
        EXPECT_FALSE(paused) << kind.what << " completed once the clean-up no longer came in between";
    }
    // After all that the application commits as ever.
    ASSERT_LT(bean.Lock(context, 1, 2470, LockText("1000"), 0), 0);
    ASSERT_LT(Commit(2470), 0);
    EXPECT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
}

// A mark younger than the grace time stays: its designer may be about to name the version.
TEST_F(Applications, TheCleanUpLeavesMarksYoungerThanTheGraceTime)
{
    ASSERT_LT(New(2499, "Young"), 0);
    ASSERT_LT(Commit(2499), 0);
    ASSERT_EQ(Unlock(2499, 1), S_OK);
    ASSERT_EQ(ProfileVersions(2499, "(appdeleted=1)"), std::vector<std::string>{"2"});
    auto config = server().config();
    config.cleanupGraceSeconds = 600;
    quill::server::DirectorySession session(config);
    const auto& a = server().admin();
    ASSERT_EQ(session.LoginUser(a.mailbox, a.location, a.password, "5.1").code, 0);
    quill::server::ErrorRecords errors;
    quill::server::FileStore store(config.storeRoot, 0);
    ASSERT_TRUE(quill::server::ApplicationStore(session, errors, store).CleanUpDeleted());
    EXPECT_EQ(ProfileVersions(2499, ""), (std::vector<std::string>{"1", "2"}));
    CleanUp();  // no grace here
    EXPECT_EQ(ProfileVersions(2499, ""), std::vector<std::string>{"1"});
}

// The installation's application counter after creations killed at every step, one that took
// its slot and never added its entry among them: the clean-up counts again from the entries.
// And a counter that says full while the entries say otherwise is counted again before a
// creation is refused.
TEST_F(Applications, TheApplicationCounterFollowsTheEntriesAfterKilledCreations)
{
    ASSERT_LT(New(2600, "Counted"), 0);
    ASSERT_EQ(Counter(), Entries());
    int finished = -1;
    for (int killAt = 1; killAt < 20 && finished < 0; ++killAt) {
        SCOPED_TRACE(killAt);
        const long id = 2600 + killAt;
        const int status = RunAsKilledDesigner(killAt, [id](quill::server::ApplicationStore& apps) {
            return apps.Create({1, id}, {{"appname", {"Counted " + std::to_string(id)}}, {"lockinguser", {"1000"}},
                                         {"lockingpc", {"1.1.1.1"}}, {"volumeid", {"1"}}});
        });
        ASSERT_TRUE(status == 0 || status == 1) << status;
        if (status == 1) finished = killAt;
        CleanUp();
        EXPECT_EQ(Counter(), Entries());
        if (!AppValues(id, "dn").empty()) {
            ASSERT_EQ(bean.Delete(context, AppDn(id)), S_OK) << bean.Errors().front().text1;
            CleanUp();
            EXPECT_EQ(Counter(), Entries());
        }
    }
    EXPECT_GT(finished, 1);

    // Full by the counter (the limit is 6 here), not by the entries.
    ASSERT_LT(Entries(), 5);
    ASSERT_TRUE(server().Apply("dn: cn=server," + server().config().suffix +
                               "\nchangetype: modify\nreplace: applicationcount\napplicationcount: 6\n"));
    ASSERT_LT(New(2650, "Room"), 0);
    EXPECT_TRUE(bean.HasError(codes::kSuccessWithData)) << bean.Errors().front().text1;
    EXPECT_EQ(Counter(), Entries());
}
