// Standard and common controls made with CreateWindowEx on a plain window, against the
// real layer: list-view drags, clicks, columns and keys, image lists with masks, edit focus,
// scroll-bar thumbs and tool tips, with the notifications their parent receives.
#include <windows.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QListWidget>
#include <QFontInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeWidget>

#include "internal/control.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Creates real controls under a parent window whose procedure turns the messages it receives into
// records in one global list. The tests act on a control either by window messages or by sending
// Qt events to the widget behind it, then look up the records and query the control's state. Since
// the list is shared, it is emptied after the setup noise and again before a step whose
// notifications are to be told apart. Pending events are processed before such checks where the
// control may report late.
struct Note {
    UINT msg;
    UINT code;  // WM_NOTIFY code, WM_COMMAND high word, or scroll code
    int item;
    int pos;
    LPARAM param;
    POINT point;
};
// Filled by ParentProc and cleared by the tests. A pointer got from Find dies when this vector is
// cleared or grows.
std::vector<Note> g_notes;

// Records notifications in a common shape, whose item and pos fields change meaning with the
// message: item and column for list views, control id for WM_COMMAND, thumb position for
// WM_HSCROLL.
LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // An item of -1 marks notifications that name no item, so they cannot be mistaken for item
        // 0.
        Note n{msg, hdr->code, -1, 0, 0, {0, 0}};
        if (hdr->code == LVN_BEGINDRAG || hdr->code == LVN_COLUMNCLICK) {
            // The header is the first member of the larger structure, so the code decides which
            // type the same pointer may be read as.
            auto* lv = reinterpret_cast<NMLISTVIEW*>(lParam);
            n.item = lv->iItem, n.pos = lv->iSubItem, n.param = lv->lParam, n.point = lv->ptAction;
        } else if (hdr->code == LVN_ITEMCHANGED) {
            auto* lv = reinterpret_cast<NMLISTVIEW*>(lParam);
            // Here pos carries the new state bits, which the key test checks for LVIS_SELECTED and
            // LVIS_FOCUSED.
            n.item = lv->iItem, n.pos = static_cast<int>(lv->uNewState);
        } else if (hdr->code == NM_DBLCLK) {
            n.item = reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem;
        } else if (hdr->code == TTN_GETDISPINFO) {
            auto* di = reinterpret_cast<NMTTDISPINFO*>(lParam);
            // The answer goes into the structure's own buffer, which the sender reads once this
            // procedure returns; the text is short enough for its 80 characters.
            std::strcpy(di->szText, "From the callback");
        }
        g_notes.push_back(n);
        return 0;
    }
    case WM_COMMAND: g_notes.push_back({msg, HIWORD(wParam), LOWORD(wParam), 0, lParam, {0, 0}}); return 0;
    // The position is the high word, taken as a signed 16-bit number so that a negative one stays
    // negative.
    case WM_HSCROLL: g_notes.push_back({msg, LOWORD(wParam), 0, static_cast<short>(HIWORD(wParam)), lParam, {0, 0}}); return 0;
    default: return DefWindowProc(h, msg, wParam, lParam);
    }
}

