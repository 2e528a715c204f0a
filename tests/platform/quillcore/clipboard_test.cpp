// Copy and paste between programs through the engine's clipboard, with conflict records.
#include "engine_fixture.h"

#include <cstring>
#include <set>
#include <string>

namespace {

class ClipboardTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        qpfEmptyClipboard();
        begin = block(142, "Begin");
        end = block(396, "End");
        a = block(393, "A");
        b = block(393, "B");
        qpfCreateGoto(begin, a, 0);
        qpfCreateGoto(a, b, 0);
        qpfCreateGoto(b, end, 0);
        setInt16(a, 393, "Prompt", 12);
        other = qpfAddProgram(nullptr, 0);
        otherMain = qpfCreatePage("Main", 1, 0);
        qpfCreatePowerBlock(142, "Begin", retry, nullptr);
        otherEnd = qpfCreatePowerBlock(396, "End", retry, nullptr);
        qpfActivatePage(main);
    }
    void TearDown() override {
        qpfRemoveProgram(other);
        qpfEmptyClipboard();
        EngineTest::TearDown();
    }
    void copy(std::initializer_list<const char*> names) {
        qpfActivatePage(main);
        qpfEmptyClipboard();
        qpfSetClipType(1);
        for (auto* n : names) ASSERT_EQ(qpfCopyPowerblocks(n), qpfOK) << n;
    }
    static std::set<std::string> names(const TClipInfoList& l) {
        std::set<std::string> out;
        for (int i = 0; i < l.count; ++i) out.insert(l.items[i]->name);
        return out;
    }

    int retry = 0;
    qpfHandleType *begin, *end, *a, *b, *other, *otherMain, *otherEnd;
};

}  // namespace

TEST_F(ClipboardTest, BlocksPasteIntoAnotherProgramWithTheirDataAndConnections) {
    copy({"A", "B", "End"});
    EXPECT_EQ(qpfCanIPaste(0), 1);
    auto* clipA = qpfFindPowerBlock("A", 1, 1);
    ASSERT_NE(clipA, nullptr);
    EXPECT_NE(clipA, a);

    qpfActivatePage(otherMain);
    TClipInfoList conflicts;
    EXPECT_EQ(qpfGetAllNameConflicts(conflicts), 1);  // only the End block
    EXPECT_EQ(names(conflicts), std::set<std::string>{"End"});
    conflicts.items[0]->endMark = 1;
    ASSERT_EQ(qpfPastePowerblocks(0, 1000), qpfOK);

    auto* pa = qpfFindPowerBlock("A", 1, 0);
    auto* pb = qpfFindPowerBlock("B", 1, 0);
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(qpfGetGotoConnection(pa, 0), pb);
    EXPECT_EQ(qpfGetGotoConnection(pb, 0), otherEnd);  // to the target's own End
    EXPECT_EQ(qpfGetNumPBs(), 4);                        // Begin, End, A, B: no second End
    // The End that was left out is not found under its new name, so no one adopts the
    // target's own End as a pasted block.
    char endName[128];
    qpfWhatIsNewName("End", endName);
    EXPECT_EQ(qpfFindPowerBlock(endName, 1, 0), nullptr);
    auto off = qpfSDOGetSymbolOffset(393, "Prompt");
    EXPECT_EQ(*static_cast<short*>(qpfSDOGetSymbolPtr(393, "Prompt", pa, off)), 12);
    // The source is untouched.
    qpfActivatePage(main);
    EXPECT_EQ(qpfGetGotoConnection(a, 0), b);
}

TEST_F(ClipboardTest, ConflictsAreRenamedOrSkippedAsResolved) {
    copy({"A", "B"});
    TClipInfoList conflicts;
    EXPECT_EQ(qpfGetAllNameConflicts(conflicts), 2);  // pasting into the same page
    EXPECT_EQ(qpfPastePowerblocks(0, 0), qpfErrNameInUse);  // unresolved: nothing pasted
    EXPECT_EQ(qpfGetNumPBs(), 4);
    for (int i = 0; i < conflicts.count; ++i) {
        TClipInfo* r = conflicts.items[i];
        if (std::string(r->name) == "A") std::strcpy(r->newName, "A1");
        else r->skip = 1;
    }
    char renamed[128];
    qpfWhatIsNewName("A", renamed);
    EXPECT_STREQ(renamed, "A1");
    qpfWhatIsNewName("B", renamed);
    EXPECT_STREQ(renamed, "");
    ASSERT_EQ(qpfPastePowerblocks(0, 0), qpfOK);
    auto* a1 = qpfFindPowerBlock("A1", 1, 0);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(qpfGetGotoConnection(a1, 0), nullptr);  // B was skipped
    EXPECT_EQ(qpfGetNumPBs(), 5);
    EXPECT_EQ(qpfGetClipboardList()->count, 2);
}

