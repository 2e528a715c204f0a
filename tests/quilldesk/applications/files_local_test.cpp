// The File commands and auto-save of the designer as `make run` starts it: no server, the
// program folder of the installation with the program new applications start from. The
// chooser and the boxes are scripted; everything goes through the frame's commands.
#include "applications/vzwinapp.h"
#include "canvas/canvaspanes.h"
#include "canvas/editchild.h"
#include "model/uiprog.h"
#include "vzui/commandids.h"
#include "vzui/editmdi.h"
#include "vzui/statusline.h"
#include "vzui/frame_fixture.h"

#include <gtest/gtest.h>
#include <quillcore.h>
#include <screenshots.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LocalFiles : public FrameTest {
protected:
    void SetUp() override
    {
        programs = std::filesystem::path(dir.root()) / "data" / "quillmaker" / "programs";
        std::filesystem::create_directories(programs / "default");
        std::filesystem::copy_file(QUILL_DEFAULT_PROGRAM, programs / "default" / "default.ed");
        std::ofstream(std::filesystem::path(dir.root()) / "config" / "quillmaker" / "registry.conf")
            << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\nProgDir=" << programs.string() << "/\n";
        InstallCanvasPanes();
        InstallWinApp();
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        VZController::SetFactory(nullptr);
    }
    VZWinApp* Controller() const { return dynamic_cast<VZWinApp*>(VZController::Get()); }
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        win::test::ProcessEvents();
    }
    static void Choose(const std::string& names)
    {
        win::test::ScriptNextDialog([names](HWND dialog) {
            win::test::TypeDlgItemText(dialog, 102, names.c_str());
            win::test::ClickDlgButton(dialog, IDOK);
        });
    }
    static std::vector<std::string> Boxes()
    {
        return win::test::MessageBoxTexts();
    }
    std::string ActiveName() const
    {
        VZUserApp* app = Controller()->GetActiveUserApp();
        return app ? static_cast<const char*>(app->GetName()) : std::string();
    }
    Program* Active() const { return Frame()->GetCurrentProgram(); }
    void AddEndBlock(int x)
    {
        auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
        ASSERT_NE(pane, nullptr);
        pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(EndBlockType), x, 200);
    }
    int MainBlocks() const { return static_cast<int>(Active()->FindMainPage()->blocks.size()); }
    // Whether the frame had timer 7 (killing it tells).
    bool HadAutoSaveTimer() const { return KillTimer(Frame()->GetHandle(), VZWinApp::kAutoSaveTimerId) != 0; }

    std::filesystem::path programs;
};

// Blocks dropped on a page take a generated name instead of asking for one.
constexpr const char kAutoName[] = "[Main]\nAuto Name=TRUE\n";

TEST_F(LocalFiles, NewEditSaveCloseAndReopenWithoutAServer)
{
    Start(kAutoName);
    Choose("Offline One");
    Command(CM_FILENEW);
    ASSERT_EQ(ActiveName(), "Offline One") << ::testing::PrintToString(Boxes());
    const int before = MainBlocks();
    AddEndBlock(300);
    ASSERT_EQ(MainBlocks(), before + 1);
    ASSERT_TRUE(Active()->IsModified());
    Command(CM_FILESAVE);
    EXPECT_FALSE(Active()->IsModified()) << ::testing::PrintToString(Boxes());
    win::test::SaveWindowPng(Frame()->GetHandle(), quill::testing::ScreenshotPath("applications/filecmd_local_saved.png"));

    // Closed: without a server the program file stays where it is.
    Command(CM_FILECLOSE);
    EXPECT_EQ(Controller()->GetUserAppCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(programs / "Offline One.ed"));

    // Opened again by picking it in the chooser's list of the program folder's programs.
    win::test::ScriptNextDialog([](HWND dialog) {
        HWND list = GetDlgItem(dialog, 101);
        const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = "";
            LVITEM item{};
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessage(list, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
            if (std::string(text) != "Offline One") continue;
            item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessage(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
        }
        win::test::ClickDlgButton(dialog, IDOK);
    });
    Command(CM_FILEOPEN);
    ASSERT_EQ(ActiveName(), "Offline One") << ::testing::PrintToString(Boxes());
    EXPECT_EQ(MainBlocks(), before + 1);
    Command(CM_FILECLOSE);

    Command(CM_RECENTFILE0);
    ASSERT_EQ(ActiveName(), "Offline One") << ::testing::PrintToString(Boxes());
    EXPECT_EQ(MainBlocks(), before + 1);

    // Opening it a second time is refused as the server refuses it: one record per program.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_RECENTFILE0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The requested application is already open in the workspace."});
    EXPECT_EQ(Controller()->GetUserAppCount(), 1);

    // Saved under another name: the program file of the new name holds it, the old one stays.
    win::test::ClearMessageBoxes();
    Choose("Offline Two");
    Command(CM_FILESAVEAS);
    ASSERT_EQ(ActiveName(), "Offline Two") << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(std::filesystem::exists(programs / "Offline Two.ed"));
    EXPECT_TRUE(std::filesystem::exists(programs / "Offline One.ed"));
    EXPECT_EQ(MainBlocks(), before + 1);
    EXPECT_STREQ(Frame()->GetRecentFile(1), "Offline Two|1001|1");

    // New with the name of a program file already there would replace it: refused.
    const std::string saved = ReadText(programs / "Offline One.ed");
    win::test::ClearMessageBoxes();
    Choose("Offline One");
    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_FILENEW);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(ReadText(programs / "Offline One.ed"), saved);
    EXPECT_EQ(Controller()->GetUserAppCount(), 1);
}

