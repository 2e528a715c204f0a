// The frame's print commands over a real program page: the printer setup chooses a PDF file
// and the page grid follows the paper; the reports of the current program are printed into
// that PDF and read back with pdftotext.
#include <gtest/gtest.h>

#include "../canvas/page_fixture.h"

#include "canvas/printservices.h"
#include "canvas/reports.h"
#include "vzui/commandids.h"
#include "vzui/commandtable.h"
#include "vzui/statusline.h"
#include "vzui/uisettings.h"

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

namespace fs = std::filesystem;

namespace {

class TestApplication : public ReportApplication {
public:
    std::string Name() override { return "Hotline"; }
    std::string Id() override { return "1042"; }
    std::vector<Item> VoiceItems() override { return {{7, "Greeting", "Welcome to the hotline", ""}}; }
    std::vector<Item> FaxItems() override { return {}; }
    std::vector<Entry> ComboList(int) override { return {}; }
};

class PrintCommands : public PageWindowTest {
protected:
    void SetUp() override
    {
        PageWindowTest::SetUp();
        PrintState::Settings s;  // letter, portrait, a PDF file in the test's folder
        s.folder = dir.root();
        s.ask = false;  // the file as it stands, without the question a user answers
        PrintState::set_settings(s);
        Start();
        pane = Open(MakeFlowFile());
        ASSERT_NE(pane, nullptr);
        SetReportApplication(&source);
        win::test::ClearMessageBeeps();
    }
    void TearDown() override
    {
        SetReportApplication(nullptr);
        PageWindowTest::TearDown();
        PrintCleanup();
    }
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        win::test::ProcessEvents();
    }
    // The text of the PDF the last job wrote.
    std::string PrintedText()
    {
        const std::string pdf = PrintState::last_output();
        if (pdf.empty())
            return {};
        const std::string txt = dir.root() + "/out.txt";
        EXPECT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()), 0);
        std::ifstream in(txt);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

    TestApplication source;
    EditChild* pane = nullptr;
};

