// The settings file read into options, levels, fonts and placement, and written back.
#include "config_dir.h"

#include "vzcommon/uirsrc.h"
#include "vzui/uisettings.h"

#include <set>
#include <string>

namespace {

// Counts the calls of CountToggle. The callback takes no arguments and so has nowhere else to keep
// its count; a test sets this to zero before it reads the options.
int g_toggles = 0;
void CountToggle() { ++g_toggles; }

// One settings file and what ReadOptions should make of it: the option bits, and how often it
// calls the toggle function.
struct OptionCase {
    const char* name;
    const char* file; // null: no settings file at all
    unsigned expected;
    int toggles;
};

// The options that are on when their keys are missing. Auto Name, Confirm PB Deletes and Old
// Variable Types are not among them, so the cases below add those bits when a file turns them on.
constexpr unsigned kDefaults = settings::OptSmartRouting | settings::OptStatusLine | settings::OptToolBar |
                               settings::OptLabelStubGotos | settings::OptSnapToGrid | settings::OptPrintGrid |
                               settings::OptPrintFrame;

class OptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionsTest, ReadsTheTruthKeys)
{
    ConfigDir dir;
    const OptionCase& c = GetParam();
    // A null file writes nothing at all, which is a different case from a file that exists but
    // lacks the keys.
    if (c.file) dir.WriteSettings(c.file);
    g_toggles = 0;
    EXPECT_EQ(settings::ReadOptions(&CountToggle), c.expected);
    EXPECT_EQ(g_toggles, c.toggles);
}

// Only the word true, in large or small letters, turns an option on; 1, YES, no, 0 and an empty
// value all turn it off, even where the default is on. The all_false case names just the seven
// options that default to on, since the rest are off without a key. The last argument makes the
// case name part of the test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, OptionsTest,
    ::testing::Values(
        OptionCase{"missing_file", nullptr, kDefaults, 0},
        OptionCase{"small_letters_are_true", "[Main]\nAuto Name=true\nConfirm PB Deletes=True\n",
                   kDefaults | settings::OptAutoName | settings::OptConfirmDeletes, 0},
        OptionCase{"one_and_yes_are_false", "[Main]\nStatus Line=1\nTool Bar=YES\n",
                   kDefaults & ~(settings::OptStatusLine | settings::OptToolBar), 0},
        OptionCase{"old_types_toggle_once", "[Main]\nOld Variable Types=TRUE\n",
                   kDefaults | settings::OptOldVariableTypes, 1},
        OptionCase{"all_false",
                   "[Main]\nSmart Routing=FALSE\nStatus Line=FALSE\nTool Bar=FALSE\nLabel Stub Gotos=no\n"
                   "Snap to Grid=\nPrint Grid=0\nPrint Frame=FALSE\n",
                   0u, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, OptionsWrittenAsTrueAndFalseInReadOrder)
{
    ConfigDir dir;
    // Bits left out are written as FALSE and not skipped. Tool Bar shows why: it defaults to on,
    // so a missing key would turn it on again at the read below.
    settings::WriteOptions(settings::OptAutoName | settings::OptStatusLine);
    std::string text = dir.ReadSettings();
    EXPECT_NE(text.find("Status Line=TRUE"), std::string::npos) << text;
    EXPECT_NE(text.find("Tool Bar=FALSE"), std::string::npos) << text;
    EXPECT_NE(text.find("Auto Name=TRUE"), std::string::npos) << text;
    // find gives the offset of the first match, so comparing two offsets checks the order of the
    // keys in the file.
    EXPECT_LT(text.find("Status Line"), text.find("Tool Bar"));
    EXPECT_LT(text.find("Print Frame"), text.find("Auto Name"));
    EXPECT_EQ(settings::ReadOptions(), settings::OptAutoName | settings::OptStatusLine);
}

TEST(Settings, LevelsKeepAValueThatIsNoSingleBit)
{
    ConfigDir dir;
    // 6 is 4 + 2, two bits at once; it has to pass through reading and writing unchanged and not
    // be rounded to one level. An interval that is not a number reads as 0.
    dir.WriteSettings("[Main]\nDiag Level=6\nLog Level=2\nLog Interval=abc\n");
    settings::Levels levels = settings::ReadLevels();
    EXPECT_EQ(levels.diag, 6);
    EXPECT_EQ(levels.log, 2);
    EXPECT_EQ(levels.logInterval, 0);
    settings::WriteLevels(levels);
    EXPECT_NE(dir.ReadSettings().find("Diag Level=6"), std::string::npos);
}

TEST(Settings, LevelsDefault)
{
    ConfigDir dir;
    settings::Levels levels = settings::ReadLevels();
    EXPECT_EQ(levels.diag, 4);
    EXPECT_EQ(levels.log, 3);
    EXPECT_EQ(levels.logInterval, 0);
}

TEST(Settings, FontSectionsReplaceTheBuiltInFonts)
{
    ConfigDir dir;
    dir.WriteSettings("[Edit]\nFont Typeface=DejaVu Sans\nFont Size=-20\nFont Weight=700\nFont Italic=1\n"
                      "[Palette]\nFont Typeface=DejaVu Sans\nFont Size=12\n"
                      "[TextNote]\nFont Typeface=\nFont Size=-30\n");
    Fonts fonts;
    // Taken before ReadFonts and used again after WriteFonts. That works because the empty face in
    // [TextNote] leaves this built-in font in place.
    const FontObject* builtInNote = fonts.FindFont("default_textnotes");
    int builtInNoteHeight = builtInNote->GetHeight();
    settings::ReadFonts(fonts);

    // The section names differ from the font names: [Edit] sets powerblock_label, [Palette] sets
    // icon_label and [TextNote] sets default_textnotes.
    const FontObject* edit = fonts.FindFont("powerblock_label");
    ASSERT_NE(edit, nullptr);
    EXPECT_STREQ(edit->GetFaceName(), "DejaVu Sans");
    EXPECT_EQ(edit->GetRequestedHeight(), -20);
    EXPECT_EQ(edit->GetWeight(), 700);
    EXPECT_EQ(edit->IsItalic(), 1);

    // A positive size gives the smallest font.
    EXPECT_EQ(fonts.FindFont("icon_label")->GetRequestedHeight(), -8);
    // An empty face keeps the built-in font, whatever the size says.
    EXPECT_EQ(fonts.FindFont("default_textnotes")->GetHeight(), builtInNoteHeight);

    settings::WriteFonts(fonts);
    std::string text = dir.ReadSettings();
    EXPECT_NE(text.find("Font Weight=700"), std::string::npos) << text;
    // The file had an empty face here. WriteFonts writes the fonts in use, so the built-in face
    // name now stands in its place.
    EXPECT_NE(text.find("[TextNote]\nFont Typeface=" + std::string(builtInNote->GetFaceName())), std::string::npos)
        << text;
}

TEST(Settings, PlacementClampedOntoTheScreenAndMinimisedOpensMaximised)
{
    ConfigDir dir;
    int screenW = GetSystemMetrics(SM_CXSCREEN);
    int screenH = GetSystemMetrics(SM_CYSCREEN);
    // The stored window is 400 wide (-4600 less -5000) and 300 high (90300 less 90000). It is
    // moved and not shrunk: left goes to 0 and right to 400, bottom goes to the screen's lower
    // edge and top sits 300 above it. WinState 2 is the minimised state, which comes back as
    // maximised.
    dir.WriteSettings("[Main]\nleft=-5000\ntop=90000\nright=-4600\nbottom=90300\nWinState=2\n");
    RECT r{10, 10, 20, 20};
    int show = 1;
    settings::ReadPlacement(r, show);
    EXPECT_EQ(show, SW_SHOWMAXIMIZED);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, screenH);
    EXPECT_EQ(r.top, screenH - 300);
    EXPECT_LE(r.right, screenW);
}

