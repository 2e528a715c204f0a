// The commands that no menu item, key or button issues, sent to the real frame over a
// program page as a command message would reach it: the option toggles, the status line,
// the two named fonts, rerouting every line, the selection check of Configure Block, the
// two comment dialogs, the engine's editors of the program's definitions, and building the
// run file and the library and checking the run file.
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

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

class UnlistedCommands : public PageCommandTest {
protected:
    // Closes the designer as the user does; the settings file then holds what the run wrote.
    void CloseDesigner()
    {
        // Queued before the close, so that a question about unsaved changes is answered with No
        // instead of waiting.
        win::test::AnswerNextMessageBox(IDNO);
        Frame()->SendMessage(WM_CLOSE);
        win::test::ProcessEvents();
        app.reset();
        MSG quit;
        // Closing the main window leaves a quit message behind. It is taken out here, or the next
        // message loop in this process would end at once.
        while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        // Both pointers led into windows and a program that are gone now; null keeps them from
        // being used by mistake.
        pane = nullptr;
        page = nullptr;
    }
    // Whether the settings file holds the line.
    bool Has(const std::string& line) const
    {
        // The line end is part of the search, so "Status Line=FALSE" does not match a longer
        // value. Both kinds of line end are accepted.
        const std::string text = dir.ReadSettings();
        return text.find(line + "\n") != std::string::npos || text.find(line + "\r\n") != std::string::npos;
    }
    using Geometry = std::vector<std::tuple<int, int, int, int>>;
    // Copies the coordinates of a line's segments, so that a route can be compared later even if
    // the segments themselves have been replaced.
    static Geometry LineOf(const Goto* g)
    {
        Geometry out;
        for (const Segment* s : g->segments)
            out.emplace_back(s->fromX, s->fromY, s->toX, s->toY);
        return out;
    }
};

int g_backTypeToggles = 0;
// Counts and then passes the call on, so the engine really changes its types and stays in step
// with the option.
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
    // Of the four commands below one concerns the old types. It is sent three times, so the count
    // must end at 3.
    g_backTypeToggles = 0;
    std::vector<bool> before;
    for (const Case& c : cases) {
        // No menu item issues them, so none carries their check mark.
        EXPECT_EQ(GetMenuState(Frame()->GetMenu(), c.id, MF_BYCOMMAND), 0xFFFFFFFFu) << c.key;
        // The starting state is read and not assumed, as it depends on the defaults.
        const bool was = app->IsOptionSet(c.bit);
        Command(c.id);
        EXPECT_EQ(app->IsOptionSet(c.bit), !was) << c.key;
        Command(c.id);
        EXPECT_EQ(app->IsOptionSet(c.bit), was) << c.key;
        // The third command leaves the option opposite to where it started, so the settings file
        // must differ from the starting state to pass.
        Command(c.id);
        before.push_back(was);
    }
    // The engine's obsolete types follow the option, toggled with it each time.
    EXPECT_EQ(g_backTypeToggles, 3);
    UIApp::BackTypesToggle = saved;
    // Three toggles have left the engine's types switched over; a fourth returns them for the
    // tests that follow.
    qpfToggleBackTypes();  // back as the run started
    CloseDesigner();
    // An option that was on at the start must be written as FALSE, and one that was off as TRUE.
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
    // The flag and the real window are checked separately, since one could change without the
    // other.
    EXPECT_FALSE(IsWindowVisible(line->GetHandle()));
    EXPECT_FALSE(app->IsOptionSet(settings::OptStatusLine));
    RECT hidden;
    GetWindowRect(Frame()->GetClientWindow()->GetHandle(), &hidden);
    // The MDI client grows into the room the status line gave up; further down it must return to
    // exactly its old height.
    EXPECT_GT(hidden.bottom - hidden.top, shown.bottom - shown.top);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("status-line-hidden.png")));
    Command(CM_VIEWSTATUSLINE);
    EXPECT_TRUE(line->IsVisible());
    EXPECT_TRUE(IsWindowVisible(line->GetHandle()));
    RECT again;
    GetWindowRect(Frame()->GetClientWindow()->GetHandle(), &again);
    EXPECT_EQ(again.bottom - again.top, shown.bottom - shown.top);
    // Hidden once more, so that the file has to record FALSE.
    Command(CM_VIEWSTATUSLINE);
    CloseDesigner();
    EXPECT_TRUE(Has("Status Line=FALSE")) << dir.ReadSettings();
}

