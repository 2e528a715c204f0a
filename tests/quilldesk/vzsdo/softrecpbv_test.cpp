// The record over a PowerBlock against the real engine and the designer's record
// definitions: every block type's fields pair with its symbols and read and write them in
// place, the finished state follows the block's values and exits, and the references the
// block holds are released and added around an edit.
#include "../model/model_fixture.h"
#include "soft_fixture.h"

#include "vzsdo/blockrecordhooks.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softobjdef.h"
#include "vzsdo/softrecpbv.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Adds to ModelTest a controller and a block named "Done", which is the target when outputs are
// connected. Tests write through one record over a block and read through a second one, so that
// what they see has reached the engine.
class PBVTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        VZSoftObj::Initialize(&app);
        win::test::ClearMessageBoxes();
        end = AddBlock(main, 396, "Done", 400, 400);
    }
    void TearDown() override
    {
        // The runner is set on the class, not on a record, so it would carry over into the next
        // test. The controller is removed before the model is torn down, the reverse of SetUp.
        VZSoftRecPBV::SetSheetRunner(nullptr);
        VZSoftObj::Initialize(nullptr);
        ModelTest::TearDown();
    }

    // The record works on the block's own engine data, found by handle and type. Each call makes a
    // new one, so a value read through it does not come from edits still pending in another
    // record.
    std::unique_ptr<VZSoftRecPBV> RecordOf(PowerBlock* b)
    {
        return std::make_unique<VZSoftRecPBV>(RecordTypeForBlockType(b->type), b, b->handle, b->type);
    }
    // The string table holds a field's symbol name at the field's ID plus 1000: the name for field
    // 28001 is entry 29001.
    static std::string SymbolName(WORD field)
    {
        CString name;
        name.LoadString(field + 1000);
        return static_cast<const char*>(name);
    }
    // The symbol fields of a record definition, in Data-section order.
    static std::vector<VZStatement*> SymbolFields(VZSoftRec& rec)
    {
        std::vector<VZStatement*> fields;
        VZSection* data = rec.GetDef()->GetData();
        // Style 0x010 marks the statements that stand for an engine symbol. The outputs and notes
        // fields lack it and so stay out of the list.
        for (int i = 0; i < data->GetNbStatements(VZ_BODY_LIST); ++i)
            if (data->GetStatement(VZ_BODY_LIST, i)->HasStyle(0x010))
                fields.push_back(data->GetStatement(VZ_BODY_LIST, i));
        return fields;
    }
    // Gives every symbol field of the record a value its checks accept: items 7, lists and
    // languages the server has, texts of digits up to the symbol's capacity.
    static void FillValid(VZSoftRecPBV& rec)
    {
        for (VZStatement* f : SymbolFields(rec)) {
            const WORD id = f->GetParam(0);
            VZFieldValue v(id, &rec);
            // The engine's symbol type decides, not the field's own type. The 5 and 3 have to
            // match serverResPermLists and serverLanguages where a test expects a block that uses
            // them to be finished: Commit accepts an id the server lacks, but UpdateFinishedState
            // does not.
            switch (qpfSDOGetSymbolType(rec.GetBlockType(), SymbolName(id).c_str())) {
            case 35: v.SetInt16(7); continue;
            case 21: v.SetInt32(5); continue;
            case 22: v.SetInt16(3); continue;
            case 5: v.SetText("12/24"); continue;
            case 6: v.SetText("08:30"); continue;
            default: break;
            }
            // Filling a text to its full capacity, such as "55555" for five characters, tries the
            // limit itself. A field without a text capacity gets 1 if it is a BOOL and otherwise
            // keeps its default.
            if (rec.GetTextCapacity(id) > 0)
                v.SetText(std::string(size_t(rec.GetTextCapacity(id)), '5').c_str());
            else if (rec.GetNativeType(id) == VZSOFTTYPE_BOOL)
                v.SetInt32(1);
        }
    }
    void ConnectEveryOutput(PowerBlock* b)
    {
        // A null name marks the end of the outputs. Group headers are not connected. n counts the
        // outputs as they are listed, so EngineOutputIndex has to turn it into the index
        // qpfCreateGoto takes.
        for (int n = 0; qpfSDOGetOutputDataName(b->type, n, b->handle); ++n)
            if (!(InfoOutput(b->info, n).flags & OutputGroupHeader))
                qpfCreateGoto(b->handle, end->handle, b->EngineOutputIndex(n));
    }
    // Every block type the engine knows.
    static std::vector<int> EngineTypes()
    {
        std::vector<int> types;
        // A number without a name is no block type and is skipped. Because the engine is asked,
        // tests that loop over this list also take in a type added to it later.
        for (int t = 0; t < qpfMaxPowerBlockType(); ++t)
            if (qpfGetPowerBlockName(t))
                types.push_back(t);
        return types;
    }
    // A block of any type, obsolete ones from the palette's old set.
    PowerBlock* AddAny(int type, const std::string& name)
    {
        PowerBlockIcon* icon = BlockIconSet->FindIconByType(type);
        if (!icon)
            icon = OldBlockIconSet->FindIconByType(type);
        // A fatal ASSERT can't be used in a function that returns a value, so a missing icon is
        // reported and the block is still built, with null icon and info.
        EXPECT_NE(icon, nullptr) << type;
        main->Activate();
        int retry = 0;
        auto* b = new PowerBlock(main, name.c_str(), icon ? icon->info : nullptr, icon, 10, 10, retry);
        EXPECT_NE(b->handle, nullptr) << name;
        main->AddPowerBlock(b);
        return b;
    }

    static bool StringTableReadable()
    {
        CString s;
        return s.LoadString(8055) != 0;
    }
    // Unlike the method of the same name in SoftRecTest, this one does not check what kind of box
    // each text came from.
    static std::vector<std::string> Reports()
    {
        return win::test::MessageBoxTexts();
    }

    TestController app;
    PowerBlock* end = nullptr;
};

