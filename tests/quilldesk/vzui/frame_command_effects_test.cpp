// Every id the command table answers, sent to the real frame of the designer over a program
// page (offline, with a controller that records what it is asked), and what that id changes
// checked against what its row says: a handler left empty, or the handler of another row,
// fails its id's test. The ids come from the rows, so a row without a check here fails too.
#include "page_command_fixture.h"
#include "recording_controller.h"

#include "canvas/displayobjects.h"
#include "canvas/printservices.h"
#include "canvas/reports.h"
#include "model/clipboardprogram.h"
#include "model/engine.h"
#include "model/modelhooks.h"
#include "vzcommon/uirsrc.h"
#include "vzplt/palettemdi.h"
#include "vzplt/vzmainframe.h"
#include "vzui/commandtable.h"
#include "vzui/dlgfindpb.h"
#include "vzui/pagecommands.h"
#include "vzui/pbsearch.h"
#include "vzui/statusline.h"
#include "vzui/uiframehooks.h"
#include "vzui/uisettings.h"
#include "vzui/vzcommand.h"

#include <print_state.h>
#include <win/commdlg.h>
#include <win/dialog_testing.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Stands in for the application the reports describe: a fixed name and id, and empty item and
// entry lists. The fixture owns one and registers it by address with SetReportApplication, so
// TearDown has to take it back before the fixture is destroyed.
class ReportSource : public ReportApplication {
public:
    std::string Name() override { return "Flow"; }
    std::string Id() override { return "1042"; }
    std::vector<Item> VoiceItems() override { return {}; }
    std::vector<Item> FaxItems() override { return {}; }
    std::vector<Entry> ComboList(int) override { return {}; }
};

// Answers the default printer question the same way on a machine with no printer, so the print
// commands do not depend on where the tests run.
bool HasPrinter() { return true; }

// Every id the frame or its MDI client answers, the ranges' ids each on their own.
std::vector<UINT> AnsweredIds()
{
    // Runs while the tests are being registered, before any fixture or frame exists, so it may
    // read nothing but the command table. A row holds only the first id of its range; the last ids
    // of the three ranges are written here, and a new range needs a branch of its own.
    std::vector<UINT> ids;
    for (std::size_t i = 0; i < CommandRowCount(); ++i) {
        const UINT id = CommandRows()[i].id;
        UINT last = id;
        if (id == CM_OUTPUT0)
            last = CM_HIDEALLOUTPUTS;
        else if (id == CM_RECENTFILE0)
            last = CM_RECENTFILELAST;
        else if (id == CM_DEBUGFIRST)
            last = CM_DEBUGLAST;
        // The row's own id is kept in any case. A later id of the range is kept only if looking it
        // up leads back to this same row, so an id inside the range that has a row of its own is
        // listed once, by that row.
        for (UINT each = id; each <= last; ++each)
            if (each == id || FindCommandRow(each) == &CommandRows()[i])
                ids.push_back(each);
    }
    return ids;
}

// Runs once for each answered id, with a frame, program page and recording controller set up anew
// for it. The test body looks up the one probe that covers its id; the helpers here queue dialog
// answers and read back state for those probes.
class FrameCommandTable : public PageCommandTest, public ::testing::WithParamInterface<UINT> {
protected:
    void SetUp() override
    {
        PageWindowTest::SetUp();
        PrintState::Settings print;  // a PDF file in the test's folder, without the question
        print.folder = dir.root();
        print.ask = false;
        PrintState::set_settings(print);
        helpDir = dir.root() + "/help";
        std::filesystem::create_directories(helpDir);
        // QUILL_BINARY_DIR has to be set and the built help page has to be there: this form of
        // copy_file throws if the source is missing, and the test then fails in its setup.
        std::filesystem::copy_file(std::string(std::getenv("QUILL_BINARY_DIR")) + "/help/quilldesk.html",
                                   helpDir + "/quilldesk.html");
        // A script that does nothing takes the tutorial program's place. It is made executable so
        // that it passes for a program that can be started.
        std::ofstream(helpDir + "/qwtutor") << "#!/bin/sh\n";
        std::filesystem::permissions(helpDir + "/qwtutor", std::filesystem::perms::owner_all);
        // HelpDir ends in a slash here while helpDir does not, which is why the checks add "/"
        // before a file name. The file is written and QUILL_CONFIG set before Start, so the value
        // is there however early the program reads it.
        std::ofstream(dir.root() + "/registry.conf") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n"
                                                     << "HelpDir=" << helpDir << "/\n";
        ::setenv("QUILL_CONFIG", (dir.root() + "/registry.conf").c_str(), 1);
        // From here on, what the program hands to the shell is recorded for ShellOpened instead of
        // being started; the help, tutorial and documentation checks read that list.
        win::test::InterceptShell(true);
        SetDefaultPrinterQuery(&HasPrinter);
        SetReportApplication(&source);

        controller = new RecordingController;  // the application object deletes it at exit
        VZController::Set(controller);
        // Ten remembered programs, each with a distinct name and number, so that the check of the
        // recent file ids can tell which entry was opened: the third line reads "Last Opened
        // 3=App3|3|0".
        std::string settings = "[Quillmaker Past Programs Opened]\n";
        for (int i = 1; i <= 10; ++i)
            settings += "Last Opened " + std::to_string(i) + "=App" + std::to_string(i) + "|" + std::to_string(i) + "|0\n";
        Start(settings.c_str());
        VZCmdInterface::SetCommandHandler(&handler);
        controller->active = true;
        Frame()->MoveWindow(0, 0, 900, 640, true);
        pane = Open(MakeFlowFile());
        // A fatal failure in SetUp makes the test framework skip the test body but still run
        // TearDown, so no probe sees a null pane.
        ASSERT_NE(pane, nullptr);
        page = pane->GetPage();
        win::test::ProcessEvents();
        // Starting the frame and opening the page may have left records of their own. The probes
        // compare whole lists, such as exactly one controller call, so the clearing has to stay
        // the last step of the setup.
        win::test::ClearMessageBoxes();
        win::test::ClearMessageBeeps();
        win::test::ClearDialogsShown();
        controller->calls.clear();
    }
    void TearDown() override
    {
        // Every scripted dialog was shown: a script left over would answer the next test's.
        EXPECT_EQ(win::test::PendingDialogScripts(), 0u) << "a dialog the check expected did not open";
        win::test::ClearDialogScripts();
        // The controller, command handler and report source are still registered at this point, so
        // anything the base teardown closes can still call them. They are withdrawn only
        // afterwards.
        PageWindowTest::TearDown();
        VZController::Set(nullptr);
        // The handler is a member of this fixture, and a pointer to it must not outlive the test.
        // The comparison leaves a handler that something else has installed in its place.
        if (VZCmdInterface::GetCommandHandler() == &handler)
            VZCmdInterface::SetCommandHandler(nullptr);
        SetReportApplication(nullptr);
        SetDefaultPrinterQuery(nullptr);
        // Closes the help window that a help command may have opened, so that it does not stay up
        // into the next test.
        WinHelp(nullptr, nullptr, HELP_QUIT, 0);
        win::test::InterceptShell(false);
        ::unsetenv("QUILL_CONFIG");
        PrintCleanup();
    }

