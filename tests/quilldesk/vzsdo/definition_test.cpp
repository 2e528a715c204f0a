// Definitions read from word streams: the reader, the statements with their optional words
// and blocks, the section order of each kind and every format violation.
#include "vzsdo/condstatement.h"
#include "vzsdo/resnav.h"
#include "vzsdo/softobjdef.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Words = std::vector<WORD>;

// Builds a definition of the given kind and reads it from the words. VZResNav takes a size in
// bytes, hence the factor of two. The navigator is gone when this returns, and where a test passes
// a temporary from Cat the words are gone too before the definition is queried.
template <class Def>
std::unique_ptr<Def> Load(const Words& words, WORD id = 1)
{
    auto def = std::make_unique<Def>(id);
    VZResNav nav(id, words.data(), static_cast<DWORD>(words.size() * 2));
    def->Load(nav);
    return def;
}

Words Cat(std::initializer_list<Words> parts)
{
    Words all;
    for (const Words& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Record definition 22809 and dialog definition 14520, word for word.
const Words k22809 = {0x1001, 0x0001, 0x3201, 0x38B8, 0x2B9B, 0x0002, 0x1002, 0x2001, 0x0001, 0x0001, 0x0001, 0x3203,
                      0x633A, 0x0004, 0x8001, 0x3203, 0x633B, 0x0002, 0x8001, 0x0002, 0x1004, 0x2001, 0x0001, 0x0001,
                      0x2002, 0x2201, 0x0001, 0x3001, 0x633B, 0x8301, 0x0001, 0x3103, 0x8000, 0x1FB6, 0x8101, 0x633B,
                      0x3001, 0x633B, 0x8200, 0x003C, 0x3103, 0x8000, 0x1FB6, 0x8101, 0x633B, 0x0002};
// The meaning of 0x0001 and 0x0002 depends on where they stand. The group 0x03EA (1002) is
// followed by 0x0001 and 0x003C as its bounds, then by a second 0x0001 that opens its block of two
// members. Of the two 0x0002 after the members, the first closes the group and the second closes
// the section.
const Words k14520 = {0x1001, 0x0001, 0x3202, 0x271F, 0x0002, 0x1007, 0x0001, 0x3206, 0x0067, 0x4004, 0x8001, 0x0002,
                      0x3207, 0x03EA, 0x4078, 0x8000, 0x0001, 0x003C, 0x0001, 0x3208, 0x0066, 0x3208, 0x0067, 0x0002,
                      0x0002, 0x1006, 0x2001, 0x0001, 0x0001, 0x0001, 0x3204, 0x0065, 0x633A, 0x8000, 0x3204, 0x03EA,
                      0x633B, 0x8000, 0x0002, 0x1008, 0x2301, 0x0065, 0x0406, 0x0001, 0x3102, 0x03EA, 0x0466, 0x8000,
                      0x0002, 0x1008, 0x2301, 0x0065, 0x0405, 0x0001, 0x3102, 0x03EA, 0x0465, 0x8000, 0x0002};

// Small pieces to build record definitions around a section under test.
const Words kEmptyRefs = {SD_REFERENCES, SD_BEGIN, SD_ENDBLOCK};
const Words kOneField = {SD_DATA, SD_SRVERSION, 1, 1, SD_BEGIN, SD_FIELD, 100, SD_INT16, 0x8001, SD_ENDBLOCK};
const Words kDlgRefs = {SD_REFERENCES, SD_BEGIN, SD_DLGRES, 10015, SD_ENDBLOCK};
// A dialog needs a control section even when it has no controls; leaving this piece out is the
// DialogWithoutControls case.
const Words kNoControls = {SD_SOFTCONTROL, SD_BEGIN, SD_ENDBLOCK};

TEST(ResNav, StopsAtTheLastWord)
{
    const Words w = {0x1001, 0x0002};
    VZResNav nav(7, w.data(), 4);
    EXPECT_EQ(nav.GetID(), 7);
    EXPECT_EQ(nav.GetCurrentToken(), 0x1001);
    EXPECT_EQ(nav.PeekNextToken(), 0x0002);
    EXPECT_EQ(nav.GetNextToken(), 0x0002);
    EXPECT_EQ(nav.PeekNextToken(), 0);
    // Moving on at the last word gives 0 and leaves the position at 1, so the current token is
    // still 0x0002. From the token alone a reader can't tell this 0 from a zero word in the data.
    EXPECT_EQ(nav.GetNextToken(), 0);
    EXPECT_EQ(nav.GetPosition(), 1u);
    EXPECT_EQ(nav.GetCurrentToken(), 0x0002);

    VZResNav empty(8, w.data(), 0);
    EXPECT_EQ(empty.GetCurrentToken(), 0);
    EXPECT_EQ(empty.GetNextToken(), 0);
    // An odd byte at the end is no word.
    VZResNav odd(9, w.data(), 3);
    // Three bytes hold one whole word. Rounding the size up would give 0x0002 here.
    EXPECT_EQ(odd.GetNextToken(), 0);
}

TEST(Definition, RecordExampleReadsIntoItsSections)
{
    auto def = Load<VZSoftRecDef>(k22809, 22809);
    WORD dlg = 0, help = 0;
    // Two zeros ask for the record's own ids, 0x38B8 and 0x2B9B in its references, which are 14520
    // and 11163.
    def->ResolveSoftDlg(0, 0, dlg, help);
    EXPECT_EQ(dlg, 14520);
    EXPECT_EQ(help, 11163);
    // A dialog id from the caller replaces the one in the definition, and the help id given with
    // it is taken too. Such a dialog can't fall back on the record's help id, so the same call
    // with help 0 has to fail below.
    def->ResolveSoftDlg(14502, 7, dlg, help);
    EXPECT_EQ(dlg, 14502);
    EXPECT_EQ(help, 7);
    EXPECT_EQ(def->GetNativeType(25402), SD_BOOL);
    EXPECT_EQ(def->GetNativeType(25403), SD_INT32);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(def->ResolveSoftDlg(14502, 0, dlg, help), "nHelpID != 0");
    EXPECT_DEATH(def->GetPropSheetID(), "FindByType");
    EXPECT_DEATH(def->GetNativeType(25404), "bMustExist");

    VZSection* verification = def->GetVerification();
    ASSERT_NE(verification, nullptr);
    EXPECT_EQ(verification->GetNbStatements(VZ_HEADER_LIST), 2);
    EXPECT_EQ(verification->FindByType(VZ_HEADER_LIST, SD_SRSTYLE)->GetParam(0), 0x2201);
    ASSERT_EQ(verification->GetNbStatements(VZ_BODY_LIST), 2);
    // Each COND is in the single form: one THEN statement, no ELSE.
    for (int i = 0; i < 2; ++i) {
        // The cast is unchecked, so the type has to be asserted before any call that only a COND
        // can answer.
        auto* cond = static_cast<VZCondStatement*>(verification->GetStatement(VZ_BODY_LIST, i));
        ASSERT_EQ(cond->GetType(), SD_COND);
        EXPECT_FALSE(cond->HasElse());
        ASSERT_EQ(cond->GetThenSection()->GetNbStatements(VZ_BODY_LIST), 1);
        VZStatement* msg = cond->GetThenSection()->GetStatement(VZ_BODY_LIST, 0);
        EXPECT_EQ(msg->GetParam(1), 8118);
        EXPECT_EQ(msg->GetOptionalByStyle(0x100), 25403);
    }
    EXPECT_EQ(verification->CountOfType(VZ_BODY_LIST, SD_COND), 2);
    EXPECT_EQ(def->GetData()->CountWithStyle(VZ_BODY_LIST, 0x001), 2);
}

TEST(Definition, DialogExampleReadsGroupsLinksAndNotifications)
{
    auto def = Load<VZSoftDlgDef>(k14520, 14520);
    EXPECT_EQ(def->GetTemplateID(), 10015);

    VZStatement* edit = def->GetCtrlStatement(103);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetNbWords(), 5);
    // Flag 0x001 in style 0x8001 brought this word. Its value 2 equals the block end, so the
    // number of optional words must be settled before the reader looks for an end.
    EXPECT_EQ(edit->GetOptionalByStyle(0x001), 2);
    // The first 0x0001 after the group's own words is its lower bound, the second the block.
    auto* group = static_cast<VZGroupCtrlStatement*>(def->GetCtrlStatement(1002));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetOptional(0), 1);
    EXPECT_EQ(group->GetOptional(1), 60);
    EXPECT_EQ(group->GetNbStatements(VZ_BODY_LIST), 2);
    EXPECT_EQ(def->GetGroupOfSubCtrl(103), 1002);
    EXPECT_EQ(def->GetGroupOfSubCtrl(101), 0);
    EXPECT_EQ(def->GetCtrlStatement(14520), nullptr);

    // A DATALINK followed by a token other than 0x0001 has no PARAM block.
    VZSection* links = def->GetDlgDataLink();
    ASSERT_EQ(links->GetNbStatements(VZ_BODY_LIST), 2);
    EXPECT_EQ(static_cast<VZMultiLineStatement*>(links->GetStatement(VZ_BODY_LIST, 0))->GetNbStatements(VZ_BODY_LIST), 0);

    // A section is looked up by a statement filled in by hand, which has to match a header
    // statement in type and parameters. This key asks for control 101 with SD_N_CHECKED, the
    // header of the second notification section, so the section at index 1 is the answer.
    VZStatement key;
    key.SetType(SD_NOTIF);
    key.SetParam(0, 101);
    key.SetParam(1, SD_N_CHECKED);
    VZSection* checked = def->FindSectionByHeader(SD_NOTIFICATION, key);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked, def->GetSections(SD_NOTIFICATION)->GetSection(1));
    EXPECT_EQ(checked->GetStatement(VZ_BODY_LIST, 0)->GetParam(1), SD_R_ENABLE);
    VZStatement other;
    other.SetType(SD_NOTIF);
    other.SetParam(0, 101);
    other.SetParam(1, SD_N_CLICK);
    EXPECT_EQ(def->FindSectionByHeader(SD_NOTIFICATION, other), nullptr);
    EXPECT_FALSE(other.IsEqual(*checked->GetStatement(VZ_HEADER_LIST, 0)));
}

