// The application commands' rules as tables: typed names into candidates, recent-file
// entries, file names, a refused delete's message, the chooser's checks and the auto-save
// settings.
#include "applications/vzwinapp.h"
#include "vzsdo/fieldvalue.h"
#include "vzui/config_dir.h"
#include "vzui/uisettings.h"

#include <gtest/gtest.h>
#include <win/testing.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The soft records read their definitions through the controller.
class Tables : public ::testing::Test {
protected:
    // Members are constructed in the order of their declaration, so the settings folder comes
    // before the controller and outlives it; swapping the two lines would start the controller
    // without it.
    ConfigDir dir;
    VZWinApp app{::GetModuleHandle(nullptr)};
};

// Runs the parser and turns its records into plain strings. The records belong to the caller of
// the parser, so this helper deletes them. The parser's return value goes out through count, apart
// from the list, so that a test can compare the two.
std::vector<std::string> Names(const char* text, int* count = nullptr)
{
    VZObArray list;
    const int appended = VZWinApp::ParseApplicationNames(text, list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetSize(); ++i) {
        auto* rec = static_cast<VZSoftRec*>(list.GetAt(i));
        // The text is copied into the vector while the record and the temporary string still
        // exist; the delete has to come after it.
        names.emplace_back(static_cast<const char*>(VZFieldValue(VZUserApp::kName, rec).AsText()));
        delete rec;
    }
    if (count) *count = appended;
    return names;
}

TEST_F(Tables, TypedNamesAQuoteEndsANameAndBlanksAloneGiveNone)
{
    // A quote closes the name before it and the end of the text closes the last one: a"b"c gives a
    // at the first quote, b at the second and c at the end. A piece that is empty or only blanks
    // is dropped, but a kept piece is not trimmed.
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"Sales", {"Sales"}},
        {"  Sales line ", {"  Sales line "}},       // blanks inside and at the ends stay
        {"\"Sales\" \"Support\"", {"Sales", "Support"}}, // the blank between them is no name
        {"\"Sales\"Support", {"Sales", "Support"}},
        {"Sales\"", {"Sales"}},
        {"   ", {}},
        {"\" \" \"\"", {}},
        {"", {}},
        {"a\"b\"c", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        int count = -1;
        EXPECT_EQ(Names(c.text, &count), c.names) << c.text;
        // The returned number must agree with the list, also when it is 0 for a text without
        // names.
        EXPECT_EQ(count, static_cast<int>(c.names.size())) << c.text;
    }
}

TEST(RecentEntries, NameIdAndVolumeWithTheirDefaults)
{
    // Parts are counted after the empty ones are dropped. In Sales||7 the 7 is therefore the
    // second part and becomes the ID, while the volume keeps its default 0. A missing ID reads as
    // 1.
    struct Case {
        const char* entry;
        const char* name;
        LONG id;
        LONG volume;
    } cases[] = {
        {"Sales|1234|3", "Sales", 1234, 3},
        {"Sales", "Sales", 1, 0},
        {"Sales|2000", "Sales", 2000, 0},
        {"Sales||7", "Sales", 7, 0}, // an empty part is skipped
        {"|Sales|2000|2", "Sales", 2000, 2},
        {"", "", 1, 0},
    };
    for (const Case& c : cases) {
        VZWinApp::RecentEntry read = VZWinApp::ParseRecentEntry(c.entry);
        EXPECT_EQ(read.name, c.name) << c.entry;
        EXPECT_EQ(read.id, c.id) << c.entry;
        EXPECT_EQ(read.volumeId, c.volume) << c.entry;
    }
    // Writing uses the order that reading expects: name, ID, volume.
    EXPECT_EQ(VZWinApp::MakeRecentEntry("Sales line", 49999, 2), "Sales line|49999|2");
}

TEST(FileNames, TheNineCharactersNoFileNameCarries)
{
    // One sample for each character, at the start, in the middle or at the end of the text. The
    // bar is also what separates the parts of a recent-file entry, so a name holding it would be
    // read back in pieces.
    for (const char* bad : {"a:b", "a\\b", "a/b", "a*", "?", "\"x\"", "<x", "x>", "a|b"})
        EXPECT_TRUE(VZWinApp::HasForbiddenFileCharacter(bad)) << bad;
    // An empty name passes, since it holds none of the characters; a caller that needs a name must
    // check for emptiness separately.
    for (const char* good : {"Sales", "Sales line 2", "a.b-c_d", ""})
        EXPECT_FALSE(VZWinApp::HasForbiddenFileCharacter(good)) << good;
}

