// Directory strings: appenders, takers, attribute lists, filters with escaping, hex.
#include "ldapstrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace quillserv;

// The last argument marks the final item: false adds "~{attrib}~" after the value, true leaves it
// off. The time -1 is written as a plain signed number.
TEST(LdapAttrValues, JoinsItemsWithoutTrailingSeparator) {
    std::string values;
    EXPECT_TRUE(AppendAttrValueInt(values, "volumeid", 1, false));
    EXPECT_TRUE(AppendAttrValue(values, "appname", "Sales", false));
    EXPECT_TRUE(AppendAttrValueTime(values, "lockingdatetime", -1, true));
    EXPECT_EQ(values, "volumeid~{value}~1~{attrib}~appname~{value}~Sales~{attrib}~lockingdatetime~{value}~-1");
}

TEST(LdapAttrValues, RefusesTextHoldingASeparator) {
    for (const char* bad : {"a~{attrib}~b", "x~{value}~", "~{mv}~"}) {
        // Rebuilt for each bad value, already ending in a separator, so that even a partly
        // appended name would show in the comparison.
        std::string values = "volumeid~{value}~1~{attrib}~";
        EXPECT_FALSE(AppendAttrValue(values, "appdescr", bad, true)) << bad;
        EXPECT_EQ(values, "volumeid~{value}~1~{attrib}~") << "nothing appended for " << bad;
    }
    std::string values;
    // Only complete separators are refused. An unknown word between the tildes, or "{value}"
    // without them, is ordinary text.
    EXPECT_TRUE(AppendAttrValue(values, "appdescr", "~{other}~ and {value}", true));
}

// Each take cuts the value and its separator off the front of the view, so the calls must follow
// the order of the fields.
TEST(LdapResult, TakesValuesInOrder) {
    // integer, text, then an empty last value: the third take fails.
    std::string_view rest = "42~{value}~Sales~{value}~";
    std::int32_t n = -1;
    std::string text = "old";
    EXPECT_TRUE(GetNextIntValue(rest, &n));
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(GetNextStringValue(rest, &text));
    EXPECT_EQ(text, "Sales");
    // After "42" and "Sales" the view is empty, and an empty view counts as no value left.
    EXPECT_FALSE(GetNextStringValue(rest, &text));
    EXPECT_EQ(text, "Sales") << "a failed take leaves the output untouched";
}

TEST(LdapResult, EmptyValueBetweenSeparatorsAndValueWithoutSeparator) {
    // Reads as "1", "", "" and "last". An empty value in front of a separator can be taken, unlike
    // one at the end of the view.
    std::string_view rest = "1~{value}~~{value}~~{value}~last";
    std::int32_t n = 0;
    std::string text = "x";
    EXPECT_TRUE(GetNextIntValue(rest, &n));
    EXPECT_TRUE(GetNextStringValue(rest, &text));
    EXPECT_EQ(text, "");
    // Set to something other than 0 to prove that taking an empty value as a number really stores
    // 0.
    n = 7;
    EXPECT_TRUE(GetNextIntValue(rest, &n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(GetNextStringValue(rest, &text));
    EXPECT_EQ(text, "last");
    EXPECT_TRUE(rest.empty());
}

// Reading stops at the first character that is not a digit, so "12abc" gives 12 and "abc" gives 0.
// 99999999999 is beyond the 32-bit maximum of 2147483647 and gives 0, not a clamped or wrapped
// number.
TEST(LdapResult, NumbersAreTheDecimalPrefix) {
    struct Case {
        const char* value;
        std::int32_t expected;
    } cases[] = {{"123", 123}, {"-17", -17}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"99999999999", 0}};
    for (const Case& c : cases) {
        std::string_view rest = c.value;
        // Differs from every expected number, so a take that stores nothing is noticed.
        std::int32_t n = 5;
        if (*c.value) {
            EXPECT_TRUE(GetNextIntValue(rest, &n)) << c.value;
            EXPECT_EQ(n, c.expected) << c.value;
        } else {
            // The empty text leaves nothing to take, so the call fails and the 0 in its table row
            // is not compared.
            EXPECT_FALSE(GetNextIntValue(rest, &n));
        }
    }
    std::string_view rest = "-1~{value}~2";
    long l = 0;
    EXPECT_TRUE(GetNextLongValue(rest, &l));
    EXPECT_EQ(l, -1);
    EXPECT_FALSE(GetNextIntValue(rest, nullptr)) << "no output, no take";
    // The refused call left the view alone, so the value can still be taken.
    EXPECT_EQ(rest, "2");
}

// The multi-value takers split at "~{mv}~" instead of "~{value}~". Three takes use up the view and
// the fourth fails.
TEST(LdapResult, MultiValues) {
    std::string_view rest = "1~{mv}~22~{mv}~333";
    std::int32_t n = 0;
    std::int32_t got[3] = {};
    for (std::int32_t& g : got) {
        EXPECT_TRUE(GetNextIntMultiValue(rest, &n));
        g = n;
    }
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 22);
    EXPECT_EQ(got[2], 333);
    EXPECT_FALSE(GetNextIntMultiValue(rest, &n));

    std::string_view texts = "vol_F1~{mv}~vol_F2";
    std::string s;
    EXPECT_TRUE(GetNextStringMultiValue(texts, &s));
    EXPECT_EQ(s, "vol_F1");
}

