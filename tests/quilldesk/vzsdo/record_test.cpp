// Soft records: the definition cache, storage, verification with its messages, the record
// factory, call-outs, and field values with their virtual fields.
#include "soft_fixture.h"

#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzcommon/vzexception.h"
#include "vzsdo/softobjdef.h"
#include "vzsdo/value.h"
#include "vzsdo/virtualfield.h"

#include <memory>

namespace {

// These are mostly fields of record 30001. kBoolText is a truth value kept in a string cell, so
// its stored text and its numeric reading can disagree. kOutputs holds a list of records rather
// than a single value.
enum : WORD { kInt16 = 100, kInt32 = 101, kText = 102, kBool = 103, kTime = 106, kDate = 107, kBoolText = 108,
              kBoolInt16 = 109, kOutputs = 28115 };

TEST(SoftRecTexts, TheProgramCarriesTheMessagesOfTheRecords)
{
    // The texts are read from the running module itself, so the string table has to be linked into
    // the test program. LoadString does no substitution, which is why the %1 and %2 placeholders
    // are compared as they stand.
    struct {
        UINT id;
        const char* text;
    } cases[] = {{8118, "The save interval must be between 1 and 60 minutes."},
                 {8055, "The field '%1' cannot be left blank."},
                 {8093, "Days must be between 1 and %1 for month number %2."},
                 {8123, "Times must be entered in the format HH:MM\n(hours 0-23, minutes 0-59)."},
                 {1542, "The value for "},
                 {1553, "Cannot load resource"},
                 {28053, "Extension to tranfer to"}};
    for (const auto& c : cases) {
        char buffer[256];
        LoadString(GetModuleHandle(nullptr), c.id, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << c.id;
    }
}

TEST_F(SoftRecTest, RecordsOfOneIdShareTheirDefinitionWhileTheyLive)
{
    // The counts below are exact, so no other record with this ID may be alive when the test
    // starts. The cache adds no reference of its own: two records give 2, and releasing the last
    // one removes the entry.
    ASSERT_FALSE(VZSoftRecDef::IsCached(30001));
    auto first = std::make_unique<VZSoftRecMem>(30001);
    auto second = std::make_unique<VZSoftRecMem>(30001);
    EXPECT_EQ(first->GetDef(), second->GetDef());
    EXPECT_EQ(first->GetDef()->GetRefCount(), 2);
    first.reset();
    EXPECT_TRUE(VZSoftRecDef::IsCached(30001));
    EXPECT_EQ(second->GetDef()->GetRefCount(), 1);
    second.reset();
    EXPECT_FALSE(VZSoftRecDef::IsCached(30001));
    VZSoftRecMem third(30001);  // loads it again
    EXPECT_EQ(third.GetDef()->GetRefCount(), 1);
    EXPECT_EQ(third.GetID(), 30001);
}

TEST_F(SoftRecTest, AMissingDefinitionRaisesCannotLoadResource)
{
    try {
        VZSoftRecMem rec(29999);
        FAIL() << "loaded a definition that is not there";
    } catch (const VZException& e) {
        // The exception carries a string-table ID instead of a text; 1553 is the entry checked in
        // the first test.
        EXPECT_EQ(e.GetDescription(), 1553);
    }
    // A failed load leaves no entry behind, so a later record with this ID is not handed a
    // definition that never loaded.
    EXPECT_FALSE(VZSoftRecDef::IsCached(29999));
}

TEST_F(SoftRecTest, StorageFollowsTheFieldStyleOrItsType)
{
    // The style wins where one type allows several storages: type 3 is a character buffer under
    // 0x8021 but a string under 0x8001, and type 4 is a 16-bit number under 0x8101 but a string
    // under 0x8401.
    struct {
        WORD record, field, rep;
    } cases[] = {
        {23007, 28051, VZ_FLDS_MEMCHAR},     // type 1, style 0x8031
        {23007, 28116, VZ_FLDS_MEMCHAR},     // type 3, style 0x8021
        {23007, 28115, VZ_FLDS_MEMOBARRAY},  // type 7
        {23024, 28111, VZ_FLDS_MEMSTRING},   // type 3, style 0x8001
        {23024, 28114, VZ_FLDS_MEMINT16},    // type 4, style 0x8101
        {22809, 25402, VZ_FLDS_MEMBOOL},
        {22809, 25403, VZ_FLDS_MEMINT32},
        {30001, kBoolText, VZ_FLDS_MEMSTRING},  // type 4, style 0x8401
        {30001, kTime, VZ_FLDS_MEMSTRING},
    };
    for (const auto& c : cases) {
        VZSoftRecMem rec(c.record);
        EXPECT_EQ(rec.GetMemRepresentation(c.field), c.rep) << c.record << "/" << c.field;
    }
    EXPECT_STREQ(VZSoftObj::GetMemRepName(VZ_FLDS_MEMSTRINGTABLEID), "MEMSTRINGTABLEID");
    // The type name is padded with blanks to a fixed width. The dump test builds its expected line
    // from the same function, so both follow a change of the padding.
    EXPECT_STREQ(VZSoftObj::GetSoftTypeName(VZSOFTTYPE_TEXT), "TEXT       ");
}

class SaveInterval : public SoftRecTest, public testing::WithParamInterface<LONG> {};

TEST_P(SaveInterval, IsVerifiedBeforeItIsStored)
{
    const LONG interval = GetParam();
    const bool valid = interval >= 1 && interval <= 60;
    VZSoftRecMem rec(22809);
    // The setter changes only the virtual field; the storage cell keeps its old value until a
    // commit succeeds.
    VZFieldValue(25403, &rec).SetInt32(interval);
    EXPECT_TRUE(rec.IsModified());
    // Verify(TRUE) runs the same check as the commit but quietly. Were it to show its message, an
    // invalid interval would be reported twice and the single-message comparison below would fail.
    EXPECT_EQ(rec.Verify(TRUE), valid);  // the probe shows nothing
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(rec.Commit(), valid);
    const LONG stored = *static_cast<LONG*>(rec.GetFieldStorage(25403));
    if (valid) {
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(stored, interval);
        // A successful commit drops the virtual field, so the next read is built from storage
        // again. FindVirtualField only looks one up, so the check does not create what it is
        // looking for.
        EXPECT_EQ(rec.FindVirtualField(25403), nullptr);
    } else {
        // One message, then the verification stops; nothing is stored, the edit is kept.
        EXPECT_EQ(Reports(), std::vector<std::string>{Msg(8118)});
        EXPECT_EQ(stored, 0);
        EXPECT_EQ(VZFieldValue(25403, &rec).AsInt32(), interval);
    }
}

// 0 and 61 lie just outside the range, 1 and 60 are its inclusive ends, and -5 covers a negative
// number.
INSTANTIATE_TEST_SUITE_P(Bounds, SaveInterval, testing::Values(0, 61, 1, 60, -5));

TEST_F(SoftRecTest, AnUnmodifiedRecordPassesVerification)
{
    // An interval of 0 would fail the 1 to 60 check, yet the commit succeeds because nothing was
    // edited. The read before it builds a virtual field but does not count as a change.
    VZSoftRecMem rec(22809);  // its interval is 0
    EXPECT_EQ(VZFieldValue(25403, &rec).AsInt32(), 0);
    EXPECT_FALSE(rec.IsModified());
    EXPECT_EQ(rec.Commit(), TRUE);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SoftRecTest, VerificationSectionsStopOrGoOnByTheirStyle)
{
    // With 15 retries the first section reports 30100 and goes on, then the second reports 30102
    // and fails the commit. 25 adds 30101 to the first section's messages. With 35 the first
    // section still reports twice, but the failure itself has no text, so only the return value
    // shows it.
    struct {
        SHORT option;
        const char* extension;
        SHORT retries;
        BOOL ok;
        std::vector<std::string> reports;
    } cases[] = {
        // The first section shows its messages and goes on; the second stops at its first.
        {1, "9", 3, TRUE, {}},
        {1, "9", 15, FALSE, {Msg(30100, "Retries", "15"), Msg(30102, "15")}},
        {1, "9", 25, FALSE, {Msg(30100, "Retries", "25"), Msg(30101), Msg(30102, "25")}},
        // A silent message fails the commit without a word.
        {1, "9", 35, FALSE, {Msg(30100, "Retries", "35"), Msg(30101)}},
        // The nested condition: option 0 with a blank extension.
        {0, "", 3, FALSE, {Msg(8055, "Extension")}},
        {0, "9", 3, TRUE, {}},
        {1, "", 3, TRUE, {}},
    };
    for (const auto& c : cases) {
        // All rows share one fixture, so boxes left from the previous row would be counted in this
        // one.
        win::test::ClearMessageBoxes();
        VZSoftRecMem rec(30002);
        VZFieldValue(30200, &rec).SetInt16(c.option);
        VZFieldValue(30201, &rec).SetText(c.extension);
        VZFieldValue(30202, &rec).SetInt16(c.retries);
        EXPECT_EQ(rec.Commit(), c.ok) << c.retries;
        EXPECT_EQ(Reports(), c.reports) << c.retries;
    }
}

TEST_F(SoftRecTest, AutomaticMessagesDescribeTheAcceptableValues)
{
    if (!StringTableReadable())
        GTEST_SKIP() << "the automatic text is assembled from string-table entries";
    VZSoftRecMem rec(30003);
    // Each field breaks one rule: a blank name, 7 outside 1 to 5, and "A", which sorts before "M".
    // The reports come in the same order as the fields.
    VZFieldValue(30300, &rec).SetText("");
    VZFieldValue(30301, &rec).SetInt16(7);
    VZFieldValue(30302, &rec).SetText("A");
    EXPECT_EQ(rec.Commit(), TRUE);  // a section that goes on after its messages
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                               "The value for \"Caller name\" should not be blank ",
                               "The value for \"Attempts\" should be in the range (inclusive) [1, 5]",
                               "The value for \"Code\" should be greater than or equal to M",
                           }));
}

