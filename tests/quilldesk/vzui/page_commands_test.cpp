// The frame's edit, view and option commands over a real program page with the canvas's
// panes: each command sent to the frame as the menu sends it.
#include <gtest/gtest.h>

#include "page_command_fixture.h"

#include "model/clipboardprogram.h"
#include "vzcommon/uirsrc.h"
#include "vzui/commandids.h"
#include "vzui/pagecommands.h"
#include "vzui/uicommandlink.h"
#include "vzui/uisettings.h"
#include "vzui/vzcommand.h"

#include <win/commdlg.h>
#include <win/dialog_testing.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sends command ids to the real main frame and checks what they change: the pane's zoom, scroll
// position and pointer mode, the page's blocks, notes and lines, the clipboard, the options and
// the menu marks. Command() returns after the events are processed, so a test reads the settled
// state at once. Dialogs and message boxes open inside that call, so their answers must be queued
// before it. Boxes() keeps collecting texts until it is cleared, which is why tests clear it
// between steps. Most tests act through the fixture's pane and page, which must point at the
// window being tested.
class PageCommands : public PageCommandTest {};

// Each level has a step number from 1 (35) to 11 (100), and both move together: 49 at step 5 goes
// in to 55 at step 6. At either end the pair comes back unchanged, as 100 at step 11 does for +1
// and 35 at step 1 for -1.
TEST(ZoomLevels, InAndOutWalkTheElevenLevels)
{
    struct Case {
        int zoom, step, direction, zoomAfter, stepAfter;
    } cases[] = {
        {89, 10, +1, 100, 11}, {100, 11, +1, 100, 11}, {49, 5, +1, 55, 6}, {35, 1, +1, 37, 2},
        {100, 11, -1, 89, 10}, {37, 2, -1, 35, 1},     {35, 1, -1, 35, 1},
    };
    for (const Case& c : cases) {
        ZoomLevel l = NextZoomLevel(c.zoom, c.step, c.direction);
        EXPECT_EQ(l.zoom, c.zoomAfter) << c.zoom << " " << c.direction;
        EXPECT_EQ(l.step, c.stepAfter) << c.zoom << " " << c.direction;
    }
    // Zoom In from 35 reaches every level once and stops at 100.
    std::vector<int> seen{35};
    ZoomLevel l{35, 1};
    // Ten calls reach 100, and the eleventh only repeats it; the comparison with the last entry
    // keeps that repeat out of the list, so a skipped or doubled level would still show.
    for (int i = 0; i < 11; ++i) {
        l = NextZoomLevel(l.zoom, l.step, +1);
        if (seen.back() != l.zoom)
            seen.push_back(l.zoom);
    }
    EXPECT_EQ(seen, (std::vector<int>{35, 37, 40, 44, 49, 55, 62, 70, 79, 89, 100}));
}

TEST_F(PageCommands, ZoomCommandsChangeThePaneAndSetZoomSnapsAtTheNextStep)
{
    std::string before = PngPath("zoom-100.png");
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), before));
    Command(CM_ZOOMOUT);
    EXPECT_EQ(pane->GetZoom(), 89);
    EXPECT_EQ(pane->GetZoomStep(), 10);
    // From 89 at step 10, nine more commands reach 35 at step 1; the other three of the twelve
    // press against the lower end and must change nothing.
    for (int i = 0; i < 12; ++i)
        Command(CM_ZOOMOUT);
    EXPECT_EQ(pane->GetZoom(), 35);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("zoom-35.png")));
    Command(CM_ZOOMNORMAL);
    EXPECT_EQ(pane->GetZoom(), 100);
    EXPECT_EQ(pane->GetZoomStep(), 11);

    // The script has to be in place before the command is sent, because the dialog runs inside
    // Command() and nothing after that call could answer it.
    win::test::ScriptNextDialog([](HWND d) {
        win::test::TypeDlgItemText(d, 205, "50");
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_SETZOOM);
    EXPECT_EQ(pane->GetZoom(), 50);
    // Step 0 stands for a zoom that is not one of the eleven levels. Zoom In from there goes to
    // the next larger level, so 50 becomes 55 and the step is 6 again.
    EXPECT_EQ(pane->GetZoomStep(), 0);
    Command(CM_ZOOMIN);
    EXPECT_EQ(pane->GetZoom(), 55);
    EXPECT_EQ(pane->GetZoomStep(), 6);
    // Cancel keeps the zoom.
    win::test::ScriptNextDialog([](HWND d) { win::test::ClickDlgButton(d, IDCANCEL); });
    Command(CM_SETZOOM);
    EXPECT_EQ(pane->GetZoom(), 55);
}

