// Every command of the menu bar and the tool bar in the real designer (offline, the real
// application controller), and the page's and a block's context menus: grayed exactly when
// the command state's rule says so, for no
// application, an application with nothing selected, one and two blocks, a goto line, a
// text note selected and a text note being edited; and every command offered with an
// application open does something a user sees (a dialog, a message, a page, a mark, a file).
#include <gtest/gtest.h>

#include "walk_fixture.h"

#include "model/uiprog.h"
#include "vzui/uiapp.h"
#include "vzui/uisettings.h"

#include <map>
#include <strings.h>
#include <set>
#include <sstream>

namespace {

// The selection and clipboard facts the rules read.
struct State {
    const char* name;
    bool app = false;
    int kind = 0;   // 1 blocks, 2 notes, 3 goto lines, 0 nothing
    int count = 0;
    bool clipboard = false;  // blocks or notes were copied
    bool editing = false;    // a note is being edited in place
};

enum class Need { App, Imports, Export, UndoExport, BlockOrNote, AnySelection, Paste, OneBlock, Line, Notes, OneNote };

// The menu items whose state follows the active application, with their rules; every other
// item of the bar is always offered.
struct Ruled {
    UINT id;
    Need need;
};
constexpr Ruled kRuled[] = {
    {CM_FILECLOSE, Need::App},          {CM_FILESAVEAS, Need::App},         {CM_FILEIMPORT, Need::App},
    {CM_FILEPROPERTIES, Need::App},     {CM_PRINTSETUP, Need::App},         {CM_PRINTFLOW, Need::App},
    {CM_PRINTBLOCKDETAILS, Need::App},  {CM_PRINTITEMS, Need::App},         {CM_CREATETEXTNOTE, Need::App},
    {CM_VOICEITEMS, Need::App},         {CM_FAXITEMS, Need::App},           {CM_ZOOMIN, Need::App},
    {CM_ZOOMOUT, Need::App},            {CM_ZOOMNORMAL, Need::App},         {CM_SETZOOM, Need::App},
    {CM_FILESAVE, Need::App},           {CM_FILEREMOVEIMPORT, Need::Imports}, {CM_FILEEXPORT, Need::Export},
    {CM_FILEUNDOEXPORT, Need::UndoExport}, {CM_EDITCUT, Need::BlockOrNote}, {CM_EDITCOPY, Need::BlockOrNote},
    {CM_EDITDELETE, Need::AnySelection}, {CM_EDITPASTE, Need::Paste},       {CM_EDITRENAME, Need::OneBlock},
    {CM_BLOCKPROPERTIES, Need::OneBlock}, {CM_REROUTELINE, Need::Line},     {CM_STUBRESTORELINE, Need::Line},
    {CM_CHANGETEXTNOTEFONT, Need::Notes}, {CM_PAGEUP, Need::App},           {CM_PAGEDOWN, Need::App},
    {CM_PAGELEFT, Need::App},           {CM_PAGERIGHT, Need::App},          {CM_EDITTEXTNOTE, Need::OneNote},
};

// The tool bar's buttons; New, Open and Help Topics are always offered.
constexpr UINT kButtons[] = {CM_FILENEW, CM_FILEOPEN, CM_FILESAVE,  CM_PRINTFLOW,        CM_ZOOMIN,
                             CM_ZOOMOUT, CM_ZOOMNORMAL, CM_EDITCUT, CM_EDITCOPY,         CM_EDITPASTE,
                             CM_EDITDELETE, CM_BLOCKPROPERTIES, CM_STUBRESTORELINE, CM_CREATETEXTNOTE, CM_HELPTOPICS};

class CommandSweep : public WalkTest {
protected:
    VZActiveApp* ActiveApp() const
    {
        VZController* c = VZController::Get();
        return c ? c->GetActiveUserApp() : nullptr;
    }
    bool Holds(Need need, const State& s) const
    {
        if (!s.app)
            return false;
        VZActiveApp* app = ActiveApp();
        switch (need) {
        case Need::App: return true;
        case Need::Imports: return app && app->GetImportCount() > 0;
        case Need::Export: return app && app->IsComplete() && !app->IsExported();
        case Need::UndoExport: return app && app->IsExported();
        case Need::BlockOrNote: return s.kind == 1 || s.kind == 2;
        case Need::AnySelection: return s.kind >= 1 && s.kind <= 3;
        case Need::Paste: return s.clipboard || s.editing;
        case Need::OneBlock: return s.kind == 1 && s.count == 1;
        case Need::Line: return s.kind == 3;
        case Need::Notes: return s.kind == 2;
        case Need::OneNote: return s.kind == 2 && s.count == 1;
        }
        return false;
    }
    bool Expected(UINT id, const State& s) const
    {
        for (const Ruled& r : kRuled)
            if (r.id == id)
                return Holds(r.need, s);
        return true;
    }
    // Every command item of the bar, nested popups included, as the user finds it after
    // opening its popup; the output items are their popup's own (other tests).
    void CheckMenu(HMENU menu, const State& s, int& items)
    {
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            if (HMENU sub = ::GetSubMenu(menu, i)) {
                Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), i);
                CheckMenu(sub, s, items);
                continue;
            }
            const UINT id = ::GetMenuItemID(menu, i);
            if (id == 0 || id == 0xFFFFFFFF || (id >= CM_OUTPUT0 && id <= CM_HIDEALLOUTPUTS))
                continue;
            const bool offered = !(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
            EXPECT_EQ(offered, Expected(id, s)) << s.name << ": menu command " << id;
            ++items;
        }
    }
    void CheckState(const State& s)
    {
        SCOPED_TRACE(s.name);
        if (s.app) {
            ASSERT_NE(ActiveApp(), nullptr);
            EXPECT_EQ(ActiveApp()->GetSelectionKind(), s.kind);
            EXPECT_EQ(ActiveApp()->GetSelectionCount(), s.count);
            EXPECT_EQ(ActiveApp()->IsEditingTextNote(), s.editing);
        }
        HMENU bar = Frame()->GetMenu();
        int items = 0;
        for (int i = 0; i < ::GetMenuItemCount(bar); ++i)
            if (HMENU top = ::GetSubMenu(bar, i)) {
                Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(top), i);
                CheckMenu(top, s, items);
            }
        EXPECT_GE(items, 60) << s.name;
        IconBoxChild* strip = Frame()->GetToolBar();
        ASSERT_NE(strip, nullptr);
        for (UINT id : kButtons) {
            HWND button = ::GetDlgItem(strip->GetHandle(), static_cast<int>(id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(strip->GetToolBar()->IsButtonEnabled(id) != 0, Expected(id, s)) << s.name << ": button " << id;
        }
    }

    // What a user can see of the designer, to tell whether a command did anything.
    std::string Seen()
    {
        std::ostringstream o;
        o << win::test::DialogsShown().size() << '/' << win::test::MessageBoxes().size() << '/'
          << win::test::MessageBeeps().size() << '/' << win::test::ShellOpened().size() << '/'
          << (win::test::ShownHelp().window ? win::test::ShownHelp().topic : "-") << '|';
        UIApp* ui = UIApp::Get();
        o << ui->GetDiagLevel() << ui->GetLogLevel() << '|';
        for (unsigned bit = 1; bit; bit <<= 1)
            o << ui->IsOptionSet(bit);
        o << '|' << VZController::Get()->IsPaletteShown() << VZController::Get()->IsFullScreen() << '|'
          << ::IsWindowVisible(Frame()->GetToolBar()->GetHandle()) << '|' << Frame()->GetPageWindows().size() << '|';
        char status[256] = "";
        if (StatusLineChild* line = Frame()->GetStatusLine())
            ::GetWindowText(line->GetHandle(), status, sizeof status);
        o << status << '|';
        if (EditChild* pane = Pane()) {
            const POINT origin = pane->GetScrollOrigin();
            o << pane->GetZoom() << ',' << origin.x << ',' << origin.y << ',' << pane->PointerMode() << ','
              << pane->SelectionCount() << ',' << pane->GetPage()->blocks.size() << ','
              << pane->GetPage()->textNotes.size() << ',' << pane->GetProgram()->IsModified();
            // Names, shown outputs and line flags of the page's blocks.
            for (PowerBlock* b : pane->GetPage()->blocks) {
                o << '|' << b->name << ':';
                for (GotoBlock* box : b->gotoBlocks)
                    o << box->shown;
                for (Goto* g : b->gotos)
                    o << ',' << g->flags;
            }
        }
        return o.str();
    }
    // The command chosen as the user would (menu item, or its key for those without one);
    // it must change what the user sees.
    void Does(UINT id, const char* what)
    {
        const std::string before = Seen();
        Menu(id);
        EXPECT_NE(Seen(), before) << "command " << id << " (" << what << ") did nothing";
    }
    void KeyDoes(int vk, WPARAM keys, const char* what)
    {
        const std::string before = Seen();
        PressKey(Pane()->GetHandle(), vk, keys);
        EXPECT_NE(Seen(), before) << what << " did nothing";
    }
    // A right click on the page, the context menu's command answered as the user picks it
    // (a command the menu grays is not picked).
    void ContextChoice(EditChild* pane, POINT at, UINT id)
    {
        win::test::AnswerNextPopupMenu(id);
        PaneMouse(pane, WM_RBUTTONDOWN, at, MK_RBUTTON);
        PaneMouse(pane, WM_RBUTTONUP, at);
    }
    POINT IconOf(EditChild* pane, PowerBlock* b) const
    {
        auto* d = static_cast<PowerBlockObject*>(pane->FindDisplayObject(b, BlockDisplayClass));
        EXPECT_NE(d, nullptr) << b->name;
        return d ? Middle(pane, d->iconBox) : POINT{};
    }
};