TEST_F(SoftRecTest, FactoryBuildsPlainAndTypedRecords)
{
    std::unique_ptr<VZSoftRec> plain(VZSoftRec::CreateByID(23024, FALSE));
    EXPECT_NE(dynamic_cast<VZSoftRecMem*>(plain.get()), nullptr);
    EXPECT_EQ(plain->GetID(), 23024);
    app.typedID = 23024;
    std::unique_ptr<VZSoftRec> typed(VZSoftRec::CreateByID(23024, TRUE));
    EXPECT_NE(dynamic_cast<TestTypedRecord*>(typed.get()), nullptr);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // typedID is still 23024, so asking for a typed record of 22809 yields none, and the factory
    // asserts instead of falling back to a plain record.
    EXPECT_DEATH(VZSoftRec::CreateByID(22809, TRUE), "pRec != nullptr");
}

TEST_F(SoftRecTest, CallOutsStoreTheirResultUnlessMinusOneMeansNothing)
{
    VZSoftRecMem rec(23024);
    // For 32001, 32004, 32006 and 32007 a result of -1 means "nothing" and the holder keeps its
    // 99; 32000, 32002 and 32005 store -1 like any other number. The last row shows that 0 is a
    // real result even for a code that ignores -1.
    struct {
        WORD code;
        int result;
        SHORT stored;
    } cases[] = {{32000, -1, -1}, {32001, -1, 99}, {32002, -1, -1}, {32003, 7, 7},
                 {32004, -1, 99}, {32005, -1, -1}, {32006, -1, 99}, {32007, -1, 99}, {32007, 0, 0}};
    for (const auto& c : cases) {
        app.callResult = c.result;
        SHORT holder = 99;
        VZSoftObj::CallOut(c.code, &rec, nullptr, &holder);
        EXPECT_EQ(holder, c.stored) << c.code;
        EXPECT_EQ(app.calls.back(), c.code);
    }
    VZSoftObj::CallOut(32000, &rec);  // no holder
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(VZSoftObj::CallOut(32008, &rec), "call-out code");
    EXPECT_DEATH(VZSoftObj::CallOut(32000, nullptr), "pContext");
    // 40000 does not fit the SHORT holder, whose largest value is 32767; the call asserts rather
    // than storing a wrapped number.
    app.callResult = 40000;
    SHORT holder = 0;
    EXPECT_DEATH(VZSoftObj::CallOut(32000, &rec, nullptr, &holder), "nResult");
}

