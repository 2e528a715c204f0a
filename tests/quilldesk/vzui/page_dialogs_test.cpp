// The SuperBlock and verification-block dialogs on the real model, engine and main frame,
// driven through their templates.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>

#include <quillcore.h>
#include <win/dialog_testing.h>

#include "frame_fixture.h"
#include "model/clipboardprogram.h"
#include "recording_pane.h"
#include "vzui/dlgpages.h"

namespace {

using win::test::ClickDlgButton;
using win::test::ScriptNextDialog;
using win::test::TypeDlgItemText;

// The vector keeps the list box's own order, so a position in it can be handed straight to Select.
// A control that is not there answers the count with 0 and gives an empty vector.
std::vector<std::string> Items(HWND d, int id)
{
    std::vector<std::string> items;
    int n = int(SendDlgItemMessage(d, id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[256] = "";
        // LB_GETTEXT is told no buffer length, so a row has to fit in 255 characters and its
        // terminator.
        SendDlgItemMessage(d, id, LB_GETTEXT, WPARAM(i), LPARAM(text));
        items.emplace_back(text);
    }
    return items;
}

void Select(HWND d, int index) { win::test::SelectDlgItem(d, 100, index); }

// Matches by prefix because SuperBlock rows carry more than the name: "Sub" is padded to 16
// characters and followed by a tab and "Internal" or "Export". The first match wins, so a page
// "Sub2" listed ahead of "Sub" would be found instead. Gives -1 when no row matches.
int IndexOf(HWND d, const std::string& prefix)
{
    std::vector<std::string> items = Items(d, 100);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].rfind(prefix, 0) == 0)
            return int(i);
    return -1;
}

// Saves into "screenshots" under QUILL_BINARY_DIR, or under the working directory when that
// variable is unset. A picture of the same name from another test would share the file, so names
// have to differ.
void Picture(HWND dialog, const char* name)
{
    const char* binary = std::getenv("QUILL_BINARY_DIR");
    std::filesystem::path out = std::filesystem::path(binary ? binary : ".") / "screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(win::test::SaveWindowPng(dialog, (out / (std::string(name) + ".png")).string()));
}

std::vector<std::string> BoxTexts()
{
    return win::test::MessageBoxTexts();
}

// Each test starts with alpha.ed open in the frame and current. The tests rely on it holding a
// main page and one SuperBlock page, "Sub".
class PageDialogs : public FrameTest {
protected:
    void SetUp() override
    {
        // Set before the program file is opened, so that the page windows opened with it can take
        // their panes from this factory.
        SetPaneFactory(&MakeRecordingPane);
        Start();
        ASSERT_NE(Frame(), nullptr);
        path = MakeProgramFile("alpha.ed");
        ASSERT_EQ(Frame()->OpenProgramFile(path.c_str()), 0);
        win::test::ProcessEvents();
        program = Frame()->GetCurrentProgram();
        ASSERT_NE(program, nullptr);
        // Starts the records empty, since the tests compare the whole list of message texts and
        // not just the last one.
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    void TearDown() override
    {
        win::test::AnswerNextMessageBox(IDNO); // the save question of a changed program
        FrameTest::TearDown();
        // The factory is shared by the whole process, so it is taken back once the frame has been
        // torn down.
        SetPaneFactory(nullptr);
    }
    // Runs DEFINEPAGES with the script; Done at the end when the script left it open.
    void Define(int kind, std::function<void(HWND)> script)
    {
        // The script has to be registered before Execute, which returns only when the dialog has
        // ended. Capturing by reference works because the script runs inside that call, while the
        // locals here still exist.
        ScriptNextDialog([&](HWND d) {
            script(d);
            if (IsWindow(d))
                ClickDlgButton(d, IDOK);
        });
        TDefinePagesDialog dialog(Frame(), program, kind);
        dialog.Execute();
        win::test::ProcessEvents();
    }
    // Puts a block on the page that calls the SuperBlock named by called. The info record takes
    // that pointer and not a copy of the text, and the one static record is refilled by each call.
    PowerBlock* AddCall(Page* on, const char* name, const char* called)
    {
        static PowerBlockInfo info;
        std::memset(&info, 0, sizeof info);
        info.type = SuperBlockCallType;
        info.name = called;
        // Program first, then page: both are made current before the block is constructed, because
        // the constructor also creates the engine's block, whose handle is checked below.
        program->Activate();
        on->Activate();
        int retry = 0;
        auto* b = new PowerBlock(on, name, &info, nullptr, 0, 0, retry);
        EXPECT_NE(b->handle, nullptr);
        on->AddPowerBlock(b);
        return b;
    }

    std::string path;
    Program* program = nullptr;
};

TEST_F(PageDialogs, VerificationBlocksHideExportAndListBareNames)
{
    program->Activate();
    auto* check = new Page(program, "Check", VerificationPageType, 0);
    program->AddPage(check);
    ASSERT_TRUE(check->AddSubPageBlocks(VerificationPageType));
    // Kind 2 lists verification blocks, kind 1 SuperBlocks. The list has to equal "Check" exactly,
    // so padding, an export word or the pages "Main" and "Sub" showing up here would fail.
    Define(2, [&](HWND d) {
        EXPECT_EQ(win::test::DescribeDialog(d).caption, "Define Verification Blocks");
        char label[64];
        GetDlgItemText(d, 106, label, sizeof label);
        EXPECT_STREQ(label, "Available Verification Blocks");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 107)));
        EXPECT_EQ(Items(d, 100), std::vector<std::string>{"Check"});
    });
}

