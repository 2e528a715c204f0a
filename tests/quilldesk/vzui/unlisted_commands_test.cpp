// The commands that no menu item, key or button issues, sent to the real frame over a
// program page as a command message would reach it: the option toggles, the status line,
// the two named fonts, rerouting every line, the selection check of Configure Block and
// the two comment dialogs.
#include <gtest/gtest.h>

#include "page_command_fixture.h"

#include "canvas/displayobjects.h"
#include "vzcommon/uirsrc.h"
#include "vzui/commandids.h"
#include "vzui/statusline.h"
#include "vzui/uisettings.h"

#include <quillcore.h>
#include <win/commdlg.h>
#include <win/dialog_testing.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

class UnlistedCommands : public PageCommandTest {
protected:
    // Closes the designer as the user does; the settings file then holds what the run wrote.
    void CloseDesigner()
    {
        win::test::AnswerNextMessageBox(IDNO);
        Frame()->SendMessage(WM_CLOSE);
        win::test::ProcessEvents();
        app.reset();
        MSG quit;
        while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        pane = nullptr;
        page = nullptr;
    }
    // Whether the settings file holds the line.
    bool Has(const std::string& line) const
    {
        const std::string text = dir.ReadSettings();
        return text.find(line + "\n") != std::string::npos || text.find(line + "\r\n") != std::string::npos;
    }
    using Geometry = std::vector<std::tuple<int, int, int, int>>;
    static Geometry LineOf(const Goto* g)
    {
        Geometry out;
        for (const Segment* s : g->segments)
            out.emplace_back(s->fromX, s->fromY, s->toX, s->toY);
        return out;
    }
};

int g_backTypeToggles = 0;
void CountBackTypesToggle()
{
    ++g_backTypeToggles;
    qpfToggleBackTypes();
}

TEST_F(UnlistedCommands, TheOptionTogglesFlipTheirOptionAndTheSettingsFileKeepsIt)
{
    struct Case {
        UINT id;
        unsigned bit;
        const char* key;
    } cases[] = {
        {CM_SMARTROUTING, settings::OptSmartRouting, "Smart Routing"},
        {CM_LABELSTUBGOTOS, settings::OptLabelStubGotos, "Label Stub Gotos"},
        {CM_SNAPTOGRID, settings::OptSnapToGrid, "Snap to Grid"},
        {CM_OLDVARIABLETYPES, settings::OptOldVariableTypes, "Old Variable Types"},
    };
    auto saved = UIApp::BackTypesToggle;
    UIApp::BackTypesToggle = &CountBackTypesToggle;
    g_backTypeToggles = 0;
    std::vector<bool> before;
    for (const Case& c : cases) {
        // No menu item issues them, so none carries their check mark.
        EXPECT_EQ(GetMenuState(Frame()->GetMenu(), c.id, MF_BYCOMMAND), 0xFFFFFFFFu) << c.key;
        const bool was = app->IsOptionSet(c.bit);
        Command(c.id);
        EXPECT_EQ(app->IsOptionSet(c.bit), !was) << c.key;
        Command(c.id);
        EXPECT_EQ(app->IsOptionSet(c.bit), was) << c.key;
        Command(c.id);
        before.push_back(was);
    }
    // The engine's obsolete types follow the option, toggled with it each time.
    EXPECT_EQ(g_backTypeToggles, 3);
    UIApp::BackTypesToggle = saved;
    qpfToggleBackTypes();  // back as the run started
    CloseDesigner();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Has(std::string(cases[i].key) + "=" + (before[i] ? "FALSE" : "TRUE"))) << dir.ReadSettings();
}

