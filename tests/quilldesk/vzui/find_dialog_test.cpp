// The modeless Find PowerBlock dialog over a real program in the main frame.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <quillcore.h>
#include <win/dialog_testing.h>

#include "frame_fixture.h"
#include "recording_pane.h"
#include "vzui/dlgfindpb.h"
#include "vzui/pbsearch.h"

namespace {

// Drives the find, rename and save dialogs over a real program shown in the main frame, and checks
// both the controls and the resulting program. The find dialog is modeless: it is opened, then
// worked directly through its window handle, with ProcessEvents letting pending messages run. The
// rename and save dialogs hold up the command that opens them, so their answers are scripted
// before the command is sent. Search settings live in one object shared by the process, which the
// fixture resets before and after each test.
std::vector<std::string> Items(HWND d, int id, bool combo = false)
{
    std::vector<std::string> items;
    int n = int(SendDlgItemMessage(d, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[256] = "";
        SendDlgItemMessage(d, id, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), LPARAM(text));
        items.emplace_back(text);
    }
    return items;
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes as they are, including the zero that ends a description file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Caption(HWND d)
{
    char text[256] = "";
    GetWindowText(d, text, sizeof text);
    return text;
}

class FindDialog : public FrameTest {
protected:
    void SetUp() override
    {
        // Clears the history and choices of an earlier test, which would otherwise change what the
        // dialog shows first.
        PBSearchInfo() = TPBSearchInfo();
        SetPaneFactory(&MakeRecordingPane);
        Start();
        ASSERT_NE(Frame(), nullptr);
        std::string path = MakeProgramFile("alpha.ed");
        ASSERT_EQ(Frame()->OpenProgramFile(path.c_str()), 0);
        win::test::ProcessEvents();
        program = Frame()->GetCurrentProgram();
        ASSERT_NE(program, nullptr);
        Page* main = program->FindMainPage();
        // Adds a menu and a second block to the two Begin blocks that the program file brings, so
        // a search by name, type or page gives different results.
        for (auto [type, name] : {std::pair{402, "MainMenu"}, std::pair{393, "Hello"}}) {
            PowerBlockIcon* icon = BlockIconSet->FindIconByType(type);
            ASSERT_NE(icon, nullptr);
            // The engine creates a block in the active program and page, so both are activated
            // before the constructor runs.
            program->Activate();
            main->Activate();
            int retry = 0;
            auto* b = new PowerBlock(main, name, icon->info, icon, 10, 10, retry);
            ASSERT_NE(b->handle, nullptr);
            // The page takes the block only after the engine has given it a handle.
            main->AddPowerBlock(b);
        }
        // Adding the blocks counts as a change. Clearing the mark keeps the close at the end of a
        // test from asking whether to save.
        program->ClearModified();
    }
    void TearDown() override
    {
        // The frame closes first, while the pane factory and the search settings are still in
        // place.
        FrameTest::TearDown();
        SetPaneFactory(nullptr);
        PBSearchInfo() = TPBSearchInfo();
    }
    // Returns the window of the dialog the shared settings name, or null if none is open.
    HWND Open()
    {
        ShowFindBlockDialog(Frame(), program);
        win::test::ProcessEvents();
        TFindPBDialog* dialog = PBSearchInfo().findDialog;
        return dialog ? dialog->GetHandle() : nullptr;
    }
    // Sorted, so the tests do not depend on the order in which the search finds blocks.
    std::vector<std::string> Results(HWND d)
    {
        std::vector<std::string> r = Items(d, 105);
        std::sort(r.begin(), r.end());
        return r;
    }
    void Picture(HWND d, const char* name)
    {
        const char* binary = std::getenv("QUILL_BINARY_DIR");
        std::filesystem::path out = std::filesystem::path(binary ? binary : ".") / "screenshots";
        std::filesystem::create_directories(out);
        EXPECT_TRUE(win::test::SaveWindowPng(d, (out / (std::string(name) + ".png")).string()));
    }
    void AddBlockNamed(const char* name)
    {
        PowerBlockIcon* icon = BlockIconSet->FindIconByType(393);
        program->Activate();
        program->FindMainPage()->Activate();
        int retry = 0;
        auto* b = new PowerBlock(program->FindMainPage(), name, icon->info, icon, 20, 20, retry);
        ASSERT_NE(b->handle, nullptr);
        program->FindMainPage()->AddPowerBlock(b);
    }
    Program* program = nullptr;
};

TEST_F(FindDialog, SearchesEveryWayAndShowsTheBlock)
{
    HWND d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Caption(d), "Find Power Block : alpha");
    EXPECT_EQ(Results(d), (std::vector<std::string>{"Begin", "Hello", "MainMenu", "Sub$Begin"}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 103)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 112)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 113)));
    Picture(d, "findpowerblock");

    // A pattern, twice: one history entry.
    for (int i = 0; i < 2; ++i) {
        // The pattern has to match MainMenu, so case is ignored and the star stands for Main.
        win::test::TypeDlgItemText(d, 104, "*menu");
        win::test::ClickDlgButton(d, 107);
    }
    EXPECT_EQ(Results(d), std::vector<std::string>{"MainMenu"});
    EXPECT_EQ(Items(d, 104, true), std::vector<std::string>{"*menu"});

    // By type: nothing without a type, the menus with one.
    win::test::TypeDlgItemText(d, 104, "*");
    // Switching to the search by type empties the results until a type is chosen, even with the
    // pattern at *.
    win::test::ClickDlgButton(d, 109);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 103)));
    EXPECT_TRUE(Results(d).empty());
    std::vector<std::string> types = Items(d, 103, true);
    // Looks the entry up by the engine's own name for type 402, so the test does not depend on its
    // place in the list.
    auto menu = std::find(types.begin(), types.end(), qpfGetPowerBlockName(402));
    ASSERT_NE(menu, types.end());
    win::test::SelectDlgItem(d, 103, int(menu - types.begin()));
    win::test::ClickDlgButton(d, 107);
    EXPECT_EQ(Results(d), std::vector<std::string>{"MainMenu"});

    // Incomplete blocks, then one page: the blocks of Sub without their prefix.
    win::test::ClickDlgButton(d, 108);
    std::vector<std::string> incomplete = Results(d);
    // Checks for MainMenu alone, because other blocks may be incomplete as well.
    EXPECT_NE(std::find(incomplete.begin(), incomplete.end(), "MainMenu"), incomplete.end());
    win::test::ClickDlgButton(d, 106);
    win::test::ClickDlgButton(d, 110);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 112)));
    std::vector<std::string> pages = Items(d, 112, true);
    auto sub = std::find(pages.begin(), pages.end(), "Sub");
    ASSERT_NE(sub, pages.end());
    // Choosing the page does not replace the click on 107, which runs the search.
    win::test::SelectDlgItem(d, 112, int(sub - pages.begin()));
    win::test::ClickDlgButton(d, 107);
    EXPECT_EQ(Results(d), std::vector<std::string>{"Begin"});

    // A double click shows the block: its page comes up in a page window.
    SendDlgItemMessage(d, 105, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends no notice to the dialog, so the double click is sent by hand as the list
    // box would send it, with the list's handle.
    SendMessage(d, WM_COMMAND, MAKEWPARAM(105, LBN_DBLCLK), LPARAM(GetDlgItem(d, 105)));
    win::test::ProcessEvents();
    EXPECT_EQ(Frame()->GetCurrentPage(), program->FindPage("Sub"));

    // Done closes it; opening it again restores the search.
    win::test::ClickDlgButton(d, IDOK);
    win::test::ProcessEvents();
    // The pointer is cleared on closing, but the rest of the settings stay, which is how the
    // reopened dialog gets back its page search and results.
    EXPECT_EQ(PBSearchInfo().findDialog, nullptr);
    d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsDlgButtonChecked(d, 110));
    EXPECT_EQ(Results(d), std::vector<std::string>{"Begin"});
    // The latest pattern stands at the front, ahead of the earlier *menu.
    EXPECT_EQ(PBSearchInfo().history.front(), "*");
}

