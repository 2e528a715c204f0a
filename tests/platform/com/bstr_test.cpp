#include <gtest/gtest.h>

#include "com/bstr.h"

using quill::com::Bstr;
using quill::com::Narrow;
using quill::com::Widen;

TEST(Bstr, KeepsLengthAndTerminator)
{
    const char16_t text[] = u"ab\0cd";
    BSTR s = SysAllocStringLen(text, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(SysStringByteLen(s), 10u);
    EXPECT_EQ(s[5], u'\0');
    EXPECT_EQ(std::u16string_view(s, 5), std::u16string_view(text, 5));
    SysFreeString(s);
}

TEST(Bstr, NullIsEmpty)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    Bstr empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.utf8(), "");
}

TEST(Bstr, ReallocReplacesAndFreesOld)
{
    BSTR s = SysAllocString(u"old");
    ASSERT_TRUE(SysReAllocString(&s, u"newer text"));
    EXPECT_EQ(std::u16string_view(s), u"newer text");
    SysFreeString(s);
}

TEST(Bstr, OwnerCopiesAndMoves)
{
    Bstr a("Sales");
    Bstr b = a;
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(b.utf8(), "Sales");
    Bstr c = std::move(a);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(c.view(), u"Sales");
    BSTR raw = c.detach();
    EXPECT_EQ(c.get(), nullptr);
    SysFreeString(raw);
}

TEST(Conversion, RoundTripsAndTolerates)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    } cases[] = {
        {"plain", u"plain"},
        {"M\xC3\xBCller", u"M\u00FCller"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x93\x9E", u"\U0001F4DE"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Widen(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Narrow(c.wide), c.utf8) << c.utf8;
    }
    // A stray Latin-1 byte keeps its meaning instead of being dropped.
    EXPECT_EQ(Widen("caf\xE9"), u"caf\u00E9");
    // A lone surrogate narrows to the replacement character, never to invalid UTF-8.
    EXPECT_EQ(Narrow(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Conversion, OverlongFormsAreNotCharacters)
{
    // "/", "." and NUL spelt in more bytes than they need would slip past a check on the
    // bytes and turn up in a path once widened.
    struct Case {
        std::string utf8;
        char16_t hidden;
    } cases[] = {
        {"a\xC0\xAF" "b", u'/'},
        {"\xC0\xAE\xC0\xAE", u'.'},
        {"\xE0\x80\xAF", u'/'},
        {"\xF0\x80\x80\xAF", u'/'},
        {"\xC0\x80", u'\0'},
    };
    for (const auto& c : cases) {
        std::u16string wide = Widen(c.utf8);
        EXPECT_EQ(wide.find(c.hidden), std::u16string::npos) << Narrow(wide);
        EXPECT_FALSE(wide.empty());
    }
}
