// Record arrays over a list of records: the position mapping, changes kept apart until they
// are assigned to the parent or committed into the list, sorting and searches.
#include "soft_fixture.h"

#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/value.h"

#include <string>

namespace {

enum : WORD { kElement = 30004, kName = 30400, kNumber = 30401, kId = 30402 };

VZSoftRec* Element(const char* name, SHORT number = 0)
{
    auto* rec = new VZSoftRecMem(kElement);
    *static_cast<CString*>(rec->GetFieldStorage(kName)) = name;
    *static_cast<SHORT*>(rec->GetFieldStorage(kNumber)) = number;
    return rec;
}

std::string Name(VZSoftRec* rec) { return static_cast<const char*>(VZFieldValue(kName, rec).AsText()); }

// The names an array shows, in visible (or sorted) order.
template <class Array>
std::vector<std::string> Names(Array& array)
{
    std::vector<std::string> names;
    for (int i = 0; i < array.GetSize(); ++i)
        names.push_back(Name(array.GetAt(i)));
    return names;
}

class RecArray : public SoftRecTest {
protected:
    // A list r0..r(n-1) whose records the test owns.
    void MakeList(int n)
    {
        for (int i = 0; i < n; ++i)
            list.Add(Element(("r" + std::to_string(i)).c_str(), static_cast<SHORT>(i)));
    }
    void TearDown() override
    {
        for (int i = 0; i < list.GetSize(); ++i)
            delete list.GetAt(i);
        SoftRecTest::TearDown();
    }

    VZObArray list;
};

TEST_F(RecArray, VisiblePositionsSkipTheRemovedOnes)
{
    MakeList(5);
    struct {
        std::vector<int> removals;
        std::vector<std::string> left;
    } cases[] = {
        {{3, 1}, {"r0", "r2", "r4"}},
        {{1, 1}, {"r0", "r3", "r4"}},
        {{0, 0, 0}, {"r3", "r4"}},
        {{4, 0, 2}, {"r1", "r2"}},
    };
    for (const auto& c : cases) {
        VZRecArray array(&list);
        for (int v : c.removals)
            array.RemoveAt(v);
        EXPECT_EQ(array.GetNbRemoved(), static_cast<int>(c.removals.size()));
        EXPECT_EQ(Names(array), c.left);
    }
    EXPECT_EQ(list.GetSize(), 5);  // the list itself is untouched
}

TEST_F(RecArray, ReadingMakesAPrivateCopy)
{
    MakeList(3);
    VZRecArray array(&list);
    VZSoftRec* copy = array.GetAt(1);
    EXPECT_NE(copy, list.GetAt(1));
    EXPECT_EQ(array.GetAt(1), copy);  // read once, then kept
    EXPECT_EQ(array.GetNbEdited(), 1);
    VZFieldValue(kName, copy).SetText("changed");
    EXPECT_EQ(Name(static_cast<VZSoftRec*>(list.GetAt(1))), "r1");
    // Removing an edited copy forgets the copy.
    array.RemoveAt(1);
    EXPECT_EQ(array.GetNbEdited(), 0);
    EXPECT_EQ(Names(array), (std::vector<std::string>{"r0", "r2"}));
}

TEST_F(RecArray, AddedRecordsFollowTheParentsRecords)
{
    MakeList(3);
    VZRecArray array(&list);
    VZSoftRec* a = Element("a");
    VZSoftRec* b = Element("b");
    EXPECT_EQ(array.Add(a), 3);
    EXPECT_EQ(array.Add(b), 4);
    array.RemoveAt(3);
    EXPECT_EQ(array.GetSize(), 4);
    EXPECT_EQ(array.GetAt(3), b);  // an added record is the caller's object, not a copy
    EXPECT_EQ(array.GetNbAdded(), 1);
    delete a;
    delete b;

    VZRecArray other(&list);
    MakeList(2);  // five records now
    other.RemoveAt(0);
    other.RemoveAt(0);
    VZSoftRec* c = Element("c");
    EXPECT_EQ(other.Add(c), 3);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"r2", "r0", "r1", "c"}));
    delete c;
}

