// Page printing in the real designer: a program opened by path into a page window, printed
// with the Print Flow command into a PDF file read back with pdfinfo and pdftotext, or into
// a sheet sink whose pixels are looked at.
#include <gtest/gtest.h>

#include "page_fixture.h"

#include "canvas/displayobjects.h"
#include "canvas/pageprint.h"
#include "canvas/printservices.h"
#include "canvas/textnotes.h"
#include "vzcommon/uirsrc.h"
#include "vzui/commandids.h"
#include "vzui/commandtable.h"
#include "vzui/statusline.h"
#include "vzui/uisettings.h"

#include <print_state.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A sheet as the sink got it.
struct Sheet {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // blue, green, red, unused
    COLORREF At(int x, int y) const
    {
        const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return RGB(p[2], p[1], p[0]);
    }
};

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Where a block goes so that it lies well inside one tile: the tile's middle, in units.
struct TilePlace {
    int row, column;
};

// Rows are letters from A to Z and start again at A; columns are plain numbers.
TEST(PagePrintRules, HeaderNamesProgramPageAndTile)
{
    struct Case {
        int column, row;
        const char* text;
    } cases[] = {
        {1, 1, "flow.ed (Main)     Page A-1"},  {3, 2, "flow.ed (Main)     Page B-3"},
        {1, 26, "flow.ed (Main)     Page Z-1"}, {1, 27, "flow.ed (Main)     Page A-1"},
        {140, 28, "flow.ed (Main)     Page B-140"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlowHeaderText("flow.ed", "Main", c.column, c.row), c.text);
}

// A note of -13 pixels on a 96-dpi screen prints at -81 on a 600-dpi printer.
TEST(PagePrintRules, NoteFontsScaleToThePrinter)
{
    VZTextUI note;
    note.hasFont = true;
    note.font = TextNoteFont{"Arial", -13, 400, 0};
    EXPECT_EQ(TextNoteFontHandle(note, 600, 96).Height(), -81);
    EXPECT_EQ(TextNoteFontHandle(note, 1, 1).Height(), -13);
}

class PagePrintTest : public PageWindowTest {
protected:
    // Paper of 6 x 5 inches at 100 dpi: tiles of 500 printer pixels across.
    static constexpr int PaperWidth = 600, PaperHeight = 500, Dpi = 100;

    void SetUp() override
    {
        PageWindowTest::SetUp();
        SetPaper(PaperWidth, PaperHeight, Dpi);
        Start();
        win::test::ClearMessageBoxes();
    }
    void TearDown() override
    {
        PrintState::set_sheet_sink(nullptr);
        PageWindowTest::TearDown();
        PrintCleanup();
    }
    void SetPaper(int width, int height, int dpi)
    {
        PrintState::Settings s;
        s.width = width, s.height = height, s.dpi = dpi;
        s.folder = dir.root();
        s.file = dir.root() + "/flow.pdf";
        s.ask = false;  // the file as it stands, without the question a user answers
        PrintState::set_settings(s);
    }
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        win::test::ProcessEvents();
    }
    void CollectSheets()
    {
        PrintState::set_sheet_sink([this](int, const unsigned char* px, int w, int h, int bpl) {
            Sheet s;
            s.width = w, s.height = h;
            s.pixels.resize(static_cast<std::size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y)
                std::copy(px + static_cast<std::size_t>(y) * bpl, px + static_cast<std::size_t>(y) * bpl + w * 4,
                          s.pixels.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
            sheets.push_back(std::move(s));
        });
    }

    // The size of a sheet's tile in units: what the page grid shows.
    void PageInUnits(std::int32_t& pageW, std::int32_t& pageH)
    {
        GetPrintPageSize(FindFont("powerblock_label"), pageW, pageH, 1);
        EXPECT_GT(pageW, 0);
        EXPECT_GT(pageH, 0);
    }
    // A program whose main page holds the start block at the first point (in units) and one
    // block at each further one, no lines between them.
    std::string MakeFileWithBlocksAt(const std::vector<POINT>& points, const std::string& name)
    {
        std::string path = dir.root() + "/" + name;
        auto* program = new Program(path.c_str(), 0);
        auto* main = new Page(program, "Main", MainPageType, 0);
        program->AddPage(main);
        main->AddSubPageBlocks(MainPageType);
        for (std::size_t i = 0; i < points.size(); ++i) {
            PowerBlock* start = nullptr;
            for (PowerBlock* b : main->blocks)
                if (b->type == StartBlockType)
                    start = b;
            if (i == 0 && start)
                start->MoveTo(points[i].x, points[i].y);
            else
                Block(main, 393, ("Block" + std::to_string(i)).c_str(), points[i].x, points[i].y);
        }
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
        return path;
    }
    // The same with each block in the middle of a tile (row and column from 1).
    std::string MakeTiledFile(const std::vector<TilePlace>& places, const std::string& name = "tiles.ed")
    {
        std::int32_t pageW = 0, pageH = 0;
        PageInUnits(pageW, pageH);
        std::vector<POINT> points;
        for (const TilePlace& t : places)
            points.push_back(POINT{(2 * t.column - 1) * pageW / 2 - 26, (2 * t.row - 1) * pageH / 2 - 26});
        return MakeFileWithBlocksAt(points, name);
    }

    int PdfPages(const std::string& pdf)
    {
        const std::string info = RunCommand("pdfinfo '" + pdf + "'");
        const auto at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    std::string PdfPageText(const std::string& pdf, int page)
    {
        const std::string n = std::to_string(page);
        return RunCommand("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' -");
    }
    std::vector<std::string> PdfFiles()
    {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir.root()))
            if (e.path().extension() == ".pdf" || e.path().extension() == ".part")
                found.push_back(e.path().filename().string());
        return found;
    }

    std::vector<Sheet> sheets;
};