class ControlsTest : public ::testing::Test {
protected:
    // The class is registered once for the suite, before the first SetUp creates a window of it.
    static void SetUpTestSuite() {
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "ControlsTestParent";
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        RegisterClass(&wc);
    }
    void SetUp() override {
        parent_ = CreateWindowEx(0, "ControlsTestParent", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // Events from creating and showing the window are run first, so that the clear below also
        // drops what they cause.
        win::test::ProcessEvents();
        g_notes.clear();
    }
    // Destroying the parent takes its child controls along, so tests destroy a control themselves
    // just where the order matters.
    void TearDown() override { DestroyWindow(parent_); }

    // Makes a visible child of the parent window. For a child the menu argument carries the
    // control id, which comes back in WM_COMMAND. The check is an EXPECT because an ASSERT cannot
    // be used in a function that returns a value.
    HWND Make(const char* cls, DWORD style, int id, int x, int y, int w, int h, const char* text = "") {
        HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
        EXPECT_NE(c, nullptr);
        win::test::ProcessEvents();
        return c;
    }
    // Returns the first record with this code, or null. It compares the code alone and not the
    // message, so clear the list before a step whose codes could match earlier records.
    static const Note* Find(UINT code) {
        for (const Note& n : g_notes)
            if (n.code == code) return &n;
        return nullptr;
    }
    // Sends the event straight to the widget, in its own coordinates, and returns after it is
    // handled. A move names no button of its own; what is held goes in the last argument, as Qt
    // does for real moves.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    HWND parent_ = nullptr;
};

// The structure takes a non-const pointer, hence the cast; the text is input here. The extra value
// returns in the notifications about the item.
void InsertItem(HWND list, int at, const char* text, LPARAM param) {
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = at;
    it.pszText = const_cast<char*>(text);
    it.lParam = param;
    SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
}

TEST_F(ControlsTest, IconListStartsDragsAndReportsDoubleClicks) {
    HWND list = Make(WC_LISTVIEW, LVS_ICON | LVS_SINGLESEL | LVS_AUTOARRANGE, 997, 10, 10, 300, 200);
    InsertItem(list, 0, "Menu", 1001);
    InsertItem(list, 1, "Transfer", 1002);
    auto* view = win::detail::WidgetOf(list)->findChild<QListWidget*>();
    ASSERT_NE(view, nullptr);
    // The view lays out its icons while events run; before that the item's rectangle could not be
    // relied on for the press.
    win::test::ProcessEvents();
    QPoint p = view->visualItemRect(view->item(1)).center();
    // An item view gets its mouse events on the viewport, and visualItemRect is in the viewport's
    // coordinates too.
    QWidget* vp = view->viewport();
    Mouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton);
    // Thirty pixels is well past Qt's usual drag distance. The second move goes on with the same
    // drag and must not report another one.
    Mouse(vp, QEvent::MouseMove, p + QPoint(30, 5), Qt::LeftButton);
    Mouse(vp, QEvent::MouseMove, p + QPoint(40, 5), Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, p + QPoint(40, 5), Qt::NoButton);
    int drags = 0;
    for (const Note& n : g_notes) drags += n.code == LVN_BEGINDRAG;
    EXPECT_EQ(drags, 1);
    const Note* drag = Find(LVN_BEGINDRAG);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->item, 1);
    EXPECT_EQ(drag->param, 1002);
    // The notification gives the point of the press, not of the move that started the drag, in
    // coordinates of the control; the viewport may lie inside it at an offset.
    QPoint inControl = vp->mapTo(win::detail::WidgetOf(list), p);
    EXPECT_EQ(drag->point.x, inControl.x());
    EXPECT_EQ(drag->point.y, inControl.y());

    // The pointer to the drag record is not valid from here on.
    g_notes.clear();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, vp->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &dbl);
    const Note* d = Find(NM_DBLCLK);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->item, 1);
}

// An item whose picture is not in the image list keeps the icon's room, so its label sits
// where the others' do, and it still gives an image to drag.
TEST_F(ControlsTest, AnIconItemWithoutItsPictureKeepsItsPlaceAndDrags) {
    // With shared image lists the test stays the owner of the pictures and destroys them itself at
    // the end.
    HWND list = Make(WC_LISTVIEW, LVS_ICON | LVS_SINGLESEL | LVS_AUTOARRANGE | LVS_SHAREIMAGELISTS, 997, 10, 10, 300,
                     200);
    HIMAGELIST pictures = ImageList_Create(40, 40, ILC_COLOR24 | ILC_MASK, 1, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP cell = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(ImageList_Add(pictures, cell, nullptr), 0);
    SendMessage(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(pictures));
    for (int i = 0; i < 2; ++i) {
        LVITEM it{};
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = i;
        it.pszText = const_cast<char*>(i == 0 ? "Menu" : "Stop");
        // The image list holds one picture, so index 0 exists and index 7 does not.
        it.iImage = i == 0 ? 0 : 7;  // no such picture
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    win::test::ProcessEvents();
    // The left field is input: it says which rectangle is wanted, and the message then overwrites
    // it with the result. LVIR_BOUNDS covers icon and label.
    RECT with{LVIR_BOUNDS, 0, 0, 0}, without{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&with)));
    ASSERT_TRUE(SendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&without)));
    // Equal top and height mean that the room for the icon was kept; without it the second item
    // would be shorter.
    EXPECT_EQ(without.top, with.top);
    EXPECT_EQ(without.bottom - without.top, with.bottom - with.top);
    POINT at{};
    auto image = reinterpret_cast<HIMAGELIST>(SendMessage(list, LVM_CREATEDRAGIMAGE, 1, reinterpret_cast<LPARAM>(&at)));
    // The drag image is a new list that belongs to the caller, so it is destroyed apart from the
    // pictures.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(image), 1);
    ImageList_Destroy(image);
    // The control goes first, as it still refers to the pictures, which go next.
    DestroyWindow(list);
    ImageList_Destroy(pictures);
    DeleteObject(cell);
}