TEST_F(PBVTest, EveryBlockTypesFieldsPairWithItsSymbols)
{
    const auto types = EngineTypes();
    // Guards against an empty or cut-down list, over which the loop would pass while testing
    // little or nothing.
    ASSERT_GE(types.size(), 20u);
    for (int type : types) {
        SCOPED_TRACE(testing::Message() << "block type " << type);
        PowerBlock* b = AddAny(type, "T" + std::to_string(type));
        auto rec = RecordOf(b);
        rec->InitStorage(0xFFFF);
        const auto fields = SymbolFields(*rec);
        EXPECT_EQ(rec->GetSymbolCount(), static_cast<int>(fields.size()));
        size_t items = 0, lists = 0;
        for (VZStatement* f : fields) {
            const WORD id = f->GetParam(0);
            const std::string symbol = SymbolName(id);
            SCOPED_TRACE(symbol);
            // A negative offset is taken to mean that this block type has no such symbol. The
            // ASSERT stops before its size and type are asked for.
            ASSERT_GE(qpfSDOGetSymbolOffset(type, symbol.c_str()), 0);
            // The definition carries the string ID of its symbol's name, which has to agree with
            // the rule SymbolName uses.
            EXPECT_EQ(f->GetOptionalByStyle(0x010), id + 1000);
            const int size = qpfSDOGetSymbolSize(type, symbol.c_str());
            // The record reads and writes the engine's data in place, so its storage must be as
            // wide as the symbol: four bytes written to a two-byte symbol would spill into its
            // neighbour.
            switch (rec->GetMemRepresentation(id)) {
            case VZ_FLDS_MEMINT16: EXPECT_EQ(size, 2); break;
            case VZ_FLDS_MEMINT32:
            case VZ_FLDS_MEMBOOL: EXPECT_EQ(size, 4); break;
            case VZ_FLDS_MEMCHAR: EXPECT_GT(size, 4); break;
            default: ADD_FAILURE() << "storage " << rec->GetMemRepresentation(id);
            }
            const int kind = qpfSDOGetSymbolType(type, symbol.c_str());
            // Counted from the engine's symbol types, to be compared below with the record's own
            // lists of item and permission list fields.
            items += kind == 35;
            lists += kind == 21;
        }
        EXPECT_EQ(rec->GetVoiceFaxFieldIDs().size(), items);
        EXPECT_EQ(rec->GetResPermFieldIDs().size(), lists);
        // The pseudo-fields are no symbols.
        EXPECT_EQ(rec->GetDef()->GetNativeType(VZSoftRecPBV::kOutputsField), VZSOFTTYPE_RECORDSET);
        EXPECT_EQ(rec->GetDef()->GetNativeType(VZSoftRecPBV::kNotesField), VZSOFTTYPE_TEXT);
    }
}

