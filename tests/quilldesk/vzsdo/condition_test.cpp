// Conditions against a soft record: every comparator and style bit, and the conditional
// walk that visits the statements whose conditions hold.
#include "soft_fixture.h"

#include "vzsdo/condstatement.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/resnav.h"

#include <functional>
#include <memory>

namespace {

using Words = std::vector<WORD>;

// Field ids of test record 30001.
enum : WORD { kInt16 = 100, kInt32 = 101, kText = 102, kBool = 103, kText2 = 104, kInt16b = 105, kTime = 106 };

// A section of one kind read from words, as a definition would hold it.
template <class Section>
std::unique_ptr<Section> ReadSection(const Words& words)
{
    // The words must start with the section's own type word, as both callers' do. The navigator
    // lives only for this call, and its length is given in bytes.
    auto section = std::make_unique<Section>();
    VZResNav nav(1, words.data(), static_cast<DWORD>(words.size() * 2));
    section->Read(nav);
    return section;
}

// One COND in the single form, holding a message, in a verification section.
std::unique_ptr<VZVerificationSection> CondSection(Words cond)
{
    // Wraps the condition in a complete section: type word and SD_BEGIN, the condition, one
    // message box, then SD_ENDBLOCK. With no SD_BEGIN of its own, the COND takes the message box
    // as its THEN branch. A four-word condition gives 2 + 4 + 5 = 11 words, and the COND is always
    // statement 0 of the body, which is where the tests fetch it.
    Words words = {SD_VERIFICATION, SD_BEGIN};
    words.insert(words.end(), cond.begin(), cond.end());
    words.insert(words.end(), {SD_MSGBOX, 0x8000, 1, 0x8000, SD_ENDBLOCK});
    return ReadSection<VZVerificationSection>(words);
}

// One row of the table below: set fills a fresh record, then cond is evaluated against it.
struct CondCase {
    const char* name;
    std::function<void(VZSoftRec&)> set;
    Words cond;
    // Compared for equality, so Evaluate has to return exactly 1 or 0, not just some nonzero
    // value.
    BOOL expected;
    // Set for cases whose operands are string ids. The default lets the other rows leave it out.
    bool needsTexts = false;
};

// gtest finds this by argument-dependent lookup and prints the case's name; without it the
// parameter would be shown as raw bytes.
void PrintTo(const CondCase& c, std::ostream* os) { *os << c.name; }

class Condition : public SoftRecTest, public testing::WithParamInterface<CondCase> {};

TEST_P(Condition, EvaluatesAgainstTheRecord)
{
    const CondCase& c = GetParam();
    // Without a readable string table the operand texts cannot be had, so the case is skipped
    // rather than reported as failed.
    if (c.needsTexts && !StringTableReadable())
        GTEST_SKIP() << "the operands are string-table texts";
    VZSoftRecMem rec(30001);
    c.set(rec);
    auto section = CondSection(c.cond);
    auto* cond = static_cast<VZCondStatement*>(section->GetStatement(VZ_BODY_LIST, 0));
    EXPECT_EQ(cond->Evaluate(&rec), c.expected);
}

// Each of these returns a setter instead of acting at once, because the record does not exist
// until the test body runs.
auto Int16(SHORT v) { return [v](VZSoftRec& r) { VZFieldValue(kInt16, &r).SetInt16(v); }; }
auto Int32(LONG v) { return [v](VZSoftRec& r) { VZFieldValue(kInt32, &r).SetInt32(v); }; }
// The closure keeps only the pointer, so the text must outlive the test run; string literals do.
auto Text(const char* s) { return [s](VZSoftRec& r) { VZFieldValue(kText, &r).SetText(s); }; }

// In the style word, 0x100 tests equal and 0x200 greater, 0x010 and 0x020 are ranges with and
// without their ends, 0x040 tests for blank, and 0x001 inverts the outcome. So 0x8301 with operand
// 1 means "not (value >= 1)": 0 gives 1, and 5 gives 0. The operand 0xFFFF reads as -1 against an
// Int16 field but as 65535 against an Int32 one.
INSTANTIATE_TEST_SUITE_P(
    Styles, Condition,
    testing::Values(
        // Equal or greater, inverted: guards "must be at least 1".
        CondCase{"AtLeastOneHoldsForZero", Int16(0), {SD_COND, kInt16, 0x8301, 1}, 1},
        CondCase{"AtLeastOneFailsForFive", Int16(5), {SD_COND, kInt16, 0x8301, 1}, 0},
        CondCase{"GreaterThan3000", Int16(3001), {SD_COND, kInt16, 0x8200, 3000}, 1},
        CondCase{"NotGreaterAtTheOperand", Int16(3000), {SD_COND, kInt16, 0x8200, 3000}, 0},
        CondCase{"Int16OperandIsSigned", Int16(-1), {SD_COND, kInt16, 0x8100, 0xFFFF}, 1},
        CondCase{"Int32OperandIsZeroExtended", Int32(65535), {SD_COND, kInt32, 0x8100, 0xFFFF}, 1},
        CondCase{"Int32MinusOneIsNotFFFF", Int32(-1), {SD_COND, kInt32, 0x8100, 0xFFFF}, 0},
        CondCase{"Int32GreaterIsSigned", Int32(-5), {SD_COND, kInt32, 0x8200, 1}, 0},
        CondCase{"BoolEquals", [](VZSoftRec& r) { VZFieldValue(kBool, &r).SetInt32(1); },
                 {SD_COND, kBool, 0x8100, 1}, 1},
        CondCase{"InclusiveLow", Int16(1), {SD_COND, kInt16, 0x8010, 1, 5}, 1},
        CondCase{"InclusiveMid", Int16(3), {SD_COND, kInt16, 0x8010, 1, 5}, 1},
        CondCase{"InclusiveHigh", Int16(5), {SD_COND, kInt16, 0x8010, 1, 5}, 1},
        CondCase{"InclusiveBelow", Int16(0), {SD_COND, kInt16, 0x8010, 1, 5}, 0},
        CondCase{"InclusiveAbove", Int16(6), {SD_COND, kInt16, 0x8010, 1, 5}, 0},
        CondCase{"ExclusiveLow", Int16(1), {SD_COND, kInt16, 0x8020, 1, 5}, 0},
        CondCase{"ExclusiveHigh", Int16(5), {SD_COND, kInt16, 0x8020, 1, 5}, 0},
        CondCase{"ExclusiveMid", Int16(3), {SD_COND, kInt16, 0x8020, 1, 5}, 1},
        CondCase{"OutsideOneToFiveBelow", Int16(0), {SD_COND, kInt16, 0x8011, 1, 5}, 1},
        CondCase{"OutsideOneToFiveAbove", Int16(6), {SD_COND, kInt16, 0x8011, 1, 5}, 1},
        CondCase{"InsideOneToFive", Int16(3), {SD_COND, kInt16, 0x8011, 1, 5}, 0},
        CondCase{"Int32Range", Int32(70000), {SD_COND, kInt32, 0x8010, 1, 0xFFFF}, 0},
        CondCase{"BlankOnEmpty", Text(""), {SD_COND, kText, 0x8040}, 1},
        CondCase{"NotBlankOnEmpty", Text(""), {SD_COND, kText, 0x8041}, 0},
        CondCase{"BlankOnText", Text("x"), {SD_COND, kText, 0x8040}, 0},
        CondCase{"NotBlankOnText", Text("x"), {SD_COND, kText, 0x8041}, 1},
        CondCase{"BlankOfANumberUsesItsText", Int16(0), {SD_COND, kInt16, 0x8040}, 0},
        CondCase{"TextEqualsStringID", Text("Notes"), {SD_COND, kText, 0x8100, 28116}, 1, true},
        CondCase{"TextEqualityIsCaseSensitive", Text("notes"), {SD_COND, kText, 0x8100, 28116}, 0, true},
        CondCase{"TextSortsAfter", Text("Outputs"), {SD_COND, kText, 0x8200, 28116}, 1, true},
        CondCase{"TextSortsBefore", Text("Name"), {SD_COND, kText, 0x8200, 28116}, 0, true},
        CondCase{"TextRangeByStringIDs", Text("Nice"), {SD_COND, kText, 0x8010, 28111, 28116}, 1, true},
        CondCase{"OperandFromField",
                 [](VZSoftRec& r) {
                     // With 0x400 in the style, the operand word is a field id rather than a
                     // value: 0x8500 compares kInt16 with kInt16b, and 5 equals 5.
                     VZFieldValue(kInt16, &r).SetInt16(5);
                     VZFieldValue(kInt16b, &r).SetInt16(5);
                 },
                 {SD_COND, kInt16, 0x8500, kInt16b}, 1},
        CondCase{"TextGreaterThanField",
                 [](VZSoftRec& r) {
                     // 0x8600 is the greater test with its operand taken from a field, here "b"
                     // against "a".
                     VZFieldValue(kText, &r).SetText("b");
                     VZFieldValue(kText2, &r).SetText("a");
                 },
                 {SD_COND, kText, 0x8600, kText2}, 1},
        // Length against the application value: 0 in local mode means no minimum.
        CondCase{"LengthInLocalMode", Text("abc"), {SD_COND, kText, 0x8B01}, 0}),
    [](const testing::TestParamInfo<CondCase>& info) { return std::string(info.param.name); });

// 0x8B01 adds 0x800 to the inverted equal-or-greater test, so the text's length is compared with
// the application's profile value and no operand word follows. The condition holds when the text
// is too short.
TEST_F(SoftRecTest, LengthConditionComparesWithTheProfileValue)
{
    VZSoftRecMem rec(30001);
    VZFieldValue(kText, &rec).SetText("abc");
    auto section = CondSection({SD_COND, kText, 0x8B01});
    auto* cond = static_cast<VZCondStatement*>(section->GetStatement(VZ_BODY_LIST, 0));
    // Outside local mode the profile value counts. The length 3 is not >= 6, which inverted gives
    // 1; with a minimum of 3 the comparison is true and the result 0.
    app.localMode = FALSE;
    app.profileValue = 6;
    EXPECT_EQ(cond->Evaluate(&rec), 1);  // too short
    app.profileValue = 3;
    EXPECT_EQ(cond->Evaluate(&rec), 0);
    app.profileValue = 0;  // the profile could not be read
    EXPECT_EQ(cond->Evaluate(&rec), 0);
    // Kept last because it takes away the controller that the expectations above depend on.
    VZSoftObj::Initialize(nullptr);  // no controller: no minimum
    EXPECT_EQ(cond->Evaluate(&rec), 0);
}

// Malformed conditions are read without complaint; the check fires when they are evaluated. Each
// row breaks one rule: no comparison chosen, a reserved bit, a comparison the field's type does
// not support, an empty range, or a missing operand.
TEST_F(SoftRecTest, ConditionsWithoutAComparisonFailTheInternalCheck)
{
    // In this style the death test's child process runs the test binary afresh instead of
    // continuing from a fork, so the flag has to be set before the first EXPECT_DEATH.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct {
        Words cond;
        // A regular expression searched for in the dying process's error output. The dot in
        // "HasStyle.0x300" matches any one character, which avoids having to escape a parenthesis.
        const char* pattern;
    } cases[] = {
        {{SD_COND, kInt16, 0x8001, 1}, "HasStyle.0x300"},
        {{SD_COND, kInt16, 0x8080, 1}, "reserved"},
        {{SD_COND, kBool, 0x8200, 1}, "greater test"},
        {{SD_COND, kTime, 0x8100, 1}, "equality test"},
        {{SD_COND, kInt16, 0x8010, 5, 5}, "lo < hi"},
        {{SD_COND, kInt16, 0x8900}, "Assertion failed"},  // an operand word that is missing
    };
    for (const auto& c : cases) {
        VZSoftRecMem rec(30001);
        auto section = CondSection(c.cond);
        auto* cond = static_cast<VZCondStatement*>(section->GetStatement(VZ_BODY_LIST, 0));
        // Only the child process dies, so the loop goes on to the remaining cases. The section is
        // built outside the macro, which means that a failure while reading would not count as the
        // expected death.
        EXPECT_DEATH(cond->Evaluate(&rec), c.pattern);
    }
}