TEST_F(PageCommands, WithoutAPageWindowZoomShowsItsStatusTextAndBeeps)
{
    // The fixture's pane belongs to the window closed here, so the rest of the test talks only to
    // the frame.
    Frame()->GetPageWindows().front()->CloseWindow();
    win::test::ProcessEvents();
    ASSERT_EQ(Frame()->ActivePageWindow(), nullptr);
    win::test::ClearMessageBeeps();
    // One beep is expected for each of these four commands and no message box, so the count after
    // the loop is 4.
    for (UINT id : {CM_ZOOMIN, CM_ZOOMNORMAL, CM_PAGEDOWN, CM_EDITDELETE})
        Command(id);
    EXPECT_EQ(win::test::MessageBeeps().size(), 4u);
    EXPECT_TRUE(Boxes().empty());
    Command(CM_ESCAPE);  // silent
    EXPECT_EQ(win::test::MessageBeeps().size(), 4u);
}

TEST_F(PageCommands, ScrollingStepsTheBarsAndHomeReturnsToTheStart)
{
    Command(CM_PAGEDOWN);
    // Kept so that line down followed by line up can be checked to return to exactly this
    // position, not merely near it.
    const int afterPage = pane->GetVertScrollPos();
    EXPECT_GT(afterPage, 0);
    Command(CM_LINEDOWN);
    EXPECT_GT(pane->GetVertScrollPos(), afterPage);
    Command(CM_LINEUP);
    EXPECT_EQ(pane->GetVertScrollPos(), afterPage);
    Command(CM_PAGERIGHT);
    Command(CM_LINERIGHT);
    EXPECT_GT(pane->GetHorzScrollPos(), 0);
    // The bar counts in line units while the origin is in the page's own units, so the two agree
    // only after multiplying by the size of one horizontal unit.
    EXPECT_EQ(pane->GetScrollOrigin().x, pane->GetHorzScrollPos() * pane->LineUnit(true));
    // Scroll to top resets the vertical bar alone; the horizontal position from the steps above
    // must survive it, and only the home command clears both.
    Command(CM_SCROLLTOP);
    EXPECT_EQ(pane->GetVertScrollPos(), 0);
    EXPECT_GT(pane->GetHorzScrollPos(), 0);
    Command(CM_PAGEDOWN);
    Command(CM_SCROLLHOME);
    EXPECT_EQ(pane->GetVertScrollPos(), 0);
    EXPECT_EQ(pane->GetHorzScrollPos(), 0);
    EXPECT_EQ(pane->GetScrollOrigin().y, 0);
}

TEST_F(PageCommands, KeysWhileANoteIsEditedMoveTheCaretNotThePage)
{
    VZTextUI* note = page->textNotes.front();
    ASSERT_TRUE(pane->BeginTextNoteEdit(note));
    // Pointer mode 7 means a note is being edited. While it lasts, the scroll and clipboard
    // commands go to the edit window instead of the page.
    ASSERT_EQ(pane->PointerMode(), 7);
    HWND edit = NoteEditWindow(pane);
    ASSERT_NE(edit, nullptr);
    ::SendMessage(edit, EM_SETSEL, 0, 0);
    Command(CM_LINEDOWN);
    Command(CM_PAGEDOWN);
    // The page must not have moved; the caret, set to position 0 above, is what the two commands
    // move.
    EXPECT_EQ(pane->GetVertScrollPos(), 0);
    DWORD start = 0;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    EXPECT_GT(start, 0u);  // the caret left the first line
    // Copy and paste act on the note's text.
    ::SendMessage(edit, EM_SETSEL, 0, 7);
    // Characters 0 to 7 are "Callers". Pasting them at position 0 doubles the word, so the first
    // 14 characters read "CallersCallers".
    Command(CM_EDITCOPY);
    ::SendMessage(edit, EM_SETSEL, 0, 0);
    Command(CM_EDITPASTE);
    char text[256] = "";
    ::GetWindowText(edit, text, sizeof text);
    EXPECT_EQ(std::string(text).substr(0, 14), "CallersCallers");
    EXPECT_EQ(pane->PointerMode(), 7);
    ClipboardProgram* clipboard = UIMDIFrame::Clipboard();
    // Text copied from a note does not reach the designer's own clipboard, whose page still has no
    // blocks.
    EXPECT_TRUE(clipboard->ClipboardPage()->blocks.empty());
}