// Leaving the designer asks every window before any application closes: a Cancel on a later
// window leaves the earlier ones open and saveable, whether the Exit command or the window
// manager's close button asked.
TEST_F(LocalFiles, ACancelledExitClosesNoApplication)
{
    Start(kAutoName);
    for (const char* name : {"First", "Second"}) {
        Choose(name);
        Command(CM_FILENEW);
        ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
        AddEndBlock(300);
    }
    const std::vector<std::string> asked{"Save changes to First?", "Save changes to Second?"};
    const std::function<void()> closes[] = {
        [this] { Command(CM_FILEEXIT); },
        [this] { ASSERT_TRUE(win::test::CloseFromWindowManager(Frame()->GetHandle())); },
    };
    for (const auto& close : closes) {
        win::test::ClearMessageBoxes();
        win::test::AnswerNextMessageBox(IDNO);
        win::test::AnswerNextMessageBox(IDCANCEL);
        close();
        ASSERT_NE(Frame(), nullptr);
        ASSERT_TRUE(IsWindow(Frame()->GetHandle()));
        EXPECT_EQ(Boxes(), asked);
        ASSERT_EQ(Controller()->GetUserAppCount(), 2);
        for (int i = 0; i < 2; ++i) EXPECT_NE(Controller()->GetUserAppAt(i)->GetProgram(), nullptr) << i;
    }

    // The first application is still open: its window saves it.
    EditMDI* first = nullptr;
    for (UIMDIChild* child : Frame()->GetPageWindows())
        if (auto* window = dynamic_cast<EditMDI*>(child);
            window && UIMDIFrame::BaseName(window->GetProgram()->FilePath()) == "First")
            first = window;
    ASSERT_NE(first, nullptr);
    Frame()->ActivatePageWindow(first);
    win::test::ProcessEvents();
    ASSERT_EQ(ActiveName(), "First");
    const std::string before = ReadText(programs / "First.ed");
    win::test::ClearMessageBoxes();
    Command(CM_FILESAVE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Incomplete applications cannot be put into service."});
    EXPECT_NE(ReadText(programs / "First.ed"), before);
    EXPECT_FALSE(first->GetProgram()->IsModified());

    // All agree: both close.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDNO);
    HWND frame = Frame()->GetHandle();
    Command(CM_FILEEXIT);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Save changes to Second?"});
    EXPECT_FALSE(IsWindow(frame)) << "the designer ended";
}

// The chooser's rows offline: name, ID and volume as the list shows them.
std::vector<std::string> ChooserRows(HWND dialog)
{
    std::vector<std::string> rows;
    HWND list = GetDlgItem(dialog, 101);
    const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::string row;
        for (int column = 0; column < 3; ++column) {
            char text[64] = "";
            LVITEM item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessage(list, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&item));
            row += (column ? "|" : "") + std::string(text);
        }
        rows.push_back(row);
    }
    return rows;
}

