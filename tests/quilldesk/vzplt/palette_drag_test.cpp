// Drags through the main-window object: palette icons dropped on pages and elsewhere, a lone
// block dragged as an image, the palette frame moved, docked and floated, and full screen.
#include <gtest/gtest.h>

#include "palette_fixture.h"

#include "vzui/commandids.h"
#include "vzui/statusline.h"

#include <set>

namespace {

// Adds the drags of the palette frame and the checks on drop positions to the palette fixture.
// Points are in screen coordinates where two windows are involved and in client coordinates where
// a message is sent, so the helpers convert between them.
class PaletteDragTest : public PaletteTest {
protected:
    // The list keeps the pointer to the icon in the item's lParam. It is borrowed, and the text
    // that ListItem fills in is not needed here.
    PowerBlockIcon* ListedIcon(int index)
    {
        std::string text;
        return reinterpret_cast<PowerBlockIcon*>(ListItem(index, text).lParam);
    }
    // Taken before a drop, the set lets a test pick out the new block as the one whose name is not
    // in it.
    static std::set<std::string> Names(Page* page)
    {
        std::set<std::string> names;
        for (PowerBlock* b : page->blocks)
            names.insert(b->name);
        return names;
    }
    // Two program windows side by side; the second opened is the topmost.
    std::pair<EditChild*, EditChild*> TwoTiledPages()
    {
        EditChild* lower = Open(MakeFlowFile("lower.ed"));
        EditChild* upper = Open(MakeFlowFile("upper.ed"));
        // Laid out side by side, so that part of the lower page is uncovered and a drop can hit
        // it.
        Frame()->SendMessage(2031, 0);
        win::test::ProcessEvents();
        return {lower, upper};
    }
    // The palette frame pressed at a client point, then moved through the given screen points
    // and released at the last; the moves are queued first, so the frame's move loop reads
    // them as a hand would give them.
    void MovePalette(POINT press, std::initializer_list<POINT> screenPoints, bool release = true)
    {
        HWND frame = Manager()->GetPaletteWnd()->m_hWnd;
        POINT last{};
        // The points are turned into client coordinates now, while the frame still stands at its
        // starting place. s is a copy, so last ends up in client coordinates too; with no points
        // it stays 0,0.
        for (POINT s : screenPoints) {
            ::ScreenToClient(frame, &s);
            ::PostMessage(frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(s.x, s.y));
            last = s;
        }
        if (release)
            ::PostMessage(frame, WM_LBUTTONUP, 0, MAKELPARAM(last.x, last.y));
        ::SendMessage(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        win::test::ProcessEvents();
    }
    // The block stands at the last drag position, which the page snapped.
    void ExpectAtLastDragPosition(EditChild* pane, PowerBlock* made)
    {
        // The position is in screen coordinates and is converted to the pane's client area below.
        POINT at = MainObject()->GetLastDragPos();
        ::ScreenToClient(pane->GetHandle(), &at);
        std::int32_t lx, ly, ux, uy;
        pane->DeviceToLogical(at.x, at.y, lx, ly);
        std::int32_t sx = lx, sy = ly;
        // Snapping a point that already lies on the grid must leave it alone; a difference here
        // means the drag position was not snapped.
        pane->SnapLogicalPoint(sx, sy);
        EXPECT_EQ(sx, lx);
        EXPECT_EQ(sy, ly);
        // Blocks store their place in units, not in logical coordinates, hence this last
        // conversion before comparing.
        pane->LogicalToUnits(lx, ly, ux, uy);
        EXPECT_EQ(made->x, ux);
        EXPECT_EQ(made->y, uy);
    }
    RECT PaletteRect() const
    {
        RECT r;
        ::GetWindowRect(Manager()->GetPaletteWnd()->m_hWnd, &r);
        return r;
    }
    // The MDI client in screen coordinates, to be compared with PaletteRect and with drag points.
    // RectInParent gives its place within the main frame instead.
    RECT MdiScreenRect() const
    {
        RECT r;
        ::GetWindowRect(MdiClient(), &r);
        return r;
    }
};

TEST_F(PaletteDragTest, AnIconDroppedOnAPageMakesABlockAtTheSnappedPointSelectedAlone)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    Page* page = pane->GetPage();
    const std::set<std::string> before = Names(page);
    PowerBlockIcon* icon = ListedIcon(0);
    ASSERT_NE(icon, nullptr);
    // A note being edited is ended when the drag starts (message 1234).
    pane->SelectObject(page->textNotes.front(), true, 1);
    Frame()->SendMessage(WM_COMMAND, CM_EDITTEXTNOTE);
    // Makes sure the note really is being edited; otherwise the null check after the drag would
    // prove nothing.
    ASSERT_EQ(pane->PointerMode(), 7);

