/*
 * Pins down the behaviour of the pointer array, queue, word array and word-to-object map that
 * callers can rely on: order, growth, bounds and ownership. The containers hold plain pointers, so
 * the tests put in objects that count their destruction and expect that count to stay at zero.
 * Contents are copied into standard vectors, so that one comparison covers both size and order.
 * Misuse is expected to end the process with an assertion, which the death tests match by its
 * text.
 */
#include "vzcommon/VZafx.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An element that counts its own destruction, so a test sees whether a container
// deleted what it only points to.
struct Probe : VZObject {
    // A null counter is allowed, for tests that care only about the identity of the elements.
    explicit Probe(int* deaths = nullptr) : deaths(deaths) {}
    ~Probe() override
    {
        if (deaths)
            ++*deaths;
    }
    int* deaths;
};

std::vector<VZObject*> Elements(const VZObArray& a)
{
    std::vector<VZObject*> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(a.GetAt(i));
    return v;
}

TEST(VZObArray, RemoveAtTakesARunAndKeepsTheRestInOrder)
{
    Probe p[5];
    VZObArray a;
    // Add returns 1 for all five elements, so its result is not the index of the new element.
    for (auto& e : p)
        EXPECT_EQ(a.Add(&e), 1);
    // The arguments are a start and a count: indexes 1, 2 and 3 go, and the old index 4 moves down
    // to 1.
    a.RemoveAt(1, 3);
    EXPECT_EQ(Elements(a), (std::vector<VZObject*>{&p[0], &p[4]}));
}

TEST(VZObArray, InsertAtPlacesBeforeTheIndexAndGrowsPastItsFirstRoom)
{
    Probe x, y;
    VZObArray a;
    for (int i = 0; i < 20; ++i)
        a.Add(&x);
    a.InsertAt(0, &y);
    // After the insert at 0 the array holds 21 elements, so index 21 equals the size and appends.
    a.InsertAt(21, &y);         // at the end
    a.InsertAt(10, nullptr, 3);  // null entries are allowed
    ASSERT_EQ(a.GetSize(), 25);
    EXPECT_EQ(a.GetAt(0), &y);
    EXPECT_EQ(a.GetAt(24), &y);
    EXPECT_EQ(a.GetAt(10), nullptr);
    EXPECT_EQ(a.GetAt(12), nullptr);
    // The three nulls fill 10 to 12 and push the element that was at 10 up to 13. The size is
    // 20+1+1+3 = 25.
    EXPECT_EQ(a.GetAt(13), &x);
}

TEST(VZObArray, SetAtGrowFillsTheGapWithNull)
{
    Probe x;
    VZObArray a;
    a.SetAtGrow(3, &x);
    EXPECT_EQ(Elements(a), (std::vector<VZObject*>{nullptr, nullptr, nullptr, &x}));
    // An index inside the array overwrites in place, so the size stays 4.
    a.SetAtGrow(0, &x);
    EXPECT_EQ(a.GetAt(0), &x);
    EXPECT_EQ(a.GetSize(), 4);
}

TEST(VZObArray, NeverDeletesItsElements)
{
    int deaths = 0;
    // Declared after the counter and outside the inner block: the probes outlive both containers,
    // and the counter outlives the probes.
    std::vector<std::unique_ptr<Probe>> owned;
    for (int i = 0; i < 4; ++i)
        owned.push_back(std::make_unique<Probe>(&deaths));
    {
        auto a = std::make_unique<VZObArray>();
        auto q = std::make_unique<VZObQueue>();
        for (auto& p : owned) {
            a->Add(p.get());
            q->Enqueue(p.get());
        }
        a->RemoveAt(0, 2);
        a->RemoveAll();
        // One pointer is taken out and three remain, so the queue is also destroyed while it still
        // holds elements.
        q->Dequeue();
    }
    EXPECT_EQ(deaths, 0);
}

TEST(VZObArrayDeathTest, IndexOutOfRangeStopsTheProgram)
{
    VZObArray a;
    Probe x;
    a.Add(&x);
    EXPECT_DEATH(a.GetAt(1), "Assertion failed: .*nIndex");
    // The last index of the run is checked too: 0+2-1 = 1 is not below the size of 1.
    EXPECT_DEATH(a.RemoveAt(0, 2), "nIndex\\+nCount-1<GetSize\\(\\)");
    EXPECT_DEATH(a.InsertAt(0, &x, 0), "nCount > 0");
}