TEST_F(FindDialog, FollowsTheActiveProgram)
{
    HWND d = Open();
    ASSERT_NE(d, nullptr);
    std::string other = MakeProgramFile("beta.ed");
    ASSERT_EQ(Frame()->OpenProgramFile(other.c_str()), 0);
    win::test::ProcessEvents();
    // The new program has no Hello or MainMenu, so a list left over from alpha would show up in
    // the results.
    RefreshFindBlockDialog();
    EXPECT_EQ(Caption(d), "Find Power Block : beta");
    EXPECT_EQ(Results(d), (std::vector<std::string>{"Begin", "Sub$Begin"}));
}

} // namespace

namespace {

// The frame's own commands that run these dialogs: Find (4179) and Rename (4150).
TEST_F(FindDialog, TheFramesFindAndRenameCommandsUseTheDialogs)
{
    Frame()->SendMessage(WM_COMMAND, 4179, 0);
    win::test::ProcessEvents();
    ASSERT_NE(PBSearchInfo().findDialog, nullptr);
    EXPECT_EQ(Caption(PBSearchInfo().findDialog->GetHandle()), "Find Power Block : alpha");

    EditMDI* window = Frame()->ActivePageWindow();
    ASSERT_NE(window, nullptr);
    RecordingPane* pane = PagePane(window);
    ASSERT_NE(pane, nullptr);
    PowerBlock* hello = program->FindMainPage()->FindPowerBlock("Hello");
    // The rename command works on the pane's selection, so the block is put there by hand.
    pane->Selected = {hello};
    std::string caption, shown;
    // A name the engine refuses brings the dialog back with the typed name.
    win::test::ScriptNextDialog([&](HWND d) {
        caption = win::test::DescribeDialog(d).caption;
        char text[64];
        GetDlgItemText(d, 101, text, sizeof text);
        shown = text;
        // The space becomes an underscore, giving Main_Menu, which another block already has by
        // the time the command runs.
        win::test::TypeDlgItemText(d, 101, "Main Menu");
        win::test::ClickDlgButton(d, IDOK);
    });
    std::string again;
    // This second script answers the dialog that comes back. It reads the field before typing, to
    // see the name in its joined form.
    win::test::ScriptNextDialog([&](HWND d) {
        char text[64];
        GetDlgItemText(d, 101, text, sizeof text);
        again = text;
        win::test::TypeDlgItemText(d, 101, " Welcome ");
        win::test::ClickDlgButton(d, IDOK);
    });
    // Runs before either script, since those wait for the dialog. It puts the name in use that the
    // first answer will ask for.
    AddBlockNamed("Main_Menu");
    Frame()->SendMessage(WM_COMMAND, 4150, 0);
    win::test::ProcessEvents();
    pane->Selected.clear();
    EXPECT_EQ(caption, "Rename Block Hello");
    EXPECT_EQ(shown, "Hello");
    EXPECT_EQ(again, "Main_Menu");
    EXPECT_EQ(hello->name, "Welcome");
    // The engine searches the active program, so this checks that the rename reached the engine
    // and not just the block object.
    program->Activate();
    EXPECT_NE(qpfFindPowerBlock("Welcome", 1, 0), nullptr);
    win::test::AnswerNextMessageBox(IDNO); // the program changed: no save at the end
}

} // namespace

