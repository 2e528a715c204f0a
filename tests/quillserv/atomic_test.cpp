// Saves that fail part-way: a wrapper around the real bean and file-transfer objects fails the
// k-th server call of a complete save, an export and a save as onto an existing application,
// for every k. Each attempt either saves a new version or leaves the saved one exactly as it
// was (program file, profile, imports, lists, service entry), the lock held and the flags as
// before; the same save then succeeds. The injected codes are also what the exports map.
#include "directory_fixture.h"
#include "new_app.h"
#include "wrapped_objects.h"
#include "vzapp.h"
#include "vzresults.h"

#include <com/bstr.h>
#include <com/classes.h>
#include <quillserv.h>
#include <server/file_transfer.h>
#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quillserv;
using namespace quillserv::test;
using quill::com::Bstr;
using quill::com::ComPtr;

namespace {

// What a failed save must leave as it was.
struct Snapshot {
    VZAppProfile saved;
    std::string program;
    int imports = 0, lists = 0;
    int serviceRc = 0;
    VZAppServiceRec service;
    std::string lockingUser;
    int complete = 0, importable = 0;
};

class AtomicSaveTest : public test::DirectoryTest {
protected:
    void SetUp() override {
        test::DirectoryTest::SetUp();
        // The real objects serve every wrapper: they keep nothing between calls that matters here.
        if (!g_realBean) {
            ASSERT_TRUE(InstallWrappers());
            // The client made its bean before: it gets a wrapped one now.
            test::DirectoryTest::TearDown();
            test::DirectoryTest::SetUp();
        }
        g_faults.Arm(0);
        Session().userId = server_.Admin().mailbox;
        PutProgramTemplate(server_.StoreRoot());
    }
    void TearDown() override {
        g_faults.Arm(0);
        for (int id : opened_)
            if (FindOpenApp(1, id)) VZFileClose(1, id);
        test::DirectoryTest::TearDown();
    }

    int NewApp(const std::string& name) {
        int id = 0;
        EXPECT_EQ(VZGetUnusedID(&id), 0);
        Write(name, "first");
        VZFileInfo info{};
        opened_.push_back(id);
        EXPECT_EQ(CreateApp(id, name, &info), 0) << Log();
        return id;
    }
    void Write(const std::string& name, const std::string& text) {
        for (const char* ext : {".ed", ".run", ".rll"}) std::ofstream(folder_ + name + ext) << text << ext;
    }
    int Count(const char* objectClass, const char* idName, int id, int version) {
        CLDAPFilter f(objectClass);
        f.AddIntCondition(idName, id, kOpEqual);
        f.AddIntCondition("appvernum", version, kOpEqual);
        CAttrList a;
        a.Add({"customerid"});
        EXPECT_GE(CLDAP::Instance()->Search(f, a, 0), 0);
        int n = 0;
        for (std::optional<std::string> e; SUCCEEDED(CLDAP::Instance()->GetNext(&e)) && e;) ++n;
        return n;
    }
    Snapshot Take(int id) {
        Snapshot s;
        CLDAPFilter f("APPPROFILE");
        f.AddIntCondition("appprofid", id, kOpEqual);
        f.AddIntCondition("customerid", 1, kOpEqual);
        f.AddIntCondition("visible", 1, kOpEqual);
        EXPECT_EQ(VZAppProfileInterface::SearchByFilter(&s.saved, f), 0);
        std::ifstream in(server_.StoreRoot() + "/apps/c1/a" + std::to_string(id) + "/v" +
                         std::to_string(s.saved.appVerNum) + "/program.ed");
        std::stringstream text;
        text << in.rdbuf();
        s.program = text.str();
        s.imports = Count("APPIMP", "appimpid", id, s.saved.appVerNum);
        s.lists = Count("APPRPL", "apprplid", id, s.saved.appVerNum);
        s.serviceRc = VZAppService::Search(1, id, kServiceId, &s.service);
        CLDAPFilter lock("APPLICATION");
        lock.AddIntCondition("appid", id, kOpEqual);
        CAttrList a;
        a.Add({"lockinguser"});
        EXPECT_GE(CLDAP::Instance()->Search(lock, a, 0), 0);
        std::optional<std::string> e;
        CLDAP::Instance()->GetNext(&e);
        std::string_view rest = e ? std::string_view(*e) : std::string_view();
        GetNextStringValue(rest, &s.lockingUser);
        if (VZQuillmakerApp* app = FindOpenApp(1, id)) s.complete = app->state.complete, s.importable = app->state.importable;
        return s;
    }
    void ExpectSame(const Snapshot& a, const Snapshot& b, const std::string& where) {
        EXPECT_TRUE(a.saved.Equals(b.saved)) << where << ": saved version " << a.saved.appVerNum << " vs "
                                             << b.saved.appVerNum;
        EXPECT_EQ(a.program, b.program) << where;
        EXPECT_EQ(a.imports, b.imports) << where;
        EXPECT_EQ(a.lists, b.lists) << where;
        EXPECT_EQ(a.serviceRc, b.serviceRc) << where;
        EXPECT_TRUE(a.service == b.service) << where;
        EXPECT_EQ(a.lockingUser, b.lockingUser) << where;
        EXPECT_EQ(a.complete, b.complete) << where;
        EXPECT_EQ(a.importable, b.importable) << where;
    }