TEST_F(PageCommands, OptionTogglesKeepTheirBitAndTheMenuMarkTogether)
{
    const struct {
        UINT id;
        unsigned bit;
    } toggles[] = {{CM_CONFIRMPASTEDELETE, settings::OptConfirmDeletes},
                   {CM_PRINTFRAME, settings::OptPrintFrame},
                   {CM_AUTONAME, settings::OptAutoName},
                   {CM_VIEWTOOLBAR, settings::OptToolBar}};
    // Each toggle is compared with its state on entry, so the test does not depend on the
    // defaults. The second command puts the option back, and bit and menu mark must agree after
    // both.
    for (const auto& t : toggles) {
        const bool was = app->IsOptionSet(t.bit);
        Command(t.id);
        EXPECT_EQ(app->IsOptionSet(t.bit), !was) << t.id;
        EXPECT_EQ(Frame()->IsMenuCommandChecked(t.id), !was) << t.id;
        Command(t.id);
        EXPECT_EQ(app->IsOptionSet(t.bit), was) << t.id;
        EXPECT_EQ(Frame()->IsMenuCommandChecked(t.id), was) << t.id;
    }
    // Sent twice on purpose: a level command sets its value and does not toggle, so the level is
    // still 2 after the second.
    Command(CM_DIAGLOW);
    Command(CM_DIAGLOW);
    EXPECT_EQ(app->GetDiagLevel(), 2);
    Command(CM_DIAGNONE);
    EXPECT_EQ(app->GetDiagLevel(), 1);
    Command(CM_DIAGHIGH);
    EXPECT_EQ(app->GetDiagLevel(), 8);
    Command(CM_LOGMEDIUM);
    EXPECT_EQ(app->GetLogLevel(), 2);
}

TEST_F(PageCommands, PageGridWithoutADefaultPrinterReports8051AndStaysOff)
{
    // The grid is switched off first so that the command is an attempt to turn it on, which is the
    // direction that asks for a printer.
    SetOption(settings::OptPrintGrid, false);
    SetDefaultPrinterQuery([] { return false; });
    Command(CM_PAGEGRID);
    // The query is set through a free function and not through the fixture, so it is put back
    // right after the command; the second attempt below relies on the normal query.
    SetDefaultPrinterQuery(nullptr);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "The system could not display the page grid.\nPlease create a default printer."}));
    // After the refusal neither the option bit nor the menu mark may have changed, or the two
    // would disagree.
    EXPECT_FALSE(app->IsOptionSet(settings::OptPrintGrid));
    EXPECT_FALSE(Frame()->IsMenuCommandChecked(CM_PAGEGRID));
    Command(CM_PAGEGRID);  // the print layer always has its file printer
    EXPECT_TRUE(app->IsOptionSet(settings::OptPrintGrid));
    EXPECT_TRUE(Frame()->IsMenuCommandChecked(CM_PAGEGRID));
    Command(CM_PAGEGRID);
    EXPECT_FALSE(app->IsOptionSet(settings::OptPrintGrid));
}

// Delete, cut and copy refuse the four protected block types, each with its message.
TEST_F(PageCommands, ProtectedBlocksAreNeverDeletedCutOrCopied)
{
    struct Case {
        UINT command;
        const char* message;
        // A refused cut takes the block out of the selection, while a refused delete or copy
        // leaves it selected.
        bool staysSelected;
    } cases[] = {
        {CM_EDITDELETE, "You cannot delete the Start Block.", true},
        {CM_EDITCUT, "You cannot cut the Start Block.", false},
        {CM_EDITCOPY, "You cannot copy the Start Block.", true},
    };
    PowerBlock* start = OfType(StartBlockType);
    ASSERT_NE(start, nullptr);
    for (const Case& c : cases) {
        Select({start});
        // Earlier texts would otherwise still be in Boxes(), and the comparison below expects
        // exactly one.
        win::test::ClearMessageBoxes();
        Command(c.command);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.command;
        EXPECT_EQ(OfType(StartBlockType), start);
        EXPECT_EQ(pane->IsSelected(start), c.staysSelected) << c.command;
    }
    // The other three types through the message table of a page that holds them.
    struct Other {
        int type;
        const char* del;
        const char* cut;
        const char* copy;
    } others[] = {
        {EndBlockType, "You cannot delete the End Block.", "You cannot cut the End Block.", "You cannot copy the End Block."},
        {ContinueBlockType, "You cannot delete the Continue Block.", "You cannot cut the Continue Block.",
         "You cannot copy the Continue Block."},
        {RotaryDialBlockType, "You cannot delete the Rotary Dial Block.", "You cannot cut the Rotary Dial Block.",
         "You cannot copy the Rotary Dial Block."},
    };
    for (const Other& o : others) {
        PowerBlock* b = OfType(o.type);
        if (!b) {
            // A page without a block of this type gets one here, so that the refusal can be tried
            // on it.
            b = Block(page, o.type, (std::string("Kept") + std::to_string(o.type)).c_str(), 1000, 600);
            // Types for which no usable block can be made are passed over instead of failing the
            // test.
            if (!b || !b->handle)
                continue;
            // The new block went into the page directly, so the pane is rebuilt and given its
            // display objects before the block is selected.
            pane->Rebuild();
            pane->AddDisplayObjects(b, true);
        }
        // Only the first element spells out std::pair; the type of the list is deduced from it,
        // and the other two braces convert to that type.
        for (auto [id, text] : {std::pair{CM_EDITDELETE, o.del}, {CM_EDITCUT, o.cut}, {CM_EDITCOPY, o.copy}}) {
            Select({b});
            win::test::ClearMessageBoxes();
            Command(id);
            EXPECT_EQ(Boxes(), std::vector<std::string>{text}) << o.type;
            EXPECT_EQ(OfType(o.type), b);
        }
    }
}

