// Voice and fax item records over the real engine: an item exists in the program and on the
// server at once, or in neither.
#include "items_fixture.h"

#include "applications/vzitems.h"
#include "vzsdo/fieldvalue.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Fills a record and commits it, but does not add it: until Add is called there is no symbol and
// no server call. The caller owns the record.
template <class Item>
std::unique_ptr<Item> NewItem(const char* name, SHORT id, const char* description, const char* confirmation = nullptr)
{
    auto item = std::make_unique<Item>();
    VZFieldValue(Item::kName, item.get()).SetText(name);
    VZFieldValue(Item::kID, item.get()).SetInt16(id);
    VZFieldValue(Item::kDescription, item.get()).SetText(description);
    // The branch is resolved at compile time, so a voice item never touches the fax field and its
    // confirmation argument is ignored.
    if constexpr (std::is_same_v<Item, VZFaxItem>)
        VZFieldValue(VZFaxItem::kConfirmation, item.get()).SetText(confirmation ? confirmation : "");
    // A non-fatal check, since the fatal ones of the test library work only in functions that
    // return void.
    EXPECT_TRUE(item->Commit());
    return item;
}

// Null means either that no symbol has the name or that the symbol carries no data. The block
// belongs to the symbol, so look it up again after an edit or a delete instead of keeping the
// pointer.
const ItemDataBlock* BlockOf(const char* name)
{
    Symbol* s = qpfFindSymbol(name);
    return s ? static_cast<const ItemDataBlock*>(s->Variable) : nullptr;
}

class VoiceItemTest : public ItemTest {};

TEST_F(VoiceItemTest, AddCreatesTheSymbolAndTheServerItem)
{
    auto item = NewItem<VZVoiceItem>("Welcome", 3, "Greeting of the day");
    ASSERT_TRUE(item->Add());
    Symbol* s = qpfFindSymbol("Welcome");
    ASSERT_NE(s, nullptr);
    // The record must be linked to the very symbol the engine finds by name, because later edits
    // and the delete go through that link.
    EXPECT_EQ(s, item->GetSymbol());
    EXPECT_EQ(s->Kind, qpfSymVoiceFaxItem);
    EXPECT_EQ(s->ItemID, 3);
    const ItemDataBlock* b = BlockOf("Welcome");
    ASSERT_NE(b, nullptr);
    // A voice item has media 0 and a single block; a fax item has media 3 and a second block
    // behind next.
    EXPECT_EQ(b->media, 0);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_STREQ(b->description, "Greeting of the day");
    EXPECT_EQ(server.calls, (std::vector<std::string>{"add voice Welcome 3 Greeting of the day"}));
    EXPECT_TRUE(Messages().empty());
}

// What Add does besides the plain case: the flags, a refusing server, a name in use, no server.
struct AddCase {
    // Also becomes the last part of the test's name, so it must be unique among the rows and made
    // of letters and digits.
    const char* name;
    // Runs after the item is first committed and before it is committed again, so it may change
    // the fixture or leave edits in the record.
    std::function<void(ItemTest&, VZSoftRec&)> prepare;
    BOOL result;
    bool symbolLeft;
    std::vector<std::string> serverCalls;
    const char* message;  // part of the one message shown, or null for none
};

// The rows' functions stand outside the fixture and cannot reach its protected members, so these
// accessors open them. The downcast in the rows holds because the tests of this suite run on
// objects of this class.
class VoiceItemAdd : public ItemTest, public ::testing::WithParamInterface<AddCase> {
public:
    RecordingItemServer& Server() { return server; }
    TestController& App() { return app; }
};

