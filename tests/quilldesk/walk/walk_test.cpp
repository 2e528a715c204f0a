// An administrator's whole job in the designer: a new application, a small call flow built
// from the palette, the blocks' properties, lines, a note and a SuperBlock, zoom and scroll,
// save, close and open again, print, and close the designer.
#include <gtest/gtest.h>

#include "walk_fixture.h"

#include "../../platform/quillconv/media_files.h"

#include <sndfile.h>
#include "model/uifile.h"

#include <win/commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The page a property sheet shows.
HWND SheetPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// A combo box entry chosen by its text.
void Pick(HWND dialog, int id, const char* text)
{
    const int at = static_cast<int>(SendDlgItemMessage(dialog, id, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text)));
    EXPECT_GE(at, 0) << text;
    win::test::SelectDlgItem(dialog, id, at);
}

// The texts a dialog's controls show, by id.
std::map<int, std::string> Texts(HWND dialog)
{
    std::map<int, std::string> texts;
    for (const auto& c : win::test::DescribeDialog(dialog).controls)
        texts[c.id] = c.text;
    return texts;
}
std::map<int, UINT> Checks(HWND dialog)
{
    std::map<int, UINT> checks;
    for (const auto& c : win::test::DescribeDialog(dialog).controls)
        checks[c.id] = c.check;
    return checks;
}

class DesignerWalk : public WalkTest {
protected:
    // The application chooser of New and Open: the name typed, OK pressed.
    void Choose(const std::string& name, const std::string& shot)
    {
        win::test::ScriptNextDialog([this, name, shot](HWND d) {
            DialogShot(d, shot);
            win::test::TypeDlgItemText(d, 102, name.c_str());
            win::test::ClickDlgButton(d, IDOK);
        });
    }
    // A block's property sheet opened by a double click on its picture; the script fills it.
    void Properties(EditChild* pane, PowerBlock* b, std::function<void(HWND)> script)
    {
        win::test::ClearDialogsShown();
        win::test::ScriptNextDialog(std::move(script));
        const POINT at = IconOf(pane, b);
        PaneMouse(pane, WM_LBUTTONDOWN, at, MK_LBUTTON);
        PaneMouse(pane, WM_LBUTTONUP, at);
        PaneMouse(pane, WM_LBUTTONDBLCLK, at, MK_LBUTTON);
        PaneMouse(pane, WM_LBUTTONUP, at);
        EXPECT_EQ(win::test::DialogsShown().size(), 1u) << b->name;
    }
    // An output of a block connected to another block: a click on the output, one on the target.
    Goto* Connect(EditChild* pane, PowerBlock* from, int output, PowerBlock* to)
    {
        Click(pane, OutputOf(pane, from, output));
        Click(pane, IconOf(pane, to));
        return from->FindGoto(from->gotoBlocks.at(static_cast<std::size_t>(output))->outputName.c_str());
    }
    struct Item {
        const char* name;
        const char* description;
        std::string file;
    };
    // Define Voice Items or Define Fax Items: each item added with its name and description, and
    // its content imported from the file; the list then shows them all. Offline the import says
    // (the first time in a box) that the file is not kept, and no file dialog follows.
    void DefineItems(UINT command, std::vector<Item> items, const std::string& shot)
    {
        int listed = -1;
        win::test::ClearDialogsShown();
        win::test::ScriptNextDialog([&](HWND list) {
            for (const Item& item : items) {
                win::test::ScriptNextDialog([&](HWND add) {
                    if (&item == &items.front())
                        DialogShot(add, shot + "-add");
                    win::test::TypeDlgItemText(add, 101, item.name);
                    win::test::TypeDlgItemText(add, 103, item.description);
                    win::test::ScriptNextDialog([&](HWND content) {
                        win::test::AnswerNextMessageBox(IDOK);
                        win::test::ClickDlgButton(content, command == CM_FAXITEMS ? 110 : 111);
                        if (&item == &items.front())
                            DialogShot(content, shot + "-content");
                        win::test::ClickDlgButton(content, IDOK);
                    });
                    win::test::ClickDlgButton(add, IDOK);
                });
                win::test::ClickDlgButton(list, 103);
            }
            DialogShot(list, shot);
            listed = static_cast<int>(SendDlgItemMessage(list, 101, LVM_GETITEMCOUNT, 0, 0));
            win::test::ClickDlgButton(list, IDOK);
        });
        Menu(command);
        EXPECT_EQ(listed, static_cast<int>(items.size())) << shot << ::testing::PrintToString(Boxes());
        EXPECT_EQ(win::test::DialogsShown().size(), 1 + 2 * items.size()) << shot;
    }
    // The page pane's window as it looks now.
    void PaneShot(const std::string& name)
    {
        win::test::ProcessEvents();
        EXPECT_TRUE(win::test::SaveWindowPng(Frame()->ActivePageWindow()->GetHandle(), shots + name + ".png")) << name;
    }
};