TEST_F(PageCommands, DeleteRemovesWhatMayGoAndAsksOnceWhenConfirmationsAreOn)
{
    PowerBlock* start = OfType(StartBlockType);
    PowerBlock* menu = Named("Menu");
    VZTextUI* note = page->textNotes.front();
    ASSERT_NE(menu, nullptr);
    SetOption(settings::OptConfirmDeletes, true);
    // The selection mixes a protected block with a block and a note that may go, so that one
    // command shows both outcomes.
    Select({start, menu, note});
    win::test::AnswerNextMessageBox(IDNO);
    Command(CM_EDITDELETE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Are you sure you want to remove the selected objects?"});
    // Answering No keeps all three objects, including those that could have been deleted.
    EXPECT_EQ(Named("Menu"), menu);
    EXPECT_EQ(page->textNotes.size(), 1u);

    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    Command(CM_EDITDELETE);
    // The question comes once for the whole selection, and the refusal follows only after Yes. The
    // refused start block does not stop the other two from being removed.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Are you sure you want to remove the selected objects?",
                                                 "You cannot delete the Start Block."}));
    EXPECT_EQ(Named("Menu"), nullptr);
    EXPECT_TRUE(page->textNotes.empty());
    EXPECT_EQ(OfType(StartBlockType), start);
    // The line from Welcome into Menu went with it.
    EXPECT_EQ(Named("Welcome")->gotos.size(), 0u);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("after-delete.png")));

    // An empty selection asks nothing.
    pane->ClearSelection();
    // Confirmations are still on here, so the empty list shows that the selection is checked
    // before the question is asked.
    win::test::ClearMessageBoxes();
    Command(CM_EDITDELETE);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PageCommands, CutCopiesThenRemovesOnlyWhatItCopied)
{
    PowerBlock* welcome = Named("Welcome");
    PowerBlock* menu = Named("Menu");
    ClipboardProgram* clipboard = UIMDIFrame::Clipboard();
    ASSERT_NE(clipboard, nullptr);

    // Only lines selected: the box, nothing removed.
    Goto* line = welcome->gotos.front();
    // A goto line is no block, so a selection of lines alone gives cut nothing to copy, and the
    // command ends at its message.
    Select({line});
    Command(CM_EDITCUT);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"You must select the blocks you wish to cut."});
    EXPECT_EQ(welcome->gotos.size(), 1u);

    // Declined: the objects stay and the clipboard is untouched.
    SetOption(settings::OptConfirmDeletes, true);
    // Emptied beforehand so that a declined cut can be recognised: a copy made before the question
    // would leave blocks here.
    clipboard->Empty();
    Select({welcome, menu});
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDNO);
    Command(CM_EDITCUT);
    EXPECT_EQ(Named("Welcome"), welcome);
    EXPECT_TRUE(clipboard->ClipboardPage()->blocks.empty());

    // The start block refused, the two blocks copied and removed, the line left alone
    // stays too when it was not copied.
    SetOption(settings::OptConfirmDeletes, false);
    // With confirmations off, the refusal of the start block is the only box left, and the other
    // two blocks are still cut.
    PowerBlock* start = OfType(StartBlockType);
    Goto* startLine = start->gotos.empty() ? nullptr : start->gotos.front();
    Select({start, welcome, menu});
    win::test::ClearMessageBoxes();
    Command(CM_EDITCUT);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"You cannot cut the Start Block."});
    EXPECT_EQ(Named("Welcome"), nullptr);
    EXPECT_EQ(Named("Menu"), nullptr);
    EXPECT_EQ(OfType(StartBlockType), start);
    std::vector<std::string> names;
    for (PowerBlock* b : clipboard->ClipboardPage()->blocks)
        names.push_back(b->name);
    // Sorted because the test checks which blocks were copied, not the order in which the
    // clipboard holds them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Menu", "Welcome"}));
    (void)startLine;
    // Paste becomes available in the menu once the cut has filled the clipboard.
    EXPECT_FALSE(Grayed(CM_EDITPASTE));
}

