// The server-lists record and the checks of the program's blocks against the server's lists,
// through the real client-server library against the process's private slapd, over the real
// engine: the lists as the server gives them, the messages by list kind when it cannot, and
// what the checks name, drop and send.
#include "items_fixture.h"

#include "applications/resperm_check.h"
#include "applications/vzserverrec.h"
#include "applications/vzusrapp.h"
#include "applications/vzwinapp.h"
#include "vzsdo/softrecpbv.h"

#include "directory_fixture.h"

#include <quillserv.h>

#include <string>
#include <vector>

namespace {

// The directory fixture of the library's tests, driven from this fixture.
class DirectorySession : public quillserv::test::DirectoryTest {
public:
    // This object is a member of another fixture, so the test framework doesn't run its set-up or
    // tear-down. The owner has to call Begin and End itself, as a pair.
    void Begin() { SetUp(); }
    void End() { TearDown(); }
    quillserv::test::Directory& Server() { return server_; }

private:
    // The framework's test class leaves TestBody pure virtual. The empty body is what allows this
    // class to be created as an ordinary object.
    void TestBody() override {}
};

// Restriction lists every test finds on the server (added once per process).
constexpr LONG kLocalCalls = 21, kLongDistance = 22, kMissingList = 99;
// The language the seed gives customer 1.
constexpr LONG kEnglish = 3, kMissingLanguage = 42;

// Joins the application fixture with a live directory server. Tests put blocks and list references
// into the program, build a VZServerRec or run a check, then compare the message boxes shown and
// what is left in the blocks and the application.
class ServerListsTest : public ResPermUsageTest {
protected:
    void SetUp() override
    {
        ResPermUsageTest::SetUp();
        controller.localMode = FALSE; // the lists come from the server
        directory.Begin();
        // The server outlives a single test, and a directory refuses a second entry under the same
        // name, so the two lists are added only when a search finds none.
        if (quill::testing::TestServer::Shared().Values("(objectClass=RESTRICTIONPERMISSION)", "rplid").empty())
            directory.Server().AddLdif("dn: rplid=21,@SUFFIX@\nobjectClass: RESTRICTIONPERMISSION\nrplid: 21\n"
                                       "rplname: Local calls\n\n"
                                       "dn: rplid=22,@SUFFIX@\nobjectClass: RESTRICTIONPERMISSION\nrplid: 22\n"
                                       "rplname: Long distance\n\n");
        // Messages() must hold only what the test itself causes, so boxes raised during set-up are
        // dropped here.
        win::test::ClearMessageBoxes();
    }
    void TearDown() override
    {
        // Some tests stop the server and leave it stopped. It is started again before the session
        // ends, so that the next test finds it running.
        if (!directory.Server().Running())
            directory.Server().Start();
        directory.End();
        ResPermUsageTest::TearDown();
    }