// The tiles that hold something print row by row, each under its header; a tile with
// nothing prints no sheet, so a page whose first tile is empty starts at "Page A-2".
TEST_F(PagePrintTest, TilesPrintRowByRowUnderTheirHeaders)
{
    // Start block in A-2, then A-4, C-1 and C-3; every other tile is empty.
    EditChild* pane = Open(MakeTiledFile({{1, 2}, {1, 4}, {3, 3}, {3, 1}}));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(IsCommandAvailable(CM_PRINTFLOW));
    EXPECT_FALSE(GetMenuState(GetMenu(Frame()->GetHandle()), CM_PRINTFLOW, MF_BYCOMMAND) & MF_GRAYED);
    Command(CM_PRINTFLOW);
    const std::string pdf = PrintState::last_output();
    ASSERT_EQ(pdf, dir.root() + "/flow.pdf");
    EXPECT_TRUE(win::test::MessageBoxes().empty());
    EXPECT_EQ(std::string(Frame()->GetStatusLine()->GetText()), "Flow printed into " + pdf);

    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Page A-2", "Begin"}, {"Page A-4", "Block1"}, {"Page C-1", "Block3"}, {"Page C-3", "Block2"}};
    ASSERT_EQ(PdfPages(pdf), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string text = PdfPageText(pdf, static_cast<int>(i) + 1);
        EXPECT_NE(text.find(expected[i].first), std::string::npos) << i << "\n" << text;
        EXPECT_NE(text.find(expected[i].second), std::string::npos) << i << "\n" << text;
        // The header names the application (its program file without folder or extension).
        EXPECT_NE(text.find("tiles (Main)"), std::string::npos) << text;
        EXPECT_EQ(text.find(dir.root()), std::string::npos) << text;
        EXPECT_EQ(text.find("tiles.ed"), std::string::npos) << text;
    }
    ASSERT_EQ(std::system(("pdftoppm -r 100 -png '" + pdf + "' '" + PngPath("pageprint-tiles") + "'").c_str()), 0);
}