TEST(LdapResult, CharsTakerAlwaysEndsTheTextInsideTheBuffer) {
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {{"abc", "abc"}, {"abcde", "abcd"}, {"abcdefgh", "abcd"}, {"", ""}};
    for (const Case& c : cases) {
        // One byte larger than the size passed below; the sixth byte is a guard that must keep its
        // 'Z'.
        char buffer[6];
        std::memset(buffer, 'Z', sizeof buffer);
        std::string_view rest = c.value;
        // An empty view would make the take fail, so the empty value is given as one that stands
        // before a separator.
        if (!*c.value) rest = "~{value}~tail";
        ASSERT_TRUE(GetNextCharsValue(rest, buffer, 5)) << c.value;
        EXPECT_STREQ(buffer, c.expected);
        // The rest of the given size is filled with zeros, not just ended once: "abc" in 5 bytes
        // leaves positions 3 and 4 zero.
        for (std::size_t i = std::strlen(c.expected); i < 5; ++i) EXPECT_EQ(buffer[i], '\0') << c.value;
        EXPECT_EQ(buffer[5], 'Z') << "nothing written past the given size";
    }
    std::string_view rest = "x";
    EXPECT_FALSE(GetNextCharsValue(rest, nullptr, 5));
    char one[1] = {'Q'};
    std::string_view mv = "a~{mv}~b";
    // A size of 1 has room for the terminator alone. The take still succeeds, with "a" cut down to
    // an empty text.
    EXPECT_TRUE(GetNextCharsMultiValue(mv, one, 1));
    EXPECT_EQ(one[0], '\0');
}

TEST(LdapAttrList, JoinsNamesAndStopsAtTheFirstThatDoesNotFit) {
    CAttrList list;
    EXPECT_STREQ(list.Text(), "");
    list.Add({"appprofid", "customerid", "appname"});
    EXPECT_STREQ(list.Text(), "appprofid,customerid,appname");
    list.Add({"modnum"});
    EXPECT_STREQ(list.Text(), "modnum") << "Add replaces the list";

    std::string a(500, 'a'), b(500, 'b'), c(100, 'c');
    // The text holds at most 1023 characters. Two names with their commas take 500 + 1 + 500 + 1 =
    // 1002, so 100 more do not fit; the third name is left out whole, but the comma before it
    // stays.
    list.Add({a.c_str(), b.c_str(), c.c_str()});
    EXPECT_EQ(std::string(list.Text()), a + "," + b + ",");
    // The exact limit: 1023 characters fit without being cut.
    std::string exact(1023, 'x');
    list.Add({exact.c_str()});
    EXPECT_EQ(std::strlen(list.Text()), 1023u);
}

// LDAP filters have no strict comparison, so "less" is written as not "greater or equal", and
// "greater" as not "less or equal".
TEST(LdapFilter, ConditionsByOperator) {
    struct Case {
        int op;
        const char* expected;
    } cases[] = {
        {kOpEqual, "(&(objectclass=APPIMP)(impedappid=1234))"},
        {kOpGreaterOrEqual, "(&(objectclass=APPIMP)(impedappid>=1234))"},
        {kOpLessOrEqual, "(&(objectclass=APPIMP)(impedappid<=1234))"},
        {kOpLess, "(&(objectclass=APPIMP)(!(impedappid>=1234)))"},
        {kOpGreater, "(&(objectclass=APPIMP)(!(impedappid<=1234)))"},
    };
    for (const Case& c : cases) {
        CLDAPFilter f("APPIMP");
        f.AddIntCondition("impedappid", 1234, c.op);
        EXPECT_EQ(f.Text(), c.expected);
        EXPECT_TRUE(f.IsValid());
    }
    CLDAPFilter f("APPIMP");
    f.AddIntCondition("impedappid", 1, 6);
    EXPECT_FALSE(f.IsValid()) << "an unknown operator must not silently drop the condition";
}