TEST_F(UnlistedCommands, StatusLineHidesAndShowsTheLineAndTheWindowsTakeItsRoom)
{
    StatusLineChild* line = Frame()->GetStatusLine();
    ASSERT_TRUE(line->IsVisible());
    RECT shown;
    GetWindowRect(Frame()->GetClientWindow()->GetHandle(), &shown);
    Command(CM_VIEWSTATUSLINE);
    EXPECT_FALSE(line->IsVisible());
    EXPECT_FALSE(IsWindowVisible(line->GetHandle()));
    EXPECT_FALSE(app->IsOptionSet(settings::OptStatusLine));
    RECT hidden;
    GetWindowRect(Frame()->GetClientWindow()->GetHandle(), &hidden);
    EXPECT_GT(hidden.bottom - hidden.top, shown.bottom - shown.top);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("status-line-hidden.png")));
    Command(CM_VIEWSTATUSLINE);
    EXPECT_TRUE(line->IsVisible());
    EXPECT_TRUE(IsWindowVisible(line->GetHandle()));
    RECT again;
    GetWindowRect(Frame()->GetClientWindow()->GetHandle(), &again);
    EXPECT_EQ(again.bottom - again.top, shown.bottom - shown.top);
    Command(CM_VIEWSTATUSLINE);
    CloseDesigner();
    EXPECT_TRUE(Has("Status Line=FALSE")) << dir.ReadSettings();
}

TEST_F(UnlistedCommands, TheBlockFontCommandLaysThePagesOutInTheChosenFont)
{
    const PageMetrics metrics = pane->GetPageMetrics();
    Frame()->SetPageGridSize(700, 900);
    // Cancelled: nothing changes.
    win::test::ScriptNextDialog([](HWND d) { win::test::ClickDlgButton(d, IDCANCEL); });
    Command(CM_POWERBLOCKFONT);
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);
    EXPECT_EQ(FindFont("powerblock_label")->GetRequestedHeight(), -11);
    int w = 0, h = 0;
    Frame()->GetPageGridSize(w, h);
    EXPECT_EQ(w, 700);

    win::test::ScriptNextDialog([](HWND d) {
        win::test::TypeDlgItemText(d, IDC_FONT_FACE, "DejaVu Sans");
        win::test::TypeDlgItemText(d, IDC_FONT_SIZE, "16");
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_POWERBLOCKFONT);
    EXPECT_STREQ(FindFont("powerblock_label")->GetFaceName(), "DejaVu Sans");
    EXPECT_EQ(FindFont("powerblock_label")->GetRequestedHeight(), -21);
    // The page grid is measured again (in the new units, at the repaint), and so is the pane.
    Frame()->GetPageGridSize(w, h);
    EXPECT_NE(w, 700);
    EXPECT_GT(pane->GetPageMetrics().fontHeight, metrics.fontHeight);
    EXPECT_GT(pane->GetPageMetrics().blockWidth, metrics.blockWidth);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("block-font.png")));
    CloseDesigner();
    const std::string ini = dir.ReadSettings();
    const std::size_t edit = ini.find("[Edit]");
    ASSERT_NE(edit, std::string::npos) << ini;
    EXPECT_NE(ini.find("Font Typeface=DejaVu Sans", edit), std::string::npos) << ini;
    EXPECT_NE(ini.find("Font Size=-21", edit), std::string::npos) << ini;
}

TEST_F(UnlistedCommands, ThePaletteFontCommandReplacesThePaletteFont)
{
    win::test::ScriptNextDialog([](HWND d) {
        win::test::TypeDlgItemText(d, IDC_FONT_FACE, "DejaVu Serif");
        win::test::TypeDlgItemText(d, IDC_FONT_SIZE, "12");
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_PALETTEFONT);
    ASSERT_NE(FindFont("icon_label"), nullptr);
    EXPECT_STREQ(FindFont("icon_label")->GetFaceName(), "DejaVu Serif");
    EXPECT_EQ(FindFont("icon_label")->GetRequestedHeight(), -16);
    EXPECT_EQ(FindFont("powerblock_label")->GetRequestedHeight(), -11);
    CloseDesigner();
    const std::string ini = dir.ReadSettings();
    const std::size_t palette = ini.find("[Palette]");
    ASSERT_NE(palette, std::string::npos) << ini;
    EXPECT_NE(ini.find("Font Typeface=DejaVu Serif", palette), std::string::npos) << ini;
}

TEST_F(UnlistedCommands, RerouteAllLinesReturnsEveryLineOfThePageToItsDefaultRoute)
{
    std::vector<Goto*> lines;
    std::vector<Geometry> routed;
    for (PowerBlock* b : page->blocks)
        for (Goto* g : b->gotos) {
            lines.push_back(g);
            routed.push_back(LineOf(g));
        }
    ASSERT_GE(lines.size(), 4u);
    // The lines of three segments and more moved by hand, as a drag of a middle segment does.
    int moved = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i]->segments.size() < 3)
            continue;
        DragInfo drag;
        drag.source = pane;
        drag.grabbed = pane->FindDisplayObject(lines[i]->segments[1], LineSegmentDisplayClass);
        ASSERT_NE(drag.grabbed, nullptr) << i;
        const RECT r = drag.grabbed->rect;
        pane->MoveSegmentTo(drag, (r.left + r.right) / 2 + 40, (r.top + r.bottom) / 2 + 40);
        ASSERT_TRUE(lines[i]->TestFlags(GotoManual)) << i;
        ASSERT_NE(LineOf(lines[i]), routed[i]) << i;
        ++moved;
    }
    ASSERT_GE(moved, 2);
    page->GetProgram()->ClearModified();
    Command(CM_REROUTEALLLINES);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_FALSE(lines[i]->TestFlags(GotoManual)) << i;
        EXPECT_EQ(LineOf(lines[i]), routed[i]) << i;
    }
    // The stub stays a stub.
    EXPECT_TRUE(Named("Goodbye")->gotos.front()->TestFlags(GotoLabelledStub));
    EXPECT_TRUE(page->GetProgram()->IsModified());
}