TEST_F(SoftRecTest, AFieldIsReadFromStorageOnceBetweenCommits)
{
    VZSoftRecMem rec(30001);
    // This pointer goes straight to the storage cell, past the virtual field. The first read keeps
    // "7" as a text view, so the later 9 goes unnoticed until DiscardChanges drops the views. Code
    // that writes a cell directly must do so before the first read or discard afterwards.
    auto* cell = static_cast<SHORT*>(rec.GetFieldStorage(kInt16));
    *cell = 7;
    EXPECT_STREQ(VZFieldValue(kInt16, &rec).AsText(), "7");
    *cell = 9;
    EXPECT_EQ(VZFieldValue(kInt16, &rec).AsInt16(), 7);  // converted from the text view
    EXPECT_FALSE(rec.IsModified());
    rec.DiscardChanges();
    EXPECT_EQ(VZFieldValue(kInt16, &rec).AsInt16(), 9);
}

TEST_F(SoftRecTest, WritesReachEveryViewAndCommitStoresThem)
{
    struct {
        const char* viaText;  // null: SetInt32(1)
        LONG boolView;
        const char* textView;
        SHORT stored;
    } cases[] = {{"Yes", 1, "Yes", 1}, {"0", 0, "0", 0}, {"No", 0, "No", 0}, {nullptr, 1, "1", 1}};
    for (const auto& c : cases) {
        VZSoftRecMem rec(23024);
        VZFieldValue visible(28114, &rec);
        // Both views must exist before the write, since the point is that a setter updates views
        // already built. The count of 2 further down shows that neither the write nor the later
        // reads add another, and it is taken before the commit, which drops the virtual field.
        visible.AsInt32();  // views BOOL, then TEXT
        visible.AsText();
        if (c.viaText)
            visible.SetText(c.viaText);
        else
            visible.SetInt32(1);
        EXPECT_EQ(visible.AsInt32(), c.boolView);  // a BOOL field reads its truth value
        EXPECT_STREQ(visible.AsText(), c.textView);
        EXPECT_EQ(rec.FindVirtualField(28114)->GetNbViews(), 2);
        ASSERT_TRUE(rec.Commit());
        EXPECT_EQ(*static_cast<SHORT*>(rec.GetFieldStorage(28114)), c.stored);
    }
}