// What the user set, checked again after the program was closed and opened.
struct Placed {
    std::string name;
    std::int32_t x, y;
};

TEST_F(DesignerWalk, AnAdministratorBuildsSavesReopensAndPrintsACallFlow)
{
    // 1. The designer starts offline with its block palette docked; nothing asks anything.
    StartWithPalette("[Main]\nAuto Name=FALSE\n");
    Shot("01-started");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    // 2. File > New (tool bar): the chooser asks for the application's name.
    Choose("Reception", "02-new-chooser");
    ToolButton(CM_FILENEW);
    EditChild* pane = Pane();
    ASSERT_NE(pane, nullptr) << ::testing::PrintToString(Boxes());
    Page* main = pane->GetPage();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(fs::exists(programs + "Reception.ed"));
    Shot("02-new");

    // 7. The prompts first: Define > Voice Items, two items imported from WAV files, and
    // Define > Fax Items, a page imported from a TIFF file.
    quillconv::test::TempFolder media;
    ASSERT_TRUE(quillconv::test::WriteWav(media.Path("greeting.wav"), quillconv::test::TestSound(8000, 1, 0.5), 8000,
                                          1, SF_FORMAT_PCM_16));
    ASSERT_TRUE(quillconv::test::WriteWav(media.Path("choices.wav"), quillconv::test::TestSound(16000, 2, 0.4), 16000,
                                          2, SF_FORMAT_PCM_16));
    std::vector<quillconv::test::TiffPage> pages(1);
    ASSERT_TRUE(quillconv::test::WriteTiff(media.Path("directions.tif"), pages));
    DefineItems(CM_VOICEITEMS, {{"Greeting", "Welcome to reception", media.Path("greeting.wav")},
                                {"Choices", "Press 1 for sales, 2 for support", media.Path("choices.wav")}},
                "05-voice-items");
    DefineItems(CM_FAXITEMS, {{"Directions", "How to find us", media.Path("directions.tif")}}, "05-fax-items");
    CString notKept;
    notKept.LoadString(8161); // recordings and imported files are not kept without a server
    EXPECT_EQ(Boxes(), std::vector<std::string>{static_cast<const char*>(notKept)});
    win::test::ClearMessageBoxes();

    // 3. Three blocks from the Prompts tab, each named as it is dropped.
    ChooseTab("Prompts");
    struct Drop {
        int type;
        const char* name;
        POINT at;
    } drops[] = {{403, "Language", {300, 80}}, {393, "Welcome", {300, 230}}, {402, "MainMenu", {300, 380}}};
    for (const Drop& d : drops) {
        win::test::ScriptNextDialog([&](HWND dlg) {
            if (d.type == 403)
                DialogShot(dlg, "03-name-dialog");
            win::test::TypeDlgItemText(dlg, 101, d.name);
            win::test::ClickDlgButton(dlg, IDOK);
        });
        DragIcon(ListIndexOfType(d.type), pane->GetHandle(), d.at);
        ASSERT_NE(main->FindPowerBlock(d.name), nullptr) << d.name << ::testing::PrintToString(Boxes());
    }
    PowerBlock* language = main->FindPowerBlock("Language");
    PowerBlock* welcome = main->FindPowerBlock("Welcome");
    PowerBlock* menu = main->FindPowerBlock("MainMenu");
    PowerBlock* begin = main->FindPowerBlock("Begin");
    ASSERT_NE(begin, nullptr);
    Shot("03-blocks");

    // Their property sheets: values typed and clicked as a user would.
    Properties(pane, welcome, [&](HWND d) {
        DialogShot(d, "04-sheet-announcement");
        Pick(SheetPage(d), 302, "Greeting");
        win::test::TypeDlgItemText(SheetPage(d), 306, "2");
        win::test::TypeDlgItemText(SheetPage(d), 310, "3");
        win::test::ClickDlgButton(SheetPage(d), 308);
        win::test::ClickDlgButton(d, IDOK);
    });
    Properties(pane, menu, [&](HWND d) {
        DialogShot(d, "04-sheet-menu");
        Pick(SheetPage(d), 302, "Choices");
        win::test::TypeDlgItemText(SheetPage(d), 306, "7");
        win::test::TypeDlgItemText(SheetPage(d), 320, "12");
        win::test::ClickDlgButton(d, IDOK);
    });
    Properties(pane, language, [&](HWND d) {
        DialogShot(d, "04-sheet-language");
        win::test::TypeDlgItemText(SheetPage(d), 308, "8");
        win::test::ClickDlgButton(d, IDOK);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    Shot("04-after-sheets");

    // Lines: Begin -> Language -> Welcome -> MainMenu.
    ASSERT_NE(Connect(pane, begin, 0, language), nullptr);
    ASSERT_NE(Connect(pane, language, 0, welcome), nullptr);
    ASSERT_NE(Connect(pane, welcome, 0, menu), nullptr);
    Shot("05-lines");

    // Welcome moved to the right by the mouse, then its incoming line rerouted.
    {
        const POINT from = IconOf(pane, welcome);
        const std::int32_t x0 = welcome->x;
        PaneMouse(pane, WM_LBUTTONDOWN, from, MK_LBUTTON);
        PaneMouse(pane, WM_MOUSEMOVE, POINT{from.x + 10, from.y}, MK_LBUTTON);
        PaneMouse(pane, WM_MOUSEMOVE, POINT{from.x + 160, from.y}, MK_LBUTTON);
        PaneMouse(pane, WM_LBUTTONUP, POINT{from.x + 160, from.y});
        EXPECT_GT(welcome->x, x0);
    }
    Goto* intoWelcome = language->gotos.empty() ? nullptr : language->gotos.front();
    ASSERT_NE(intoWelcome, nullptr);
    {
        auto* seg = pane->FindDisplayObject(intoWelcome, LineSegmentDisplayClass);
        ASSERT_NE(seg, nullptr);
        Click(pane, Middle(pane, seg->rect));
        EXPECT_EQ(pane->FirstSelected(), intoWelcome);
        Menu(CM_REROUTELINE);
    }
    Shot("06-moved-rerouted");

    // A text note drawn and typed.
    Menu(CM_CREATETEXTNOTE);
    const std::size_t notes = main->textNotes.size();
    PaneMouse(pane, WM_LBUTTONDOWN, POINT{40, 300}, MK_LBUTTON);
    PaneMouse(pane, WM_MOUSEMOVE, POINT{230, 380}, MK_LBUTTON);
    PaneMouse(pane, WM_LBUTTONUP, POINT{230, 380});
    ASSERT_EQ(main->textNotes.size(), notes + 1);
    {
        HWND edit = ::GetFocus();
        ASSERT_NE(edit, nullptr);
        for (const char* c : {"O", "p", "e", "n", " ", "8", "-", "6"})
            win::test::Key(edit, std::toupper(static_cast<unsigned char>(*c)), 0, c);
        Shot("07-note-typing");
        Click(pane, POINT{600, 600});
    }
    VZTextUI* note = main->textNotes.back();
    EXPECT_STREQ(static_cast<const char*>(note->text), "Open 8-6");
    Shot("07-note");

    // Zoom out and in from the tool bar, scroll with the View commands.
    ToolButton(CM_ZOOMOUT);
    ToolButton(CM_ZOOMOUT);
    EXPECT_EQ(pane->GetZoom(), 79);
    Shot("08-zoomed-out");
    ToolButton(CM_ZOOMIN);
    ToolButton(CM_ZOOMIN);
    EXPECT_EQ(pane->GetZoom(), 100);
    const POINT origin = pane->GetScrollOrigin();
    Menu(CM_PAGEDOWN);
    EXPECT_NE(pane->GetScrollOrigin().y, origin.y);
    Shot("08-scrolled");
    Menu(CM_PAGEUP);
    EXPECT_EQ(pane->GetScrollOrigin().y, origin.y);

    // 4. A SuperBlock: made, its page opened, then back on the main page.
    win::test::ScriptNextDialog([&](HWND d) {
        DialogShot(d, "09-superblock-name");
        win::test::TypeDlgItemText(d, 100, "Billing");
        win::test::ClickDlgButton(d, IDOK);
    });
    // No menu carries the SuperBlock commands: the command as the frame receives it.
    Frame()->SendMessage(WM_COMMAND, CM_NEWSUPERBLOCK, 0);
    win::test::ProcessEvents();
    Program* program = main->GetProgram();
    Page* billing = program->FindPage("Billing");
    ASSERT_NE(billing, nullptr);
    ASSERT_EQ(Frame()->GetCurrentPage(), billing);
    Shot("09-superblock-page");
    // Its window closed again: the main page's window is the active one.
    Menu(CM_FILECLOSE);
    ASSERT_EQ(Frame()->GetPageWindows().size(), 1u);
    ASSERT_EQ(Frame()->GetCurrentPage(), main);
    pane = Pane();

    // 5. Saved (tool bar), closed, opened again: everything is there.
    std::vector<Placed> placed;
    for (PowerBlock* b : main->blocks)
        placed.push_back({b->name, b->x, b->y});
    ToolButton(CM_FILESAVE);
    EXPECT_FALSE(program->IsModified()) << ::testing::PrintToString(Boxes());
    // The menu's outputs are not connected yet: saved, and told it cannot run yet.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Incomplete applications cannot be put into service."});
    win::test::ClearMessageBoxes();
    Shot("10-saved");
    Menu(CM_FILECLOSE);
    EXPECT_EQ(Frame()->GetPageWindows().size(), 0u);
    Shot("10-closed");

    Choose("Reception", "11-open-chooser");
    Menu(CM_FILEOPEN);
    pane = Pane();
    ASSERT_NE(pane, nullptr) << ::testing::PrintToString(Boxes());
    main = pane->GetPage();
    program = main->GetProgram();
    Shot("11-reopened");
    for (const Placed& p : placed) {
        PowerBlock* b = main->FindPowerBlock(p.name.c_str());
        ASSERT_NE(b, nullptr) << p.name;
        EXPECT_EQ(b->x, p.x) << p.name;
        EXPECT_EQ(b->y, p.y) << p.name;
    }
    language = main->FindPowerBlock("Language");
    welcome = main->FindPowerBlock("Welcome");
    menu = main->FindPowerBlock("MainMenu");
    begin = main->FindPowerBlock("Begin");
    auto target = [](PowerBlock* b) { return b->gotos.empty() ? std::string() : b->gotos.front()->target->name; };
    EXPECT_EQ(target(begin), "Language");
    EXPECT_EQ(target(language), "Welcome");
    EXPECT_EQ(target(welcome), "MainMenu");
    ASSERT_FALSE(main->textNotes.empty());
    EXPECT_STREQ(static_cast<const char*>(main->textNotes.back()->text), "Open 8-6");
    EXPECT_NE(program->FindPage("Billing"), nullptr);
    Properties(pane, welcome, [&](HWND d) {
        auto t = Texts(d);
        EXPECT_EQ(t[306], "2");
        EXPECT_EQ(t[310], "3");
        EXPECT_EQ(Checks(d)[308], 0u);
        EXPECT_EQ(t[302], "Greeting");
        win::test::ClickDlgButton(d, IDCANCEL);
    });
    Properties(pane, menu, [&](HWND d) {
        auto t = Texts(d);
        EXPECT_EQ(t[306], "7");
        EXPECT_EQ(t[320], "12");
        EXPECT_EQ(t[302], "Choices");
        win::test::ClickDlgButton(d, IDCANCEL);
    });
    Properties(pane, language, [&](HWND d) {
        EXPECT_EQ(Texts(d)[308], "8");
        win::test::ClickDlgButton(d, IDCANCEL);
    });
    // The items are there with the application.
    for (UINT command : {CM_VOICEITEMS, CM_FAXITEMS}) {
        int listed = -1;
        win::test::ScriptNextDialog([&](HWND d) {
            listed = static_cast<int>(SendDlgItemMessage(d, 101, LVM_GETITEMCOUNT, 0, 0));
            win::test::ClickDlgButton(d, IDOK);
        });
        Menu(command);
        EXPECT_EQ(listed, command == CM_VOICEITEMS ? 2 : 1);
    }
    EXPECT_FALSE(program->IsModified());

    // 6. Print setup into a PDF file, then the page and the reports.
    const std::string pdf = dir.root() + "/reception.pdf";
    win::test::ScriptNextDialog([&](HWND d) {
        DialogShot(d, "12-print-setup");
        HWND names = GetDlgItem(d, IDC_PRINT_NAME);
        const int count = int(SendMessage(names, CB_GETCOUNT, 0, 0));
        SendMessage(names, CB_SETCURSEL, count - 1, 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_PRINT_NAME, CBN_SELCHANGE), reinterpret_cast<LPARAM>(names));
        win::test::ClickDlgButton(d, IDOK);
    });
    win::test::ScriptNextDialog([&](HWND d) {
        DialogShot(d, "12-print-file");
        win::test::TypeDlgItemText(d, IDC_FILE_NAME, pdf.c_str());
        win::test::ClickDlgButton(d, IDOK);
    });
    Menu(CM_PRINTSETUP);
    struct Printed {
        UINT command;
        const char* name;
    } prints[] = {{CM_PRINTFLOW, "flow"},
                  {CM_PRINTBLOCKDETAILS, "details"},
                  {CM_PRINTITEMS, "items"}};
    for (const Printed& p : prints) {
        fs::remove(pdf);
        // Each print asks where its PDF goes, proposing the file chosen in the setup.
        std::string proposed;
        win::test::ScriptNextDialog([&](HWND d) {
            char text[512] = {};
            GetDlgItemText(d, IDC_FILE_NAME, text, sizeof text);
            proposed = text;
            win::test::ClickDlgButton(d, IDOK);
        });
        Menu(p.command);
        EXPECT_EQ(proposed, "reception.pdf") << p.name;
        ASSERT_TRUE(fs::exists(pdf)) << p.name << ::testing::PrintToString(Boxes());
        const std::string out = shots + "13-print-" + p.name;
        EXPECT_EQ(std::system(("pdftoppm -r 80 -png '" + pdf + "' '" + out + "'").c_str()), 0);
    }
    EXPECT_FALSE(program->IsModified());

    // 8. File > Exit: settings written, nothing left behind.
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    Menu(CM_FILEEXIT);
    EXPECT_FALSE(Frame() && Frame()->GetHandle());
    app.reset();
    const std::string settings = dir.ReadSettings();
    EXPECT_NE(settings.find("Reception"), std::string::npos) << settings;
    EXPECT_EQ(FilesUnder(programs), (std::vector<std::string>{"QuillmakerLog.txt", "Reception.BAK", "Reception.ed",
                                                               "default/default.ed"}));
    EXPECT_EQ(FilesUnder(dir.root() + "/runtime"), std::vector<std::string>{});
    for (const std::string& file : FilesUnder(dir.root() + "/tmp"))
        EXPECT_EQ(file.rfind(fs::relative(media.Path(""), dir.root() + "/tmp").string(), 0), 0u) << file;
}

} // namespace