// The walk over a notification body: reactions A (control 10) in a COND's THEN branch,
// then B (11); a nested COND guards C (12); an ELSE-only COND guards D (13).
class Walk : public SoftRecTest {
protected:
    // Returns parameter 0, the target control, of each statement visited, in walk order. The
    // record goes to every step because conditions are evaluated as they are reached.
    std::vector<WORD> Targets(VZMultiLineStatement& section, VZSoftRec& rec)
    {
        std::vector<WORD> visited;
        VZStatementPos* pos = nullptr;
        // First and Next change pos through the reference, and a null pos marks the end. This loop
        // runs until then, so it has no position left to delete.
        for (section.First(VZ_BODY_LIST, &rec, pos, TRUE); pos; section.Next(VZ_BODY_LIST, &rec, pos))
            visited.push_back(section.GetAt(VZ_BODY_LIST, pos)->GetParam(0));
        return visited;
    }

    // Rebuilt for each test. Control 10 needs kInt16 == 1, 11 has no condition, 12 needs kInt16 ==
    // 2 and kInt16b == 1, and 13 needs kInt32 to differ from 1.
    std::unique_ptr<VZNotificationSection> section = ReadSection<VZNotificationSection>(
        {SD_NOTIFICATION, SD_NOTIF, 1, SD_N_CLICK, SD_BEGIN,
         SD_COND, kInt16, 0x8100, 1, SD_REACTION, 10, SD_R_ENABLE, 0x8000,
         SD_REACTION, 11, SD_R_ENABLE, 0x8000,
         SD_COND, kInt16, 0x8100, 2, SD_BEGIN,
             SD_COND, kInt16b, 0x8100, 1, SD_REACTION, 12, SD_R_ENABLE, 0x8000,
         SD_ENDBLOCK,
         SD_COND, kInt32, 0x8100, 1, SD_BEGIN, SD_ELSE, SD_REACTION, 13, SD_R_ENABLE, 0x8000, SD_ENDBLOCK,
         SD_ENDBLOCK});
};