namespace {

// Saving an untitled program asks its name; the file and its description land in the
// program folder and the window takes the name.
TEST_F(FindDialog, AnUntitledProgramIsSavedUnderTheNameAsked)
{
    std::string folder = dir.root() + "/data/quillmaker/programs";
    std::filesystem::create_directories(folder);
    ::unsetenv("QPF");
    // Built by hand with one main page and its standard blocks, so there is no file path yet and
    // saving must ask for a name.
    auto* untitled = new Program("Untitled", 0);
    auto* main = new Page(untitled, "Main", MainPageType, 0);
    untitled->AddPage(main);
    ASSERT_TRUE(main->AddSubPageBlocks(MainPageType));
    EditMDI* window = Frame()->OpenPageWindow(untitled, main);
    ASSERT_NE(window, nullptr);
    win::test::ProcessEvents();
    // The save works on the active window, and the fixture's own program is open beside this one.
    Frame()->ActivatePageWindow(window);
    win::test::ScriptNextDialog([&](HWND d) {
        win::test::TypeDlgItemText(d, 100, "orders");
        win::test::TypeDlgItemText(d, 102, "Order line");
        win::test::ClickDlgButton(d, IDOK);
    });
    EXPECT_EQ(Frame()->SaveActiveProgram(), 1);
    EXPECT_EQ(std::string(untitled->FilePath()), folder + "/orders.ed");
    EXPECT_TRUE(std::filesystem::exists(folder + "/orders.ed"));
    // The description is stored with its closing zero: 10 characters and the zero make 11 bytes.
    // The length is given because a plain literal would stop at the zero.
    EXPECT_EQ(ReadAll(folder + "/orders.dsc"), std::string("Order line\0", 11));
    char title[64];
    GetWindowText(window->GetHandle(), title, sizeof title);
    EXPECT_STREQ(title, "orders");
}

} // namespace