// Zero is an end only between sections; inside a block the same word fails the check, as
// ZeroWordInBody shows. The data section stands before it because a record is refused without one.
TEST(Definition, ZeroWordEndsTheDefinition)
{
    // Whatever follows the zero is never read, not even a malformed section.
    auto def = Load<VZSoftRecDef>(Cat({kEmptyRefs, kOneField, {0, 0x1003, 0x7777}}));
    // A kind of section that did not occur gives null, not an empty collection, so callers have to
    // test for it.
    EXPECT_EQ(def->GetSections(SD_VERIFICATION), nullptr);
    EXPECT_EQ(def->GetReferences()->GetNbStatements(VZ_BODY_LIST), 0);
}

TEST(Definition, ConditionBlocksHoldThenAndElseBranches)
{
    // A COND has two forms, told apart by what follows its own words. SD_BEGIN opens a block with
    // THEN and ELSE branches that runs to its SD_ENDBLOCK. Otherwise exactly one statement follows
    // as the THEN branch, with no end marker. The nested COND on 28024 is therefore over after
    // SD_EXTENSION, 32001, 0x8000, and the SD_ENDBLOCK behind it closes the outer COND.
    const Words notification = {SD_NOTIFICATION, SD_NOTIF, 301, SD_N_CLICK, SD_BEGIN,
                                // block form: THEN and ELSE reactions, then a nested single-form COND
                                SD_COND, 28023, 0x8101, 0, SD_BEGIN,
                                SD_THEN, SD_REACTION, 302, SD_R_ENABLE, 0x8000,
                                SD_ELSE, SD_REACTION, 302, SD_R_DISABLE, 0x8000,
                                SD_COND, 28024, 0x8040, SD_EXTENSION, 32001, 0x8000,
                                SD_ENDBLOCK,
                                // single form: the reaction is the whole THEN branch
                                SD_COND, 28023, 0x8101, 0, SD_REACTION, 303, SD_R_SETTEXT, 0x8000, 9000,
                                SD_ENDBLOCK};
    auto def = Load<VZSoftDlgDef>(Cat({kDlgRefs, kNoControls, notification}));
    VZSection* section = def->GetSections(SD_NOTIFICATION)->GetSection(0);
    ASSERT_EQ(section->GetNbStatements(VZ_BODY_LIST), 2);

    auto* block = static_cast<VZCondStatement*>(section->GetStatement(VZ_BODY_LIST, 0));
    ASSERT_TRUE(block->HasThen() && block->HasElse());
    EXPECT_EQ(block->GetThenSection()->GetStatement(VZ_BODY_LIST, 0)->GetParam(1), SD_R_ENABLE);
    ASSERT_EQ(block->GetElseSection()->GetNbStatements(VZ_BODY_LIST), 2);
    auto* nested = static_cast<VZCondStatement*>(block->GetElseSection()->GetStatement(VZ_BODY_LIST, 1));
    ASSERT_EQ(nested->GetType(), SD_COND);
    EXPECT_EQ(nested->GetThenSection()->GetStatement(VZ_BODY_LIST, 0)->GetType(), SD_EXTENSION);

    auto* single = static_cast<VZCondStatement*>(section->GetStatement(VZ_BODY_LIST, 1));
    EXPECT_FALSE(single->HasElse());
    VZStatement* setText = single->GetThenSection()->GetStatement(VZ_BODY_LIST, 0);
    // Style 0x8000 has no flag set, so the word 9000 is there because of the reaction code
    // SD_R_SETTEXT. SD_R_ENABLE with the same style takes no such word.
    EXPECT_EQ(setText->GetOptionalByStyle(VZReactionStatement::OptionalKey), 9000);
}