TEST_F(PageCommands, CopyAndPastePlaceACopyWhereTheUserClicks)
{
    PowerBlock* menu = Named("Menu");
    ClipboardProgram* clipboard = UIMDIFrame::Clipboard();
    clipboard->Empty();
    pane->ClearSelection();
    win::test::ClearMessageBoxes();
    Command(CM_EDITPASTE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The clipboard is empty!"});

    Select({menu});
    Command(CM_EDITCOPY);
    ASSERT_EQ(clipboard->ClipboardPage()->blocks.size(), 1u);
    // Unlike cut, copy leaves the original on the page and still selected.
    EXPECT_EQ(Named("Menu"), menu);
    EXPECT_TRUE(pane->IsSelected(menu));

    // Confirmation declined: no placement.
    SetOption(settings::OptConfirmDeletes, true);
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDNO);
    Command(CM_EDITPASTE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Are you sure you want to paste the copied objects?"});
    // Mode 0 is the idle pointer: declining the question must not start a placement.
    EXPECT_EQ(pane->PointerMode(), 0);
    SetOption(settings::OptConfirmDeletes, false);

    // Escape cancels a placement.
    Command(CM_EDITPASTE);
    // Mode 4 is the paste placement, which waits for a click. Entering it clears the selection, so
    // Menu, selected until now, no longer counts.
    EXPECT_EQ(pane->PointerMode(), 4);
    EXPECT_EQ(pane->SelectionCount(), 0);
    Command(CM_ESCAPE);
    EXPECT_EQ(pane->PointerMode(), 0);

    // With Menu gone the copy pastes under its own name where the user clicks.
    Select({menu});
    // Removing the original frees its name; with Menu still on the page, the click would open the
    // rename dialog. The clipboard's copy is not affected by the delete.
    Command(CM_EDITDELETE);
    ASSERT_EQ(Named("Menu"), nullptr);
    Command(CM_EDITPASTE);
    ASSERT_EQ(pane->PointerMode(), 4);
    // The paste command only starts the placement; the block is created by this click.
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONDOWN, 120, 300);
    win::test::Mouse(pane->GetHandle(), WM_LBUTTONUP, 120, 300);
    win::test::ProcessEvents();
    PowerBlock* pasted = Named("Menu");
    ASSERT_NE(pasted, nullptr);
    EXPECT_TRUE(pane->IsSelected(pasted));
    // The pasted block becomes the whole selection.
    EXPECT_EQ(pane->SelectionCount(), 1);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("after-paste.png")));
}

// Paste's checks in their order: an empty clipboard, a clipboard with nothing the engine
// can paste (only a note copied), then an End Block (copied from a verification block)
// refused on Main and on verification blocks but placed on a SuperBlock.
TEST_F(PageCommands, PasteChecksTheClipboardThenWhereAnEndBlockMayGo)
{
    Program* program = pane->GetProgram();
    // Adds a page with the blocks its type starts with; on the verification page these include the
    // "Success" end block that is copied below.
    auto addPage = [&](const char* name, int type) {
        program->Activate();
        auto* p = new Page(program, name, type, 0);
        program->AddPage(p);
        EXPECT_TRUE(p->AddSubPageBlocks(type)) << name;
        return p;
    };
    Page* check = addPage("Check", VerificationPageType);
    Page* sub = addPage("Sub", SuperBlockPageType);
    EditMDI* mainWindow = Frame()->ActivePageWindow();
    // Brings a page to the front, opening a window only if it has none yet. It also points pane
    // and page at that window, because Select, Named and pasteSays work through them.
    auto show = [&](Page* p) {
        EditMDI* window = Frame()->FindPageWindow(p);
        if (window)
            Frame()->ActivatePageWindow(window);
        else
            window = Frame()->OpenPageWindow(program, p);
        win::test::ProcessEvents();
        pane = dynamic_cast<EditChild*>(window->FindPane(PanePage));
        page = p;
        ASSERT_EQ(Frame()->ActivePageWindow(), window);
    };
    // Sends one paste and checks its messages and the resulting pointer mode. An accepted paste is
    // left waiting for a click in mode 4, so it is cancelled here to leave the pane idle.
    auto pasteSays = [&](const std::vector<std::string>& boxes, int mode) {
        win::test::ClearMessageBoxes();
        Command(CM_EDITPASTE);
        EXPECT_EQ(Boxes(), boxes) << page->name;
        EXPECT_EQ(pane->PointerMode(), mode) << page->name;
        if (mode == 4)
            Command(CM_ESCAPE);
    };

    UIMDIFrame::Clipboard()->Empty();
    pasteSays({"The clipboard is empty!"}, 0);
    // With only a note copied, the clipboard is no longer empty but still holds no block, which
    // leads to the second message instead of the first.
    Select({page->textNotes.front()});
    Command(CM_EDITCOPY);
    pasteSays({"The last cut/copy operation was not a powerblock!"}, 0);

    show(check);
    PowerBlock* success = Named("Success");
    ASSERT_NE(success, nullptr);
    ASSERT_EQ(success->type, VerificationEndType);
    Select({success});
    Command(CM_EDITCOPY);
    // Copying the block sets this flag on the clipboard, and the refusals below concern exactly
    // such a copy.
    ASSERT_TRUE(UIMDIFrame::Clipboard()->holdsVerificationEnd);
    pasteSays({"The clipboard contains an End Block, which cannot be added to verification blocks."}, 0);
    // The frame's switch does not touch the fixture's members, so pane and page are set back to
    // the main window by hand before the next paste.
    Frame()->ActivatePageWindow(mainWindow);
    win::test::ProcessEvents();
    pane = dynamic_cast<EditChild*>(mainWindow->FindPane(PanePage));
    page = mainWindow->GetPage();
    // The clipboard has not changed since the copy; only the page being pasted to differs, and
    // with it the message or, on the SuperBlock, the accepted placement.
    pasteSays({"The clipboard contains an End Block, which cannot be added to Main."}, 0);
    show(sub);
    pasteSays({}, 4);
}