TEST_F(PageDialogs, ExportWordingFollowsTheEngine)
{
    program->Activate();
    // A name of 15 characters leaves one space before the tab in the 16 character column, while
    // "Sub" gets 13.
    auto* longName = new Page(program, "ABCDEFGHIJKLMNO", SuperBlockPageType, 0);
    program->AddPage(longName);
    Define(1, [&](HWND d) {
        // Nothing is selected yet, so the export box has no page to act on. Selecting "Sub"
        // enables it.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 107)));
        EXPECT_EQ(Items(d, 100), (std::vector<std::string>{"ABCDEFGHIJKLMNO \tInternal", "Sub             \tInternal"}));
        Select(d, IndexOf(d, "Sub"));
        Picture(d, "definepages");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 107)));
        EXPECT_EQ(IsDlgButtonChecked(d, 107), UINT(BST_UNCHECKED));
        ClickDlgButton(d, 107);
        EXPECT_EQ(Items(d, 100)[std::size_t(IndexOf(d, "Sub"))], "Sub             \tExport");
        EXPECT_EQ(IsDlgButtonChecked(d, 107), UINT(BST_CHECKED));
    });
    // Asks the engine and not the model, so a tick that changed only the list's wording would fail
    // here.
    EXPECT_EQ(qpfGetPageType(program->handle, "Sub"), 1);
    EXPECT_TRUE(program->IsModified());
}

TEST_F(PageDialogs, AddAsksAgainWhenTheEngineRefusesTheName)
{
    std::vector<std::string> fields;
    Define(1, [&](HWND d) {
        // Both name dialogs are scripted before the one click on button 101. The first script
        // answers the first dialog with a taken name, the second answers the dialog that comes up
        // again.
        ScriptNextDialog([&](HWND n) {
            EXPECT_EQ(win::test::DescribeDialog(n).caption, "Add New SuperBlock");
            Picture(n, "namepage");
            TypeDlgItemText(n, 100, "Sub"); // taken
            ClickDlgButton(n, IDOK);
        });
        ScriptNextDialog([&](HWND n) {
            char text[32];
            GetDlgItemText(n, 100, text, sizeof text);
            fields.emplace_back(text);
            TypeDlgItemText(n, 100, "Billing");
            ClickDlgButton(n, IDOK);
        });
        ClickDlgButton(d, 101);
        EXPECT_EQ(Items(d, 100), (std::vector<std::string>{"Billing         \tInternal", "Sub             \tInternal"}));
        // "Billing" sorts ahead of "Sub", so the selected row 0 is the page just added.
        EXPECT_EQ(SendDlgItemMessage(d, 100, LB_GETCURSEL, 0, 0), 0);
    });
    // One empty entry proves two things: the second dialog did open, and its field did not repeat
    // the refused "Sub". Had it never opened, the vector would have no entry at all.
    EXPECT_EQ(fields, std::vector<std::string>{""});
    Page* billing = program->FindPage("Billing");
    ASSERT_NE(billing, nullptr);
    EXPECT_NE(billing->FindPowerBlock("Begin"), nullptr);
    EXPECT_NE(billing->handle, nullptr);
}