// One statement read on its own: how many words it takes.
struct StatementCase {
    const char* name;
    Words words;
    // Counts the token too, so a token with two words after it makes 3.
    int total;
};

void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

class StatementWords : public testing::TestWithParam<StatementCase> {};

// Reads one statement with a marker word behind it. A wrong number of words shows in the count and
// again in the navigator, which starts on word 0 and has to stop on the statement's last word: for
// CondBlank, with three words, that is position 2, and the marker is next.
TEST_P(StatementWords, CountOptionalWordsFromTheWordsRead)
{
    const StatementCase& c = GetParam();
    Words words = c.words;
    words.push_back(0xBEEF);  // the word after the statement must stay unread
    std::unique_ptr<VZStatement> s(VZMultiLineStatement::CreateStatement(words[0]));
    VZResNav nav(1, words.data(), static_cast<DWORD>(words.size() * 2));
    s->VZStatement::Read(nav);  // own words only: no COND branch is read here
    EXPECT_EQ(s->GetNbWords(), c.total);
    EXPECT_EQ(nav.GetPosition(), static_cast<DWORD>(c.total - 1));
    EXPECT_EQ(nav.PeekNextToken(), 0xBEEF);
}

// Which words follow depends on the kind as well as the style. A FIELD takes one for each of the
// flags 0x002, 0x004, 0x008 and 0x010: 0x8015 sets two of them, giving 4 + 2 = 6. A combo box
// takes two with no flag set and a third under 0x004, so 6 and 7. A COND goes by its comparison:
// 0x8011 has two operands, 0x8100 one, 0x8040 and 0x8B01 none.
INSTANTIATE_TEST_SUITE_P(
    Tokens, StatementWords,
    testing::Values(
        StatementCase{"FieldSymbolAndElement", {SD_FIELD, 28115, 7, 0x8015, 29000, 23024}, 6},
        StatementCase{"FieldAllFlagWords", {SD_FIELD, 1, 3, 0x801E, 1, 2, 3, 4}, 8},
        StatementCase{"FieldStorageBitsOnly", {SD_FIELD, 1, 3, 0x8761}, 4},
        StatementCase{"ComboPlain", {SD_PLAINCTRL, 301, SD_COMBOBOX, 0x8000, 2302, 1}, 6},
        StatementCase{"ComboWithKey", {SD_PLAINCTRL, 301, SD_COMBOBOX, 0x8004, 2302, 1, 2}, 7},
        StatementCase{"EditNoLimit", {SD_PLAINCTRL, 301, SD_EDIT, 0x8000}, 4},
        StatementCase{"ListViewLimit", {SD_PLAINCTRL, 301, SD_LISTVIEW, 0x8001, 5}, 5},
        StatementCase{"IconButton", {SD_PLAINCTRL, 301, SD_ICONBUTTON, 0x8000, 200}, 5},
        StatementCase{"CondRange", {SD_COND, 1, 0x8011, 1, 5}, 5},
        StatementCase{"CondBlank", {SD_COND, 1, 0x8040}, 3},
        StatementCase{"CondLength", {SD_COND, 1, 0x8B01}, 3},
        StatementCase{"CondEqual", {SD_COND, 1, 0x8100, 7}, 4},
        StatementCase{"MsgBoxWithField", {SD_MSGBOX, 0x8000, 8055, 0x8101, 28053}, 5},
        StatementCase{"MsgBoxValueOnly", {SD_MSGBOX, 0x8000, 8055, 0x8002, 28053}, 5},
        StatementCase{"MsgBoxPlain", {SD_MSGBOX, 0x8000, 8055, 0x8400}, 4},
        StatementCase{"ReactionSetText", {SD_REACTION, 1, SD_R_SETTEXT, 0x8000, 9}, 5},
        StatementCase{"ReactionEnable", {SD_REACTION, 1, SD_R_ENABLE, 0x8000}, 4},
        StatementCase{"ParamWithWords", {SD_PARAM, 1, 0x8001, 2, 3}, 5},
        StatementCase{"SoftDlgMayStartWithZero", {SD_SOFTDLG, 0, 0}, 3},
        StatementCase{"PropSheetMayBeZero", {SD_PROPSHEET, 0}, 2},
        StatementCase{"StyleMayBeZero", {SD_SRSTYLE, 0}, 2}),
    [](const testing::TestParamInfo<StatementCase>& info) { return std::string(info.param.name); });