TEST_F(UnlistedCommands, TheBlockFontCommandLaysThePagesOutInTheChosenFont)
{
    const PageMetrics metrics = pane->GetPageMetrics();
    // A made-up grid size as a marker: while it is still there, the grid has not been measured
    // again. It must survive Cancel and be gone after OK.
    Frame()->SetPageGridSize(700, 900);
    // Cancelled: nothing changes.
    win::test::ScriptNextDialog([](HWND d) { win::test::ClickDlgButton(d, IDCANCEL); });
    Command(CM_POWERBLOCKFONT);
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);
    EXPECT_EQ(FindFont("powerblock_label")->GetRequestedHeight(), -11);
    int w = 0, h = 0;
    Frame()->GetPageGridSize(w, h);
    EXPECT_EQ(w, 700);

    // Scripted before the command is sent, because the dialog is modal and Command does not return
    // until it closes.
    win::test::ScriptNextDialog([](HWND d) {
        win::test::TypeDlgItemText(d, IDC_FONT_FACE, "DejaVu Sans");
        win::test::TypeDlgItemText(d, IDC_FONT_SIZE, "16");
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_POWERBLOCKFONT);
    EXPECT_STREQ(FindFont("powerblock_label")->GetFaceName(), "DejaVu Sans");
    // The dialog takes points and the font keeps a height in pixels: 16 points at 96 pixels to the
    // inch is 16 * 96 / 72 = 21.3, stored as -21.
    EXPECT_EQ(FindFont("powerblock_label")->GetRequestedHeight(), -21);
    // The page grid is measured again (in the new units, at the repaint), and so is the pane.
    Frame()->GetPageGridSize(w, h);
    EXPECT_NE(w, 700);
    EXPECT_GT(pane->GetPageMetrics().fontHeight, metrics.fontHeight);
    EXPECT_GT(pane->GetPageMetrics().blockWidth, metrics.blockWidth);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("block-font.png")));
    CloseDesigner();
    const std::string ini = dir.ReadSettings();
    // The other font sections use the same key names, so the search starts at this section's
    // header.
    const std::size_t edit = ini.find("[Edit]");
    ASSERT_NE(edit, std::string::npos) << ini;
    EXPECT_NE(ini.find("Font Typeface=DejaVu Sans", edit), std::string::npos) << ini;
    // The file keeps the height of -21, not the 16 points that were typed.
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
    // 12 points at 96 pixels to the inch is a height of 16.
    EXPECT_EQ(FindFont("icon_label")->GetRequestedHeight(), -16);
    // The block font keeps its starting height, so the two font commands do not touch each other's
    // font.
    EXPECT_EQ(FindFont("powerblock_label")->GetRequestedHeight(), -11);
    CloseDesigner();
    const std::string ini = dir.ReadSettings();
    const std::size_t palette = ini.find("[Palette]");
    ASSERT_NE(palette, std::string::npos) << ini;
    EXPECT_NE(ini.find("Font Typeface=DejaVu Serif", palette), std::string::npos) << ini;
}

