// The pointer machine of a real page pane driven by injected mouse input: modes, selection,
// status text, beeps and what happens to the model.
#include <gtest/gtest.h>

#include "page_fixture.h"

#include "canvas/bandlist.h"
#include "canvas/displayobjects.h"
#include "canvas/textnotes.h"
#include "model/clipboardprogram.h"
#include "vzui/commandids.h"
#include "vzui/statusline.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

namespace {

// Injects mouse messages into the flow file's page pane and compares the pane's state and the
// model with what each step should leave. The helpers turn a display object's logical rectangle
// into a device point, Mouse sends a message there and drains the event queue, and the tests then
// read the mode, selection, status line and beeps. Points hold only for the layout, zoom and
// scroll position they were taken at, so a test takes them again after changing any of these. The
// band list and the recorded beeps live outside the fixture, so tests end their drags and clear
// what they are about to count.
class PointerTest : public PageWindowTest {
protected:
    // The order matters: the application must run before a file can be opened, and the beeps are
    // cleared last so that none from opening is counted by a test. A fatal failure here keeps the
    // test body from running, so tests use pane and hwnd without checking them again.
    void SetUp() override
    {
        PageWindowTest::SetUp();
        Start();
        pane = Open(MakeFlowFile());
        ASSERT_NE(pane, nullptr);
        hwnd = pane->GetHandle();
        win::test::ClearMessageBeeps();
    }
    PowerBlock* BlockNamed(const char* name) { return pane->GetPage()->FindPowerBlock(name); }
    // The device point of the middle of a logical rectangle.
    POINT Middle(const RECT& r)
    {
        // Half the width is added to the left edge, and integer division drops a remainder: left
        // 20 and right 121 give 20 + 101 / 2 = 70. An empty rectangle gives its own corner, which
        // the segment test uses to convert a single point.
        std::int32_t x, y;
        pane->LogicalToDevice(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2, x, y);
        return POINT{x, y};
    }
    POINT IconOf(const char* name)
    {
        // The cast relies on the display class asked for, with no check at run time. A fatal
        // assertion cannot be used in a function that returns a value, so a missing object is
        // reported as a plain failure and the point falls back to 0, 0.
        auto* d = static_cast<PowerBlockObject*>(pane->FindDisplayObject(BlockNamed(name), BlockDisplayClass));
        EXPECT_NE(d, nullptr) << name;
        return d ? Middle(d->iconBox) : POINT{};
    }
    POINT OutputOf(const char* name, int index)
    {
        // The index counts from zero, and at() throws for an output the block does not have
        // instead of reading past the end.
        PowerBlock* b = BlockNamed(name);
        auto* d = pane->FindDisplayObject(b->gotoBlocks.at(static_cast<std::size_t>(index)), OutputBoxDisplayClass);
        EXPECT_NE(d, nullptr);
        return d ? Middle(d->rect) : POINT{};
    }
    POINT NoteCentre()
    {
        VZTextUI* note = pane->GetPage()->textNotes.front();
        auto* d = pane->FindDisplayObject(note, TextNoteDisplayClass);
        EXPECT_NE(d, nullptr);
        return d ? Middle(d->rect) : POINT{};
    }
    void Mouse(UINT message, POINT p, WPARAM keys = 0)
    {
        win::test::Mouse(hwnd, message, p.x, p.y, keys);
        // Work that the message queued is done before the caller reads the pane, so an expectation
        // can follow a Mouse call directly.
        win::test::ProcessEvents();
    }
    void Click(POINT p, WPARAM keys = 0)
    {
        // The press carries MK_LBUTTON and the release does not, as Windows reports the buttons
        // that are down after the event. Modifiers such as MK_SHIFT stay in both messages.
        Mouse(WM_LBUTTONDOWN, p, keys | MK_LBUTTON);
        Mouse(WM_LBUTTONUP, p, keys);
    }
    std::string Status() const
    {
        StatusLineChild* line = Frame()->GetStatusLine();
        // A std::string must not be built from a null pointer, so a missing status line and a
        // missing text both read as an empty string.
        return line && line->GetText() ? line->GetText() : "";
    }
    std::vector<std::string> SelectedNames()
    {
        std::vector<std::string> names;
        for (UIObject* o : pane->GetSelection().items()) {
            if (o->isA() == PowerBlockClassId)
                names.push_back(static_cast<PowerBlock*>(o)->name);
            else if (o->isA() == TextNoteClassId)
                names.push_back("note");
            else
                names.push_back("other");
        }
        // Sorted so that comparisons do not depend on the order of selection. Capitals sort before
        // small letters, so "Menu" and "Welcome" come before "note".
        std::sort(names.begin(), names.end());
        return names;
    }