TEST_F(PBVTest, AMenuHasNineSymbolsAndTwoPseudoFields)
{
    PowerBlock* menu = AddBlock(main, 402, "Menu1");
    auto rec = RecordOf(menu);
    rec->InitStorage(0xFFFF);
    EXPECT_EQ(rec->GetSymbolCount(), 9);
    EXPECT_EQ(rec->GetVoiceFaxFieldIDs(), (std::vector<WORD>{28001, 28004, 28005, 28009}));
    // Defaults read in place.
    EXPECT_EQ(VZFieldValue(28002, rec.get()).AsInt16(), 5);
    EXPECT_STREQ(VZFieldValue(28006, rec.get()).AsText(), "123");
}

// Every field written through the record reaches the engine's data and reads back; a text
// at its symbol's capacity is kept whole, a longer one is refused at the commit and cut
// when stored directly.
TEST_F(PBVTest, EveryBlockTypeStoresItsFieldsInTheEngine)
{
    app.serverResPermLists = {5};
    app.serverLanguages = {3};
    for (int type : EngineTypes()) {
        SCOPED_TRACE(testing::Message() << "block type " << type);
        PowerBlock* b = AddAny(type, "S" + std::to_string(type));
        {
            // This record goes out of scope before the block is read again, so the checks below
            // can't be answered from what it still holds in memory.
            auto rec = RecordOf(b);
            FillValid(*rec);
            VZFieldValue(VZSoftRecPBV::kNotesField, rec.get()).SetText("Checked on Monday");
            ASSERT_TRUE(rec->Commit());
        }
        // The notes field has no engine symbol; a commit puts its text into the block's
        // description.
        EXPECT_EQ(b->description, "Checked on Monday");
        auto rec = RecordOf(b);
        rec->InitStorage(0xFFFF);
        for (VZStatement* f : SymbolFields(*rec)) {
            const WORD id = f->GetParam(0);
            const std::string symbol = SymbolName(id);
            SCOPED_TRACE(symbol);
            // The symbol's address inside this block's data lets the checks look at the stored
            // bytes without going through the record.
            void* cell = qpfSDOGetSymbolPtr(type, symbol.c_str(), b->handle, qpfSDOGetSymbolOffset(type, symbol.c_str()));
            ASSERT_NE(cell, nullptr);
            const int kind = qpfSDOGetSymbolType(type, symbol.c_str());
            const int capacity = rec->GetTextCapacity(id);
            // Type 35 is stored as text or as a SHORT, and the capacity tells which: item 7 is "7"
            // in a character array and 7 in a 16-bit cell.
            if (kind == 35 && capacity) {
                EXPECT_STREQ(static_cast<char*>(cell), "7");
            } else if (kind == 35) {
                EXPECT_EQ(*static_cast<SHORT*>(cell), 7);
            } else if (kind == 5 || kind == 6) {
                EXPECT_STREQ(static_cast<char*>(cell), kind == 5 ? "12/24" : "08:30");
            } else if (capacity) {
                EXPECT_EQ(std::string(static_cast<char*>(cell)), std::string(size_t(capacity), '5'));
            }
            // The temporary record lives until the end of the statement, so its text is still
            // valid while the two are compared.
            EXPECT_STREQ(VZFieldValue(id, rec.get()).AsText(), VZFieldValue(id, RecordOf(b).get()).AsText());
        }
        // One character more than the symbol holds.
        for (VZStatement* f : SymbolFields(*rec)) {
            const WORD id = f->GetParam(0);
            const int capacity = rec->GetTextCapacity(id);
            const int kind = qpfSDOGetSymbolType(type, SymbolName(id).c_str());
            // Types 35, 5 and 6 hold an item, a "12/24" or an "08:30", where a row of sixes would
            // test the format and not the length.
            if (!capacity || kind == 35 || kind == 5 || kind == 6)
                continue;
            SCOPED_TRACE(SymbolName(id));
            win::test::ClearMessageBoxes();
            const std::string longer(size_t(capacity) + 1, '6');
            VZFieldValue(id, rec.get()).SetText(longer.c_str());
            // With a capacity of 5, "666666" is refused: one box quotes the 5, and the engine
            // still holds "55555".
            EXPECT_FALSE(rec->Commit());
            ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
            EXPECT_NE(win::test::MessageBoxes()[0].text.find(std::to_string(capacity)), std::string::npos);
            EXPECT_STREQ(VZFieldValue(id, RecordOf(b).get()).AsText(), std::string(size_t(capacity), '5').c_str());
            // StoreField writes this field without the commit's checks, so it has to cut the text
            // itself: six sixes become five. Uncut, the text would run past the end of the symbol.
            rec->StoreField(id);
            EXPECT_STREQ(VZFieldValue(id, RecordOf(b).get()).AsText(), std::string(size_t(capacity), '6').c_str());
            // Drops the overlong text so that it can't add a second box to the next field's
            // Commit, where exactly one is expected.
            rec->DiscardChanges();
        }
    }
}