// Offline the chooser shows each application's own ID and volume, as its program file keeps
// them, and none for a file that keeps none; New hands out an ID no program file keeps, and a
// file without one gets such an ID when it is opened.
TEST_F(LocalFiles, TheChooserShowsEachApplicationsOwnNumbers)
{
    Start(kAutoName);
    std::filesystem::copy_file(programs / "default" / "default.ed", programs / "Plain.ed");
    std::vector<std::string> offered;
    auto newApplication = [&](const char* name, const char* volume) {
        win::test::ScriptNextDialog([&, name, volume](HWND dialog) {
            char id[16] = "";
            GetDlgItemText(dialog, 104, id, sizeof id);
            offered.push_back(id);
            win::test::TypeDlgItemText(dialog, 102, name);
            HWND volumes = GetDlgItem(dialog, 106);
            SendMessage(volumes, CB_SETCURSEL,
                        SendMessage(volumes, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(volume)), 0);
            win::test::ClickDlgButton(dialog, IDOK);
        });
        Command(CM_FILENEW);
        ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
    };
    newApplication("Alpha", "1");
    newApplication("Beta", "11");
    EXPECT_EQ(offered, (std::vector<std::string>{"1000", "1001"}));
    EXPECT_EQ(Controller()->GetActiveUserApp()->GetInt(VZUserApp::kVolumeID), 11);

    std::vector<std::string> rows;
    win::test::ScriptNextDialog([&](HWND dialog) {
        rows = ChooserRows(dialog);
        win::test::TypeDlgItemText(dialog, 102, "Plain");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    Command(CM_FILEOPEN);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Alpha|1000|1", "Beta|1001|11", "Plain||"}));
    ASSERT_EQ(ActiveName(), "Plain") << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Controller()->GetActiveUserApp()->GetAppID(), 1002);

    // With Plain open under 1002, the next New is offered 1003.
    offered.clear();
    newApplication("Gamma", "2");
    EXPECT_EQ(offered, std::vector<std::string>{"1003"});
}

// A keyboard user opens an application: the Open chooser starts with the keys on its list,
// Down selects the first application and writes its name into the name box, a second Down the
// next one, and Return opens it.
TEST_F(LocalFiles, OpenTakesTheApplicationChosenWithTheKeys)
{
    Start(kAutoName);
    for (const char* name : {"Alpha", "Beta"}) {
        Choose(name);
        Command(CM_FILENEW);
        ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
        Command(CM_FILECLOSE);
    }
    ASSERT_EQ(Controller()->GetUserAppCount(), 0);
    for (int downs : {1, 2}) {
        SCOPED_TRACE(downs);
        std::vector<std::string> rows, named;
        bool keysOnList = false;
        win::test::ScriptNextDialog([&](HWND dialog) {
            rows = ChooserRows(dialog);
            keysOnList = GetFocus() == GetDlgItem(dialog, 101);
            for (int i = 0; i < downs; ++i) {
                win::test::Key(nullptr, VK_DOWN);
                win::test::ProcessEvents();
                char name[64] = "";
                GetDlgItemText(dialog, 102, name, sizeof name);
                named.push_back(name);
            }
            win::test::Key(nullptr, VK_RETURN, 0, "\r");
        });
        Command(CM_FILEOPEN);
        EXPECT_TRUE(keysOnList);
        ASSERT_GE(rows.size(), 2u);
        std::vector<std::string> expected;
        for (int i = 0; i < downs; ++i)
            expected.push_back(rows[i].substr(0, rows[i].find('|')));
        EXPECT_EQ(named, expected);
        EXPECT_EQ(ActiveName(), expected.back()) << ::testing::PrintToString(Boxes());
        Command(CM_FILECLOSE);
    }
}

// Offline an open only reads: the program file and its ".BAK" keep the bytes they had, so the
// version before a bad save survives looking at the application.
TEST_F(LocalFiles, OpeningOfflineRewritesNeitherTheProgramFileNorItsBackup)
{
    Start(kAutoName);
    Choose("Keeper");
    Command(CM_FILENEW);
    ASSERT_EQ(ActiveName(), "Keeper");
    AddEndBlock(300);
    Command(CM_FILESAVE);
    AddEndBlock(400);
    Command(CM_FILESAVE);
    Command(CM_FILECLOSE);
    ASSERT_EQ(Controller()->GetUserAppCount(), 0);
    const std::string program = ReadText(programs / "Keeper.ed"), backup = ReadText(programs / "Keeper.BAK");
    ASSERT_NE(program, backup);

    Command(CM_RECENTFILE0);
    ASSERT_EQ(ActiveName(), "Keeper") << ::testing::PrintToString(Boxes());
    EXPECT_FALSE(Active()->IsModified());
    EXPECT_EQ(ReadText(programs / "Keeper.ed"), program);
    EXPECT_EQ(ReadText(programs / "Keeper.BAK"), backup);
}

// Offline, Delete removes the chosen application's program files after the confirmation (a
// name typed in another letter case means the folder's file), and refuses an open one.
TEST_F(LocalFiles, DeleteRemovesTheProgramFilesAndRefusesAnOpenApplication)
{
    Start("[Main]\nAuto Name=TRUE\nConfirm PB Deletes=TRUE\n");
    for (const char* name : {"Doomed", "Kept"}) {
        Choose(name);
        Command(CM_FILENEW);
        ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
        AddEndBlock(300);
        Command(CM_FILESAVE);
    }
    std::filesystem::copy_file(programs / "Kept.ed", programs / "Kept copy.ed"); // a name that only begins alike
    // Kept stays open; Doomed is closed, with its backup beside it.
    EditMDI* doomed = nullptr;
    for (UIMDIChild* child : Frame()->GetPageWindows())
        if (auto* window = dynamic_cast<EditMDI*>(child); UIMDIFrame::BaseName(window->GetProgram()->FilePath()) == "Doomed")
            doomed = window;
    ASSERT_NE(doomed, nullptr);
    Frame()->ActivatePageWindow(doomed);
    Command(CM_FILECLOSE);
    ASSERT_TRUE(std::filesystem::exists(programs / "Doomed.BAK"));

    // No keeps the files.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDNO);
    Choose("doomed");
    Command(CM_FILEDELETE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Are you sure you want to delete the application 'doomed'?"});
    EXPECT_TRUE(std::filesystem::exists(programs / "Doomed.ed"));

    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    Choose("doomed");
    Command(CM_FILEDELETE);
    EXPECT_EQ(Boxes().size(), 1u) << ::testing::PrintToString(Boxes());
    EXPECT_FALSE(std::filesystem::exists(programs / "Doomed.ed"));
    EXPECT_FALSE(std::filesystem::exists(programs / "Doomed.BAK"));

    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    win::test::AnswerNextMessageBox(IDOK);
    Choose("Kept");
    Command(CM_FILEDELETE);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "The application 'Kept' cannot be deleted\nbecause it is opened for edit.  Please close the "
                          "application and try again.");
    EXPECT_TRUE(std::filesystem::exists(programs / "Kept.ed"));
    EXPECT_TRUE(std::filesystem::exists(programs / "Kept copy.ed"));
    EXPECT_EQ(Controller()->GetUserAppCount(), 1);
}

// A name the program folder cannot take brings the New chooser back with its reason, as a
// forbidden character does, and the next name is taken.
TEST_F(LocalFiles, ARefusedNewNameBringsTheChooserBack)
{
    Start(kAutoName);
    for (const char* refused : {"a:b", "..", "up..here"}) {
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
        win::test::AnswerNextMessageBox(IDOK);
        Choose(refused);
        std::string shownAgain;
        win::test::ScriptNextDialog([&](HWND dialog) {
            char name[64] = "";
            GetDlgItemText(dialog, 102, name, sizeof name);
            shownAgain = name;
            win::test::ClickDlgButton(dialog, IDCANCEL);
        });
        Command(CM_FILENEW);
        ASSERT_EQ(Boxes().size(), 1u) << refused;
        EXPECT_NE(Boxes()[0].find(std::strchr(refused, ':') ? "cannot contain" : "cannot be used"), std::string::npos)
            << Boxes()[0];
        EXPECT_EQ(win::test::DialogsShown().size(), 2u) << refused;
        EXPECT_EQ(shownAgain, "") << "a fresh chooser";
    }
    EXPECT_EQ(Controller()->GetUserAppCount(), 0);
    // No program file was written.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(programs))
        EXPECT_TRUE(entry.path().extension() != ".ed" || entry.path().filename() == "default.ed") << entry.path();
}

// Offline voice items: a name no item can have is refused with its reason and the Add dialog
// comes back with what was typed; Record and Import say once, plainly, that nothing is kept
// without a server (later only on the status line, with a beep) and store nothing.
TEST_F(LocalFiles, OfflineItemsExplainARefusedNameAndThatMediaAreNotKept)
{
    Start(kAutoName);
    Choose("Items");
    Command(CM_FILENEW);
    ASSERT_EQ(ActiveName(), "Items");
    win::test::ClearMessageBoxes();
    win::test::ClearMessageBeeps();
    win::test::ClearDialogsShown();
    std::string nameAgain, descriptionAgain;
    int listed = -1;
    win::test::ScriptNextDialog([&](HWND list) {
        win::test::ScriptNextDialog([&](HWND add) {
            win::test::TypeDlgItemText(add, 101, "Hello, caller");
            win::test::TypeDlgItemText(add, 103, "Greets the caller");
            win::test::AnswerNextMessageBox(IDOK);
            win::test::ScriptNextDialog([&](HWND again) {
                char text[64] = "";
                GetDlgItemText(again, 101, text, sizeof text);
                nameAgain = text;
                GetDlgItemText(again, 103, text, sizeof text);
                descriptionAgain = text;
                win::test::TypeDlgItemText(again, 101, "Hello");
                win::test::ScriptNextDialog([&](HWND content) {
                    win::test::AnswerNextMessageBox(IDOK);
                    win::test::ClickDlgButton(content, 110); // Record...
                    win::test::ClickDlgButton(content, 111); // Import...
                    win::test::ClickDlgButton(content, IDOK);
                });
                win::test::ClickDlgButton(again, IDOK);
            });
            win::test::ClickDlgButton(add, IDOK);
        });
        win::test::ClickDlgButton(list, 103); // Add...
        listed = static_cast<int>(SendDlgItemMessage(list, 101, LVM_GETITEMCOUNT, 0, 0));
        win::test::ClickDlgButton(list, IDOK);
    });
    Command(CM_VOICEITEMS);
    EXPECT_EQ(nameAgain, "Hello, caller");
    EXPECT_EQ(descriptionAgain, "Greets the caller");
    EXPECT_EQ(listed, 1);
    ASSERT_EQ(Boxes().size(), 2u) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Boxes()[0], "The name 'Hello, caller' cannot be given to an item: an item name has 1 to 30 characters, "
                          "no blank at either end and no comma or control characters.");
    EXPECT_EQ(Boxes()[1].rfind("Without a server, recordings and imported WAV and TIF files are not kept", 0), 0u);
    // List, Add, Add again, content: no recorder and no file dialog.
    EXPECT_EQ(win::test::DialogsShown().size(), 4u);
    EXPECT_EQ(win::test::MessageBeeps().size(), 1u) << "the second time, a beep and the status line";
    EXPECT_EQ(Frame()->GetStatusLine()->GetText(), std::string("Recordings and imported files are not kept without a server."));
}

