// Programs, pages, PowerBlocks and connections through the qpf calls.
#include "engine_fixture.h"

#include <vector>

using ModelTest = EngineTest;

TEST_F(ModelTest, RefusedNamesSetTheRetryFlagOnlyWhenAnotherNameMayWork) {
    ASSERT_NE(block(393, "Hello"), nullptr);
    struct Case { int type; const char* name; int retry; } cases[] = {
        {393, "", 1},
        {393, "A name that is far too long for any block", 1},
        {393, "With$Dollar", 1},
        {393, "Hello", 1},          // taken on this page
        {393, "Main", 1},           // a page's name
        {393, "Begin", 1},          // reserved for the Start block
        {7, "Unknown", 0},          // no such type
    };
    for (auto& c : cases) {
        int retry = -1;
        EXPECT_EQ(qpfCreatePowerBlock(c.type, c.name, retry, nullptr), nullptr) << c.name;
        EXPECT_EQ(retry, c.retry) << c.name;
    }
    int retry = 0;
    EXPECT_NE(qpfCreatePowerBlock(142, "Begin", retry, nullptr), nullptr);
    EXPECT_EQ(qpfItsAReservedPB("Rotary"), 1);
    EXPECT_EQ(qpfItsAReservedPB("Hello"), 0);
}

TEST_F(ModelTest, RenameKeepsNamesUniqueAndFixedBlocksKeepTheirs) {
    auto* a = block(393, "A");
    auto* b = block(393, "B");
    auto* begin = block(142, "Begin");
    int retry = 0;
    EXPECT_EQ(qpfRenamePowerBlock(a, "B", retry), qpfErrNameInUse);
    EXPECT_EQ(retry, 1);
    EXPECT_EQ(qpfRenamePowerBlock(a, "C", retry), qpfOK);
    EXPECT_EQ(qpfFindPowerBlock("C", 1, 0), a);
    EXPECT_EQ(qpfFindPowerBlock("A", 1, 0), nullptr);
    EXPECT_NE(qpfRenamePowerBlock(begin, "Start", retry), qpfOK);
    EXPECT_EQ(qpfRenamePowerBlock(b, "B", retry), qpfOK);  // its own name again
}

// Finding blocks by name stays right through renames, deletions and names used again (the
// page remembers where it saw each name).
TEST_F(ModelTest, FindingByNameFollowsRenamesAndDeletions) {
    std::vector<qpfHandleType*> made;
    for (int i = 0; i < 50; ++i) made.push_back(block(393, ("N" + std::to_string(i)).c_str()));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(qpfFindPowerBlock(("N" + std::to_string(i)).c_str(), 1, 0), made[i]);
    int retry = 0;
    ASSERT_EQ(qpfRenamePowerBlock(made[10], "Renamed", retry), qpfOK);
    EXPECT_EQ(qpfFindPowerBlock("N10", 1, 0), nullptr);
    EXPECT_EQ(qpfFindPowerBlock("Renamed", 1, 0), made[10]);
    ASSERT_EQ(qpfDeletePowerBlock(made[3], 0), qpfOK);
    EXPECT_EQ(qpfFindPowerBlock("N3", 1, 0), nullptr);
    for (int i = 4; i < 50; ++i)
        if (i != 10) {
            EXPECT_EQ(qpfFindPowerBlock(("N" + std::to_string(i)).c_str(), 1, 0), made[i]) << i;
        }
    ASSERT_EQ(qpfRenamePowerBlock(made[20], "N10", retry), qpfOK);  // a freed name used again
    EXPECT_EQ(qpfFindPowerBlock("N10", 1, 0), made[20]);
    EXPECT_EQ(qpfFindPowerBlock("N20", 1, 0), nullptr);
    auto* again = block(393, "N3");
    EXPECT_EQ(qpfFindPowerBlock("N3", 1, 0), again);
}