TEST_P(VoiceItemAdd, LeavesTheEngineAndServerAgreeing)
{
    const AddCase& c = GetParam();
    auto item = NewItem<VZVoiceItem>("Prompt", 5, "d");
    c.prepare(*this, *item);
    // Brings the edits made by prepare, such as paste mode or the long name, into the record
    // before Add reads it.
    item->Commit();
    EXPECT_EQ(item->Add(), c.result);
    EXPECT_EQ(qpfFindSymbol("Prompt") != nullptr, c.symbolLeft);
    // The row with the name of sixty letters has renamed the item, so looking for Prompt finds
    // nothing there in either case; the record's own link shows that no symbol stayed.
    EXPECT_EQ(item->GetSymbol() != nullptr, c.symbolLeft);
    EXPECT_EQ(server.calls, c.serverCalls);
    if (c.message) {
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find(c.message), std::string::npos) << Messages()[0];
    } else {
        EXPECT_TRUE(Messages().empty());
    }
}

// A refusal by the server takes the symbol back without a message from the item. Paste mode makes
// the symbol alone, and a connected copy reports success while making neither. A name in use, or
// one the engine refuses, stops Add before the server is asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceItemAdd,
    ::testing::Values(
        AddCase{"ServerRefuses", [](ItemTest& t, VZSoftRec&) { static_cast<VoiceItemAdd&>(t).Server().answer = -1; },
                FALSE, false, {"add voice Prompt 5 d"}, nullptr},
        AddCase{"PasteModeMakesNoServerCall",
                [](ItemTest&, VZSoftRec& r) { VZFieldValue(VZVoiceItem::kPasteMode, &r).SetInt32(1); }, TRUE, true, {},
                nullptr},
        AddCase{"ConnectedCopyTouchesNothing",
                [](ItemTest&, VZSoftRec& r) { VZFieldValue(VZVoiceItem::kConnected, &r).SetInt32(1); }, TRUE, false,
                {}, nullptr},
        AddCase{"NameInUse",
                [](ItemTest& t, VZSoftRec&) { static_cast<VoiceItemAdd&>(t).App().symbols.push_back("Prompt"); },
                FALSE, false, {}, "could not add the voice item"},
        // The block made for the symbol goes again (the sanitizer build checks for leaks).
        AddCase{"NameTheEngineRefuses",
                [](ItemTest&, VZSoftRec& r) { VZFieldValue(VZVoiceItem::kName, &r).SetText(std::string(60, 'p').c_str()); },
                FALSE, false, {}, "could not add the voice item"},
        AddCase{"NoControllerForTheServer", [](ItemTest&, VZSoftRec&) { VZItemServer::Set(nullptr); }, FALSE, false,
                {}, "could not add the voice item"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceItemTest, AnItemAlreadyLinkedIsNotAddedTwice)
{
    auto item = NewItem<VZVoiceItem>("Twice", 7, "");
    ASSERT_TRUE(item->Add());
    EXPECT_FALSE(item->Add());
    EXPECT_TRUE(Shown("could not add the voice item"));
    // The second Add fails before it reaches the server, so the one call is that of the first.
    EXPECT_EQ(server.calls.size(), 1u);
}

// The server is asked first and its refusal stops the delete with the symbol still in place. In
// the opposite order, a refusal would leave an item on the server that the program no longer has.
TEST_F(VoiceItemTest, DeleteRemovesTheSymbolOnlyAfterTheServer)
{
    auto item = NewItem<VZVoiceItem>("Gone", 9, "old");
    ASSERT_TRUE(item->Add());
    server.answer = -1;
    EXPECT_FALSE(item->Delete());
    EXPECT_NE(qpfFindSymbol("Gone"), nullptr);
    server.answer = 0;
    EXPECT_TRUE(item->Delete());
    EXPECT_EQ(qpfFindSymbol("Gone"), nullptr);
    // The link is cleared together with the symbol, which is how the next Delete finds nothing to
    // do instead of using a removed symbol.
    EXPECT_EQ(item->GetSymbol(), nullptr);
    EXPECT_EQ(server.calls.back(), "delete voice Gone 9 old");
    // Nothing left to delete.
    EXPECT_FALSE(item->Delete());
    EXPECT_TRUE(Shown("could not delete the voice item"));
}

// The count starts at 0 and a release leaves it there. Two uses bring it to 2, and three releases
// end at 0, not at -1; otherwise the next use would give 0 and the item would look unused.
TEST_F(VoiceItemTest, ReferencesNeverGoBelowZeroAndInUseFollows)
{
    auto item = NewItem<VZVoiceItem>("Counted", 2, "");
    ASSERT_TRUE(item->Add());
    item->ChangeReference(FALSE);
    EXPECT_EQ(item->GetSymbol()->RefCnt, 0);
    EXPECT_EQ(VZFieldValue(VZVoiceItem::kInUse, item.get()).AsText(), CString("No"));
    item->ChangeReference(TRUE);
    item->ChangeReference(TRUE);
    EXPECT_EQ(item->GetSymbol()->RefCnt, 2);
    EXPECT_EQ(VZFieldValue(VZVoiceItem::kInUse, item.get()).AsText(), CString("Yes"));
    item->ChangeReference(FALSE);
    item->ChangeReference(FALSE);
    item->ChangeReference(FALSE);
    EXPECT_EQ(item->GetSymbol()->RefCnt, 0);
    EXPECT_EQ(VZFieldValue(VZVoiceItem::kInUse, item.get()).AsText(), CString("No"));
}

// Once a record is linked, Commit writes its fields through to the symbol. A new name renames the
// symbol, so the old name must no longer be found.
TEST_F(VoiceItemTest, EditedFieldsReachTheSymbol)
{
    auto item = NewItem<VZVoiceItem>("Before", 4, "first");
    ASSERT_TRUE(item->Add());
    VZFieldValue(VZVoiceItem::kName, item.get()).SetText("After");
    VZFieldValue(VZVoiceItem::kID, item.get()).SetInt16(12);
    VZFieldValue(VZVoiceItem::kDescription, item.get()).SetText("second");
    ASSERT_TRUE(item->Commit());
    EXPECT_EQ(qpfFindSymbol("Before"), nullptr);
    Symbol* s = qpfFindSymbol("After");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ItemID, 12);
    EXPECT_STREQ(BlockOf("After")->description, "second");
}

