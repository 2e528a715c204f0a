// The application lifecycle through the exports against the process's private slapd and file
// store: new, open with its lock questions, saves, export and its undo, save as, delete
// refusals, close; and the state table as one table of cells.
#include "directory_fixture.h"
#include "new_app.h"
#include "vzapp.h"
#include "vzresults.h"
#include "vzstatebehaviour.h"

#include <quillserv.h>
#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace quillserv;

namespace {

// Calls the exported functions in-process and checks each result from several sides: the return
// code, the returned file info, the profile found in the directory and the program text in the
// store. A test writes local program files first, because the saves take their content from there,
// then calls an export and compares. A designer that ended without closing is played by taking the
// object off the open list, which leaves its lock on the server. Ids are noted before the call
// that may open them, so teardown can close whatever a failed test left behind.
class LifecycleTest : public test::DirectoryTest {
protected:
    // The base set-up comes first because the session user is read from its server. Customer 1
    // must match the customer number written into the helpers below, and the message boxes are
    // cleared so that a test counts only its own questions.
    void SetUp() override {
        test::DirectoryTest::SetUp();
        Session().userId = server_.Admin().mailbox;
        Session().customerId = 1;
        win::test::ClearMessageBoxes();
        // The program a new application starts from, as the installation puts it in the store.
        test::PutProgramTemplate(server_.Config().storeRoot);
    }
    // Closing comes before the base teardown, while the directory and store are still there to
    // release the lock. The lookup skips ids that never opened or are closed already.
    void TearDown() override {
        // Whatever a test left open is closed, so the next one starts from a clean server.
        for (int id : opened_)
            if (FindOpenApp(1, id)) VZFileClose(1, id);
        test::DirectoryTest::TearDown();
    }

