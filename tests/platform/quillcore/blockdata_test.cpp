// Block parameters through the PowerBlock record's calls, output applicability and the
// engine's completeness check; symbols of items and lists.
#include "engine_fixture.h"

#include <cstdlib>
#include <cstring>

using BlockDataTest = EngineTest;

TEST_F(BlockDataTest, DefaultsAreReadAndWrittenInPlace) {
    auto* menu = block(402, "Menu1");
    // An offset belongs to one block type and one symbol name. The pointer call takes all three
    // together, which lets it refuse a combination that does not fit.
    auto off = qpfSDOGetSymbolOffset(402, "Timeout");
    auto* timeout = static_cast<short*>(qpfSDOGetSymbolPtr(402, "Timeout", menu, off));
    ASSERT_NE(timeout, nullptr);
    // 5 is the default a new menu block starts with; nothing has been set yet.
    EXPECT_EQ(*timeout, 5);
    *timeout = 9;
    // Looking the symbol up again shows that the pointer led into the block itself and not to a
    // copy.
    EXPECT_EQ(*static_cast<short*>(qpfSDOGetSymbolPtr(402, "Timeout", menu, off)), 9);
    // A wrong type or offset gets nothing rather than another symbol's memory.
    EXPECT_EQ(qpfSDOGetSymbolPtr(393, "Timeout", menu, off), nullptr);
    EXPECT_EQ(qpfSDOGetSymbolPtr(402, "Timeout", menu, short(off + 2)), nullptr);
    auto keysOff = qpfSDOGetSymbolOffset(402, "ValidKeys");
    EXPECT_STREQ(static_cast<char*>(qpfSDOGetSymbolPtr(402, "ValidKeys", menu, keysOff)), "123");
    auto extOff = qpfSDOGetSymbolOffset(394, "Extension");
    auto* transfer = block(394, "Transfer");
    // A text without storage gives null even though type, name and offset are right, so callers
    // must check the pointer before reading it.
    EXPECT_EQ(qpfSDOGetSymbolPtr(394, "Extension", transfer, extOff), nullptr);  // no memory yet
}

TEST_F(BlockDataTest, OutputsApplyByTheBlocksParameters) {
    auto* menu = block(402, "Menu1");
    // Key outputs follow the characters in ValidKeys: "123" offers 1 but not 4. "Keys" applies
    // once there is any key at all, and Timeout applies even without keys.
    struct Case { const char* keys; const char* output; bool applies; } cases[] = {
        {"123", "1", true}, {"123", "4", false}, {"*#", "#", true}, {"", "Keys", false},
        {"5", "Keys", true}, {"", "Timeout", true},
    };
    // The same block is used throughout, so each round also shows that the answer follows the
    // current text and nothing is remembered from the round before.
    for (auto& c : cases) {
        setText(menu, 402, "ValidKeys", c.keys);
        int flags = qpfSDOIsOutputOptionalApplicable(402, menu, c.output);
        // Only the applicable bit is compared here; the optional and connected bits are checked
        // exactly below.
        EXPECT_EQ((flags & qpfOutputApplicable) != 0, c.applies) << c.keys << " " << c.output;
    }
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(402, menu, "Timeout"),
              qpfOutputApplicable | qpfOutputOptional);
    // A required output is satisfied once it is connected.
    setText(menu, 402, "ValidKeys", "1");
    // The key output has no optional bit, so until it is connected it counts as a missing exit.
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(402, menu, "1"), qpfOutputApplicable);
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(402, menu, "Keys"), qpfOutputApplicable | qpfOutputOptional);
    // One goto at index 0, leading back to the menu itself, marks both "1" and "Keys" as
    // connected.
    qpfCreateGoto(menu, menu, 0);
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(402, menu, "1"), qpfOutputApplicable | qpfOutputConnected);
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(402, menu, "Keys"),
              qpfOutputApplicable | qpfOutputOptional | qpfOutputConnected);
    auto* thru = block(405, "Dial");
    // Busy does not apply until TransferMode is 1. An unknown output name also gives 0, so 0 alone
    // does not tell the two apart.
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(405, thru, "Busy"), 0);
    setInt16(thru, 405, "TransferMode", 1);
    EXPECT_NE(qpfSDOIsOutputOptionalApplicable(405, thru, "Busy"), 0);
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(405, thru, "NoSuchOutput"), 0);
}