TEST(DeleteApplication, ARefusalsCodeGivesItsMessage)
{
    // Five codes have a message of their own, while 60, 62 and 1 share 8035.
    const std::pair<int, int> rows[] = {{24, 8043}, {25, 8044}, {26, 8045}, {69, 8083},
                                        {70, 8084}, {60, 8035}, {62, 8035}, {1, 8035}};
    for (auto [code, message] : rows) EXPECT_EQ(VZWinApp::DeleteFailureMessage(code), message) << code;
}

TEST(AutoSaveSettings, TruthWordsAndTheIntervalReadFromTheFile)
{
    // A missing Enabled key counts as true, but a word that is present and is not some spelling of
    // true counts as false, so yes turns saving off. An interval of 1 or 60 is kept; 0, -3 and 61
    // fall back to 10 without changing the enabled flag.
    struct Case {
        const char* text; // [Main] keys, null: no settings file
        bool enabled;
        int minutes;
    } cases[] = {
        {nullptr, true, 10},
        {"[Main]\nAuto Save Enabled=true\nAuto Save Interval=5\n", true, 5},
        {"[Main]\nAuto Save Enabled=True\nAuto Save Interval=60\n", true, 60},
        {"[Main]\nAuto Save Enabled=yes\nAuto Save Interval=1\n", false, 1},
        {"[Main]\nAuto Save Enabled=FALSE\n", false, 10},
        // a hand-edited interval outside 1-60 would save without pause or almost never
        {"[Main]\nAuto Save Interval=0\n", true, 10},
        {"[Main]\nAuto Save Interval=-3\n", true, 10},
        {"[Main]\nAuto Save Interval=61\n", true, 10},
    };
    for (const Case& c : cases) {
        // Made anew for each row and before the read, so that one row's settings do not reach the
        // next.
        ConfigDir dir;
        if (c.text) dir.WriteSettings(c.text);
        VZWinApp::AutoSaveSettings read = VZWinApp::ReadAutoSaveSettings();
        EXPECT_EQ(read.enabled, c.enabled) << (c.text ? c.text : "(none)");
        EXPECT_EQ(read.minutes, c.minutes) << (c.text ? c.text : "(none)");
    }
}

TEST_F(Tables, ChooserChecksIdRangeAndNamesAsAsked)
{
    // The range check includes both ends and leaves a refused ID as it was. The change from -1 to
    // 0 does not depend on the checks: the last row asks for neither, is accepted, and still ends
    // with 0.
    struct Case {
        BOOL idCheck, nameCheck;
        const char* name;
        LONG id;
        int answer;
        const char* message; // null: none
        LONG idAfter;
    } cases[] = {
        {TRUE, TRUE, "Sales", 1000, 1, nullptr, 1000},
        {TRUE, TRUE, "Sales", 49999, 1, nullptr, 49999},
        {TRUE, TRUE, "Sales", 999, 0, "The application ID must be in the range 1000-49999 (inclusive).", 999},
        {TRUE, TRUE, "Sales", 50000, 0, "The application ID must be in the range 1000-49999 (inclusive).", 50000},
        {TRUE, TRUE, "", 2000, 0, "Please enter the application name or select an application from the list.", 2000},
        // a name the server does not know carries the ID -1, which becomes 0
        {FALSE, TRUE, "Nowhere", -1, 0,
         "The application with the name 'Nowhere' could not be found.\nPlease enter a different name or select an "
         "application from the list.",
         0},
        {FALSE, TRUE, "Sales", 1234, 1, nullptr, 1234},
        {FALSE, FALSE, "", -1, 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        // The recorded boxes outlast a row, so without this the count of one below would include
        // earlier messages.
        win::test::ClearMessageBoxes();
        std::unique_ptr<VZSoftRec> candidate(VZSoftRec::CreateByID(VZUserApp::kRecordID, FALSE));
        VZFieldValue(VZUserApp::kName, candidate.get()).SetText(c.name);
        VZFieldValue(VZUserApp::kID, candidate.get()).SetInt32(c.id);
        EXPECT_EQ(app.ValidateApplicationChoice(c.idCheck, c.nameCheck, candidate.get()), c.answer) << c.name << c.id;
        // Validation writes into the candidate it is given, so the ID is read back from the same
        // record afterwards.
        EXPECT_EQ(VZFieldValue(VZUserApp::kID, candidate.get()).AsInt32(), c.idAfter);
        if (c.message) {
            // A fatal check, because the lines after it index the first box.
            ASSERT_EQ(win::test::MessageBoxes().size(), 1u) << c.name << c.id;
            EXPECT_EQ(win::test::MessageBoxes()[0].text, c.message);
            EXPECT_NE(win::test::MessageBoxes()[0].type & MB_ICONEXCLAMATION, 0u);
        } else {
            EXPECT_TRUE(win::test::MessageBoxes().empty()) << c.name << c.id;
        }
    }
}

} // namespace
