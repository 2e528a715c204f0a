// Designers in processes of their own and the lock of one application: two administrators
// opening it at the same moment, round after round, of whom the directory gives the lock to
// exactly one; a lock taken over, after which the designer that lost it closes; and designers
// killed at every step of File > Open and File > New, after which the owner opens his work.
#include "designer_child.h"
#include "directory_fixture.h"
#include "new_app.h"
#include "vzapp.h"
#include "vzresults.h"
#include "wxvinterface.h"

#include <quillserv.h>
#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <filesystem>
#include <fstream>

using namespace quillserv;

namespace {

using test::Child;

class LockRaceTest : public test::DirectoryTest {
protected:
    // A designer of `user` in a process of its own, in a fresh session.
    std::unique_ptr<Child> Designer(const quill::testing::TestUser& user, const std::string& folder) {
        const auto& config = server_.Config();
        return std::make_unique<Child>(server_.Login(user), user, dir_ / folder, config.fileTransferAccount,
                                       config.fileTransferPassword);
    }
    quill::testing::TestUser SecondAdministrator() {
        static int serial = 0;
        return server_.AddUser("77" + std::to_string(::getpid() % 1000) + std::to_string(++serial), "Secret-Pass-91",
                               true);
    }
    // A new application, made and closed here.
    int Application(const std::string& name) {
        test::PutProgramTemplate(server_.StoreRoot());
        Session().userId = server_.Admin().mailbox;
        int id = 0;
        EXPECT_EQ(VZGetUnusedID(&id), 0);
        std::ofstream(folder_ + name + ".ed") << name;
        VZFileInfo info{};
        EXPECT_EQ(test::CreateApp(id, name, &info), 0) << Log();
        EXPECT_EQ(VZFileClose(1, id), 0) << Log();
        return id;
    }
    // The lock as the application's entry holds it: "holder@working version".
    std::string Lock(int id) {
        const std::string entry = "(&(objectClass=APPLICATION)(appid=" + std::to_string(id) + "))";
        auto holder = server_.Values(entry, "lockinguser");
        auto working = server_.Values(entry, "workingvernum");
        return (holder.empty() ? "" : holder[0]) + "@" + (working.empty() ? "" : working[0]);
    }
    // Runs `command` for application `id` in a designer of its own that is killed before its
    // killAt-th change of the directory: true when it was killed, false when the command finished
    // (the designer then closes the application again).
    bool KilledAt(int killAt, const std::string& command, int id) {
        auto child = Designer(server_.Admin(), "killed" + std::to_string(killAt));
        EXPECT_EQ(child->Do("killat " + std::to_string(killAt)), 0);
        const int rc = child->Do(command);
        if (rc == -100) return true;
        EXPECT_EQ(rc, 0) << Log();
        EXPECT_EQ(child->Do("close " + std::to_string(id)), 0);
        child->Send("quit");
        return false;
    }
    // The store's files of application `id` that hold exactly `text`.
    std::vector<std::string> StoredWith(int id, const std::string& text) {
        std::vector<std::string> found;
        std::error_code error;
        const auto folder = std::filesystem::path(server_.StoreRoot()) / "apps" / "c1" / ("a" + std::to_string(id));
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder, error)) {
            if (!file.is_regular_file()) continue;
            std::ifstream in(file.path());
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (content == text) found.push_back(file.path().string());
        }
        return found;
    }
    std::vector<std::string> Discarded(int id) {
        return server_.Values("(&(objectClass=APPPROFILE)(appprofid=" + std::to_string(id) + ")(appdeleted=1))",
                              "appvernum");
    }
};

TEST_F(LockRaceTest, ExactlyOneOfTwoAdministratorsGetsTheLockInEveryRound) {
    const int id = Application("Race");
    auto second = SecondAdministrator();
    auto designerA = Designer(server_.Admin(), "a");
    auto designerB = Designer(second, "b");
    Child& a = *designerA;
    Child& b = *designerB;
    for (int round = 0; round < 30; ++round) {
        a.Send("open " + std::to_string(id) + " Race");
        b.Send("open " + std::to_string(id) + " Race");
        int ra = a.Answer(), rb = b.Answer();
        std::vector<int> got = {ra, rb};
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, (std::vector<int>{0, kRcOpenLockedByOther})) << "round " << round << ": " << ra << ", " << rb;
        Child& winner = ra == 0 ? a : b;
        winner.Send("close " + std::to_string(id));
        ASSERT_EQ(winner.Answer(), 0) << "round " << round;
    }
    a.Send("quit");
    b.Send("quit");
}