// A caller holding a block's handle checks it in place of a look-up by name: it answers yes
// only for the block that look-up finds (the current program's, on that page, by that name).
TEST_F(ModelTest, AHeldHandleIsCheckedAsTheLookUpByNameFindsIt) {
    auto* onMain = block(393, "Hello");
    auto* sub = qpfCreatePage("Sales", 1, 0);
    ASSERT_NE(sub, nullptr);
    auto* onSub = block(393, "Hello");
    auto* gone = block(393, "Gone");
    ASSERT_EQ(qpfDeletePowerBlock(gone, 0), qpfOK);
    int retry = 0;
    auto* renamed = block(393, "Before");
    ASSERT_EQ(qpfRenamePowerBlock(renamed, "After", retry), qpfOK);
    struct Case {
        qpfHandleType* block;
        const char* page;
        const char* name;
        int named;
    };
    for (const Case& c : {Case{onMain, nullptr, "Hello", 1}, Case{onMain, "Main", "Hello", 1},
                          Case{onSub, "Sales", "Hello", 1}, Case{onSub, nullptr, "Hello", 0},
                          Case{onMain, "Sales", "Hello", 0}, Case{onMain, nullptr, "Hell", 0},
                          Case{renamed, "Sales", "Before", 0}, Case{renamed, "Sales", "After", 1},
                          Case{gone, "Sales", "Gone", 0}, Case{sub, "Sales", "Sales", 0},
                          Case{nullptr, nullptr, "Hello", 0}, Case{onMain, nullptr, nullptr, 0}}) {
        SCOPED_TRACE(std::string(c.page ? c.page : "(main)") + "$" + (c.name ? c.name : "(null)"));
        EXPECT_EQ(qpfIsPowerBlockNamed(c.block, c.page, c.name), c.named);
    }
    // A block of a program that is not the current one is no block of the current program.
    auto* other = qpfAddProgram(nullptr, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(qpfIsPowerBlockNamed(onMain, nullptr, "Hello"), 0);
    EXPECT_EQ(qpfRemoveProgram(other), qpfOK);
    qpfActivateProgram(program);
    EXPECT_EQ(qpfIsPowerBlockNamed(onMain, nullptr, "Hello"), 1);
}

TEST_F(ModelTest, EngineNamesOfSubPagesAndLookupScopes) {
    auto* onMain = block(393, "Hello");
    auto* sub = qpfCreatePage("Sales", 1, 0);
    ASSERT_NE(sub, nullptr);
    auto* onSub = block(393, "Hello");  // another page: the same plain name is fine
    ASSERT_NE(onSub, nullptr);
    EXPECT_STREQ(qpfGetSymbolName(onSub), "Sales$Hello");
    EXPECT_EQ(qpfFindPowerBlock("Sales$Hello", 1, 0), onSub);
    EXPECT_EQ(qpfFindPowerBlock("Hello", 1, 0), onSub);  // the current page first
    qpfActivatePage(main);
    EXPECT_EQ(qpfFindPowerBlock("Hello", 1, 0), onMain);
    EXPECT_NE(qpfFindPowerBlock("Hello", 0, 0), nullptr);  // any page
    EXPECT_EQ(qpfIsPBInPage(onSub, "Sales"), 1);
    EXPECT_EQ(qpfIsPBInPage(onMain, nullptr), 1);
    // Renaming the page renames its blocks' engine names.
    EXPECT_EQ(qpfRenamePage(sub, "Support", 1, 0), qpfOK);
    EXPECT_STREQ(qpfGetSymbolName(onSub), "Support$Hello");
    EXPECT_EQ(qpfRenamePage(sub, "Main", 1, 0), qpfErrBadName);
    EXPECT_EQ(qpfIsNameInUse("Support"), 1);
    const char* names[4] = {};
    EXPECT_EQ(qpfGetAllPageNames(names, 4), 2);
}

// A page name must fit the program file's page record (15 characters), or the page and
// its blocks would be lost on the next load.
TEST_F(ModelTest, PageNamesFitTheProgramFile) {
    const std::string fits(qpfMaxPageNameLength, 'p');
    const std::string tooLong(qpfMaxPageNameLength + 1, 'p');
    EXPECT_EQ(qpfCreatePage(tooLong.c_str(), 1, 0), nullptr);
    auto* sub = qpfCreatePage(fits.c_str(), 1, 0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(qpfRenamePage(sub, tooLong.c_str(), 1, 0), qpfErrBadName);
    EXPECT_STREQ(qpfGetSymbolName(block(393, "Hello")), (fits + "$Hello").c_str());
}

TEST_F(ModelTest, ConnectionsAreMadeCheckedAndDropped) {
    auto* menu = block(402, "Menu1");
    auto* a = block(393, "A");
    auto* b = block(393, "B");
    int timeout = outputIndex(menu, "Timeout");
    ASSERT_GE(timeout, 0);
    EXPECT_EQ(qpfCreateGoto(menu, a, timeout), qpfOK);
    EXPECT_EQ(qpfCreateGoto(menu, a, timeout), qpfOK);  // an existing connection again
    EXPECT_EQ(qpfGetGotoConnection(menu, timeout), a);
    EXPECT_EQ(qpfCreateGoto(menu, b, timeout), qpfOK);  // moves it
    EXPECT_EQ(qpfGetGotoConnection(menu, timeout), b);
    EXPECT_EQ(qpfCreateGoto(menu, a, 99), qpfErrBadOutput);
    EXPECT_EQ(qpfCreateGoto(menu, menu, timeout), qpfOK);  // a menu may loop to itself
    EXPECT_EQ(qpfDeleteGoto(menu, "Timeout"), qpfOK);
    EXPECT_EQ(qpfGetGotoConnection(menu, timeout), nullptr);
    EXPECT_EQ(qpfDeleteGoto(menu, "Keys"), qpfErrBadOutput);  // a header has no connection

    auto* sub = qpfCreatePage("Other", 1, 0);
    auto* far = block(393, "Far");
    EXPECT_EQ(qpfCreateGoto(menu, far, timeout), qpfErrOtherPage);
    (void)sub;
}

TEST_F(ModelTest, DeletedObjectsAreNoLongerAccepted) {
    auto* a = block(393, "A");
    auto* b = block(393, "B");
    ASSERT_EQ(qpfCreateGoto(a, b, 0), qpfOK);
    EXPECT_EQ(qpfDeletePowerBlock(b, 0), qpfOK);
    EXPECT_EQ(qpfGetGotoConnection(a, 0), nullptr);  // the connection went with it
    EXPECT_EQ(qpfDeletePowerBlock(b, 0), qpfErrBadHandle);
    EXPECT_EQ(qpfGetPBType(b), -1);
    auto* page = qpfCreatePage("P", 2, 0);
    auto* c = block(393, "C");
    EXPECT_EQ(qpfRemovePage(page, 0), qpfOK);
    int retry = 0;
    EXPECT_EQ(qpfRenamePowerBlock(c, "D", retry), qpfErrBadHandle);
    EXPECT_EQ(qpfActivatePage(page), qpfErrNoPage);
    EXPECT_EQ(qpfCreateGoto(nullptr, a, 0), qpfErrBadHandle);
}

// A load or a save asks about each block of a page in turn, either way: the engine answers
// from beside the last block asked about, and still refuses what was deleted on the way.
TEST_F(ModelTest, AWalkThroughAPageAcceptsEachLiveBlockAndNothingDeleted) {
    std::vector<qpfHandleType*> made;
    for (int i = 0; i < 40; ++i) made.push_back(block(393, ("W" + std::to_string(i)).c_str()));
    for (auto* b : made) EXPECT_EQ(qpfGetPBType(b), 393);
    for (auto it = made.rbegin(); it != made.rend(); ++it) EXPECT_EQ(qpfGetPBType(*it), 393);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(qpfGetPBType(made[std::size_t(i)]), 393);
    // Deleted right where the walk stands, and just ahead of it.
    ASSERT_EQ(qpfDeletePowerBlock(made[19], 0), qpfOK);
    ASSERT_EQ(qpfDeletePowerBlock(made[21], 0), qpfOK);
    for (int i = 18; i < 40; ++i)
        EXPECT_EQ(qpfGetPBType(made[std::size_t(i)]), i == 19 || i == 21 ? -1 : 393) << i;
    // A whole page removed while the walk is on it.
    auto* sub = qpfCreatePage("Walked", 1, 0);
    std::vector<qpfHandleType*> onSub;
    for (int i = 0; i < 5; ++i) onSub.push_back(block(393, ("S" + std::to_string(i)).c_str()));
    for (auto* b : onSub) EXPECT_EQ(qpfGetPBType(b), 393);
    ASSERT_EQ(qpfRemovePage(sub, 0), qpfOK);
    for (auto* b : onSub) EXPECT_EQ(qpfGetPBType(b), -1);
    EXPECT_EQ(qpfGetPBType(made[0]), 393);
}

TEST_F(ModelTest, SuperBlockCallsTakeTheirOutputsFromTheEndBlocksOfThePage) {
    auto* sub = qpfCreatePage("Lookup", 1, 0);
    block(142, "Begin");
    block(181, "Found");
    block(181, "Missing");
    qpfActivatePage(main);
    auto* call = block(-101, "CallLookup", "Lookup");
    ASSERT_NE(call, nullptr);
    PowerBlockInfo info{};
    ASSERT_EQ(qpfGetPowerBlockInfo(call, &info), qpfOK);
    ASSERT_EQ(info.numOutputs, 2);
    EXPECT_STREQ(info.outputs[0].name, "Found");
    EXPECT_STREQ(qpfGetSBName(call), "Lookup");
    EXPECT_EQ(qpfPageInUse(sub), 1);
    EXPECT_EQ(qpfUsesDefaultPowerBlockInfo(call), 0);
    EXPECT_EQ(qpfIsPowerBlockFinished(call), 0);  // its outputs lead nowhere yet
    auto* next = block(393, "Next");
    EXPECT_EQ(qpfCreateGoto(call, next, 0), qpfOK);
    EXPECT_EQ(qpfCreateGoto(call, next, 1), qpfOK);
    EXPECT_EQ(qpfVerifyPBEntries(call), qpfOK);
}

TEST_F(ModelTest, EngineOnlyLayoutWalksTheFlowFromBegin) {
    auto* begin = block(142, "Begin");
    auto* a = block(393, "A");
    auto* b = block(393, "B");
    block(393, "Loose");
    qpfCreateGoto(begin, a, 0);
    qpfCreateGoto(a, b, 0);
    std::vector<std::string> names;
    std::vector<int> columns;
    while (auto* d = qpfGetPowerBlockInfo(program)) {
        names.push_back(d->name);
        columns.push_back(d->column);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Begin", "A", "B", "Loose"}));
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_NE(qpfGetPowerBlockInfo(program), nullptr);  // starts again
}

// A block deleted while the designer walks the layout is skipped, never handed out.
TEST_F(ModelTest, LayoutWalkSkipsBlocksDeletedDuringIt) {
    auto* begin = block(142, "Begin");
    auto* a = block(393, "A");
    auto* b = block(393, "B");
    block(393, "Loose");
    qpfCreateGoto(begin, a, 0);
    qpfCreateGoto(a, b, 0);
    auto* first = qpfGetPowerBlockInfo(program);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "Begin");
    ASSERT_EQ(qpfDeletePowerBlock(b, 0), qpfOK);
    ASSERT_EQ(qpfDeletePowerBlock(begin, 0), qpfOK);
    std::vector<std::string> names;
    while (auto* d = qpfGetPowerBlockInfo(program)) {
        EXPECT_NE(qpfGetPBType(d->handle), -1);
        names.push_back(d->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Loose"}));
}