TEST_F(PageDialogs, RenameFollowsTheEngineAndTheCalls)
{
    Page* sub = program->FindPage("Sub");
    PowerBlock* call = AddCall(program->FindMainPage(), "CallSub", "Sub");
    // Adding the call may have marked the program as changed. Cleared here, the flag tells about
    // the renames alone.
    program->ClearModified();
    // refused: the dialog keeps the name and stays open, then is cancelled.
    auto rename = [&](const char* to, bool refused) {
        Define(1, [&](HWND d) {
            // Looks the row up by the page's present name, so the helper still works after a
            // rename has succeeded.
            Select(d, IndexOf(d, sub->name));
            ScriptNextDialog([&](HWND n) {
                EXPECT_EQ(win::test::DescribeDialog(n).caption, "Renaming " + sub->name + ".");
                TypeDlgItemText(n, 100, to);
                ClickDlgButton(n, IDOK);
                // A name refused by the dialog leaves it open after OK. Without the cancel it
                // would stay up and the click on button 104 would not return.
                if (refused)
                    ClickDlgButton(n, IDCANCEL);
            });
            ClickDlgButton(d, 104);
        });
    };
    // The engine refuses a block type's name: model and engine keep "Sub".
    rename("Continue", false);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This name is reserved and cannot name a page."});
    EXPECT_EQ(sub->name, "Sub");
    // qpfFindPage is given no program, so the one to be searched has to be made active first.
    program->Activate();
    EXPECT_NE(qpfFindPage("Sub"), nullptr);
    EXPECT_EQ(call->customType, "Sub");
    // Names in use and empty names are refused by the dialog itself.
    rename("Main", true);
    rename("Begin", true);
    rename("", true);
    EXPECT_EQ(sub->name, "Sub");
    EXPECT_FALSE(program->IsModified());
    rename("Billing", false);
    EXPECT_EQ(sub->name, "Billing");
    // A call refers to its page by name, so the rename has to reach the calling block in the model
    // and its counterpart in the engine, or the call would point to a page that no longer exists.
    EXPECT_EQ(call->customType, "Billing");
    EXPECT_EQ(std::string(qpfGetSBName(call->handle)), "Billing");
    EXPECT_TRUE(program->IsModified());

    // Saved and read back, model and engine agree.
    ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
    // The second copy belongs to the test and not to the frame, hence the delete at the end.
    Program* again = LoadProgramFile(path.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->FindPage("Billing"), nullptr);
    EXPECT_EQ(again->FindPage("Sub"), nullptr);
    EXPECT_EQ(again->FindMainPage()->FindPowerBlock("CallSub")->customType, "Billing");
    delete again;
}

TEST_F(PageDialogs, DeleteRefusesACalledPageAndForgetsTheCurrentOne)
{
    Page* sub = program->FindPage("Sub");
    PowerBlock* call = AddCall(program->FindMainPage(), "CallSub", "Sub");
    Define(1, [&](HWND d) {
        // Two refusals in one run: first without a selection, then with "Sub" selected while
        // CallSub still calls it. The messages are compared in that order.
        ClickDlgButton(d, 103); // nothing selected
        Select(d, IndexOf(d, "Sub"));
        ClickDlgButton(d, 103);
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please select an item to delete.",
                                                    "This block cannot be delete because it is still in use."}));
    EXPECT_EQ(program->FindPage("Sub"), sub);

    program->FindMainPage()->RemovePowerBlock(call);
    // Makes "Sub" the current page with a window of its own, so that deleting it has to close the
    // window and clear the frame's reference.
    Frame()->OpenPageWindow(program, sub);
    win::test::ProcessEvents();
    ASSERT_EQ(Frame()->GetCurrentPage(), sub);
    // IDYES comes last because it removes the page. IDNO and IDCANCEL must both leave it in place
    // for the next round.
    for (int answer : {IDNO, IDCANCEL, IDYES}) {
        win::test::ClearMessageBoxes();
        win::test::AnswerNextMessageBox(answer);
        Define(1, [&](HWND d) {
            Select(d, IndexOf(d, "Sub"));
            ClickDlgButton(d, 103);
        });
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Are you sure you want to delete Sub?"});
        EXPECT_EQ(program->FindPage("Sub") != nullptr, answer != IDYES);
    }
    // The frame never keeps the deleted page as its current one.
    EXPECT_TRUE(Frame()->GetCurrentPage() == nullptr || Frame()->GetCurrentPage() == program->FindMainPage());
    EXPECT_EQ(Frame()->FindPageWindow(sub), nullptr);
    EXPECT_EQ(Frame()->GetPageWindows().size(), 1u);
    EXPECT_EQ(qpfFindPage("Sub"), nullptr);
}