// Designer A holds the lock; designer B, the same user in another session, takes it over.
// A's close then leaves B's lock and working version alone and says the lock was lost. B
// closes; another administrator locks; A's second stale close leaves that lock alone too, and
// its holder saves.
TEST_F(LockRaceTest, AStaleCloseLeavesTheLockThatWasTakenOverAlone) {
    const int id = Application("Taken");
    const std::string open = "open " + std::to_string(id) + " Taken", close = "close " + std::to_string(id);
    const std::string admin = server_.Admin().mailbox;
    auto a = Designer(server_.Admin(), "a");
    auto b = Designer(server_.Admin(), "b");
    ASSERT_EQ(a->Do(open), 0);
    const std::string heldByA = Lock(id);
    ASSERT_EQ(b->Do("no"), 0);
    ASSERT_EQ(b->Do(open), kRcOpenDeclinedOwnLock) << "B is asked first, and No leaves A's lock";
    ASSERT_EQ(Lock(id), heldByA);
    ASSERT_EQ(b->Do("yes"), 0);
    ASSERT_EQ(b->Do(open), 0);
    const std::string heldByB = Lock(id);
    ASSERT_NE(heldByB, heldByA);
    ASSERT_EQ(heldByB.substr(0, heldByB.find('@')), admin);

    EXPECT_EQ(a->Do(close), kRcLockLost);
    EXPECT_EQ(Lock(id), heldByB);
    const std::string bWorking = heldByB.substr(heldByB.find('@') + 1);
    EXPECT_EQ(std::count(Discarded(id).begin(), Discarded(id).end(), bWorking), 0) << "B's working version stays";
    EXPECT_EQ(b->Do("save " + std::to_string(id)), 0);

    // The two-user round: A opens again, B takes over and closes, another administrator locks.
    ASSERT_EQ(b->Do(close), 0);
    ASSERT_EQ(a->Do(open), 0);
    ASSERT_EQ(b->Do("yes"), 0);
    ASSERT_EQ(b->Do(open), 0);
    ASSERT_EQ(b->Do(close), 0);
    auto second = SecondAdministrator();
    auto c = Designer(second, "c");
    ASSERT_EQ(c->Do(open), 0);
    const std::string heldByC = Lock(id);
    ASSERT_EQ(heldByC.substr(0, heldByC.find('@')), second.mailbox);
    EXPECT_EQ(a->Do(close), kRcLockLost);
    EXPECT_EQ(Lock(id), heldByC);
    EXPECT_EQ(c->Do("save " + std::to_string(id)), 0) << "the holder's save finds its version";
    EXPECT_EQ(c->Do(close), 0);
    for (auto* child : {a.get(), b.get(), c.get()}) child->Send("quit");
}

// Designer A's lock is taken over by B, the same administrator in another session, while A has
// work it has not saved: A's save, each time, and its export and undo of the export say the lock
// was lost (the save failed as a commit, 31, which the designer showed as a connection failure)
// and store nothing, neither onto B's working version nor onto A's own dropped one, which the
// clean-up is about to remove. B's lock stays and B saves
// as ever; A's work reaches the server saved as another application.
TEST_F(LockRaceTest, ASaveAfterTheLockWasTakenOverSaysSoAndStoresNothing) {
    // As installed: a dropped version stays a while before the clean-up removes it.
    auto graced = server_.ChangeConfig("cleanup_grace_seconds", "600");
    const int id = Application("Kept");
    const std::string open = "open " + std::to_string(id) + " Kept", save = "save " + std::to_string(id);
    auto a = Designer(server_.Admin(), "a");
    auto b = Designer(server_.Admin(), "b");
    ASSERT_EQ(a->Do(open), 0);
    const std::string heldByA = Lock(id);
    ASSERT_EQ(b->Do("yes"), 0);
    ASSERT_EQ(b->Do(open), 0);
    const std::string heldByB = Lock(id);
    ASSERT_NE(heldByB, heldByA);

    // A's work, in its program folder as the designer writes it before it saves.
    const std::string work = "the work of designer A";
    std::ofstream(dir_ / "a" / "Kept.ed") << work;
    for (const char* command : {"save", "save", "export", "unexport"})
        EXPECT_EQ(a->Do(std::string(command) + " " + std::to_string(id)), kRcLockLost) << command;
    EXPECT_EQ(Lock(id), heldByB);
    EXPECT_EQ(StoredWith(id, work), std::vector<std::string>{}) << "nothing of A's is stored for the application";
    EXPECT_EQ(b->Do(save), 0);
    const std::string savedByB = Lock(id);

    int elsewhere = 0;
    ASSERT_EQ(VZGetUnusedID(&elsewhere), 0);
    std::ofstream(dir_ / "a" / "KeptElsewhere.ed") << work;
    ASSERT_EQ(a->Do("saveas " + std::to_string(id) + " KeptElsewhere " + std::to_string(elsewhere)), 0) << Log();
    EXPECT_FALSE(StoredWith(elsewhere, work).empty()) << "A's work is on the server";
    EXPECT_EQ(Lock(elsewhere).substr(0, Lock(elsewhere).find('@')), server_.Admin().mailbox);
    EXPECT_EQ(Lock(id), savedByB);
    EXPECT_EQ(a->Do("close " + std::to_string(elsewhere)), 0);
    EXPECT_EQ(b->Do("close " + std::to_string(id)), 0);
    for (auto* child : {a.get(), b.get()}) child->Send("quit");
}

