// The item lists an application builds from its program's symbols, and the next free item ID.
#include "items_fixture.h"

#include "applications/itemloader.h"
#include "applications/vzitems.h"
#include "applications/vzresperm.h"
#include "vzsdo/fieldvalue.h"

#include <cstdlib>
#include <cstring>

namespace {

class LoaderTest : public ItemTest {
protected:
    // The lists hold plain pointers and do not delete their records. The records go first, while
    // the engine and the controller they were made with are still up; the base class takes those
    // down.
    void TearDown() override
    {
        for (VZObArray* list : {&voice, &fax, &lists})
            for (int i = 0; i < list->GetSize(); ++i) delete list->GetAt(i);
        ItemTest::TearDown();
    }
    // Puts a symbol straight into the engine, as a loaded program would have it, without an item
    // record or a server call. Without data the symbol's pointer stays null, which stands for the
    // damaged case.
    Symbol* AddItem(const char* name, SHORT id, SHORT media, bool withData = true)
    {
        ItemDataBlock* b = nullptr;
        if (withData) {
            b = static_cast<ItemDataBlock*>(std::calloc(1, sizeof(ItemDataBlock)));
            b->media = media;
            b->description = strdup(name);
        }
        Symbol* s = nullptr;
        EXPECT_EQ(qpfAddSymbol(s, name, qpfSymVoiceFaxItem, 1, id, 1, 0, b), 1);
        return s;
    }
    // The name field is passed in because voice and fax records each have a field ID of their own
    // for it.
    static std::vector<std::string> Names(VZObArray& list, WORD nameField)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetSize(); ++i)
            names.push_back(static_cast<const char*>(VZFieldValue(nameField, static_cast<VZSoftRec*>(list.GetAt(i))).AsText()));
        return names;
    }
    VZObArray voice, fax, lists;
};

// Media 0 goes to the voice list and 3 to the fax list, while the flagged symbol appears in
// neither. Within a list the order of creation stays: Hello comes before Bye.
TEST_F(LoaderTest, VoiceAndFaxItemsAreSortedByMediaAndTheEnginesOwnPassedOver)
{
    AddItem("Hello", 1, 0);
    AddItem("Offer", 2, 3);
    AddItem("Bye", 3, 0);
    AddItem("Internal", 4, 0)->EngineFlag = 1;
    VZLoadMediaItems(voice, FALSE);
    VZLoadMediaItems(fax, TRUE);
    EXPECT_EQ(Names(voice, VZVoiceItem::kName), (std::vector<std::string>{"Hello", "Bye"}));
    EXPECT_EQ(Names(fax, VZFaxItem::kName), (std::vector<std::string>{"Offer"}));
    EXPECT_TRUE(Messages().empty());
}

// A damaged program file: the item without data is left out, the others load, one message says so.
TEST_F(LoaderTest, ASymbolWithoutDataIsLeftOutAndReported)
{
    AddItem("Good", 1, 0);
    AddItem("Broken", 2, 0, false);
    AddItem("Also good", 3, 0);
    VZLoadMediaItems(voice, FALSE);
    EXPECT_EQ(Names(voice, VZVoiceItem::kName), (std::vector<std::string>{"Good", "Also good"}));
    // The message, then the log entry (the base fault report shows it too; the designer's logs it).
    ASSERT_GE(Messages().size(), 1u);
    // The number in the text counts the items left out, here the one named Broken, not those
    // loaded.
    EXPECT_NE(Messages()[0].find("1 items of the program could not be read"), std::string::npos) << Messages()[0];
    EXPECT_TRUE(Shown("Voice item symbols without data were left out"));
}

TEST_F(LoaderTest, RestrictionPermissionListsLoadWithTheirCounts)
{
    // The count shown by the record comes from this data block, so the 3 set here must come back
    // after loading.
    auto* data = static_cast<ResPermData*>(std::calloc(1, sizeof(ResPermData)));
    data->listId = 7;
    data->count = 3;
    Symbol* s = nullptr;
    ASSERT_EQ(qpfAddSymbol(s, "RP7", qpfSymResPermList, 1, 7, 1, 0, data), 1);
    VZLoadResPermItems(lists);
    ASSERT_EQ(lists.GetSize(), 1);
    EXPECT_EQ(VZFieldValue(VZResPermItem::kCount, static_cast<VZSoftRec*>(lists.GetAt(0))).AsInt32(), 3);
}

// The order of the list does not matter: with 4, 2, 1 the numbers 1 and 2 are taken, so 3 is the
// answer. A gap at the start counts too, so a lone 2 gives 1, as does an empty list.
TEST_F(LoaderTest, TheNextFreeIdIsTheLowestUnused)
{
    const struct {
        std::vector<SHORT> ids;
        int next;
    } cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{4, 2, 1}, 3}, {{1, 2, 3}, 4}, {{2}, 1}};
    for (const auto& c : cases) {
        VZObArray items;
        for (SHORT id : c.ids) {
            // A plain memory record is enough, since the search needs only the list and the ID of
            // the field to read.
            auto* r = new VZSoftRecMem(VZVoiceItem::kRecordID);
            VZFieldValue(VZVoiceItem::kID, r).SetInt16(id);
            r->Commit();
            items.Add(r);
        }
        EXPECT_EQ(VZNextFreeItemId(items, VZVoiceItem::kID), c.next);
        // This list is local to the case, so the fixture's clean-up does not reach its records.
        for (int i = 0; i < items.GetSize(); ++i) delete items.GetAt(i);
    }
}

}  // namespace