// What a user reads when a value of a block is refused.
TEST_F(PBVTest, RefusedValuesAreNamedInTheirMessages)
{
    // The expected texts depend on the string table, so a table that can't be read is reported
    // here and not as a row of mismatches.
    ASSERT_TRUE(StringTableReadable());
    PowerBlock* menu = AddBlock(main, 402, "Menu1");
    PowerBlock* dial = AddBlock(main, 405, "Dial");
    // Each case is refused for a different reason: 0 is outside 1 to 60, 0 in an item field counts
    // as blank, and -2 is the mark UpdateFinishedState leaves on a list the server no longer has.
    struct Case {
        PowerBlock* block;
        WORD field;
        LONG value;
        const char* text;
    } cases[] = {
        {menu, 28002, 0, "The value for \"Seconds to wait for a key (1-60)\" should be in the range (inclusive) [1, 60]"},
        {menu, 28001, 0, "The field 'Menu prompt' cannot be left blank."},
        {dial, 28026, -2, "The choice in 'Restriction/permission list' is no longer available on the server. Please choose again."},
    };
    for (const Case& c : cases) {
        win::test::ClearMessageBoxes();
        auto rec = RecordOf(c.block);
        // The other fields get valid values first, so the one box has to come from the field under
        // test.
        FillValid(*rec);
        VZFieldValue(c.field, rec.get()).SetInt32(c.value);
        EXPECT_FALSE(rec->Commit());
        EXPECT_EQ(Reports(), std::vector<std::string>{c.text});
    }
}

TEST_F(PBVTest, OutputsOfTheBlockShowNameConnectionAndVisibility)
{
    PowerBlock* ann = AddBlock(main, 393, "Hello");
    ASSERT_NE(ann->AddGoto(end, "Next", 0), nullptr);
    // Hiding an output does not take it out of the list below; it shows as 0 in kOutputVisible.
    ann->FindGotoBlock("Key Pressed")->shown = 0;
    auto rec = RecordOf(ann);
    VZFieldValue(28011, rec.get()).SetInt16(2);
    VZRecArray* outputs = VZFieldValue(VZSoftRecPBV::kOutputsField, rec.get()).AsRecArray();
    ASSERT_NE(outputs, nullptr);
    ASSERT_EQ(outputs->GetSize(), 2);
    VZSoftRec* next = outputs->GetAt(0);
    EXPECT_STREQ(VZFieldValue(VZSoftRecPBV::kOutputName, next).AsText(), "Next");
    EXPECT_STREQ(VZFieldValue(VZSoftRecPBV::kOutputConnection, next).AsText(), "Done");
    EXPECT_EQ(VZFieldValue(VZSoftRecPBV::kOutputVisible, next).AsInt16(), 1);
    // An unconnected output shows a description where a connected one shows the name of its target
    // block.
    VZSoftRec* key = outputs->GetAt(1);
    EXPECT_STREQ(VZFieldValue(VZSoftRecPBV::kOutputName, key).AsText(), "Key Pressed");
    EXPECT_STREQ(VZFieldValue(VZSoftRecPBV::kOutputConnection, key).AsText(),
                 "The caller pressed a key during the prompt");
    EXPECT_EQ(VZFieldValue(VZSoftRecPBV::kOutputVisible, key).AsInt16(), 0);
    // Records from GetAt are the caller's to delete; the array itself is not deleted here.
    delete next;
    delete key;
    // The output list is shown, never stored back.
    VZFieldValue(VZSoftRecPBV::kNotesField, rec.get()).SetText("greets");
    EXPECT_TRUE(rec->Commit());
}

TEST_F(PBVTest, NotesReadBackTheDescriptionACommitStored)
{
    PowerBlock* ann = AddBlock(main, 393, "Hello");
    ann->SetDescription("old");
    auto rec = RecordOf(ann);
    VZFieldValue(28011, rec.get()).SetInt16(2);
    EXPECT_STREQ(VZFieldValue(VZSoftRecPBV::kNotesField, rec.get()).AsText(), "old");
    VZFieldValue(VZSoftRecPBV::kNotesField, rec.get()).SetText("new words");
    ASSERT_TRUE(rec->Commit());
    // This is the record that did the commit. It has to show the new text as well, not the "old"
    // it read first.
    EXPECT_STREQ(VZFieldValue(VZSoftRecPBV::kNotesField, rec.get()).AsText(), "new words");
}