// Designer A paused at each step of File > New, after the application entry is added and before
// its first save commits: B, the same user, takes the new application over and saves. A's New
// then goes on and must find the lock lost, not commit over B's lock nor release it.
TEST_F(LockRaceTest, ANewPausedBeforeItsFirstSaveLeavesALockTakenOverAlone) {
    test::PutProgramTemplate(server_.StoreRoot());
    Session().userId = server_.Admin().mailbox;
    int inWindow = 0;
    for (int pauseAt = 1; pauseAt < 60; ++pauseAt) {
        SCOPED_TRACE(pauseAt);
        int id = 0;
        ASSERT_EQ(VZGetUnusedID(&id), 0);
        const std::string app = std::to_string(id) + " Paused" + std::to_string(pauseAt);
        auto a = Designer(server_.Admin(), "a" + std::to_string(pauseAt));
        ASSERT_EQ(a->Do("pauseat " + std::to_string(pauseAt)), 0);
        a->Send("new " + app);
        if (a->Answer() != -200) break;  // New made fewer changes: every step was tried
        const std::string entry = "(&(objectClass=APPLICATION)(appid=" + std::to_string(id) + "))";
        const bool window = !server_.Values(entry, "lockinguser").empty() && server_.Values(entry, "currentvernum").empty();
        if (!window) {
            a->Send("go");
            a->Answer();
            a->Send("quit");
            if (inWindow) break;  // past the first save
            continue;
        }
        ++inWindow;
        auto b = Designer(server_.Admin(), "b" + std::to_string(pauseAt));
        ASSERT_EQ(b->Do("yes"), 0);
        ASSERT_EQ(b->Do("open " + app), 0) << Log();
        const std::string heldByB = Lock(id);
        a->Send("go");
        EXPECT_NE(a->Answer(), 0) << "A's New went on as if it held the lock";
        EXPECT_EQ(Lock(id), heldByB);
        EXPECT_EQ(b->Do("save " + std::to_string(id)), 0) << Log();
        EXPECT_EQ(b->Do("close " + std::to_string(id)), 0);
        for (auto* child : {a.get(), b.get()}) child->Send("quit");
    }
    EXPECT_GT(inWindow, 0) << "no step of New lies between the entry and the first save";
}