TEST_F(BlockDataTest, OutputDataNamesListTheInfoAndTheirConnections) {
    auto* ann = block(393, "Hello");
    auto* next = block(396, "End");
    qpfCreateGoto(ann, next, 0);
    EXPECT_STREQ(qpfSDOGetOutputDataName(393, 0, ann), "Next");
    EXPECT_STREQ(qpfSDOGetOutputDataConnection(393, 0, ann), "End");
    EXPECT_STREQ(qpfSDOGetOutputDataName(393, 1, ann), "Key Pressed");
    // An output that exists but leads nowhere still gives a string. Null is kept for an index past
    // the last output, as the name call shows next, so a loop can stop on the name.
    EXPECT_NE(qpfSDOGetOutputDataConnection(393, 1, ann), nullptr);
    EXPECT_EQ(qpfSDOGetOutputDataName(393, 2, ann), nullptr);
}

// Each step removes one obstacle at a time, so a failure points to the rule that broke: the
// required field first, then the exit.
TEST_F(BlockDataTest, FinishedFollowsRequiredFieldsExitsAndTheDesignersWord) {
    auto* ann = block(393, "Hello");
    auto* end = block(396, "End");
    EXPECT_EQ(qpfIsPowerBlockFinished(ann), 0);  // no prompt, no exit
    setInt16(ann, 393, "Prompt", 12);
    EXPECT_EQ(qpfIsPowerBlockFinished(ann), 0);  // Next leads nowhere
    qpfCreateGoto(ann, end, 0);
    EXPECT_EQ(qpfIsPowerBlockFinished(ann), 1);  // Key Pressed is optional
    EXPECT_EQ(qpfIsPowerBlockFinished(end), 1);
    // The mark overrides the computed state: fields and exits are still in order, yet the block no
    // longer counts as complete.
    qpfSDOSetIconFinished(ann, 0);
    EXPECT_EQ(qpfIsPBComplete(ann), 0);
    // The End block was finished a moment ago, so the obsolete mark alone turns the answer to 0.
    qpfTurnObsoletePBPink(end);
    EXPECT_EQ(qpfIsPowerBlockFinished(end), 0);
}