// Copy and Cut say the clipboard holds blocks only once the copy succeeded: a copy the engine
// refuses (here a block it knows under another name) leaves nothing to paste, and Cut then
// deletes nothing.
TEST_F(LocalFiles, AFailedBlockCopyPutsNoBlocksOnTheClipboard)
{
    Start(kAutoName);
    Choose("Clips");
    Command(CM_FILENEW);
    ASSERT_EQ(ActiveName(), "Clips");
    auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
    ASSERT_NE(pane, nullptr);
    Page* main = pane->GetPage();
    auto select = [&](int x) {
        pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(393), x, 200);
        PowerBlock* block = main->blocks.front();
        pane->ClearSelection();
        pane->SelectObject(block, true, 1);
        return block;
    };
    for (UINT command : {CM_EDITCOPY, CM_EDITCUT}) {
        select(300);
        Command(CM_EDITCOPY);
        ASSERT_FALSE(Controller()->IsBlockClipboardEmpty()) << command << ": a copy that worked";

        PowerBlock* refused = select(500);
        int retry = 0;
        ASSERT_EQ(qpfRenamePowerBlock(refused->handle, "Elsewhere", retry), 0);
        const std::size_t blocks = main->blocks.size();
        Command(command);
        EXPECT_TRUE(Controller()->IsBlockClipboardEmpty()) << command;
        HMENU edit = Frame()->FindSubMenuOf(CM_EDITPASTE);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(GetMenuState(edit, CM_EDITPASTE, MF_BYCOMMAND) & MF_GRAYED) << command << ": Paste grayed";
        EXPECT_EQ(main->blocks.size(), blocks) << command << ": nothing cut";
        ASSERT_EQ(qpfRenamePowerBlock(refused->handle, refused->name.c_str(), retry), 0);
    }
}

