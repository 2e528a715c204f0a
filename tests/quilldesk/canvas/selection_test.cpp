// The page pane's selection rules, its status-line hints and what it makes of damaged
// coordinates, over a real page window.
#include <gtest/gtest.h>

#include "page_fixture.h"

#include "canvas/displayobjects.h"

#include <climits>

#include <win/dialog_testing.h>
#include <cstring>

namespace {

class SelectionTest : public PageWindowTest {
protected:
    void SetUp() override
    {
        PageWindowTest::SetUp();
        Start();
        pane = Open(MakeFlowFile());
        ASSERT_NE(pane, nullptr);
        welcome = pane->GetPage()->FindPowerBlock("Welcome");
        menu = pane->GetPage()->FindPowerBlock("Menu");
        note = pane->GetPage()->textNotes.front();
        line = welcome->FindGoto(welcome->gotoBlocks.at(0)->outputName.c_str());
        ASSERT_TRUE(welcome && menu && note && line);
    }
    std::string Hint(const char* text) { return text ? text : "(none)"; }
    EditChild* pane = nullptr;
    PowerBlock* welcome = nullptr;
    PowerBlock* menu = nullptr;
    VZTextUI* note = nullptr;
    Goto* line = nullptr;
};

TEST_F(SelectionTest, SelectObjectKeepsClearsAndToggles)
{
    struct Step {
        const char* what;
        UIObject* object;
        bool exclusive;
        int how;
        bool result;
        int count;
        bool reselected;
    };
    const Step steps[] = {
        {"how 3 changes nothing", welcome, true, 3, false, 0, false},
        {"a block", welcome, true, 1, true, 1, false},
        {"the sole block again", welcome, true, 1, true, 1, true},
        {"a note with Shift joins the block", note, false, 1, true, 2, false},
        {"another block with Shift joins", menu, false, 1, true, 3, false},
        {"Shift on a selected block deselects it", menu, false, 1, false, 2, false},
        {"a line clears blocks and notes", line, true, 1, true, 1, false},
        {"a block with Shift after a line clears it", menu, false, 1, true, 1, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(pane->SelectObject(s.object, s.exclusive, s.how), s.result) << s.what;
        EXPECT_EQ(pane->SelectionCount(), s.count) << s.what;
        EXPECT_EQ(pane->IsReselected(), s.reselected) << s.what;
    }
    EXPECT_FALSE(pane->IsSelected(nullptr));
}

TEST_F(SelectionTest, HintsFollowTheSelection)
{
    auto* segment = static_cast<LineSegmentObject*>(pane->FindDisplayObject(line->segments.front(), LineSegmentDisplayClass));
    auto* joint = pane->FindDisplayObject(line->segments.front(), LineJointDisplayClass);
    auto* block = pane->FindDisplayObject(menu, BlockDisplayClass);
    auto* box = pane->FindDisplayObject(welcome->gotoBlocks.at(1), OutputBoxDisplayClass);
    auto* shownNote = pane->FindDisplayObject(note, TextNoteDisplayClass);
    ASSERT_TRUE(segment && joint && block && box && shownNote);
    EXPECT_EQ(Hint(segment->HoverHint()), "Connected to: Announcement / Menu");
    EXPECT_EQ(Hint(joint->HoverHint()), "(none)");
    EXPECT_EQ(Hint(segment->DragHint()), "Manually rerouting line...");
    EXPECT_EQ(Hint(shownNote->HoverHint()), "Callers hear the welcome  and the menu.");
    EXPECT_EQ(Hint(shownNote->SelectHint()), "Drag Text Note to new location or double click to modify text.");
    EXPECT_EQ(Hint(block->DragHint()), "Moving...");
    pane->SelectObject(line, true, 1);
    EXPECT_EQ(Hint(segment->HoverHint()), "Click again to break line into smaller lines or drag line to manually reroute.");
    EXPECT_EQ(Hint(joint->HoverHint()), "Click again to add/remove line segments for rerouting.");
    pane->SelectObject(line, true, 1);
    ASSERT_TRUE(pane->IsReselected());
    EXPECT_EQ(Hint(segment->HoverHint()), "Double click to break line into separate segments for rerouting.");
    EXPECT_EQ(Hint(joint->HoverHint()), "Double click to remove break and join line segments.");
    EXPECT_EQ(Hint(segment->SelectHint()), "Double click to break line into separate segments for rerouting.");
    // An output box selected: blocks offer the connection.
    pane->SelectObject(welcome->gotoBlocks.at(1), true, 1);
    EXPECT_EQ(Hint(block->HoverHint()), "Click to connect selected output to this Block.");
    EXPECT_EQ(Hint(box->HoverHint()), "Select Block to connect to.");
    // A block's description up to its first line break.
    pane->ClearSelection();
    menu->description = "Plays the menu\rand waits";
    EXPECT_EQ(Hint(block->HoverHint()), "Plays the menu");
    menu->description = std::string(300, 'd');
    EXPECT_EQ(std::strlen(block->HoverHint()), 127u);
}

TEST_F(SelectionTest, ADoubleClickOnTheReselectedLineBreaksIt)
{
    const std::size_t before = line->segments.size();
    Segment* first = line->segments.front();
    auto* segment = pane->FindDisplayObject(first, LineSegmentDisplayClass);
    ASSERT_NE(segment, nullptr);
    // Not yet reselected: the double click selects the goto and is not consumed.
    EXPECT_EQ(segment->Action(segment->rect.left + 2, segment->rect.top, ActionDoubleClick), 0);
    pane->SelectObject(line, true, 1);
    pane->SelectObject(line, true, 1);
    ASSERT_TRUE(pane->IsReselected());
    const RECT r = segment->rect;
    const bool horizontal = static_cast<LineSegmentObject*>(segment)->horizontal != 0;
    const LONG x = horizontal ? r.left + (r.right - r.left) / 2 : r.left + (r.right - r.left) / 2;
    const LONG y = r.top + (r.bottom - r.top) / 2;
    EXPECT_EQ(segment->Action(x, y, ActionDoubleClick), 1);
    EXPECT_EQ(line->segments.size(), before + 1);
    EXPECT_NE(pane->FindDisplayObject(line->segments.front(), LineSegmentDisplayClass), nullptr);
}

// The change kinds as the frame sends them to every page window: what the pane shows of a
// block and of a goto afterwards, and what stays selected.
TEST_F(SelectionTest, ChangeKindsRemoveAddAndRecreateDisplayObjects)
{
    auto shows = [&](UIObject* o, int cls) { return pane->FindDisplayObject(o, cls) != nullptr; };
    struct Step {
        const char* what;
        UIObject* object;
        int kind;
        int flags;
        bool blockShown;
        bool lineShown;
        bool stillSelected;
    };
    pane->SelectObject(line, true, 1);
    const Step steps[] = {
        {"1 repaints", menu, 1, 0, true, true, true},
        {"5 removes the line, selection kept", line, 5, 0, true, false, true},
        {"6 adds it back", line, 6, 0, true, true, true},
        {"3 removes the line and deselects it", line, 3, 0, true, false, false},
        {"4 adds it again", line, 4, 0, true, true, false},
        {"3 with flags 3 takes a block and the lines into it", menu, 3, 3, false, false, false},
        {"4 with flags 3 brings them back", menu, 4, 3, true, true, false},
        {"2 re-creates a block", menu, 2, 0, true, true, false},
    };
    for (const Step& s : steps) {
        Frame()->NotifyObjectChanged(s.object, s.kind, s.flags);
        EXPECT_EQ(shows(menu, BlockDisplayClass), s.blockShown) << s.what;
        EXPECT_EQ(shows(line, LineSegmentDisplayClass), s.lineShown) << s.what;
        EXPECT_EQ(pane->IsSelected(line), s.stillSelected) << s.what;
    }
}

// Coordinates near the 32-bit limits from a damaged file draw without a fault: a note that
// spans more grid cells than any object may cannot be made, and the rebuild stops there with
// message 49, building nothing after it; with the note back in place the page shows.
TEST_F(SelectionTest, CoordinatesNearTheLimitsDoNotFault)
{
    welcome->x = INT32_MAX - 5;
    welcome->y = INT32_MAX - 5;
    menu->x = INT32_MIN + 5;
    menu->y = INT32_MIN + 5;
    note->SetRect(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX);
    win::test::ClearMessageBoxes();
    for (int i = 0; i < 4; ++i)
        win::test::AnswerNextMessageBox(IDOK);
    pane->Rebuild();
    win::test::ProcessEvents();
    // The notes are built first: the rebuild stops at this one, with one message 49 and no
    // block or line built after it.
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes().front().text, "Out of memory:  unable to create display object.");
    EXPECT_EQ(pane->FindDisplayObject(note, TextNoteDisplayClass), nullptr);
    for (PowerBlock* b : pane->GetPage()->blocks)
        EXPECT_EQ(pane->FindDisplayObject(b, BlockDisplayClass), nullptr) << b->name;
    for (Segment* segment : line->segments)
        EXPECT_EQ(pane->FindDisplayObject(segment, LineSegmentDisplayClass), nullptr);
    // With the note back in place the page shows, the far blocks included or refused, and
    // painting at any origin and zoom is safe.
    note->SetRect(34, 300, 340, 420);
    pane->Rebuild();
    pane->ScrollTo(250, true);
    pane->ScrollTo(250, false);
    pane->SetZoom(35, true);
    pane->UpdateWindow();
    win::test::ProcessEvents();
    std::int32_t l, t, r, b;
    pane->ContentExtent(l, t, r, b);
    EXPECT_LE(l, r);
    EXPECT_LE(t, b);
    EXPECT_NE(pane->FindDisplayObject(note, TextNoteDisplayClass), nullptr);
}

} // namespace

namespace {

// The comment dialogs: Cancel leaves the comment, Done writes the typed text, line breaks
// included, into the page's description or the program's comment.
TEST_F(SelectionTest, CommentDialogsWriteOnlyOnDone)
{
    Page* page = pane->GetPage();
    page->SetDescription("old");
    win::test::ClearDialogsShown();
    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 101, "typed");
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(pane->EditSuperBlockComment(), 0);
    EXPECT_STREQ(static_cast<const char*>(page->description), "old");
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);
    EXPECT_EQ(win::test::DialogsShown()[0].caption, "SuperBlock Comment");
    EXPECT_EQ(win::test::DialogsShown()[0].controls.size(), 3u);

    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 101, "first line\r\nsecond line");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(pane->EditSuperBlockComment(), 1);
    EXPECT_STREQ(static_cast<const char*>(page->description), "first line\r\nsecond line");

    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 101, "the program");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(pane->EditProgramComment(), 1);
    EXPECT_STREQ(static_cast<const char*>(pane->GetProgram()->comment), "the program");
    EXPECT_EQ(win::test::DialogsShown().back().caption, "Program Comment");
}

} // namespace