TEST(VZObQueue, DequeuesInTheOrderOfEnqueueUntilEmpty)
{
    Probe p[3];
    VZObQueue q;
    EXPECT_TRUE(q.IsEmpty());
    q.Enqueue(&p[0]);
    q.Enqueue(&p[1]);
    EXPECT_EQ(q.Dequeue(), &p[0]);
    // Enqueued between two dequeues, to show that order holds when adding and taking alternate.
    q.Enqueue(&p[2]);
    EXPECT_EQ(q.Dequeue(), &p[1]);
    EXPECT_EQ(q.Dequeue(), &p[2]);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_DEATH(q.Dequeue(), "!IsEmpty\\(\\)");
}

TEST(VZWordArray, KeepsValuesInOrderAcrossInsertsAndSets)
{
    VZWordArray w;
    w.Add(1);
    w.Add(0xffff);
    w.InsertAt(1, 7);
    // Inserts the value 9 twice at the front. The array goes from {1, 7, 0xffff} to {9, 9, 1, 7,
    // 0xffff}, and SetAt then replaces the last entry.
    w.InsertAt(0, 9, 2);
    w.SetAt(4, 5);
    std::vector<int> got;
    for (int i = 0; i < w.GetSize(); ++i)
        got.push_back(w.GetAt(i));
    EXPECT_EQ(got, (std::vector<int>{9, 9, 1, 7, 5}));
    EXPECT_DEATH(w.GetAt(5), "nIndex<GetSize\\(\\)");
    EXPECT_DEATH(w.SetAt(5, 0), "nIndex<GetSize\\(\\)");
}

class MapTest : public ::testing::Test {
protected:
    std::vector<std::pair<int, VZObject*>> Enumerate() const
    {
        std::vector<std::pair<int, VZObject*>> v;
        VZPOSITION pos = map.GetStartPosition();
        // Position 0 means the end. GetNextAssoc moves pos on by reference, which is what ends the
        // loop.
        while (pos != 0) {
            std::uint16_t key = 0;
            VZObject* ob = nullptr;
            map.GetNextAssoc(pos, key, ob);
            v.emplace_back(key, ob);
        }
        return v;
    }
    // Must stay ahead of the probes: members are destroyed in reverse order, and each probe's
    // destructor still writes to this counter.
    int deaths = 0;
    Probe a{&deaths}, b{&deaths}, c{&deaths}, d{&deaths};
    VZMapWordToOb map{10};
};

TEST_F(MapTest, IteratesInTheOrderOfAddingAcrossReplaceAndRemove)
{
    map.SetAt(30, &a);
    map.SetAt(10, &b);
    map.SetAt(20, &c);
    EXPECT_EQ(Enumerate(), (decltype(Enumerate()){{30, &a}, {10, &b}, {20, &c}}));

    map.SetAt(10, &d);  // replacing keeps the key's place
    EXPECT_EQ(Enumerate(), (decltype(Enumerate()){{30, &a}, {10, &d}, {20, &c}}));

    map.RemoveKey(99);  // absent: nothing changes
    map.RemoveKey(30);
    EXPECT_EQ(Enumerate(), (decltype(Enumerate()){{10, &d}, {20, &c}}));

    map.SetAt(30, &a);  // a key set again goes to the end
    EXPECT_EQ(Enumerate(), (decltype(Enumerate()){{10, &d}, {20, &c}, {30, &a}}));
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(deaths, 0);
}

TEST_F(MapTest, LookupLeavesTheOutValueAloneForAMissingKey)
{
    map.SetAt(0xffff, &a);
    // Starts with a known pointer, so that a failed lookup that wrote anything, even null, would
    // show.
    VZObject* ob = &b;
    EXPECT_EQ(map.Lookup(1, ob), 0);
    EXPECT_EQ(ob, &b);
    EXPECT_EQ(map.Lookup(0xffff, ob), 1);
    EXPECT_EQ(ob, &a);
}

TEST_F(MapTest, EmptyMapEnumeratesNothingAndRemoveAllKeepsObjects)
{
    EXPECT_EQ(map.GetStartPosition(), 0u);
    EXPECT_TRUE(Enumerate().empty());
    map.SetAt(1, &a);
    map.SetAt(2, &b);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetStartPosition(), 0u);
    {
        // Destroyed at the end of this block while still holding an entry, which tests the
        // destructor apart from RemoveAll.
        VZMapWordToOb other(10);
        other.SetAt(1, &c);
    }
    EXPECT_EQ(deaths, 0);
}

TEST_F(MapTest, GetNextAssocPastTheEndStopsTheProgram)
{
    VZPOSITION pos = 0;
    std::uint16_t key;
    VZObject* ob;
    EXPECT_DEATH(map.GetNextAssoc(pos, key, ob), "rNextPosition!=0");
}

} // namespace