TEST(Settings, PlacementKeysDefaultToTheWindowsOwn)
{
    ConfigDir dir;
    // The rectangle and show state passed in serve as the defaults, so a caller must fill them
    // before the call; with no settings file they come back as they were.
    RECT r{10, 20, 310, 220};
    int show = 1;
    settings::ReadPlacement(r, show);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 310);
    EXPECT_EQ(r.bottom, 220);
    EXPECT_EQ(show, 1);
}

TEST(Settings, ClampShrinksAWindowLargerThanTheScreen)
{
    // At 3010 by 2010 the window cannot fit by moving alone, so both sides are cut to the screen
    // size.
    RECT r{-10, -10, 3000, 2000};
    settings::ClampToScreen(r, 1024, 768);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.bottom, 768);
}

TEST(Settings, PlacementNotWrittenForShowStateZero)
{
    ConfigDir dir;
    // Show state 0 means a hidden window. Nothing is written for it, not even an empty file, so an
    // earlier placement is not replaced.
    settings::WritePlacement(RECT{1, 2, 3, 4}, 0);
    EXPECT_FALSE(dir.SettingsExist());
    settings::WritePlacement(RECT{1, 2, 3, 4}, 2);
    // The minimised state is stored as it is; the change to maximised happens on reading.
    EXPECT_NE(dir.ReadSettings().find("WinState=2"), std::string::npos);
}

TEST(Settings, UserTypesExampleOnlyWhenCountIsZero)
{
    // A file without the count key is treated like a count of 0. With a count of 2 the user has
    // types of their own, and the example must not overwrite them.
    struct Case {
        const char* file;
        bool example;
    } cases[] = {
        {"", true},
        {"[User Defined Multimedia Sentence Types]\nNumber of User Defined Types=0\n", true},
        {"[User Defined Multimedia Sentence Types]\nNumber of User Defined Types=2\nUser Defined Name 1=Mine\n", false},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so an example written in one pass cannot be found in the
        // next.
        ConfigDir dir;
        dir.WriteSettings(c.file);
        settings::WriteUserTypesExample();
        std::string text = dir.ReadSettings();
        EXPECT_EQ(text.find("User Defined Name 1=Example") != std::string::npos, c.example) << c.file;
        if (c.example) {
            EXPECT_NE(text.find("User Defined Media 1=Voice"), std::string::npos);
            EXPECT_NE(text.find("User Defined Language Table 1=12"), std::string::npos);
        } else {
            EXPECT_NE(text.find("User Defined Name 1=Mine"), std::string::npos);
        }
    }
}

TEST(Settings, TableNamesEveryOptionKeyOnce)
{
    // Holds section and key together, because the same key, such as Font Size, may stand in
    // several sections. insert reports false in second when the pair was already there.
    std::set<std::string> seen;
    for (int i = 0; i < settings::TableSize; ++i) {
        const settings::Setting& s = settings::Table[i];
        // Rows without a key are allowed in the table and have nothing to compare.
        if (!s.key) continue;
        EXPECT_TRUE(seen.insert(std::string(s.section) + "/" + s.key).second) << s.key;
    }
    // Ties the two tables together: an option key added to OptionKeys also needs its row under
    // Main in Table.
    for (const settings::OptionKey& o : settings::OptionKeys)
        EXPECT_EQ(seen.count(std::string("Main/") + o.key), 1u) << o.key;
}

} // namespace
