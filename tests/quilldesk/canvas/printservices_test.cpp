// The print services: the page-grid size from the chosen paper and the pane font, and the
// printer DC the panes draw on.
#include "canvas/printservices.h"

#include "vzcommon/uirsrc.h"

#include <print_state.h>

#include <gtest/gtest.h>

namespace {

class PrintServicesTest : public ::testing::Test {
protected:
    void TearDown() override { PrintCleanup(); }
    static void SetPaper(int w, int h, int dpi) {
        PrintState::Settings s;
        s.width = w, s.height = h, s.dpi = dpi;
        PrintState::set_settings(s);
    }
};

TEST_F(PrintServicesTest, PageSizeInPaneUnitsFollowsThePaper) {
    FontObject paneFont("powerblock_label", "Helv", -13, 400);
    HDC screen = GetDC(nullptr);
    const int s = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    SetPaper(1275, 1650, 150);
    std::int32_t w = -1, h = -1;
    EXPECT_EQ(GetPrintPageSize(&paneFont, w, h, 1), 0);
    HDC printer = PrinterDC();
    ASSERT_NE(printer, nullptr);
    FontObject printFont("", "Helv", -(paneFont.GetHeight() * 150 / s), 400, 0, printer);
    const int c = printFont.GetHeight(), a = printFont.GetAverageWidth();
    EXPECT_EQ(w, ((1275 - 150) * 16 + a) / (2 * a));
    EXPECT_EQ(h, ((1650 - 150 - c) * 16 + c) / (2 * c));

    // Landscape paper after a printer change: wider, lower.
    SetPaper(1650, 1275, 150);
    std::int32_t w2 = 0, h2 = 0;
    GetPrintPageSize(&paneFont, w2, h2, 1);
    EXPECT_GT(w2, w);
    EXPECT_LT(h2, h);

    // One-inch paper leaves no room: no page grid.
    SetPaper(150, 150, 150);
    GetPrintPageSize(&paneFont, w2, h2, 1);
    EXPECT_EQ(w2, 0);
    EXPECT_EQ(h2, 0);
    // No printer: 0 x 0.
    SetPaper(150, 0, 150);
    GetPrintPageSize(&paneFont, w2, h2, 1);
    EXPECT_EQ(w2, 0);
    EXPECT_EQ(h2, 0);
    EXPECT_EQ(PrinterDC(), nullptr);
}

}  // namespace