TEST_F(UnlistedCommands, RerouteAllLinesReturnsEveryLineOfThePageToItsDefaultRoute)
{
    // The two lists run side by side: routed[i] is the route that lines[i] had before anything was
    // moved.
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
        // A line of one or two segments has no middle segment to drag.
        if (lines[i]->segments.size() < 3)
            continue;
        DragInfo drag;
        drag.source = pane;
        // The drag is built by hand in the form the pane itself would give it, holding the display
        // object of the second segment.
        drag.grabbed = pane->FindDisplayObject(lines[i]->segments[1], LineSegmentDisplayClass);
        ASSERT_NE(drag.grabbed, nullptr) << i;
        const RECT r = drag.grabbed->rect;
        // The target is 40 away from the segment's centre in both directions, so a horizontal
        // segment and a vertical one are both really moved.
        pane->MoveSegmentTo(drag, (r.left + r.right) / 2 + 40, (r.top + r.bottom) / 2 + 40);
        ASSERT_TRUE(lines[i]->TestFlags(GotoManual)) << i;
        // Makes sure the drag changed the route; otherwise finding the old route after the command
        // would prove nothing.
        ASSERT_NE(LineOf(lines[i]), routed[i]) << i;
        ++moved;
    }
    ASSERT_GE(moved, 2);
    // Cleared after the drags, so that the modified flag tested at the end comes from the reroute
    // command.
    page->GetProgram()->ClearModified();
    Command(CM_REROUTEALLLINES);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_FALSE(lines[i]->TestFlags(GotoManual)) << i;
        // The route must match the first one segment for segment, not merely lose its manual mark.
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
    // The command is tried with nothing selected, with two blocks, with just a line and then with
    // one block. The first three give a message each, and a line counts as no block.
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
    // One selected block passes the check without a message, but no dialog opens either.
    EXPECT_TRUE(win::test::DialogsShown().empty());
    // The command leaves the selection alone.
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
    // Each command runs twice, first cancelled and then confirmed. That makes four dialogs, with
    // entries 0 and 2 the first for each command.
    for (UINT id : {CM_SUPERBLOCKCOMMENT, CM_PROGRAMCOMMENT}) {
        win::test::ScriptNextDialog([](HWND d) {
            win::test::TypeDlgItemText(d, 101, "Never saved");
            win::test::ClickDlgButton(d, IDCANCEL);
        });
        Command(id);
        win::test::ScriptNextDialog([id](HWND d) {
            // The program's comment has two lines, to show that the line break comes through the
            // dialog unchanged.
            win::test::TypeDlgItemText(d, 101, id == CM_PROGRAMCOMMENT ? "Reception line\r\nsince May" : "Main flow");
            win::test::ClickDlgButton(d, IDOK);
        });
        Command(id);
    }
    const auto& shown = win::test::DialogsShown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].caption, "SuperBlock Comment");
    EXPECT_EQ(shown[2].caption, "Program Comment");
    // The page command fills the page's description and the program command the program's comment,
    // so the two texts must not change places.
    EXPECT_STREQ(static_cast<const char*>(page->description), "Main flow");
    EXPECT_STREQ(static_cast<const char*>(program->comment), "Reception line\r\nsince May");

    // The dialog opens on the comment as it stands.
    std::string opened;
    // Captures by reference, which works because the dialog runs inside the Command call below
    // while opened is still in scope.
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

