// The block report and the voice and fax item script as the designer prints them: the real
// frame and controller without a server, an application made with File > New, its items and
// blocks, and the two commands printing into a PDF file that is read back (and turned into
// pictures under the build folder to look at).
#include "applications/vzusrapp.h"
#include "applications/vzwinapp.h"
#include "canvas/canvaspanes.h"
#include "canvas/editchild.h"
#include "canvas/printservices.h"
#include "model/uiprog.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softrecpbv.h"
#include "vzui/commandids.h"
#include "vzui/commandtable.h"
#include "vzui/editmdi.h"
#include "vzui/frame_fixture.h"
#include "vzui/vzcommand.h"

#include <gtest/gtest.h>
#include <print_state.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class PrintReports : public FrameTest {
protected:
    void SetUp() override
    {
        const fs::path programs = fs::path(dir.root()) / "data" / "quillmaker" / "programs";
        fs::create_directories(programs / "default");
        fs::copy_file(QUILL_DEFAULT_PROGRAM, programs / "default" / "default.ed");
        std::ofstream(fs::path(dir.root()) / "config" / "quillmaker" / "registry.conf")
            << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\nProgDir=" << programs.string() << "/\n";
        PrintState::Settings s;  // letter at 150 dpi into a PDF file of the test's folder
        s.folder = dir.root();
        s.ask = false;  // the file as it stands, without the question a user answers
        PrintState::set_settings(s);
        InstallCanvasPanes();
        InstallWinApp();
        win::test::ClearMessageBoxes();
        win::test::ClearMessageBeeps();
    }
    void TearDown() override
    {
        if (VZWinApp* c = Controller())
            for (int i = 0; i < c->GetUserAppCount(); ++i)
                if (Program* p = c->GetUserAppAt(i)->GetProgram()) p->ClearModified();
        FrameTest::TearDown();
        VZController::SetFactory(nullptr);
        PrintCleanup();
    }
    VZWinApp* Controller() const { return dynamic_cast<VZWinApp*>(VZController::Get()); }
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        win::test::ProcessEvents();
    }
    bool Enabled(UINT id)
    {
        VZWinApp::RefreshCommands();
        return VZCmdInterface::IsEnabled(id);
    }
    void AddItem(VZUserApp* app, bool fax, const char* name, SHORT id, const char* description, const char* confirm = "")
    {
        std::unique_ptr<VZSoftRec> item(fax ? app->NewFaxItemRecord() : app->NewVoiceItemRecord());
        VZFieldValue(fax ? 25320 : 25300, item.get()).SetText(name);
        VZFieldValue(fax ? 25321 : 25301, item.get()).SetInt16(id);
        VZFieldValue(fax ? 25322 : 25302, item.get()).SetText(description);
        if (fax)
            VZFieldValue(25323, item.get()).SetText(confirm);
        VZFieldValue field(fax ? VZUserApp::kFaxItems : VZUserApp::kVoiceItems, app);
        VZRecArray changes(field.AsRecArray());
        changes.Add(item.get());
        field.SetRecArray(changes);
        ASSERT_TRUE(app->Commit()) << name;
    }
    // A block of the type on the active page, one of its fields set as its dialog would.
    PowerBlock* AddBlock(int type, int x, WORD field, LONG value)
    {
        auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
        EXPECT_NE(pane, nullptr);
        Page* page = Frame()->GetCurrentProgram()->FindMainPage();
        const std::size_t before = page->blocks.size();
        pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(type), x, 200);
        EXPECT_EQ(page->blocks.size(), before + 1);
        PowerBlock* block = page->blocks.front();
        VZSoftRecPBV rec(RecordTypeForBlockType(type), block, block->handle, type);
        VZFieldValue(field, &rec).SetInt32(value);
        rec.StoreField(field);
        return block;
    }
    // The text of the last job's PDF; its sheets also as pictures under the build folder.
    std::string Printed(const std::string& picture)
    {
        const std::string pdf = PrintState::last_output();
        EXPECT_FALSE(pdf.empty());
        const std::string txt = dir.root() + "/out.txt";
        EXPECT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()), 0);
        const char* build = std::getenv("QUILL_BINARY_DIR");
        const fs::path shots = fs::path(build ? build : dir.root()) / "screenshots";
        fs::create_directories(shots);
        std::system(("pdftoppm -r 60 -png '" + pdf + "' '" + (shots / picture).string() + "'").c_str());
        std::ifstream in(txt);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
    // The last line of each sheet above its page number, without blanks around it.
    static std::vector<std::string> LastLines(const std::string& text)
    {
        std::vector<std::string> last;
        std::istringstream sheets(text);
        for (std::string sheet; std::getline(sheets, sheet, '\f');) {
            std::istringstream lines(sheet);
            std::string previous;
            for (std::string line; std::getline(lines, line);) {
                const auto b = line.find_first_not_of(' '), e = line.find_last_not_of(' ');
                line = b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
                if (line.rfind("Page ", 0) == 0) break;
                if (!line.empty()) previous = line;
            }
            if (!previous.empty()) last.push_back(previous);
        }
        return last;
    }
};