// Characters with a meaning in a filter become a backslash and two hex digits, so ")(" turns into
// "\29\28" and cannot close the condition. The "=" inside a value stays as it is.
TEST(LdapFilter, TextValuesAreEscaped) {
    struct Case {
        std::string_view value;
        const char* expected;
    } cases[] = {
        {"Sales", "(&(objectclass=APPPROFILE)(appname=Sales))"},
        {"a)(appname=*", "(&(objectclass=APPPROFILE)(appname=a\\29\\28appname=\\2a))"},
        {"back\\slash", "(&(objectclass=APPPROFILE)(appname=back\\5cslash))"},
        {std::string_view("n\0l", 3), "(&(objectclass=APPPROFILE)(appname=n\\00l))"},
    };
    for (const Case& c : cases) {
        CLDAPFilter f("APPPROFILE");
        f.AddStringCondition("appname", c.value, kOpEqual);
        EXPECT_EQ(f.Text(), c.expected);
        EXPECT_TRUE(f.IsValid());
    }
    CLDAPFilter f("APPPROFILE");
    // A separator in the value is refused, not escaped, and makes the whole filter invalid.
    f.AddStringCondition("appname", "x~{value}~y", kOpEqual);
    EXPECT_FALSE(f.IsValid());
}

// Group(1) joins with "|", while Group(2) and Group(0) both give "&". Each insertion goes in front
// of the last closing parenthesis, so conditions and groups keep the order in which they were
// added.
TEST(LdapFilter, NestedGroupsAndObjectClass) {
    CLDAPFilter a = CLDAPFilter::Group(2);
    a.AddIntCondition("appprofid", 1000, kOpEqual);
    a.AddIntCondition("customerid", 1, kOpEqual);
    CLDAPFilter b = CLDAPFilter::Group(0);
    b.AddIntCondition("appprofid", 1001, kOpEqual);
    CLDAPFilter any = CLDAPFilter::Group(1);
    EXPECT_EQ(any.Text(), "(|)");
    any.InsertBeforeLast(a);
    any.InsertBeforeLast(b);
    CLDAPFilter f("APPPROFILE");
    f.InsertBeforeLast(any);
    EXPECT_EQ(f.Text(), "(&(objectclass=APPPROFILE)(|(&(appprofid=1000)(customerid=1))(&(appprofid=1001))))");
    EXPECT_TRUE(f.IsValid());

    CLDAPFilter bad = CLDAPFilter::Group(1);
    bad.AddStringCondition("appname", "~{mv}~", kOpEqual);
    // Inserting an invalid group makes the receiving filter invalid too, so the error is not lost
    // in nesting.
    f.InsertBeforeLast(bad);
    EXPECT_FALSE(f.IsValid());

    // Setting the class starts the filter over: the earlier groups are gone and the invalid mark
    // is cleared.
    f.SetObjectClass("APPIMP");
    EXPECT_EQ(f.Text(), "(&(objectclass=APPIMP))");
    EXPECT_TRUE(f.IsValid());
    f.SetObjectClass(nullptr);
    EXPECT_EQ(f.Text(), "");
    // With a null class the text is empty, so there is no closing parenthesis to insert before and
    // the filter becomes invalid.
    f.AddIntCondition("x", 1, kOpEqual);
    EXPECT_FALSE(f.IsValid());
}

TEST(LdapHex, EncodeAndDecode) {
    const std::uint8_t bytes[] = {0x01, 0x7F};
    char text[5] = {'Z', 'Z', 'Z', 'Z', 'Z'};
    // The count is in bytes here, so 2 bytes write four digits and a terminator and fill all 5
    // characters. HexDecode below counts digits instead: 4 digits give 2 bytes.
    HexEncode(bytes, text, 2);
    EXPECT_STREQ(text, "017F");

    std::uint8_t out[3] = {0, 0, 0xEE};
    EXPECT_EQ(HexDecode("017f", out, 4), 1);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x7F);
    EXPECT_EQ(out[2], 0xEE) << "no terminator written past the bytes";

    std::uint8_t part[2] = {0, 0};
    // "AB" is decoded and stored before "0G" fails, so after a result of 0 the output may be
    // partly written.
    EXPECT_EQ(HexDecode("AB0G", part, 4), 0);
    EXPECT_EQ(part[0], 0xAB) << "bytes before the failure stay";
    // Four digits are asked for but the text ends after two, and the decoder stops there with a
    // failure.
    EXPECT_EQ(HexDecode("AB", part, 4), 0) << "the end of a shorter text fails";
}