TEST_F(SoftRecTest, StoredTruthTextsKeepTheirReadings)
{
    // A BOOL kept as text: the commit reads "0" and "No" as false, any other text as true,
    // while a view built from the stored text is true for any text at all.
    VZSoftRecMem rec(30001);
    *static_cast<CString*>(rec.GetFieldStorage(kBoolText)) = "No";
    // The view is built from the stored text, where "No" is true simply because it is a text.
    // Below, "0" set through the field is committed unchanged as "0" and then also reads back as
    // 1.
    EXPECT_EQ(VZFieldValue(kBoolText, &rec).AsInt32(), 1);
    rec.DiscardChanges();
    VZFieldValue(kBoolText, &rec).SetText("0");
    ASSERT_TRUE(rec.Commit());
    EXPECT_STREQ(*static_cast<CString*>(rec.GetFieldStorage(kBoolText)), "0");
    EXPECT_EQ(VZFieldValue(kBoolText, &rec).AsInt32(), 1);
    // Into a BOOL cell the same text stores 0.
    VZFieldValue(kBool, &rec).SetText("0");
    ASSERT_TRUE(rec.Commit());
    EXPECT_EQ(*static_cast<LONG*>(rec.GetFieldStorage(kBool)), 0);
}

TEST_F(SoftRecTest, NumbersOutOfTheSixteenBitRangeStopAtItsEnds)
{
    VZSoftRecMem rec(30001);
    VZFieldValue number(kInt16, &rec);
    number.SetInt32(70000);  // an edit with up-down arrows writes 32 bits
    // The value is clamped, not cut: keeping the low 16 bits of 70000 would give 4464, a plausible
    // but wrong number.
    EXPECT_EQ(number.AsInt16(), 32767);
    ASSERT_TRUE(rec.Commit());
    EXPECT_EQ(*static_cast<SHORT*>(rec.GetFieldStorage(kInt16)), 32767);

    *static_cast<LONG*>(rec.GetFieldStorage(kInt32)) = -40000;
    VZFieldValue(kInt32, &rec).AsInt32();
    EXPECT_EQ(VZFieldValue(kInt32, &rec).AsInt16(), -32768);
    // A truth value beyond 16 bits stays true.
    *static_cast<LONG*>(rec.GetFieldStorage(kBool)) = 0x10000;
    // The low 16 bits of 0x10000 are all zero, so plain truncation would turn true into false.
    EXPECT_EQ(VZFieldValue(kBool, &rec).AsInt16(), 32767);
    // The text setter keeps the low 16 bits.
    VZFieldValue(kInt16, &rec).SetText("65537");
    // 65537 is 65536 + 1, so 1 remains. This differs from the numeric setter above, which stops at
    // 32767.
    EXPECT_EQ(VZFieldValue(kInt16, &rec).AsInt16(), 1);
}