    // The caption of the dialog the command opens, closed with the button ("" for none).
    std::string DialogOf(UINT id, int button = IDCANCEL)
    {
        std::string caption;
        // The script is queued before the command is sent because a modal dialog keeps Command
        // from returning until it is closed. The lambda can use the locals by reference since it
        // runs inside that call. If no dialog opens, the caption stays empty and the script stays
        // pending, which TearDown reports.
        win::test::ScriptNextDialog([&](HWND d) {
            caption = win::test::DescribeDialog(d).caption;
            win::test::ClickDlgButton(d, button);
        });
        Command(id);
        return caption;
    }
    // The next dialog (a font dialog) given the size, then OK.
    void ChooseFontSize(const char* size)
    {
        // Only queues the answer; the caller must send the font command afterwards. The text
        // pointer is kept until the dialog opens, so it has to stay valid until then, as a string
        // literal does.
        win::test::ScriptNextDialog([size](HWND d) {
            win::test::TypeDlgItemText(d, IDC_FONT_SIZE, size);
            win::test::ClickDlgButton(d, IDOK);
        });
    }
    std::string Status() const { return Frame()->GetStatusLine()->GetText(); }
    std::vector<std::string> ClipboardBlocks() const
    {
        std::vector<std::string> names;
        // With no clipboard program, or one without a page, the list comes back empty, so a check
        // for a copied block fails on the comparison rather than on a null pointer.
        if (ClipboardProgram* clip = UIMDIFrame::Clipboard(); clip && clip->ClipboardPage())
            for (PowerBlock* b : clip->ClipboardPage()->blocks)
                names.push_back(b->name);
        return names;
    }
    // One entry per output box, in the order of gotoBlocks, so that two results for the same block
    // can be compared position by position.
    std::vector<bool> ShownOutputs(PowerBlock* b) const
    {
        std::vector<bool> shown;
        for (GotoBlock* box : b->gotoBlocks)
            shown.push_back(box->shown != 0);
        return shown;
    }
    POINT Scroll() const { return POINT{pane->GetHorzScrollPos(), pane->GetVertScrollPos()}; }
    // What a user sees change, for the commands that must change nothing.
    std::string Everything()
    {
        // The text is only ever compared with another one made the same way, so the counts can run
        // together without separators. A command that should do nothing but opens a dialog, beeps
        // or calls the controller changes one of the leading counts.
        std::ostringstream o;
        o << win::test::DialogsShown().size() << win::test::MessageBoxes().size() << win::test::MessageBeeps().size()
          << win::test::ShellOpened().size() << controller->calls.size() << '|' << Status() << '|'
          << app->GetDiagLevel() << app->GetLogLevel() << '|';
        // Covers the option bits from 1 to 0x400, eleven in all; the loop ends when the shift
        // reaches 0x800. An option with a higher bit would need a higher limit to be noticed here.
        for (unsigned bit = 1; bit < 0x800; bit <<= 1)
            o << app->IsOptionSet(bit);
        o << '|' << Frame()->GetPageWindows().size() << pane->GetZoom() << pane->PointerMode()
          << pane->SelectionCount() << page->blocks.size() << page->GetProgram()->IsModified();
        // Block names and line flags are included so that a rename or a rerouted line shows up
        // even when the number of blocks stays the same.
        for (PowerBlock* b : page->blocks) {
            o << '|' << b->name;
            for (Goto* g : b->gotos)
                o << ',' << g->flags;
        }
        return o.str();
    }

