// Block printing: parameter lines with ids named from the report's lists, drawn on a DC
// with y advanced past them.
#include "engine_fixture.h"

#include <quillio.h>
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

// A long block list printed through a print job: the engine starts sheets itself, puts
// the report's footer on every sheet it ends, and never draws a line into the bottom
// margin.
TEST_F(PrintTest, LongBlockListsBreakIntoSheets) {
    PrintState::Settings settings;
    settings.width = 400, settings.height = 500, settings.dpi = 50;
    PrintState::set_settings(settings);
    struct Sheet { bool inkInBottomMargin = false, inkInFooter = false; };
    std::vector<Sheet> sheets;
    int lineHeight = 0;
    PrintState::set_sheet_sink([&](int, const unsigned char* px, int w, int h, int bpl) {
        auto inked = [&](int x, int y) { return px[y * bpl + 4 * x] != 0xFF; };
        Sheet sheet;
        // Between the lowest allowed bottom and the footer line, inside the frame's sides.
        for (int y = h - 4 * lineHeight + 1; y < h - 3 * lineHeight; ++y)
            for (int x = 2 * lineHeight + 1; x < w - 2 * lineHeight - 1; ++x)
                sheet.inkInBottomMargin |= inked(x, y);
        for (int y = h - 3 * lineHeight; y < h - 2 * lineHeight - 1; ++y)
            for (int x = 2 * lineHeight + 1; x < w - 2 * lineHeight - 1; ++x)
                sheet.inkInFooter |= inked(x, y);
        sheets.push_back(sheet);
    });

    size_t total = 0;
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back("Hello" + std::to_string(i));
        block(393, names.back().c_str());
        total += lines(names.back().c_str()).size();
    }
    {
        PrintState ps(nullptr);
        HDC dc = ps.make_printer_dc(0);
        ASSERT_NE(dc, nullptr);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        lineHeight = int(tm.tmHeight + tm.tmExternalLeading);
        ASSERT_GT(lineHeight, 0);
        ASSERT_NE(ps.begin_job("Printing Blocks"), 0);
        ASSERT_NE(ps.new_page(), 0);
        qpfReportState report{};
        report.pageNumber = 1;
        int y = 4 * lineHeight;
        for (auto& n : names) {
            ASSERT_EQ(qpfPrintAppPB(n.c_str(), dc, &ps, y, &report), qpfOK);
            EXPECT_LE(y, 500 - 4 * lineHeight);
            EXPECT_GE(y, 4 * lineHeight);
        }
        ps.end_page();
        ps.end_job();

        int perSheet = (500 - 8 * lineHeight) / lineHeight;
        size_t expected = (total + size_t(perSheet) - 1) / size_t(perSheet);
        ASSERT_GT(expected, 2u);
        EXPECT_EQ(sheets.size(), expected);
        EXPECT_EQ(report.pageNumber, int(expected));  // one footer per sheet the engine ended
        // The last sheet holds the rest of the lines.
        EXPECT_EQ(y, 4 * lineHeight + int(total - (expected - 1) * size_t(perSheet)) * lineHeight);
    }
    for (size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_FALSE(sheets[i].inkInBottomMargin) << "sheet " << i + 1;
        // The engine's footer on the sheets it ended; the last one is the report's to end.
        EXPECT_EQ(sheets[i].inkInFooter, i + 1 < sheets.size()) << "sheet " << i + 1;
    }

    // A job whose next sheet cannot start: the rest is dropped and the engine says so.
    PrintState ps(nullptr);
    HDC dc = ps.make_printer_dc(0);
    int y = 500;
    EXPECT_EQ(qpfPrintAppPB(names[0].c_str(), dc, &ps, y, nullptr), qpfErrIO);
    PrintState::set_sheet_sink(nullptr);
    ps.cleanup(0);
}