    // Blocks of a type whose list or language field holds a value.
    PowerBlock* AddValued(Page* page, int type, const std::string& name, WORD field, LONG value)
    {
        PowerBlock* b = AddBlock(page, type, name.c_str());
        VZSoftRecPBV rec(RecordTypeForBlockType(type), b, b->handle, b->type);
        VZFieldValue(field, &rec).SetInt32(value);
        rec.StoreField(field);
        return b;
    }
    // A list of 0 stands for a block with no restriction list, as the block "None" in a later test
    // uses it.
    PowerBlock* AddThruDial(Page* page, const std::string& name, LONG list)
    {
        return AddValued(page, 405, name, 28026, list);
    }
    // Reads the lists the application records as used, in stored order. VZAddResPermReference adds
    // to them and VZCheckResPermReferences removes from them.
    std::vector<LONG> UsedLists()
    {
        std::vector<LONG> ids;
        VZRecArray* items = VZFieldValue(kUsedResPermField, activeApp).AsRecArray();
        for (int i = 0; i < items->GetSize(); ++i)
            ids.push_back(VZFieldValue(VZResPermItem::kListID, items->PeekAt(i)).AsInt32());
        return ids;
    }
    // Collects one numeric field from every row, in row order, so a single comparison covers
    // content, order and length.
    static std::vector<LONG> Column(VZServerRec& rec, WORD list, WORD field)
    {
        std::vector<LONG> values;
        VZRecArray* a = VZFieldValue(list, &rec).AsRecArray();
        for (int i = 0; i < a->GetSize(); ++i) values.push_back(VZFieldValue(field, a->PeekAt(i)).AsInt32());
        return values;
    }
    // The index is not checked here, so callers first make sure the row exists. The text is copied
    // into a std::string and does not depend on the record afterwards.
    static std::string TextAt(VZServerRec& rec, WORD list, WORD field, int i)
    {
        return static_cast<const char*>(VZFieldValue(field, VZFieldValue(list, &rec).AsRecArray()->PeekAt(i)).AsText());
    }
    static std::string Message(int id)
    {
        CString s;
        s.LoadString(id);
        return static_cast<const char*>(s);
    }
    // The text the check shows for a report of these lines.
    static std::string Report(int id, const std::string& lines)
    {
        std::string text = Message(id);
        // The resource text must contain %1: without it find returns npos and replace throws. With
        // 8103 and "Klingon\n", the block's line takes the place of the two characters %1.
        text.replace(text.find("%1"), 2, lines);
        return text;
    }

