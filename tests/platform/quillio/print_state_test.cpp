// Print jobs: sheets counted and handed on, PDF files written whole under a free name,
// and the answers the report code relies on when a job cannot run.
#include <quillio.h>

#include <windows.h>
#include <win/commdlg.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <temp_folder.h>

namespace fs = std::filesystem;

namespace {

class PrintStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string tmpl = quill::testing::MakeTempFolder("print_state_test_");
        ASSERT_FALSE(tmpl.empty());
        dir_ = tmpl;
        PrintState::Settings s;
        s.width = 200, s.height = 300, s.dpi = 50;
        s.folder = dir_.string();
        s.ask = false;  // the file as it stands, without the question a user answers
        PrintState::set_settings(s);
        PrintState(nullptr).get_printer_dc(2);
    }
    void TearDown() override {
        PrintState::set_sheet_sink(nullptr);
        PrintState(nullptr).cleanup(0);
        fs::remove_all(dir_);
    }
    static std::string head(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string s(5, '\0');
        in.read(s.data(), 5);
        return s;
    }
    fs::path dir_;
};

TEST_F(PrintStateTest, SheetsGoToTheSinkWithWhatWasDrawn) {
    struct Sheet { int number; bool inked; };
    std::vector<Sheet> sheets;
    PrintState::set_sheet_sink([&](int n, const unsigned char* px, int w, int h, int bpl) {
        bool inked = false;
        for (int y = 0; y < h && !inked; ++y)
            for (int x = 0; x < w && !inked; ++x)
                inked = px[y * bpl + 4 * x] != 0xFF;
        sheets.push_back({n, inked});
    });
    PrintState ps(nullptr);
    HDC dc = ps.make_printer_dc(0);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ps.failed, 0);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 300);
    ASSERT_NE(ps.begin_job("Printing Blocks"), 0);
    EXPECT_EQ(ps.begin_job("again"), 0);  // one job at a time
    ASSERT_NE(ps.new_page(), 0);
    TextOut(dc, 10, 10, "Block", 5);
    EXPECT_NE(ps.end_page(), 0);
    ASSERT_NE(ps.new_page(), 0);  // a new sheet starts white
    EXPECT_NE(ps.end_page(), 0);
    EXPECT_NE(ps.end_job(), 0);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].number, 1);
    EXPECT_TRUE(sheets[0].inked);
    EXPECT_EQ(sheets[1].number, 2);
    EXPECT_FALSE(sheets[1].inked);
    EXPECT_EQ(ps.new_page(), 0);  // no job: no sheet
}

TEST_F(PrintStateTest, JobsBecomePdfFilesUnderFreeNames) {
    for (int job = 0; job < 2; ++job) {
        PrintState ps(nullptr);
        HDC dc = ps.make_printer_dc(0);
        ASSERT_NE(ps.begin_job("Printing Blocks"), 0);
        for (int sheet = 0; sheet < 3; ++sheet) {
            ASSERT_NE(ps.new_page(), 0);
            TextOut(dc, 10, 10, "x", 1);
            ASSERT_NE(ps.end_page(), 0);
        }
        ASSERT_NE(ps.end_job(), 0);
    }
    EXPECT_EQ(head(dir_ / "Printing Blocks.pdf"), "%PDF-");
    EXPECT_EQ(head(dir_ / "Printing Blocks (2).pdf"), "%PDF-");
    EXPECT_EQ(PrintState::last_output(), (dir_ / "Printing Blocks (2).pdf").string());
    int files = 0;
    for (auto& e : fs::directory_iterator(dir_)) ++files, (void)e;
    EXPECT_EQ(files, 2);  // nothing half-written left behind
}

TEST_F(PrintStateTest, AJobThatCannotRunLeavesNothing) {
    {
        PrintState ps(nullptr);
        ps.make_printer_dc(0);
        ASSERT_NE(ps.begin_job("Printing SuperBlocks"), 0);
        ASSERT_NE(ps.new_page(), 0);
        // Destroyed with the job open: abandoned, not printed.
    }
    EXPECT_TRUE(fs::is_empty(dir_));

    auto s = PrintState::settings();
    s.folder = (dir_ / "missing").string();
    PrintState::set_settings(s);
    PrintState ps(nullptr);
    ASSERT_NE(ps.make_printer_dc(0), nullptr);
    EXPECT_EQ(ps.begin_job("Printing Blocks"), 0);
    EXPECT_EQ(ps.new_page(), 0);
    EXPECT_EQ(ps.end_job(), 0);

    s.height = 0;  // no paper: no DC, and the failure flag the reports stop on
    PrintState::set_settings(s);
    EXPECT_EQ(ps.get_printer_dc(2), nullptr);
    EXPECT_EQ(ps.make_printer_dc(0), nullptr);
    EXPECT_EQ(ps.failed, 1);
}