TEST_F(LocalFiles, AnAutoSaveTickWritesTheChangedProgramAndLeavesItChanged)
{
    Start("[Main]\nAuto Name=TRUE\nAuto Save Enabled=True\nAuto Save Interval=0\n");
    Choose("Ticking");
    Command(CM_FILENEW);
    ASSERT_EQ(ActiveName(), "Ticking");
    const std::string first = ReadText(programs / "Ticking.ed");

    // A tick with nothing changed writes nothing.
    Frame()->SendMessage(WM_TIMER, VZWinApp::kAutoSaveTimerId, 0);
    EXPECT_EQ(ReadText(programs / "Ticking.ed"), first);

    AddEndBlock(320);
    Frame()->SendMessage(WM_TIMER, VZWinApp::kAutoSaveTimerId, 0);
    EXPECT_NE(ReadText(programs / "Ticking.ed"), first);
    EXPECT_TRUE(Active()->IsModified()) << "the server still holds the older version";
    // The open started the timer (0 in the file counts as the default interval).
    EXPECT_TRUE(HadAutoSaveTimer());

    // The last close stops it.
    win::test::AnswerNextMessageBox(IDNO);
    Command(CM_FILECLOSE);
    EXPECT_EQ(Controller()->GetUserAppCount(), 0);
    EXPECT_FALSE(HadAutoSaveTimer());
}