    DirectorySession directory;
};

TEST_F(ServerListsTest, TheRecordHoldsTheServersListsInItsOrderAndTheSeventeenPrompts)
{
    VZServerRec rec(VZServerRec::kAllLists);
    EXPECT_TRUE(Messages().empty());

    // The server's order is the export's order.
    VZResPermEntry* lists = nullptr;
    ASSERT_EQ(VZResPermToDisplay(&lists), 0);
    std::vector<LONG> serverOrder;
    // The array has no count; an entry whose rplId is 0 ends it. The caller owns the memory and
    // frees it once the ids are copied.
    for (VZResPermEntry* p = lists; p->rplId; ++p) serverOrder.push_back(p->rplId);
    VZFreeAllocatedMemory(lists);
    ASSERT_EQ(serverOrder.size(), 2u);
    EXPECT_EQ(Column(rec, VZServerRec::kResPermLists, VZServerRec::kResPermListID), serverOrder);
    // The position is looked up because the test does not fix the order in which the server
    // returns its lists.
    const int longDistance = rec.FindResPermListIndex(kLongDistance);
    ASSERT_GE(longDistance, 0);
    EXPECT_EQ(TextAt(rec, VZServerRec::kResPermLists, VZServerRec::kResPermName, longDistance), "Long distance");
    EXPECT_EQ(rec.FindResPermListIndex(kMissingList), -1);

    EXPECT_EQ(Column(rec, VZServerRec::kLanguages, VZServerRec::kLocalLanguageID), std::vector<LONG>{kEnglish});
    EXPECT_EQ(TextAt(rec, VZServerRec::kLanguages, VZServerRec::kLanguageName, 0), "English");
    EXPECT_EQ(rec.FindLanguageIndex(kEnglish), 0);
    // Here -1 is a language id, the one the "System" blocks below hold. The server does not list
    // it, so the result is the not-found index, also -1.
    EXPECT_EQ(rec.FindLanguageIndex(-1), -1);
    EXPECT_EQ(Column(rec, VZServerRec::kVolumes, VZServerRec::kVolumeID), std::vector<LONG>{1});

    VZRecArray* prompts = VZFieldValue(VZServerRec::kPrompts, &rec).AsRecArray();
    // A fatal check, because the reads below go up to index 16, the last of 17 rows.
    ASSERT_EQ(prompts->GetSize(), 17);
    EXPECT_EQ(TextAt(rec, VZServerRec::kPrompts, VZServerRec::kPromptName, 0), "<beep>");
    EXPECT_EQ(TextAt(rec, VZServerRec::kPrompts, VZServerRec::kPromptName, 9), "<beep> That number is busy, try later");
    EXPECT_EQ(TextAt(rec, VZServerRec::kPrompts, VZServerRec::kPromptName, 16), "Goodbye");
    // Even kAllLists leaves the applications empty; they are fetched by a separate
    // LoadApplications call.
    EXPECT_EQ(VZFieldValue(VZServerRec::kApplications, &rec).AsRecArray()->GetSize(), 0);
}

TEST_F(ServerListsTest, ApplicationsComeFromTheServerForTheListKind)
{
    if (quill::testing::TestServer::Shared().Values("(appprofid=4100)", "appname").empty())
        directory.Server().AddLdif(quillserv::test::Profile(4100, 0, "Sales", 1, 1, 1, "pc7", "clerk") +
                                   quillserv::test::Profile(4101, 0, "Support"));
    VZServerRec rec(1);
    rec.LoadApplications();
    EXPECT_TRUE(Messages().empty());
    VZRecArray* apps = VZFieldValue(VZServerRec::kApplications, &rec).AsRecArray();
    std::vector<std::string> names;
    VZSoftRec* sales = nullptr;
    for (int i = 0; i < apps->GetSize(); ++i) {
        names.push_back(static_cast<const char*>(VZFieldValue(25256, apps->PeekAt(i)).AsText()));
        // The search goes by name, since the list may hold other profiles. It runs to the end so
        // that a failure can print every name found.
        if (names.back() == "Sales") sales = apps->PeekAt(i);
    }
    ASSERT_NE(sales, nullptr) << ::testing::PrintToString(names);
    EXPECT_NE(dynamic_cast<VZUserApp*>(sales), nullptr);
    EXPECT_EQ(VZFieldValue(25255, sales).AsInt32(), 4100);
    EXPECT_EQ(VZFieldValue(25254, sales).AsInt32(), 1);
    EXPECT_EQ(std::string(VZFieldValue(25257, sales).AsText()), "Description of Sales");
    EXPECT_EQ(std::string(VZFieldValue(25258, sales).AsText()), "pc7");
    EXPECT_EQ(std::string(VZFieldValue(25259, sales).AsText()), "clerk");

    // The server's further entries: its list is complete, so nothing is added twice.
    const int before = apps->GetSize();
    rec.PumpApplications(before);
    EXPECT_EQ(VZFieldValue(VZServerRec::kApplications, &rec).AsRecArray()->GetSize(), before);

    // A fresh load replaces the list rather than growing it.
    rec.LoadApplications();
    EXPECT_EQ(VZFieldValue(VZServerRec::kApplications, &rec).AsRecArray()->GetSize(), before);
}

// slapd stopped: every list fails; which failures are shown depends on the kind alone, and the
// checks neither name nor drop anything on lists they could not read.
TEST_F(ServerListsTest, WithTheServerStoppedTheKindDecidesTheMessagesAndTheChecksRemoveNothing)
{
    PowerBlock* dial = AddThruDial(main, "Dial", kLocalCalls);
    AddValued(main, 403, "Lang", 28121, kMissingLanguage);
    ASSERT_EQ(VZAddResPermReference(activeApp, kLocalCalls), 0);
    // List 99 is not on the server, so a check that took an unreadable list for an empty one would
    // drop it. It must still be there after the checks below.
    ASSERT_EQ(VZAddResPermReference(activeApp, kMissingList), 0);
    directory.Server().Stop();
    ASSERT_FALSE(directory.Server().Running());

    // The order in shown counts: kAllLists must give 8070 and then 8069, while kind 2305 fails
    // without a message.
    struct Case {
        int kind;
        std::vector<std::string> shown;
    } cases[] = {
        {VZServerRec::kAllLists, {Message(8070), Message(8069)}},
        {0, {Message(8068)}},
        {1, {Message(8068)}},
        {2305, {}},
    };
    for (const Case& c : cases) {
        win::test::ClearMessageBoxes();
        VZServerRec rec(c.kind);
        EXPECT_EQ(Messages(), c.shown) << c.kind;
        // FindResPermListIndex gives -1 both for a list the server lacks and for lists that were
        // not read. HasResPermLists is what tells the two apart.
        EXPECT_FALSE(rec.HasResPermLists());
        EXPECT_EQ(rec.FindResPermListIndex(kLocalCalls), -1);
        // The prompts are complete even with the server stopped, so they do not depend on it.
        EXPECT_EQ(VZFieldValue(VZServerRec::kPrompts, &rec).AsRecArray()->GetSize(), 17);
    }
    win::test::ClearMessageBoxes();
    VZServerRec apps(1);
    // Building the kind 1 record has already shown 8068. Clearing again leaves only the message of
    // LoadApplications to be compared.
    win::test::ClearMessageBoxes();
    apps.LoadApplications();
    EXPECT_EQ(Messages(), std::vector<std::string>{Message(8067)});

    win::test::ClearMessageBoxes();
    VZCheckResPermReferences(activeApp, program);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Message(8068), Message(8070)}));
    EXPECT_EQ(UsedLists(), (std::vector<LONG>{kLocalCalls, kMissingList}));
    // The symbol is "RP" followed by the list id. It must stay in the engine as long as the
    // application's reference stays.
    EXPECT_NE(qpfFindSymbol("RP99"), nullptr);

    win::test::ClearMessageBoxes();
    VZCheckLanguageReferences(program);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Message(8068), Message(8069)}));
    // The temporary record lives until the end of the full expression, so the pointer from get()
    // is valid while the field is read.
    EXPECT_EQ(VZFieldValue(28026, std::make_unique<VZSoftRecPBV>(23003, dial, dial->handle, 405).get()).AsInt32(),
              kLocalCalls);
}

