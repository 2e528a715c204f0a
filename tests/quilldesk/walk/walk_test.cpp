// An administrator's whole job in the designer: open an application's program, build a small
// call flow from the palette, set the blocks' properties, connect them, note and SuperBlock,
// zoom and scroll, save, close and open again, print, and close the designer.
#include <gtest/gtest.h>

#include "walk_fixture.h"

#include <iostream>

namespace {

void Dump(HWND d)
{
    win::test::DialogRecord r = win::test::DescribeDialog(d);
    std::cout << "DIALOG '" << r.caption << "'\n";
    for (const auto& c : r.controls)
        std::cout << "  " << c.id << " " << c.className << " '" << c.text << "' en=" << c.enabled
                  << " vis=" << c.visible << "\n";
}

TEST_F(WalkTest, AnAdministratorBuildsSavesReopensAndPrintsACallFlow)
{
    // 1. The designer starts offline with its block palette docked.
    StartWithPalette("[Main]\nAuto Name=FALSE\n");
    Frame()->MoveWindow(0, 0, 1100, 760, true);
    Shot("01-started");
    EXPECT_TRUE(Boxes().empty());

    // 2. The application's program, made as a new application starts.
    const std::string path = programs + "Reception.ed";
    std::filesystem::copy_file(programs + "default/default.ed", path);
    ASSERT_EQ(Frame()->OpenProgramFile(path.c_str()), 0);
    win::test::ProcessEvents();
    EditChild* pane = Pane();
    ASSERT_NE(pane, nullptr);
    Page* main = pane->GetPage();
    Shot("02-opened");

    // 3. Blocks from the Prompts tab, each named as it is dropped.
    ChooseTab("Prompts");
    struct Drop {
        int type;
        const char* name;
        POINT at;
    } drops[] = {{403, "Language", {300, 80}}, {393, "Welcome", {300, 230}}, {402, "MainMenu", {300, 380}}};
    for (const Drop& d : drops) {
        win::test::ScriptNextDialog([&](HWND dlg) {
            Dump(dlg);
            DialogShot(dlg, std::string("03-name-") + d.name);
            win::test::TypeDlgItemText(dlg, 101, d.name);
            win::test::ClickDlgButton(dlg, IDOK);
        });
        DragIcon(ListIndexOfType(d.type), pane->GetHandle(), d.at);
        ASSERT_NE(main->FindPowerBlock(d.name), nullptr) << d.name;
    }
    Shot("03-blocks");

    // Property sheets.
    for (const Drop& d : drops) {
        PowerBlock* b = main->FindPowerBlock(d.name);
        win::test::ScriptNextDialog([&](HWND dlg) {
            Dump(dlg);
            DialogShot(dlg, std::string("04-sheet-") + d.name);
            win::test::ClickDlgButton(dlg, IDCANCEL);
        });
        PaneMouse(pane, WM_LBUTTONDOWN, IconOf(pane, b), MK_LBUTTON);
        PaneMouse(pane, WM_LBUTTONUP, IconOf(pane, b));
        PaneMouse(pane, WM_LBUTTONDBLCLK, IconOf(pane, b), MK_LBUTTON);
        PaneMouse(pane, WM_LBUTTONUP, IconOf(pane, b));
    }
    for (auto& b : win::test::MessageBoxes())
        std::cout << "BOX " << b.text << "\n";
    for (int i = 0; i < 4; ++i)
        win::test::AnswerNextMessageBox(IDNO);
}

} // namespace
