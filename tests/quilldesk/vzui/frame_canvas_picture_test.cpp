// The frame with the canvas's panes: a program with a SuperBlock page opened by path, both
// page windows tiled, saved as a picture and checked by pixels.
#include "frame_fixture.h"

#include "canvas/canvaspanes.h"
#include "vzui/divider.h"

#include <filesystem>

namespace {

TEST_F(FrameTest, ProgramWithASuperBlockPageOpenedByPathShowsBothPages)
{
    InstallCanvasPanes();
    Start();
    Frame()->MoveWindow(0, 0, 900, 640, true);
    std::string path = MakeProgramFile("twopages.ed");
    EXPECT_EQ(Frame()->SendMessage(OpenProgramFileMessage, 0, reinterpret_cast<LPARAM>(path.c_str())), 0);
    win::test::ProcessEvents();
    ShowBlockRecord record{};
    std::snprintf(record.name, sizeof record.name, "Sub$Begin");
    record.action = 1;
    Frame()->SendMessage(ShowBlockMessage, 0, reinterpret_cast<LPARAM>(&record));
    win::test::ProcessEvents();
    ASSERT_EQ(Frame()->GetPageWindows().size(), 2u);
    for (UIMDIChild* w : Frame()->GetPageWindows()) {
        w->ShowWindow(SW_SHOWNORMAL);
        EXPECT_NE(w->FindPane(PanePage), nullptr);
    }
    Frame()->SendMessage(ArrangeChildrenMessage, 0);
    win::test::ProcessEvents();

    std::string shots = std::string(std::getenv("QUILL_BINARY_DIR")) + "/screenshots";
    std::filesystem::create_directories(shots);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), shots + "/frame-superblock-pages.png"));

    // Each page pane shows its Begin block: more than one colour inside the pane.
    for (UIMDIChild* w : Frame()->GetPageWindows()) {
        auto* pane = dynamic_cast<TWindow*>(w->FindPane(PanePage));
        ASSERT_NE(pane, nullptr);
        TRect r = pane->GetClientRect();
        COLORREF background = win::test::WindowPixel(pane->GetHandle(), 2, 2);
        int other = 0;
        for (int y = 0; y < r.Height(); y += 3)
            for (int x = 0; x < r.Width(); x += 3)
                other += win::test::WindowPixel(pane->GetHandle(), x, y) != background;
        EXPECT_GT(other, 20) << static_cast<EditMDI*>(w)->GetPage()->name;
    }
    SetPaneFactory(nullptr);
}

// The palette group's divider is a one-pixel line: a bordered child whose border is all of it,
// although its layout entry asks for no border.
TEST_F(FrameTest, TheDividerIsAOnePixelBorderedLine)
{
    InstallCanvasPanes();
    Start();
    const LayoutGroup* group = LayoutGroupFor(PaneLayoutTable, LayoutPaletteWindow);
    auto* palette = new UIMDIChild(*Frame()->GetClientWindow(), *group, "Palette panes");
    ASSERT_TRUE(palette->Create());
    palette->ShowWindow(SW_SHOWNORMAL);
    win::test::ProcessEvents();
    auto* divider = dynamic_cast<Divider*>(palette->FindPane(PaneDivider));
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->LayoutKind(), PaneDivider);
    EXPECT_EQ(divider->GetLayoutEntry().flags & LayoutBorder, 0);
    EXPECT_NE(::GetWindowLong(divider->GetHandle(), GWL_STYLE) & WS_BORDER, 0);
    TRect window = divider->GetWindowRect(), client = divider->GetClientRect();
    TRect parent = palette->GetClientRect();
    EXPECT_EQ(window.Height(), 1);
    EXPECT_EQ(window.Width(), parent.Width() - 12);
    EXPECT_EQ(client.Height(), 0);
    EXPECT_EQ(win::test::WindowPixel(divider->GetHandle(), window.Width() / 2, 0), GetSysColor(COLOR_WINDOWFRAME));
    palette->CloseWindow();
    SetPaneFactory(nullptr);
}

} // namespace