TEST_F(Walk, VisitsTheStatementsWhoseConditionsHold)
{
    VZSoftRecMem rec(30001);
    // Without this, kInt32 would differ from 1 and reaction 13 would be visited as well.
    VZFieldValue(kInt32, &rec).SetInt32(1);  // the ELSE-only COND chooses its absent THEN
    EXPECT_EQ(Targets(*section, rec), (std::vector<WORD>{11}));

    // The same section is walked again with new values, so an earlier walk must leave nothing
    // behind in it.
    VZFieldValue(kInt16, &rec).SetInt16(1);
    EXPECT_EQ(Targets(*section, rec), (std::vector<WORD>{10, 11}));

    // The outer COND around 12 now holds, but the nested one still fails on kInt16b, so 12 stays
    // out until that field is set below.
    VZFieldValue(kInt16, &rec).SetInt16(2);
    VZFieldValue(kInt32, &rec).SetInt32(0);
    EXPECT_EQ(Targets(*section, rec), (std::vector<WORD>{11, 13}));
    VZFieldValue(kInt16b, &rec).SetInt16(1);
    EXPECT_EQ(Targets(*section, rec), (std::vector<WORD>{11, 12, 13}));
}

// Steps through the walk by hand to show that conditions are tested when reached and not all at
// the start.
TEST_F(Walk, EvaluatesANestedConditionWhenItIsReached)
{
    VZSoftRecMem rec(30001);
    VZFieldValue(kInt16, &rec).SetInt16(1);
    VZFieldValue(kInt32, &rec).SetInt32(1);
    VZStatementPos* pos = nullptr;
    ASSERT_NE(section->First(VZ_BODY_LIST, &rec, pos, TRUE), nullptr);
    EXPECT_EQ(section->GetAt(VZ_BODY_LIST, pos)->GetParam(0), 10);
    // A nested position exists only while the walk is within a COND's branch; at statement 11,
    // back at the top level, it is null.
    EXPECT_NE(pos->GetCondStatementPos(), nullptr);  // inside the THEN branch
    section->Next(VZ_BODY_LIST, &rec, pos);
    EXPECT_EQ(section->GetAt(VZ_BODY_LIST, pos)->GetParam(0), 11);
    EXPECT_EQ(pos->GetCondStatementPos(), nullptr);
    // Changed after the walk started: the conditions not yet reached see the new values.
    VZFieldValue(kInt16, &rec).SetInt16(2);
    VZFieldValue(kInt16b, &rec).SetInt16(1);
    // With kInt16 now 2 and kInt16b 1, both conditions around 12 hold. Had they been evaluated at
    // First, with kInt16 still 1, this step would pass over 12, and over 13 too because kInt32 is
    // 1, leaving pos null.
    section->Next(VZ_BODY_LIST, &rec, pos);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(section->GetAt(VZ_BODY_LIST, pos)->GetParam(0), 12);
    // The caller owns the position until the walk reaches its end, so stopping before that means
    // deleting it here.
    delete pos;  // a walk stopped early
}

} // namespace
