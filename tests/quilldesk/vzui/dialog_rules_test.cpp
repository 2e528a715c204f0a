// The dialogs' field rules as tables.
#include <string>

#include <gtest/gtest.h>

#include "vzui/dialogrules.h"

namespace {

// Checks the rules for typed names, scales, list entries and dialog positions as plain function
// calls, with no window open. Most tests walk a table of inputs and print the failing one.
TEST(DialogRules, ProgramNames)
{
    // The last name has bytes above 127, which must pass as letters even where char is signed and
    // they are negative.
    for (const char* ok : {"abc-1", "a b", "X", "name_8", "\xe9t\xe9"})
        EXPECT_TRUE(IsValidProgramName(ok)) << ok;
    for (const char* bad : {"", "a.b", "a?b", "a/b", "a\\b", "a*b", "a+b", "a,b", "a:b", "a;b", "a<b", "a=b", "a>b",
                            "a|b", "a\"b", " ab", "ab ", "a\tb", "a\nb"})
        EXPECT_FALSE(IsValidProgramName(bad)) << bad;
    EXPECT_FALSE(IsValidProgramName(nullptr));
}

TEST(DialogRules, ScaleEntries)
{
    // Accepted are whole numbers from 35 to 100, with leading zeros and at most one percent sign,
    // at the end.
    const struct {
        const char* text;
        long percent; // 0: refused
    } rows[] = {{"35", 35}, {"100", 100}, {"75%", 75}, {"0100", 100}, {"50", 50}, {"34", 0}, {"101", 0},
                {"1000", 0}, {"%50", 0}, {"5%0", 0}, {"50%%", 0}, {"abc", 0}, {"", 0}, {"7 5", 0}, {"-50", 0},
                {"100%%", 0}, {"35%", 35}};
    for (const auto& row : rows) {
        // A value no entry can produce, which shows that a refused entry leaves the output
        // untouched.
        long percent = -1;
        bool ok = ParseScale(row.text, percent);
        EXPECT_EQ(ok, row.percent != 0) << '"' << row.text << '"';
        if (ok)
            EXPECT_EQ(percent, row.percent) << row.text;
        else
            EXPECT_EQ(percent, -1) << row.text;
    }
}

TEST(DialogRules, BlockNamesAreTrimmedAndJoined)
{
    // Outer white space goes first, then each inner space becomes an underscore, so two spaces
    // give two. The 34 digits of the last row are cut to 30.
    const struct {
        const char* typed;
        const char* stored;
    } rows[] = {{"  my block  ", "my_block"}, {"\tMenu\r\n", "Menu"}, {"a  b", "a__b"}, {"   ", ""}, {"", ""},
                {"0123456789012345678901234567890123", "012345678901234567890123456789"}};
    for (const auto& row : rows)
        EXPECT_EQ(TrimBlockName(row.typed), row.stored) << '"' << row.typed << '"';
}

TEST(DialogRules, CentringStaysOnTheScreen)
{
    RECT dialog{0, 0, 200, 100};
    RECT owner{100, 100, 500, 400};
    // The owner's middle is (300, 250); half the dialog's size, 100 and 50, is taken off, which
    // gives (200, 200).
    POINT p = CenterPosition(dialog, &owner, 1024, 768);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 200);
    RECT offScreen{-300, 50, 100, 250}; // the owner partly left of the screen
    p = CenterPosition(dialog, &offScreen, 1024, 768);
    // Centring on this owner would put the left edge at -200, so the screen is used for both
    // coordinates: (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334.
    EXPECT_EQ(p.x, 412);
    EXPECT_EQ(p.y, 334);
    // With no owner the screen is used too. The odd sizes leave halves, which are rounded down.
    p = CenterPosition(dialog, nullptr, 1025, 769);
    EXPECT_EQ(p.x, 412);
    EXPECT_EQ(p.y, 334);
}

TEST(DialogRules, PageListWording)
{
    // The name fills 16 characters before the tab, padded with spaces or cut, while an entry of
    // type 2 is the bare name. Valid page names end at 15 characters.
    EXPECT_EQ(PageListEntry("Sub", 1, true), "Sub             \tExport");
    EXPECT_EQ(PageListEntry("Sub", 1, false), "Sub             \tInternal");
    EXPECT_EQ(PageListEntry("ABCDEFGHIJKLMNOPQRST", 1, false), "ABCDEFGHIJKLMNOP\tInternal");
    EXPECT_EQ(PageListEntry("Check", 2, false), "Check");
    for (const char* ok : {"Sub", "A b", "123456789012345"})
        EXPECT_TRUE(IsValidPageName(ok)) << ok;
    for (const char* bad : {"", " Sub", "Sub ", "1234567890123456", "a\tb"})
        EXPECT_FALSE(IsValidPageName(bad)) << bad;
}

} // namespace