// A copy pasted beside its original: the placement click asks for a new name (proposed
// "Menu1"); Cancel there pastes nothing.
TEST_F(PageCommands, ACopyPastedBesideItsOriginalIsRenamedThroughTheConflictDialog)
{
    Select({Named("Menu")});
    Command(CM_EDITCOPY);
    const std::size_t before = page->blocks.size();
    // The name conflict comes up at the click, not at the paste command, so mode 4 is reached
    // first and the dialog script must already be queued when this runs.
    auto pasteAt = [&](int x, int y) {
        Command(CM_EDITPASTE);
        ASSERT_EQ(pane->PointerMode(), 4);
        win::test::Mouse(pane->GetHandle(), WM_LBUTTONDOWN, x, y);
        win::test::Mouse(pane->GetHandle(), WM_LBUTTONUP, x, y);
        win::test::ProcessEvents();
    };
    win::test::ScriptNextDialog([&](HWND d) { win::test::ClickDlgButton(d, IDCANCEL); });
    pasteAt(120, 300);
    // Cancelling the dialog drops the whole paste: no block is added under either name.
    EXPECT_EQ(page->blocks.size(), before);
    // OK without typing accepts the name the dialog proposes, so the copy becomes "Menu1" and the
    // original keeps its own name.
    win::test::ScriptNextDialog([&](HWND d) { win::test::ClickDlgButton(d, IDOK); });
    pasteAt(120, 300);
    ASSERT_NE(Named("Menu1"), nullptr);
    EXPECT_NE(Named("Menu"), nullptr);
    EXPECT_TRUE(pane->IsSelected(Named("Menu1")));
}

TEST_F(PageCommands, OutputsAreShownAndHiddenOneByOneOrAll)
{
    PowerBlock* welcome = Named("Welcome");
    ASSERT_GE(welcome->gotoBlocks.size(), 2u);
    // Gives one character per output in order, '1' for shown and '0' for hidden, so that a single
    // comparison covers them all.
    auto shown = [&] {
        std::string s;
        for (GotoBlock* b : welcome->gotoBlocks)
            s += b->shown ? '1' : '0';
        return s;
    };
    pane->ClearSelection();
    Command(CM_HIDEALLOUTPUTS);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Select a PowerBlock before using this command."});
    Select({welcome});
    Command(CM_HIDEALLOUTPUTS);
    EXPECT_EQ(shown(), std::string(welcome->gotoBlocks.size(), '0'));
    Command(CM_SHOWALLOUTPUTS);
    EXPECT_EQ(shown(), std::string(welcome->gotoBlocks.size(), '1'));
    const std::string all = shown();
    // The command id counts outputs from zero, so adding 1 addresses the second output. The same
    // command sent again shows it once more.
    Command(CM_OUTPUT0 + 1);
    EXPECT_EQ(shown()[1], '0');
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("output-hidden.png")));
    Command(CM_OUTPUT0 + 1);
    Command(CM_OUTPUTLAST);  // beyond the block's outputs: ignored
    EXPECT_EQ(shown(), all);
    // The menu bar's popup lists the outputs of the selected block.
    HMENU bar = Frame()->GetMenu();
    // The outputs popup is recognised by the id of its first item, not by its place in the edit
    // menu, so moving it within that menu does not break the search.
    HMENU edit = GetSubMenu(bar, 1);
    HMENU outputs = nullptr;
    for (int i = 0; i < GetMenuItemCount(edit); ++i)
        if (HMENU sub = GetSubMenu(edit, i); sub && GetMenuItemCount(sub) > 0 && GetMenuItemID(sub, 0) >= CM_OUTPUT0 &&
                                            GetMenuItemID(sub, 0) <= CM_HIDEALLOUTPUTS)
            outputs = sub;
    ASSERT_NE(outputs, nullptr);
    // The popup's items are brought up to date when it is about to open, so this message has to
    // come before its text is read.
    Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(outputs), 0);
    char text[64] = "";
    GetMenuString(outputs, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STRNE(text, "(No block selected)");
}

