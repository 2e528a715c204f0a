/*
 * Pins down how CString stores and edits text. Copies share one reference-counted block, a write
 * detaches the writer, and empty strings can point to a common block whose count stays at -1. The
 * later tests cover buffer access, substrings, searching, concatenation, comparison, formatting
 * and loading from the string table. Several checks look at the block, its count or its allocated
 * length, so a change in block handling can fail them even when the text is still right.
 */
#include "vzcommon/vzstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>

namespace {

TEST(CStringSharing, CopiesShareOneBlockUntilOneIsWritten)
{
    CString a("abc");
    {
        CString b(a);
        EXPECT_EQ(a.GetData(), b.GetData());
        EXPECT_EQ(a.GetData()->nRefs, 2);
        // The write gives b a block of its own, which takes the count on a's block from 2 back to
        // 1.
        b.SetAt(0, 'x');
        EXPECT_NE(a.GetData(), b.GetData());
        EXPECT_STREQ(a, "abc");
        EXPECT_STREQ(b, "xbc");
        EXPECT_EQ(a.GetData()->nRefs, 1);
        CString c;
        c = a;
        EXPECT_EQ(a.GetData()->nRefs, 2);
    }
    // The string c still shared the block when the scope closed, so its destruction has to give
    // the reference back.
    EXPECT_EQ(a.GetData()->nRefs, 1);
}

TEST(CStringSharing, EveryInPlaceWriteLeavesTheOtherCopyAlone)
{
    struct Case {
        const char* name;
        void (*write)(CString&);
        const char* expected;
    };
    const Case cases[] = {
        {"TrimLeft", [](CString& s) { s.TrimLeft(); }, "ab  "},
        {"TrimRight", [](CString& s) { s.TrimRight(); }, "  ab"},
        {"MakeUpper", [](CString& s) { s.MakeUpper(); }, "  AB  "},
        {"Append", [](CString& s) { s += "!"; }, "  ab  !"},
        {"GetBuffer", [](CString& s) { s.GetBuffer(10)[2] = 'X'; s.ReleaseBuffer(); }, "  Xb  "},
        {"Assign", [](CString& s) { s = "new"; }, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString original("  ab  ");
        CString copy(original);
        // Both strings share one block at this point, so a write that skipped the detach would
        // show up in the original.
        c.write(copy);
        EXPECT_STREQ(copy, c.expected);
        EXPECT_STREQ(original, "  ab  ");
        EXPECT_EQ(original.GetData()->nRefs, 1);
    }
}

TEST(CStringSharing, EmptyStringsUseTheSharedEmptyBlock)
{
    CString empty;
    CString copy(empty);
    // Two strings use the block and the count still reads -1: copying does not count references on
    // it.
    EXPECT_EQ(copy.GetData()->nRefs, -1);
    EXPECT_EQ(CString(nullptr).GetData(), empty.GetData());
    EXPECT_EQ(CString('x', 0).GetData(), empty.GetData());

    // Assigning an empty text to an unshared block keeps the block for later writes.
    CString owner("hello");
    const CStringData* block = owner.GetData();
    owner = empty;
    EXPECT_EQ(owner.GetData(), block);
    EXPECT_EQ(owner.GetLength(), 0);

    // A shared block is let go instead.
    CString a("hello"), b(a);
    // The text is still needed by b, so a cannot empty the block in place and moves to the common
    // empty one.
    a = empty;
    EXPECT_EQ(a.GetData(), empty.GetData());
    EXPECT_EQ(b.GetData()->nRefs, 1);
}

TEST(CStringSharing, SelfAssignmentAndSelfAppendAreSafe)
{
    CString s("abc");
    s = s;
    // The text to append lies in the very block that has to grow, so it must be copied before that
    // block is let go.
    s += s;
    EXPECT_STREQ(s, "abcabc");
    s = static_cast<const char*>(s) + 3;  // a tail of its own text
    EXPECT_STREQ(s, "abc");
    CString t(s);
    // Now the block is shared with t, so s has to read from it and still leave t's text whole.
    s = static_cast<const char*>(s) + 1;
    EXPECT_STREQ(s, "bc");
    EXPECT_STREQ(t, "abc");
}

TEST(CStringBuffer, AppendsInPlaceUntilTheReservedRoomIsUsed)
{
    CString s("ab");
    char* p = s.GetBuffer(100);
    // Sets the length back to the two characters in use but keeps the reserved room.
    s.ReleaseBuffer(2);
    EXPECT_EQ(s.GetAllocLength(), 100);
    // 2 + 98 fills the room to exactly 100, so the text must not move. One more character forces a
    // new block, sized to exactly 101.
    s += std::string(98, 'x').c_str();
    EXPECT_EQ(static_cast<const char*>(s), p);
    EXPECT_EQ(s.GetLength(), 100);
    s += "y";
    EXPECT_NE(static_cast<const char*>(s), p);
    EXPECT_EQ(s.GetLength(), 101);
    EXPECT_EQ(s.GetAllocLength(), 101);
}

TEST(CStringBuffer, GetBufferSetLengthAndReleaseBufferToTheFirstNul)
{
    CString s;
    char* p = s.GetBufferSetLength(5);
    EXPECT_EQ(s.GetLength(), 5);
    // Size 6 is the five characters plus the nul. ReleaseBuffer without a length then measures up
    // to the nul after "hi".
    std::snprintf(p, 6, "%s", "hi");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_STREQ(s, "hi");
}

TEST(CStringSubstrings, ClampOutOfRangeArguments)
{
    const CString s("abcdefg");
    struct Case {
        CString got;
        const char* expected;
    };
    // A negative start becomes 0 and the count stays as given, so Mid(-2, 3) is "abc" and not "a".
    // In Mid(2, INT_MAX) the sum of start and count does not fit an int, so the clamp has to work
    // without forming it.
    const Case cases[] = {
        {s.Mid(5, 10), "fg"}, {s.Mid(9, 1), ""},   {s.Mid(-2, 3), "abc"}, {s.Mid(2, -1), ""},
        {s.Mid(3), "defg"},   {s.Mid(7), ""},      {s.Left(-3), ""},      {s.Left(3), "abc"},
        {s.Left(70), "abcdefg"}, {s.Right(2), "fg"}, {s.Right(-1), ""},   {s.Right(70), "abcdefg"},
        // Extreme arguments clamp like small ones instead of overflowing.
        {s.Mid(INT_MIN), "abcdefg"}, {s.Mid(INT_MAX), ""}, {s.Mid(INT_MIN, INT_MAX), "abcdefg"},
        {s.Mid(2, INT_MAX), "cdefg"}, {s.Left(INT_MIN), ""}, {s.Right(INT_MAX), "abcdefg"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_STREQ(cases[i].got, cases[i].expected) << "case " << i;
}

TEST(CStringSearch, FindsFirstLastAndAnyOf)
{
    const CString s("a.b.c");
    const CString empty;
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(empty.Find('a'), -1);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.Find("c.b"), -1);
    EXPECT_EQ(empty.Find("a"), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    // The earliest position in the string wins, not the order of the list: b at 2 comes before c
    // at 4.
    EXPECT_EQ(s.FindOneOf("cb"), 2);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
    EXPECT_EQ(s.FindOneOf(""), -1);
}

TEST(CStringTrim, RemovesEveryKindOfWhiteSpace)
{
    CString s(" \t x y \t\r\n");
    s.TrimRight();
    EXPECT_STREQ(s, " \t x y");
    s.TrimLeft();
    EXPECT_STREQ(s, "x y");
    CString blanks("    ");
    blanks.TrimLeft();
    EXPECT_TRUE(blanks.IsEmpty());
}

TEST(CStringConcat, BuildsExactBlocksFromEveryOperandKind)
{
    const CString a("ab");
    CString r = a + "cd";
    EXPECT_STREQ(r, "abcd");
    // The block has room for just the four characters, with nothing spare.
    EXPECT_EQ(r.GetAllocLength(), 4);
    EXPECT_STREQ("x" + a, "xab");
    EXPECT_STREQ(a + a, "abab");
    EXPECT_STREQ(a + '!', "ab!");
    // A null operand counts as empty text; the cast selects the overload for a character pointer.
    EXPECT_STREQ(a + static_cast<const char*>(nullptr), "ab");
    CString s;
    s += 'z';
    s += a;
    EXPECT_STREQ(s, "zab");
}

TEST(CStringCompare, OrdersByBytesAndIgnoresCaseOnRequest)
{
    EXPECT_TRUE(CString("abc") == "abc");
    EXPECT_TRUE(CString("abc") != CString("abd"));
    EXPECT_TRUE(CString("abc") < CString("abd"));
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_NE(CString("ABC").Compare("abc"), 0);
}

TEST(CStringFormat, FormatsPrintfStyle)
{
    CString s;
    s.Format("%s-%d", "x", 5);
    EXPECT_STREQ(s, "x-5");
    // 2.25 is exact in binary, so one decimal is a tie that rounds to the even digit and prints
    // 2.2, padded to five places.
    s.Format("%5.1f|%-3c|%%", 2.25, 'q');
    EXPECT_STREQ(s, "  2.2|q  |%");
}

// The buffer is sized from the real output, so conversions that produce more than any
// fixed estimate (a huge %f, a wide field) neither overflow nor get cut.
TEST(CStringFormat, SizesItsBufferExactlyForLongConversions)
{
    CString s;
    // This prints 301 digits, a point and six decimals, 308 characters in all.
    s.Format("%f", 1e300);
    ASSERT_GT(s.GetLength(), 300);
    EXPECT_EQ(s.Left(4), CString("1000"));
    EXPECT_EQ(s.Right(7), CString(".000000"));
    EXPECT_EQ(s.GetAllocLength(), s.GetLength());

    // The star takes the width 600 from the arguments, and the two brackets bring the length to
    // 602.
    s.Format("[%*d]", 600, 7);
    EXPECT_EQ(s.GetLength(), 602);
    EXPECT_EQ(s.Right(3), CString(" 7]"));
}

TEST(CStringFormatMessage, ReplacesNumberedInserts)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    // %n gives a line break, %0 ends the text at once, and an insert without an argument stays as
    // written. %01 is read as %0 and not as insert 1, so its result is empty.
    const Case cases[] = {
        {"%1 - Quillmaker", "A - Quillmaker"},
        {"%2 before %1", "B before A"},
        {"line one\nline two %2", "line one\nline two B"},
        {"100%% of %1%n", "100% of A\n"},
        {"missing %3 stays", "missing %3 stays"},
        {"%1%0 is the end", "A"},
        {"%01", ""},
    };
    for (const auto& c : cases) {
        CString s("old");
        s.FormatMessage(c.format, "A", CString("B"));
        EXPECT_STREQ(s, c.expected) << c.format;
    }
    CString many;
    // %10 has to be read as insert ten, not as %1 followed by a zero.
    many.FormatMessage("%10%1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten");
    EXPECT_STREQ(many, "ten1");
}

// The test program carries the designer's common texts and entries of 253, 254, 300 and
// 700 characters around the 256-character first try.
TEST(CStringLoad, LoadsEntriesOfAnyLengthWhole)
{
    // The closing z in the 300 character entry shows that its very last character arrives.
    const std::pair<unsigned, std::string> cases[] = {
        {60001, std::string(253, 'a')},
        {60002, std::string(254, 'b')},
        {60003, std::string(299, 'c') + "z"},
        {60004, std::string(700, 'd')},
    };
    for (const auto& [id, expected] : cases) {
        CString s("previous text");
        EXPECT_EQ(s.LoadString(id), 1);
        EXPECT_EQ(std::string(s), expected) << id;
        EXPECT_EQ(s.GetLength(), static_cast<int>(expected.size()));
    }
}

TEST(CStringLoad, AMissingIdEmptiesTheString)
{
    CString s("previous text");
    EXPECT_EQ(s.LoadString(65000), 0);
    EXPECT_TRUE(s.IsEmpty());
    // A constructor has no result to report the miss, so the empty string is the only sign of it.
    EXPECT_TRUE(CString(reinterpret_cast<const char*>(std::uintptr_t{65000})).IsEmpty());
}

TEST(CStringLoad, ASmallPointerValueIsAStringTableId)
{
    // The id travels in the pointer value, as with MAKEINTRESOURCE, and must not be read as an
    // address.
    CString caption(reinterpret_cast<const char*>(std::uintptr_t{8002}));
    EXPECT_STREQ(caption, "Quillmaker");
    CString title;
    // The unsigned argument selects the overload that loads the entry and uses it as the format.
    title.FormatMessage(8001u, "Sales");
    EXPECT_STREQ(title, "Sales - Quillmaker");
    title.FormatMessage(60005u, "Main", "3");
    EXPECT_STREQ(title, "Program Main has 3 pages");
}

TEST(CStringLoadDeathTest, FormatMessageOfAMissingIdStops)
{
    CString s;
    // LoadString answers 0 for a missing id, but FormatMessage ends the process, so its callers
    // must pass an id that exists.
    EXPECT_DEATH(s.FormatMessage(65000u, "x"), "LoadString");
}

} // namespace