TEST_F(UnlistedCommands, ConfigureBlockWantsExactlyOneSelectedBlock)
{
    pane->ClearSelection();
    Command(CM_CONFIGUREBLOCK);
    Select({Named("Menu"), Named("Welcome")});
    Command(CM_CONFIGUREBLOCK);
    Select({Named("Welcome")->gotos.front()});
    Command(CM_CONFIGUREBLOCK);
    Select({Named("Menu")});
    Command(CM_CONFIGUREBLOCK);
    EXPECT_EQ(win::test::MessageBoxTexts(),
              (std::vector<std::string>{"Select a PowerBlock before using this command.",
                                        "Only one PowerBlock can be configured at a time.",
                                        "Select a PowerBlock before using this command."}));
    EXPECT_TRUE(win::test::DialogsShown().empty());
    EXPECT_EQ(pane->FirstSelected(), Named("Menu"));

    // Without a page window: the status line says so and the beep sounds.
    Frame()->GetPageWindows().front()->CloseWindow();
    win::test::ProcessEvents();
    win::test::ClearMessageBoxes();
    Command(CM_CONFIGUREBLOCK);
    EXPECT_EQ(win::test::MessageBeeps().size(), 1u);
    EXPECT_STREQ(Frame()->GetStatusLine()->GetText(), "Select window containing a program before executing this command.");
}

TEST_F(UnlistedCommands, TheCommentCommandsEditThePagesAndTheProgramsComment)
{
    Program* program = page->GetProgram();
    for (UINT id : {CM_SUPERBLOCKCOMMENT, CM_PROGRAMCOMMENT}) {
        win::test::ScriptNextDialog([](HWND d) {
            win::test::TypeDlgItemText(d, 101, "Never saved");
            win::test::ClickDlgButton(d, IDCANCEL);
        });
        Command(id);
        win::test::ScriptNextDialog([id](HWND d) {
            win::test::TypeDlgItemText(d, 101, id == CM_PROGRAMCOMMENT ? "Reception line\r\nsince May" : "Main flow");
            win::test::ClickDlgButton(d, IDOK);
        });
        Command(id);
    }
    const auto& shown = win::test::DialogsShown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].caption, "SuperBlock Comment");
    EXPECT_EQ(shown[2].caption, "Program Comment");
    EXPECT_STREQ(static_cast<const char*>(page->description), "Main flow");
    EXPECT_STREQ(static_cast<const char*>(program->comment), "Reception line\r\nsince May");

    // The dialog opens on the comment as it stands.
    std::string opened;
    win::test::ScriptNextDialog([&](HWND d) {
        char text[128] = "";
        GetDlgItemText(d, 101, text, sizeof text);
        opened = text;
        win::test::ClickDlgButton(d, IDCANCEL);
    });
    Command(CM_SUPERBLOCKCOMMENT);
    EXPECT_EQ(opened, "Main flow");
}

} // namespace