TEST_F(BlockDataTest, ItemsAndListsAreCountedRenamedAndDeleted) {
    // Built with calloc and strdup because the data is released with free further down; new or a
    // string literal here would not match that.
    auto makeItem = [](const char* desc, short media) {
        auto* blk = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
        blk->media = media;
        blk->description = strdup(desc);
        return blk;
    };
    Symbol* welcome = nullptr;
    Symbol* dup = nullptr;
    Symbol* list = nullptr;
    // Returns 1 and sets the first argument to the new symbol. Type 35 is used for the items and
    // 21 for the list, and each type is counted by itself.
    EXPECT_EQ(qpfAddSymbol(welcome, "Welcome", 35, 1, 12, 1, 0, makeItem("hi", 0)), 1);
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->ItemID, 12);
    ItemDataBlock* spare = makeItem("again", 0);
    // A name already taken gives 0 and the data stays with the caller, which is why it is kept in
    // spare and freed here.
    EXPECT_EQ(qpfAddSymbol(dup, "Welcome", 35, 1, 13, 1, 0, spare), 0);
    free(spare->description);
    free(spare);
    auto* data = static_cast<ResPermData*>(malloc(sizeof(ResPermData)));
    *data = {7, 1};
    EXPECT_EQ(qpfAddSymbol(list, "RP7", 21, 1, 7, 1, 0, data), 1);
    EXPECT_EQ(qpfGetTreeSize(35), 1);
    EXPECT_EQ(qpfGetTreeSize(21), 1);
    // The call fills an array the caller provides, so it needs room for as many entries as
    // qpfGetTreeSize reports, here one.
    Symbol* all[1] = {};
    EXPECT_EQ(qpfGetATypeOfSymbols(all, 35), 1);
    EXPECT_EQ(all[0], welcome);
    EXPECT_EQ(qpfIsNameInUse("Welcome"), 1);
    EXPECT_EQ(qpfFindSymbol("RP7"), list);

    auto* ann = block(393, "Hello");
    // The prompt refers to the item by number: 12 is the ItemID that Welcome was added with.
    setInt16(ann, 393, "Prompt", 12);
    EXPECT_EQ(qpfReferenceVariable("Welcome", -1), qpfOK);
    EXPECT_EQ(welcome->RefCnt, 1);

    EXPECT_EQ(qpfRenameVoiceFaxItem(welcome, "Greeting"), qpfOK);
    EXPECT_EQ(qpfIsNameInUse("Welcome"), 0);
    EXPECT_EQ(qpfRenameVoiceFaxItem(welcome, "Hello"), qpfErrNameInUse);  // the block's name

    // The caller frees the data, then deletes the symbol.
    auto* blk = static_cast<ItemDataBlock*>(welcome->Variable);
    // The description goes first because it is reached through the block freed after it.
    free(blk->description);
    free(blk);
    // The symbol is deleted under its new name; the old one was given up by the rename.
    EXPECT_EQ(qpfDeleteSymbol("Greeting", 35), qpfOK);
    EXPECT_EQ(qpfGetTreeSize(35), 0);
    EXPECT_EQ(qpfDeleteSymbol("Greeting", 35), qpfErrNotFound);
    // The pointer now belongs to a deleted symbol, and the call is expected to answer with an
    // error code.
    EXPECT_EQ(qpfRenameVoiceFaxItem(welcome, "X"), qpfErrBadHandle);
}

TEST_F(BlockDataTest, VariablesAreFoundByBlocksThatUseThem) {
    auto* v = qpfAddVariable("FaxNumber", 2, "");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(qpfGetVariableInfo(v)->name, "FaxNumber");
    auto* send = block(398, "Send");
    // The block refers to the variable by its name as text, and that alone makes the deletion fail
    // with qpfErrInUse.
    setText(send, 398, "NumberVariable", "FaxNumber");
    EXPECT_EQ(qpfIsPBUseVariable(send, "FaxNumber"), 1);
    EXPECT_EQ(qpfDeleteVariable("FaxNumber"), qpfErrInUse);
    // Clearing the text ends this use, so the next refusal can only come from the sentence
    // segment.
    setText(send, 398, "NumberVariable", "");

    // A sentence segment speaking the variable holds its handle: the file written after a
    // deletion would name no variable and could not be read again.
    auto* segment = static_cast<ItemDataBlock*>(calloc(1, sizeof(ItemDataBlock)));
    // The part is a 2-byte flag followed directly by the variable's handle, 10 bytes in all with
    // 8-byte pointers.
    auto* part = static_cast<char*>(calloc(2 + sizeof(void*), 1));
    short flag = 1;
    memcpy(part, &flag, 2);
    // The handle starts at offset 2, which is not aligned for a pointer, so it is copied bytewise
    // instead of assigned.
    memcpy(part + 2, &v, sizeof v);
    segment->filePart = part;
    Symbol* sentence = nullptr;
    ASSERT_EQ(qpfAddSymbol(sentence, "Main$Number", 35, 1, 0, 1, 0, segment), 1);
    EXPECT_EQ(qpfDeleteVariable("FaxNumber"), qpfErrInUse);
    free(part);
    free(segment);
    // The symbol still points to the freed segment until this line, so no call that looks through
    // the items may come between.
    ASSERT_EQ(qpfDeleteSymbol("Main$Number", 35), qpfOK);

    EXPECT_EQ(qpfDeleteVariable("FaxNumber"), qpfOK);
    // After the deletion the old handle gives null, not the former record.
    EXPECT_EQ(qpfGetVariableInfo(v), nullptr);
}