TEST_F(SoftRecTest, ANumberBeyondItsStorageNeverPassesARangeCheck)
{
    // "Attempts" is a 16-bit field that must lie within 1..5; the number arrives through
    // the numeric setter or through a 32-bit view read first.
    struct {
        LONG value;
        bool viewAs32First;
        bool accepted;
    } cases[] = {
        {3, false, true},       {3, true, true},         {65537, false, false}, {65537, true, false},
        {65536 + 5, true, false}, {-65535, false, false}, {0x7FFFFFFF, true, false},
    };
    for (const auto& c : cases) {
        win::test::ClearMessageBoxes();
        VZSoftRecMem rec(30003);
        // The other two fields get acceptable values, so any message counted below can only come
        // from the attempts field. The commit returns TRUE either way, which leaves the number of
        // messages as the only evidence.
        VZFieldValue(30300, &rec).SetText("caller");
        VZFieldValue(30302, &rec).SetText("Z");
        VZFieldValue attempts(30301, &rec);
        if (c.viewAs32First)
            attempts.AsInt32();
        attempts.SetInt32(c.value);
        EXPECT_TRUE(rec.Commit());  // the section shows its message and goes on
        EXPECT_EQ(Reports().size(), c.accepted ? 0u : 1u) << c.value << " " << c.viewAs32First;
    }
}