    // Leaves the result code to the caller, but records a failure to get an id itself. The id is
    // noted before the creation, so an application that opens and then reports an error is still
    // closed at teardown.
    int NewApp(const std::string& name, int* id, VZFileInfo* info) {
        EXPECT_EQ(VZGetUnusedID(id), 0);
        WriteLocal(name, "program of " + name);
        opened_.push_back(*id);
        return test::CreateApp(*id, name, info);
    }
    // The result is returned unchecked because some tests expect the open to be declined.
    int Open(int id, const std::string& name, VZFileInfo* info) {
        const VZFileRequest request = test::AppRequest(id, name);
        opened_.push_back(id);
        return VZFileOpen(&request, info);
    }
    // The extension is appended to the text as well as to the name: writing "second" for Lines
    // gives a Lines.ed that holds "second.ed". Comparisons with a local or stored program must
    // therefore include the ".ed".
    void WriteLocal(const std::string& name, const std::string& text) {
        for (const char* ext : {".ed", ".run", ".rll"}) std::ofstream(folder_ + name + ext) << text << ext;
    }
    // A missing file reads as an empty string, so a download that did not happen shows up as a
    // failed comparison.
    std::string ReadLocal(const std::string& name) {
        std::ifstream in(folder_ + name + ".ed");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The visible (saved) version's profile of an application.
    VZAppProfile Saved(int id) {
        // A failed search is recorded as a test failure but does not stop the test; the profile is
        // then returned as the search left it.
        VZAppProfile p;
        CLDAPFilter f("APPPROFILE");
        f.AddIntCondition("appprofid", id, kOpEqual);
        f.AddIntCondition("customerid", 1, kOpEqual);
        f.AddIntCondition("visible", 1, kOpEqual);
        EXPECT_EQ(VZAppProfileInterface::SearchByFilter(&p, f), 0);
        return p;
    }
    // The program file of a saved version as the server's store holds it.
    std::string Stored(int id, int version) {
        // For application 5, version 2 the path ends in apps/c1/a5/v2/program.ed. A version
        // without a program file gives an empty string.
        std::ifstream in(server_.StoreRoot() + "/apps/c1/a" + std::to_string(id) + "/v" + std::to_string(version) +
                         "/program.ed");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Ids stay here after a close and may appear more than once, as when a test creates an
    // application and reopens it.
    std::vector<int> opened_;
};

TEST_F(LifecycleTest, NewSavesOnceAsIncompleteAndRefusesTakenIdsAndNames) {
    int id = 0;
    VZFileInfo info{};
    ASSERT_EQ(NewApp("Sales", &id, &info), 0) << Log();
    EXPECT_EQ(info.appId, id);
    EXPECT_STREQ(info.appName, "Sales");
    EXPECT_NE(info.newEDPath[0], 0);
    VZAppProfile saved = Saved(id);
    // The test has made no save call of its own yet, so this version can only come from New.
    EXPECT_EQ(saved.appId, id) << "the first incomplete save made a visible version";
    EXPECT_EQ(saved.compiledOk, 0);

    struct Case {
        const char* what;
        int appId;
        const char* name;
        int expected;
    } cases[] = {
        {"already open here", id, "Sales", kRcAlreadyOpen},
    };
    for (const auto& c : cases) {
        VZFileRequest request{};
        request.customerId = 1;
        request.appId = c.appId;
        std::snprintf(request.name, sizeof request.name, "%s", c.name);
        EXPECT_EQ(VZFileNew(&request, &info), c.expected) << c.what;
    }
    // The close is what moves the next refusals past the open check: the same id and name that
    // gave kRcAlreadyOpen above now give 101.
    ASSERT_EQ(VZFileClose(1, id), 0) << Log();
    // The code tells which part collides: 101 for both, 102 for the id alone, 103 for the name
    // alone. The offset of 7 merely makes the id differ from the application's own.
    const Case closed[] = {
        {"id and name of one application", id, "Sales", 101},
        {"id in use", id, "Other", 102},
        {"name in use under another id", id + 7, "Sales", 103},
    };
    for (const auto& c : closed) {
        VZFileRequest request{};
        request.customerId = 1;
        request.appId = c.appId;
        std::snprintf(request.name, sizeof request.name, "%s", c.name);
        EXPECT_EQ(VZFileNew(&request, &info), c.expected) << c.what;
        EXPECT_EQ(FindOpenApp(1, c.appId), c.appId == id ? nullptr : nullptr);
    }
}

TEST_F(LifecycleTest, OpenDownloadsTheSavedProgramAndAsksBeforeTakingOverTheOwnLock) {
    int id = 0;
    VZFileInfo info{};
    ASSERT_EQ(NewApp("Lines", &id, &info), 0) << Log();
    // A text other than the one New started with, so the later download proves that the last save
    // came down and not the first.
    WriteLocal("Lines", "second");
    ASSERT_EQ(VZFileSave(1, id, 0, 11, &info), 0) << Log();
    // The designer ends without closing: the lock stays, held under the same user.
    VZQuillmakerApp* app = FindOpenApp(1, id);
    // The object leaves the open list before it is deleted, or the list would keep a dangling
    // pointer and the next open would find it.
    RemoveOpenApp(app);
    delete app;
    // Without the local copy, the later comparison can succeed only if the open brings the program
    // down again.
    std::remove((folder_ + "Lines.ed").c_str());

    // The answer is queued before the call because the question is asked inside it.
    win::test::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(Open(id, "Lines", &info), kRcOpenDeclinedOwnLock);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text,
              "Application is locked. If opened, it can no longer be recovered from another copy. Do you want to "
              "open this application?");
    win::test::AnswerNextMessageBox(IDYES);
    ASSERT_EQ(Open(id, "Lines", &info), 0) << Log();
    EXPECT_EQ(ReadLocal("Lines"), "second.ed") << "the last saved program came down";
    ASSERT_EQ(VZFileClose(1, id), 0);
    // Drops the questions recorded by the earlier opens, so the empty check below speaks for the
    // last open alone.
    win::test::ClearMessageBoxes();
    ASSERT_EQ(Open(id, "Lines", &info), 0) << Log();
    EXPECT_TRUE(win::test::MessageBoxes().empty()) << "a closed application opens without a question";
}

TEST_F(LifecycleTest, CompleteSaveExportAndUndoExportKeepTheFlagsAndTheServiceEntry) {
    int id = 0;
    VZFileInfo info{};
    ASSERT_EQ(NewApp("Menu", &id, &info), 0) << Log();
    // The third argument is the complete flag and the fourth selects the operation: by the checks
    // below, 11 saves, 12 exports and 13 undoes the export. The application is still incomplete
    // here, so the export is refused.
    EXPECT_EQ(VZFileSave(1, id, 0, 12, &info), kRcExportIncomplete);
    EXPECT_EQ(VZFileSave(1, id, 0, 14, &info), kRcNoStateRow);
    ASSERT_EQ(VZFileSave(1, id, 1, 11, &info), 0) << Log();
    EXPECT_EQ(Saved(id).compiledOk, 1);
    // The service entry follows the complete flag: it is found after this complete save and must
    // be gone again after the incomplete one at the end.
    VZAppServiceRec service;
    ASSERT_EQ(VZAppService::Search(1, id, kServiceId, &service), 0) << Log();
    EXPECT_EQ(service.serviceIdText, "QVRX");
    EXPECT_EQ(service.mediaType, Saved(id).appMediaType + 1);

    ASSERT_EQ(VZFileSave(1, id, 1, 12, &info), 0) << Log();
    EXPECT_EQ(Saved(id).importable, 1);
    // The open object's state must change along with the saved profile, not only after a reopen.
    EXPECT_EQ(FindOpenApp(1, id)->state.importable, 1);
    ASSERT_EQ(VZFileSave(1, id, 1, 13, &info), 0) << Log();
    EXPECT_EQ(Saved(id).importable, 0);
    // Undoing the export clears importable alone; the application stays complete.
    EXPECT_EQ(Saved(id).compiledOk, 1);

    // Complete to incomplete asks first; No changes nothing.
    win::test::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(VZFileSave(1, id, 0, 11, &info), kRcAnsweredNo);
    EXPECT_EQ(Saved(id).compiledOk, 1);
    win::test::AnswerNextMessageBox(IDYES);
    ASSERT_EQ(VZFileSave(1, id, 0, 11, &info), 0) << Log();
    EXPECT_EQ(Saved(id).compiledOk, 0);
    EXPECT_EQ(VZAppService::Search(1, id, kServiceId, &service), kRcNoService);
}

TEST_F(LifecycleTest, SaveAsAndDeleteRefusals) {
    int a = 0, b = 0;
    VZFileInfo info{};
    ASSERT_EQ(NewApp("Source", &a, &info), 0) << Log();
    ASSERT_EQ(VZFileSave(1, a, 1, 11, &info), 0) << Log();
    ASSERT_EQ(NewApp("Target", &b, &info), 0) << Log();
    // The same call is repeated after the target is closed. Only then does it get as far as the
    // question, which shows that the open target was the obstacle here.
    EXPECT_EQ(VZFileSaveAs(1, a, 0, 1, b, "Target", 1, 0, &info), kRcCommitFailed) << "target open here";
    EXPECT_EQ(VZFileDelete(1, b, "Target", 0), kRcDeleteOpenHere);
    ASSERT_EQ(VZFileClose(1, b), 0);

    win::test::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(VZFileSaveAs(1, a, 0, 1, b, "Target", 1, 0, &info), kRcAnsweredNo);

    // Save as onto a new id: the object becomes the new application, the source is let go.
    int c = 0;
    ASSERT_EQ(VZGetUnusedID(&c), 0);
    // Keeps the new id above the target's: with b = 5, an unused id of 4 becomes 6, while 9 stays
    // 9.
    c = std::max(c, b + 1);
    WriteLocal("Copy", "copied");
    opened_.push_back(c);
    ASSERT_EQ(VZFileSaveAs(1, a, 1, 1, c, "Copy", 1, 0, &info), 0) << Log();
    EXPECT_EQ(info.appId, c);
    EXPECT_EQ(FindOpenApp(1, a), nullptr);
    ASSERT_NE(FindOpenApp(1, c), nullptr);
    EXPECT_EQ(Saved(c).compiledOk, 1);

    EXPECT_EQ(VZFileDelete(1, 999, "Nothing", 0), kRcDeleteNoSuchApp);
    EXPECT_EQ(VZFileDelete(1, b, "Target", 0), 0) << Log();
    // A second delete gives the same answer as an id that never existed.
    EXPECT_EQ(VZFileDelete(1, b, "Target", 0), kRcDeleteNoSuchApp);
}

// The recovery record the designer keeps of an open application.
VZRecoveryInfo RecoveryOf(const VZQuillmakerApp& app) {
    // A snapshot by value, to be taken while the object still lives. The copied length is that of
    // the destination fields, so VZFileInfo must be at least that large.
    VZRecoveryInfo r{};
    VZFileInfo current{}, working{};
    app.FillFileInfo(&current);
    app.workingProfile.ToFileInfo(&working);
    std::memcpy(r.current, &current, sizeof r.current);
    std::memcpy(r.working, &working, sizeof r.working);
    return r;
}

TEST_F(LifecycleTest, ARecoveredApplicationSavesButAStaleRecoveryChangesNothing) {
    int id = 0;
    VZFileInfo info{};
    ASSERT_EQ(NewApp("Rescue", &id, &info), 0) << Log();
    VZQuillmakerApp* app = FindOpenApp(1, id);
    // Taken before the object is deleted, since both halves are read from it.
    VZRecoveryInfo recovery = RecoveryOf(*app);
    RemoveOpenApp(app);  // the designer ended without closing; its lock stays
    delete app;
    WriteLocal("Rescue", "recovered");
    ASSERT_EQ(VZFileOpenOnRecovery(&recovery), 0);
    ASSERT_EQ(VZFileSave(1, id, 0, 11, &info), 0) << Log();
    VZAppProfile saved = Saved(id);
    EXPECT_EQ(Stored(id, saved.appVerNum), "recovered.ed");

    // The same user takes the lock over in another designer; the first one's recovery is stale.
    app = FindOpenApp(1, id);
    // Describes the lock as it is held now; the take-over below makes it out of date.
    VZRecoveryInfo stale = RecoveryOf(*app);
    RemoveOpenApp(app);
    delete app;
    win::test::AnswerNextMessageBox(IDYES);
    ASSERT_EQ(Open(id, "Rescue", &info), 0) << Log();
    VZQuillmakerApp* other = FindOpenApp(1, id);
    // Only taken off the list, not deleted: the recovery below needs the same id free in this
    // process, and the object is needed again to close the application.
    RemoveOpenApp(other);  // it lives in the other designer's process
    saved = Saved(id);
    WriteLocal("Rescue", "stale");
    // Opening on a stale recovery still succeeds; the lost lock shows only at the save.
    ASSERT_EQ(VZFileOpenOnRecovery(&stale), 0);
    EXPECT_NE(VZFileSave(1, id, 0, 11, &info), 0);
    VZAppProfile after = Saved(id);
    EXPECT_TRUE(after.Equals(saved)) << "version " << after.appVerNum << " after " << saved.appVerNum;
    EXPECT_EQ(Stored(id, after.appVerNum), "recovered.ed");
    VZQuillmakerApp* recovered = FindOpenApp(1, id);
    // The stale object must go before the other is put back, so that the lookup by id inside the
    // close finds the one that holds the lock.
    RemoveOpenApp(recovered);
    delete recovered;
    AddOpenApp(other);
    ASSERT_EQ(VZFileClose(1, id), 0) << Log();
}

TEST_F(LifecycleTest, DeleteRefusesApplicationsInUseOrLocked) {
    int id = 0;
    VZFileInfo info{};
    ASSERT_EQ(NewApp("InUse", &id, &info), 0) << Log();
    VZQuillmakerApp* app = FindOpenApp(1, id);
    RemoveOpenApp(app);  // locked on the server, not open here
    EXPECT_EQ(VZFileDelete(1, id, "InUse", 0), kRcDeleteLocked);
    // Back on the open list, so that the save and the close can find it.
    AddOpenApp(app);
    ASSERT_EQ(VZFileSave(1, id, 1, 11, &info), 0) << Log();
    ASSERT_EQ(VZFileClose(1, id), 0);
    // An import entry of application 999 that names this application as the imported one. It is
    // added straight to the directory, so no second application has to be built.
    const std::string imp = "dn: appimpid=999+customerid=1+appvernum=1+impedappid=" + std::to_string(id) +
                            "+impedcustid=1,@SUFFIX@\nobjectClass: APPIMP\nappimpid: 999\ncustomerid: 1\n"
                            "appvernum: 1\nimpedappid: " + std::to_string(id) + "\nimpedcustid: 1\n\n";
    const std::string service = "dn: appid=" + std::to_string(id) +
                                "+customerid=1+sysserviceid=3,@SUFFIX@\nobjectClass: APPSERVICEPROFILE\nappid: " +
                                std::to_string(id) + "\ncustomerid: 1\nsysserviceid: 3\n\n";
    server_.AddLdif(imp);
    EXPECT_EQ(VZFileDelete(1, id, "InUse", 0), kRcDeleteImported);
    server_.AddLdif(service);
    // The import entry is still present, so this also pins the order of the checks: assigned is
    // reported ahead of imported.
    EXPECT_EQ(VZFileDelete(1, id, "InUse", 0), kRcDeleteAssigned);
}

TEST_F(LifecycleTest, StateTableCells) {
    const VZStateBehaviour* table = VZStateBehaviour::Instance();
    struct Case {
        int complete, owner, usage, op;
        VZHandler handler;
        // In these cases a Return cell carries a nonzero code, and a cell with another handler
        // carries 0.
        int code;
    } cases[] = {
        {1, kLockedByNone, 3, kOpSaveAsIncomplete, VZHandler::Return, 68},
        {1, kLockedByNone, 2, kOpSaveAsIncomplete, VZHandler::Return, 67},
        {1, kLockedByNone, 0, kOpSaveAsIncomplete, VZHandler::QCI, 0},
        {0, kLockedByNone, 0, kOpSaveAsIncomplete, VZHandler::CI, 0},
        {1, kLockedByOther, 0, kOpSaveAsComplete, VZHandler::M20, 0},
        {0, kLockedByOther, 0, kOpSaveAsIncomplete, VZHandler::Return, 20},
        {1, kLockedByMe, 3, kOpSaveIncomplete, VZHandler::Return, 68},
        {1, kLockedByMe, 3, kOpUnexportComplete, VZHandler::Return, 23},
        {1, kLockedByMe, 1, kOpUnexportComplete, VZHandler::UC, 0},
        {1, kLockedByMe, 2, kOpExport, VZHandler::QEX, 0},
        {1, kLockedByMe, 0, kOpSaveIncomplete, VZHandler::QI, 0},
        {1, kLockedByMe, 0, kOpUnexportIncomplete, VZHandler::QUI, 0},
        {0, kLockedByMe, 0, kOpUnexportIncomplete, VZHandler::I0, 0},
        {0, kLockedByMe, 1, kOpSaveIncomplete, VZHandler::Return, 68},
        {1, kLockedByMe, 0, kOpSaveAsComplete, VZHandler::Return, 7},
        {0, kLockedByMe, 0, kOpSaveAsIncomplete, VZHandler::Return, 5},
    };
    // The state picks the row and the operation picks the cell in it. Complete, locked by me and
    // usage 3 is one row, where an incomplete save returns 68 and undoing the export returns 23.
    for (const auto& c : cases) {
        VZState s;
        s.complete = c.complete, s.lockOwner = c.owner, s.usage = c.usage;
        const VZStateRow* row = table->FindRow(s);
        // Stops the test on a missing row, because the next lines dereference it.
        ASSERT_NE(row, nullptr) << c.complete << c.owner << c.usage;
        EXPECT_EQ(row->cells[c.op].handler, c.handler) << row->name << " op " << c.op;
        EXPECT_EQ(row->cells[c.op].code, c.code) << row->name << " op " << c.op;
    }
    // States no row fits: an incomplete application that is imported, or assigned and unlocked.
    for (auto [complete, owner, usage] : {std::tuple{0, kLockedByMe, 2}, std::tuple{0, kLockedByNone, 1},
                                          std::tuple{0, kLockedByOther, 3}}) {
        VZState s;
        s.complete = complete, s.lockOwner = owner, s.usage = usage;
        // A state without a row gives null, so callers must test the result before they index its
        // cells. The owner counts: incomplete with usage 1 has a row when locked by me, but none
        // when unlocked.
        EXPECT_EQ(table->FindRow(s), nullptr);
    }
}

}  // namespace