namespace {

// A name the engine refuses for a dropped block is explained, and the name is asked again.
TEST_F(DesignerWalk, ARefusedBlockNameIsExplainedAndAskedAgain)
{
    StartWithPalette("[Main]\nAuto Name=FALSE\n");
    Choose("Names", "names-chooser");
    ToolButton(CM_FILENEW);
    EditChild* pane = Pane();
    ASSERT_NE(pane, nullptr);
    ChooseTab("Prompts");
    struct Case {
        const char* typed;
        const char* said; // empty: accepted
    } cases[] = {
        {"Hello", ""},
        {"Hello", "The name 'Hello' is already in use in this program."},
        {"Begin", "The name 'Begin' is reserved for another kind of block."},
        {"", "A block name has 1 to 30 characters, no blank at either end and no '$', ',' or control characters."},
        {"a$b", "A block name has 1 to 30 characters, no blank at either end and no '$', ',' or control characters."},
    };
    for (const Case& c : cases) {
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
        const std::size_t blocks = pane->GetPage()->blocks.size();
        win::test::ScriptNextDialog([&](HWND dlg) {
            win::test::TypeDlgItemText(dlg, 101, c.typed);
            win::test::ClickDlgButton(dlg, IDOK);
        });
        // The name dialog that asks again is left with Esc.
        DragIcon(ListIndexOfType(393), pane->GetHandle(), POINT{300, 300});
        if (!*c.said) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{}) << c.typed;
            EXPECT_EQ(win::test::DialogsShown().size(), 1u) << c.typed;
            EXPECT_EQ(pane->GetPage()->blocks.size(), blocks + 1) << c.typed;
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.said}) << c.typed;
            EXPECT_EQ(win::test::DialogsShown().size(), 2u) << c.typed;
            EXPECT_EQ(pane->GetPage()->blocks.size(), blocks) << c.typed;
        }
    }
}