    DragIcon(0, pane->GetHandle(), POINT{300, 260});
    EXPECT_EQ(pane->GetEditedTextNote(), nullptr);
    // Exactly one more block, so the search below has a single candidate.
    ASSERT_EQ(page->blocks.size(), before.size() + 1);
    PowerBlock* made = nullptr;
    for (PowerBlock* b : page->blocks)
        if (!before.count(b->name))
            made = b;
    ASSERT_NE(made, nullptr);
    // The type of the new block comes from the icon that was dragged.
    EXPECT_EQ(made->type, icon->info->type);
    EXPECT_EQ(pane->SelectionCount(), 1);
    EXPECT_EQ(pane->FirstSelected(), made);

    ExpectAtLastDragPosition(pane, made);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("palette-drop.png")));
}

// Every item of every group the palette offers has its own picture and drags onto a page,
// where it makes a block of its type.
TEST_F(PaletteDragTest, EveryItemOfEveryGroupHasAPictureAndDragsOntoAPage)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    Page* page = pane->GetPage();
    // The picture numbers of the items must be below this count, or an item would be shown without
    // its picture.
    const int pictures = BlockIconList->GetImageCount();
    const std::vector<GroupIcon*> shown = ShownGroups();
    int dragged = 0;
    for (int tab = 0; tab < static_cast<int>(shown.size()); ++tab) {
        RECT r;
        // The message answers FALSE for a tab that does not exist, so this also checks that there
        // is a tab for each shown group.
        ASSERT_TRUE(::SendMessage(TabCtrl(), TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r)));
        ::SendMessage(TabCtrl(), TCM_SETCURSEL, tab, 0);
        // Setting the selection by message does not send the control's change notification, so the
        // handler is called by hand to fill the list.
        Tabs()->OnTabSelChange();
        win::test::ProcessEvents();
        ExpectListShows(shown[static_cast<std::size_t>(tab)]);
        for (int i = 0; i < ListCount(); ++i) {
            std::string text;
            const LVITEM item = ListItem(i, text);
            auto* icon = reinterpret_cast<PowerBlockIcon*>(item.lParam);
            SCOPED_TRACE(text);
            EXPECT_GE(item.iImage, 0);
            EXPECT_LT(item.iImage, pictures);
            const std::size_t before = page->blocks.size();
            // Drop points run on over the tabs, eight to a row and 40 apart, so that the blocks do
            // not land on the same spot. The tenth drag, with dragged at 9, goes to 100,280.
            DragIcon(i, pane->GetHandle(), POINT{60 + 40 * (dragged % 8), 240 + 40 * (dragged / 8)});
            ++dragged;
            ASSERT_EQ(page->blocks.size(), before + 1);
            UIObject* made = pane->FirstSelected();  // the new block is the selection
            // The class is checked before the cast, since the selection can hold other kinds of
            // objects.
            ASSERT_TRUE(made && made->isA() == PowerBlockClassId);
            EXPECT_EQ(static_cast<PowerBlock*>(made)->type, icon->info->type);
        }
    }
    // The total over the groups guards against lists that show too few items: the loops above
    // would simply run fewer times and still pass.
    std::size_t offered = 0;
    for (GroupIcon* g : shown)
        offered += g->icons.size();
    EXPECT_EQ(static_cast<std::size_t>(dragged), offered);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("palette-every-item.png")));
}

