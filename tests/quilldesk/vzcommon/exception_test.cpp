/*
 * Checks the text an exception builds from its number, file and line, what a copy carries over,
 * which constructor arguments stop the process, and what an argument list gives for an id without
 * a table entry.
 */
#include "vzcommon/vzarglist.h"
#include "vzcommon/vzexception.h"

#include <gtest/gtest.h>

namespace {

TEST(VZException, ErrorMessageWithoutDescriptionNamesTheThrowSite)
{
    try {
        VZTHROW_MEM(0);
    } catch (const VZException& x) {
        CString text;
        x.GetErrorMessage(text);
        // The line number comes from the exception itself, so edits above the throw do not break
        // the expected text.
        CString expected;
        expected.Format("Error# 0\n\n\nDEBUG info:\n\n   File: \"%s\"\n   Line: %d", __FILE__, x.GetLine());
        EXPECT_STREQ(text, expected);
        EXPECT_GT(x.GetLine(), 0);
        return;
    }
    FAIL() << "VZXMem was not caught as a VZException";
}

TEST(VZException, CopiesKeepTheSiteButNotTheShownFlag)
{
    VZXMem original(1508, "soft.cpp", 42);
    VZXMem copy(original);
    EXPECT_EQ(copy.GetDescription(), 1508);
    EXPECT_STREQ(copy.GetFileName(), "soft.cpp");
    EXPECT_EQ(copy.GetLine(), 42);
    EXPECT_FALSE(copy.WasShown());
}

TEST(VZExceptionDeathTest, RefusesAThrowWithoutSite)
{
    EXPECT_DEATH(VZException(1553, CString(), 10), "fileName.IsEmpty");
    EXPECT_DEATH(VZException(1553, "x.cpp", 0), "nLine!=0");
}

TEST(VZArgList, MissingEntryGivesAnEmptyText)
{
    VZArgList args(65000, "a", CString("b"));
    EXPECT_EQ(args.GetId(), 65000);
    EXPECT_STREQ(args.GetText(), "");
}

} // namespace