// A block shows as finished the moment its last output is connected, and as unfinished the
// moment a connection goes, by a deleted line or a deleted target; pasted blocks show theirs
// at once. No property sheet has to be closed for it.
TEST_F(DesignerWalk, ABlocksFinishedStateFollowsItsConnectionsAtOnce)
{
    StartWithPalette("[Main]\nAuto Name=TRUE\n");
    Choose("Frames", "30-new-chooser");
    ToolButton(CM_FILENEW);
    EditChild* pane = Pane();
    ASSERT_NE(pane, nullptr);
    Page* main = pane->GetPage();
    ChooseTab("Prompts");
    // Set Language: complete as dropped but for its output.
    auto drop = [&](POINT at) -> PowerBlock* {
        const std::size_t before = main->blocks.size();
        DragIcon(ListIndexOfType(403), pane->GetHandle(), at);
        EXPECT_EQ(main->blocks.size(), before + 1);
        return main->blocks.empty() ? nullptr : main->blocks.front();
    };
    PowerBlock* from = drop(POINT{250, 250});
    PowerBlock* to = drop(POINT{500, 250});
    ASSERT_TRUE(from && to && from != to);
    EXPECT_FALSE(from->IsFinished());

    Goto* last = Connect(pane, from, 0, to);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(from->IsFinished()) << "connected";
    Shot("30-finished");

    // The line selected and deleted.
    pane->SelectObject(last, true, 1);
    Menu(CM_EDITDELETE);
    ASSERT_EQ(from->FindGoto(from->gotoBlocks[0]->outputName.c_str()), nullptr);
    EXPECT_FALSE(from->IsFinished()) << "a line deleted";

    Connect(pane, from, 0, to);
    ASSERT_TRUE(from->IsFinished());
    // Copied and pasted: the pasted pair is connected, so its first block is finished; a copy
    // of the first block alone has no connection, so it is not.
    auto pasteCopyOf = [&](std::vector<PowerBlock*> copied, POINT at) {
        Click(pane, IconOf(pane, copied.front()));
        for (std::size_t i = 1; i < copied.size(); ++i)
            Click(pane, IconOf(pane, copied[i]), MK_SHIFT);
        EXPECT_EQ(pane->GetSelection().items().size(), copied.size());
        Menu(CM_EDITCOPY);
        Menu(CM_EDITPASTE);
        const std::vector<PowerBlock*> was(main->blocks.begin(), main->blocks.end());
        // Each copy's name is taken: the conflict dialog's proposal is accepted.
        for (std::size_t i = 0; i < copied.size(); ++i)
            win::test::ScriptNextDialog([](HWND d) { win::test::ClickDlgButton(d, IDOK); });
        Click(pane, at);
        EXPECT_EQ(main->blocks.size(), was.size() + copied.size()) << ::testing::PrintToString(Boxes());
        for (PowerBlock* b : main->blocks)
            if (std::find(was.begin(), was.end(), b) == was.end() && b->type == 403 && (copied.size() == 1 || !b->gotos.empty()))
                return b;
        return static_cast<PowerBlock*>(nullptr);
    };
    PowerBlock* pastedPair = pasteCopyOf({from, to}, POINT{250, 400});
    ASSERT_NE(pastedPair, nullptr);
    EXPECT_TRUE(pastedPair->IsFinished()) << "pasted with its target";
    PowerBlock* pastedAlone = pasteCopyOf({from}, POINT{500, 400});
    ASSERT_NE(pastedAlone, nullptr);
    EXPECT_TRUE(pastedAlone->gotos.empty());
    EXPECT_FALSE(pastedAlone->IsFinished()) << "pasted without its target";

    // The target deleted: the block that led to it is unfinished again.
    pane->ClearSelection();
    Click(pane, IconOf(pane, to));
    win::test::AnswerNextMessageBox(IDYES);
    Menu(CM_EDITDELETE);
    ASSERT_EQ(std::count(main->blocks.begin(), main->blocks.end(), to), 0);
    EXPECT_FALSE(from->IsFinished()) << "its target deleted";
    Shot("31-target-deleted");
}

} // namespace