namespace {

// A program of its own: its main page's Begin leads to an End, so it is complete, unless an
// unconnected announcement is added; with a SuperBlock page whose Begin leads to an End too.
class BuildCommands : public PageCommandTest {
protected:
    void SetUp() override
    {
        // Calls the setup of PageWindowTest directly and starts the designer itself; each test
        // then opens its own program through OpenProgram.
        PageWindowTest::SetUp();
        Start();
    }
    // Builds a program in memory, saves it and opens the file in the designer, so the commands
    // work on a program read from disk. It returns null if the file does not open, and sets pane,
    // page and the three paths for the program opened last.
    EditChild* OpenProgram(const std::string& name, bool superBlock, bool complete)
    {
        std::string path = dir.root() + "/" + name;
        auto* program = new Program(path.c_str(), 0);
        auto addPage = [&](const char* pageName, int type) {
            auto* p = new Page(program, pageName, type, 0);
            program->AddPage(p);
            // Supplies the page's Begin block, which the connection below looks up by name.
            p->AddSubPageBlocks(type);
            PowerBlock* end = Block(p, 396, "End", 300, 100);
            Connect(p->FindPowerBlock("Begin"), 0, end);
            return p;
        };
        Page* main = addPage("Main", MainPageType);
        if (superBlock)
            addPage("Sub", SuperBlockPageType);
        if (!complete)
            Block(main, 393, "Welcome", 300, 300);
        // Confirms that the program is as finished or unfinished as the caller asked, so that a
        // failure in a test points at the command and not at the setup.
        EXPECT_EQ(program->ArePagesFinished(0), complete);
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        // The in-memory copy goes before the file is opened; from here on page leads to the
        // program the designer has loaded.
        delete program;
        pane = Open(path);
        page = pane ? pane->GetPage() : nullptr;
        ed = path;
        // The outputs stand beside the program under its own name: Reception.ed gives
        // Reception.run and Reception.rll.
        run = std::filesystem::path(path).replace_extension(".run");
        rll = std::filesystem::path(path).replace_extension(".rll");
        // Boxes from opening the file are dropped, so the tests see just those of their commands.
        win::test::ClearMessageBoxes();
        return pane;
    }
    static bool Exists(const std::filesystem::path& p) { return std::filesystem::exists(p); }
    std::string StatusText() const { return Frame()->GetStatusLine()->GetText(); }
    std::filesystem::path ed, run, rll;
};

TEST_F(BuildCommands, BuildWantsTheProgramSavedAndCompleteAndBuildsItsRunFile)
{
    ASSERT_NE(OpenProgram("Reception.ed", false, true), nullptr);
    // Only the flag is set. The file still matches the program, so clearing the flag later is as
    // good as saving.
    page->GetProgram()->SetModified();
    Command(CM_BUILD);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Save the program before using this command."});
    EXPECT_FALSE(Exists(run));
    page->GetProgram()->ClearModified();
    win::test::ClearMessageBoxes();
    Command(CM_BUILD);
    // The text after << is evaluated only on failure, when there is a box; front on an empty list
    // would be undefined.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_TRUE(Exists(run));
    EXPECT_EQ(StatusText(), "Built Reception.run");

    ASSERT_NE(OpenProgram("Unfinished.ed", false, false), nullptr);
    Command(CM_BUILD);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"This application contains incomplete blocks and cannot be built"});
    // OpenProgram has moved run on to Unfinished.run, so the file built before does not count
    // here.
    EXPECT_FALSE(Exists(run));

    // Without a page window: status text 33 and the beep.
    for (UIMDIChild* w : std::vector<UIMDIChild*>(Frame()->GetPageWindows()))
        w->CloseWindow();
    win::test::ProcessEvents();
    win::test::ClearMessageBoxes();
    win::test::ClearMessageBeeps();
    for (UINT id : {CM_BUILD, CM_BUILDLIBRARY, CM_RUNPROGRAM})
        Command(id);
    // One beep for each of the three commands, and no message box.
    EXPECT_EQ(win::test::MessageBeeps().size(), 3u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BuildCommands, BuildLibraryAsksForIncompleteBlocksAndWantsSuperBlocks)
{
    ASSERT_NE(OpenProgram("Plain.ed", false, true), nullptr);
    // The program is complete, so the missing SuperBlock is the single reason for the refusal.
    Command(CM_BUILDLIBRARY);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "A library is built from the program's SuperBlocks, and this program has none."});
    EXPECT_FALSE(Exists(rll));

    ASSERT_NE(OpenProgram("Billing.ed", true, true), nullptr);
    page->GetProgram()->SetModified();
    Command(CM_BUILDLIBRARY);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Save the program before using this command."});
    page->GetProgram()->ClearModified();
    win::test::ClearMessageBoxes();
    Command(CM_BUILDLIBRARY);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_TRUE(Exists(rll));
    EXPECT_EQ(StatusText(), "Built Billing.rll");
    // The library is one to import: it offers the SuperBlock.
    page->GetProgram()->Activate();
    // A non-null result means that the engine could read the library and offer something from it.
    EXPECT_NE(qpfImportRLL(page->GetProgram()->handle, rll.c_str(), nullptr), nullptr);

    // Incomplete: the question first; No builds nothing.
    ASSERT_NE(OpenProgram("Draft.ed", true, false), nullptr);
    win::test::AnswerNextMessageBox(IDNO);
    Command(CM_BUILDLIBRARY);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "This program contains incomplete blocks.\nBuild the library anyway?");
    // The mask removes the icon and default-button bits, leaving the set of buttons to compare.
    EXPECT_EQ(win::test::MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_FALSE(Exists(rll));
}