// On letter paper the small flow fits one sheet but for the end of a stub's label, which
// goes onto a second: blocks, output names, the note and the label come out as text.
TEST_F(PagePrintTest, FlowOnLetterPaperReadsAsText)
{
    SetPaper(1275, 1650, 150);
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    // The stub's label moved (with its block) to stand across the first tile's right edge,
    // whatever the widths of the fonts the system has.
    std::int32_t pageW = 0, pageH = 0, tileRight = 0, unused = 0;
    PageInUnits(pageW, pageH);
    pane->UnitsToLogical(pageW, 0, tileRight, unused);
    ASSERT_EQ(pane->Layer(3).size(), 1u);
    const RECT label = pane->Layer(3).front()->rect;
    PowerBlock* goodbye = pane->GetPage()->FindPowerBlock("Goodbye");
    ASSERT_NE(goodbye, nullptr);
    pane->SelectObject(goodbye, true, 1);
    DisplayObject* shown = pane->FindDisplayObject(goodbye, BlockDisplayClass);
    const RECT anchor = shown->AnchorRect();
    DragInfo info{&pane->GetSelection(), shown, pane, anchor.left, anchor.top};
    pane->MoveSelection(info, anchor.left + tileRight - (label.left + label.right) / 2, anchor.top);
    Command(CM_PRINTFLOW);
    const std::string pdf = PrintState::last_output();
    ASSERT_EQ(std::system(("pdftoppm -r 100 -png '" + pdf + "' '" + PngPath("pageprint-flow") + "'").c_str()), 0);
    ASSERT_EQ(PdfPages(pdf), 2);
    const std::string first = PdfPageText(pdf, 1), second = PdfPageText(pdf, 2);
    for (const char* t : {"(Main)", "Page A-1", "Begin", "Welcome", "Menu", "Goodbye", "Announcement",
                          "Key Pressed", "Callers hear the welcome", "and the menu."})
        EXPECT_NE(first.find(t), std::string::npos) << t << "\n" << first;
    // The stub's label "Welcome" straddles the tiles' border: its end is on the second sheet
    // (the text is there whole, clipped).
    for (const char* t : {"(Main)", "Page A-2", "Welcome"})
        EXPECT_NE(second.find(t), std::string::npos) << t << "\n" << second;
    EXPECT_EQ(second.find("Menu"), std::string::npos) << second;
}

// Rows of tiles run A to Z and then A again: the 27th row's first tile is "Page A-1" once
// more, the 28th row's second "Page B-2"; the empty rows between print nothing.
TEST_F(PagePrintTest, The27thRowIsLetteredAAgain)
{
    ASSERT_NE(Open(MakeTiledFile({{1, 1}, {27, 1}, {28, 2}})), nullptr);
    Command(CM_PRINTFLOW);
    const std::string pdf = PrintState::last_output();
    ASSERT_EQ(PdfPages(pdf), 3);
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Page A-1", "Begin"}, {"Page A-1", "Block1"}, {"Page B-2", "Block2"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string text = PdfPageText(pdf, static_cast<int>(i) + 1);
        EXPECT_NE(text.find(expected[i].first), std::string::npos) << i << "\n" << text;
        EXPECT_NE(text.find(expected[i].second), std::string::npos) << i << "\n" << text;
    }
}