// Designer A paused at each step of File > Open, and of File > Save, while B, the same user,
// takes the application over: A is told its lock is lost, B saves, and no version A prepared is
// left behind where the clean-up cannot find it (A made it a version the application no longer
// named, unmarked, after B's take-over had dropped it).
TEST_F(LockRaceTest, AnOpenOrSavePausedAtEachStepLeavesNothingBehindATakeOver) {
    const int id = Application("Paused");
    const std::string app = std::to_string(id) + " Paused";
    const std::string profiles = "(&(objectClass=APPPROFILE)(appprofid=" + std::to_string(id) + "))";
    for (const std::string command : {"open", "save"}) {
        int taken = 0;
        for (int pauseAt = 1; pauseAt < 30; ++pauseAt) {
            SCOPED_TRACE(command + " paused at " + std::to_string(pauseAt));
            // As installed: what the take-over drops stays a while before a clean-up removes it.
            auto graced =
                std::make_unique<quill::testing::ConfigChange>(server_.Config().path, "cleanup_grace_seconds", "600");
            auto a = Designer(server_.Admin(), command + "-a" + std::to_string(pauseAt));
            if (command == "save") {
                ASSERT_EQ(a->Do("open " + app), 0) << Log();
            }
            ASSERT_EQ(a->Do("pauseat " + std::to_string(pauseAt)), 0);
            a->Send(command + " " + app);
            if (a->Answer() != -200) {  // it made fewer changes: every step was tried
                a->Do("close " + std::to_string(id));
                a->Send("quit");
                break;
            }
            const bool locked = Lock(id).front() != '@';
            auto b = Designer(server_.Admin(), command + "-b" + std::to_string(pauseAt));
            if (locked) {
                ASSERT_EQ(b->Do("yes"), 0);
            }
            ASSERT_EQ(b->Do("open " + app), 0) << Log();
            const std::string heldByB = Lock(id);
            a->Send("go");
            const int done = a->Answer();
            taken += locked;
            if (done == 0 || command == "save") {
                EXPECT_NE(a->Do("save " + std::to_string(id)), 0);
                EXPECT_EQ(a->Do("close " + std::to_string(id)), kRcLockLost);
            }
            EXPECT_EQ(Lock(id), heldByB);
            EXPECT_EQ(b->Do("save " + std::to_string(id)), 0) << Log();
            EXPECT_EQ(b->Do("close " + std::to_string(id)), 0);
            for (auto* child : {a.get(), b.get()}) child->Send("quit");

            // Every version the clean-up leaves is one the application keeps: its working
            // version and the committed ones before it, each naming the one it followed.
            graced.reset();
            ASSERT_EQ(CWXV::Instance()->CleanUpDeleted(), 0) << Log();
            std::set<std::string> kept;
            auto at = server_.Values("(&(objectClass=APPLICATION)(appid=" + std::to_string(id) + "))", "workingvernum");
            while (!at.empty() && kept.insert(at[0]).second)
                at = server_.Values("(&" + profiles + "(appvernum=" + at[0] + "))", "apppreviousvernum");
            for (const auto& version : server_.Values(profiles, "appvernum"))
                EXPECT_TRUE(kept.count(version)) << "version " << version << " is left for good";
        }
        EXPECT_GT(taken, 0) << command;
    }
}

constexpr const char kOwnLockQuestion[] =
    "Application is locked. If opened, it can no longer be recovered from another copy. Do you want to open this "
    "application?";

// Opens the application here as its owner would after his designer was killed, taking over the
// lock when asked; the question must come exactly when the application's entry is locked.
void OpenAsOwner(const std::string& lock, int id, const std::string& name, const std::string& log) {
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    const VZFileRequest request = test::AppRequest(id, name);
    VZFileInfo info{};
    ASSERT_EQ(VZFileOpen(&request, &info), 0) << "lock " << lock << "\n" << log;
    const bool locked = lock.front() != '@';
    EXPECT_EQ(win::test::MessageBoxTexts(), locked ? std::vector<std::string>{kOwnLockQuestion}
                                                   : std::vector<std::string>{})
        << "lock " << lock;
    EXPECT_EQ(VZFileClose(1, id), 0);
}

TEST_F(LockRaceTest, ADesignerKilledInsideOpenLeavesTheApplicationToItsOwner) {
    const int id = Application("KilledOpen");
    int finished = 0;
    for (int killAt = 1; killAt < 40 && !finished; ++killAt) {
        SCOPED_TRACE(killAt);
        if (!KilledAt(killAt, "open " + std::to_string(id) + " KilledOpen", id)) {
            finished = killAt;
            break;
        }
        // A delete sees the lock as the open does.
        const std::string lock = Lock(id);
        if (lock.front() != '@') {
            EXPECT_EQ(VZFileDelete(1, id, "KilledOpen", 0), kRcDeleteLocked) << lock;
        }
        OpenAsOwner(lock, id, "KilledOpen", Log());
    }
    EXPECT_GT(finished, 1) << "the open completed once the designer was no longer killed";
}

TEST_F(LockRaceTest, ADesignerKilledInsideNewLeavesTheApplicationToItsOwner) {
    test::PutProgramTemplate(server_.StoreRoot());
    Session().userId = server_.Admin().mailbox;
    int finished = 0;
    for (int killAt = 1; killAt < 60 && !finished; ++killAt) {
        SCOPED_TRACE(killAt);
        int id = 0;
        ASSERT_EQ(VZGetUnusedID(&id), 0);
        const std::string name = "KilledNew" + std::to_string(killAt);
        if (!KilledAt(killAt, "new " + std::to_string(id) + " " + name, id)) {
            finished = killAt;
            break;
        }
        // Killed before the application entry was added, there is nothing to open.
        if (server_.Values("(&(objectClass=APPLICATION)(appid=" + std::to_string(id) + "))", "dn").empty()) continue;
        OpenAsOwner(Lock(id), id, name, Log());
    }
    EXPECT_GT(finished, 1) << "the new application was made once the designer was no longer killed";
}

}  // namespace
