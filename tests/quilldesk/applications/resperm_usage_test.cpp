// The application's count of the restriction/permission lists its blocks use, committed into
// the application record's list with the engine's symbols following.
#include "items_fixture.h"

#include "applications/resperm_usage.h"
#include "applications/vzresperm.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"

namespace {

// The controller makes the real item record for the list.
class ResPermController : public TestController {
public:
    VZSoftRec* CreateTypedRecord(WORD id) override
    {
        return id == VZResPermItem::kRecordID ? new VZResPermItem : TestController::CreateTypedRecord(id);
    }
};

// The application record until its own class exists: its used-list field takes what is
// committed into it, as VZUserApp's field store does.
class UsedListAppRecord : public VZSoftRecMem {
public:
    UsedListAppRecord() : VZSoftRecMem(22004) {}
    BOOL Commit() override
    {
        if (FindVirtualField(kUsedResPermField)) {
            VZRecArray committer(VZFieldValue(kUsedResPermField, this).AsRecArray());
            committer.Commit();
        }
        DiscardChanges();
        return TRUE;
    }
};

class ResPermUsageTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        VZSoftObj::Initialize(&controller);
        delete activeApp;
        activeApp = new UsedListAppRecord;
        controller.activeApp = activeApp;
    }
    void TearDown() override
    {
        // The application's items go with it; their symbols with the program.
        VZObArray* items = static_cast<VZObArray*>(activeApp->GetFieldStorage(kUsedResPermField));
        for (int i = 0; i < items->GetSize(); ++i) delete items->GetAt(i);
        items->RemoveAll();
        ItemTest::TearDown();
    }
    int Items() { return VZFieldValue(kUsedResPermField, activeApp).AsRecArray()->GetSize(); }
    LONG CountOf(LONG id)
    {
        VZRecArray* items = VZFieldValue(kUsedResPermField, activeApp).AsRecArray();
        for (int i = 0; i < items->GetSize(); ++i)
            if (VZFieldValue(VZResPermItem::kListID, items->PeekAt(i)).AsInt32() == id)
                return VZFieldValue(VZResPermItem::kCount, items->PeekAt(i)).AsInt32();
        return -1;
    }
    ResPermController controller;
};

TEST_F(ResPermUsageTest, UsesAreCountedAndTheLastRemovesTheItemAndSymbol)
{
    EXPECT_EQ(VZAddResPermReference(activeApp, 7), 0);
    EXPECT_EQ(VZAddResPermReference(activeApp, 7), 0);
    EXPECT_EQ(Items(), 1);
    EXPECT_EQ(CountOf(7), 2);
    Symbol* s = qpfFindSymbol("RP7");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->RefCnt, 2);

    EXPECT_EQ(VZRemoveResPermReference(activeApp, 7, FALSE), 0);
    EXPECT_EQ(CountOf(7), 1);
    EXPECT_EQ(qpfFindSymbol("RP7")->RefCnt, 1);
    EXPECT_EQ(VZRemoveResPermReference(activeApp, 7, FALSE), 0);
    EXPECT_EQ(Items(), 0);
    EXPECT_EQ(qpfFindSymbol("RP7"), nullptr);
    EXPECT_EQ(VZRemoveResPermReference(activeApp, 7, FALSE), 1);  // no such item any more
}

TEST_F(ResPermUsageTest, TheRemoveFlagTakesTheItemAtAnyCountAndIdZeroChangesNothing)
{
    for (int i = 0; i < 3; ++i) VZAddResPermReference(activeApp, 9);
    EXPECT_EQ(VZRemoveResPermReference(activeApp, 9, TRUE), 0);
    EXPECT_EQ(Items(), 0);
    EXPECT_EQ(qpfFindSymbol("RP9"), nullptr);
    EXPECT_EQ(VZAddResPermReference(activeApp, 0), 0);
    EXPECT_EQ(VZRemoveResPermReference(activeApp, 0, FALSE), 0);
    EXPECT_EQ(Items(), 0);
    EXPECT_EQ(qpfGetTreeSize(qpfSymResPermList), 0);
}

}  // namespace