// Per block type: a new block with its defaults, then with valid values, then with every
// output connected as well.
TEST_F(PBVTest, FinishedStateFollowsValuesAndExitsForEveryBlockType)
{
    // fresh and filled are the expected states before and after valid values are committed, with
    // no outputs connected yet. {396, 1, 1} is finished from the start, {408, 0, 1} lacks nothing
    // but values, and {402, 0, 0} stays unfinished until its outputs are connected too.
    struct Case {
        int type;
        int fresh;
        int filled;
    } cases[] = {
        {142, 0, 0}, {396, 1, 1}, {401, 1, 1}, {408, 0, 1}, {409, 0, 0}, {393, 0, 0}, {402, 0, 0},
        {403, 0, 0}, {394, 0, 1}, {405, 0, 1}, {395, 0, 0}, {406, 0, 0}, {410, 0, 0}, {411, 0, 0},
        {181, 1, 1}, {397, 0, 0}, {412, 0, 0}, {404, 0, 0}, {414, 0, 0}, {413, 0, 0}, {398, 0, 0},
        {407, 0, 0}, {399, 0, 0}, {400, 0, 0}, {415, 0, 0}, {289, 1, 1},
    };
    app.serverResPermLists = {5};
    app.serverLanguages = {3};
    // The counts have to agree, so a type new to the engine fails here until the table has a row
    // for it.
    EXPECT_EQ(std::size(cases), EngineTypes().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block type " << c.type);
        PowerBlock* b = AddAny(c.type, "F" + std::to_string(c.type));
        // The call returns the state and also stores it in the engine, where qpfIsPBComplete reads
        // it on the next line.
        EXPECT_EQ(RecordOf(b)->UpdateFinishedState(), c.fresh);
        EXPECT_EQ(qpfIsPBComplete(b->handle), c.fresh);
        {
            auto rec = RecordOf(b);
            FillValid(*rec);
            ASSERT_TRUE(rec->Commit());
        }
        EXPECT_EQ(RecordOf(b)->UpdateFinishedState(), c.filled);
        ConnectEveryOutput(b);
        EXPECT_EQ(RecordOf(b)->UpdateFinishedState(), 1);
    }
    EXPECT_TRUE(win::test::MessageBoxes().empty());  // deciding shows nothing
}

// Per block type, from a finished block with every output connected: each required output
// left unconnected makes it unfinished, and connected again finished; an optional output or
// one that does not apply may stay unconnected.
TEST_F(PBVTest, EachRequiredOutputOfEveryBlockTypeMustBeConnected)
{
    app.serverResPermLists = {5};
    app.serverLanguages = {3};
    // Counts the required outputs met on the way, so that the test can't pass without having tried
    // one.
    int required = 0;
    for (int type : EngineTypes()) {
        PowerBlock* b = AddAny(type, "R" + std::to_string(type));
        {
            auto rec = RecordOf(b);
            FillValid(*rec);
            ASSERT_TRUE(rec->Commit());
        }
        ConnectEveryOutput(b);
        ASSERT_EQ(RecordOf(b)->UpdateFinishedState(), 1) << type;
        for (int n = 0; const char* name = qpfSDOGetOutputDataName(b->type, n, b->handle); ++n) {
            if (InfoOutput(b->info, n).flags & OutputGroupHeader)
                continue;
            // Copied so that the name does not depend on the engine's buffer during the calls that
            // follow.
            const std::string output = name;
            SCOPED_TRACE(testing::Message() << "block type " << type << " output " << output);
            const int flags = qpfSDOIsOutputOptionalApplicable(b->type, b->handle, output.c_str());
            // Bit 0x1000 says that the output applies and bit 0x0001 that it is optional. So
            // 0x1000 and 0x1010 must be connected, while 0x1001 and 0 need not be.
            const bool mustConnect = (flags & 0x1000) && !(flags & 0x0001);
            required += mustConnect;
            ASSERT_EQ(qpfDeleteGoto(b->handle, output.c_str()), qpfOK);
            EXPECT_EQ(RecordOf(b)->UpdateFinishedState(), mustConnect ? 0 : 1);
            // Connected again before the next pass, so that each pass has exactly one output
            // missing and the state can be put down to it.
            qpfCreateGoto(b->handle, end->handle, b->EngineOutputIndex(n));
            EXPECT_EQ(RecordOf(b)->UpdateFinishedState(), 1);
        }
    }
    EXPECT_GT(required, 0);
}

