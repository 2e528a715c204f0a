// The printed reports, printed into real PDF files and read back as text: titles and fixed
// texts, the application's items, the engine's block lines, page numbers, sheet breaks.
#include "../model/model_fixture.h"

#include "canvas/reports.h"

#include <print_state.h>
#include <quillcore.h>
#include <win/page_dc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <temp_folder.h>

namespace fs = std::filesystem;

namespace {

// Gives the reports their application data from public fields. Each getter returns a copy, so a
// test can change the fields between two prints and the next report reads the new values.
class TestApplication : public ReportApplication {
public:
    std::string Name() override { return name; }
    std::string Id() override { return id; }
    std::vector<Item> VoiceItems() override { return voice; }
    std::vector<Item> FaxItems() override { return fax; }
    // Indexing the map adds an empty list for a type the test never set, so unset combo types read
    // as having no entries.
    std::vector<Entry> ComboList(int type) override { return lists[type]; }

    std::string name = "Hotline", id = "1042";
    std::vector<Item> voice, fax;
    std::map<int, std::vector<Entry>> lists;
};

// Prints each report into a PDF in a temporary folder of its own and reads it back through
// Sheets(). The reports reach `app` through a registered pointer, so it is registered in SetUp and
// withdrawn in TearDown, while the member still exists.
class ReportTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        const std::string tmpl = quill::testing::MakeTempFolder("reports_test_");
        ASSERT_FALSE(tmpl.empty());
        dir_ = tmpl;
        SetPaper(1275, 1650, 150);
        SetReportApplication(&app);
    }
    void TearDown() override {
        SetReportApplication(nullptr);
        // The print state is cleaned up before the folder holding its output is removed. Defining
        // KEEP_REPORTS in the environment leaves the PDFs there for inspection.
        PrintState(nullptr).cleanup(0);
        if (!std::getenv("KEEP_REPORTS")) fs::remove_all(dir_);
        ModelTest::TearDown();
    }
    // Width and height are in printer pixels: 1275 x 1650 at 150 dpi is 8.5 x 11 inches. A test
    // may call this again to change the paper before its next report.
    void SetPaper(int w, int h, int dpi) {
        PrintState::Settings s;
        s.width = w, s.height = h, s.dpi = dpi;
        s.folder = dir_.string();
        s.ask = false;  // the file as it stands, without the question a user answers
        PrintState::set_settings(s);
    }
    // The sheets of the last job's PDF as text.
    std::vector<std::string> Sheets() {
        // Only the last job's file is known here, so a test that prints twice has to read the
        // first report's sheets before it starts the second.
        std::string pdf = PrintState::last_output();
        EXPECT_FALSE(pdf.empty());
        fs::path txt = dir_ / "out.txt";
        // Needs the pdftotext tool on the search path. Its text output ends every page with a form
        // feed, which the split below relies on.
        EXPECT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + txt.string() + "'").c_str()), 0);
        std::ifstream in(txt);
        std::stringstream all;
        all << in.rdbuf();
        std::vector<std::string> sheets;
        std::string s = all.str(), sheet;
        // The PDF's text keeps the font's ligatures; read them as their letters.
        for (auto [lig, letters] : {std::pair<std::string, std::string>{"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}})
            for (std::size_t at; (at = s.find(lig)) != std::string::npos;) s.replace(at, lig.size(), letters);
        std::istringstream split(s);
        // A blank sheet between others is kept so that sheet indexes still match the pages, but an
        // empty piece at the very end is dropped: "A\f\fB\f" gives "A", "" and "B", while "A\f\f"
        // gives only "A".
        while (std::getline(split, sheet, '\f'))
            if (!sheet.empty() || split.peek() != EOF) sheets.push_back(sheet);
        return sheets;
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

    TestApplication app;
    fs::path dir_;
};

TEST(ReportFonts, SizedToThePage) {
    struct Case { int vertRes, body, heading, title; };
    // The heights are not strictly proportional to the page: 3300 gets half the body height of
    // 6600 (44 against 88), yet 6068 is expected to give the same three heights as 6150.
    for (Case c : {Case{6600, 88, 105, 129}, Case{6150, 82, 98, 121}, Case{6314, 84, 100, 123},
                   Case{3300, 44, 52, 64}, Case{6068, 82, 98, 121}}) {
        ReportFontHeights h = ReportFontHeightsFor(c.vertRes);
        EXPECT_EQ(h.body, c.body) << c.vertRes;
        EXPECT_EQ(h.heading, c.heading) << c.vertRes;
        EXPECT_EQ(h.title, c.title) << c.vertRes;
    }
}

TEST_F(ReportTest, SuperBlockReportListsPagesAndReturnVectors) {
    SetPaper(2550, 3300, 300);
    // The name is a full path, but the title may show only its last part; the search for "apps"
    // over all sheets would catch the folder leaking through.
    program->SetName("C:\\apps\\hotline.ed");
    main->SetDescription("The caller's main menu");
    Page* sb = AddPage("Billing", SuperBlockPageType);
    PowerBlock* end = AddBlock(sb, VerificationEndType, "BackToMain");
    end->SetDescription("Returns after payment");
    PrintSuperBlockReport(program);
    auto sheets = Sheets();
    ASSERT_GE(sheets.size(), 1u);
    std::string all;
    for (auto& s : sheets) all += s;
    EXPECT_TRUE(Has(sheets[0], "Quilvista SuperBlock Report"));
    EXPECT_TRUE(Has(sheets[0], "\"hotline.ed\""));
    EXPECT_FALSE(Has(all, "apps"));
    EXPECT_TRUE(Has(all, "The caller's main menu"));
    EXPECT_TRUE(Has(all, "Billing"));
    EXPECT_TRUE(Has(all, "Return Vectors"));
    EXPECT_TRUE(Has(all, "BackToMain"));
    EXPECT_TRUE(Has(all, "Returns after payment"));
    EXPECT_TRUE(Has(all, "None"));  // the main page has no return vector
    EXPECT_TRUE(Has(sheets[0], "Page 1"));
    // The pages in the order the program's page lists show them: Main first.
    EXPECT_LT(all.find("Main"), all.find("Billing"));
}

// The SuperBlock report's type is as large on paper at every printer resolution: the heights
// made for a 600-dpi sheet (82 pixels) follow the page at others instead of filling a
// 150-dpi sheet with half-inch lines.
TEST_F(ReportTest, SuperBlockReportTypeFollowsThePrinterResolution) {
    struct Case { int w, h, dpi, body; };
    // The expected bodies scale 82 pixels at 600 dpi down: 82 * 300 / 600 = 41, and 82 * 150 / 600
    // = 20.5, taken as 21.
    for (Case c : {Case{1275, 1650, 150, 21}, Case{2550, 3300, 300, 41}, Case{5100, 6150, 600, 82}}) {
        SetPaper(c.w, c.h, c.dpi);
        PrintSuperBlockReport(program);
        // The line height is still in the shared report state after the job ends. The tolerance
        // grows with the type: 3 pixels for 21, 6 for 41 and 11 for 82.
        EXPECT_NEAR(CurrentReportState().lineHeight, c.body, c.body / 8 + 1) << c.dpi;
    }
}

TEST_F(ReportTest, ScriptPrintsItemsAndStartsFaxItemsOnANewSheet) {
    // The second item has an empty description, which must print as the "<no description>" text
    // rather than as an empty pair of quotes.
    app.voice = {{7, "Welcome", "Greets the caller", ""}, {8, "Goodbye", "", ""}};
    PrintVoiceFaxScript(program);
    auto sheets = Sheets();
    // The fax section takes a sheet of its own even when it has no items, hence two sheets here
    // and again in the second print, where the voice list is the empty one.
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_TRUE(Has(sheets[0], "Quillmaker Voice Items (Hotline/1042)"));
    EXPECT_TRUE(Has(sheets[0], "Welcome/7"));
    EXPECT_TRUE(Has(sheets[0], "Voice Item Description:"));
    EXPECT_TRUE(Has(sheets[0], "\"Greets the caller\""));
    EXPECT_TRUE(Has(sheets[0], "<no description>"));
    EXPECT_TRUE(Has(sheets[0], "Page 1"));
    EXPECT_TRUE(Has(sheets[1], "Quillmaker Fax Items (Hotline/1042)"));
    EXPECT_TRUE(Has(sheets[1], "No fax items"));
    EXPECT_TRUE(Has(sheets[1], "Page 2"));

    // The next report counts its pages from 1 again.
    app.voice.clear();
    app.fax = {{3, "Price list", "Prices", "Sent"}};
    PrintVoiceFaxScript(program);
    sheets = Sheets();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_TRUE(Has(sheets[0], "No voice items"));
    EXPECT_TRUE(Has(sheets[0], "Page 1"));
    EXPECT_TRUE(Has(sheets[1], "Price list/3"));
    EXPECT_TRUE(Has(sheets[1], "Fax Confirmation Description:"));
    EXPECT_TRUE(Has(sheets[1], "\"Sent\""));
}

TEST_F(ReportTest, BlockReportPrintsEveryBlockWithTheEnginesLines) {
    PowerBlock* hello = AddBlock(main, 393, "Hello");
    hello->SetDescription("Says hello");
    AddBlock(main, 402, "MainMenu");
    PrintBlockReport(program);
    auto sheets = Sheets();
    ASSERT_GE(sheets.size(), 1u);
    std::string all;
    for (auto& s : sheets) all += s;
    EXPECT_TRUE(Has(sheets[0], "Quillmaker Block Report \"Hotline (1042)\""));
    for (const char* text : {"Hello", "MainMenu", "Block Type", "Announcement", "Menu", "Completed?", "Comments",
                             "Says hello", "None", "Block Fields"})
        EXPECT_TRUE(Has(all, text)) << text;
    // Asks the engine for the same block's lines directly, so the expected text is not fixed in
    // the test. Only the part up to and including the first colon is then looked for in the
    // report.
    const char* const* lines = qpfGetPBPrintLines("Hello");
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(lines[0], nullptr);
    std::string first = lines[0];
    EXPECT_TRUE(Has(all, first.substr(0, first.find(':') + 1))) << first;
    // Blocks in the order they were placed.
    EXPECT_LT(all.find("Hello"), all.find("MainMenu"));
}

TEST_F(ReportTest, NothingPrintsWithoutAPrinter) {
    // A paper height of zero stands for having no printer. The folder is new for each test, so one
    // emptiness check at the end covers all three reports.
    SetPaper(1275, 0, 150);
    PrintState(nullptr).get_printer_dc(2);
    PrintSuperBlockReport(program);
    PrintVoiceFaxScript(program);
    PrintBlockReport(program);
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Long text on small paper: split over sheets at blanks, every word printed, and the
// report ends; words wider than the line are broken.
TEST_F(ReportTest, LongTextBreaksSheetsAndEnds) {
    SetPaper(600, 700, 50);
    std::string text;
    // Numbered words make each one distinct, so finding the first, the last and the closing `end"`
    // shows that the text ran through to its end across the sheet breaks.
    for (int i = 0; i < 1500; ++i) text += "word" + std::to_string(i) + " ";
    text += "Supercalifragilisticexpialidocious-and-then-some-more-letters-without-a-break end";
    app.voice = {{1, "Long", text, ""}};
    PrintVoiceFaxScript(program);
    auto sheets = Sheets();
    ASSERT_GT(sheets.size(), 3u);
    std::string all;
    for (auto& s : sheets) all += s;
    EXPECT_TRUE(Has(all, "word0"));
    EXPECT_TRUE(Has(all, "word1499"));
    EXPECT_TRUE(Has(all, "end\""));
    for (std::size_t i = 0; i < sheets.size(); ++i)
        EXPECT_TRUE(Has(sheets[i], "Page " + std::to_string(i + 1))) << i;
}

// Drives the text layout functions directly on an open print job, without running a whole report.
// SetUp therefore has to prepare the DC, font and shared report state that those functions read.
class ReportTextTest : public ReportTest {
protected:
    // A sheet of 40 body lines without a file: the layout functions alone.
    void SetUp() override {
        ReportTest::SetUp();
        sheets_ = 0;
        // The sink captures this fixture, so TearDown must take it out again before the object
        // goes away.
        PrintState::set_sheet_sink([this](int, const unsigned char*, int, int, int) { ++sheets_; });
        dc_ = ps_.make_printer_dc(0);
        ASSERT_NE(ps_.begin_job("t"), 0);
        ASSERT_NE(ps_.new_page(), 0);
        font_ = CreateFont(30, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
        SelectObject(dc_, font_);
        TEXTMETRIC tm{};
        GetTextMetrics(dc_, &tm);
        ReportState& s = CurrentReportState();
        // The report state is shared between reports, so it is reset before the metrics of the
        // newly selected font and the page size are filled in.
        s = ReportState{};
        s.lineHeight = tm.tmHeight + tm.tmExternalLeading;
        s.pageWidth = GetDeviceCaps(dc_, HORZRES);
        s.pageHeight = GetDeviceCaps(dc_, VERTRES);
        s.leftMargin = s.top = 4 * s.lineHeight;
        s.engine.pageNumber = 1;
    }
    void TearDown() override {
        ps_.end_job();
        PrintState::set_sheet_sink(nullptr);
        DeleteObject(font_);
        ReportTest::TearDown();
    }
    // Moves `y` to where the text ended. The result is counted from page number 1, so it adds up
    // over all calls in a test: a first text that breaks one sheet returns 1.
    int Print(const std::string& text, int& y) {
        ReportTextRecord r{dc_, &ps_, text.c_str(), CurrentReportState().leftMargin, &y, font_, true};
        PrintReportText(r);
        return CurrentReportState().engine.pageNumber - 1;  // sheets ended so far
    }
    PrintState ps_{nullptr};
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    int sheets_ = 0;
};

TEST_F(ReportTextTest, ShortTextNearTheBottomMovesWholeAndLineFeedsSplit) {
    ReportState& s = CurrentReportState();
    const int lh = s.lineHeight;
    // The bottom margin is four lines, like the top one, so `bottom - 5 * lh` leaves room for five
    // lines.
    const int bottom = s.pageHeight - 4 * lh;
    std::string para;
    for (int i = 0; i < 60; ++i) para += "blank separated words ";
    // Fewer than ten lines left, no line feed: the whole text goes to the next sheet.
    int y = bottom - 5 * lh;
    EXPECT_EQ(Print(para, y), 1);
    EXPECT_GT(y, s.top);
    // With line feeds it is split where it stands.
    y = bottom - 3 * lh;
    std::string lines;
    for (int i = 0; i < 8; ++i) lines += "line " + std::to_string(i) + "\r\n";
    // The earlier print has already advanced the page number, so the split is measured against its
    // present value. Three of the eight lines fit above the margin and the rest go over, which
    // leaves `y` less than eight lines below the top.
    int before = CurrentReportState().engine.pageNumber;
    Print(lines, y);
    EXPECT_EQ(CurrentReportState().engine.pageNumber, before + 1);
    EXPECT_LT(y, s.top + 8 * lh);
    // An empty text moves down one line.
    int y0 = y;
    Print("", y);
    EXPECT_EQ(y, y0 + lh);
}

TEST_F(ReportTextTest, TextFromTheTopOfAFreshSheetIsNeverDeferred) {
    ReportState& s = CurrentReportState();
    std::string huge;
    for (int i = 0; i < 8000; ++i) huge += "x ";
    int y = s.top;
    int ended = Print(huge, y);
    EXPECT_GT(ended, 0) << y << " " << s.lineHeight << " " << s.pageHeight << " " << s.pageWidth;
    // If a text starting at the top could be deferred as well, it would move from sheet to sheet
    // without ever being printed; the upper bound catches such runaway paging.
    EXPECT_LT(ended, 60);  // a bounded number of sheets, each one filled
}

TEST_F(ReportTextTest, OverLongWordsGetBlanks) {
    ReportState& s = CurrentReportState();
    std::string word(400, 'm');
    std::string broken = BreakLongWords(dc_, word, s.leftMargin, s.top);
    EXPECT_NE(broken.find(' '), std::string::npos);
    std::string without;
    for (char c : broken)
        if (c != ' ') without += c;
    // Taking the blanks out must give back the original word, so breaking may only insert blanks
    // and never drop or change a letter.
    EXPECT_EQ(without, word);
    EXPECT_EQ(BreakLongWords(dc_, "short words", s.leftMargin, s.top), "short words");
}

TEST_F(ReportTest, ComboListsLeaveOutAnIdReadingAsTheEndMark) {
    // The middle id equals the end mark and would cut the list short for a reader that stops
    // there. Leaving it out puts "Staff" at index 0, "Guests" at 1 and the real end mark at 2.
    app.lists[2312] = {{5, "Staff"}, {0x7FFF, "Odd"}, {9, "Guests"}};
    app.lists[2313] = {};
    BuildComboLists();
    qpfReportState& s = CurrentReportState().engine;
    ASSERT_NE(s.resPermLists, nullptr);
    EXPECT_EQ(s.resPermLists[0].id, 5);
    EXPECT_STREQ(s.resPermLists[1].text, "Guests");
    EXPECT_EQ(s.resPermLists[2].id, qpfComboEnd);
    // A list without entries is a null pointer, not an array holding just the end mark, so readers
    // must test for null first.
    EXPECT_EQ(s.languages, nullptr);
    // The built arrays stay in the shared state until this call, which also sets the pointer back
    // to null.
    FreeComboLists();
    EXPECT_EQ(s.resPermLists, nullptr);
}

}  // namespace