// Print Setup runs the printer dialog; the chosen PDF file and paper hold for the reports,
// and the active page measures its page grid on the new paper at once.
TEST_F(PrintCommands, SetupChoosesThePdfAndThePageGridFollowsThePaper)
{
    EXPECT_TRUE(IsCommandAvailable(CM_PRINTSETUP));
    app->SetOption(settings::OptPrintGrid, true);
    EXPECT_GT(pane->PageGridSpacingX(), 0);  // measured when the page opened, on the default paper

    const std::string chosen = dir.root() + "/flow-report.pdf";
    auto choose = [&](bool landscape) {
        win::test::ScriptNextDialog([landscape](HWND dialog) {
            HWND names = GetDlgItem(dialog, IDC_PRINT_NAME);
            const int count = int(SendMessage(names, CB_GETCOUNT, 0, 0));
            SendMessage(names, CB_SETCURSEL, count - 1, 0);  // "PDF file"
            CheckRadioButton(dialog, IDC_PRINT_PORTRAIT, IDC_PRINT_LANDSCAPE,
                             landscape ? IDC_PRINT_LANDSCAPE : IDC_PRINT_PORTRAIT);
            win::test::ClickDlgButton(dialog, IDOK);
        });
        win::test::ScriptNextDialog([&](HWND dialog) {
            win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, chosen.c_str());
            win::test::ClickDlgButton(dialog, IDOK);
        });
        Command(CM_PRINTSETUP);
    };
    const bool modified = Frame()->GetCurrentProgram()->IsModified();
    choose(false);
    EXPECT_EQ(Frame()->GetCurrentProgram()->IsModified(), modified);  // printing changes no program
    EXPECT_EQ(PrintState::settings().file, chosen);
    const int portraitX = pane->PageGridSpacingX(), portraitY = pane->PageGridSpacingY();
    EXPECT_GT(portraitX, 0);
    EXPECT_GT(portraitY, 0);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("print-setup-grid.png")));

    choose(true);
    EXPECT_GT(pane->PageGridSpacingX(), portraitX);
    EXPECT_LT(pane->PageGridSpacingY(), portraitY);

    // Cancelled: the choice and the grid stay.
    const int landscapeX = pane->PageGridSpacingX();
    win::test::ScriptNextDialog([](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    Command(CM_PRINTSETUP);
    EXPECT_EQ(PrintState::settings().file, chosen);
    EXPECT_EQ(pane->PageGridSpacingX(), landscapeX);

    Command(CM_PRINTSUPERBLOCKS);
    EXPECT_EQ(PrintState::last_output(), chosen);
    EXPECT_TRUE(Has(PrintedText(), "SuperBlock"));
    EXPECT_TRUE(win::test::MessageBeeps().empty());
}

// Each report command prints its report of the current program; without a current program
// it beeps and prints nothing. Block details and the item script read the open application,
// so they wait for the application controller.
TEST_F(PrintCommands, ReportsOfTheCurrentProgram)
{
    EXPECT_TRUE(IsCommandAvailable(CM_PRINTSUPERBLOCKS));
    EXPECT_FALSE(IsCommandAvailable(CM_PRINTBLOCKDETAILS));
    EXPECT_FALSE(IsCommandAvailable(CM_PRINTITEMS));
    EXPECT_TRUE(IsCommandAvailable(CM_PRINTFLOW));

    struct Case {
        UINT id;
        std::vector<const char*> texts;
    } cases[] = {
        // The SuperBlock report's title fits one line at the PDF's 150 dpi.
        {CM_PRINTSUPERBLOCKS, {"Quilvista SuperBlock Report", "Main", "Return Vectors"}},
        {CM_PRINTBLOCKDETAILS, {"Quillmaker Block Report \"Hotline (1042)\"", "Welcome", "Menu", "Goodbye"}},
        {CM_PRINTITEMS, {"Quillmaker Voice Items (Hotline/1042)", "Greeting/7", "Welcome to the hotline",
                         "No fax items"}},
    };
    for (const Case& c : cases) {
        Command(c.id);
        const std::string text = PrintedText();
        for (const char* t : c.texts)
            EXPECT_TRUE(Has(text, t)) << c.id << ": " << t << "\n" << text;
    }
    EXPECT_TRUE(win::test::MessageBeeps().empty());

    Frame()->SetCurrentProgram(nullptr);
    const std::string last = PrintState::last_output();
    for (const Case& c : cases)
        Command(c.id);
    EXPECT_EQ(win::test::MessageBeeps().size(), 3u);
    EXPECT_EQ(PrintState::last_output(), last);
}

// Into a PDF file each print asks where, proposing the file chosen last; the status line
// tells where it went. An existing file is replaced only when the user says so, and Cancel
// prints nothing.
TEST_F(PrintCommands, EachPrintAsksForItsPdfFileAndTellsWhereItWent)
{
    auto s = PrintState::settings();
    s.ask = true;
    PrintState::set_settings(s);
    const fs::path flow = fs::path(dir.root()) / "Application flow.pdf";
    std::vector<std::string> proposed;
    auto print = [&](UINT id, std::function<void(HWND)> answer) {
        win::test::ScriptNextDialog([&, answer](HWND dialog) {
            char text[512] = {};
            GetDlgItemText(dialog, IDC_FILE_NAME, text, sizeof text);
            proposed.emplace_back(text);
            answer(dialog);
        });
        Command(id);
    };
    const auto status = [&] { return std::string(Frame()->GetStatusLine()->GetText()); };
    print(CM_PRINTFLOW, [](HWND dialog) { win::test::ClickDlgButton(dialog, IDOK); });
    EXPECT_EQ(PrintState::last_output(), flow.string());
    EXPECT_EQ(status(), "Flow printed into " + flow.string());
    EXPECT_TRUE(Has(PrintedText(), "flow (Main)"));

    // The report proposes the file chosen last; another name typed is where it goes.
    print(CM_PRINTSUPERBLOCKS, [](HWND dialog) {
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, "SuperBlocks.pdf");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(status(), "SuperBlock report printed into " + dir.root() + "/SuperBlocks.pdf");
    EXPECT_TRUE(Has(PrintedText(), "SuperBlock"));

    // Cancelled, or a replacement declined: nothing printed, no copy with a number.
    print(CM_PRINTFLOW, [](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    print(CM_PRINTFLOW, [&](HWND dialog) {
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, flow.filename().string().c_str());
        win::test::AnswerNextMessageBox(IDNO);
        win::test::ClickDlgButton(dialog, IDOK);
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(status(), "");
    // Agreed: the file is replaced where it was.
    print(CM_PRINTFLOW, [&](HWND dialog) {
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, flow.filename().string().c_str());
        win::test::AnswerNextMessageBox(IDYES);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(status(), "Flow printed into " + flow.string());
    EXPECT_EQ(proposed, (std::vector<std::string>{"Application flow.pdf", "Application flow.pdf", "SuperBlocks.pdf",
                                                  "SuperBlocks.pdf", "SuperBlocks.pdf"}));
    int pdfs = 0;
    for (const auto& e : fs::directory_iterator(dir.root()))
        pdfs += e.path().extension() == ".pdf";
    EXPECT_EQ(pdfs, 2);

    // A page with no lines to route: a cancelled print leaves no word of the one before.
    const std::string bare = dir.root() + "/bare.ed";
    {
        Program program(bare.c_str(), 0);
        auto* main = new Page(&program, "Main", MainPageType, 0);
        program.AddPage(main);
        main->AddSubPageBlocks(MainPageType);
        ASSERT_EQ(SaveProgramFile(bare.c_str(), &program), 1);
    }
    ASSERT_NE(Open(bare), nullptr);
    print(CM_PRINTFLOW, [&](HWND dialog) {
        win::test::AnswerNextMessageBox(IDYES);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    EXPECT_EQ(status(), "Flow printed into " + flow.string());
    EXPECT_TRUE(Has(PrintedText(), "bare (Main)"));
    print(CM_PRINTFLOW, [](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(win::test::MessageBeeps().empty());
}

} // namespace