TEST_F(PaletteDragTest, AnIconDragEndsWhenItsCaptureIsTakenOrTheProgramIsLeftAndTheNextOneWorks)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    RECT r{};
    // LVM_GETITEMRECT reads the wanted part of the item from left before it overwrites the
    // rectangle.
    r.left = LVIR_BOUNDS;
    ::SendMessage(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    win::test::Mouse(List(), WM_LBUTTONDOWN, r.left + 10, r.top + 10, MK_LBUTTON);
    // Twelve pixels each way is far enough to turn the press into a drag.
    win::test::Mouse(List(), WM_MOUSEMOVE, r.left + 22, r.top + 22, MK_LBUTTON);
    win::test::ProcessEvents();
    ASSERT_TRUE(Tabs()->IsDragging());
    ::SetCapture(pane->GetHandle());
    ::ReleaseCapture();
    // The calls above give the capture to the page and then to nobody. The tabs and the main
    // object keep separate drag states, and both must be cleared.
    EXPECT_FALSE(Tabs()->IsDragging());
    EXPECT_FALSE(MainObject()->IsDragging());

    // Losing activation mid-drag ends it too.
    win::test::Mouse(List(), WM_LBUTTONDOWN, r.left + 10, r.top + 10, MK_LBUTTON);
    win::test::Mouse(List(), WM_MOUSEMOVE, r.left + 22, r.top + 22, MK_LBUTTON);
    win::test::ProcessEvents();
    ASSERT_TRUE(Tabs()->IsDragging());
    // The program is told it is no longer active while the button is still down.
    win::test::SetApplicationActive(false);
    win::test::ProcessEvents();
    EXPECT_FALSE(Tabs()->IsDragging());
    EXPECT_FALSE(MainObject()->IsDragging());
    // Active again before the next drag, which shows that no state was left behind by the two
    // broken ones.
    win::test::SetApplicationActive(true);
    const std::size_t count = pane->GetPage()->blocks.size();
    DragIcon(0, pane->GetHandle(), POINT{200, 200});
    EXPECT_EQ(pane->GetPage()->blocks.size(), count + 1);
}

TEST_F(PaletteDragTest, AnIconDroppedAnywhereButTheTopmostPageBeepsAndAddsNothing)
{
    StartWithPalette();
    auto [lower, upper] = TwoTiledPages();
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    RECT line;
    ::GetClientRect(Frame()->GetStatusLine()->GetHandle(), &line);
    // A place to drop on: the window, and a point in its client coordinates.
    struct Target {
        const char* what;
        HWND window;
        POINT at;
    };
    const Target targets[] = {
        {"status line", Frame()->GetStatusLine()->GetHandle(), POINT{line.right / 2, line.bottom / 2}},
        {"tool bar", Frame()->GetToolBar()->GetHandle(), POINT{600, 15}},
        {"lower page window", lower->GetHandle(), POINT{60, 60}},
    };
    const std::size_t lowerCount = lower->GetPage()->blocks.size(), upperCount = upper->GetPage()->blocks.size();
    for (const Target& t : targets) {
        // Cleared for each target, so that each drop must give its own single beep.
        win::test::ClearMessageBeeps();
        DragIcon(0, t.window, t.at);
        EXPECT_EQ(win::test::MessageBeeps().size(), 1u) << t.what;
        EXPECT_EQ(lower->GetPage()->blocks.size(), lowerCount) << t.what;
        EXPECT_EQ(upper->GetPage()->blocks.size(), upperCount) << t.what;
    }
}