TEST_F(ControlsTest, ReportColumnsAnswerClicks) {
    HWND list = Make(WC_LISTVIEW, LVS_REPORT, 301, 10, 10, 300, 200);
    for (const char* h : {"Name", "Connection"}) {
        LVCOLUMN c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.cx = 100;
        c.pszText = const_cast<char*>(h);
        // No items exist yet, so the count is 0 and the index is 0 for "Name" and 1 for
        // "Connection", whose first letter adds one.
        SendMessage(list, LVM_INSERTCOLUMN, SendMessage(list, LVM_GETITEMCOUNT, 0, 0) + (h[0] == 'C'), reinterpret_cast<LPARAM>(&c));
    }
    // The automatic width is a negative constant; the cast keeps its low 16 bits, as the message
    // packs the width into a word.
    SendMessage(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE_USEHEADER), 0));
    EXPECT_GT(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 20);
    auto* tree = win::detail::WidgetOf(list)->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->headerItem()->text(1), "Connection");
    // Emitting the header's signal stands for a click on the second column without needing its
    // place on the screen.
    emit tree->header()->sectionClicked(1);
    const Note* click = Find(LVN_COLUMNCLICK);
    ASSERT_NE(click, nullptr);
    // A column click concerns no item, so the item is -1 and the column is in the subitem field.
    EXPECT_EQ(click->item, -1);
    EXPECT_EQ(click->pos, 1);
}

// A list view destroys the image lists it was given when it is destroyed, unless its style
// shares them; replacing one hands the old list back to the caller.
TEST_F(ControlsTest, AListViewOwnsItsImageListsUnlessShared) {
    // Both rounds do the same; they differ in who may destroy the small and state lists once the
    // control is gone.
    for (DWORD share : {DWORD(0), LVS_SHAREIMAGELISTS}) {
        SCOPED_TRACE(share ? "shared" : "owned");
        HWND list = Make(WC_LISTVIEW, LVS_REPORT | share, 302, 10, 10, 300, 200);
        HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
        HIMAGELIST state = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
        HIMAGELIST replaced = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
        SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(replaced));
        // Setting a second small list returns the first, and with that the control gives up its
        // claim to it.
        EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small))),
                  replaced);
        SendMessage(list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(state));
        DestroyWindow(list);
        win::test::ProcessEvents();
        EXPECT_TRUE(ImageList_Destroy(replaced));  // the caller's again
        // ImageList_Destroy fails on a list that is already gone. Without the shared style the
        // control has destroyed it, so FALSE is expected; with it this call is the one that frees
        // it.
        EXPECT_EQ(ImageList_Destroy(small) != FALSE, share != 0);
        EXPECT_EQ(ImageList_Destroy(state) != FALSE, share != 0);
    }
}