// Optional words don't follow the order of the flag bits: with 0x002, 0x010, 0x004 and 0x008 all
// set, they come in just that sequence. 0x001 is set as well but brings no word for a field.
TEST(Statement, FlagWordsSitAtTheirPositions)
{
    const Words field = {SD_FIELD, 28115, 7, 0x801F, 0xA, 0xB, 0xC, 0xD};
    std::unique_ptr<VZStatement> s(VZMultiLineStatement::CreateStatement(SD_FIELD));
    VZResNav nav(1, field.data(), static_cast<DWORD>(field.size() * 2));
    s->Read(nav);
    EXPECT_EQ(s->GetOptionalByStyle(0x002), 0xA);
    EXPECT_EQ(s->GetOptionalByStyle(0x010), 0xB);
    EXPECT_EQ(s->GetOptionalByStyle(0x004), 0xC);
    EXPECT_EQ(s->GetOptionalByStyle(0x008), 0xD);
    EXPECT_EQ(s->GetStyle(), 0x801F);
    EXPECT_EQ(s->GetStyleBits(0xF000), 0x8000);
    EXPECT_FALSE(s->HasStyle(0x8000));  // the marker bit is never a flag

    const Words combo = {SD_PLAINCTRL, 301, SD_COMBOBOX, 0x8004, 2302, 1, 7};
    std::unique_ptr<VZStatement> c(VZMultiLineStatement::CreateStatement(SD_PLAINCTRL));
    VZResNav nav2(1, combo.data(), static_cast<DWORD>(combo.size() * 2));
    c->Read(nav2);
    // The 7 was read because of 0x004 in the combo box's style, yet it is found under 0x100, which
    // that style does not contain.
    EXPECT_EQ(c->GetOptionalByStyle(0x100), 7);  // answers from its own style
}