namespace {

// The next day: the application is opened from the recent files, a block renamed, copied and
// pasted, one deleted, an output hidden, a block's properties opened from its context menu, and
// the designer closed with the changes unsaved: the save question keeps them.
TEST_F(DesignerWalk, AnAdministratorChangesAnApplicationAndExitsWithTheChangesUnsaved)
{
    StartWithPalette("[Main]\nAuto Name=TRUE\n");
    Choose("Hotline", "20-new-chooser");
    ToolButton(CM_FILENEW);
    ASSERT_NE(Pane(), nullptr);
    ChooseTab("Prompts");
    DragIcon(ListIndexOfType(393), Pane()->GetHandle(), POINT{300, 100});
    DragIcon(ListIndexOfType(402), Pane()->GetHandle(), POINT{300, 300});
    ToolButton(CM_FILESAVE);
    win::test::ClearMessageBoxes();
    Menu(CM_FILECLOSE);
    ASSERT_EQ(Frame()->GetPageWindows().size(), 0u);

    // File > the first recent file.
    Menu(CM_RECENTFILE0);
    EditChild* pane = Pane();
    ASSERT_NE(pane, nullptr) << ::testing::PrintToString(Boxes());
    Page* main = pane->GetPage();
    PowerBlock* announcement = nullptr;
    PowerBlock* menu = nullptr;
    for (PowerBlock* b : main->blocks) {
        if (b->type == 393)
            announcement = b;
        if (b->type == 402)
            menu = b;
    }
    ASSERT_NE(announcement, nullptr);
    ASSERT_NE(menu, nullptr);
    Shot("20-recent");

    // Edit > Rename.
    Click(pane, IconOf(pane, announcement));
    win::test::ScriptNextDialog([&](HWND d) {
        DialogShot(d, "21-rename");
        win::test::TypeDlgItemText(d, 101, "Hours");
        win::test::ClickDlgButton(d, IDOK);
    });
    Menu(CM_EDITRENAME);
    EXPECT_EQ(announcement->name, "Hours");

    // Edit > Hide/Show Outputs: the announcement's second output hidden.
    ASSERT_GE(announcement->gotoBlocks.size(), 2u);
    ASSERT_TRUE(announcement->gotoBlocks[1]->shown);
    Menu(CM_OUTPUT0 + 1);
    EXPECT_FALSE(announcement->gotoBlocks[1]->shown);
    Shot("21-output-hidden");

    // The keys: Ctrl+S saves, the keypad's minus zooms out, Ctrl+PgUp back to normal.
    PressKey(pane->GetHandle(), 'S', MK_CONTROL);
    EXPECT_FALSE(main->GetProgram()->IsModified()) << ::testing::PrintToString(Boxes());
    win::test::ClearMessageBoxes();
    PressKey(pane->GetHandle(), VK_SUBTRACT);
    EXPECT_EQ(pane->GetZoom(), 89);
    PressKey(pane->GetHandle(), VK_PRIOR, MK_CONTROL);
    EXPECT_EQ(pane->GetZoom(), 100);

    // Edit > Copy, Edit > Paste and a click where the copy goes.
    Menu(CM_EDITCOPY);
    win::test::AnswerNextMessageBox(IDYES); // the paste confirmation, when it asks
    Menu(CM_EDITPASTE);
    const std::size_t before = main->blocks.size();
    // The copy's name is taken: the conflict dialog proposes another.
    win::test::ScriptNextDialog([&](HWND d) {
        DialogShot(d, "22-paste-conflict");
        win::test::ClickDlgButton(d, IDOK);
    });
    Click(pane, POINT{520, 120});
    EXPECT_NE(main->FindPowerBlock("Hours1"), nullptr);
    EXPECT_EQ(main->blocks.size(), before + 1) << ::testing::PrintToString(Boxes());
    Shot("22-pasted");

    // The menu deleted with the Delete key.
    Click(pane, IconOf(pane, menu));
    win::test::AnswerNextMessageBox(IDYES);
    PressKey(pane->GetHandle(), VK_DELETE);
    EXPECT_EQ(main->FindPowerBlock("Menu1"), nullptr) << ::testing::PrintToString(Boxes());
    Shot("23-deleted");

    // The context menu of the renamed block: Properties.
    win::test::ClearDialogsShown();
    win::test::ScriptNextDialog([&](HWND d) {
        DialogShot(d, "24-context-properties");
        win::test::ClickDlgButton(d, IDCANCEL);
    });
    win::test::AnswerNextPopupMenu(CM_BLOCKPROPERTIES);
    const POINT at = IconOf(pane, announcement);
    PaneMouse(pane, WM_RBUTTONDOWN, at, MK_RBUTTON);
    PaneMouse(pane, WM_RBUTTONUP, at);
    EXPECT_EQ(win::test::DialogsShown().size(), 1u);

    // File > Exit with the changes unsaved: Yes saves them.
    ASSERT_TRUE(main->GetProgram()->IsModified());
    std::vector<std::string> names;
    for (PowerBlock* b : main->blocks)
        names.push_back(b->name);
    std::sort(names.begin(), names.end());
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    win::test::AnswerNextMessageBox(IDOK);
    Menu(CM_FILEEXIT);
    EXPECT_FALSE(Frame() && Frame()->GetHandle()) << ::testing::PrintToString(Boxes());
    app.reset();
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().front(), "Save changes to Hotline?");

    Program* saved = LoadProgramFile((programs + "Hotline.ed").c_str());
    ASSERT_NE(saved, nullptr);
    std::vector<std::string> kept;
    for (PowerBlock* b : saved->FindMainPage()->blocks)
        kept.push_back(b->name);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, names);
    delete saved;
}

} // namespace
