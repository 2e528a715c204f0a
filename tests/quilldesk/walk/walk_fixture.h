// The designer as a user meets it: started as `make run` starts it (offline on a program
// folder registered like an installation's, settings in the test's own XDG folders, the
// real application controller), driven only through the menu bar, the tool bar, the block
// palette, the mouse on the page and the real dialogs. Every step saves a picture of the
// main window under the build's screenshots/walk folder.
#pragma once

#include "../vzplt/palette_fixture.h"

#include "applications/vzwinapp.h"
#include "canvas/displayobjects.h"
#include "vzui/commandids.h"
#include "vzui/iconbox.h"
#include "vzui/statusline.h"

#include <win/dialog_testing.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

class WalkTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        // As tools/run-designer registers the user's program folder on a first run.
        programs = dir.root() + "/data/quillmaker/programs/";
        std::filesystem::create_directories(programs + "default");
        std::ofstream(dir.root() + "/config/quillmaker/registry.conf")
            << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n"
            << "ProgDir=${XDG_DATA_HOME}/quillmaker/programs/\n";
        const char* build = std::getenv("QUILL_BINARY_DIR");
        const std::string made = std::string(build ? build : ".") + "/share/quillmaker/default/default.ed";
        std::error_code ec;
        std::filesystem::copy_file(made, programs + "default/default.ed", ec);
        shots = std::string(build ? build : ".") + "/screenshots/walk/";
        std::filesystem::create_directories(shots);
        // Temporary files of the run go to the test's own folder, where the end of the walk
        // looks for anything left behind.
        const char* tmp = std::getenv("TMPDIR");
        savedTmp = tmp ? tmp : "";
        hadTmp = tmp != nullptr;
        std::filesystem::create_directories(dir.root() + "/tmp");
        setenv("TMPDIR", (dir.root() + "/tmp").c_str(), 1);
        InstallWinApp(); // the real controller, as the program's main installs it
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    void TearDown() override
    {
        PaletteTest::TearDown();
        VZController::SetFactory(nullptr);
        if (hadTmp)
            setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // The files under a folder of the test, relative to it.
    std::vector<std::string> FilesUnder(const std::string& folder) const
    {
        std::vector<std::string> files;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() || it->is_symlink() || it->is_socket() || it->is_fifo())
                files.push_back(std::filesystem::relative(it->path(), folder).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // The main window as it looks now.
    void Shot(const std::string& name)
    {
        win::test::ProcessEvents();
        EXPECT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), shots + name + ".png")) << name;
    }
    // A dialog as it looks now (called from a dialog script).
    void DialogShot(HWND dialog, const std::string& name)
    {
        win::test::ProcessEvents();
        EXPECT_TRUE(win::test::SaveWindowPng(dialog, shots + name + ".png")) << name;
    }

    // The menu-bar popup that holds the command, searched through nested popups.
    static HMENU PopupOf(HMENU menu, UINT id, HMENU& top, int& topIndex, int depth = 0)
    {
        const int n = ::GetMenuItemCount(menu);
        for (int i = 0; i < n; ++i) {
            HMENU sub = ::GetSubMenu(menu, i);
            if (depth == 0) {
                top = sub;
                topIndex = i;
            }
            if (!sub) {
                if (::GetMenuItemID(menu, i) == id)
                    return menu;
                continue;
            }
            if (HMENU found = PopupOf(sub, id, top, topIndex, depth + 1))
                return found;
        }
        return nullptr;
    }
    // Opens the popup that holds the command as a click on the menu bar does (nested popups
    // are filled when they open), and answers whether the command is offered there (present
    // and not grayed).
    bool Offered(UINT id)
    {
        HMENU bar = Frame()->GetMenu();
        for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
            HMENU top = ::GetSubMenu(bar, i);
            if (!top)
                continue;
            Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(top), i);
            for (int j = 0; j < ::GetMenuItemCount(top); ++j)
                if (HMENU nested = ::GetSubMenu(top, j))
                    Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(nested), j);
            HMENU ignored = nullptr;
            int index = -1;
            if (HMENU popup = PopupOf(top, id, ignored, index, 1))
                return !(::GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
        }
        return false;
    }
    // The menu command chosen as a user chooses it: only when the menu offers it.
    void Menu(UINT id)
    {
        ASSERT_TRUE(Offered(id)) << "menu command " << id << " is grayed or missing";
        Frame()->SendMessage(WM_COMMAND, id, 0);
        win::test::ProcessEvents();
    }
    // A tool-bar button clicked with the mouse.
    void ToolButton(UINT id)
    {
        IconBoxChild* strip = Frame()->GetToolBar();
        ASSERT_NE(strip, nullptr);
        HWND button = ::GetDlgItem(strip->GetHandle(), static_cast<int>(id));
        ASSERT_NE(button, nullptr) << "tool-bar button " << id;
        ASSERT_TRUE(::IsWindowEnabled(button)) << "tool-bar button " << id;
        win::test::Mouse(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        win::test::Mouse(button, WM_LBUTTONUP, 5, 5);
        win::test::ProcessEvents();
    }

    // A key pressed as the program's message loop reads it: the main window's accelerators
    // come first (Del, Ctrl+C, ...), then the window with the focus.
    void PressKey(HWND hwnd, int vk, WPARAM keys = 0)
    {
        win::test::Key(hwnd, vk, keys);
        MSG msg;
        for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            if (app->ProcessAppMsg(msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        win::test::ProcessEvents();
    }
    // The active page window's page pane.
    EditChild* Pane() const
    {
        EditMDI* window = Frame()->ActivePageWindow();
        return window ? dynamic_cast<EditChild*>(window->FindPane(PanePage)) : nullptr;
    }
    // The palette list entry of a block type on the shown tab, or -1.
    int ListIndexOfType(int type) const
    {
        for (int i = 0; i < ListCount(); ++i) {
            std::string text;
            auto* icon = reinterpret_cast<PowerBlockIcon*>(ListItem(i, text).lParam);
            if (icon && icon->info && icon->info->type == type)
                return i;
        }
        return -1;
    }
    // Chooses the palette tab of the text.
    void ChooseTab(const std::string& text)
    {
        const std::vector<std::string> tabs = TabTexts();
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == text) {
                NMHDR n{TabCtrl(), 0, static_cast<UINT>(TCN_SELCHANGE)};
                ::SendMessage(TabCtrl(), TCM_SETCURSEL, i, 0);
                ::SendMessage(::GetParent(TabCtrl()), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
                win::test::ProcessEvents();
                return;
            }
        ADD_FAILURE() << "no palette tab " << text;
    }
    // Points of the page as the pane shows them now.
    POINT Middle(EditChild* pane, const RECT& r) const
    {
        std::int32_t x, y;
        pane->LogicalToDevice(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2, x, y);
        return POINT{x, y};
    }
    POINT IconOf(EditChild* pane, PowerBlock* b) const
    {
        auto* d = static_cast<PowerBlockObject*>(pane->FindDisplayObject(b, BlockDisplayClass));
        EXPECT_NE(d, nullptr) << b->name;
        return d ? Middle(pane, d->iconBox) : POINT{};
    }
    POINT OutputOf(EditChild* pane, PowerBlock* b, int index) const
    {
        auto* d = pane->FindDisplayObject(b->gotoBlocks.at(static_cast<std::size_t>(index)), OutputBoxDisplayClass);
        EXPECT_NE(d, nullptr) << b->name << " output " << index;
        return d ? Middle(pane, d->rect) : POINT{};
    }
    void PaneMouse(EditChild* pane, UINT message, POINT p, WPARAM keys = 0)
    {
        win::test::Mouse(pane->GetHandle(), message, p.x, p.y, keys);
        win::test::ProcessEvents();
    }
    void Click(EditChild* pane, POINT p, WPARAM keys = 0)
    {
        PaneMouse(pane, WM_LBUTTONDOWN, p, keys | MK_LBUTTON);
        PaneMouse(pane, WM_LBUTTONUP, p, keys);
    }

    static std::vector<std::string> Boxes()
    {
        return win::test::MessageBoxTexts();
    }

    std::string savedTmp;
    bool hadTmp = false;
    std::string programs; // the registered program folder
    std::string shots;    // where the pictures go
};