    // Fails the k-th server call of `save` for k = 1, 2, ... until a save runs without reaching
    // the fault; `prepare` sets up each attempt, `undo` brings the application back between
    // rounds. Returns the number of rounds.
    template <typename Prepare, typename Save, typename Undo>
    int EveryCall(int id, Prepare prepare, Save save, Undo undo) {
        int k = 1;
        for (;; ++k) {
            prepare(k);
            Snapshot before = Take(id);
            g_faults.Arm(k);
            int rc = save();
            bool hit = g_faults.hit;
            g_faults.Arm(0);
            if (!hit) {
                EXPECT_EQ(rc, 0) << Log();
                break;
            }
            if (rc != 0) {
                ExpectSame(before, Take(id), "call " + std::to_string(k) + " failed (" + std::to_string(rc) + ")");
                EXPECT_EQ(save(), 0) << "the same save again after call " << k << " failed\n" << Log();
            }
            undo();
            if (::testing::Test::HasFailure()) break;
        }
        return k;
    }

    std::vector<int> opened_;
};

TEST_F(AtomicSaveTest, ACompleteSaveAndAnExportAreAllOrNothingAtEveryServerCall) {
    int id = NewApp("Atom");
    VZFileInfo info{};
    ASSERT_EQ(VZFileSave(1, id, 1, 11, &info), 0) << Log();
    VZImportedApp one[] = {{1, 4001, 0}, {0, 0, 0}};
    VZImportList imports{1, id, one, nullptr};
    ASSERT_EQ(VZGetDataFromQW(&imports), 0);
    ASSERT_EQ(VZFileSave(1, id, 1, 11, &info), 0) << Log();

    VZImportedApp two[] = {{1, 4001, 0}, {1, 4002, 0}, {0, 0, 0}};
    VZUsedResPerm lists[] = {{1, id, 0, 7, 2}, {0, 0, 0, 0, 0}};
    auto prepare = [&](int k) {
        Write("Atom", "round " + std::to_string(k));
        VZImportList changed{1, id, two, lists};
        ASSERT_EQ(VZFileImport(&changed), 0);
        ASSERT_EQ(VZResPermUsed(1, id, &changed), 0);
        FindOpenApp(1, id)->workingProfile.appMediaType = k % 3;  // a changed profile: every step runs
    };
    int rounds = EveryCall(
        id, prepare, [&] { return VZFileSave(1, id, 1, 11, &info); }, [] {});
    EXPECT_GT(rounds, 10);

    rounds = EveryCall(
        id, prepare, [&] { return VZFileSave(1, id, 1, 12, &info); },
        [&] { ASSERT_EQ(VZFileSave(1, id, 1, 13, &info), 0) << Log(); });
    EXPECT_GT(rounds, 10);
}

TEST_F(AtomicSaveTest, ASaveAsOntoAnExistingApplicationIsAllOrNothing) {
    int target = NewApp("Goal");
    VZFileInfo info{};
    ASSERT_EQ(VZFileSave(1, target, 1, 11, &info), 0) << Log();
    ASSERT_EQ(VZFileClose(1, target), 0);
    int source = NewApp("Origin");
    ASSERT_EQ(VZFileSave(1, source, 1, 11, &info), 0) << Log();
    Write("Goal", "saved as");
    auto prepare = [&](int) {};
    int k = 1;
    for (;; ++k) {
        Snapshot goal = Take(target), origin = Take(source);
        g_faults.Arm(k);
        win::test::AnswerNextMessageBox(IDYES);
        int rc = VZFileSaveAs(1, source, 1, 1, target, "Goal", 1, 0, &info);
        bool hit = g_faults.hit;
        g_faults.Arm(0);
        win::test::ClearMessageBoxes();
        if (!hit || rc == 0) {
            ASSERT_EQ(rc, 0) << Log();
            break;
        }
        ExpectSame(goal, Take(target), "target, call " + std::to_string(k));
        ExpectSame(origin, Take(source), "source, call " + std::to_string(k));
        ASSERT_NE(FindOpenApp(1, source), nullptr);
        if (HasFailure()) break;
    }
    (void)prepare;
    EXPECT_GT(k, 10);
    ASSERT_NE(FindOpenApp(1, target), nullptr);
    EXPECT_EQ(FindOpenApp(1, source), nullptr);
}

TEST_F(AtomicSaveTest, SpaceErrorsAreMappedAndOtherFailuresPassThrough) {
    int id = NewApp("Mapped");
    VZFileInfo info{};
    struct Case {
        long code;
        int expected;
    } cases[] = {{60657, 62}, {60656, 63}, {60658, 64}, {81, 60}};
    for (const auto& c : cases) {
        // The first server call of an incomplete save is the in-use query: 36 unless mapped.
        g_faults.Arm(1, c.code);
        int rc = VZFileSave(1, id, 0, 11, &info);
        g_faults.Arm(0);
        EXPECT_EQ(rc, c.expected == 60 ? kRcDirectoryFailed : c.expected) << c.code;
    }
    // Error 3 is the application limit only for new and save as.
    g_faults.Arm(1, 3);
    EXPECT_EQ(VZFileSave(1, id, 0, 11, &info), kRcDirectoryFailed);
    g_faults.Arm(0);
    int other = 0;
    ASSERT_EQ(VZGetUnusedID(&other), 0);
    VZFileRequest request{};
    request.customerId = 1;
    request.appId = other;
    std::snprintf(request.name, sizeof request.name, "Limited");
    g_faults.Arm(1, 3);
    EXPECT_EQ(VZFileNew(&request, &info), kRcLimitReached);
    g_faults.Arm(0);
    // A failure that is not the directory's, after a directory failure in an earlier export, is
    // not mapped: the upload fails because the local program file is gone.
    g_faults.Arm(1, 60657);
    EXPECT_EQ(VZFileSave(1, id, 0, 11, &info), kRcDiskFull);
    g_faults.Arm(0);
    std::filesystem::remove(folder_ + "Mapped.ed");
    EXPECT_EQ(VZFileSave(1, id, 0, 11, &info), kRcFailed) << Log();
}

}  // namespace
