/*
 * Checks that ReportError leaves a code, a "#" and the text for GetErrorInfo, to be read once and
 * only on the reporting thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "objbase.h"

using quill::com::Bstr;
using quill::com::ComPtr;

namespace {

std::string TakeDescription()
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK) return "<none>";
    Bstr d;
    info->GetDescription(d.put());
    return d.utf8();
}

}  // namespace

TEST(ErrorInfo, ReportedOnceAsCodeAndText)
{
    EXPECT_EQ(quill::com::ReportError(E_FAIL, 54732, "Login failed # twice", "LDAPBean"), E_FAIL);
    // Callers split at the first "#": the text itself may hold more.
    EXPECT_EQ(TakeDescription(), "54732#Login failed # twice");
    // Reading takes the error object away, so a second read finds nothing.
    EXPECT_EQ(TakeDescription(), "<none>");
}

TEST(ErrorInfo, BelongsToOneThread)
{
    quill::com::ReportError(E_FAIL, 1, "main");
    std::string other;
    std::thread([&] { other = TakeDescription(); }).join();
    EXPECT_EQ(other, "<none>");
    // The other thread's read came up empty and must not have used up this thread's error.
    EXPECT_EQ(TakeDescription(), "1#main");
}

TEST(ErrorInfo, SetNullClears)
{
    quill::com::ReportError(E_FAIL, 2, "x");
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(TakeDescription(), "<none>");
}
