// The application's count of the restriction/permission lists its blocks use, committed into
// the application record's list with the engine's symbols following.
#include "items_fixture.h"

namespace {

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
