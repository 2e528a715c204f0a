// The designer started in this process with the canvas's panes and the docked block palette,
// and what a test reads of the palette's windows.
#pragma once

#include "../canvas/page_fixture.h"

#include "canvas/blockimages.h"
#include "canvas/displayobjects.h"
#include "vzcommon/vzimagelist.h"
#include "vzplt/palettemdi.h"
#include "vzplt/vzmainframe.h"
#include "vzplt/vzpalette.h"

#include <windows.h>

#include <string>
#include <vector>

class PaletteTest : public PageWindowTest {
protected:
    void StartWithPalette(const char* settings = "[Main]\nAuto Name=TRUE\n")
    {
        keepPalette = true;
        Start(settings);
        ASSERT_NE(MainObject(), nullptr);
        ASSERT_NE(Manager(), nullptr);
        ASSERT_NE(Tabs(), nullptr);
    }
    VZMainFrame* MainObject() const { return VZMainFrame::GetFrameWindow(); }
    VZPaletteManager* Manager() const { return MainObject() ? MainObject()->GetPaletteManager() : nullptr; }
    VZInTabWnd* Tabs() const { return Manager() ? Manager()->GetTabWnd() : nullptr; }
    PaletteMDI* Palette() const { return Frame()->GetCurrentPalette(); }
    HWND TabCtrl() const { return Tabs()->GetTabCtrl()->m_hWnd; }
    HWND List() const { return Tabs()->GetListCtrl()->m_hWnd; }
    HWND MdiClient() const { return Frame()->GetClientWindow()->GetHandle(); }

    std::vector<std::string> TabTexts() const
    {
        std::vector<std::string> texts;
        const int n = static_cast<int>(::SendMessage(TabCtrl(), TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = "";
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            ::SendMessage(TabCtrl(), TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            texts.emplace_back(text);
        }
        return texts;
    }
    int SelectedTab() const { return static_cast<int>(::SendMessage(TabCtrl(), TCM_GETCURSEL, 0, 0)); }
    int ListCount() const { return static_cast<int>(::SendMessage(List(), LVM_GETITEMCOUNT, 0, 0)); }
    // Text, image and data of one list entry.
    LVITEM ListItem(int index, std::string& text) const
    {
        char buffer[256] = "";
        LVITEM item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = index;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        ::SendMessage(List(), LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        text = buffer;
        return item;
    }
    // The groups the palette offers, in tab order.
    std::vector<GroupIcon*> ShownGroups() const
    {
        std::vector<GroupIcon*> shown;
        for (GroupIcon* g : Palette()->GetGroupPane()->GetItemList())
            if (g->IsShown())
                shown.push_back(g);
        return shown;
    }
    // The list shows exactly the group's blocks, each under its name and picture.
    void ExpectListShows(GroupIcon* group) const
    {
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(ListCount(), static_cast<int>(group->icons.size())) << group->name;
        int i = 0;
        for (PowerBlockIcon* icon : group->icons) {
            std::string text;
            LVITEM item = ListItem(i++, text);
            EXPECT_EQ(item.lParam, reinterpret_cast<LPARAM>(icon));
            EXPECT_EQ(item.iImage, BlockImageIndex(icon->info->type));
            EXPECT_EQ(text, icon->info->type == ImportedAppCallType ? icon->info->name : icon->hint);
        }
    }
    static bool SameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != 0; }
    // A window's rectangle in its parent's client coordinates.
    static RECT RectInParent(HWND hwnd)
    {
        RECT r;
        ::GetWindowRect(hwnd, &r);
        HWND parent = ::GetParent(hwnd);
        ::ScreenToClient(parent, reinterpret_cast<POINT*>(&r.left));
        ::ScreenToClient(parent, reinterpret_cast<POINT*>(&r.right));
        return r;
    }
    // A point of one window given in the client coordinates of another.
    static POINT MapPoint(HWND from, HWND to, POINT p)
    {
        ::ClientToScreen(from, &p);
        ::ScreenToClient(to, &p);
        return p;
    }
    // Presses on the list entry, moves far enough to start its drag, then moves to the client
    // point of the target window and releases there, as a hand would; the drag has ended.
    void DragIcon(int index, HWND target, POINT at)
    {
        ASSERT_GE(index, 0);
        RECT r{};
        r.left = LVIR_BOUNDS;
        ASSERT_TRUE(::SendMessage(List(), LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
        const POINT p{(r.left + r.right) / 2, r.top + 10};
        win::test::Mouse(List(), WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        win::test::Mouse(List(), WM_MOUSEMOVE, p.x + 12, p.y + 12, MK_LBUTTON);
        win::test::ProcessEvents();
        ASSERT_TRUE(Tabs()->IsDragging());
        const POINT t = MapPoint(target, Tabs()->m_hWnd, at);
        win::test::Mouse(Tabs()->m_hWnd, WM_MOUSEMOVE, t.x, t.y, MK_LBUTTON);
        win::test::ProcessEvents();
        win::test::Mouse(Tabs()->m_hWnd, WM_LBUTTONUP, t.x, t.y);
        win::test::ProcessEvents();
        EXPECT_FALSE(Tabs()->IsDragging());
        EXPECT_FALSE(MainObject()->IsDragging());
    }
};
