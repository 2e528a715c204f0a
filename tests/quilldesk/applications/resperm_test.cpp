// Restriction and permission list items over the real engine: symbol "RP<id>" of kind 21 with
// the use count in the symbol and in its data.
#include "items_fixture.h"

#include "applications/vzresperm.h"
#include "vzsdo/fieldvalue.h"

#include <memory>

namespace {

class ResPermTest : public ItemTest {
protected:
    // Builds and commits the record only; the engine has no symbol for it until the caller calls
    // Add. The name follows from the id, so 7 gives "RP7", and the count starts at 1.
    static std::unique_ptr<VZResPermItem> NewList(LONG listID)
    {
        auto item = std::make_unique<VZResPermItem>();
        VZFieldValue(VZResPermItem::kName, item.get()).SetText(("RP" + std::to_string(listID)).c_str());
        VZFieldValue(VZResPermItem::kListID, item.get()).SetInt32(listID);
        VZFieldValue(VZResPermItem::kCount, item.get()).SetInt32(1);
        EXPECT_TRUE(item->Commit());
        return item;
    }
};

TEST_F(ResPermTest, AddAndDeleteTheListSymbol)
{
    auto item = NewList(7);
    ASSERT_TRUE(item->Add());
    Symbol* s = qpfFindSymbol("RP7");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Kind, qpfSymResPermList);
    EXPECT_EQ(s->ItemID, 7);
    EXPECT_EQ(s->RefCnt, 1);
    auto* data = static_cast<ResPermData*>(s->Variable);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->listId, 7);
    EXPECT_EQ(data->count, 1);

    // A record over the symbol reads the same.
    VZResPermItem loaded(s);
    EXPECT_EQ(VZFieldValue(VZResPermItem::kName, &loaded).AsText(), CString("RP7"));
    EXPECT_EQ(VZFieldValue(VZResPermItem::kListID, &loaded).AsInt32(), 7);
    EXPECT_EQ(VZFieldValue(VZResPermItem::kCount, &loaded).AsInt32(), 1);

    // Delete takes the symbol out of the engine, so the pointers s and data must not be read after
    // it.
    EXPECT_TRUE(item->Delete());
    EXPECT_EQ(qpfFindSymbol("RP7"), nullptr);
    EXPECT_EQ(qpfGetTreeSize(qpfSymResPermList), 0);
}

TEST_F(ResPermTest, TheCountReachesSymbolAndData)
{
    auto item = NewList(12);
    ASSERT_TRUE(item->Add());
    // Once the item has its symbol, a commit alone has to carry a new count to both places that
    // hold it, without a second Add.
    VZFieldValue(VZResPermItem::kCount, item.get()).SetInt32(5);
    ASSERT_TRUE(item->Commit());
    EXPECT_EQ(item->GetSymbol()->RefCnt, 5);
    EXPECT_EQ(static_cast<ResPermData*>(item->GetSymbol()->Variable)->count, 5);
}

// Values the engine's 16-bit symbol fields cannot hold are refused with a message, not cut.
TEST_F(ResPermTest, ListIdsAndCountsBeyondTheSymbolAreRefused)
{
    // 70000 is above 65535, the most 16 bits can hold. The record itself still commits in NewList;
    // the refusal comes from Add, which must leave no symbol behind.
    auto big = NewList(70000);
    EXPECT_FALSE(big->Add());
    EXPECT_EQ(qpfGetTreeSize(qpfSymResPermList), 0);
    EXPECT_TRUE(Shown("list 70000 cannot be used"));

    win::test::ClearMessageBoxes();
    auto item = NewList(65535);
    ASSERT_TRUE(item->Add());
    // The cast compares the 16 bits as unsigned, since 65535 read as a signed value would be -1.
    EXPECT_EQ(static_cast<std::uint16_t>(item->GetSymbol()->ItemID), 65535);
    // 40000 would fit 16 unsigned bits but is above 32767, the largest signed value. After the
    // refusal the symbol, its data and the record's own field must all agree on the old count of
    // 1.
    VZFieldValue(VZResPermItem::kCount, item.get()).SetInt32(40000);
    item->Commit();
    EXPECT_TRUE(Shown("more uses than the program can count"));
    EXPECT_EQ(item->GetSymbol()->RefCnt, 1);
    EXPECT_EQ(static_cast<ResPermData*>(item->GetSymbol()->Variable)->count, 1);
    EXPECT_EQ(VZFieldValue(VZResPermItem::kCount, item.get()).AsInt32(), 1);
}

TEST_F(ResPermTest, AConnectedCopyTouchesNoEngineSymbol)
{
    auto item = NewList(3);
    // With the connected flag committed, Add still reports success, but the engine's tree stays
    // empty.
    VZFieldValue(VZResPermItem::kConnected, item.get()).SetInt32(1);
    ASSERT_TRUE(item->Commit());
    EXPECT_TRUE(item->Add());
    EXPECT_EQ(qpfGetTreeSize(qpfSymResPermList), 0);
}

TEST_F(ResPermTest, ANameTheEngineRefusesIsAFailure)
{
    auto first = NewList(4);
    ASSERT_TRUE(first->Add());
    // Both records commit, as the clash on "RP4" shows only when the engine is asked. The failed
    // Add must leave the second item without a symbol and the first one's in place.
    auto clash = NewList(4);  // the same name again
    EXPECT_FALSE(clash->Add());
    EXPECT_EQ(clash->GetSymbol(), nullptr);
    EXPECT_EQ(qpfGetTreeSize(qpfSymResPermList), 1);
}

}  // namespace