// A block standing on the border between the first two tiles prints, clipped, on both
// sheets: the left part of its picture at the right edge of "Page A-1", the rest at the
// left edge of "Page A-2".
TEST_F(PagePrintTest, ABlockOnATileBorderPrintsOnBothSheets)
{
    std::int32_t pageW = 0, pageH = 0;
    PageInUnits(pageW, pageH);
    app->SetOption(settings::OptPrintFrame, false); // only the block's ink reaches the edges
    ASSERT_NE(Open(MakeFileWithBlocksAt({POINT{pageW - 26, pageH / 2 - 26}}, "border.ed")), nullptr);
    Command(CM_PRINTFLOW);
    const std::string pdf = PrintState::last_output();
    ASSERT_EQ(PdfPages(pdf), 2);
    EXPECT_NE(PdfPageText(pdf, 1).find("Page A-1"), std::string::npos);
    EXPECT_NE(PdfPageText(pdf, 2).find("Page A-2"), std::string::npos);
    ASSERT_EQ(std::system(("pdftoppm -r 100 -png '" + pdf + "' '" + PngPath("pageprint-border") + "'").c_str()), 0);

    // The sheets' pixels: ink within the last pixels of the first sheet's printable area and
    // within the first pixels of the second's, nothing beyond the area on either.
    CollectSheets();
    Command(CM_PRINTFLOW);
    ASSERT_EQ(sheets.size(), 2u);
    const int right = Dpi / 2 + (PaperWidth - Dpi), left = Dpi / 2;
    auto inkInColumns = [](const Sheet& s, int from, int to) {
        int ink = 0;
        for (int x = from; x < to; ++x)
            for (int y = Dpi / 2; y < PaperHeight - Dpi / 2; ++y)
                ink += s.At(x, y) != RGB(255, 255, 255);
        return ink;
    };
    EXPECT_GT(inkInColumns(sheets[0], right - 12, right), 0);
    EXPECT_EQ(inkInColumns(sheets[0], right + 1, PaperWidth), 0);
    EXPECT_GT(inkInColumns(sheets[1], left, left + 12), 0);
    EXPECT_EQ(inkInColumns(sheets[1], 0, left - 1), 0);
}

// What a print leaves on the screen: the same zoom, page grid and display objects, and a
// program as changed as it was before.
TEST_F(PagePrintTest, ScreenAndProgramStayAsTheyWere)
{
    EditChild* pane = Open(MakeFlowFile());
    ASSERT_NE(pane, nullptr);
    CollectSheets();
    // The page grid was measured on the chosen paper when the page opened.
    ASSERT_TRUE(app->IsOptionSet(settings::OptPrintGrid));
    std::int32_t w = 0, h = 0;
    GetPrintPageSize(pane, w, h, 1);
    std::int32_t x = 0, y = 0;
    pane->UnitsToLogical(w, h, x, y);
    EXPECT_EQ(pane->PageGridSpacingX(), x);
    EXPECT_EQ(pane->PageGridSpacingY(), y);
    pane->SetZoom(75, 7);
    pane->Rebuild();
    win::test::ProcessEvents();
    Program* program = pane->GetProgram();
    std::size_t perJob = 0;
    for (bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        if (modified)
            program->SetModified();
        else
            program->ClearModified();
        const int zoom = pane->GetZoom(), gridX = pane->PageGridSpacingX(), gridY = pane->PageGridSpacingY();
        std::size_t objects = 0;
        for (int layer = 0; layer < ObjectChild::LayerCount; ++layer)
            objects += pane->Layer(layer).size();
        const std::size_t before = sheets.size();
        Command(CM_PRINTFLOW);
        // The flow needs more than one sheet of this paper, each job the same.
        EXPECT_GT(sheets.size(), before + 1);
        if (perJob) {
            EXPECT_EQ(sheets.size() - before, perJob);
        }
        perJob = sheets.size() - before;
        EXPECT_EQ(program->IsModified(), modified);
        EXPECT_EQ(pane->GetZoom(), zoom);
        EXPECT_EQ(pane->PageGridSpacingX(), gridX);
        EXPECT_EQ(pane->PageGridSpacingY(), gridY);
        std::size_t after = 0;
        for (int layer = 0; layer < ObjectChild::LayerCount; ++layer)
            after += pane->Layer(layer).size();
        EXPECT_EQ(after, objects);
    }
    EXPECT_GT(pane->PageGridSpacingX(), 0);
    EXPECT_EQ(pane->GetZoom(), 75);
    // The text note keeps its own font.
    VZTextUI* note = pane->GetPage()->textNotes.front();
    EXPECT_EQ(note->font.size, -13);
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), PngPath("pageprint-screen-after.png")));
}