TEST_F(PBVTest, OutputFlagsDecideTheFinishedState)
{
    PowerBlock* ann = AddBlock(main, 393, "Hello");
    // Each call commits through a record of its own, so the engine has the new values before it is
    // asked for the output flags, which depend on them.
    auto set = [&](SHORT prompt, LONG interruptible) {
        auto rec = RecordOf(ann);
        VZFieldValue(28011, rec.get()).SetInt16(prompt);
        VZFieldValue(28013, rec.get()).SetInt32(interruptible);
        ASSERT_TRUE(rec->Commit());
    };
    set(4, 1);
    // Next applies and is required: 0x1000 alone.
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(393, ann->handle, "Next"), 0x1000);
    EXPECT_EQ(RecordOf(ann)->UpdateFinishedState(), 0);
    ASSERT_NE(ann->AddGoto(end, "Next", 0), nullptr);
    // Connecting the output adds bit 0x0010; it stays required.
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(393, ann->handle, "Next"), 0x1010);
    // With 28013 at 1, Key Pressed applies but is optional. With 28013 at 0 it no longer applies
    // and its flags drop to 0. Either way it may stay unconnected in a finished block.
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(393, ann->handle, "Key Pressed"), 0x1001);
    EXPECT_EQ(RecordOf(ann)->UpdateFinishedState(), 1);
    set(4, 0);
    EXPECT_EQ(qpfSDOIsOutputOptionalApplicable(393, ann->handle, "Key Pressed"), 0);
    EXPECT_EQ(RecordOf(ann)->UpdateFinishedState(), 1);
}

TEST_F(PBVTest, AThruDialListTheServerLacksBecomesMinusTwoOnceAndIsSaved)
{
    PowerBlock* dial = AddBlock(main, 405, "Dial");
    {
        auto rec = RecordOf(dial);
        FillValid(*rec);  // list 5
        ASSERT_TRUE(rec->Commit());
    }
    ConnectEveryOutput(dial);
    app.serverResPermLists = {5};
    // Clears the mark left by building and filling the block, so that a modified program below can
    // be put down to UpdateFinishedState.
    program->ClearModified();
    EXPECT_EQ(RecordOf(dial)->UpdateFinishedState(), 1);
    EXPECT_FALSE(program->IsModified());
    app.serverResPermLists = {6};
    // List 5 is gone from the server, so the update itself overwrites the value with -2 and marks
    // the program as modified. The next update finds -2 already there and writes nothing;
    // otherwise each check of the block would make the program look changed again.
    EXPECT_EQ(RecordOf(dial)->UpdateFinishedState(), 0);
    EXPECT_EQ(VZFieldValue(28026, RecordOf(dial).get()).AsInt32(), -2);
    EXPECT_TRUE(program->IsModified());
    program->ClearModified();
    EXPECT_EQ(RecordOf(dial)->UpdateFinishedState(), 0);  // still unfinished, nothing new written
    EXPECT_FALSE(program->IsModified());
    EXPECT_EQ(qpfIsPBComplete(dial->handle), 0);
}

TEST_F(PBVTest, ALanguageTheServerLacksLeavesLanguageSelectUnfinished)
{
    PowerBlock* lang = AddBlock(main, 403, "Lang");
    // With the outputs connected first, the language is the one thing left that can change the
    // state.
    ConnectEveryOutput(lang);
    app.serverLanguages = {3};
    EXPECT_EQ(RecordOf(lang)->UpdateFinishedState(), 1);  // -1: the system's language
    {
        auto rec = RecordOf(lang);
        VZFieldValue(28121, rec.get()).SetInt16(4);
        // The commit accepts language 4 although the server has just 3. It is UpdateFinishedState
        // that finds it missing and replaces it with -2.
        ASSERT_TRUE(rec->Commit());
    }
    program->ClearModified();
    EXPECT_EQ(RecordOf(lang)->UpdateFinishedState(), 0);
    EXPECT_EQ(VZFieldValue(28121, RecordOf(lang).get()).AsInt16(), -2);
    EXPECT_TRUE(program->IsModified());
}

TEST_F(PBVTest, CustomCommandsNeedsAServerThatOffersIt)
{
    PowerBlock* custom = AddBlock(main, 415, "Cmd");
    {
        auto rec = RecordOf(custom);
        FillValid(*rec);
        ASSERT_TRUE(rec->Commit());
    }
    ConnectEveryOutput(custom);
    // The block is otherwise finished, so IsBlockTypeUnsupported decides. Local mode passes with
    // an empty version, but on a server an empty version counts as older than 1.06.04.
    struct Case {
        BOOL local;
        const char* version;
        int finished;
    } cases[] = {{TRUE, "", 1}, {FALSE, "1.06.03", 0}, {FALSE, "1.06.04", 1}, {FALSE, "", 0}};
    for (const Case& c : cases) {
        app.localMode = c.local;
        app.serverVersion = c.version;
        EXPECT_EQ(RecordOf(custom)->UpdateFinishedState(), c.finished) << c.version;
    }
}