TEST_F(ClipboardTest, ACopiedSuperBlockPageIsPastedWithItsCall) {
    auto* sub = qpfCreatePage("Lookup", 1, 0);
    auto* sbBegin = block(142, "Begin");
    auto* found = block(181, "Found");
    qpfCreateGoto(sbBegin, found, 0);
    qpfActivatePage(main);
    auto* call = block(-101, "Call", "Lookup");
    ASSERT_NE(call, nullptr);

    qpfEmptyClipboard();
    char page[128] = {};
    EXPECT_EQ(qpfCheckForSuperVerInCopy("Call", page), 1);
    EXPECT_STREQ(page, "Lookup");
    qpfPageToCopy("Lookup", 1);
    qpfSetClipType(2);
    qpfAddSymToClipboard("Lookup");
    ASSERT_EQ(qpfCopyPowerblocks("Lookup$Begin"), qpfOK);
    ASSERT_EQ(qpfCopyPowerblocks("Lookup$Found"), qpfOK);
    qpfSetClipType(1);
    ASSERT_EQ(qpfCopyPowerblocks("Call"), qpfOK);
    EXPECT_NE(qpfFindPowerBlock("Lookup$Found", 1, 1), nullptr);
    EXPECT_EQ(qpfIsSuperBeingPasted("Lookup"), 1);
    EXPECT_EQ(qpfIsSuperBeingPasted("Clipboard"), 1);

    qpfActivatePage(otherMain);
    TClipInfoList conflicts;
    EXPECT_EQ(qpfGetAllNameConflicts(conflicts), 0);
    ASSERT_EQ(qpfPastePowerblocks(0, 0), qpfOK);
    auto* pastedPage = qpfFindPage("Lookup");
    ASSERT_NE(pastedPage, nullptr);
    auto* pCall = qpfFindPowerBlock("Call", 1, 0);
    ASSERT_NE(pCall, nullptr);
    EXPECT_STREQ(qpfGetSBName(pCall), "Lookup");
    auto* pBegin = qpfFindPowerBlock("Lookup$Begin", 1, 0);
    ASSERT_NE(pBegin, nullptr);
    EXPECT_STREQ(qpfGetSymbolName(qpfGetGotoConnection(pBegin, 0)), "Lookup$Found");
    PowerBlockInfo info{};
    qpfGetPowerBlockInfo(pCall, &info);
    EXPECT_EQ(info.numOutputs, 1);
    (void)sub;
}

TEST_F(ClipboardTest, ItemsOnTheClipboardConflictByNameOrId) {
    auto* item = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
    Symbol* s = nullptr;
    ASSERT_EQ(qpfAddSymbol(s, "Welcome", 35, 1, 12, 1, 0, item), 1);
    qpfEmptyClipboard();
    EXPECT_EQ(qpfAddSymToClipboard("Welcome"), qpfOK);
    EXPECT_EQ(qpfAddSymToClipboard("Nothing"), qpfErrNotFound);
    TClipInfoList conflicts;
    EXPECT_EQ(qpfGetAllNameConflicts(conflicts), 1);  // back into its own program
    EXPECT_EQ(conflicts.items[0]->itemId, 12);
    EXPECT_EQ(conflicts.items[0]->media, 0);
    qpfActivatePage(otherMain);
    EXPECT_EQ(qpfGetAllNameConflicts(conflicts), 0);
    auto* other12 = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
    ASSERT_EQ(qpfAddSymbol(s, "Hello", 35, 1, 12, 1, 0, other12), 1);
    EXPECT_EQ(qpfGetAllNameConflicts(conflicts), 1);  // the id is taken there
    EXPECT_EQ(qpfCanIPaste(0), 0);                    // no blocks to paste
}