    // Both ends of the range are included, and a single command has the same id at both. The check
    // is given the id actually sent, so one function can serve a whole range and work out its
    // expectation from the id.
    struct Probe {
        UINT first, last;
        std::function<void(UINT)> check;  // sends the id and checks what it changed
    };
    std::vector<Probe> Probes();

    RecordingController* controller = nullptr;
    VZCommandHandler handler;
    ReportSource source;
    std::string helpDir;
};

// Builds the table without sending anything; a command goes out only when the test calls the
// chosen check. The helpers below are locals that are gone by then, so the functions they return
// must capture their arguments by value, never by reference.
std::vector<FrameCommandTable::Probe> FrameCommandTable::Probes()
{
    // The list was emptied at the end of SetUp and is compared as a whole, so a second call to the
    // controller fails the check just as a wrong or missing one does.
    auto calls = [this](const char* call) {
        return [this, call](UINT id) {
            Command(id);
            EXPECT_EQ(controller->calls, std::vector<std::string>{call});
        };
    };
    auto option = [this](unsigned bit) {
        return [this, bit](UINT id) {
            // Compared with the state before rather than with a fixed value, so the check holds
            // whichever way the option is set at the start.
            const bool was = app->IsOptionSet(bit);
            Command(id);
            EXPECT_NE(app->IsOptionSet(bit), was);
        };
    };
    auto dialog = [this](const char* caption) {
        // DialogOf cancels by default, so the dialog is only identified by its caption and nothing
        // in it is confirmed.
        return [this, caption](UINT id) { EXPECT_EQ(DialogOf(id), caption); };
    };
    auto printed = [this](const char* what) {
        return [this, what](UINT id) {
            Command(id);
            // Searching backwards from position 0 can only match at the very start, so this tests
            // that the status line begins with the report's name. What follows is left out of the
            // comparison, and the whole line is printed on failure.
            EXPECT_EQ(Status().rfind(std::string(what) + " printed into ", 0), 0u) << Status();
            EXPECT_TRUE(std::filesystem::exists(PrintState::last_output()));
        };
    };
    auto namedFont = [this](const char* name) {
        return [this, name](UINT id) {
            // The font is looked up by name again for each reading instead of being held in a
            // pointer, so the check still holds if the command puts a new font object in place of
            // the old one.
            const int before = FindFont(name)->GetRequestedHeight();
            ChooseFontSize("19");
            Command(id);
            EXPECT_NE(FindFont(name)->GetRequestedHeight(), before);
            // 19 points at 96 dots per inch are 19 * 96 / 72 = 25.3, rounded to 25 pixels. The
            // height is negative because Windows reads a negative font height as the character
            // height, without internal leading.
            EXPECT_EQ(FindFont(name)->GetRequestedHeight(), -25);
        };
    };
    // Scrolled to the middle of the page first; the command moves the way given.
    auto scrolls = [this](int dx, int dy) {
        return [this, dx, dy](UINT id) {
            // One page down and one page right leave room to move in all four directions. The page
            // must be large enough that a second step down or right still moves, or the checks of
            // those commands would see no change.
            Command(CM_PAGEDOWN);
            Command(CM_PAGERIGHT);
            const POINT before = Scroll();
            ASSERT_GT(before.x, 0);
            ASSERT_GT(before.y, 0);
            Command(id);
            const POINT after = Scroll();
            // Reduces a movement to -1, 0 or 1, so the distance does not matter but the direction
            // does. For scrolls(0, -1) the view must move up and must not move sideways at all.
            auto sign = [](long v) { return (v > 0) - (v < 0); };
            EXPECT_EQ(sign(after.x - before.x), dx);
            EXPECT_EQ(sign(after.y - before.y), dy);
        };
    };
    auto level = [this](bool diag, int wanted) {
        return [this, diag, wanted](UINT id) {
            // Starts from a level other than the wanted one, so a handler that does nothing fails.
            // For a wanted diagnostic level of 4 it starts at 1; for a wanted 1 it starts at 8, or
            // at 3 for the log level.
            diag ? app->SetDiagLevel(wanted == 1 ? 8 : 1) : app->SetLogLevel(wanted == 1 ? 3 : 1);
            Command(id);
            EXPECT_EQ(diag ? app->GetDiagLevel() : app->GetLogLevel(), wanted);
        };
    };
    // The help page opens in the help window inside the program, at the command's topic: the
    // contents, the overview, help on help.
    auto help = [this](UINT id) {
        Command(id);
        EXPECT_TRUE(win::test::ShellOpened().empty());
        EXPECT_EQ(win::test::ShownHelp().page, helpDir + "/quilldesk.html");
        EXPECT_EQ(win::test::ShownHelp().topic,
                  id == CM_HELPTOPICS ? "contents" : id == CM_HELPOVERVIEW ? "10020" : "helponhelp");
    };
    auto nothing = [this](UINT id) {
        // The snapshot is taken right before the command, so whatever the setup left behind counts
        // as part of the starting state.
        const std::string before = Everything();
        Command(id);
        EXPECT_EQ(Everything(), before);
    };
    // Two page windows on the page, as the window commands arrange them.
    auto arranges = [this](bool cascade) {
        return [this, cascade](UINT id) {
            // SetUp has opened one window on this page. A second one is needed because the
            // arrangement of a single window would not tell tiling from cascading.
            Frame()->OpenPageWindow(page->GetProgram(), page);
            win::test::ProcessEvents();
            ASSERT_EQ(Frame()->GetPageWindows().size(), 2u);
            Command(id);
            RECT a, b;
            GetWindowRect(Frame()->GetPageWindows()[0]->GetHandle(), &a);
            GetWindowRect(Frame()->GetPageWindows()[1]->GetHandle(), &b);
            for (UIMDIChild* w : Frame()->GetPageWindows())
                EXPECT_FALSE(IsZoomed(w->GetHandle()));
            RECT overlap;
            // Right and bottom edges lie outside a rectangle, so tiled windows that merely touch
            // do not count as overlapping: one spanning 0 to 450 and one spanning 450 to 900 give
            // an empty intersection.
            EXPECT_EQ(IntersectRect(&overlap, &a, &b) != 0, cascade);
            if (cascade) {
                // Two windows lying exactly on top of each other would overlap as well; the
                // different left edges show that they were stepped.
                EXPECT_NE(a.left, b.left);
            }
        };
    };

    // The test uses the first entry whose range holds the id, so a command that needs a check of
    // its own must stand above any range that includes it.
    return {
        // File
        {CM_FILENEW, CM_FILENEW, calls("New")},
        {CM_FILEOPEN, CM_FILEOPEN, calls("Open (chooser)")},
        {CM_FILESAVE, CM_FILESAVE, calls("Save")},
        {CM_FILESAVEAS, CM_FILESAVEAS, calls("SaveAs")},
        {CM_FILEIMPORT, CM_FILEIMPORT, calls("Import")},
        {CM_FILEREMOVEIMPORT, CM_FILEREMOVEIMPORT, calls("RemoveImport")},
        {CM_FILEEXPORT, CM_FILEEXPORT, calls("Export")},
        {CM_FILEUNDOEXPORT, CM_FILEUNDOEXPORT, calls("UndoExport")},
        {CM_FILEDELETE, CM_FILEDELETE, calls("Delete")},
        {CM_FILELOCKS, CM_FILELOCKS, calls("Locks")},
        {CM_FILEPROPERTIES, CM_FILEPROPERTIES, calls("Properties")},
        {CM_AUTOSAVEOPTIONS, CM_AUTOSAVEOPTIONS, calls("AutoSaveOptions")},
        {CM_VOICEITEMS, CM_VOICEITEMS, calls("VoiceItems")},
        {CM_FAXITEMS, CM_FAXITEMS, calls("FaxItems")},
        {CM_RECENTFILE0, CM_RECENTFILELAST,
         [this](UINT id) {
             // The ids count from 0 and the remembered programs from 1: CM_RECENTFILE0 + 2 gives 3
             // and expects "Open App3|3|0". Only the first recorded call is compared, so further
             // calls after the opening are allowed.
             const std::string n = std::to_string(id - CM_RECENTFILE0 + 1);
             Command(id);
             ASSERT_FALSE(controller->calls.empty());
             EXPECT_EQ(controller->calls.front(), "Open App" + n + "|" + n + "|0");
         }},
        {CM_FILECLOSE, CM_FILECLOSE,
         [this](UINT id) {
             Command(id);
             EXPECT_TRUE(Frame()->GetPageWindows().empty());
         }},
        // With no page window (one passes Exit on to the frame's handler too).
        {CM_FILEEXIT, CM_FILEEXIT,
         [this](UINT id) {
             // The window handle is fetched while the frame still exists. After the command only
             // the handle is used, since IsWindow can be asked about a window that is gone.
             HWND frame = Frame()->GetHandle();
             Frame()->GetPageWindows().front()->CloseWindow();
             win::test::ProcessEvents();
             ASSERT_TRUE(Frame()->GetPageWindows().empty());
             Command(id);
             EXPECT_FALSE(IsWindow(frame));
         }},
        {CM_PRINTSETUP, CM_PRINTSETUP, dialog("Print Setup")},
        {CM_PRINTFLOW, CM_PRINTFLOW, printed("Flow")},
        {CM_PRINTBLOCKDETAILS, CM_PRINTBLOCKDETAILS, printed("Block report")},
        {CM_PRINTITEMS, CM_PRINTITEMS, printed("Voice and fax item script")},
        {CM_PRINTSUPERBLOCKS, CM_PRINTSUPERBLOCKS, printed("SuperBlock report")},
        // Edit
        {CM_EDITCUT, CM_EDITCUT,
         [this](UINT id) {
             Select({Named("Menu")});
             Command(id);
             // The block is looked up by name again, since the pointer used for the selection must
             // not be relied on once the block has been cut.
             EXPECT_EQ(Named("Menu"), nullptr);
             EXPECT_EQ(ClipboardBlocks(), std::vector<std::string>{"Menu"});
         }},
        {CM_EDITCOPY, CM_EDITCOPY,
         [this](UINT id) {
             Select({Named("Welcome")});
             Command(id);
             EXPECT_NE(Named("Welcome"), nullptr);
             EXPECT_EQ(ClipboardBlocks(), std::vector<std::string>{"Welcome"});
         }},
        {CM_EDITPASTE, CM_EDITPASTE,
         [this](UINT id) {
             Select({Named("Welcome")});
             Command(CM_EDITCOPY);
             Command(id);
             EXPECT_EQ(pane->PointerMode(), 4);  // the paste is placed by the next click
         }},
        {CM_EDITDELETE, CM_EDITDELETE,
         [this](UINT id) {
             Select({Named("Goodbye")});
             Command(id);
             EXPECT_EQ(Named("Goodbye"), nullptr);
             // A block that was not selected must survive, which a command that empties the page
             // would fail.
             EXPECT_NE(Named("Menu"), nullptr);
         }},
        {CM_EDITRENAME, CM_EDITRENAME,
         [this](UINT id) {
             Select({Named("Menu")});
             std::string caption;
             win::test::ScriptNextDialog([&](HWND d) {
                 caption = win::test::DescribeDialog(d).caption;
                 win::test::TypeDlgItemText(d, 101, "Choices");
                 win::test::ClickDlgButton(d, IDOK);
             });
             Command(id);
             EXPECT_EQ(caption, "Rename Block Menu");
             EXPECT_NE(Named("Choices"), nullptr);
         }},
        // On a Menu block, the type with the most outputs; an item beyond them is stale.
        {CM_OUTPUT0, CM_OUTPUT0 + 27,
         [this](UINT id) {
             PowerBlock* menu = Block(page, 402, "Choices", 340, 500);
             Frame()->NotifyObjectChanged(menu, 4, 0);
             // Makes sure the range of ids holds real outputs and not only stale ones. If the
             // block had 15 outputs, items 0 to 14 would each toggle something and items 15 to 27
             // would have to change nothing.
             ASSERT_GE(InfoOutputCount(menu->info), 15);
             Select({menu});
             const std::vector<bool> before = ShownOutputs(menu);
             const int n = static_cast<int>(id - CM_OUTPUT0);
             Command(id);
             // The expectation starts as a copy of the state before. Only boxes that carry the
             // name of output n are flipped; they are matched by name because a box's position in
             // the block need not be the output's number. For a stale item the copy stays as it
             // is.
             std::vector<bool> wanted = before;
             if (n < InfoOutputCount(menu->info))
                 for (std::size_t i = 0; i < wanted.size(); ++i)
                     if (menu->gotoBlocks[i]->outputName == OutputName(InfoOutput(menu->info, n)))
                         wanted[i] = !wanted[i];
             EXPECT_EQ(ShownOutputs(menu), wanted);
         }},
        {CM_SHOWALLOUTPUTS, CM_HIDEALLOUTPUTS,
         [this](UINT id) {
             PowerBlock* menu = Named("Menu");
             // Without boxes the comparison at the end would be between two empty lists and would
             // pass whatever the command did.
             ASSERT_FALSE(menu->gotoBlocks.empty());
             // Each box is first put in the state opposite to the result: shown before Hide All,
             // hidden before Show All. A command that does nothing therefore fails.
             for (GotoBlock* box : menu->gotoBlocks)
                 box->shown = id == CM_HIDEALLOUTPUTS;
             Select({menu});
             Command(id);
             EXPECT_EQ(ShownOutputs(menu), std::vector<bool>(menu->gotoBlocks.size(), id == CM_SHOWALLOUTPUTS));
         }},
        // The property sheet is the block's record's (the soft dialogs', tested with them).
        {CM_BLOCKPROPERTIES, CM_BLOCKPROPERTIES,
         [this](UINT id) {
             // Records which block the command asks to edit instead of opening its property sheet,
             // so the check needs no dialog script.
             struct EditedBlocks : FrameModelHooks {
                 std::vector<PowerBlock*> edited;
                 int EditBlockProperties(PowerBlock* block) override
                 {
                     edited.push_back(block);
                     return 0;
                 }
             } hooks;
             ModelHooks* was = &Hooks();
             SetModelHooks(&hooks);
             Select({Named("Menu")});
             Command(id);
             // The previous hooks go back before the comparison because this object lives only
             // until the lambda ends. Nothing between the two calls may leave early, so a fatal
             // assertion does not belong there.
             SetModelHooks(was);
             EXPECT_EQ(hooks.edited, std::vector<PowerBlock*>{Named("Menu")});
         }},
        {CM_REROUTELINE, CM_REROUTELINE,
         [this](UINT id) {
             Goto* line = Named("Welcome")->gotos.front();
             // The line is marked as routed by hand first, so that the command has a flag to
             // clear.
             line->SetFlags(GotoManual);
             Select({line});
             Command(id);
             EXPECT_FALSE(line->TestFlags(GotoManual));
         }},
        {CM_STUBRESTORELINE, CM_STUBRESTORELINE,
         [this](UINT id) {
             Goto* line = Named("Welcome")->gotos.front();
             Select({line});
             Command(id);
             EXPECT_TRUE(line->TestFlags(GotoStub | GotoLabelledStub));
         }},
        {CM_CREATETEXTNOTE, CM_CREATETEXTNOTE,
         [this](UINT id) {
             Command(id);
             EXPECT_EQ(pane->PointerMode(), 5);
         }},
        {CM_EDITTEXTNOTE, CM_EDITTEXTNOTE,
         [this](UINT id) {
             // Relies on the flow file having at least one text note; front() on an empty list is
             // undefined.
             Select({page->textNotes.front()});
             Command(id);
             EXPECT_EQ(pane->PointerMode(), 7);
         }},
        {CM_CHANGETEXTNOTEFONT, CM_CHANGETEXTNOTEFONT,
         [this](UINT id) {
             VZTextUI* note = page->textNotes.front();
             Select({note});
             ChooseFontSize("19");
             Command(id);
             EXPECT_EQ(note->font.size, -25);
         }},
        {CM_DEFAULTTEXTNOTEFONT, CM_DEFAULTTEXTNOTEFONT, namedFont("default_textnotes")},
        // View and Options
        {CM_VIEWPALETTE, CM_VIEWPALETTE,
         [this](UINT id) {
             const bool was = Frame()->GetMainWindowObject()->IsPaletteShown();
             Command(id);
             EXPECT_NE(Frame()->GetMainWindowObject()->IsPaletteShown(), was);
         }},
        {CM_FULLSCREEN, CM_FULLSCREEN,
         [this](UINT id) {
             const bool was = Frame()->GetMainWindowObject()->IsFullScreen();
             Command(id);
             EXPECT_NE(Frame()->GetMainWindowObject()->IsFullScreen(), was);
         }},
        {CM_VIEWTOOLBAR, CM_VIEWTOOLBAR,
         [this, option](UINT id) {
             const bool was = IsWindowVisible(Frame()->GetToolBar()->GetHandle());
             // The option check sends the command itself, so it must not be sent again here: a
             // second toggle would bring the toolbar back to where it was.
             option(settings::OptToolBar)(id);
             EXPECT_NE(IsWindowVisible(Frame()->GetToolBar()->GetHandle()) != 0, was);
         }},
        {CM_VIEWSTATUSLINE, CM_VIEWSTATUSLINE,
         [this, option](UINT id) {
             const bool was = Frame()->GetStatusLine()->IsVisible();
             option(settings::OptStatusLine)(id);
             EXPECT_NE(Frame()->GetStatusLine()->IsVisible(), was);
         }},
        {CM_PAGEGRID, CM_PAGEGRID, option(settings::OptPrintGrid)},
        {CM_CONFIRMPASTEDELETE, CM_CONFIRMPASTEDELETE, option(settings::OptConfirmDeletes)},
        {CM_PRINTFRAME, CM_PRINTFRAME, option(settings::OptPrintFrame)},
        {CM_AUTONAME, CM_AUTONAME, option(settings::OptAutoName)},
        {CM_SMARTROUTING, CM_SMARTROUTING, option(settings::OptSmartRouting)},
        {CM_LABELSTUBGOTOS, CM_LABELSTUBGOTOS, option(settings::OptLabelStubGotos)},
        {CM_SNAPTOGRID, CM_SNAPTOGRID, option(settings::OptSnapToGrid)},
        {CM_OLDVARIABLETYPES, CM_OLDVARIABLETYPES,
         [this, option](UINT id) {
             option(settings::OptOldVariableTypes)(id);
             Command(id);  // the engine's types back as they were for the next test
         }},
        {CM_ZOOMIN, CM_ZOOMIN,
         [this](UINT id) {
             // Starting from a set zoom pins the size of the step: one step in from 49 has to land
             // on 55, not just on something larger.
             pane->SetZoom(49, 5);
             Command(id);
             EXPECT_EQ(pane->GetZoom(), 55);
         }},
        {CM_ZOOMOUT, CM_ZOOMOUT,
         [this](UINT id) {
             Command(id);
             EXPECT_EQ(pane->GetZoom(), 89);
         }},
        {CM_ZOOMNORMAL, CM_ZOOMNORMAL,
         [this](UINT id) {
             // Moved away from 100 first, so that the expected value cannot simply be the one the
             // pane already had.
             pane->SetZoom(49, 5);
             Command(id);
             EXPECT_EQ(pane->GetZoom(), 100);
         }},
        {CM_SETZOOM, CM_SETZOOM,
         [this](UINT id) {
             win::test::ScriptNextDialog([](HWND d) {
                 win::test::TypeDlgItemText(d, 205, "60");
                 win::test::ClickDlgButton(d, IDOK);
             });
             Command(id);
             EXPECT_EQ(pane->GetZoom(), 60);
         }},
        {CM_PAGEUP, CM_PAGEUP, scrolls(0, -1)},
        {CM_PAGEDOWN, CM_PAGEDOWN, scrolls(0, 1)},
        {CM_PAGELEFT, CM_PAGELEFT, scrolls(-1, 0)},
        {CM_PAGERIGHT, CM_PAGERIGHT, scrolls(1, 0)},
        {CM_LINEUP, CM_LINEUP, scrolls(0, -1)},
        {CM_LINEDOWN, CM_LINEDOWN, scrolls(0, 1)},
        {CM_LINELEFT, CM_LINELEFT, scrolls(-1, 0)},
        {CM_LINERIGHT, CM_LINERIGHT, scrolls(1, 0)},
        {CM_SCROLLHOME, CM_SCROLLHOME,
         [this, scrolls](UINT id) {
             // This sends the command and checks that both positions decreased; the lines after it
             // add that they reached zero.
             scrolls(-1, -1)(id);
             EXPECT_EQ(Scroll().x, 0);
             EXPECT_EQ(Scroll().y, 0);
         }},
        {CM_SCROLLTOP, CM_SCROLLTOP,
         [this, scrolls](UINT id) {
             scrolls(0, -1)(id);
             EXPECT_EQ(Scroll().y, 0);
         }},
        {CM_DIAGLOW, CM_DIAGLOW, level(true, 2)},
        {CM_DIAGMEDIUM, CM_DIAGMEDIUM, level(true, 4)},
        {CM_DIAGHIGH, CM_DIAGHIGH, level(true, 8)},
        {CM_DIAGNONE, CM_DIAGNONE, level(true, 1)},
        {CM_LOGLOW, CM_LOGLOW, level(false, 1)},
        {CM_LOGMEDIUM, CM_LOGMEDIUM, level(false, 2)},
        {CM_LOGHIGH, CM_LOGHIGH, level(false, 3)},
        // Window and Help
        {CM_WINDOWTILE, CM_WINDOWTILE, arranges(false)},
        {CM_WINDOWCASCADE, CM_WINDOWCASCADE, arranges(true)},
        // With the palette window in place nothing changes on screen.
        {CM_WINDOWRESET, CM_WINDOWRESET,
         [this](UINT id) {
             const std::string before = Everything();
             Command(id);
             EXPECT_EQ(Everything(), before);
         }},
        {CM_HELPTOPICS, CM_HELPTOPICS, help},
        {CM_HELPOVERVIEW, CM_HELPOVERVIEW, help},
        {CM_USINGHELP, CM_USINGHELP, help},
        {CM_TUTORIAL, CM_TUTORIAL,
         [this](UINT id) {
             Command(id);
             // Stops here if nothing was started, so that the next line does not index an empty
             // list. The expected text has the program's path in quotes, which keeps a folder name
             // with spaces in one piece.
             ASSERT_EQ(win::test::ShellOpened().size(), 1u);
             EXPECT_EQ(win::test::ShellOpened()[0], "\"" + helpDir + "/qwtutor\" \"\" \"\"");
         }},
        {CM_ONLINEDOCUMENTATION, CM_ONLINEDOCUMENTATION,
         [this](UINT id) {
             Command(id);
             EXPECT_EQ(win::test::ShellOpened(), std::vector<std::string>{"http://Lab/tqmgr/tqaa/en-us/default.asp"});
         }},
        {CM_ABOUT, CM_ABOUT, dialog("About Quillmaker")},
        {CM_ESCAPE, CM_ESCAPE,
         [this](UINT id) {
             Select({Named("Welcome")});
             // Copy and paste bring the pane into the mode that waits for a click, and the
             // assertion confirms it. Without that, a mode of 0 afterwards would prove nothing
             // about Escape.
             Command(CM_EDITCOPY);
             Command(CM_EDITPASTE);
             ASSERT_EQ(pane->PointerMode(), 4);
             Command(id);
             EXPECT_EQ(pane->PointerMode(), 0);
         }},
        // Issued by nothing in the program
        {CM_NEWSUPERBLOCK, CM_NEWSUPERBLOCK,
         [this](UINT id) {
             win::test::ScriptNextDialog([](HWND d) {
                 win::test::TypeDlgItemText(d, 100, "Billing");
                 win::test::ClickDlgButton(d, IDOK);
             });
             Command(id);
             Page* made = page->GetProgram()->FindPage("Billing");
             ASSERT_NE(made, nullptr);
             // Creating the page is not enough: the command must also have opened a window on it.
             EXPECT_NE(Frame()->FindPageWindow(made), nullptr);
         }},
        {CM_OLDPOWERBLOCKS, CM_OLDPOWERBLOCKS,
         [this](UINT id) {
             // The old palette must not exist before the command, so the window found afterwards
             // is one that the command made.
             ASSERT_EQ(Frame()->GetOldPalette(), nullptr);
             Command(id);
             ASSERT_NE(Frame()->GetOldPalette(), nullptr);
             EXPECT_EQ(Frame()->GetOldPalette()->Title, "Old PowerBlocks");
         }},
        {CM_POWERBLOCKFONT, CM_POWERBLOCKFONT, namedFont("powerblock_label")},
        {CM_PALETTEFONT, CM_PALETTEFONT, namedFont("icon_label")},
        {CM_REROUTEALLLINES, CM_REROUTEALLLINES,
         [this](UINT id) {
             // Marks every line on the page and selects none, so a command that reroutes only one
             // line or only the selection leaves flags behind and fails, with the block's name in
             // the message.
             for (PowerBlock* b : page->blocks)
                 for (Goto* g : b->gotos)
                     g->SetFlags(GotoManual);
             Command(id);
             for (PowerBlock* b : page->blocks)
                 for (Goto* g : b->gotos)
                     EXPECT_FALSE(g->TestFlags(GotoManual)) << b->name;
         }},
        {CM_DEFINESTRUCTURES, CM_DEFINESTRUCTURES, dialog("Define Structures")},
        {CM_DEFINEDLLFUNCTIONS, CM_DEFINEDLLFUNCTIONS, dialog("Define DLL Functions")},
        {CM_CUSTOMPOWERBLOCK, CM_CUSTOMPOWERBLOCK, dialog("Custom PowerBlocks")},
        {CM_DEFINESUPERBLOCKS, CM_DEFINESUPERBLOCKS, dialog("Define SuperBlocks")},
        {CM_DEFINEVERIFICATIONBLOCKS, CM_DEFINEVERIFICATIONBLOCKS, dialog("Define Verification Blocks")},
        {CM_VIEWSUPERBLOCKS, CM_VIEWSUPERBLOCKS, dialog("View SuperBlock")},
        {CM_VIEWVERIFICATIONBLOCKS, CM_VIEWVERIFICATIONBLOCKS, dialog("View Verification Block")},
        {CM_CONFIGUREBLOCK, CM_CONFIGUREBLOCK,
         [this](UINT id) {
             // Two selected blocks make the command refuse with a message, which shows that its
             // handler was reached without opening any block's own dialog.
             Select({Named("Menu"), Named("Welcome")});
             Command(id);
             EXPECT_EQ(Boxes(), std::vector<std::string>{"Only one PowerBlock can be configured at a time."});
         }},
        {CM_SUPERBLOCKCOMMENT, CM_SUPERBLOCKCOMMENT, dialog("SuperBlock Comment")},
        {CM_PROGRAMCOMMENT, CM_PROGRAMCOMMENT, dialog("Program Comment")},
        {CM_FINDBLOCK, CM_FINDBLOCK,
         [this](UINT id) {
             // No script is queued because this dialog is modeless: the command returns with it
             // still open, and it is found through the search state.
             Command(id);
             auto* found = PBSearchInfo().findDialog;
             ASSERT_NE(found, nullptr);
             EXPECT_TRUE(IsWindowVisible(found->GetHandle()));
             char caption[128] = "";
             GetWindowText(found->GetHandle(), caption, sizeof caption);
             EXPECT_STREQ(caption, "Find Power Block : flow");
         }},
        {CM_BUILD, CM_BUILD,
         [this](UINT id) {
             Command(id);
             // The flow file's blocks are incomplete, so the command stops at this message and the
             // test needs no build.
             EXPECT_EQ(Boxes(), std::vector<std::string>{"This application contains incomplete blocks and cannot be built"});
         }},
        {CM_BUILDLIBRARY, CM_BUILDLIBRARY,
         [this](UINT id) {
             // The answer has to be waiting before the command is sent, since the question blocks
             // until it is answered. No ends the command there, so no library is built.
             win::test::AnswerNextMessageBox(IDNO);
             Command(id);
             EXPECT_EQ(Boxes(), std::vector<std::string>{"This program contains incomplete blocks.\nBuild the library anyway?"});
         }},
        {CM_RUNPROGRAM, CM_RUNPROGRAM,
         [this](UINT id) {
             win::test::AnswerNextMessageBox(IDNO);
             Command(id);
             EXPECT_EQ(Boxes(), std::vector<std::string>{
                                    "There is no run file flow.run for flow.ed.\nWould you like to build the program?"});
         }},
        // The debugger's commands do nothing.
        {CM_DEBUGFIRST, CM_DEBUGLAST, nothing},
        {CM_COMMAND4194, CM_COMMAND4194, nothing},
    };
}