TEST_F(RecArray, AssignAppliesAChildsChangesToItsParent)
{
    MakeList(4);
    VZRecArray parent(&list);
    VZRecArray child(&parent);
    VZFieldValue(kName, child.GetAt(2)).SetText("edited");
    VZSoftRec* added = Element("new");
    child.Add(added);
    child.RemoveAt(0);
    child.RemoveAt(2);  // r3
    EXPECT_EQ(Names(child), (std::vector<std::string>{"r1", "edited", "new"}));
    EXPECT_EQ(Names(parent), (std::vector<std::string>{"r0", "r1", "r2", "r3"}));

    parent.Assign(child);
    EXPECT_EQ(Names(parent), (std::vector<std::string>{"r1", "edited", "new"}));
    EXPECT_EQ(list.GetSize(), 4);
    delete added;

    // An unbound array binds to the list of another one.
    VZRecArray unbound;
    EXPECT_EQ(unbound.GetSize(), 0);
    VZRecArray overList(&list);
    unbound.Assign(overList);
    EXPECT_EQ(unbound.GetObArray(), &list);
    EXPECT_EQ(unbound.GetSize(), 4);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VZObArray otherList;
    VZRecArray bound(&otherList);
    EXPECT_DEATH(bound.Assign(overList), "m_pObArray == nullptr");
}

TEST_F(RecArray, CommitWritesTheChangesIntoTheList)
{
    app.typedID = kElement;
    for (int i = 0; i < 4; ++i)
        list.Add(new TestTypedRecord(kElement, TRUE, i != 2));  // r2 refuses to go
    for (int i = 0; i < 4; ++i) {
        auto* rec = static_cast<VZSoftRec*>(list.GetAt(i));
        *static_cast<CString*>(rec->GetFieldStorage(kName)) = ("r" + std::to_string(i)).c_str();
    }
    VZRecArray field(&list);  // the array of the record-set field
    VZFieldValue(kName, field.GetAt(1)).SetText("edited");
    VZSoftRec* added = Element("added");
    field.Add(added);
    field.RemoveAt(3);
    field.RemoveAt(2);

    VZRecArray committer(&field);
    committer.Commit();
    ASSERT_EQ(list.GetSize(), 4);  // r3 deleted, r2 kept, one added
    EXPECT_EQ(Name(static_cast<VZSoftRec*>(list.GetAt(1))), "edited");
    EXPECT_EQ(Name(static_cast<VZSoftRec*>(list.GetAt(2))), "r2");
    EXPECT_EQ(Name(static_cast<VZSoftRec*>(list.GetAt(3))), "added");
    EXPECT_NE(list.GetAt(3), added);  // the typed record made for it
    EXPECT_NE(dynamic_cast<TestTypedRecord*>(static_cast<VZSoftRec*>(list.GetAt(3))), nullptr);
    delete added;

    // A typed record whose symbol cannot be made is not added.
    app.symbolsCreate = FALSE;
    VZRecArray again(&list);
    VZSoftRec* refused = Element("refused");
    again.Add(refused);
    VZRecArray committer2(&again);
    committer2.Commit();
    EXPECT_EQ(list.GetSize(), 4);
    delete refused;

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VZRecArray overArray(&field);
    VZRecArray busy(&overArray);
    busy.GetAt(0);
    EXPECT_DEATH(busy.Commit(), "m_nEdited==0");
    VZRecArray noList(&overArray);
    EXPECT_DEATH(noList.Commit(), "pRAB->m_pObArray!=0");
}

TEST_F(RecArray, ARecordNotLinkedToTheEngineIsReportedNotUsedAsOne)
{
    // Plain records in the list: a removal cannot delete an engine symbol of theirs.
    MakeList(3);
    VZRecArray field(&list);
    field.RemoveAt(1);
    VZRecArray committer(&field);
    committer.Commit();
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    const auto& box = win::test::MessageBoxes()[0];
    EXPECT_NE(box.text.find("not linked to the program engine"), std::string::npos) << box.text;
    EXPECT_EQ(box.type & MB_ICONMASK, UINT(MB_ICONSTOP));
    EXPECT_EQ(Names(field), (std::vector<std::string>{"r0", "r2"}));
    ASSERT_EQ(list.GetSize(), 3);  // the list keeps it
    EXPECT_EQ(Name(static_cast<VZSoftRec*>(list.GetAt(1))), "r1");
}