TEST_F(SoftRecTest, FieldsCompareByTheirType)
{
    VZSoftRecMem a(30001), b(30001);
    VZFieldValue(kText, &a).SetText("apple");
    VZFieldValue(kText, &b).SetText("Banana");
    // By character code "B" (66) comes before "a" (97), so a case-sensitive comparison would give
    // the opposite answer.
    EXPECT_TRUE(VZFieldValue(kText, &a).IsLess(VZFieldValue(kText, &b)));  // case-blind order first
    VZFieldValue(kText, &b).SetText("apple");
    EXPECT_FALSE(VZFieldValue(kText, &a).IsLess(VZFieldValue(kText, &b)));
    VZFieldValue(kInt16, &a).SetInt16(-3);
    EXPECT_TRUE(VZFieldValue(kInt16, &a).IsLess(VZFieldValue(kInt16, &b)));
    EXPECT_FALSE(VZFieldValue(kInt16, &a).IsEqual(VZFieldValue(kInt16, &b)));
    VZFieldValue(kInt32, &a).SetInt32(5);
    // One side is set as a number and the other as text; they are equal because the comparison
    // goes by the field's type, not by how the value was entered.
    VZFieldValue(kInt32, &b).SetText("5");
    EXPECT_TRUE(VZFieldValue(kInt32, &a).IsEqual(VZFieldValue(kInt32, &b)));
    // Texts that differ only in case are not ties: the lower-case one comes first, which keeps the
    // order definite.
    EXPECT_LT(VZCompareText("a", "A"), 0);
    EXPECT_LT(VZCompareText("A", "b"), 0);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Equality is not available for text fields, nor ordering for truth values; both assert, so
    // callers must choose the comparison by field type.
    EXPECT_DEATH(VZFieldValue(kText, &a).IsEqual(VZFieldValue(kText, &b)), "IsEqual");
    EXPECT_DEATH(VZFieldValue(kBool, &a).IsLess(VZFieldValue(kBool, &b)), "IsLess");
}

TEST_F(SoftRecTest, ParseTextChecksAndRewritesDatesAndTimes)
{
    VZSoftRecMem rec(30001);
    // ParseText rewrites its argument in place. Without a colon the last two digits are the
    // minutes, so " 930" becomes "9:30", and blanks inside a date are dropped. Refused text stays
    // as typed, as does text in a field that is neither a date nor a time.
    struct {
        WORD field;
        const char* typed;
        BOOL ok;
        const char* after;
    } cases[] = {
        {kTime, " 930", TRUE, "9:30"}, {kTime, "123", TRUE, "1:23"},  {kTime, "12:3", FALSE, "12:3"},
        {kDate, "1/0 5", TRUE, "1/05"}, {kDate, "1/2 3", TRUE, "1/23"}, {kDate, "2/30", FALSE, "2/30"},
        {kText, " 12x ", TRUE, " 12x "},
    };
    for (const auto& c : cases) {
        CString text(c.typed);
        EXPECT_EQ(VZFieldValue(c.field, &rec).ParseText(text, TRUE), c.ok) << c.typed;
        EXPECT_STREQ(text, c.after) << c.typed;
    }
    EXPECT_TRUE(Reports().empty());  // quiet

    CString bad("2/30");
    EXPECT_FALSE(VZFieldValue(kDate, &rec).ParseText(bad, FALSE));
    CString late("24:00");
    EXPECT_FALSE(VZFieldValue(kTime, &rec).ParseText(late, FALSE));
    // A date here has no year, so February allows 29 days: 2/30 is refused with that limit in its
    // message, while 2/29 is accepted further down.
    EXPECT_EQ(Reports(), (std::vector<std::string>{Msg(8093, "29", "2"), Msg(8123)}));

    // The stored normal form reads back as the value that was checked.
    CString typed("123");
    VZFieldValue time(kTime, &rec);
    ASSERT_TRUE(time.ParseText(typed, TRUE));
    // Parsing only normalizes the string; the field changes when the result is set. The text must
    // be set before AsTime is called, because a time view cannot be built from a storage cell, as
    // the last check of the copy test shows.
    time.SetText(typed);
    VZTime& view = rec.GetVirtualField(kTime, FALSE)->AsTime();
    EXPECT_EQ(view.GetHour(), 1);
    EXPECT_EQ(view.GetMinute(), 23);

    // Texts typed again reach the time and date views too: they read the new text.
    time.SetText("9:05");
    // The reference taken earlier is still the live view: setting new text refreshes the same
    // object instead of replacing it.
    EXPECT_EQ(view.GetHour(), 9);
    EXPECT_EQ(view.GetMinute(), 5);
    EXPECT_STREQ(time.AsText(), "9:05");
    VZFieldValue date(kDate, &rec);
    date.SetText("12/25");
    VZMonthAndDay& day = rec.GetVirtualField(kDate, FALSE)->AsMonthAndDay();
    date.SetText("2/29");
    EXPECT_EQ(day.GetMonth(), 2);
    EXPECT_EQ(day.GetDay(), 29);
}