TEST_F(PaletteDragTest, ALoneBlockIsDraggedAsAnImageWithinItsPageButNotOntoAnother)
{
    StartWithPalette();
    auto [lower, upper] = TwoTiledPages();
    ASSERT_NE(upper, nullptr);
    PowerBlock* welcome = upper->GetPage()->FindPowerBlock("Welcome");
    ASSERT_NE(welcome, nullptr);
    // A copy, used after the drag to look up the block of the same name in the lower program,
    // which was made by the same helper.
    const std::string name = welcome->name;
    auto* shown = static_cast<PowerBlockObject*>(upper->FindDisplayObject(welcome, BlockDisplayClass));
    ASSERT_NE(shown, nullptr);
    std::int32_t x, y;
    // Five units inside the icon's corner, so that the press hits the icon. The box is in logical
    // coordinates while the mouse messages need device ones.
    upper->LogicalToDevice(shown->iconBox.left + 5, shown->iconBox.top + 5, x, y);
    HWND hwnd = upper->GetHandle();
    const std::int32_t startX = welcome->x;

    // Captures by reference, so the press point follows when x and y are worked out again before
    // the second drag.
    auto drag = [&](HWND target, POINT to) {
        win::test::Mouse(hwnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        win::test::ProcessEvents();
        // The press alone gives pointer mode 1; the image drag begins with the move of six pixels,
        // in mode 2.
        EXPECT_EQ(upper->PointerMode(), 1);
        win::test::Mouse(hwnd, WM_MOUSEMOVE, x + 6, y, MK_LBUTTON);
        win::test::ProcessEvents();
        EXPECT_EQ(upper->PointerMode(), 2);
        EXPECT_TRUE(MainObject()->IsDragging());
        // The messages go to the page where the drag began, even when the pointer is over another
        // one, so the target point is expressed in that page's coordinates.
        const POINT p = MapPoint(target, hwnd, to);
        win::test::Mouse(hwnd, WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
        win::test::ProcessEvents();
        win::test::Mouse(hwnd, WM_LBUTTONUP, p.x, p.y);
        win::test::ProcessEvents();
        EXPECT_FALSE(MainObject()->IsDragging());
    };
    // Onto another program's page: message 52, nothing moves.
    win::test::ClearMessageBoxes();
    // The answer has to be waiting before the drag, because the box opens while the button release
    // is being handled.
    win::test::AnswerNextMessageBox(IDOK);
    drag(lower->GetHandle(), POINT{60, 60});
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes().front().text, "Can not move PowerBlocks between pages.");
    EXPECT_EQ(welcome->x, startX);
    // The lower program's block of the same name has not moved either.
    EXPECT_EQ(lower->GetPage()->FindPowerBlock(name.c_str())->x, startX);

    // Within its page it moves to where it was dropped.
    upper->LogicalToDevice(shown->iconBox.left + 5, shown->iconBox.top + 5, x, y);
    drag(hwnd, POINT{x + 40, y + 120});
    EXPECT_GT(welcome->y, 68);
    // Back in mode 0, so the page is ready for the next press.
    EXPECT_EQ(upper->PointerMode(), 0);
}

TEST_F(PaletteDragTest, ADropLeftOfTheScreenOriginLands)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    RECT r;
    ::GetWindowRect(Frame()->GetHandle(), &r);
    // Moves the main frame partly off the screen to the left, so that points in the page get
    // negative screen coordinates.
    Frame()->MoveWindow(-600, -40, r.right - r.left, r.bottom - r.top, true);
    win::test::ProcessEvents();
    POINT screen{40, 200};
    ::ClientToScreen(pane->GetHandle(), &screen);
    // The case under test: without a negative x the drop would be an ordinary one.
    ASSERT_LT(screen.x, 0);
    const std::size_t count = pane->GetPage()->blocks.size();
    DragIcon(0, pane->GetHandle(), POINT{40, 200});
    ASSERT_EQ(pane->GetPage()->blocks.size(), count + 1);
    PowerBlock* made = static_cast<PowerBlock*>(pane->FirstSelected());
    ASSERT_NE(made, nullptr);
    // The sign has to survive the way through the 16-bit halves of the mouse messages.
    EXPECT_LT(MainObject()->GetLastDragPos().x, 0);
    ExpectAtLastDragPosition(pane, made);
}