TEST_F(PBVTest, FaxSelectRenumbersFaxItemsOnlyAndOthersVoiceItemsOnly)
{
    PowerBlock* fax = AddBlock(main, 413, "Fax");
    PowerBlock* menu = AddBlock(main, 402, "Menu1");
    for (PowerBlock* b : {fax, menu}) {
        auto rec = RecordOf(b);
        for (WORD id : (b == fax ? std::vector<WORD>{28031, 28033} : std::vector<WORD>{28001, 28009}))
            VZFieldValue(id, rec.get()).SetInt16(12);
        ASSERT_TRUE(rec->Commit());
    }
    // The wrong kind of replacement comes first. Both blocks hold 12, so a mix-up of voice and fax
    // items would turn it into 40 here.
    RecordOf(fax)->ReplaceVoiceItemID(12, 40);
    RecordOf(menu)->ReplaceFaxItemID(12, 40);
    EXPECT_EQ(VZFieldValue(28031, RecordOf(fax).get()).AsInt16(), 12);
    EXPECT_EQ(VZFieldValue(28001, RecordOf(menu).get()).AsInt16(), 12);
    RecordOf(fax)->ReplaceFaxItemID(12, 40);
    RecordOf(menu)->ReplaceVoiceItemID(12, 41);
    for (WORD id : {28031, 28033})
        EXPECT_EQ(VZFieldValue(id, RecordOf(fax).get()).AsInt16(), 40);
    // This field did not hold 12, so it keeps its 0: the replacement goes by value, not by field.
    EXPECT_EQ(VZFieldValue(28032, RecordOf(fax).get()).AsInt16(), 0);
    for (WORD id : {28001, 28009})
        EXPECT_EQ(VZFieldValue(id, RecordOf(menu).get()).AsInt16(), 41);
    EXPECT_TRUE(win::test::MessageBoxes().empty());  // an unfinished block is renumbered too
}

TEST_F(PBVTest, ItemValuesOutsideOneTo3000AreNeitherCopiedNorCounted)
{
    PowerBlock* menu = AddBlock(main, 402, "Menu1");
    PowerBlock* fax = AddBlock(main, 413, "Fax");
    PowerBlock* dial = AddBlock(main, 405, "Dial");
    auto set = [&](PowerBlock* b, WORD field, LONG v) {
        auto rec = RecordOf(b);
        VZFieldValue(field, rec.get()).SetInt32(v);
        // Commit would refuse the 0 in 28001, so the values go in through StoreField, which writes
        // a single field unchecked.
        rec->StoreField(field);
    };
    set(menu, 28001, 0);
    set(menu, 28004, 3001);
    set(menu, 28005, 3000);
    set(menu, 28009, 1);
    set(fax, 28031, 9);
    set(dial, 28026, 5);
    // All four calls are made on each block, whether or not it holds such values. In the menu, 1
    // and 3000 are the ends of the accepted range and 0 and 3001 lie just outside it.
    for (PowerBlock* b : {menu, fax, dial}) {
        RecordOf(b)->CopyVoiceFaxItemsToClipboard();
        RecordOf(b)->CopyResPermsToClipboard();
        RecordOf(b)->AddVoiceFaxItems();
        RecordOf(b)->AddResPerms();
    }
    // The order follows the blocks and, within the menu, its fields: 28005 with 3000 comes before
    // 28009 with 1.
    EXPECT_EQ(app.clipboard, (std::vector<std::string>{"voice 3000", "voice 1", "fax 9", "list 5"}));
    EXPECT_EQ(app.voiceRefs, (std::map<LONG, int>{{3000, 1}, {1, 1}}));
    EXPECT_EQ(app.faxRefs, (std::map<LONG, int>{{9, 1}}));
    EXPECT_EQ(app.resPermRefs, (std::map<LONG, int>{{5, 1}}));
    // Each AddResPerms call saves once, even for the menu and the fax block, which hold no list.
    EXPECT_EQ(app.resPermSaves, 3);
    // Deleting the blocks releases what they held.
    VZBlockRecordHooks hooksOfRecords;
    for (PowerBlock* b : {menu, fax, dial})
        hooksOfRecords.ReleaseBlockReferences(b);
    // Comparing whole maps also shows that nothing else was released: a stray 0 or 3001 would
    // appear as a key with -1.
    EXPECT_EQ(app.voiceRefs, (std::map<LONG, int>{{3000, 0}, {1, 0}}));
    EXPECT_EQ(app.faxRefs, (std::map<LONG, int>{{9, 0}}));
    EXPECT_EQ(app.resPermRefs, (std::map<LONG, int>{{5, 0}}));
}