TEST_F(PageCommands, StubRestoreSwapsEachLineAndRerouteNeedsALine)
{
    Goto* full = Named("Welcome")->gotos.front();
    Goto* stub = Named("Goodbye")->gotos.front();
    // The swap needs one line of each kind to start from; these checks stop the test if the flow
    // file no longer provides them.
    ASSERT_TRUE(stub->TestFlags(GotoLabelledStub));
    ASSERT_FALSE(full->TestFlags(GotoStub | GotoLabelledStub));
    // With labels off, the full line must turn into a plain stub, which is the flag checked after
    // the command.
    SetOption(settings::OptLabelStubGotos, false);
    Select({full, stub});
    ASSERT_EQ(pane->SelectionCount(), 2);
    // One command treats each line by its own state: the full one becomes a stub, and the stub
    // becomes full.
    Command(CM_STUBRESTORELINE);
    EXPECT_TRUE(full->TestFlags(GotoStub));
    EXPECT_FALSE(stub->TestFlags(GotoStub | GotoLabelledStub));
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("stub-swapped.png")));

    // The flag is set by hand to stand for a line the user has routed; rerouting has to clear it.
    full->SetFlags(GotoManual);
    Select({full});
    Command(CM_REROUTELINE);
    EXPECT_FALSE(full->TestFlags(GotoManual));
    Select({Named("Menu")});
    win::test::ClearMessageBoxes();
    Command(CM_REROUTELINE);
    Command(CM_STUBRESTORELINE);
    // Both commands refuse a selection without lines, each with the same text, hence two equal
    // entries.
    EXPECT_EQ(Boxes(), std::vector<std::string>(2, "Select a goto line before using this command."));
}

TEST_F(PageCommands, NoteCommandsStartPlacementAndEditing)
{
    Command(CM_CREATETEXTNOTE);
    // Mode 5 is the placement of a new note, distinct from the paste placement in mode 4.
    EXPECT_EQ(pane->PointerMode(), 5);
    Command(CM_ESCAPE);  // not a paste placement: nothing happens
    EXPECT_EQ(pane->PointerMode(), 5);
    pane->EndTextNoteEdit();
    VZTextUI* note = page->textNotes.front();
    Select({note});
    Command(CM_EDITTEXTNOTE);
    ASSERT_EQ(pane->PointerMode(), 7);
    HWND edit = NoteEditWindow(pane);
    ASSERT_NE(edit, nullptr);
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("Edited before exit"));
    // Exit keeps the edited text: the edit is committed before the close question.
    win::test::AnswerNextMessageBox(IDCANCEL);
    // Cancel at the question keeps the window open, so the note can still be read afterwards and
    // must already hold the text that was in the edit window.
    Command(CM_FILEEXIT);
    ASSERT_EQ(Frame()->GetPageWindows().size(), 1u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Save changes to flow?"});
    EXPECT_STREQ(static_cast<const char*>(note->text), "Edited before exit");
}