TEST_F(BuildCommands, RunComparesTheRunFileWithTheProgramFileAndRunsNothing)
{
    ASSERT_NE(OpenProgram("Hotline.ed", false, true), nullptr);
    // No run file yet: offered to be built; No leaves it so.
    win::test::AnswerNextMessageBox(IDNO);
    Command(CM_RUNPROGRAM);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "There is no run file Hotline.run for Hotline.ed.\nWould you like to build the program?"});
    EXPECT_FALSE(Exists(run));
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    Command(CM_RUNPROGRAM);
    // Yes builds at once; no second question follows.
    EXPECT_EQ(Boxes().size(), 1u);
    ASSERT_TRUE(Exists(run));

    // A run file as new as the program: nothing to ask.
    win::test::ClearMessageBoxes();
    // The run file was built after the program was saved, so it is not older and the command has
    // just a status text to give.
    Command(CM_RUNPROGRAM);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(StatusText(), "The run file Hotline.run is up to date.");

    // The program file newer than its run file: asked with both names, rebuilt on Yes.
    std::filesystem::last_write_time(run, std::filesystem::last_write_time(ed) - std::chrono::hours(1));
    // The run file has been set an hour behind the program instead of waiting for the clock. The
    // time is read back, so later comparisons use it in the precision the file system keeps.
    const auto old = std::filesystem::last_write_time(run);
    win::test::AnswerNextMessageBox(IDNO);
    Command(CM_RUNPROGRAM);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "The Run File You Requested To Run, Hotline.run, Is Older Than Its Coresponding Ed File, "
                          "Hotline.ed.Would You Like To Rebuild The Program?");
    // No leaves the old run file untouched.
    EXPECT_EQ(std::filesystem::last_write_time(run), old);
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    Command(CM_RUNPROGRAM);
    // After Yes the time has moved on from the one set by hand, which shows that the file was
    // written again.
    EXPECT_GT(std::filesystem::last_write_time(run), old);

    // The run file is up to date at this point, so the message comes from the unsaved changes
    // alone.
    page->GetProgram()->SetModified();
    win::test::ClearMessageBoxes();
    Command(CM_RUNPROGRAM);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Save the program before using this command."});
}

} // namespace

namespace {

// These two control ids hold in each of the engine's three definition editors, which is why one
// helper can fill them all.
constexpr int DefinitionName = 101;
constexpr int DefinitionText = 102;

// Types a definition into the engine's editor and closes it with the button.
std::function<void(HWND)> Defining(const char* name, const char* text, int button = IDOK)
{
    // Captures by value, because the function runs after Defining has returned. The texts are kept
    // as pointers, so they must outlive the dialog; the callers pass literals.
    return [=](HWND d) {
        win::test::TypeDlgItemText(d, DefinitionName, name);
        win::test::TypeDlgItemText(d, DefinitionText, text);
        win::test::ClickDlgButton(d, button);
    };
}

TEST_F(UnlistedCommands, TheEnginesEditorsChangeTheProgramAndItsFileKeepsWhatTheyDefine)
{
    Program* program = page->GetProgram();
    program->ClearModified();
    // A definition that is typed but cancelled must leave the program unmodified.
    win::test::ScriptNextDialog(Defining("Caller", "name Text, pin Number", IDCANCEL));
    Command(CM_DEFINESTRUCTURES);
    EXPECT_FALSE(program->IsModified());
    struct Case {
        UINT id;
        const char* caption;
        const char* name;
        const char* text;
    } cases[] = {
        {CM_DEFINESTRUCTURES, "Define Structures", "Caller", "name Text, pin Number"},
        {CM_DEFINEDLLFUNCTIONS, "Define DLL Functions", "Verify", "pins.so: Flag (Text)"},
        {CM_CUSTOMPOWERBLOCK, "Custom PowerBlocks", "CheckPin", "Verify: Valid, Invalid"},
    };
    // The order of the cases matters: the custom block's text names Verify, which the case before
    // it defines.
    for (const Case& c : cases) {
        // Both the flag and the list of dialogs start afresh, so that each editor has to mark the
        // program by itself.
        program->ClearModified();
        win::test::ClearDialogsShown();
        win::test::ScriptNextDialog(Defining(c.name, c.text));
        Command(c.id);
        ASSERT_EQ(win::test::DialogsShown().size(), 1u) << c.id;
        EXPECT_EQ(win::test::DialogsShown()[0].caption, c.caption);
        EXPECT_TRUE(program->IsModified()) << c.id;
    }
    // Saved, closed and opened again, the program still holds them.
    const std::string path = program->FilePath();
    // The reopened program can hold just what this save wrote, so the second loop tests the file
    // and not the memory.
    ASSERT_EQ(Frame()->SaveActiveProgram(), 1);
    Frame()->GetPageWindows().front()->CloseWindow();
    win::test::ProcessEvents();
    // The old program went with its page window; from here on the program is reached through the
    // new pane.
    pane = Open(path);
    ASSERT_NE(pane, nullptr);
    for (const Case& c : cases) {
        std::string shown;
        win::test::ScriptNextDialog([&](HWND d) {
            // The program defines one item of each kind, so the first entry of the list is the one
            // to look at.
            win::test::SelectDlgItem(d, 100, 0);
            char text[128] = "";
            GetDlgItemText(d, DefinitionText, text, sizeof text);
            shown = text;
            // Closed with OK but without a change, which the last check relies on: confirming an
            // unchanged definition does not mark the program.
            win::test::ClickDlgButton(d, IDOK);
        });
        Command(c.id);
        EXPECT_EQ(shown, c.text) << c.caption;
    }
    EXPECT_FALSE(pane->GetProgram()->IsModified());
}

} // namespace