TEST_F(CommandSweep, EveryCommandIsOfferedExactlyWhenItsRuleHoldsAndThenDoesSomething)
{
    StartWithPalette("[Main]\nAuto Name=TRUE\n");
    win::test::InterceptShell(true);
    CheckState({"no application"});

    win::test::ScriptNextDialog([](HWND d) {
        win::test::TypeDlgItemText(d, 102, "Sweep");
        win::test::ClickDlgButton(d, IDOK);
    });
    ToolButton(CM_FILENEW);
    EditChild* pane = Pane();
    ASSERT_NE(pane, nullptr) << ::testing::PrintToString(Boxes());
    Page* main = pane->GetPage();
    PowerBlock* begin = main->FindPowerBlock("Begin");
    ASSERT_NE(begin, nullptr);
    CheckState({"an application", true});
    // The page's context menu: Paste grayed while nothing was copied.
    ContextChoice(pane, POINT{60, 560}, CM_EDITPASTE);
    EXPECT_EQ(pane->PointerMode(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    // A Call Transfer behind Begin makes the application complete: Export is offered, then
    // only Undo Export.
    ChooseTab("Routing");
    DragIcon(ListIndexOfType(394), pane->GetHandle(), POINT{120, 420});
    PowerBlock* end = nullptr;
    for (PowerBlock* b : main->blocks)
        if (b->type == 394)
            end = b;
    ASSERT_NE(end, nullptr) << ::testing::PrintToString(Boxes());
    Click(pane, Middle(pane, pane->FindDisplayObject(begin->gotoBlocks.at(0), OutputBoxDisplayClass)->rect));
    Click(pane, IconOf(pane, end));
    ASSERT_EQ(begin->gotos.size(), 1u);
    // Its property sheet given the extension (the page's last edit box): the block is finished.
    Click(pane, IconOf(pane, end));
    win::test::ScriptNextDialog([](HWND d) {
        HWND page = reinterpret_cast<HWND>(SendMessage(d, PSM_GETCURRENTPAGEHWND, 0, 0));
        int extension = 0;
        for (const auto& c : win::test::DescribeDialog(page).controls)
            if (strcasecmp(c.className.c_str(), "Edit") == 0)
                extension = c.id;
        win::test::TypeDlgItemText(page, extension, "201");
        win::test::ClickDlgButton(d, IDOK);
    });
    Menu(CM_BLOCKPROPERTIES);
    Click(pane, POINT{60, 560});
    ASSERT_TRUE(ActiveApp()->IsComplete()) << ::testing::PrintToString(Boxes());
    CheckState({"a complete application", true});
    Menu(CM_FILEEXPORT);
    EXPECT_TRUE(ActiveApp()->IsExported()) << ::testing::PrintToString(Boxes());
    CheckState({"an exported application", true});
    Menu(CM_FILEUNDOEXPORT);
    EXPECT_FALSE(ActiveApp()->IsExported()) << ::testing::PrintToString(Boxes());
    CheckState({"an application no longer exported", true});

    // Two announcements from the palette, named by Auto Name.
    ChooseTab("Prompts");
    DragIcon(ListIndexOfType(393), pane->GetHandle(), POINT{320, 120});
    DragIcon(ListIndexOfType(393), pane->GetHandle(), POINT{320, 320});
    std::vector<PowerBlock*> dropped;
    for (PowerBlock* b : main->blocks)
        if (b->type == 393)
            dropped.push_back(b);
    std::sort(dropped.begin(), dropped.end(), [](PowerBlock* a, PowerBlock* b) { return a->y < b->y; });
    ASSERT_EQ(dropped.size(), 2u) << ::testing::PrintToString(Boxes());
    PowerBlock* first = dropped[0];
    PowerBlock* second = dropped[1];

    Click(pane, IconOf(pane, first));
    CheckState({"one block", true, 1, 1});
    // The block's context menu offers Rename for it.
    win::test::ClearDialogsShown();
    ContextChoice(pane, IconOf(pane, first), CM_EDITRENAME);
    EXPECT_EQ(win::test::DialogsShown().size(), 1u);
    Click(pane, IconOf(pane, second), MK_SHIFT);
    CheckState({"two blocks", true, 1, 2});
    Click(pane, Middle(pane, pane->FindDisplayObject(begin->gotos.front(), LineSegmentDisplayClass)->rect));
    ASSERT_EQ(pane->FirstSelected(), begin->gotos.front());
    CheckState({"a goto line", true, 3, 1});

    // A note drawn: it is edited at once, so Paste goes to its text.
    Menu(CM_CREATETEXTNOTE);
    PaneMouse(pane, WM_LBUTTONDOWN, POINT{500, 420}, MK_LBUTTON);
    PaneMouse(pane, WM_MOUSEMOVE, POINT{640, 480}, MK_LBUTTON);
    PaneMouse(pane, WM_LBUTTONUP, POINT{640, 480});
    ASSERT_EQ(main->textNotes.size(), 1u);
    ASSERT_EQ(pane->PointerMode(), 7);
    CheckState({"a note being edited", true, 2, 1, false, true});
    win::test::Key(::GetFocus(), 'A', 0, "A");
    Click(pane, POINT{60, 560});
    VZTextUI* note = main->textNotes.front();
    auto* noteShown = pane->FindDisplayObject(note, TextNoteDisplayClass);
    ASSERT_NE(noteShown, nullptr);
    Click(pane, Middle(pane, noteShown->rect));
    CheckState({"a note", true, 2, 1});

    Click(pane, IconOf(pane, first));
    Menu(CM_EDITCOPY);
    Click(pane, POINT{60, 560});
    CheckState({"copied blocks", true, 0, 0, true});
    ContextChoice(pane, POINT{60, 560}, CM_EDITPASTE);
    EXPECT_EQ(pane->PointerMode(), 4);
    PressKey(pane->GetHandle(), VK_ESCAPE);
    EXPECT_EQ(pane->PointerMode(), 0);

    // Offered commands at work, nothing selected; dialogs nobody answers are cancelled.
    // (Close, Exit, the recent files and the three print commands are walked in walk_test.)
    win::test::ClearMessageBoxes();
    for (auto [id, what] : std::initializer_list<std::pair<UINT, const char*>>{
             {CM_FILENEW, "the chooser"},       {CM_FILEOPEN, "the chooser"},
             {CM_FILESAVEAS, "its dialog"},      {CM_FILEIMPORT, "its chooser"},
             {CM_FILEDELETE, "its chooser"},     {CM_FILELOCKS, "the locks"},
             {CM_FILEPROPERTIES, "its sheet"},   {CM_PRINTSETUP, "the printer dialog"},
             {CM_VOICEITEMS, "the list"},        {CM_FAXITEMS, "the list"},
             {CM_SETZOOM, "the scale dialog"},   {CM_DEFAULTTEXTNOTEFONT, "the font dialog"},
             {CM_AUTOSAVEOPTIONS, "its dialog"}, {CM_ABOUT, "the About box"},
             {CM_HELPTOPICS, "help"},            {CM_HELPOVERVIEW, "help"},
             {CM_USINGHELP, "help"},             {CM_TUTORIAL, "the tutorial or its message"},
             {CM_ONLINEDOCUMENTATION, "the documentation page"},
             {CM_ZOOMOUT, "zoom"},               {CM_ZOOMIN, "zoom"},
             {CM_ZOOMOUT, "zoom"},               {CM_ZOOMNORMAL, "zoom"},
             {CM_PAGEDOWN, "scroll"},            {CM_PAGEUP, "scroll"},
             {CM_PAGERIGHT, "scroll"},           {CM_PAGELEFT, "scroll"},
             {CM_DIAGHIGH, "the level"},         {CM_DIAGLOW, "the level"},
             {CM_LOGMEDIUM, "the level"},        {CM_LOGHIGH, "the level"}})
        Does(id, what);
    // Toggles, each twice so the designer is as before.
    for (UINT id : {CM_VIEWPALETTE, CM_VIEWTOOLBAR, CM_PAGEGRID, CM_FULLSCREEN, CM_CONFIRMPASTEDELETE, CM_PRINTFRAME,
                    CM_AUTONAME})
        for (int twice = 0; twice < 2; ++twice)
            Does(id, "a toggle");
    // The keys without a menu item.
    KeyDoes(VK_DOWN, 0, "Down");
    KeyDoes(VK_RIGHT, 0, "Right");
    KeyDoes(VK_UP, 0, "Up");
    KeyDoes(VK_LEFT, 0, "Left");
    KeyDoes(VK_NEXT, 0, "Page Down");
    KeyDoes(VK_HOME, MK_CONTROL, "Ctrl+Home");
    KeyDoes(VK_NEXT, 0, "Page Down");
    KeyDoes(VK_HOME, 0, "Home");

    // On the selection.
    Does(CM_EDITPASTE, "paste placement");
    KeyDoes(VK_ESCAPE, 0, "Esc in paste placement");
    Click(pane, Middle(pane, pane->FindDisplayObject(begin->gotos.front(), LineSegmentDisplayClass)->rect));
    Does(CM_STUBRESTORELINE, "stub");
    Does(CM_STUBRESTORELINE, "restore");
    Click(pane, Middle(pane, pane->FindDisplayObject(begin->gotos.front(), LineSegmentDisplayClass)->rect));
    Menu(CM_FILESAVE);
    Does(CM_REROUTELINE, "reroute");
    Click(pane, Middle(pane, pane->FindDisplayObject(note, TextNoteDisplayClass)->rect));
    Does(CM_CHANGETEXTNOTEFONT, "the font dialog");
    Does(CM_EDITTEXTNOTE, "the note editor");
    Click(pane, POINT{60, 560});
    Click(pane, IconOf(pane, first));
    for (UINT id : {CM_EDITRENAME, CM_BLOCKPROPERTIES})
        Does(id, "its dialog");
    Does(CM_OUTPUT0 + 1, "an output hidden");
    const std::string firstName = first->name;
    Does(CM_EDITCUT, "cut");
    EXPECT_EQ(main->FindPowerBlock(firstName.c_str()), nullptr) << ::testing::PrintToString(Boxes());
    Click(pane, IconOf(pane, second));
    Does(CM_EDITDELETE, "delete");
    EXPECT_EQ(std::count(main->blocks.begin(), main->blocks.end(), second), 0) << ::testing::PrintToString(Boxes());
    Does(CM_FILESAVE, "save");
    EXPECT_FALSE(pane->GetProgram()->IsModified()) << ::testing::PrintToString(Boxes());
}

} // namespace