TEST_F(LocalFiles, AutoSaveOptionsWriteWhatTheDialogHolds)
{
    struct Case {
        const char* settings;
        std::function<void(HWND)> script;
        const char* enabled; // written back
        const char* minutes;
    } cases[] = {
        // cancel writes back what was read
        {"[Main]\nAuto Save Enabled=true\nAuto Save Interval=7\n",
         [](HWND d) { win::test::ClickDlgButton(d, IDCANCEL); }, "TRUE", "7"},
        // a hand-edited 0 shows and stays the default
        {"[Main]\nAuto Save Enabled=FALSE\nAuto Save Interval=0\n",
         [](HWND d) { win::test::ClickDlgButton(d, IDCANCEL); }, "FALSE", "10"},
        {"[Main]\nAuto Save Enabled=TRUE\nAuto Save Interval=10\n",
         [](HWND d) {
             win::test::TypeDlgItemText(d, 103, "25");
             win::test::ClickDlgButton(d, IDOK);
         },
         "TRUE", "25"},
        {"[Main]\nAuto Save Enabled=yes\nAuto Save Interval=10\n",
         [](HWND d) {
             win::test::ClickDlgButton(d, 101); // "yes" read as off: the click turns it on
             win::test::ClickDlgButton(d, IDOK);
         },
         "TRUE", "10"},
    };
    for (const Case& c : cases) {
        Start(c.settings);
        win::test::ScriptNextDialog(c.script);
        Command(CM_AUTOSAVEOPTIONS);
        // Enabled with no application open: no timer until the next open.
        EXPECT_FALSE(HadAutoSaveTimer()) << c.settings;
        std::string text = dir.ReadSettings();
        EXPECT_NE(text.find(std::string("Auto Save Enabled=") + c.enabled), std::string::npos) << c.settings << text;
        EXPECT_NE(text.find(std::string("Auto Save Interval=") + c.minutes + "\n"), std::string::npos)
            << c.settings << text;
        Stop();
    }
}