TEST_F(PaletteDragTest, ThePaletteDocksAndFloatsWhereItIsDropped)
{
    StartWithPalette();
    const RECT strip = PaletteRect();
    const RECT mdi = MdiScreenRect();
    const POINT press{50, 50};
    // The same point as press, in screen coordinates, as the drag points need it.
    const POINT pressScreen{strip.left + 50, strip.top + 50};

    // A click without a move changes nothing.
    MovePalette(press, {});
    EXPECT_FALSE(Manager()->IsFloating());
    EXPECT_TRUE(SameRect(strip, PaletteRect()));

    // Dragged well into the MDI client, it floats at the release point and the MDI client
    // takes the strip back.
    const POINT away{mdi.left + 300, mdi.top + 80};
    // The first move, one pixel off, starts the drag and is the point from which the distance is
    // measured; the second one goes to the target.
    MovePalette(press, {POINT{pressScreen.x + 1, pressScreen.y + 1}, away});
    ASSERT_TRUE(Manager()->IsFloating());
    RECT floating = PaletteRect();
    // The frame keeps its distance to the pointer: the first move was 51 pixels right of the
    // strip's edge, so the left edge lands at away.x - 51.
    EXPECT_EQ(floating.left, away.x + strip.left - (pressScreen.x + 1));
    EXPECT_EQ(floating.top, away.y + strip.top - (pressScreen.y + 1));
    EXPECT_EQ(floating.right - floating.left, 526);
    // The left edge moves by 213, the width of the docked strip, and the right edge stays where it
    // was.
    EXPECT_EQ(MdiScreenRect().left, mdi.left - 213);
    EXPECT_EQ(MdiScreenRect().right, mdi.right);
    EXPECT_TRUE(::GetWindowLongPtr(Manager()->GetPaletteWnd()->m_hWnd, GWL_STYLE) & WS_POPUP);
    // The tabs must have come through the change from a docked to a floating window.
    EXPECT_EQ(TabTexts().size(), ShownGroups().size());
    // The floating palette shows the tabs over the white list of blocks.
    HWND palette = Manager()->GetPaletteWnd()->m_hWnd;
    ASSERT_TRUE(win::test::SaveWindowPng(palette, PngPath("palette-floating.png")));
    RECT list;
    ::GetWindowRect(List(), &list);
    // Eight pixels in from the list's lower right corner, where its background should show.
    EXPECT_EQ(win::test::WindowPixel(palette, list.right - floating.left - 8, list.bottom - floating.top - 8),
              RGB(255, 255, 255));

    // Moved while floating, it follows.
    const POINT grab{floating.left + 20, floating.top + 20};
    MovePalette(POINT{20, 20}, {grab, POINT{grab.x + 30, grab.y + 10}});
    EXPECT_TRUE(Manager()->IsFloating());
    // The second point lies 30 to the right of the first, and that difference is what moves the
    // frame.
    EXPECT_EQ(PaletteRect().left, floating.left + 30);

    // Dragged until its left third passes the MDI client's left edge, it docks again.
    floating = PaletteRect();
    const RECT client = MdiScreenRect();
    const POINT g2{floating.left + 10, floating.top + 10};
    // The grab is 10 from the frame's edge, so the frame's left goes to 210 left of the MDI
    // client. A third of its width of 526 is about 175, so the first third ends about 35 beyond
    // the edge and the palette docks.
    MovePalette(POINT{10, 10}, {g2, POINT{client.left - 200, g2.y}});
    EXPECT_FALSE(Manager()->IsFloating());
    EXPECT_EQ(RectInParent(MdiClient()).left, 213);
    EXPECT_EQ(TabTexts().size(), ShownGroups().size());
}