TEST_F(ControlsTest, ImageListsKeepMasksTransparent) {
    // A strip of two 4x4 cells: red, and magenta with one blue pixel.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's DC because a new memory DC holds a monochrome bitmap
    // and would give a bitmap without colours.
    HBITMAP strip = CreateCompatibleBitmap(screen, 8, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, strip);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(dc, x, y, x < 4 ? RGB(255, 0, 0) : RGB(255, 0, 255));
    // Column 5 lies in the second cell, which starts at 4, so this is pixel (1, 1) of image 1.
    SetPixel(dc, 5, 1, RGB(0, 0, 255));
    // The strip is taken out of the DC before the image list reads it, since a bitmap can be
    // selected into one DC at a time.
    SelectObject(dc, old);

    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 1);
    // The return value is the index of the first image added. The strip is 8 wide and the images
    // 4, so one call adds two.
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 4);

    screen = GetDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(screen, 4, 4);  // of the memory DC it would be monochrome
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, target);
    RECT all{0, 0, 4, 4};
    // White is in neither image, so a pixel that is still white after drawing was left out by the
    // mask.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(ImageList_Draw(list, 1, dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));  // masked: the background stays
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
    // Drawn over the same target, the red image has no magenta and so covers the corner that
    // stayed white before.
    ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    SelectObject(dc, old);

    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    ImageList_Destroy(list);
    DeleteObject(target);
    DeleteObject(strip);
    DeleteDC(dc);
}

TEST_F(ControlsTest, DraggedImageFollowsThePointer) {
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 0);
    // A drag needs an existing image; the list has room for one but holds none.
    EXPECT_FALSE(ImageList_BeginDrag(list, 0, 0, 0));  // no image 0 yet
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    ImageList_Add(list, b, nullptr);
    // The hot spot (3, 2) is the point within the image that stays under the pointer; it is read
    // back below.
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 3, 2));
    ImageList_Destroy(list);  // the drag keeps its own copy
    // Positions are relative to the window given here, and for the desktop they are screen
    // coordinates.
    ASSERT_TRUE(ImageList_DragEnter(GetDesktopWindow(), 100, 50));
    ASSERT_TRUE(ImageList_DragMove(120, 70));
    POINT at{}, hot{};
    // Gives the last position, (120, 70) from the move and not (100, 50) from the enter, and the
    // hot spot. The list returned belongs to the drag, so the test does not destroy it.
    HIMAGELIST dragged = ImageList_GetDragImage(&at, &hot);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(dragged), 1);
    EXPECT_EQ(at.x, 120);
    EXPECT_EQ(at.y, 70);
    EXPECT_EQ(hot.x, 3);
    EXPECT_EQ(hot.y, 2);
    ImageList_EndDrag();
    // Once the drag has ended there is no image to return and moves are refused. Both output
    // pointers may be null.
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_FALSE(ImageList_DragMove(0, 0));
    DeleteObject(b);
}