TEST_F(LocalFiles, EachCommandShowsItsChooser)
{
    Start(kAutoName);
    Choose("Chooser Host");
    Command(CM_FILENEW);
    ASSERT_EQ(ActiveName(), "Chooser Host");
    struct Row {
        UINT command;
        const char* caption;
        const char* button; // OK names what the choice does; Locks only shows
        bool idShown;       // New and Save As take an ID
    } rows[] = {
        {CM_FILENEW, "New", "New", true},
        {CM_FILEOPEN, "Open", "Open", false},
        {CM_FILESAVEAS, "Save As", "Save As", true},
        {CM_FILEIMPORT, "Import", "Import", false},
        {CM_FILEREMOVEIMPORT, "Undo Import", "Undo Import", false},
        {CM_FILEDELETE, "Delete", "Delete", false},
        {CM_FILELOCKS, "Locks", "OK", false},
    };
    for (const Row& r : rows) {
        std::string caption, button;
        bool idShown = false;
        win::test::ScriptNextDialog([&](HWND dialog) {
            char text[64] = "";
            GetWindowText(dialog, text, sizeof text);
            caption = text;
            GetDlgItemText(dialog, IDOK, text, sizeof text);
            button = text;
            idShown = IsWindowVisible(GetDlgItem(dialog, 104)) != 0;
            win::test::ClickDlgButton(dialog, IDCANCEL);
        });
        Command(r.command);
        EXPECT_EQ(caption, r.caption) << r.command;
        EXPECT_EQ(button, r.button) << r.command;
        EXPECT_EQ(idShown, r.idShown) << r.command;
    }
    // Every cancel left the workspace as it was.
    EXPECT_EQ(Controller()->GetUserAppCount(), 1);
    EXPECT_EQ(ActiveName(), "Chooser Host");
}

// The open applications are found by their exact names (two that differ only in letter case
// are two) and by ID; a record that is not open is not removed. Dialog views are attached one
// at a time, and a detach the library accepts forgets the attached view whichever it named.
// Help opens the help file of the help folder.
TEST_F(LocalFiles, OpenApplicationsViewsAndHelp)
{
    Start(kAutoName);
    for (const char* name : {"Sales", "sales"}) {
        Choose(name);
        Command(CM_FILENEW);
        ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
    }
    VZWinApp* c = Controller();
    ASSERT_EQ(c->GetUserAppCount(), 2);
    EXPECT_EQ(c->FindUserAppByName("Sales"), c->GetUserAppAt(0));
    EXPECT_EQ(c->FindUserAppByName("sales"), c->GetUserAppAt(1));
    EXPECT_EQ(c->FindUserAppByName("SALES"), nullptr);
    EXPECT_EQ(c->FindUserAppById(c->GetUserAppAt(0)->GetAppID()), c->GetUserAppAt(0));
    EXPECT_EQ(c->FindUserAppById(49999), nullptr);
    VZUserApp stranger("");
    c->RemoveUserApp(&stranger);
    EXPECT_EQ(c->GetUserAppCount(), 2);

    int first = 0, second = 0;
    EXPECT_FALSE(c->HasAttachedView());
    c->AttachView(&first);
    c->AttachView(&second);
    EXPECT_TRUE(c->HasAttachedView());
    c->DetachView(&first);
    EXPECT_FALSE(c->HasAttachedView());

    const std::filesystem::path help = std::filesystem::path(dir.root()) / "help";
    std::filesystem::create_directories(help);
    std::ofstream(std::filesystem::path(dir.root()) / "config" / "quillmaker" / "registry.conf", std::ios::app)
        << "HelpDir=" << help.string() << "/\n";
    win::test::InterceptShell(true);
    c->ShowHelp(0);  // no help file yet
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Could not load WinHelp program."});
    std::filesystem::copy_file(std::string(std::getenv("QUILL_BINARY_DIR")) + "/help/quilldesk.html",
                               help / "quilldesk.html");
    // The soft dialogs' help: the contents, or the topic of the dialog's help id.
    c->ShowHelp(0);
    EXPECT_EQ(win::test::ShownHelp().topic, "contents");
    c->ShowHelp(11030);
    EXPECT_EQ(win::test::ShownHelp().topic, "11030");
    EXPECT_EQ(win::test::ShownHelp().topText, "Voice items");
    EXPECT_EQ(win::test::ShownHelp().page, (help / "quilldesk.html").string());
    EXPECT_TRUE(win::test::ShellOpened().empty());
    WinHelp(nullptr, nullptr, HELP_QUIT, 0);
    win::test::InterceptShell(false);
}

} // namespace