TEST_F(RecArray, SortOrdersThroughAnIndex)
{
    const SHORT numbers[] = {2, 5, 5, 1};
    for (int i = 0; i < 4; ++i)
        list.Add(Element(("r" + std::to_string(i)).c_str(), numbers[i]));
    VZSortRecArray down(&list);
    down.Sort(kNumber, FALSE);
    // Among equal values the last one comes first.
    EXPECT_EQ(Names(down), (std::vector<std::string>{"r2", "r1", "r0", "r3"}));
    VZSortRecArray up(&list);
    up.Sort(kName, TRUE);
    up.Sort(kNumber, TRUE);
    EXPECT_EQ(Names(up), (std::vector<std::string>{"r3", "r0", "r2", "r1"}));  // not a stable sort
    up.SwapEntries(0, 3);
    EXPECT_EQ(Name(up.GetAt(0)), "r1");
    up.RemoveAt(0);  // sorted position 0 is r1
    EXPECT_EQ(up.VZRecArray::GetSize(), 3);
    // The index follows removals and additions: the rest keep their order, a new record
    // shows last until the next sort.
    EXPECT_EQ(Names(up), (std::vector<std::string>{"r0", "r2", "r3"}));
    VZSoftRec* added = Element("r4", 0);
    EXPECT_EQ(up.Add(added), 3);
    EXPECT_EQ(Names(up), (std::vector<std::string>{"r0", "r2", "r3", "r4"}));
    up.Sort(kNumber, TRUE);
    EXPECT_EQ(Names(up), (std::vector<std::string>{"r4", "r3", "r0", "r2"}));
    up.RemoveAt(1);
    EXPECT_EQ(Names(up), (std::vector<std::string>{"r4", "r0", "r2"}));
    delete added;

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VZSortRecArray unsorted(&list);
    EXPECT_DEATH(unsorted.SwapEntries(0, 1), "m_pSortedIndex!=0");
}

TEST_F(RecArray, SearchesFindTheFirstMatch)
{
    const SHORT numbers[] = {4, 7, 7};
    const char* names[] = {"Name", "Notes", "Notes"};
    for (int i = 0; i < 3; ++i)
        list.Add(Element(names[i], numbers[i]));
    VZRecArray array(&list);
    EXPECT_EQ(VZSoftRecSet::FindByText(kName, "Notes", array), 1);
    EXPECT_EQ(VZSoftRecSet::FindByText(kName, "notes", array), -1);
    if (StringTableReadable()) {
        EXPECT_EQ(VZSoftRecSet::FindByStringID(kName, 28116, array), 1);
    }
    EXPECT_EQ(VZSoftRecSet::FindByInt32(kNumber, 7, array), 1);
    VZSoftRecMem key(kElement);
    VZFieldValue(kNumber, &key).SetInt16(7);
    EXPECT_EQ(VZSoftRecSet::FindByValue(kNumber, VZFieldValue(kNumber, &key), array), 1);
    VZSortRecArray sorted(&list);
    sorted.Sort(kNumber, FALSE);
    EXPECT_EQ(VZSoftRecSet::FindByValueSorted(kNumber, VZFieldValue(kNumber, &key), sorted), 0);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(VZSoftRecSet::FindByStringID(kId, 28116, array), "not a text");
}

TEST_F(RecArray, ARecordSetValueShowsTheListWithoutCopying)
{
    MakeList(2);
    VZSoftRecSet value(&list, VZ_FLDS_MEMOBARRAY);
    EXPECT_EQ(value.AsRecArray()->GetSize(), 2);
    EXPECT_EQ(value.AsRecArray()->GetNbEdited(), 0);
    VZSoftRecSet empty;
    empty.Assign(value);  // binds the empty value's array to the same list
    EXPECT_EQ(empty.AsRecArray()->GetObArray(), &list);
}

} // namespace