TEST_F(PaletteDragTest, AFloatingPaletteMovedFromOutsideKeepsItsPlaceOrDocksOverTheEdge)
{
    StartWithPalette();
    ::SendMessage(Manager()->GetPaletteWnd()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    ASSERT_TRUE(Manager()->IsFloating());
    // Moved from outside its move loop (as a window manager may move any window): the place
    // holds across closing and opening.
    HWND palette = Manager()->GetPaletteWnd()->m_hWnd;
    const RECT mdi = MdiScreenRect();
    ::MoveWindow(palette, mdi.left + 150, mdi.top + 90, 526, 244, TRUE);
    win::test::ProcessEvents();
    EXPECT_EQ(Manager()->GetFloatingPos().x, mdi.left + 150);
    // The command is a toggle: this one closes the palette and the next opens it again.
    Frame()->SendMessage(WM_COMMAND, CM_VIEWPALETTE);
    Frame()->SendMessage(WM_COMMAND, CM_VIEWPALETTE);
    win::test::ProcessEvents();
    ASSERT_TRUE(Manager()->IsFloating());
    // Opened again, it takes the place kept in GetFloatingPos and not a default one.
    EXPECT_EQ(PaletteRect().left, mdi.left + 150);

    // Moved until its left third passes the MDI client's left edge, it docks.
    ::MoveWindow(Manager()->GetPaletteWnd()->m_hWnd, mdi.left - 300, mdi.top + 90, 526, 244, TRUE);
    win::test::ProcessEvents();
    // With the left at -300 from the client's edge, the first third ends at about -125, which is
    // past the edge.
    EXPECT_FALSE(Manager()->IsFloating());
    EXPECT_EQ(RectInParent(MdiClient()).left, 213);
}

// The floating palette's caption counts as its client area: a press there runs the
// palette's own move loop, so a click without a move leaves it where it is, a drag by the
// caption moves it, and a double click there docks it.
TEST_F(PaletteDragTest, TheFloatingPalettesCaptionMovesItAndADoubleClickThereDocksIt)
{
    StartWithPalette();
    ::SendMessage(Manager()->GetPaletteWnd()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    ASSERT_TRUE(Manager()->IsFloating());
    HWND frame = Manager()->GetPaletteWnd()->m_hWnd;
    const RECT before = PaletteRect();
    const RECT mdi = MdiScreenRect();
    // The client origin in screen coordinates. Its distance from the window's top left gives the
    // height of caption and border.
    POINT origin{0, 0};
    ::ClientToScreen(frame, &origin);
    const int captionHeight = ::GetSystemMetrics(SM_CYCAPTION);
    ASSERT_GE(origin.y - before.top, captionHeight); // the caption lies above the client
    // A point of the caption, from the window's top left and in client coordinates.
    const POINT caption{(before.right - before.left) / 2, origin.y - before.top - captionHeight / 2};
    // Taking off the client's offset leaves y at minus half the caption height: the point is above
    // the client area.
    const POINT captionInClient{caption.x - (origin.x - before.left), caption.y - (origin.y - before.top)};
    // The usual answer for a caption is HTCAPTION, which would start the system's own move loop.
    // HTCLIENT makes the press arrive as an ordinary button message.
    EXPECT_EQ(::SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(before.left + caption.x, before.top + caption.y)),
              HTCLIENT);
    ASSERT_TRUE(win::test::SaveWindowPng(frame, PngPath("palette-floating-caption.png")));

    // Pressed and released there without a move (the release queued behind the press, for
    // the palette's move loop to read).
    win::test::MouseInWindow(frame, WM_LBUTTONDOWN, caption.x, caption.y, MK_LBUTTON);
    ::PostMessage(frame, WM_LBUTTONUP, 0, MAKELPARAM(captionInClient.x, captionInClient.y));
    win::test::ProcessEvents();
    EXPECT_FALSE(Manager()->IsDragging());
    EXPECT_TRUE(Manager()->IsFloating());
    // Neither the palette nor the MDI client may have moved by a single pixel.
    EXPECT_TRUE(SameRect(before, PaletteRect()));
    EXPECT_TRUE(SameRect(mdi, MdiScreenRect()));

    // Dragged by the caption 40 to the right and 25 down.
    const POINT grab{before.left + caption.x, before.top + caption.y};
    MovePalette(captionInClient, {POINT{grab.x + 1, grab.y}, POINT{grab.x + 40, grab.y + 25}});
    EXPECT_TRUE(Manager()->IsFloating());
    // Counted from the first move, which was already one pixel to the right: 40 - 1 = 39. The
    // first move had no vertical part, so the top moves by the full 25.
    EXPECT_EQ(PaletteRect().left, before.left + 39);
    EXPECT_EQ(PaletteRect().top, before.top + 25);

    // A double click on the caption docks it.
    win::test::MouseInWindow(frame, WM_LBUTTONDBLCLK, caption.x, caption.y, MK_LBUTTON);
    win::test::ProcessEvents();
    EXPECT_FALSE(Manager()->IsFloating());
    EXPECT_EQ(RectInParent(MdiClient()).left, 213);
}

TEST_F(PaletteDragTest, EscapeLostCaptureOrLosingActivationEndsTheMoveAndTheNextIconDragWorks)
{
    StartWithPalette();
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    const RECT strip = PaletteRect();
    const RECT mdi = MdiScreenRect();
    HWND frame = Manager()->GetPaletteWnd()->m_hWnd;

    // One way of ending the move: the message that does it, and whether it goes to the main frame
    // or to the palette's frame.
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        bool toMainFrame;
    };
    const Case cases[] = {
        {"escape", WM_KEYDOWN, VK_ESCAPE, false},
        {"deactivation", WM_ACTIVATEAPP, FALSE, true},
        {"capture lost", WM_CAPTURECHANGED, 0, false},
    };
    for (const Case& c : cases) {
        // One pixel away from the press point, enough to start the move; the far point then
        // carries the palette into the MDI client before the ending message arrives.
        POINT p{strip.left + 51, strip.top + 51};
        ::ScreenToClient(frame, &p);
        ::PostMessage(frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        POINT far{mdi.left + 300, mdi.top + 50};
        ::ScreenToClient(frame, &far);
        ::PostMessage(frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(far.x, far.y));
        ::PostMessage(c.toMainFrame ? Frame()->GetHandle() : frame, c.message, c.wParam, 0);
        ::SendMessage(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
        // Sending the press returned only after the move loop had ended, so the state can be
        // checked without processing events. The capture must be free as well, or the next drag
        // would not get its messages.
        EXPECT_FALSE(Manager()->IsDragging()) << c.what;
        EXPECT_EQ(::GetCapture(), nullptr) << c.what;
        // Whatever the hand does next, the palette stays where it was.
        ::PostMessage(frame, WM_LBUTTONUP, 0, MAKELPARAM(far.x, far.y));
        win::test::ProcessEvents();
        // The late release at the far point must not count as a drop there.
        EXPECT_FALSE(Manager()->IsFloating()) << c.what;
        EXPECT_TRUE(SameRect(strip, PaletteRect())) << c.what;
    }
    const std::size_t count = pane->GetPage()->blocks.size();
    DragIcon(0, pane->GetHandle(), POINT{200, 200});
    EXPECT_EQ(pane->GetPage()->blocks.size(), count + 1);
}

TEST_F(PaletteDragTest, DoubleClickTogglesAndTheRightEdgeSizesTheStrip)
{
    StartWithPalette();
    // Read again after a toggle below, since the palette's window need not be the same one after
    // docking or floating.
    HWND frame = Manager()->GetPaletteWnd()->m_hWnd;
    ::SendMessage(frame, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 100));
    EXPECT_TRUE(Manager()->IsFloating());
    ::SendMessage(Manager()->GetPaletteWnd()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_FALSE(Manager()->IsFloating());
    EXPECT_EQ(RectInParent(MdiClient()).left, 213);

    // The last five pixels of the docked strip size it; the MDI client gives up as much.
    frame = Manager()->GetPaletteWnd()->m_hWnd;
    RECT r;
    ::GetWindowRect(frame, &r);
    // Two pixels from the edge lies within the sizing border; eight pixels from it is already the
    // client area.
    EXPECT_EQ(::SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, r.top + 100)), HTRIGHT);
    EXPECT_EQ(::SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(r.right - 8, r.top + 100)), HTCLIENT);
    const RECT mdi = RectInParent(MdiClient());
    RECT client;
    ::GetClientRect(frame, &client);
    // Pressed there, the system sizes the frame's width with the pointer.
    win::test::Mouse(frame, WM_LBUTTONDOWN, client.right - 2, 100, MK_LBUTTON);
    win::test::ProcessEvents();
    // From 2 inside the edge to 48 beyond it is a move of 50 pixels.
    win::test::Mouse(frame, WM_MOUSEMOVE, client.right + 48, 100, MK_LBUTTON);
    win::test::ProcessEvents();
    win::test::Mouse(frame, WM_LBUTTONUP, client.right + 48, 100);
    win::test::ProcessEvents();
    // 213 + 50 = 263.
    EXPECT_EQ(Manager()->GetDockedSize().cx, 263);
    EXPECT_EQ(RectInParent(MdiClient()).left, mdi.left + 50);
    // The MDI client gives up the 50 pixels on its left side alone.
    EXPECT_EQ(RectInParent(MdiClient()).right, mdi.right);
    // The next layout keeps the wider strip.
    Frame()->SendMessage(2024);
    // A layout that went back to the standard width would give 213 here.
    EXPECT_EQ(RectInParent(MdiClient()).left, 263);
}