TEST_F(SoftRecTest, CopyAssignsEveryField)
{
    VZSoftRecMem from(23024), to(23024);
    *static_cast<CString*>(from.GetFieldStorage(28112)) = "Main";  // stored, never viewed
    VZFieldValue(28111, &from).SetText("Busy");
    VZFieldValue(28114, &from).SetInt32(1);
    // The copy covers all fields, including 28112, which has only a stored value and no virtual
    // field in the source. It arrives as edits in the target, so the target's storage changes only
    // at its own commit.
    to.CopyFrom(from);
    EXPECT_TRUE(to.IsModified());
    ASSERT_TRUE(to.Commit());
    EXPECT_STREQ(*static_cast<CString*>(to.GetFieldStorage(28111)), "Busy");
    EXPECT_STREQ(*static_cast<CString*>(to.GetFieldStorage(28112)), "Main");
    EXPECT_EQ(*static_cast<SHORT*>(to.GetFieldStorage(28114)), 1);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VZSoftRecMem other(30001);
    EXPECT_DEATH(to.CopyFrom(other), "GetID\\(\\)==rSoftRec.GetID\\(\\)");
    // 555 is not a field of record 23024, and reading an unknown field asserts instead of
    // returning an empty text.
    EXPECT_DEATH(VZFieldValue(555, &to).AsText(), "Assertion failed");
    EXPECT_DEATH(other.GetVirtualField(kTime, FALSE)->AsTime(), "built from a storage cell");
}

TEST_F(SoftRecTest, TheOutputListIsNeverStoredByCommit)
{
    VZSoftRecMem rec(30001);
    VZFieldValue outputs(kOutputs, &rec);
    // The edit array is a child of the field's own array, so the added record stays apart until
    // SetRecArray hands the change over. Even then it reaches only the field's array: the list in
    // storage is still empty after the commit.
    VZRecArray edit(outputs.AsRecArray());
    VZSoftRecMem output(23024);
    edit.Add(&output);
    outputs.SetRecArray(edit);
    EXPECT_EQ(outputs.AsRecArray()->GetSize(), 1);
    EXPECT_TRUE(rec.Commit());  // a record-set cell of the base record would fail the check
    EXPECT_EQ(static_cast<VZObArray*>(rec.GetFieldStorage(kOutputs))->GetSize(), 0);
}

TEST_F(SoftRecTest, DumpListsEveryFieldWithItsViews)
{
    VZSoftRecMem rec(23024);
    VZFieldValue(28111, &rec).SetText("Busy");
    CString out;
    rec.Dump(out);
    const std::string text = static_cast<const char*>(out);
    EXPECT_NE(text.find("SoftRec ID:   23024\n"), std::string::npos);
    if (StringTableReadable()) {
        EXPECT_NE(text.find("   Field Name: 'Name'\n"), std::string::npos);
    }
    EXPECT_NE(text.find(std::string("      00  ") + VZSoftObj::GetSoftTypeName(VZSOFTTYPE_TEXT) + "   \"Busy\"\n"),
              std::string::npos);
    // Dumping does not create virtual fields: 28112 was never read or set, so it is listed as
    // having none.
    EXPECT_NE(text.find("No VirtualField for FieldID: '28112'\n"), std::string::npos);
}

} // namespace