// Malformed definitions: every one is a failed internal check.
struct MalformedCase {
    const char* name;
    int kind;  // 0 record, 1 dialog, 2 property sheet
    Words words;
    // Searched for in what the dying process writes to stderr. A case can give a narrower text
    // when it matters which check fails, as CondBeforeBlockEnd does.
    const char* pattern = "Assertion failed";
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class Malformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, FailsTheInternalCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MalformedCase& c = GetParam();
    // The kind chooses the class because the section rules differ: the same data section is
    // accepted in a record and refused in a dialog.
    auto load = [&] {
        switch (c.kind) {
        case 0: Load<VZSoftRecDef>(c.words); break;
        case 1: Load<VZSoftDlgDef>(c.words); break;
        default: Load<VZSoftPropSheetDef>(c.words); break;
        }
    };
    EXPECT_DEATH(load(), c.pattern);
}

// Left open after SD_BEGIN. The cases add their statements and the SD_ENDBLOCK, except
// EndOfDataInCondBlock, which is meant to run out of words.
const Words kVerificationHead = {SD_VERIFICATION, SD_SRVERSION, 1, 1, SD_SRSTYLE, 0x2201, SD_BEGIN};

// The first cases break the word format; those from EmptyDefinition on mostly break the set of
// sections a kind needs, their order or the nesting of statements. EndOfDataInBody ends like
// ZeroWordInBody, since the navigator gives 0 past its last word. In SheetPagesWithOneWord a
// SOFTDLG takes two words, so 0x3201, 0x3E81, 0x3201 is read as one statement and 0x3E82 then
// stands where a token is expected.
INSTANTIATE_TEST_SUITE_P(
    Format, Malformed,
    testing::Values(
        MalformedCase{"NoSectionToken", 0, {0x1003, SD_BEGIN, SD_ENDBLOCK}},
        MalformedCase{"NoStatementToken", 0, Cat({kEmptyRefs, {SD_DATA, SD_BEGIN, 0x3205, 1, 1, 1, SD_ENDBLOCK}})},
        MalformedCase{"HeaderTokenRefused", 0, Cat({kEmptyRefs, {SD_DATA, SD_SRSTYLE, 1, SD_BEGIN, SD_ENDBLOCK}})},
        MalformedCase{"BodyTokenRefused", 0, Cat({kEmptyRefs, {SD_DATA, SD_BEGIN, SD_DLGRES, 1, SD_ENDBLOCK}})},
        MalformedCase{"MissingBlockStart", 0, {SD_REFERENCES}},
        MalformedCase{"EndOfDataInBody", 0, Cat({kEmptyRefs, {SD_DATA, SD_BEGIN, SD_FIELD, 1, 1, 0x8001}})},
        MalformedCase{"ZeroWordInBody", 0, Cat({kEmptyRefs, {SD_DATA, SD_BEGIN, 0, SD_ENDBLOCK}})},
        MalformedCase{"FirstWordZero", 0, Cat({kEmptyRefs, {SD_DATA, SD_BEGIN, SD_FIELD, 0, 1, 0x8001, SD_ENDBLOCK}})},
        MalformedCase{"TemplateZero", 1, {SD_REFERENCES, SD_BEGIN, SD_DLGRES, 0, SD_ENDBLOCK}},
        MalformedCase{"MsgBeep", 0, Cat({kEmptyRefs, kOneField, kVerificationHead, {SD_MSGBEEP, SD_ENDBLOCK}})},
        MalformedCase{"EmptyDefinition", 0, {0}},
        MalformedCase{"RecordWithoutData", 0, kEmptyRefs},
        MalformedCase{"DataBeforeReferences", 0, Cat({kOneField, kEmptyRefs})},
        MalformedCase{"SecondReferences", 0, Cat({kEmptyRefs, kOneField, kEmptyRefs})},
        MalformedCase{"VerificationBeforeData", 0, Cat({kEmptyRefs, kVerificationHead, {SD_ENDBLOCK}, kOneField})},
        MalformedCase{"RecordWithControls", 0, Cat({kEmptyRefs, kOneField, kNoControls})},
        MalformedCase{"DialogWithoutControls", 1, kDlgRefs},
        MalformedCase{"DialogWithData", 1, Cat({kDlgRefs, kNoControls, kOneField})},
        MalformedCase{"NotificationBeforeControls", 1,
                      Cat({kDlgRefs, {SD_NOTIFICATION, SD_NOTIF, 1, SD_N_CLICK, SD_BEGIN, SD_ENDBLOCK}, kNoControls})},
        MalformedCase{"DataLinkWithoutParams", 1,
                      Cat({kDlgRefs, kNoControls, {SD_DLGDATALINK, SD_BEGIN, SD_DATALINK, 1, 2, 0x8002, SD_ENDBLOCK}})},
        MalformedCase{"GroupWithoutBlock", 1,
                      Cat({kDlgRefs, {SD_SOFTCONTROL, SD_BEGIN, SD_GROUPCTRL, 1002, SD_GROUP, 0x8000, SD_SUBCTRL, 102,
                                      SD_ENDBLOCK, SD_ENDBLOCK}})},
        MalformedCase{"GroupWithAForeignMember", 1,
                      Cat({kDlgRefs, {SD_SOFTCONTROL, SD_BEGIN, SD_GROUPCTRL, 1002, SD_GROUP, 0x8000, SD_BEGIN,
                                      SD_PLAINCTRL, 1, SD_EDIT, 0x8000, SD_ENDBLOCK, SD_ENDBLOCK}})},
        MalformedCase{"ParamOutsideDataLink", 1,
                      Cat({kDlgRefs, kNoControls, {SD_DLGDATALINK, SD_BEGIN, SD_PARAM, 1, 0x8000, SD_ENDBLOCK}})},
        // A COND directly followed by the block end would swallow the end of its section.
        MalformedCase{"CondBeforeBlockEnd", 0,
                      Cat({kEmptyRefs, kOneField, kVerificationHead, {SD_COND, 100, 0x8040, SD_ENDBLOCK, SD_ENDBLOCK}}),
                      "w != SD_ENDBLOCK"},
        MalformedCase{"CondBranchTokenRefused", 0,
                      Cat({kEmptyRefs, kOneField, kVerificationHead,
                           {SD_COND, 100, 0x8040, SD_REACTION, 1, SD_R_ENABLE, 0x8000, SD_ENDBLOCK}})},
        MalformedCase{"EndOfDataInCondBlock", 0,
                      Cat({kEmptyRefs, kOneField, kVerificationHead, {SD_COND, 100, 0x8040, SD_BEGIN, SD_THEN}})},
        // Pages written with one word each: the second SOFTDLG id is taken as a token.
        MalformedCase{"SheetPagesWithOneWord", 2,
                      {SD_REFERENCES, SD_BEGIN, 0x3201, 0x3E81, 0x3201, 0x3E82, 0x3201, 0x3E83, SD_ENDBLOCK}},
        MalformedCase{"SheetWithTwoReferences", 2, Cat({kEmptyRefs, kEmptyRefs})},
        MalformedCase{"SheetWithData", 2, Cat({kEmptyRefs, kOneField})}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

} // namespace