// Both ends of the range are valid, and Verify answers 1 for a pass. The check works on fields
// that are set but not yet committed. The name is filled in so that the ID decides the result.
TEST_F(VoiceItemTest, TheIdMustLieFromOneTo3000)
{
    const struct {
        SHORT id;
        bool passes;
    } cases[] = {{0, false}, {1, true}, {3000, true}, {3001, false}};
    for (const auto& c : cases) {
        VZVoiceItem item;
        VZFieldValue(VZVoiceItem::kName, &item).SetText("Id");
        VZFieldValue(VZVoiceItem::kID, &item).SetInt16(c.id);
        EXPECT_EQ(item.Verify(TRUE) == 1, c.passes) << c.id;
    }
}

TEST_F(VoiceItemTest, ARecordOverASymbolShowsItsValues)
{
    // 9999 % 3001 is 996, inside the range that Verify accepts. The 9999 itself is above 3000, so
    // it goes straight into the symbol below.
    auto made = NewItem<VZVoiceItem>("Spoken", 9999 % 3001, "x");  // any valid id to create it
    ASSERT_TRUE(made->Add());
    made->GetSymbol()->ItemID = 9999;  // the spoken name's item, as a program file holds it
    made->GetSymbol()->RefCnt = 1;
    VZVoiceItem loaded(qpfFindSymbol("Spoken"));
    EXPECT_EQ(VZFieldValue(VZVoiceItem::kName, &loaded).AsText(), CString("Spoken"));
    EXPECT_EQ(VZFieldValue(VZVoiceItem::kID, &loaded).AsInt16(), 9999);
    EXPECT_EQ(VZFieldValue(VZVoiceItem::kDescription, &loaded).AsText(), CString("x"));
    EXPECT_EQ(VZFieldValue(VZVoiceItem::kInUse, &loaded).AsText(), CString("Yes"));
    // Reading an ID outside the range from a symbol brings no complaint; the limit applies when a
    // record is verified.
    EXPECT_TRUE(Messages().empty());
}