// The keys of a report list view given the focus by the program, as a dialog gives it: they
// reach the view, and with no focused item the first navigation key selects the first item
// (End the last) instead of passing over it; then the keys move, select and extend, and every
// change reaches the parent as LVN_ITEMCHANGED. Gaining the focus selects nothing by itself.
// A single-selection style holds for the keys also when the program set it after creation.
TEST_F(ControlsTest, ListViewKeysSelectFromTheFirstItem) {
    struct Press {
        int vk;
        WPARAM keys;
    };
    const Press down{VK_DOWN, 0}, up{VK_UP, 0}, home{VK_HOME, 0}, end{VK_END, 0}, pgdn{VK_NEXT, 0}, pgup{VK_PRIOR, 0},
        space{VK_SPACE, 0}, shiftDown{VK_DOWN, MK_SHIFT}, shiftUp{VK_UP, MK_SHIFT};
    // Each row is tried on a fresh list of five items, 0 to 4. In "Down Shift+Down Shift+Down" the
    // first key selects item 0, the next two extend to 1 and 2, so 0, 1 and 2 end selected with
    // the focus on 2. With a single selection, Shift+Down just moves, leaving item 1.
    const struct {
        const char* name;
        DWORD style;
        bool styleLater;  // set with SetWindowLongPtr after creation, as a dialog's code does
        int focused;      // given by the program before the keys, -1 none
        std::vector<Press> keys;
        // Expected indexes in ascending order, the order in which the list is asked for them.
        std::vector<int> selected;
        int focus;
    } cases[] = {
        {"Down", 0, false, -1, {down}, {0}, 0},
        {"Up", 0, false, -1, {up}, {0}, 0},
        {"Home", 0, false, -1, {home}, {0}, 0},
        {"End", 0, false, -1, {end}, {4}, 4},
        {"PgDn", 0, false, -1, {pgdn}, {0}, 0},
        {"PgUp", 0, false, -1, {pgup}, {0}, 0},
        {"Space", 0, false, -1, {space}, {0}, 0},
        {"Shift+Down", 0, false, -1, {shiftDown}, {0}, 0},
        {"Down Down", 0, false, -1, {down, down}, {1}, 1},
        {"Down Down Up", 0, false, -1, {down, down, up}, {0}, 0},
        {"Down End", 0, false, -1, {down, end}, {4}, 4},
        {"End Home", 0, false, -1, {end, home}, {0}, 0},
        {"Down PgDn", 0, false, -1, {down, pgdn}, {4}, 4},
        {"End PgUp", 0, false, -1, {end, pgup}, {0}, 0},
        {"Down Shift+Down Shift+Down", 0, false, -1, {down, shiftDown, shiftDown}, {0, 1, 2}, 2},
        {"End Shift+Up", 0, false, -1, {end, shiftUp}, {3, 4}, 3},
        {"single: Down Shift+Down", LVS_SINGLESEL, false, -1, {down, shiftDown}, {1}, 1},
        {"single set later: Down Shift+Down", LVS_SINGLESEL, true, -1, {down, shiftDown}, {1}, 1},
        {"focused 2: Down", 0, false, 2, {down}, {3}, 3},
        {"focused 2: Space", 0, false, 2, {space}, {2}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = Make(WC_LISTVIEW, LVS_REPORT | WS_TABSTOP | (c.styleLater ? 0 : c.style), 303, 10, 10, 300, 200);
        // The other style bits are read and kept; writing the new bit alone would drop report mode
        // and visibility.
        if (c.styleLater) SetWindowLongPtr(list, GWL_STYLE, GetWindowLongPtr(list, GWL_STYLE) | c.style);
        LVCOLUMN column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 120;
        column.pszText = const_cast<char*>("Name");
        SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
        // Five rows fit into the control's height, which is why one PgDn from item 0 reaches item
        // 4. The temporary text lives until the call returns.
        for (int i = 0; i < 5; ++i) InsertItem(list, i, ("Item " + std::to_string(i)).c_str(), 100 + i);
        if (c.focused >= 0) {
            LVITEM focus{};
            // Mask and state name just the focus bit, so the item gets the focus without becoming
            // selected.
            focus.stateMask = focus.state = LVIS_FOCUSED;
            SendMessage(list, LVM_SETITEMSTATE, c.focused, reinterpret_cast<LPARAM>(&focus));
        }
        win::test::ProcessEvents();
        // Cleared after the events have run, so notifications from inserting and focusing items do
        // not count against the check that gaining the focus changes nothing.
        g_notes.clear();
        SetFocus(list);
        win::test::ProcessEvents();
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        // A widget is not its own ancestor, so this demands that the focus went on from the
        // control to the view inside it.
        EXPECT_TRUE(win::detail::WidgetOf(list)->isAncestorOf(keys)) << keys->metaObject()->className();
        EXPECT_EQ(Find(LVN_ITEMCHANGED), nullptr);
        EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED), c.focused);
        for (const Press& p : c.keys) {
            // A space also types a character, so its text is passed; the navigation keys have
            // none.
            win::test::Key(list, p.vk, p.keys, p.vk == VK_SPACE ? " " : nullptr);
            win::test::ProcessEvents();
        }
        std::vector<int> selected;
        // Each call looks after index i, so -1 starts at the first item, and the -1 returned when
        // none is left ends the loop.
        for (int i = -1; (i = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;)
            selected.push_back(i);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED), c.focus);
        // The parent heard of the item that ended selected and focused.
        bool heard = false;
        // One notification must carry both bits for the final item; two that each bring one of
        // them are not enough.
        for (const Note& n : g_notes)
            heard |= n.code == LVN_ITEMCHANGED && n.item == c.focus && (n.pos & LVIS_SELECTED) && (n.pos & LVIS_FOCUSED);
        EXPECT_TRUE(heard);
        DestroyWindow(list);
    }
}