TEST_F(PrintReports, BlockDetailsAndTheItemScriptPrintTheOpenApplication)
{
    Start("[Main]\nAuto Name=TRUE\n");
    EXPECT_FALSE(Enabled(CM_PRINTBLOCKDETAILS));
    EXPECT_FALSE(Enabled(CM_PRINTITEMS));

    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 102, "Hotline");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    Command(CM_FILENEW);
    VZUserApp* app = Controller()->GetActiveUserApp();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(Enabled(CM_PRINTBLOCKDETAILS));
    EXPECT_TRUE(Enabled(CM_PRINTITEMS));
    const std::string title = "Hotline/" + std::to_string(app->GetAppID());

    AddItem(app, false, "Welcome", 1, "Greets the caller");
    AddItem(app, false, "Goodbye", 2, "");
    AddItem(app, true, "Price list", 1, "This year's prices", "Your prices are on their way");
    PowerBlock* hello = AddBlock(393, 300, 28011, 1);  // an announcement playing "Welcome"
    hello->SetDescription("Says hello");
    PowerBlock* menu = AddBlock(402, 500, 28001, 2);  // a menu prompting with "Goodbye"
    // Lists and languages of the server (offline: "RPL 1" is list 6, "French" language 5).
    PowerBlock* dial = AddBlock(405, 700, 28026, 6);
    PowerBlock* language = AddBlock(403, 900, 28121, 5);

    Command(CM_PRINTITEMS);
    const std::string script = Printed("report-items");
    for (const std::string& text : {"Quillmaker Voice Items (" + title + ")", std::string("Welcome/1"),
                                    std::string("\"Greets the caller\""), std::string("Goodbye/2"),
                                    std::string("<no description>"), "Quillmaker Fax Items (" + title + ")",
                                    std::string("Price list/1"), std::string("\"Your prices are on their way\"")})
        EXPECT_TRUE(Has(script, text)) << text << "\n" << script;

    Command(CM_PRINTBLOCKDETAILS);
    const std::string blocks = Printed("report-blocks");
    for (const std::string& text : {"Quillmaker Block Report \"Hotline (" + std::to_string(app->GetAppID()) + ")\"",
                                    hello->name, std::string("Announcement"), std::string("Says hello"),
                                    std::string("Prompt: Welcome"), menu->name, std::string("Menu prompt: Goodbye"),
                                    dial->name, std::string("RPL 1"), language->name, std::string("French")})
        EXPECT_TRUE(Has(blocks, text)) << text << "\n" << blocks;
    // A block's name never ends a sheet apart from its lines.
    for (const std::string& sheet : LastLines(blocks))
        for (PowerBlock* b : {hello, menu, dial, language})
            EXPECT_NE(sheet, b->name) << blocks;
    EXPECT_TRUE(win::test::MessageBeeps().empty());
    EXPECT_TRUE(win::test::MessageBoxes().empty());
}

// Print Flow from the File menu prints the active application's page as the screen shows it,
// and a saved application stays saved.
TEST_F(PrintReports, PrintFlowPrintsTheActivePage)
{
    Start("[Main]\nAuto Name=TRUE\n");
    EXPECT_FALSE(Enabled(CM_PRINTFLOW));
    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 102, "Hotline");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    Command(CM_FILENEW);
    EXPECT_TRUE(Enabled(CM_PRINTFLOW));
    auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
    ASSERT_NE(pane, nullptr);
    pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(EndBlockType), 400, 200);
    Command(CM_FILESAVE);  // an incomplete application is saved, not put into service
    Program* program = Frame()->GetCurrentProgram();
    ASSERT_FALSE(program->IsModified());

    win::test::ClearMessageBoxes();
    Command(CM_PRINTFLOW);
    EXPECT_TRUE(win::test::MessageBoxes().empty());
    EXPECT_FALSE(program->IsModified());
    const std::string text = Printed("print-flow");
    for (const char* t : {"Hotline (Main)", "Page A-1", "Begin", "End"})
        EXPECT_TRUE(Has(text, t)) << t << "\n" << text;
}

}  // namespace