// A job into a PDF file asks where to write it, proposing the file chosen last; an existing
// file is replaced only when the user agrees, and Cancel prints nothing.
TEST_F(PrintStateTest, EachPdfJobAsksWhereAndReplacesOnlyWhatTheUserAgreesTo) {
    auto s = PrintState::settings();
    s.ask = true;
    PrintState::set_settings(s);
    struct Run {
        std::string proposed;  // the name the dialog showed
    };
    const auto job = [&](std::function<void(HWND)> answer, Run& run) {
        win::test::ClearMessageBoxes();
        win::test::ScriptNextDialog([&](HWND dialog) {
            char text[512] = {};
            GetDlgItemText(dialog, IDC_FILE_NAME, text, sizeof text);
            run.proposed = text;
            answer(dialog);
        });
        PrintState ps(nullptr);
        HDC dc = ps.make_printer_dc(0);
        if (!ps.begin_job("Application flow")) return false;
        ps.new_page();
        TextOut(dc, 10, 10, "x", 1);
        return ps.end_job() != 0;
    };
    const auto accept = [](HWND dialog) { win::test::ClickDlgButton(dialog, IDOK); };
    // First: a name from the job's title in the folder.
    Run first;
    ASSERT_TRUE(job(accept, first));
    EXPECT_EQ(first.proposed, "Application flow.pdf");
    const fs::path flow = dir_ / "Application flow.pdf";
    EXPECT_EQ(PrintState::last_output(), flow.string());
    EXPECT_EQ(PrintState::settings().file, flow.string());
    EXPECT_TRUE(win::test::MessageBoxes().empty());
    const auto written = fs::last_write_time(flow);

    // Again: the same file proposed; not replaced, another name taken instead.
    Run second;
    ASSERT_TRUE(job([](HWND dialog) {
        win::test::AnswerNextMessageBox(IDNO);
        win::test::ClickDlgButton(dialog, IDOK);
        EXPECT_TRUE(IsWindowVisible(dialog));
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, "Second.pdf");
        win::test::ClickDlgButton(dialog, IDOK);
    }, second));
    EXPECT_EQ(second.proposed, "Application flow.pdf");
    EXPECT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(fs::last_write_time(flow), written);
    EXPECT_EQ(PrintState::last_output(), (dir_ / "Second.pdf").string());

    // Replaced once the user agrees; no numbered copy appears.
    Run third;
    ASSERT_TRUE(job([&](HWND dialog) {
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, flow.filename().string().c_str());
        win::test::AnswerNextMessageBox(IDYES);
        win::test::ClickDlgButton(dialog, IDOK);
    }, third));
    EXPECT_EQ(third.proposed, "Second.pdf");
    EXPECT_EQ(PrintState::last_output(), flow.string());
    EXPECT_EQ(head(flow), "%PDF-");
    int files = 0;
    for (auto& e : fs::directory_iterator(dir_)) ++files, (void)e;
    EXPECT_EQ(files, 2);

    // Cancelled: no job, nothing written.
    Run fourth;
    EXPECT_FALSE(job([](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); }, fourth));
    files = 0;
    for (auto& e : fs::directory_iterator(dir_)) ++files, (void)e;
    EXPECT_EQ(files, 2);
}

// Callers keep the DC they were given: it changes only with the paper, never under a job.
TEST_F(PrintStateTest, TheDCStaysUntilThePaperChanges) {
    HDC first = PrintState(nullptr).get_printer_dc(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PrintState(nullptr).get_printer_dc(2), first);
    PrintState ps(nullptr);
    ASSERT_NE(ps.begin_job("Printing Blocks"), 0);
    auto s = PrintState::settings();
    s.height = 400;
    PrintState::set_settings(s);
    EXPECT_EQ(ps.get_printer_dc(2), first);
    ASSERT_NE(ps.new_page(), 0);
    EXPECT_NE(ps.end_job(), 0);
    HDC taller = ps.get_printer_dc(2);
    ASSERT_NE(taller, nullptr);
    EXPECT_EQ(GetDeviceCaps(taller, VERTRES), 400);
}