TEST_F(PaletteDragTest, FullScreenTwiceGivesBackThePlacementAndLimitsTheFrameMeanwhile)
{
    StartWithPalette();
    HWND frame = Frame()->GetHandle();
    // Starts from a normal window at a known place, so that the placement to be restored is well
    // defined.
    Frame()->ShowWindow(SW_SHOWNORMAL);
    Frame()->MoveWindow(40, 30, 640, 480, true);
    win::test::ProcessEvents();
    WINDOWPLACEMENT before{};
    // GetWindowPlacement requires the length to be set beforehand.
    before.length = sizeof before;
    ::GetWindowPlacement(frame, &before);

    Frame()->SendMessage(WM_COMMAND, CM_FULLSCREEN);
    win::test::ProcessEvents();
    EXPECT_TRUE(MainObject()->IsFullScreen());
    EXPECT_TRUE(Frame()->IsMenuCommandChecked(CM_FULLSCREEN));
    const RECT full = MainObject()->GetFullScreenRect();
    RECT desktop;
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    EXPECT_LE(full.left, desktop.left);
    // The rectangle reaches at least a menu bar's height below the desktop, so it is larger than
    // the screen.
    EXPECT_GE(full.bottom, desktop.bottom + ::GetSystemMetrics(SM_CYMENU));
    MINMAXINFO info{};
    ::SendMessage(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // Windows limits the size of a frame to about that of the screen unless the answer to this
    // message allows more, so the limits must match the larger rectangle.
    EXPECT_EQ(info.ptMaxSize.x, full.right - full.left);
    EXPECT_EQ(info.ptMaxTrackSize.y, full.bottom - full.top);
    RECT now;
    ::GetWindowRect(frame, &now);
    EXPECT_EQ(now.right - now.left, full.right - full.left);
    EXPECT_EQ(now.bottom - now.top, full.bottom - full.top);

    // The same command leaves full screen again and must take the check mark off with it.
    Frame()->SendMessage(WM_COMMAND, CM_FULLSCREEN);
    win::test::ProcessEvents();
    EXPECT_FALSE(MainObject()->IsFullScreen());
    EXPECT_FALSE(Frame()->IsMenuCommandChecked(CM_FULLSCREEN));
    WINDOWPLACEMENT after{};
    after.length = sizeof after;
    ::GetWindowPlacement(frame, &after);
    // The normal rectangle is compared because it is what the window returns to, whatever state it
    // is shown in.
    EXPECT_TRUE(::EqualRect(&after.rcNormalPosition, &before.rcNormalPosition) != 0);
    EXPECT_EQ(after.showCmd, before.showCmd);
    ::SendMessage(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_LE(info.ptMaxTrackSize.x, full.right - full.left);
}

TEST_F(PaletteDragTest, AnUnsetMinimisedOrMaximisedPositionComesBackAtXZero)
{
    StartWithPalette();
    HWND frame = Frame()->GetHandle();
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    ::GetWindowPlacement(frame, &p);
    // -1 is how Windows marks a minimised or maximised position that has not been set.
    p.ptMinPosition = POINT{-1, -1};
    p.ptMaxPosition = POINT{-1, -1};
    ::SetWindowPlacement(frame, &p);
    MainObject()->ToggleFullScreen();
    // The saved copy must not hold the -1, since it is this copy that is used on the way back from
    // full screen.
    EXPECT_EQ(MainObject()->GetSavedPlacement().ptMinPosition.x, 0);
    EXPECT_EQ(MainObject()->GetSavedPlacement().ptMaxPosition.x, 0);
    // Toggled back so that the test also covers leaving full screen with the altered placement.
    MainObject()->ToggleFullScreen();
    EXPECT_FALSE(MainObject()->IsFullScreen());
}

} // namespace