    EditChild* pane = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(PointerTest, AClickSelectsABlockAndADragStartsOnlyAfterFourPixels)
{
    const POINT welcome = IconOf("Welcome");
    Mouse(WM_LBUTTONDOWN, welcome, MK_LBUTTON);
    // The modes as these tests meet them: 0 idle, 1 pressed but not moved far enough, 2 dragging,
    // 3 rubber band, 4 waiting to place a paste, 5 waiting to place a note, 6 sizing that note and
    // 7 editing a note's text.
    EXPECT_EQ(pane->PointerMode(), 1);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Welcome"});
    EXPECT_EQ(Status(), "Drag Block to new location or double click to edit properties.");
    // Three pixels on both axes is more than four in a straight line (about 4.2), yet the drag
    // must not start. The next move, four on x and none on y, does start it, so the threshold
    // applies to each axis by itself.
    Mouse(WM_MOUSEMOVE, POINT{welcome.x + 3, welcome.y + 3}, MK_LBUTTON);
    EXPECT_EQ(pane->PointerMode(), 1);
    // A lone block is dragged as an image by the main window's drag manager.
    Mouse(WM_MOUSEMOVE, POINT{welcome.x + 4, welcome.y}, MK_LBUTTON);
    EXPECT_EQ(pane->PointerMode(), 2);
    EXPECT_TRUE(VZMainFrame::GetFrameWindow()->IsDragging());
    Mouse(WM_LBUTTONUP, POINT{welcome.x + 4, welcome.y});
    EXPECT_EQ(pane->PointerMode(), 0);
    EXPECT_FALSE(VZMainFrame::GetFrameWindow()->IsDragging());
}

TEST_F(PointerTest, TwoSelectedBlocksAreDraggedWithOutlinesAndMovedTogether)
{
    PowerBlock* welcome = BlockNamed("Welcome");
    PowerBlock* menu = BlockNamed("Menu");
    // Taken before the drag, while Welcome is at x 340 and Menu at 680, so the distance to be kept
    // is 340.
    const std::int32_t distance = menu->x - welcome->x;
    Click(IconOf("Welcome"));
    // Shift adds Menu to the selection already on the press. The button stays down, so this same
    // press is also the start of the drag.
    Mouse(WM_LBUTTONDOWN, IconOf("Menu"), MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Menu", "Welcome"}));
    const POINT from = IconOf("Menu");
    const POINT to{from.x + 40, from.y + 120};
    Mouse(WM_MOUSEMOVE, POINT{from.x + 10, from.y + 10}, MK_LBUTTON);
    EXPECT_EQ(pane->PointerMode(), 2);
    // Unlike a lone block, several selected objects are dragged as shapes of the shared band list,
    // one for each block here. The list must name this pane while the drag lasts and be empty
    // after the drop.
    EXPECT_EQ(TheBandList().Pane(), pane);
    EXPECT_EQ(TheBandList().Count(), 2u);
    EXPECT_EQ(Status(), "Moving...");
    Mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, to);
    EXPECT_EQ(pane->PointerMode(), 0);
    EXPECT_EQ(TheBandList().Count(), 0u);
    // The drop is checked loosely for how far it went but exactly for the blocks' places relative
    // to each other: the same distance on x and the same y.
    EXPECT_GT(welcome->y, 68);
    EXPECT_EQ(menu->x - welcome->x, distance);
    EXPECT_EQ(menu->y, welcome->y);
    EXPECT_TRUE(win::test::MessageBeeps().empty());
    // The blocks are shown where they now are.
    auto* d = static_cast<PowerBlockObject*>(pane->FindDisplayObject(menu, BlockDisplayClass));
    ASSERT_NE(d, nullptr);
    std::int32_t x, y;
    // The expected rectangle is worked out from the model, from units to logical coordinates to
    // the block's rectangle. A drop that moved the model but left the old display object behind
    // would fail here.
    pane->UnitsToLogical(menu->x, menu->y, x, y);
    const RECT expected = pane->BlockRectAt(x, y);
    EXPECT_EQ(d->rect.top, expected.top);
}

TEST_F(PointerTest, TwoBlocksDroppedOutsideEveryPaneBeepAndStay)
{
    Click(IconOf("Welcome"));
    Mouse(WM_LBUTTONDOWN, IconOf("Menu"), MK_LBUTTON | MK_SHIFT);
    const POINT from = IconOf("Menu");
    Mouse(WM_MOUSEMOVE, POINT{from.x + 10, from.y}, MK_LBUTTON);
    ASSERT_EQ(pane->PointerMode(), 2);
    // Far outside the main window: no pane there.
    const POINT outside{-3000, -3000};
    Mouse(WM_MOUSEMOVE, outside, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, outside);
    EXPECT_EQ(pane->PointerMode(), 0);
    // The refused drop beeps once for the whole selection, not once per block. The size is
    // asserted because the next line reads the first entry.
    ASSERT_EQ(win::test::MessageBeeps().size(), 1u);
    EXPECT_EQ(win::test::MessageBeeps()[0].type, UINT(MB_ICONWARNING));
    EXPECT_EQ(BlockNamed("Welcome")->x, 340);
    EXPECT_EQ(BlockNamed("Menu")->x, 680);
}

TEST_F(PointerTest, ARightPressMidDragCancelsItWithoutAMenu)
{
    Click(IconOf("Welcome"));
    Mouse(WM_LBUTTONDOWN, IconOf("Menu"), MK_LBUTTON | MK_SHIFT);
    const POINT from = IconOf("Menu");
    Mouse(WM_MOUSEMOVE, POINT{from.x + 30, from.y + 30}, MK_LBUTTON);
    ASSERT_EQ(pane->PointerMode(), 2);
    win::test::AnswerNextPopupMenu(0);
    Mouse(WM_RBUTTONDOWN, POINT{from.x + 30, from.y + 30}, MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(pane->PointerMode(), 0);
    EXPECT_EQ(TheBandList().Count(), 0u);
    // The button is still down when the right press cancels, so its release arrives in the idle
    // mode. It must not drop the blocks after all, which the unchanged 680 and 68 show.
    Mouse(WM_LBUTTONUP, POINT{from.x + 30, from.y + 30});
    EXPECT_EQ(BlockNamed("Menu")->x, 680);
    EXPECT_EQ(BlockNamed("Menu")->y, 68);
}

TEST_F(PointerTest, EmptySpaceClearsOrKeepsTheSelectionAndTheBandSelectsBlocksAndNotes)
{
    Click(IconOf("Welcome"));
    ASSERT_EQ(SelectedNames().size(), 1u);
    // Shift on empty space keeps the selection and starts no band.
    const POINT empty{300, 300};
    Mouse(WM_LBUTTONDOWN, empty, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(pane->PointerMode(), 0);
    EXPECT_EQ(SelectedNames().size(), 1u);
    Mouse(WM_LBUTTONUP, empty, MK_SHIFT);
    // Without Shift a press and release clears it and selects nothing.
    Click(empty);
    EXPECT_TRUE(SelectedNames().empty());
    // A band from the top-left corner over everything but the start block's column.
    Mouse(WM_LBUTTONDOWN, POINT{2, 90}, MK_LBUTTON);
    EXPECT_EQ(pane->PointerMode(), 3);
    const POINT far{760, 520};
    Mouse(WM_MOUSEMOVE, far, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, far);
    EXPECT_EQ(pane->PointerMode(), 0);
    const std::vector<std::string> got = SelectedNames();
    EXPECT_NE(std::find(got.begin(), got.end(), "note"), got.end());
    EXPECT_EQ(std::count(got.begin(), got.end(), "other"), 0) << "lines are not selected by the band";
    // The page has one note, and lines were ruled out above, so three or more names mean that at
    // least two blocks were caught as well.
    EXPECT_GE(got.size(), 3u);
}

TEST_F(PointerTest, ABandDrawnAndRemovedLeavesThePixelsAsTheyWere)
{
    win::test::ProcessEvents();
    // The samples lie inside the band, each ten pixels from a side: 100 is ten right of 90, 60 ten
    // below 50, 200 ten above 210 and 250 ten left of 260.
    const COLORREF before[3] = {win::test::WindowPixel(hwnd, 100, 60), win::test::WindowPixel(hwnd, 100, 200),
                                win::test::WindowPixel(hwnd, 250, 130)};
    const RECT band{90, 50, 260, 210};
    pane->DrawRubberBand(band);
    // This point is on the band's top side, y = 50. The colour it must not have is chosen from the
    // sample ten pixels below it: black if that one was black, otherwise white.
    EXPECT_NE(win::test::WindowPixel(hwnd, 100, 50), before[0] == RGB(0, 0, 0) ? RGB(0, 0, 0) : RGB(255, 255, 255));
    // Drawing the same rectangle a second time takes it away, because XOR with the same value
    // twice gives back the first pixel. A rectangle that differed at all would leave parts of both
    // on the page.
    pane->DrawRubberBand(band);
    EXPECT_EQ(win::test::WindowPixel(hwnd, 100, 60), before[0]);
    EXPECT_EQ(win::test::WindowPixel(hwnd, 100, 200), before[1]);
    EXPECT_EQ(win::test::WindowPixel(hwnd, 250, 130), before[2]);
    BandList& bands = TheBandList();
    bands.Begin(pane, 0, 0);
    bands.AddLine(10, 10, 200, 10);
    bands.AddRect(RECT{20, 20, 120, 90});
    // The point lies on the top side of the rectangle (y = 20, x from 20 to 120) and off the line
    // at y = 10. It is read before Show, so it holds the page's own colour.
    const COLORREF edge = win::test::WindowPixel(hwnd, 50, 20);
    bands.Show(true);
    EXPECT_NE(win::test::WindowPixel(hwnd, 50, 20), edge);
    // The shapes are moved before they are cleared, so Clear has to erase them at their present
    // place and not where Show first drew them.
    bands.MoveTo(5, 5);
    bands.Clear();
    EXPECT_EQ(win::test::WindowPixel(hwnd, 50, 20), edge);
}

TEST_F(PointerTest, AnOutputBoxPressedAndMovedFlushesTheSelectionAndDragsNothing)
{
    const POINT box = OutputOf("Welcome", 1);
    Mouse(WM_LBUTTONDOWN, box, MK_LBUTTON);
    EXPECT_EQ(pane->PointerMode(), 1);
    EXPECT_EQ(Status(), "Select Block to connect to.");
    Mouse(WM_MOUSEMOVE, POINT{box.x + 4, box.y}, MK_LBUTTON);
    // Four pixels would turn a pressed block into a drag. An output box goes back to idle instead
    // and loses its selection, so the release that follows has nothing to finish or connect.
    EXPECT_EQ(pane->PointerMode(), 0);
    EXPECT_TRUE(SelectedNames().empty());
    Mouse(WM_LBUTTONUP, POINT{box.x + 4, box.y});
}

TEST_F(PointerTest, OutputsAreConnectedByALeftClickAndStubbedByARightClick)
{
    PowerBlock* welcome = BlockNamed("Welcome");
    const std::string output = welcome->gotoBlocks.at(1)->outputName;
    // The output must start unconnected, or the goto found after the two clicks could be one that
    // the file already had.
    ASSERT_EQ(welcome->FindGoto(output.c_str()), nullptr);
    Click(OutputOf("Welcome", 1));
    Click(IconOf("Goodbye"));
    Goto* g = welcome->FindGoto(output.c_str());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->target, BlockNamed("Goodbye"));
    EXPECT_FALSE(g->TestFlags(GotoStub | GotoLabelledStub));
    EXPECT_TRUE(SelectedNames().empty());
    EXPECT_NE(pane->FindDisplayObject(g, LineSegmentDisplayClass), nullptr);
    // A right click on a block with an output selected makes a stub and shows no menu.
    Click(OutputOf("Welcome", 1));
    Mouse(WM_RBUTTONDOWN, IconOf("Menu"), MK_RBUTTON);
    Mouse(WM_RBUTTONUP, IconOf("Menu"));
    // Looked up again by output name, because the right click gives the output a new target and
    // the earlier pointer need not be the goto it has now.
    g = welcome->FindGoto(output.c_str());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->target, BlockNamed("Menu"));
    EXPECT_TRUE(g->TestFlags(GotoStub | GotoLabelledStub));
}

TEST_F(PointerTest, NotePlacementCancelsAtANegativePointAndSizesFromTheOrigin)
{
    pane->BeginTextNotePlacement();
    EXPECT_EQ(pane->PointerMode(), 5);
    Mouse(WM_LBUTTONDOWN, POINT{-5, -5}, MK_LBUTTON);
    EXPECT_EQ(pane->PointerMode(), 0);
    pane->BeginTextNotePlacement();
    Mouse(WM_LBUTTONDOWN, POINT{0, 0}, MK_LBUTTON);
    // Zero is still a valid corner while -5 cancelled the placement, so a check that also refused
    // zero would fail here. The band starts one pixel wide and high at the press, from 0 to 1 on
    // both axes, before any move.
    EXPECT_EQ(pane->PointerMode(), 6);
    EXPECT_EQ(pane->GetNoteBand().left, 0);
    EXPECT_EQ(pane->GetNoteBand().top, 0);
    EXPECT_EQ(pane->GetNoteBand().right, 1);
    EXPECT_EQ(pane->GetNoteBand().bottom, 1);
    // A right press cancels the sizing.
    Mouse(WM_RBUTTONDOWN, POINT{40, 40}, MK_RBUTTON);
    EXPECT_EQ(pane->PointerMode(), 0);
    EXPECT_EQ(pane->GetPage()->textNotes.size(), 1u);
}

TEST_F(PointerTest, ANoteIsDrawnTypedEndedByAClickOutsideSavedAndReloaded)
{
    const std::size_t before = pane->GetPage()->textNotes.size();
    pane->BeginTextNotePlacement();
    Mouse(WM_LBUTTONDOWN, POINT{420, 260}, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, POINT{600, 330}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, POINT{600, 330});
    // The release itself puts the note on the page and opens its editor, so the model already
    // holds the note before any text is typed.
    ASSERT_EQ(pane->GetPage()->textNotes.size(), before + 1);
    ASSERT_EQ(pane->PointerMode(), 7);
    VZTextUI* note = pane->GetEditedTextNote();
    ASSERT_NE(note, nullptr);
    // The open note has no display object in its pane.
    EXPECT_EQ(pane->FindDisplayObject(note, TextNoteDisplayClass), nullptr);
    win::test::ProcessEvents();
    EXPECT_TRUE(win::test::SaveWindowPng(Frame()->ActivePageWindow()->GetHandle(), PngPath("note-editing.png")));
    // Typing: the whole record's worth, and one more that the editor refuses.
    std::string text(VZTextBase::MaxText + 1, 'n');
    // The editor is found through the keyboard focus, which it must have taken when the note was
    // opened. The text prepared for it is one character longer than a note can hold.
    HWND edit = ::GetFocus();
    ASSERT_NE(edit, nullptr);
    ::SetWindowText(edit, text.substr(0, 5).c_str());
    win::test::Key(edit, 'X', 0, "X");
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A click outside the editor ends the edit.
    Click(POINT{20, 20});
    EXPECT_EQ(pane->PointerMode(), 0);
    // MaxText + 1 characters were put in and MaxText remain. The short text and the X typed
    // earlier are gone, because the whole content was selected before it was replaced.
    EXPECT_EQ(std::string(static_cast<const char*>(note->text)).size(), std::size_t(VZTextBase::MaxText));
    EXPECT_NE(pane->FindDisplayObject(note, TextNoteDisplayClass), nullptr);
    EXPECT_GT(note->right, note->left);
    EXPECT_GT(note->bottom, note->top);
    // Saved and read back, the text is whole.
    ASSERT_EQ(Frame()->SaveActiveProgram(), 1);
    const std::string path = pane->GetProgram()->FilePath();
    // This loads a second program, separate from the one in the window, so it shows what the file
    // holds and not what memory holds. The test owns it and deletes it below.
    Program* reread = LoadProgramFile(path.c_str());
    ASSERT_NE(reread, nullptr);
    bool found = false;
    for (VZTextUI* n : reread->FindMainPage()->textNotes)
        found = found || std::string(static_cast<const char*>(n->text)) == text.substr(0, VZTextBase::MaxText);
    EXPECT_TRUE(found);
    delete reread;
}

TEST_F(PointerTest, ResizingTheEditorByItsBorderResizesTheNote)
{
    VZTextUI* note = pane->GetPage()->textNotes.front();
    const std::int32_t width = note->right - note->left, height = note->bottom - note->top;
    Mouse(WM_LBUTTONDBLCLK, NoteCentre(), MK_LBUTTON);
    ASSERT_EQ(pane->PointerMode(), 7);
    ASSERT_EQ(pane->GetEditedTextNote(), note);
    HWND edit = ::GetFocus();
    ASSERT_TRUE(win::test::DragSizingBorder(edit, 80, 40));
    // The note is measured after the edit has ended. The border is dragged in pixels while the
    // note is kept in its own coordinates, so the test asks only that both sides grew.
    pane->EndTextNoteEdit();
    EXPECT_EQ(pane->PointerMode(), 0);
    EXPECT_GT(note->right - note->left, width);
    EXPECT_GT(note->bottom - note->top, height);
    EXPECT_EQ(std::string(static_cast<const char*>(note->text)), "Callers hear the welcome\r\nand the menu.");
    // Ending an edit that is not open changes nothing.
    const std::int32_t right = note->right;
    pane->EndTextNoteEdit();
    EXPECT_EQ(note->right, right);
}

TEST_F(PointerTest, ADragOutwardsScrollsOneLinePerMove)
{
    Click(IconOf("Welcome"));
    Mouse(WM_LBUTTONDOWN, IconOf("Menu"), MK_LBUTTON | MK_SHIFT);
    const POINT from = IconOf("Menu");
    Mouse(WM_MOUSEMOVE, POINT{from.x + 10, from.y}, MK_LBUTTON);
    ASSERT_EQ(pane->PointerMode(), 2);
    RECT client;
    ::GetClientRect(hwnd, &client);
    // Scrolling depends on the direction of the move as well as on the place. Going from 5 to 9
    // pixels below the pane adds a line, while going from 9 back to 7 adds none although the
    // pointer is still outside. The first check expects exactly one line, so the pane must start
    // unscrolled.
    const LONG line = pane->LineUnit(false);
    // Below the pane and moving down: one line each time.
    Mouse(WM_MOUSEMOVE, POINT{from.x, client.bottom + 5}, MK_LBUTTON);
    EXPECT_EQ(pane->GetScrollOrigin().y, line);
    Mouse(WM_MOUSEMOVE, POINT{from.x, client.bottom + 9}, MK_LBUTTON);
    EXPECT_EQ(pane->GetScrollOrigin().y, 2 * line);
    // Moving back up, still outside: no scroll.
    Mouse(WM_MOUSEMOVE, POINT{from.x, client.bottom + 7}, MK_LBUTTON);
    EXPECT_EQ(pane->GetScrollOrigin().y, 2 * line);
    // Inside: none either.
    Mouse(WM_MOUSEMOVE, POINT{from.x, client.bottom - 20}, MK_LBUTTON);
    EXPECT_EQ(pane->GetScrollOrigin().y, 2 * line);
    // Cancelling ends the drag before the test does, so no outlines are left in the band list that
    // all panes share.
    Mouse(WM_RBUTTONDOWN, POINT{from.x, client.bottom - 20}, MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(pane->PointerMode(), 0);
}

TEST_F(PointerTest, PastePlacementIsCancelledByARightPressOrAPressOutsideEveryPage)
{
    pane->BeginPastePlacement();
    EXPECT_EQ(pane->PointerMode(), 4);
    Mouse(WM_RBUTTONDOWN, POINT{100, 100}, MK_RBUTTON);
    EXPECT_EQ(pane->PointerMode(), 0);
    pane->BeginPastePlacement();
    Mouse(WM_LBUTTONDOWN, POINT{-3000, -3000}, MK_LBUTTON);
    EXPECT_EQ(pane->PointerMode(), 0);
    EXPECT_EQ(pane->GetPage()->blocks.size(), 4u);
}

TEST_F(PointerTest, HoverHintsFollowThePointer)
{
    Mouse(WM_MOUSEMOVE, OutputOf("Welcome", 0));
    EXPECT_EQ(Status(), "Click to connect this output to a Block.");
    Mouse(WM_MOUSEMOVE, NoteCentre());
    // The note's text breaks its line with a carriage return and a line feed. Each becomes a blank
    // on the status line, hence the two spaces after "welcome".
    EXPECT_EQ(Status(), "Callers hear the welcome  and the menu.");
    Mouse(WM_MOUSEMOVE, POINT{300, 300});
    EXPECT_EQ(Status(), "");
}

} // namespace

namespace {

// Scripts of injected mouse events on the page's goto lines, each with what the pane and the
// model must show afterwards.
struct Script {
    const char* name;
    const char* from;                        // the block whose first goto is grabbed
    // A function and not a pointer, because the goto is looked up only when its script runs.
    std::function<Segment*(Goto*)> segment;  // the grabbed segment
    bool moved;                              // the segment is moved (else refused with a beep)
};

} // namespace

// An inner segment of a line dragged down moves there and makes the line hand-made; a stub's
// only segment dragged is refused with a warning beep and stays.
TEST_F(PointerTest, SegmentDragScripts)
{
    const Script scripts[] = {
        {"an inner segment dragged", "Menu",
         [](Goto* g) { return g->segments.at(2); }, true},
        {"a stub's segment refused", "Goodbye",
         [](Goto* g) { return g->segments.front(); }, false},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        // The scripts run one after another on the same pane, so beeps and selection left by one
        // must not count for the next.
        win::test::ClearMessageBeeps();
        pane->ClearSelection();
        PowerBlock* from = BlockNamed(s.from);
        ASSERT_TRUE(from && !from->gotos.empty());
        Goto* g = from->gotos.front();
        Segment* grabbed = s.segment(g);
        const std::int32_t fromY = grabbed->fromY, toY = grabbed->toY;
        const std::size_t count = g->segments.size();
        auto* shown = pane->FindDisplayObject(grabbed, LineSegmentDisplayClass);
        ASSERT_NE(shown, nullptr);
        // A point where the segment itself is on top (output boxes, joints and other lines
        // may lie over parts of it).
        POINT at{-1, -1};
        // The scan runs along the segment's middle height in logical coordinates and stops at the
        // first x where the hit test returns this very object. That point is then converted to
        // device pixels for the mouse, and at.x stays -1 if none is found.
        const LONG y = shown->rect.top + (shown->rect.bottom - shown->rect.top) / 2;
        for (LONG x = shown->rect.left; x <= shown->rect.right && at.x < 0; ++x)
            if (pane->HitTest(x, y) == shown)
                at = Middle(RECT{x, y, x, y});
        ASSERT_GE(at.x, 0);
        Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
        EXPECT_EQ(pane->PointerMode(), 1);
        EXPECT_EQ(pane->FirstSelected(), g);
        Mouse(WM_MOUSEMOVE, POINT{at.x, at.y + 10}, MK_LBUTTON);
        EXPECT_EQ(pane->PointerMode(), 2);
        EXPECT_EQ(Status(), "Manually rerouting line...");
        // A refused target shows no outline.
        EXPECT_EQ(TheBandList().Count(), s.moved ? 3u : 0u);
        const POINT drop{at.x, at.y + 40};
        Mouse(WM_MOUSEMOVE, drop, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, drop);
        EXPECT_EQ(pane->PointerMode(), 0);
        EXPECT_EQ(TheBandList().Count(), 0u);
        EXPECT_EQ(pane->FirstSelected(), g);
        if (s.moved) {
            EXPECT_TRUE(win::test::MessageBeeps().empty());
            std::int32_t lx, ly, ux, uy;
            // The expected height comes from the drop point itself, taken from device pixels to
            // logical coordinates to units. Both ends must lie exactly there, so the dragged
            // segment stays horizontal.
            pane->DeviceToLogical(drop.x, drop.y, lx, ly);
            pane->LogicalToUnits(lx, ly, ux, uy);
            ASSERT_EQ(g->IndexOfSegment(grabbed), 2);
            EXPECT_EQ(grabbed->fromY, uy);
            EXPECT_EQ(grabbed->toY, uy);
            EXPECT_TRUE(g->TestFlags(GotoManual));
            // Its neighbours followed: the line is still one chain.
            for (std::size_t i = 0; i + 1 < g->segments.size(); ++i) {
                // The list runs against the line's direction: a segment begins where the one after
                // it in the list ends. The first entry is therefore the line's last stretch.
                EXPECT_EQ(g->segments[i]->fromX, g->segments[i + 1]->toX) << i;
                EXPECT_EQ(g->segments[i]->fromY, g->segments[i + 1]->toY) << i;
            }
            // Looked up anew by its segment, since the object found before the drag may have been
            // replaced when the line was laid out again.
            EXPECT_NE(pane->FindDisplayObject(grabbed, LineSegmentDisplayClass), nullptr);
        } else {
            ASSERT_EQ(win::test::MessageBeeps().size(), 1u);
            EXPECT_EQ(win::test::MessageBeeps()[0].type, UINT(MB_ICONWARNING));
            EXPECT_EQ(grabbed->fromY, fromY);
            EXPECT_EQ(grabbed->toY, toY);
            EXPECT_EQ(g->segments.size(), count);
            EXPECT_FALSE(g->TestFlags(GotoManual));
        }
    }
}

// A verification page's End block on the clipboard: the placement press refuses it on the
// main page and on a verification page with its message, and pastes it on a SuperBlock page.
TEST_F(PointerTest, AnEndBlockIsPlacedOnlyOnASuperBlockPage)
{
    auto windowOf = [](EditChild* p) { return dynamic_cast<EditMDI*>(p->GetParentO()); };
    Program* program = pane->GetProgram();
    auto addPage = [&](const char* name, int type) {
        auto* page = new Page(program, name, type, 0);
        program->AddPage(page);
        // This gives the new page the blocks its type starts with. The Success block copied below
        // comes from here.
        EXPECT_TRUE(page->AddSubPageBlocks(type));
        EditMDI* window = Frame()->OpenPageWindow(program, page);
        win::test::ProcessEvents();
        return window ? dynamic_cast<EditChild*>(window->FindPane(PanePage)) : nullptr;
    };
    EditChild* check = addPage("Check", VerificationPageType);
    EditChild* billing = addPage("Billing", SuperBlockPageType);
    ASSERT_TRUE(check && billing);
    // Copied from the verification page as the Copy command copies it.
    Frame()->ActivatePageWindow(windowOf(check));
    PowerBlock* success = check->GetPage()->FindPowerBlock("Success");
    ASSERT_NE(success, nullptr);
    ASSERT_TRUE(check->SelectObject(success, true, 1));
    win::test::ClearMessageBoxes();
    // The command goes to the frame and not to a pane, so the verification page's window has to be
    // the active one and the block selected before it is sent.
    Frame()->SendMessage(WM_COMMAND, CM_EDITCOPY, 0);
    win::test::ProcessEvents();
    ASSERT_TRUE(win::test::MessageBoxes().empty()) << win::test::MessageBoxes().front().text;
    // The cases below depend on this mark. Without it a refusal would not show that the End block
    // was the reason.
    ASSERT_EQ(UIMDIFrame::Clipboard()->holdsVerificationEnd, 1);

    struct Case {
        EditChild* target;
        const char* message; // none: pasted
    };
    const Case cases[] = {
        {pane, "The clipboard contains an End Block, which cannot be added to Main."},
        {check, "The clipboard contains an End Block, which cannot be added to verification blocks."},
        {billing, nullptr},
    };
    // One copy serves all the cases, so neither a refusal nor a paste may empty the clipboard.
    // Blocks are counted anew for each target because the pages start with different numbers of
    // them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->GetPage()->name);
        Frame()->ActivatePageWindow(windowOf(c.target));
        win::test::ProcessEvents();
        const std::size_t blocks = c.target->GetPage()->blocks.size();
        win::test::ClearMessageBoxes();
        c.target->BeginPastePlacement();
        ASSERT_EQ(c.target->PointerMode(), 4);
        // Sent to the target's own window, because the fixture's Mouse helper sends to the flow
        // page's pane.
        win::test::Mouse(c.target->GetHandle(), WM_LBUTTONDOWN, 200, 260, MK_LBUTTON);
        win::test::Mouse(c.target->GetHandle(), WM_LBUTTONUP, 200, 260);
        win::test::ProcessEvents();
        EXPECT_EQ(c.target->PointerMode(), 0);
        if (c.message) {
            ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
            EXPECT_EQ(win::test::MessageBoxes()[0].text, c.message);
            EXPECT_EQ(win::test::MessageBoxes()[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
            EXPECT_EQ(c.target->GetPage()->blocks.size(), blocks);
        } else {
            EXPECT_TRUE(win::test::MessageBoxes().empty());
            EXPECT_EQ(c.target->GetPage()->blocks.size(), blocks + 1);
        }
    }
}

namespace {

std::string FileBytes(const std::string& path)
{
    // Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
    // cannot be opened reads as an empty string, so callers first assert that the picture was
    // saved.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Every pixel of the pane is as it was after a rubber band, band-list shapes or a drag's
// outlines were drawn and removed by drawing them again (the pictures are compared whole).
TEST_F(PointerTest, XorShapesDrawnAndRemovedLeaveEveryPixel)
{
    win::test::ProcessEvents();
    struct Case {
        const char* name;
        std::function<void()> draw, remove;
    };
    const RECT band{90, 50, 260, 210};
    const POINT from = IconOf("Menu");
    const Case cases[] = {
        {"rubber band", [&] { pane->DrawRubberBand(band); }, [&] { pane->DrawRubberBand(band); }},
        {"band list",
         [&] {
             TheBandList().Begin(pane, 0, 0);
             TheBandList().AddLine(10, 10, 200, 10);
             TheBandList().AddRect(RECT{20, 20, 120, 90});
             TheBandList().Show(true);
             TheBandList().MoveTo(35, 45);
         },
         [&] { TheBandList().Clear(); }},
        {"outlines of two dragged blocks",
         [&] {
             Mouse(WM_MOUSEMOVE, POINT{from.x + 30, from.y + 60}, MK_LBUTTON);
             // A fatal assertion inside a lambda leaves only the lambda. The test goes on to
             // compare the pictures even if the drag did not start.
             ASSERT_EQ(pane->PointerMode(), 2);
         },
         [&] { Mouse(WM_RBUTTONDOWN, POINT{from.x + 30, from.y + 60}, MK_LBUTTON | MK_RBUTTON); }},
    };
    // The blocks are selected and the button pressed before the first picture, so the selection
    // marks are the same in all of them. The drag has to be the last case, because its right press
    // ends the press that the move needs.
    Click(IconOf("Welcome"));
    Mouse(WM_LBUTTONDOWN, from, MK_LBUTTON | MK_SHIFT); // pressed, not yet dragging
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = PngPath("xor-before.png"), during = PngPath("xor-during.png"),
                          after = PngPath("xor-after.png");
        ASSERT_TRUE(win::test::SaveWindowPng(hwnd, before));
        c.draw();
        ASSERT_TRUE(win::test::SaveWindowPng(hwnd, during));
        c.remove();
        ASSERT_TRUE(win::test::SaveWindowPng(hwnd, after));
        // This keeps the next check meaningful: a shape that drew nothing would also leave the
        // page unchanged. Comparing files works because the same pixels written by the same
        // encoder give the same bytes.
        EXPECT_NE(FileBytes(during), FileBytes(before));
        EXPECT_EQ(FileBytes(after), FileBytes(before));
    }
    EXPECT_EQ(pane->PointerMode(), 0);
}

// Two blocks dragged to the left edge: the leftmost lands at 20 and the distance stays,
// also when both lay beyond 1000 units (the true minimum, not a fixed start of 1000).
TEST_F(PointerTest, BlocksDraggedPastTheLeftEdgeLandAtTwenty)
{
    PowerBlock* welcome = BlockNamed("Welcome");
    PowerBlock* menu = BlockNamed("Menu");
    pane->SetZoom(35, true); // room for blocks beyond 1000 units
    for (std::int32_t left : {340, 1100}) {
        SCOPED_TRACE(left);
        welcome->MoveTo(left, 68);
        menu->MoveTo(left + 340, 68);
        // MoveTo changes the model, while the icon positions used below are read from display
        // objects, so the page is laid out again first.
        pane->Rebuild();
        win::test::ProcessEvents();
        pane->ClearSelection();
        Click(IconOf("Welcome"));
        const POINT from = IconOf("Menu");
        Mouse(WM_LBUTTONDOWN, from, MK_LBUTTON | MK_SHIFT);
        Mouse(WM_MOUSEMOVE, POINT{from.x - 10, from.y}, MK_LBUTTON);
        ASSERT_EQ(pane->PointerMode(), 2);
        Mouse(WM_MOUSEMOVE, POINT{2, from.y}, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, POINT{2, from.y});
        // The whole selection is shifted by what brings its leftmost block to 20. From 340 that is
        // -320, which takes Menu from 680 to 360; from 1100 it is -1080, which takes Menu from
        // 1440 to 360 too.
        EXPECT_EQ(welcome->x, 20);
        EXPECT_EQ(menu->x - welcome->x, 340);
        EXPECT_EQ(menu->y, welcome->y);
    }
}

// Two page windows on one page: a deleted block leaves the selection of both, and closing a
// window in the middle of its drag ends the drag, so the other window drags as before.
TEST_F(PointerTest, TwoPageWindowsShareDeletionsAndAClosedOneEndsItsDrag)
{
    auto* first = dynamic_cast<EditMDI*>(pane->GetParentO());
    EditMDI* second = Frame()->OpenPageWindow(pane->GetProgram(), pane->GetPage());
    win::test::ProcessEvents();
    ASSERT_TRUE(first && second);
    auto* other = dynamic_cast<EditChild*>(second->FindPane(PanePage));
    ASSERT_NE(other, nullptr);
    PowerBlock* goodbye = BlockNamed("Goodbye");
    for (EditChild* p : {pane, other})
        ASSERT_TRUE(p->SelectObject(goodbye, true, 1));
    // This is just the notice of a deletion: the block stays on the page. Both panes must drop it
    // from their selection, and the notice of kind 4 below brings it back for the rest of the
    // test.
    Frame()->NotifyObjectChanged(goodbye, 3, 3);
    EXPECT_FALSE(pane->IsSelected(goodbye));
    EXPECT_FALSE(other->IsSelected(goodbye));
    Frame()->NotifyObjectChanged(goodbye, 4, 3);

    // An outline drag of two blocks in the second window, which then closes.
    HWND otherHwnd = other->GetHandle();
    // Like IconOf but for a given pane, as two windows on one page can differ in size and scroll
    // position.
    auto iconIn = [](EditChild* p, PowerBlock* b) {
        const RECT r = static_cast<PowerBlockObject*>(p->FindDisplayObject(b, BlockDisplayClass))->iconBox;
        std::int32_t x, y;
        p->LogicalToDevice((r.left + r.right) / 2, (r.top + r.bottom) / 2, x, y);
        return POINT{x, y};
    };
    const POINT a = iconIn(other, BlockNamed("Welcome")), b = iconIn(other, BlockNamed("Menu"));
    win::test::Mouse(otherHwnd, WM_LBUTTONDOWN, a.x, a.y, MK_LBUTTON);
    win::test::Mouse(otherHwnd, WM_LBUTTONUP, a.x, a.y);
    win::test::Mouse(otherHwnd, WM_LBUTTONDOWN, b.x, b.y, MK_LBUTTON | MK_SHIFT);
    win::test::Mouse(otherHwnd, WM_MOUSEMOVE, b.x + 20, b.y + 20, MK_LBUTTON);
    win::test::ProcessEvents();
    ASSERT_EQ(other->PointerMode(), 2);
    ASSERT_EQ(TheBandList().Pane(), other);
    // No release is sent, so closing has to end the drag by itself. The band list and the drag
    // info outlive the window and would otherwise still point to a pane that is gone.
    second->CloseWindow();
    win::test::ProcessEvents();
    ASSERT_EQ(Frame()->GetPageWindows().size(), 1u);
    EXPECT_EQ(TheBandList().Pane(), nullptr);
    EXPECT_EQ(TheDragInfo.source, nullptr);

    // The first window (now smaller) drags a block and the note with outlines as before.
    Frame()->ActivatePageWindow(first);
    win::test::ProcessEvents();
    PowerBlock* welcome = BlockNamed("Welcome");
    VZTextUI* note = pane->GetPage()->textNotes.front();
    const std::int32_t y0 = welcome->y, top0 = note->top;
    Click(NoteCentre());
    const POINT from = IconOf("Welcome");
    Mouse(WM_LBUTTONDOWN, from, MK_LBUTTON | MK_SHIFT);
    Mouse(WM_MOUSEMOVE, POINT{from.x, from.y + 10}, MK_LBUTTON);
    EXPECT_EQ(TheBandList().Pane(), pane);
    EXPECT_EQ(TheBandList().Count(), 2u);
    Mouse(WM_MOUSEMOVE, POINT{from.x, from.y + 60}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, POINT{from.x, from.y + 60});
    EXPECT_GT(welcome->y, y0);
    // The block and the note must move by the same amount in the model, although they are
    // different kinds of object.
    EXPECT_EQ(note->top - top0, welcome->y - y0);
}

// The editor's font: the note's height times the zoom, truncated toward zero, never below
// one pixel; a note without a height takes the default.
TEST(NoteEditorFont, ScalesWithTheZoomAndKeepsOnePixel)
{
    struct Case {
        int size, zoom;
        LONG want;
    };
    // Worked through: -15 * 35 / 100 is -5.25 and becomes -5, and a positive 15 gives -5 as well.
    // Sizes -1 and -2 at 35 come to -0.35 and -0.7, which truncate to 0 and are held at -1. Size 0
    // takes the default of -13. In Windows a negative font height means the height of the
    // characters without the internal leading.
    const Case cases[] = {{-15, 100, -15}, {-15, 35, -5}, {15, 35, -5}, {-1, 35, -1}, {-2, 35, -1}, {0, 100, -13}};
    for (const Case& c : cases) {
        VZTextUI note;
        note.hasFont = true;
        note.font = TextNoteFont{"Arial", c.size, 400, 0};
        EXPECT_EQ(TextNoteFontHandle(note, c.zoom).Height(), c.want) << c.size << " at " << c.zoom;
    }
}