namespace {

// A block of a custom type (as an older file brings one) opens the custom PowerBlocks' editor
// on what it calls with Ctrl and a double click; a change there is a change of the program.
TEST_F(UnlistedCommands, ACustomBlockOpensItsDefinitionAndAChangeMarksTheProgram)
{
    // Static, so that the record outlives the block that is given its address.
    static PowerBlockInfo custom{"CheckPin", "", "", 0, CustomBlockType, {}};
    page->Activate();
    int retry = 0;
    auto* block = new PowerBlock(page, "Pin", &custom, ObsoletedIcon(), 340, 340, retry);
    // The engine's own block stands behind the handle; without it there would be nothing to open a
    // definition for.
    ASSERT_NE(block->handle, nullptr);
    page->AddPowerBlock(block);
    // The block was added straight to the page, so the pane has to be told before it has a display
    // object for it.
    Frame()->NotifyObjectChanged(block, 4, 0);
    win::test::ProcessEvents();
    auto* shown = pane->FindDisplayObject(block, BlockDisplayClass);
    ASSERT_NE(shown, nullptr);
    Program* program = page->GetProgram();
    program->ClearModified();
    std::string caption;
    win::test::ScriptNextDialog([&](HWND d) {
        caption = win::test::DescribeDialog(d).caption;
        win::test::ClickDlgButton(d, IDCANCEL);
    });
    // Cancel is reported as no change, and the program stays unmodified.
    EXPECT_EQ(shown->Action(0, 0, ActionCtrlDoubleClick), qpfErrNoChange);
    EXPECT_EQ(caption, "Custom PowerBlocks");
    EXPECT_FALSE(program->IsModified());
    // CheckPin calls Verify, so that function is defined first.
    win::test::ScriptNextDialog(Defining("Verify", "pins.so: Flag (Text)"));
    Command(CM_DEFINEDLLFUNCTIONS);
    // Defining Verify has marked the program; the mark is cleared so that the last check sees the
    // one from the block's own editor.
    program->ClearModified();
    win::test::ScriptNextDialog(Defining("CheckPin", "Verify: Valid, Invalid"));
    // The same double click confirmed with OK returns qpfOK, and this result goes with the
    // modified mark.
    EXPECT_EQ(shown->Action(0, 0, ActionCtrlDoubleClick), qpfOK);
    EXPECT_TRUE(program->IsModified());
}

} // namespace