TEST_F(ClipboardTest, TheDesignersClipboardProgramHoldsTheCopies) {
    auto* clip = qpfAddProgram(nullptr, 1);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(qpfAddProgram(nullptr, 1), clip);  // one for the run
    auto* clipPage = qpfCreatePage("Clipboard", 1, 0);  // made in the clipboard program
    ASSERT_NE(clipPage, nullptr);
    copy({"A"});
    auto* copyA = qpfFindPowerBlock("A", 1, 1);
    ASSERT_NE(copyA, nullptr);
    qpfActivateProgram(clip);
    EXPECT_EQ(qpfIsPBInPage(copyA, "Clipboard"), 1);
    EXPECT_EQ(qpfFindPage("Clipboard"), clipPage);
    qpfEmptyClipboard();
    EXPECT_EQ(qpfFindPage("Clipboard"), clipPage);  // emptying keeps the page
    EXPECT_EQ(qpfGetPBType(copyA), -1);
}

// Pasted blocks are looked up by their new plain names while the target page is current,
// so a plain name with fullName 1 must find a block of a current SuperBlock page (and a
// main-page block of the same name must not stand in for it).
TEST_F(ClipboardTest, BlocksPastedOntoASuperBlockAreFoundByTheirPlainNames) {
    copy({"A"});
    qpfActivateProgram(other);
    qpfActivatePage(otherMain);
    auto* mainA = qpfCreatePowerBlock(393, "A", retry, nullptr);
    ASSERT_NE(mainA, nullptr);
    auto* sales = qpfCreatePage("Sales", 1, 0);
    ASSERT_NE(sales, nullptr);
    qpfActivatePage(sales);
    TClipInfoList conflicts;
    qpfGetAllNameConflicts(conflicts);
    ASSERT_EQ(qpfPastePowerblocks(0, 1000), qpfOK);
    char newName[128];
    qpfWhatIsNewName("A", newName);
    auto* pasted = qpfFindPowerBlock(newName[0] ? newName : "A", 1, 0);
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, mainA);
    EXPECT_EQ(qpfIsPBInPage(pasted, "Sales"), 1);
}

// The designer deletes its clipboard copies itself (a block, the clipboard's page, or the
// whole clipboard program); a later paste must not read the freed copies.
TEST_F(ClipboardTest, CopiesTheDesignerDeletedAreNotPasted) {
    enum class Removal { Block, Page, Program };
    for (Removal how : {Removal::Block, Removal::Page, Removal::Program}) {
        SCOPED_TRACE(int(how));
        auto* clip = qpfAddProgram(nullptr, 1);
        copy({"A", "B"});
        auto* copyA = qpfFindPowerBlock("A", 1, 1);
        ASSERT_NE(copyA, nullptr);
        if (how == Removal::Block) {
            EXPECT_EQ(qpfDeletePowerBlock(copyA, 0), qpfOK);
        }
        if (how == Removal::Page) {
            qpfActivateProgram(clip);
            EXPECT_EQ(qpfRemovePage(qpfFindPage("Clipboard"), 0), qpfOK);
        }
        if (how == Removal::Program) {
            EXPECT_EQ(qpfRemoveProgram(clip), qpfOK);
        }

        qpfActivateProgram(other);
        qpfActivatePage(otherMain);
        TClipInfoList conflicts;
        qpfGetAllNameConflicts(conflicts);
        int pasted = how == Removal::Block ? 1 : 0;  // B is still on the clipboard
        EXPECT_EQ(qpfCanIPaste(0), pasted);
        EXPECT_EQ(qpfPastePowerblocks(0, 1000), pasted ? qpfOK : qpfErrClipboard);
        EXPECT_EQ(qpfFindPowerBlock("A", 1, 0), nullptr);
        EXPECT_EQ(qpfFindPowerBlock("B", 1, 0) != nullptr, pasted == 1);
        if (auto* pastedB = qpfFindPowerBlock("B", 1, 0)) qpfDeletePowerBlock(pastedB, 0);
        qpfRemoveProgram(clip);
        qpfActivatePage(main);
    }
}