TEST_F(PageDialogs, CopyAndPasteIntoAnotherProgram)
{
    // Button 108 is the paste used further down. This has to run before the copy, while there is
    // nothing to paste.
    Define(1, [&](HWND d) { ClickDlgButton(d, 108); });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must first select a superblock or verification block to copy."});

    Define(1, [&](HWND d) {
        Select(d, IndexOf(d, "Sub"));
        ClickDlgButton(d, 105);
    });
    ClipboardProgram* clip = UIMDIFrame::Clipboard();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->clipboardKind, 2);
    // The clipboard holds a page "Sub" of its own and also remembers which page it was copied
    // from.
    EXPECT_EQ(clip->copiedPage, program->FindPage("Sub"));
    ASSERT_NE(clip->FindPage("Sub"), nullptr);

    // Paste into the page window of a second program.
    std::string other = dir.root() + "/beta.ed";
    {
        // The second program has only a main page, so the pasted "Sub" meets no page of that name.
        // It is saved and freed here, and the frame then loads it from the file.
        auto* p = new Program(other.c_str(), 0);
        auto* m = new Page(p, "Main", MainPageType, 0);
        p->AddPage(m);
        m->AddSubPageBlocks(MainPageType);
        ASSERT_EQ(SaveProgramFile(other.c_str(), p), 1);
        delete p;
    }
    ASSERT_EQ(Frame()->OpenProgramFile(other.c_str()), 0);
    win::test::ProcessEvents();
    Program* beta = Frame()->GetCurrentProgram();
    ASSERT_NE(beta, program);
    win::test::ClearMessageBoxes();
    TDefinePagesDialog* unused = nullptr;
    (void)unused;
    // Scripted by hand because Define runs its dialog on the fixture's program, and this one has
    // to work on beta.
    ScriptNextDialog([&](HWND d) {
        ClickDlgButton(d, 108);
        EXPECT_EQ(Items(d, 100), std::vector<std::string>{"Sub             \tInternal"});
        ClickDlgButton(d, IDOK);
    });
    TDefinePagesDialog dialog(Frame(), beta, 1);
    dialog.Execute();
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_NE(beta->FindPage("Sub"), nullptr);
    EXPECT_NE(beta->FindPage("Sub")->FindPowerBlock("Begin"), nullptr);
    beta->Activate();
    EXPECT_NE(qpfFindPage("Sub"), nullptr);
    // Two programs are open by now, so this answer is queued in addition to the one from TearDown.
    win::test::AnswerNextMessageBox(IDNO);
}

TEST_F(PageDialogs, ViewPagesWantsASelection)
{
    Page* chosen = nullptr;
    ScriptNextDialog([&](HWND d) {
        EXPECT_EQ(win::test::DescribeDialog(d).caption, "View SuperBlock");
        Picture(d, "viewpages");
        // OK without a selection shows the message and keeps the dialog open. The double click
        // sent below, in the form a list box sends it, then closes it with IDOK.
        ClickDlgButton(d, IDOK);
        EXPECT_TRUE(IsWindow(d));
        Select(d, 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(100, LBN_DBLCLK), LPARAM(GetDlgItem(d, 100)));
    });
    TViewPagesDialog dialog(Frame(), program, &chosen, 1);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(chosen, program->FindPage("Sub"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please select a block to view or press Cancel."});
}

} // namespace
