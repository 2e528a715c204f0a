// Block printing: parameter lines with ids named from the report's lists, drawn on a DC
// with y advanced past them.
#include "engine_fixture.h"

#include <windows.h>

#include <string>
#include <vector>

using PrintTest = EngineTest;

namespace {
std::vector<std::string> lines(const char* symbol) {
    std::vector<std::string> out;
    for (const char* const* l = qpfGetPBPrintLines(symbol); l && *l; ++l) out.push_back(*l);
    return out;
}
bool has(const std::vector<std::string>& v, const std::string& s) {
    for (auto& x : v)
        if (x == s) return true;
    return false;
}
}  // namespace

TEST_F(PrintTest, ParametersAreNamedFromTheLists) {
    auto* dial = block(405, "Dial");
    auto* end = block(396, "End");
    setInt16(dial, 405, "Prompt", 12);
    auto off = qpfSDOGetSymbolOffset(405, "ResPermList");
    *static_cast<int*>(qpfSDOGetSymbolPtr(405, "ResPermList", dial, off)) = 7;
    qpfCreateGoto(dial, end, qpfSDOGetOutputDataName(405, 2, dial) ? 2 : 0);

    char welcome[] = "Welcome", local[] = "Local calls";
    ComboStruct voice[] = {{12, welcome}, {qpfComboEnd, nullptr}};
    ComboStruct lists[] = {{7, local}, {qpfComboEnd, nullptr}};
    qpfSetupComboString(2, nullptr, nullptr, lists, voice, nullptr);
    auto text = lines("Dial");
    EXPECT_TRUE(has(text, "Dialling prompt: Welcome (12)"));
    EXPECT_TRUE(has(text, "Restriction/permission list: Local calls"));
    EXPECT_TRUE(has(text, "Output Invalid: End"));
    EXPECT_TRUE(has(text, "Output Restricted: (not connected)"));
    EXPECT_FALSE(has(text, "Output Busy: (not connected)"));  // blind transfer: no Busy exit

    qpfSetupComboString(2, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(has(lines("Dial"), "Dialling prompt: item 12"));
    EXPECT_EQ(qpfGetPBPrintLines("Nobody"), nullptr);
}

TEST_F(PrintTest, PrintingAdvancesYByOneLinePerField) {
    block(393, "Hello");
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ASSERT_NE(dc, nullptr);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int y = 100;
    qpfReportState report{};
    report.pageNumber = 1;
    ASSERT_EQ(qpfPrintAppPB("Hello", dc, nullptr, y, &report), qpfOK);
    EXPECT_EQ(y, 100 + int(lines("Hello").size()) * int(tm.tmHeight + tm.tmExternalLeading));
    EXPECT_EQ(qpfPrintAppPB("Nobody", dc, nullptr, y, &report), qpfErrNotFound);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}