TEST_F(ControlsTest, EditTakesFontClipboardAndFocus) {
    // The two edits have different ids, 0 and 5, so the focus notifications below show which one
    // sent them.
    HWND note = Make(WC_EDIT, ES_MULTILINE | ES_AUTOVSCROLL | WS_THICKFRAME, 0, 10, 10, 200, 80);
    HWND other = Make(WC_EDIT, WS_BORDER, 5, 10, 100, 200, 20);
    LOGFONT lf{};
    lf.lfHeight = -20;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    SendMessage(note, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(note, WM_GETFONT, 0, 0)), font);
    // The negative height asks for 20 pixels of character height, so the widget's font must come
    // out at 20 pixels.
    EXPECT_EQ(QFontInfo(win::detail::WidgetOf(note)->font()).pixelSize(), 20);

    SendMessage(note, EM_LIMITTEXT, 2048, 0);
    SetWindowText(note, "hello world");
    // Characters 0 to 5 are "hello". Pasting over 6 to 11, "world", gives "hello hello", and one
    // undo must bring the whole replaced word back.
    SendMessage(note, EM_SETSEL, 0, 5);
    SendMessage(note, WM_COPY, 0, 0);
    SendMessage(note, EM_SETSEL, 6, 11);
    SendMessage(note, WM_PASTE, 0, 0);
    char text[64];
    GetWindowText(note, text, sizeof text);
    EXPECT_STREQ(text, "hello hello");
    EXPECT_TRUE(SendMessage(note, EM_CANUNDO, 0, 0));
    SendMessage(note, WM_UNDO, 0, 0);
    GetWindowText(note, text, sizeof text);
    EXPECT_STREQ(text, "hello world");

    // A click placed by the program at the start puts the caret there.
    SendMessage(note, EM_SETSEL, 11, 11);
    // The caret was just put at the end, position 11, so a start of 0 can come from this click
    // alone.
    SendMessage(note, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    SendMessage(note, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    DWORD start = 0, end = 0;
    SendMessage(note, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);

    g_notes.clear();
    SetFocus(other);
    win::test::ProcessEvents();
    const Note* got = Find(EN_SETFOCUS);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->item, 5);
    g_notes.clear();
    SetFocus(note);
    win::test::ProcessEvents();
    // Giving the focus to the first edit makes the second one, id 5, report its loss.
    const Note* lost = Find(EN_KILLFOCUS);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->item, 5);
    // The edit is destroyed before the font it was given, so it never holds a deleted one.
    DestroyWindow(note);
    DeleteObject(font);
}

TEST_F(ControlsTest, ScrollBarReportsThumbWithoutMovingItself) {
    HWND bar = Make(WC_SCROLLBAR, SBS_HORZ, 5, 10, 10, 200, 16);
    // Range 0 to 100, page 10, position 20. Without a page the highest position would be 100; here
    // it is lower, as the end of the test shows.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 20, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    SCROLLINFO back{sizeof back, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &back));
    EXPECT_EQ(back.nMax, 100);
    EXPECT_EQ(back.nPage, 10u);
    EXPECT_EQ(back.nPos, 20);

    auto* q = dynamic_cast<QScrollBar*>(win::detail::WidgetOf(bar));
    ASSERT_NE(q, nullptr);
    // Setting the slider down, moving it and letting go goes through the same signals as a drag of
    // the thumb.
    q->setSliderDown(true);
    q->setSliderPosition(40);
    q->setSliderDown(false);
    std::vector<std::pair<UINT, int>> seen;
    for (const Note& n : g_notes)
        if (n.msg == WM_HSCROLL) seen.emplace_back(n.code, n.pos);
    // More tracking reports may come before, so the last three are compared, counted from the end:
    // track at 40, position at 40, end of scroll.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 3], std::make_pair(UINT(SB_THUMBTRACK), 40));
    EXPECT_EQ(seen[seen.size() - 2], std::make_pair(UINT(SB_THUMBPOSITION), 40));
    EXPECT_EQ(seen.back().first, UINT(SB_ENDSCROLL));
    // The bar only reports; until the parent sets a position, it goes back to 20 after the drag.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20);  // the owner moves it

    g_notes.clear();
    // The page step is reported first and, like the drag, leaves the position at 20.
    q->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes.front().code, UINT(SB_PAGEDOWN));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20);
    SetScrollPos(bar, SB_CTL, 95, TRUE);
    // The highest position is 100 - 10 + 1 = 91, so 95 is brought down to it.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 91);  // the last position leaves room for a page
}