// Setup offers the printers and "PDF file"; choosing a PDF file asks which, and the file,
// paper and orientation hold for later jobs.
TEST_F(PrintStateTest, SetupKeepsTheChosenPrinterPaperAndFile) {
    fs::create_directory(dir_ / "chosen");
    std::string chosen = (dir_ / "chosen" / "x.pdf").string();
    win::test::ScriptNextDialog([&](HWND dialog) {
        HWND names = GetDlgItem(dialog, IDC_PRINT_NAME);
        int count = int(SendMessage(names, CB_GETCOUNT, 0, 0));
        char last[256] = {};
        SendMessage(names, CB_GETLBTEXT, count - 1, reinterpret_cast<LPARAM>(last));
        EXPECT_STREQ(last, "PDF file");
        SendMessage(names, CB_SETCURSEL, count - 1, 0);
        SendDlgItemMessage(dialog, IDC_PRINT_PAPER, CB_SETCURSEL, 4, 0);  // A4
        CheckRadioButton(dialog, IDC_PRINT_PORTRAIT, IDC_PRINT_LANDSCAPE, IDC_PRINT_LANDSCAPE);
        win::test::ClickDlgButton(dialog, IDOK);
    });
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::TypeDlgItemText(dialog, IDC_FILE_NAME, chosen.c_str());
        win::test::ClickDlgButton(dialog, IDOK);
    });
    ASSERT_NE(PrintState(nullptr).setup(), 0);
    auto s = PrintState::settings();
    EXPECT_EQ(s.file, chosen);
    EXPECT_TRUE(s.printer.empty());
    EXPECT_EQ(s.width, 1754);  // A4 across, at 150 dpi
    EXPECT_EQ(s.height, 1240);
    HDC dc = PrintState(nullptr).get_printer_dc(2);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1754);

    for (int job = 0; job < 2; ++job) {
        PrintState ps(nullptr);
        ps.make_printer_dc(0);
        ASSERT_NE(ps.begin_job("Printing Blocks"), 0);
        ASSERT_NE(ps.new_page(), 0);
        ASSERT_NE(ps.end_job(), 0);
    }
    EXPECT_EQ(head(chosen), "%PDF-");
    EXPECT_EQ(head(dir_ / "chosen" / "x (2).pdf"), "%PDF-");

    // Cancelled: the choice stays.
    win::test::ScriptNextDialog([](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    EXPECT_EQ(PrintState(nullptr).setup(), 0);
    EXPECT_EQ(PrintState::settings().file, chosen);
    EXPECT_EQ(PrintState::settings().width, 1754);
}

// Sheets reach the PDF as drawing: its text can be read back, at the sheet's place.
TEST_F(PrintStateTest, SheetsKeepTheirTextInThePdf) {
    auto s = PrintState::settings();
    s.width = 1275, s.height = 1650, s.dpi = 150;
    PrintState::set_settings(s);
    PrintState ps(nullptr);
    HDC dc = ps.make_printer_dc(0);
    ASSERT_NE(ps.begin_job("Text"), 0);
    for (const char* word : {"Quillmaker", "Second"}) {
        ASSERT_NE(ps.new_page(), 0);
        HFONT font = CreateFont(82, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
        HGDIOBJ old = SelectObject(dc, font);
        TextOut(dc, 300, 300, word, int(std::strlen(word)));
        SelectObject(dc, old);
        DeleteObject(font);
        ASSERT_NE(ps.end_page(), 0);
    }
    ASSERT_NE(ps.end_job(), 0);
    std::string pdf = PrintState::last_output();
    std::string txt = (dir_ / "out.txt").string();
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()), 0);
    std::ifstream in(txt);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("Quillmaker"), std::string::npos) << all;
    EXPECT_NE(all.find('\f'), std::string::npos);  // two sheets
    EXPECT_NE(all.find("Second"), std::string::npos);
}

}  // namespace