TEST_P(FrameCommandTable, EveryIdReachesTheHandlerItsRowNames)
{
    const UINT id = GetParam();
    // The ids were taken from the table, so each of them must lead back to a row. The row also
    // supplies the handler's name for failure messages; a row without a handler name is shown as
    // the MDI client's.
    const CommandRow* row = FindCommandRow(id);
    ASSERT_NE(row, nullptr);
    SCOPED_TRACE(std::string("command ") + std::to_string(id) + " " + (row->handler ? row->handler : "(MDI client)"));
    for (const Probe& p : Probes())
        if (id >= p.first && id <= p.last) {
            // The first matching probe decides the test. Its fatal assertions end only the check
            // itself, and the test returns right after it either way.
            p.check(id);
            return;
        }
    // Reached only when no probe covers the id. A row added to the command table fails here until
    // it is given a check.
    ADD_FAILURE() << "no check of what command " << id << " changes";
}

// Each test is named after its command number. The framework requires these names to be unique
// within the suite, so AnsweredIds must not list an id twice.
INSTANTIATE_TEST_SUITE_P(Designer, FrameCommandTable, ::testing::ValuesIn(AnsweredIds()),
                         [](const ::testing::TestParamInfo<UINT>& info) { return std::to_string(info.param); });

} // namespace