// Every line of the page as the model keeps it: start block, output, flags and segments.
std::vector<std::string> LineGeometry(Page* page)
{
    std::vector<std::string> lines;
    for (PowerBlock* block : page->blocks)
        for (Goto* g : block->gotos) {
            std::ostringstream line;
            line << block->name << "." << g->outputName << " flags " << g->flags << ":";
            for (Segment* s : g->segments)
                line << " (" << s->fromX << "," << s->fromY << ")-(" << s->toX << "," << s->toY << ")";
            lines.push_back(line.str());
        }
    return lines;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Printing and Print Setup leave the program's lines as they are: after blocks were moved (the
// lines that moved with them routed again, the others kept), what the next save writes and
// the line geometry are the same after a print and after a Print Setup as before them.
TEST_F(PagePrintTest, PrintAndPrintSetupLeaveTheLinesAsTheyAre)
{
    const std::string path = dir.root() + "/lines.ed";
    {
        auto* program = new Program(path.c_str(), 0);
        auto* main = new Page(program, "Main", MainPageType, 0);
        program->AddPage(main);
        main->AddSubPageBlocks(MainPageType);
        std::vector<PowerBlock*> grid;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 5; ++column)
                grid.push_back(Block(main, 402, ("M" + std::to_string(row) + std::to_string(column)).c_str(),
                                     60 + column * 340, 60 + row * 260));
        // Each menu's first three keys lead forward, down and back across the page; every
        // fourth menu's third key is a labelled stub, whose label the other lines avoid.
        for (std::size_t i = 0; i < grid.size(); ++i)
            for (int k = 0; k < 3; ++k)
                if (Goto* line = Connect(grid[i], k, grid[(i + 1 + k * 6) % grid.size()]); line && k == 2 && i % 4 == 0)
                    line->SetFlags(GotoStub | GotoLabelledStub);
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
    }
    EditChild* pane = Open(path);
    ASSERT_NE(pane, nullptr);
    CollectSheets();
    Program* program = pane->GetProgram();
    Page* page = pane->GetPage();
    // Two blocks dragged with the mouse: their lines are routed again, every other line stays.
    const HWND hwnd = pane->GetHandle();
    for (const char* name : {"M11", "M01"}) {
        PowerBlock* moved = page->FindPowerBlock(name);
        ASSERT_NE(moved, nullptr);
        auto* shown = static_cast<PowerBlockObject*>(pane->FindDisplayObject(moved, BlockDisplayClass));
        ASSERT_NE(shown, nullptr);
        std::int32_t x, y;
        const RECT& icon = shown->iconBox;
        pane->LogicalToDevice(icon.left + (icon.right - icon.left) / 2, icon.top + (icon.bottom - icon.top) / 2, x, y);
        const std::int32_t oldX = moved->x;
        win::test::Mouse(hwnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        win::test::Mouse(hwnd, WM_MOUSEMOVE, x + 10, y + 10, MK_LBUTTON);
        win::test::Mouse(hwnd, WM_MOUSEMOVE, x + 45, y + 30, MK_LBUTTON);
        win::test::Mouse(hwnd, WM_LBUTTONUP, x + 45, y + 30);
        win::test::ProcessEvents();
        ASSERT_NE(moved->x, oldX) << name;
    }
    const std::string saved = dir.root() + "/saved.ed";
    ASSERT_EQ(SaveProgramFile(saved.c_str(), program), 1);
    const std::string bytes = FileBytes(saved);
    const std::vector<std::string> geometry = LineGeometry(page);
    ASSERT_GT(geometry.size(), 40u);

    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        const std::vector<std::string> now = LineGeometry(page);
        ASSERT_EQ(now.size(), geometry.size());
        int changed = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] != geometry[i] && ++changed <= 3)
                ADD_FAILURE() << "was " << geometry[i] << "\nnow " << now[i];
        EXPECT_EQ(changed, 0) << "of " << now.size() << " lines";
        ASSERT_EQ(SaveProgramFile(saved.c_str(), program), 1);
        EXPECT_TRUE(FileBytes(saved) == bytes) << "the saved program changed";
    };
    const std::size_t before = sheets.size();
    Command(CM_PRINTFLOW);
    EXPECT_GT(sheets.size(), before);
    check("a print");
    win::test::ScriptNextDialog([](HWND d) { win::test::ClickDlgButton(d, IDOK); });
    Command(CM_PRINTSETUP);
    check("a Print Setup");
    Command(CM_PRINTFLOW);
    check("a second print");
}