TEST_F(ServerListsTest, TheCheckNamesTenThruDialBlocksThenMoreAndDropsTheListsTheServerLacks)
{
    struct Case {
        const char* what;
        int onMain, onSecond;  // Thru-Dial blocks naming the missing list
        std::string lines;
    } cases[] = {
        {"one", 1, 0, "Dial0\n"},
        {"ten", 10, 0, "Dial0\nDial1\nDial2\nDial3\nDial4\nDial5\nDial6\nDial7\nDial8\nDial9\n"},
        {"twelve", 12, 0, "Dial0\nDial1\nDial2\nDial3\nDial4\nDial5\nDial6\nDial7\nDial8\nDial9\n<more blocks>\n"},
        // The eleventh on a later page is still announced.
        {"ten and one more on the next page", 10, 1,
         "Dial0\nDial1\nDial2\nDial3\nDial4\nDial5\nDial6\nDial7\nDial8\nDial9\n<more blocks>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty program. The framework's own set-up comes before the first of
        // these calls and its tear-down after the last, so the pairs stay balanced.
        TearDown();
        SetUp();
        // "Fine" names a list the server has and "None" names no list, so neither may appear in
        // the report.
        AddThruDial(main, "Fine", kLocalCalls);
        AddThruDial(main, "None", 0);
        for (int i = 0; i < c.onMain; ++i) AddThruDial(main, "Dial" + std::to_string(i), kMissingList);
        Page* second = AddPage("Second", SuperBlockPageType);
        for (int i = 0; i < c.onSecond; ++i) AddThruDial(second, "Late" + std::to_string(i), kMissingList);
        ASSERT_EQ(VZAddResPermReference(activeApp, kLocalCalls), 0);
        ASSERT_EQ(VZAddResPermReference(activeApp, kMissingList), 0);
        // The missing list is referenced twice on purpose: one check must remove it completely,
        // together with its symbol RP99.
        ASSERT_EQ(VZAddResPermReference(activeApp, kMissingList), 0);

        VZCheckResPermReferences(activeApp, program);
        // With twelve blocks, Dial0 to Dial9 are named and the single line "<more blocks>" covers
        // Dial10 and Dial11. In the last case it covers Late0 on the second page.
        EXPECT_EQ(Messages(), std::vector<std::string>{Report(8102, c.lines)});
        EXPECT_EQ(UsedLists(), std::vector<LONG>{kLocalCalls});
        EXPECT_EQ(qpfFindSymbol("RP99"), nullptr);
        EXPECT_NE(qpfFindSymbol("RP21"), nullptr);
    }
}

TEST_F(ServerListsTest, LanguageBlocksAreNamedOnlyForALanguageTheServerLacks)
{
    AddValued(main, 403, "System", 28121, -1);
    AddValued(main, 403, "English", 28121, kEnglish);
    AddValued(main, 403, "Klingon", 28121, kMissingLanguage);
    VZCheckLanguageReferences(program);
    EXPECT_EQ(Messages(), std::vector<std::string>{Report(8103, "Klingon\n")});

    win::test::ClearMessageBoxes();
    // Starts over without the Klingon block, to show that a program holding only -1 brings up no
    // message at all, not an empty report.
    TearDown();
    SetUp();
    AddValued(main, 403, "System", 28121, -1);
    VZCheckLanguageReferences(program);
    EXPECT_TRUE(Messages().empty());
}

// The controller answers the block records' question "does the server still have it?": a
// list or language it lacks becomes -2 in the block, but lists it could not read at all leave
// every block's choice as it was.
TEST_F(ServerListsTest, TheControllerMarksOnlyWhatTheServerLacksAndNothingWhenItCannotTell)
{
    struct Case {
        bool running;
        LONG list, language, listAfter, languageAfter;
    } cases[] = {
        {true, kLocalCalls, kEnglish, kLocalCalls, kEnglish},
        {true, kMissingList, kMissingLanguage, -2, -2},
        {false, kMissingList, kMissingLanguage, kMissingList, kMissingLanguage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running ? "server running" : "server stopped");
        // The cases share one program, so the names are kept distinct: Dial21r, Dial99r and
        // Dial99s.
        PowerBlock* dial = AddThruDial(main, "Dial" + std::to_string(c.list) + (c.running ? "r" : "s"), c.list);
        PowerBlock* lang =
            AddValued(main, 403, "Lang" + std::to_string(c.language) + (c.running ? "r" : "s"), 28121, c.language);
        // The server is not started again inside the loop, so the stopped case has to stay last in
        // the table; TearDown restarts it.
        if (!c.running)
            directory.Server().Stop();
        // Adding the blocks may itself mark the program as modified. Clearing the mark here makes
        // the last check depend on UpdateFinishedState alone.
        program->ClearModified();
        {
            // The real controller exists only inside these braces. Initialize then puts the
            // fixture's controller back before the blocks are read again.
            VZWinApp winApp(::GetModuleHandle(nullptr));
            VZSoftRecPBV(23003, dial, dial->handle, 405).UpdateFinishedState();
            VZSoftRecPBV(23005, lang, lang->handle, 403).UpdateFinishedState();
        }
        VZSoftObj::Initialize(&controller);
        EXPECT_EQ(VZFieldValue(28026, std::make_unique<VZSoftRecPBV>(23003, dial, dial->handle, 405).get()).AsInt32(),
                  c.listAfter);
        EXPECT_EQ(VZFieldValue(28121, std::make_unique<VZSoftRecPBV>(23005, lang, lang->handle, 403).get()).AsInt32(),
                  c.languageAfter);
        // The program may count as modified only when a choice really changed: 99 becoming -2
        // marks it, while 21 staying 21, or 99 kept with the server stopped, does not.
        EXPECT_EQ(program->IsModified(), c.listAfter != c.list);
    }
}

}  // namespace