class FaxItemTest : public ItemTest {};

TEST_F(FaxItemTest, AddMakesBothBlocksAndTheServerItem)
{
    auto item = NewItem<VZFaxItem>("Price list", 4, "pages", "spoken part");
    ASSERT_TRUE(item->Add());
    // The first block holds the description and the second the confirmation. The server call
    // carries the description alone.
    const ItemDataBlock* b = BlockOf("Price list");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->media, 3);
    ASSERT_NE(b->next, nullptr);
    EXPECT_EQ(b->next->media, 3);
    EXPECT_STREQ(b->description, "pages");
    EXPECT_STREQ(b->next->description, "spoken part");
    EXPECT_EQ(server.calls, (std::vector<std::string>{"add fax Price list 4 pages"}));

    VZFieldValue(VZFaxItem::kConfirmation, item.get()).SetText("new part");
    ASSERT_TRUE(item->Commit());
    // Committing a new confirmation changes the second block only; the delete call below still
    // sends pages as the description.
    EXPECT_STREQ(BlockOf("Price list")->next->description, "new part");

    EXPECT_TRUE(item->Delete());
    EXPECT_EQ(server.calls.back(), "delete fax Price list 4 pages");
    EXPECT_EQ(qpfFindSymbol("Price list"), nullptr);
}

// Unlike a voice item, a fax item whose name is in use fails without a message, so the caller has
// to go by the result of Add.
TEST_F(FaxItemTest, AFailedCheckFailsSilentlyAndAFailedServerAddLeavesNoSymbol)
{
    app.symbols.push_back("Taken");
    auto taken = NewItem<VZFaxItem>("Taken", 1, "");
    EXPECT_FALSE(taken->Add());
    EXPECT_TRUE(Messages().empty());

    server.answer = -1;
    auto refused = NewItem<VZFaxItem>("Refused", 2, "a", "b");
    EXPECT_FALSE(refused->Add());
    EXPECT_EQ(qpfFindSymbol("Refused"), nullptr);

    // A name the engine refuses: both blocks made for it go again.
    server.answer = 0;
    // Drops the call recorded for the refused item. The empty list checked below then proves that
    // the engine's refusal came before a server call, and the answer 0 rules out the server as the
    // cause.
    server.calls.clear();
    auto unnamed = NewItem<VZFaxItem>(std::string(60, 'f').c_str(), 3, "a", "b");
    EXPECT_FALSE(unnamed->Add());
    EXPECT_EQ(unnamed->GetSymbol(), nullptr);
    EXPECT_TRUE(server.calls.empty());
    // Counts the symbols of this kind in the whole program, so it covers the three failed attempts
    // together.
    EXPECT_EQ(qpfGetTreeSize(qpfSymVoiceFaxItem), 0);
}

TEST_F(FaxItemTest, ASymbolWithoutConfirmationBlockGetsOne)
{
    // The zeroed memory leaves next null, which is the state under test: a fax symbol with its
    // pages but no confirmation.
    auto* block = static_cast<ItemDataBlock*>(std::calloc(1, sizeof(ItemDataBlock)));
    block->media = 3;
    block->description = strdup("only pages");
    Symbol* s = nullptr;
    ASSERT_EQ(qpfAddSymbol(s, "Old fax", qpfSymVoiceFaxItem, 1, 8, 1, 0, block), 1);
    // Constructing the record changes the program's data: it hangs an empty fax block behind the
    // first. The confirmation can then be read as empty text, and the existing description stays
    // as it was.
    VZFaxItem item(s);
    ASSERT_NE(block->next, nullptr);
    EXPECT_EQ(block->next->media, 3);
    EXPECT_EQ(VZFieldValue(VZFaxItem::kConfirmation, &item).AsText(), CString(""));
    EXPECT_EQ(VZFieldValue(VZFaxItem::kDescription, &item).AsText(), CString("only pages"));
}

}  // namespace