// Print Frame draws a frame around the printable area of every sheet; without it the
// sheet's margin stays white. An empty page and paper of one inch print no sheet.
TEST_F(PagePrintTest, FrameOptionEmptyPageAndTinyPaper)
{
    EditChild* pane = Open(MakeTiledFile({{1, 1}}));
    ASSERT_NE(pane, nullptr);
    CollectSheets();
    // The left edge of the printable area, half way down.
    const int edgeX = Dpi / 2, edgeY = PaperHeight / 2;
    app->SetOption(settings::OptPrintFrame, true);
    Command(CM_PRINTFLOW);
    app->SetOption(settings::OptPrintFrame, false);
    Command(CM_PRINTFLOW);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].At(edgeX, edgeY), RGB(0, 0, 0));
    EXPECT_EQ(sheets[1].At(edgeX, edgeY), RGB(255, 255, 255));

    // A SuperBlock page without blocks: the job runs, no sheet.
    Program* program = pane->GetProgram();
    auto* empty = new Page(program, "Empty", SuperBlockPageType, 0);
    program->AddPage(empty);
    PrintPage(empty);
    EXPECT_EQ(sheets.size(), 2u);

    // One inch of paper leaves no tile.
    SetPaper(100, 100, 100);
    Command(CM_PRINTFLOW);
    EXPECT_EQ(sheets.size(), 2u);
    EXPECT_TRUE(win::test::MessageBoxes().empty());
}

// A job that fails after its first sheet (the PDF cannot be written) or that the user
// cancels with ESC leaves no PDF and no half-written file, and says so.
TEST_F(PagePrintTest, FailedOrCancelledJobLeavesNoFile)
{
    EditChild* pane = Open(MakeTiledFile({{1, 1}, {1, 2}, {2, 1}}));
    ASSERT_NE(pane, nullptr);
    const bool modified = pane->GetProgram()->IsModified();

    // The file written beside the PDF cannot be made: a folder is in its place.
    fs::create_directories(dir.root() + "/flow.pdf.part/blocker");
    Command(CM_PRINTFLOW);
    fs::remove_all(dir.root() + "/flow.pdf.part");
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_NE(win::test::MessageBoxes()[0].text.find("Printing the flow failed"), std::string::npos);
    EXPECT_TRUE(PdfFiles().empty());
    EXPECT_EQ(PrintState::last_output(), "");

    // ESC pressed while the first sheet prints: the job is dropped.
    win::test::ClearMessageBoxes();
    ::PostMessage(Frame()->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    PrintPage(pane->GetPage());
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_NE(win::test::MessageBoxes()[0].text.find("cancelled"), std::string::npos);
    EXPECT_TRUE(PdfFiles().empty());

    // The next job prints all three sheets.
    win::test::ClearMessageBoxes();
    Command(CM_PRINTFLOW);
    EXPECT_TRUE(win::test::MessageBoxes().empty());
    EXPECT_EQ(PdfPages(dir.root() + "/flow.pdf"), 3);
    EXPECT_EQ(pane->GetProgram()->IsModified(), modified);
}

} // namespace