TEST_F(ControlsTest, ScrollBarKeepsNoFocusFromAClickAndStepsByTheWheel) {
    HWND bar = Make(WC_SCROLLBAR, SBS_HORZ, 5, 10, 10, 200, 16);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 100, 0, 50, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    // The parent holds the focus first, so the later check can tell whether the click took it. The
    // bar is 200 wide, and x = 195 is on its right arrow.
    SetFocus(parent_);
    // A click on the right arrow steps the bar and leaves the keys where they were.
    win::test::Mouse(bar, WM_LBUTTONDOWN, 195, 8);
    win::test::Mouse(bar, WM_LBUTTONUP, 195, 8);
    win::test::ProcessEvents();
    // The line and page codes have the same values for both directions, so a step to the right on
    // a horizontal bar is found as SB_LINEDOWN.
    ASSERT_NE(Find(SB_LINEDOWN), nullptr);
    EXPECT_EQ(GetFocus(), parent_);

    // One notch of the wheel toward the user: the system's wheel lines forward.
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    g_notes.clear();
    win::test::Wheel(bar, 100, 8, -WHEEL_DELTA);
    win::test::ProcessEvents();
    std::vector<UINT> codes;
    for (const Note& n : g_notes)
        if (n.msg == WM_HSCROLL && n.param == reinterpret_cast<LPARAM>(bar)) codes.push_back(n.code);
    // One report for each wheel line and a closing one: with a setting of 3 that is three
    // SB_LINEDOWN and one SB_ENDSCROLL.
    std::vector<UINT> want(lines, SB_LINEDOWN);
    want.push_back(SB_ENDSCROLL);
    EXPECT_EQ(codes, want);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);  // the owner moves it
}

TEST_F(ControlsTest, ToolTipsFromTextsAndCallbacks) {
    HWND button = Make(WC_BUTTON, BS_PUSHBUTTON, 7, 10, 10, 80, 24, "Save");
    HWND tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent_,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(tips, nullptr);
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    // With TTF_IDISHWND the id is the handle of the button and the tool is its whole area, so no
    // rectangle is given.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = parent_;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = const_cast<char*>("Save the application");
    ASSERT_TRUE(SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    TOOLINFO area{};
    area.cbSize = sizeof area;
    area.uFlags = TTF_SUBCLASS;
    area.hwnd = parent_;
    // Without that flag the id is a plain number and the tool is the rectangle below, in client
    // coordinates of the parent.
    area.uId = 1;
    area.rect = {200, 100, 300, 200};
    // No text is stored; the tool tip asks the parent with TTN_GETDISPINFO when it is needed, and
    // ParentProc fills it in.
    area.lpszText = LPSTR_TEXTCALLBACK;
    ASSERT_TRUE(SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&area)));
    EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 2);

    // Sends the event Qt raises when the pointer rests at p and returns the text then showing;
    // delivery is direct, so there is no delay to wait for.
    auto ask = [](QWidget* w, QPoint p) {
        QHelpEvent e(QEvent::ToolTip, p, w->mapToGlobal(p));
        QApplication::sendEvent(w, &e);
        return QToolTip::text();
    };
    EXPECT_EQ(ask(win::detail::WidgetOf(button), QPoint(5, 5)), "Save the application");
    // The point (250, 150) lies inside the area from (200, 100) to (300, 200), away from the
    // button.
    EXPECT_EQ(ask(win::detail::WidgetOf(parent_), QPoint(250, 150)), "From the callback");
    EXPECT_NE(Find(TTN_GETDISPINFO), nullptr);
    DestroyWindow(tips);
}

}  // namespace