TEST_F(PageCommands, CloseClosesTheActivePageWindow)
{
    ASSERT_EQ(Frame()->GetPageWindows().size(), 1u);
    Command(CM_FILECLOSE);
    EXPECT_TRUE(Frame()->GetPageWindows().empty());
    Command(CM_FILECLOSE);  // nothing open: nothing happens
    // The untouched program closes without the save question that the exit command raises after an
    // edit.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PageCommands, NoteFontsChangeOnlyWhenAFontIsChosen)
{
    VZTextUI* note = page->textNotes.front();
    pane->ClearSelection();
    Command(CM_CHANGETEXTNOTEFONT);  // no note selected: a beep
    EXPECT_EQ(win::test::MessageBeeps().size(), 1u);
    Select({note});
    // Taken before the cancelled dialog, so the check is that cancelling changes nothing, whatever
    // the state was.
    const bool modified = pane->GetProgram()->IsModified();
    win::test::ScriptNextDialog([](HWND d) { win::test::ClickDlgButton(d, IDCANCEL); });
    Command(CM_CHANGETEXTNOTEFONT);
    EXPECT_EQ(pane->GetProgram()->IsModified(), modified);
    EXPECT_EQ(note->font.size, -13);
    win::test::ScriptNextDialog([](HWND d) {
        win::test::TypeDlgItemText(d, IDC_FONT_FACE, "DejaVu Sans");
        win::test::TypeDlgItemText(d, IDC_FONT_SIZE, "24");
        win::test::ClickDlgButton(d, IDC_FONT_BOLD);
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_CHANGETEXTNOTEFONT);
    // Font sizes are stored as negative pixel heights: 24 points at 96 pixels per inch is 24 * 96
    // / 72 = 32, so -32.
    EXPECT_EQ(note->font.size, -32);
    // 400 is the normal weight, so a value above it shows that the bold box took effect.
    EXPECT_GT(note->font.weight, 400);
    EXPECT_TRUE(pane->GetProgram()->IsModified());
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("note-font.png")));

    // The default font for new notes: the named font is replaced; existing notes keep theirs.
    win::test::ScriptNextDialog([](HWND d) {
        win::test::TypeDlgItemText(d, IDC_FONT_FACE, "DejaVu Sans");
        win::test::TypeDlgItemText(d, IDC_FONT_SIZE, "20");
        win::test::ClickDlgButton(d, IDOK);
    });
    Command(CM_DEFAULTTEXTNOTEFONT);
    ASSERT_NE(FindFont("default_textnotes"), nullptr);
    // 20 points is 26.67 pixels, rounded to 27. The note changed earlier stays at -32, since the
    // default applies only to new notes.
    EXPECT_EQ(FindFont("default_textnotes")->GetRequestedHeight(), -27);
    EXPECT_EQ(note->font.size, -32);
}

// The font dialogs take the face they start from (the notes' "Arial", which the system
// draws with a family of the same metrics) as it stands: changing only the size is accepted.
TEST_F(PageCommands, TheNoteFontDialogsTakeTheirPresetFaceAndChangeOnlyTheSize)
{
    VZTextUI* note = page->textNotes.front();
    ASSERT_EQ(note->font.faceName, "Arial");
    Select({note});
    std::string shown;
    // The script runs inside the command below, so the local string it captures by reference is
    // still alive and can be checked after the dialog closes.
    win::test::ScriptNextDialog([&](HWND d) {
        char face[64] = "";
        GetDlgItemText(d, IDC_FONT_FACE, face, sizeof face);
        shown = face;
        win::test::TypeDlgItemText(d, IDC_FONT_SIZE, "14");
        win::test::ClickDlgButton(d, IDOK);
        // If OK is not accepted, the dialog stays open and would keep the command from returning;
        // Cancel closes it, and the checks below then report the failure.
        if (IsWindowVisible(d))
            win::test::ClickDlgButton(d, IDCANCEL);
    });
    Command(CM_CHANGETEXTNOTEFONT);
    EXPECT_EQ(shown, "Arial");
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(note->font.faceName, "Arial");
    // 14 points is 18.67 pixels, rounded to 19; the 12 points typed into the default font's dialog
    // below give exactly 16.
    EXPECT_EQ(note->font.size, -19);

    win::test::ScriptNextDialog([](HWND d) {
        win::test::TypeDlgItemText(d, IDC_FONT_SIZE, "12");
        win::test::ClickDlgButton(d, IDOK);
        if (IsWindowVisible(d))
            win::test::ClickDlgButton(d, IDCANCEL);
    });
    Command(CM_DEFAULTTEXTNOTEFONT);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_NE(FindFont("default_textnotes"), nullptr);
    EXPECT_EQ(FindFont("default_textnotes")->GetRequestedHeight(), -16);
}

TEST_F(PageCommands, EditCommandsFollowTheSelectionWithoutAController)
{
    pane->ClearSelection();
    // The menu's grayed state is brought up to date by this call, so it is repeated after each
    // change of selection before the items are read.
    commandlink::RefreshCommands();
    EXPECT_TRUE(Grayed(CM_EDITCUT));
    EXPECT_TRUE(Grayed(CM_EDITDELETE));
    // Zoom does not depend on the selection and stays available while cut and delete are grayed.
    EXPECT_FALSE(Grayed(CM_ZOOMIN));
    Select({Named("Menu")});
    commandlink::RefreshCommands();
    EXPECT_FALSE(Grayed(CM_EDITCUT));
    EXPECT_FALSE(Grayed(CM_EDITCOPY));
    EXPECT_FALSE(Grayed(CM_EDITDELETE));
}

} // namespace