// The sheet runs with the references released; whatever it answers, they match the block
// afterwards: the old values after a cancel, the new ones after an accepted edit.
TEST_F(PBVTest, AnEditLeavesTheReferencesMatchingTheBlock)
{
    PowerBlock* dial = AddBlock(main, 405, "Dial");
    {
        auto rec = RecordOf(dial);
        VZFieldValue(28021, rec.get()).SetInt16(3);
        VZFieldValue(28026, rec.get()).SetInt32(5);
        ASSERT_TRUE(rec->Commit());
    }
    // Sets the starting counts by hand, one for voice item 3 and one for list 5, because the edit
    // begins by releasing what the block holds.
    RecordOf(dial)->AddVoiceFaxItems();
    RecordOf(dial)->AddResPerms();
    const auto voiceBefore = app.voiceRefs;
    const auto listsBefore = app.resPermRefs;

    // The runners below capture nothing and reach the test's data through these statics.
    static std::map<LONG, int>* seenVoice;
    static TestController* controller;
    controller = &app;
    seenVoice = new std::map<LONG, int>;
    // A sheet the user cancels after changing the prompt.
    VZSoftRecPBV::SetSheetRunner([](VZSoftRec& r) {
        *seenVoice = controller->voiceRefs;
        // The 9 is set but not committed, so the engine keeps 3, and that is the item whose
        // reference has to come back.
        VZFieldValue(28021, &r).SetInt16(9);
        return 0;
    });
    VZBlockRecordHooks hooksOfRecords;
    EXPECT_EQ(hooksOfRecords.EditBlockProperties(dial), 0);
    EXPECT_EQ((*seenVoice)[3], 0);  // released while the sheet ran
    EXPECT_EQ(app.voiceRefs, voiceBefore);
    EXPECT_EQ(app.resPermRefs, listsBefore);
    EXPECT_EQ(app.serverRecReleases, 1);  // a Thru-Dial sheet shows fresh lists

    // A sheet the user accepts.
    VZSoftRecPBV::SetSheetRunner([](VZSoftRec& r) {
        VZFieldValue(28021, &r).SetInt16(9);
        return r.Commit() ? 1 : 0;
    });
    // The reference to 3 is released before the sheet runs. The one added afterwards is for the
    // committed value, so the count moves from 3 to 9.
    EXPECT_EQ(hooksOfRecords.EditBlockProperties(dial), 1);
    EXPECT_EQ(app.voiceRefs[3], 0);
    EXPECT_EQ(app.voiceRefs[9], 1);
    EXPECT_EQ(VZFieldValue(28021, RecordOf(dial).get()).AsInt16(), 9);
    delete seenVoice;
}

TEST_F(PBVTest, WithoutAControllerTheHooksLeaveBlocksAsTheEngineHasThem)
{
    PowerBlock* lang = AddBlock(main, 403, "Lang");
    // app is still alive but no longer registered, so its counter can be read at the end to show
    // that the language check did not reach it.
    VZSoftObj::Initialize(nullptr);
    VZBlockRecordHooks hooksOfRecords;
    EXPECT_EQ(hooksOfRecords.UpdateFinishedState(lang), 0);
    EXPECT_EQ(hooksOfRecords.EditBlockProperties(lang), 0);
    hooksOfRecords.ReleaseBlockReferences(lang);
    EXPECT_EQ(app.languageChecks, 0);
}

TEST_F(PBVTest, ACancelledEditOfLanguageSelectRechecksTheLanguages)
{
    PowerBlock* lang = AddBlock(main, 403, "Lang");
    // The runner answers 0 without touching the record, so the language check counted below can't
    // come from a commit.
    VZSoftRecPBV::SetSheetRunner([](VZSoftRec&) { return 0; });
    VZBlockRecordHooks hooksOfRecords;
    EXPECT_EQ(hooksOfRecords.EditBlockProperties(lang), 0);
    EXPECT_EQ(app.languageChecks, 1);  // a Language Select edit rechecks the languages
}

} // namespace
