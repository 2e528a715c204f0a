// The main frame's windows for real, offscreen: page windows on programs opened by path,
// the engine's notification, the frame messages, the layout of the panes, and pictures.
#include "frame_fixture.h"
#include "recording_pane.h"

#include "vzui/iconbox.h"
#include "vzui/statusline.h"
#include "vzui/uimdiclient.h"
#include "vzplt/palettemdi.h"

#include <quillcore.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <filesystem>

namespace {

// Runs the application's real frame in this process and checks what its windows, panes, titles and
// message boxes look like after a command, a frame message or an engine notice. A test writes
// program files into its own directory, opens them by path, acts on the frame, lets pending events
// run and then reads the result. Page panes are replaced by recording ones, which count rebuilds
// and keep the changes they are told of. The pane factory is consulted when a page window is made,
// so it has to be set before a program is opened.
class FrameWindows : public FrameTest {
protected:
    void SetUp() override
    {
        SetPaneFactory(&MakeRecordingPane);
        Start();
        ASSERT_NE(Frame(), nullptr);
    }
    void TearDown() override
    {
        // The frame and its page windows go first, while the factory that made their panes is
        // still set. Clearing it afterwards keeps recording panes out of tests that run later in
        // the same process.
        FrameTest::TearDown();
        SetPaneFactory(nullptr);
    }
    // The program returned is the one the frame calls current once events have run, not something
    // the open call hands back, so it relies on the new window becoming active. The check is an
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value; callers
    // that need the program assert on it themselves.
    Program* Open(const std::string& path)
    {
        EXPECT_EQ(Frame()->OpenProgramFile(path.c_str()), 0);
        win::test::ProcessEvents();
        return Frame()->GetCurrentProgram();
    }
    // Makes a new list at each call, in the frame's own order. A list kept across a close would
    // still hold the closed window's pointer, so the tests ask again after windows open or close.
    // The cast is unchecked and relies on page windows being EditMDI objects.
    std::vector<EditMDI*> Windows() const
    {
        std::vector<EditMDI*> out;
        for (UIMDIChild* c : Frame()->GetPageWindows()) out.push_back(static_cast<EditMDI*>(c));
        return out;
    }
    // The answer is taken before the events run, so it is the message's own result, while windows
    // are looked at only after posted work is done. SendMessage returns once the message is
    // handled, so a record on the caller's stack may be passed.
    LRESULT Send(UINT message, WPARAM w, const void* l)
    {
        LRESULT r = Frame()->SendMessage(message, w, reinterpret_cast<LPARAM>(l));
        win::test::ProcessEvents();
        return r;
    }
    // The record starts zeroed and the copy stops one byte short of the field, so the name has an
    // ending zero whatever its length; a longer name is cut.
    LRESULT ShowBlock(const char* name, int action)
    {
        ShowBlockRecord record{};
        std::strncpy(record.name, name, sizeof record.name - 1);
        record.action = action;
        return Send(ShowBlockMessage, 0, &record);
    }
};

TEST_F(FrameWindows, OpenByPathShowsTheMainPageAndActivatesItAgainByAnotherPath)
{
    std::string path = MakeProgramFile("alpha.ed");
    Program* program = Open(path);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(Windows()[0]->GetPage()->name, "Main");
    EXPECT_EQ(Windows()[0]->GetWindowNumber(), 1);
    char title[128];
    GetWindowText(Windows()[0]->GetHandle(), title, sizeof title);
    EXPECT_STREQ(title, "alpha");
    EXPECT_TRUE(Windows()[0]->IsZoomed());
    EXPECT_EQ(program->openPageWindows, 1);

    // The same file by another spelling of its path: no second program.
    std::string other = dir.root() + "/./sub/../alpha.ed";
    // A path through "sub/.." resolves only if "sub" exists, so the folder is made before the
    // second spelling is opened. With it, both strings lead to the same file, and the window count
    // has to stay at 1.
    std::filesystem::create_directories(dir.root() + "/sub");
    EXPECT_EQ(Frame()->OpenProgramFile(other.c_str()), 0);
    EXPECT_EQ(Send(OpenProgramFileMessage, 0, other.c_str()), 0);
    EXPECT_EQ(Windows().size(), 1u);

    // Message 2028 on a new file opens it without activating it afterwards.
    std::string second = MakeProgramFile("beta.ed");
    EXPECT_EQ(Send(OpenProgramFileMessage, 0, second.c_str()), 0);
    EXPECT_EQ(Windows().size(), 2u);
    // A null path is answered with 0, like a successful open, but leaves the window count at 2.
    EXPECT_EQ(Send(OpenProgramFileMessage, 0, nullptr), 0);
    EXPECT_EQ(Windows().size(), 2u);
}

TEST_F(FrameWindows, AFileThatCannotBeLoadedFails)
{
    // The answer is queued beforehand because a message box has to be answered before the open
    // call can return. The result is 1 for a failure, where a successful open gives 0.
    win::test::AnswerNextMessageBox(IDOK);
    EXPECT_EQ(Frame()->OpenProgramFile((dir.root() + "/missing.ed").c_str()), 1);
    EXPECT_TRUE(Windows().empty());
}

// Window numbers are per program and close up: windows 1 and 2 show one program, and when the
// first closes the second becomes number 1. The program's openPageWindows count follows, from 2 to
// 1.
TEST_F(FrameWindows, TwoPageWindowsOnOneProgram)
{
    Program* program = Open(MakeProgramFile("two.ed"));
    ASSERT_NE(program, nullptr);
    EditMDI* first = Windows()[0];
    EditMDI* second = Frame()->OpenPageWindow(program, program->FindPage("Sub"));
    win::test::ProcessEvents();
    EXPECT_EQ(second->GetWindowNumber(), 2);
    EXPECT_EQ(program->openPageWindows, 2);

    first->CloseWindow();
    win::test::ProcessEvents();
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(Windows()[0], second);
    EXPECT_EQ(second->GetWindowNumber(), 1);
    EXPECT_EQ(program->openPageWindows, 1);

    // With the last page window gone the frame has neither a current program nor a current page.
    // From here on the test reads nothing through the program pointer.
    second->CloseWindow();
    win::test::ProcessEvents();
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(Frame()->GetCurrentProgram(), nullptr);
    EXPECT_EQ(Frame()->GetCurrentPage(), nullptr);
}

TEST_F(FrameWindows, AModifiedProgramAsksBeforeItsWindowCloses)
{
    Program* program = Open(MakeProgramFile("ask.ed"));
    // The modified mark shows in the title as " *" after the file's name without its extension, so
    // "ask.ed" becomes "ask *".
    program->SetModified();
    EditMDI* window = Windows()[0];
    char title[128];
    GetWindowText(window->GetHandle(), title, sizeof title);
    EXPECT_STREQ(title, "ask *");

    // Earlier boxes are forgotten so that the count of 1 below belongs to this close. Cancel has
    // to stop the close, leaving the window in the list.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDCANCEL);
    window->CloseWindow();
    win::test::ProcessEvents();
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Save changes to ask?");
    EXPECT_EQ(win::test::MessageBoxes()[0].caption, "Quillmaker");
    EXPECT_EQ(Windows().size(), 1u);

    // Yes saves the file and closes the window.
    std::filesystem::remove(dir.root() + "/ask.ed");
    // The file was removed just before, so finding it afterwards proves that Yes wrote it and not
    // that the first copy was still there.
    win::test::AnswerNextMessageBox(IDYES);
    window->CloseWindow();
    win::test::ProcessEvents();
    EXPECT_TRUE(Windows().empty());
    EXPECT_TRUE(std::filesystem::exists(dir.root() + "/ask.ed"));
}

// Leaving the designer asks about a changed program once, also when two windows show it.
TEST_F(FrameWindows, ClosingTheFrameAsksOnceAboutAProgramInTwoWindows)
{
    Program* program = Open(MakeProgramFile("twice.ed"));
    Frame()->OpenPageWindow(program, program->FindPage("Sub"));
    win::test::ProcessEvents();
    program->SetModified();
    // Comparing the recorded texts with this one-entry list checks the wording and the number of
    // questions together: a question for each of the two windows would give two entries.
    const std::vector<std::string> asked{"Save changes to twice?"};

    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDCANCEL);
    Frame()->SendMessage(WM_CLOSE);
    win::test::ProcessEvents();
    EXPECT_EQ(win::test::MessageBoxTexts(), asked);
    EXPECT_EQ(Windows().size(), 2u);

    // The record is cleared again, since the first question would otherwise still be in it and
    // make two entries.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDNO);
    // The handle is kept before the close, because the frame must not be asked for it once its
    // window may be gone.
    HWND frame = Frame()->GetHandle();
    Frame()->SendMessage(WM_CLOSE);
    win::test::ProcessEvents();
    EXPECT_EQ(win::test::MessageBoxTexts(), asked);
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(FrameWindows, EngineCodesForOneAndThreePageWindows)
{
    Program* program = Open(MakeProgramFile("codes.ed"));
    Page* main = program->FindPage("Main");
    Page* sub = program->FindPage("Sub");
    // Two more windows on the page already shown make three on "Main" with a separate pane in
    // each. "Sub" has none yet, which the page notice further down depends on.
    EditMDI* second = Frame()->OpenPageWindow(program, main);
    EditMDI* third = Frame()->OpenPageWindow(program, main);
    win::test::ProcessEvents();
    std::vector<RecordingPane*> panes;
    // The panes are collected while just these three windows exist, so the window opened later for
    // "Sub" is not among those checked.
    for (EditMDI* w : Windows()) panes.push_back(PagePane(w));
    for (RecordingPane* p : panes) ASSERT_NE(p, nullptr);
    PowerBlock* begin = main->FindPowerBlock("Begin");
    ASSERT_NE(begin, nullptr);

    // Code 8: the block is rebuilt once, and every window hears of it once.
    qpfNotifyBlock blockRecord{program->handle, begin->handle};
    for (RecordingPane* p : panes) p->Changes.clear();
    // One notice has to leave two changes in each pane, kind 3 and then kind 4. If the block were
    // rebuilt once for each of the three windows, a pane would have heard six.
    Send(EngineNotifyMessage, EngineBlockDefinitionChanged, &blockRecord);
    for (RecordingPane* p : panes) {
        ASSERT_EQ(p->Changes.size(), 2u);
        EXPECT_EQ(p->Changes[0].object, begin);
        EXPECT_EQ(p->Changes[0].kind, 3);
        EXPECT_EQ(p->Changes[1].kind, 4);
    }
    // Code 1 for a block whose gotos match the engine: nothing.
    for (RecordingPane* p : panes) p->Changes.clear();
    Send(EngineNotifyMessage, EngineBlockChanged, &blockRecord);
    for (RecordingPane* p : panes) EXPECT_TRUE(p->Changes.empty());

    // Code 7 rebuilds every window of the program.
    for (RecordingPane* p : panes) p->Rebuilds = 0;
    Send(EngineNotifyMessage, EngineProgramChanged, program->handle);
    for (RecordingPane* p : panes) EXPECT_EQ(p->Rebuilds, 1);

    // Code 10 opens the named page, code 9 activates the main page's window.
    qpfNotifyPageRecord pageRecord{};
    pageRecord.program = program->handle;
    std::strcpy(pageRecord.page, "Sub");
    // No window shows "Sub" yet, so this notice adds a fourth one and makes it active. The main
    // page notice that follows opens nothing: it moves the activation back, and the count is still
    // 4 at the end.
    Send(EngineNotifyMessage, EngineShowPage, &pageRecord);
    ASSERT_NE(Frame()->FindPageWindow(sub), nullptr);
    EXPECT_EQ(Windows().size(), 4u);
    EXPECT_EQ(Frame()->ActivePageWindow()->GetPage(), sub);
    Send(EngineNotifyMessage, EngineShowMainPage, program->handle);
    EXPECT_EQ(Frame()->ActivePageWindow()->GetPage(), main);

    // Codes 6 and 11 and unknown codes answer 0 and change no window.
    qpfNotifyPaletteRecord palette{program->handle, 3};
    qpfNotifyProgramRecord imports{program->handle};
    EXPECT_EQ(Send(EngineNotifyMessage, EngineGroupsChanged, &palette), 0);
    EXPECT_EQ(Send(EngineNotifyMessage, EngineImportsChanged, &imports), 0);
    EXPECT_EQ(Send(EngineNotifyMessage, 12, nullptr), 0);
    EXPECT_EQ(Windows().size(), 4u);
    (void)second;
    (void)third;
}

TEST_F(FrameWindows, CodeNineWithoutAPageWindowDoesNothing)
{
    Program* program = Open(MakeProgramFile("nine.ed"));
    // The engine handle is copied out while the window is still open, so that nothing has to be
    // read through the program after its last window has closed.
    qpfHandleType* handle = program->handle;
    Windows()[0]->CloseWindow();
    win::test::ProcessEvents();
    // Unlike the notice that names a page, this one does not open a window for a program without
    // one; it is answered with 0 and the list stays empty.
    EXPECT_EQ(Send(EngineNotifyMessage, EngineShowMainPage, handle), 0);
    EXPECT_TRUE(Windows().empty());
}

// Block names have the form page, "$", block: "Sub$Begin" is the block "Begin" on page "Sub". A
// name without "$" finds the block on the main page here, as "Begin" does below. The actions come
// in opposing steps: 4 marks and 2 or 8 removes the mark, 16 makes a block current and 32 ends
// that.
TEST_F(FrameWindows, ShowBlockSplitsTheNameAndActs)
{
    Program* program = Open(MakeProgramFile("show.ed"));
    Page* sub = program->FindPage("Sub");
    PowerBlock* subBegin = sub->FindPowerBlock("Begin");
    PowerBlock* mainBegin = program->FindPage("Main")->FindPowerBlock("Begin");
    ASSERT_NE(subBegin, nullptr);

    // Action 4 opens a window for a page without one, and marks.
    ShowBlock("Sub$Begin", 4);
    EditMDI* subWindow = Frame()->FindPageWindow(sub);
    ASSERT_NE(subWindow, nullptr);
    EXPECT_TRUE(subBegin->flags & BlockMarked);
    ShowBlock("Sub$Begin", 2);
    EXPECT_FALSE(subBegin->flags & BlockMarked);

    // Two "$": the page is the part between them.
    ShowBlock("x$Sub$Begin", 4);
    // In "x$Sub$Begin" the leading "x" plays no part, and the same block is marked as for
    // "Sub$Begin".
    EXPECT_TRUE(subBegin->flags & BlockMarked);
    ShowBlock("Sub$Begin", 8);
    EXPECT_FALSE(subBegin->flags & BlockMarked);

    // Action 16 makes the block current; another block takes it over.
    ShowBlock("Begin", 16);
    EXPECT_EQ(UIMDIFrame::CurrentBlock(), mainBegin);
    EXPECT_TRUE(mainBegin->flags & BlockCurrent);
    // Making a block current also tells the page's pane to show it, so the pane's last shown
    // object has to be that block.
    RecordingPane* mainPane = PagePane(Frame()->FindPageWindow(program->FindPage("Main")));
    ASSERT_FALSE(mainPane->Shown.empty());
    EXPECT_EQ(mainPane->Shown.back().object, mainBegin);
    // At most one block is current: moving to the block on "Sub" has to take the flag off the main
    // page's block as well as set the new one, since the flag is kept in the blocks themselves.
    ShowBlock("Sub$Begin", 16);
    EXPECT_FALSE(mainBegin->flags & BlockCurrent);
    EXPECT_TRUE(subBegin->flags & BlockCurrent);
    ShowBlock("Sub$Begin", 32);
    EXPECT_EQ(UIMDIFrame::CurrentBlock(), nullptr);
    EXPECT_FALSE(subBegin->flags & BlockCurrent);

    // Unknown names and a trailing "$" change nothing and answer 0.
    EXPECT_EQ(ShowBlock("Nowhere$Begin", 4), 0);
    EXPECT_EQ(ShowBlock("Sub$", 4), 0);
    EXPECT_EQ(ShowBlock("Missing", 1), 0);
    // wParam -1 forgets the current block.
    ShowBlock("Begin", 16);
    // The -1 stands in the wParam and the record pointer is null, so this case has to be decided
    // before any record is read.
    Frame()->SendMessage(ShowBlockMessage, WPARAM(-1), 0);
    EXPECT_EQ(UIMDIFrame::CurrentBlock(), nullptr);
}

// The designer ends with a program open: its blocks go with it, and none stays current.
TEST_F(FrameWindows, TheCurrentBlockIsForgottenWhenTheDesignerEnds)
{
    Open(MakeProgramFile("current.ed"));
    ShowBlock("Begin", 16);
    // Checked first, because the null expected at the end would prove nothing if no block had
    // become current.
    ASSERT_NE(UIMDIFrame::CurrentBlock(), nullptr);
    // CurrentBlock is a static function, so it can be asked after the frame is gone. Its pointer
    // has to be cleared as the frame ends, or it would still name a block that was deleted with
    // its program.
    Stop();
    EXPECT_EQ(UIMDIFrame::CurrentBlock(), nullptr);
}

TEST_F(FrameWindows, ArrangeChildren)
{
    Program* program = Open(MakeProgramFile("arrange.ed"));
    Frame()->OpenPageWindow(program, program->FindPage("Sub"));
    win::test::ProcessEvents();
    // A page window opens maximised, and maximised windows cover the same area. They are restored
    // first so that tiling and cascading give rectangles that can be told apart.
    for (EditMDI* w : Windows()) w->ShowWindow(SW_SHOWNORMAL);
    win::test::ProcessEvents();

    auto rects = [&] {
        std::vector<TRect> out;
        for (EditMDI* w : Windows()) out.push_back(w->GetWindowRect());
        return out;
    };
    // The right and bottom edges are exclusive, so windows that just touch do not overlap: one
    // ending at 200 and one starting at 200 give 200 < 200, which is false.
    auto overlap = [](const TRect& a, const TRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // The wParam picks the arrangement: 0 tiles, 1 cascades, and 2 leaves the windows where they
    // are.
    Send(ArrangeChildrenMessage, 0, nullptr); // tiled: side by side or one above the other
    std::vector<TRect> tiled = rects();
    EXPECT_FALSE(overlap(tiled[0], tiled[1]));
    Send(ArrangeChildrenMessage, 2, nullptr); // nothing
    std::vector<TRect> same = rects();
    for (std::size_t i = 0; i < same.size(); ++i) EXPECT_EQ(same[i], tiled[i]);
    Send(ArrangeChildrenMessage, 1, nullptr); // cascade: offset diagonally
    std::vector<TRect> cascaded = rects();
    EXPECT_NE(cascaded[0].left, cascaded[1].left);
    EXPECT_NE(cascaded[0].top, cascaded[1].top);

    // The client's Tile command goes through the frame.
    Frame()->GetClientWindow()->SendMessage(WM_COMMAND, CM_TILECHILDREN);
    win::test::ProcessEvents();
    // The windows were cascaded just before, so rectangles equal to the first tiling show that the
    // command really ran and gave the same layout as message value 0.
    std::vector<TRect> again = rects();
    for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i], tiled[i]);
}

TEST_F(FrameWindows, PanesFollowTheirLayoutEntries)
{
    Program* program = Open(MakeProgramFile("layout.ed"));
    EditMDI* window = Windows()[0];
    (void)program;
    // The window opens maximised, so it is restored before it gets its own size. The 400 by 300
    // below is the outer size, while the panes are laid out in the smaller client area.
    window->ShowWindow(SW_SHOWNORMAL);
    window->MoveWindow(0, 0, 400, 300, true);
    win::test::ProcessEvents();
    TRect client = window->GetClientRect();
    // Attr.W and Attr.H follow the client area, not the 400 by 300 given to MoveWindow; the layout
    // is worked out from these client sizes.
    EXPECT_EQ(window->Attr.W, client.Width());
    EXPECT_EQ(window->Attr.H, client.Height());
    for (UIPane* pane : window->Panes()) {
        // The pane interface is not itself a window, so its rectangle is reached through a dynamic
        // cast to the TWindow side of the same object.
        auto* w = dynamic_cast<TWindow*>(pane);
        // The expected rectangle is computed afresh from the pane's own layout entry and the
        // current client size, so the check holds for any entry in the table without fixed numbers
        // here.
        LayoutRect want = ResolveLayoutRect(pane->GetLayoutEntry(), LayoutParent{client.Width(), client.Height(), WS_CHILD});
        TRect r = w->GetWindowRect();
        POINT origin{r.left, r.top};
        // GetWindowRect answers in screen coordinates and the layout in the parent's client
        // coordinates, so the corner is converted before the two are compared. Width and height
        // need no conversion.
        ScreenToClient(window->GetHandle(), &origin);
        EXPECT_EQ((LayoutRect{origin.x, origin.y, r.Width(), r.Height()}), want) << pane->GetLayoutEntry().type;
    }
    // The page pane leaves 14 pixels for each scroll bar.
    TRect page = dynamic_cast<TWindow*>(window->FindPane(PanePage))->GetWindowRect();
    EXPECT_EQ(page.Width(), client.Width() - 14);

    // Minimising changes neither the size attributes nor the panes.
    int w = window->Attr.W, h = window->Attr.H;
    // A minimised window has almost no client area. If that size were taken over, the panes would
    // be squeezed and would have to be laid out again on restore, so the values from before must
    // stay.
    window->ShowWindow(SW_MINIMIZE);
    win::test::ProcessEvents();
    EXPECT_EQ(window->Attr.W, w);
    EXPECT_EQ(window->Attr.H, h);
    EXPECT_EQ(dynamic_cast<TWindow*>(window->FindPane(PanePage))->GetWindowRect().Width(), page.Width());
}

TEST_F(FrameWindows, PaneCapabilityQueries)
{
    Open(MakeProgramFile("query.ed"));
    EXPECT_EQ(Frame()->SendMessage(CapabilityQuery), 1);
    EXPECT_EQ(Windows()[0]->SendMessage(CapabilityQuery), 2);
    EXPECT_EQ(Frame()->SendMessage(ProgramChangedMessage, 0, 1), 0);
    EXPECT_EQ(Frame()->SendMessage(FrameMessage2126), 0);
    // 1234 ends a text edit in the active page pane and answers the pane.
    RecordingPane* pane = PagePane(Windows()[0]);
    // The answer is compared as a TWindow pointer because a pane has more than one base class, and
    // the address of its TWindow part can differ from that of the whole object. Code that receives
    // the number has to cast it back to the same type.
    EXPECT_EQ(Frame()->SendMessage(QueryActiveCanvasMessage), reinterpret_cast<LRESULT>(static_cast<TWindow*>(pane)));
    EXPECT_EQ(pane->EndedEdits, 1);
}

TEST_F(FrameWindows, NoPageWindowRule)
{
    // With no page window open the frame beeps once and gives null, and a save is answered with 0.
    // No message box is involved, unlike in the second half of the test.
    win::test::ClearMessageBeeps();
    EXPECT_EQ(Frame()->ActivePageWindowOrWarn(), nullptr);
    EXPECT_EQ(win::test::MessageBeeps().size(), 1u);
    EXPECT_EQ(Frame()->SaveActiveProgram(), 0);

    // A page window without a page pane: message 19.
    SetPaneFactory(nullptr);
    // Opened after the factory was taken away, so this page window exists but has no page pane.
    // The window rule passes and the pane rule is the one that fails, with its message box.
    Open(MakeProgramFile("bare.ed"));
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDOK);
    EXPECT_EQ(Frame()->ActiveCanvasOrWarn(), nullptr);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Edit child window not found in Edit MDI window.");
}

TEST_F(FrameWindows, ZoomWrittenAtCloseOnlyWithAPageWindow)
{
    Open(MakeProgramFile("zoom.ed"));
    // The zoom is set in the pane alone. Ending the designer has to read it from there while the
    // page window still exists, and write it to the settings file as "Zoom Level=75".
    PagePane(Windows()[0])->Zoom = 75;
    Stop();
    EXPECT_NE(dir.ReadSettings().find("Zoom Level=75"), std::string::npos);
}

TEST_F(FrameWindows, UntitledSaveFolder)
{
    std::filesystem::create_directories(dir.root() + "/qpf/UPROG");
    // The folder is taken from the QPF variable when its "UPROG" subfolder exists. The second
    // value names a folder that was never made, so the result falls back to a path containing
    // "quillmaker".
    setenv("QPF", (dir.root() + "/qpf").c_str(), 1);
    EXPECT_EQ(UIMDIFrame::UntitledSaveFolder(), dir.root() + "/qpf/UPROG");
    setenv("QPF", (dir.root() + "/nothing").c_str(), 1);
    EXPECT_NE(UIMDIFrame::UntitledSaveFolder().find("quillmaker"), std::string::npos);
    // The variable belongs to the whole process and would otherwise reach later tests.
    unsetenv("QPF");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    Open(MakeProgramFile("cwd.ed"));
    // Saving must leave the process's working directory as it was, since relative paths elsewhere
    // depend on it; the directory is read before and after and compared.
    EXPECT_EQ(Frame()->SaveActiveProgram(), 1);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(cwd, after);
}

TEST_F(FrameWindows, ReadOnlyProgramIsNotSavedOver)
{
    Program* program = Open(MakeProgramFile("locked.ed"));
    (void)program;
    std::filesystem::permissions(dir.root() + "/locked.ed", std::filesystem::perms::owner_read);
    // A user such as root can write a file whatever its permission bits say. The save would then
    // not be refused, so the test is skipped where the file is still writable.
    if (access((dir.root() + "/locked.ed").c_str(), W_OK) == 0) GTEST_SKIP() << "running as a user who writes anything";
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDOK);
    EXPECT_EQ(Frame()->SaveActiveProgram(), 0);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Program is set to read only cannot save over.");
}

TEST_F(FrameWindows, PicturesOfTheFrame)
{
    // Needs QUILL_BINARY_DIR in the environment, since a string cannot be built from a null
    // pointer.
    std::string shots = std::string(std::getenv("QUILL_BINARY_DIR")) + "/screenshots";
    std::filesystem::create_directories(shots);
    Frame()->MoveWindow(0, 0, 800, 600, true);
    SetPaneFactory(nullptr); // the page windows as they are until the canvas comes
    Program* program = Open(MakeProgramFile("pictures.ed"));
    Frame()->OpenPageWindow(program, program->FindPage("Sub"));
    win::test::ProcessEvents();
    for (EditMDI* w : Windows()) w->ShowWindow(SW_SHOWNORMAL);
    // The windows have just been restored from their maximised state, because tiling has to be
    // able to give them separate rectangles. The wParam of 0 asks for tiling.
    Frame()->SendMessage(ArrangeChildrenMessage, 0);
    win::test::ProcessEvents();
    ASSERT_TRUE(win::test::SaveWindowPng(Frame()->GetHandle(), shots + "/frame-two-pages.png"));
    // The two tiled page windows share the MDI area without covering each other.
    TRect a = Windows()[0]->GetWindowRect(), b = Windows()[1]->GetWindowRect();
    EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top);
}

} // namespace

namespace {

// The nested popup of the menu bar whose first item is the id.
HMENU NestedPopup(HMENU bar, UINT firstId)
{
    // Looks exactly two levels down: the popups of the bar and the popups inside those. The search
    // goes by the first item's id, so it does not depend on where a popup stands in the bar. An
    // empty nested popup is passed over, and null is returned when none matches.
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        HMENU popup = GetSubMenu(bar, i);
        for (int j = 0; popup && j < GetMenuItemCount(popup); ++j) {
            HMENU nested = GetSubMenu(popup, j);
            if (nested && GetMenuItemCount(nested) > 0 && GetMenuItemID(nested, 0) == firstId) return nested;
        }
    }
    return nullptr;
}

// Turns each item into one line of id, text and state, such as "4250 Low checked", so that a whole
// popup can be compared at once, its order and number of items included.
std::vector<std::string> Items(HMENU menu)
{
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = "";
        GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
        UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        out.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + text + (state & MF_CHECKED ? " checked" : "") +
                      (state & MF_GRAYED ? " grayed" : ""));
    }
    return out;
}

TEST_F(FrameWindows, DynamicPopupsAreRebuiltAtEveryOpening)
{
    using V = std::vector<std::string>;
    HMENU bar = Frame()->GetMenu();
    HMENU diagnostics = NestedPopup(bar, 4253);
    HMENU logLevel = NestedPopup(bar, 4254);
    HMENU outputs = NestedPopup(bar, 4096);
    ASSERT_NE(diagnostics, nullptr);
    ASSERT_NE(logLevel, nullptr);
    ASSERT_NE(outputs, nullptr);
    // Sends the message Windows sends before a popup is shown. The frame refills the popup from
    // the current state at that moment, so a changed level shows only after this call.
    auto open = [&](HMENU popup) { Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0); };

    // The current level checked.
    open(diagnostics);
    EXPECT_EQ(Items(diagnostics), (V{"4253 None", "4250 Low", "4251 Medium checked", "4252 High"}));
    // A level of 6 checks Low and Medium together, so the diagnostics items are not exclusive. In
    // the log level popup below, choosing level 1 moves the single check from High to Low.
    app->SetDiagLevel(6);
    open(diagnostics);
    EXPECT_EQ(Items(diagnostics), (V{"4253 None", "4250 Low checked", "4251 Medium checked", "4252 High"}));
    open(logLevel);
    EXPECT_EQ(Items(logLevel), (V{"4254 Low", "4255 Medium", "4256 High checked"}));
    app->SetLogLevel(1);
    open(logLevel);
    EXPECT_EQ(Items(logLevel), (V{"4254 Low checked", "4255 Medium", "4256 High"}));
    // Without an application and a selected block: one grayed item, also the second time.
    for (int i = 0; i < 2; ++i) {
        // A refill that added items without first emptying the popup would show the grayed line
        // twice on the second pass.
        open(outputs);
        EXPECT_EQ(Items(outputs), (V{"4096 (No block selected) grayed"}));
    }
}

TEST_F(FrameWindows, RenameRefusals)
{
    Program* program = Open(MakeProgramFile("rename.ed"));
    RecordingPane* pane = PagePane(Windows()[0]);
    PowerBlock* begin = program->FindPage("Main")->FindPowerBlock("Begin");
    // Gives the text of the first message box, or an empty string if none came. Boxes are cleared
    // and an answer queued at each call, so every refusal is read on its own.
    auto rename = [&]() -> std::string {
        win::test::ClearMessageBoxes();
        win::test::AnswerNextMessageBox(IDOK);
        Frame()->CmEditRename();
        return win::test::MessageBoxes().empty() ? "" : win::test::MessageBoxes()[0].text;
    };
    EXPECT_EQ(rename(), "Select a PowerBlock before using this command.");
    // The same block entered twice counts as two selected. Both entries are the start block, so
    // the number of blocks has to be checked before what kind of block it is; with a single entry
    // the start block refusal appears.
    pane->Selected = {begin, begin};
    EXPECT_EQ(rename(), "Only one PowerBlock can be configured at a time.");
    pane->Selected = {begin};
    EXPECT_EQ(rename(), "You can not rename the Start Block.");
}

} // namespace

namespace {

// The child's rectangle comes in screen coordinates, so both corners are converted to the parent's
// client area. Strips and panes can then be compared with each other and with the client
// rectangle.
TRect RectIn(HWND parent, TWindow* child)
{
    TRect r = child->GetWindowRect();
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(parent, &tl);
    ScreenToClient(parent, &br);
    return TRect(tl.x, tl.y, br.x, br.y);
}

// From top to bottom the client area holds the tool bar, 31 pixels high, then the MDI client and
// then the status line, with no gap or overlap: each edge has to equal its neighbour's.
TEST_F(FrameWindows, LayoutOfTheStripsAndTheMDIClient)
{
    HWND frame = Frame()->GetHandle();
    TRect client = Frame()->GetClientRect();
    TRect bar = RectIn(frame, Frame()->GetToolBar());
    TRect line = RectIn(frame, Frame()->GetStatusLine());
    TRect mdi = RectIn(frame, Frame()->GetClientWindow());
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.Height(), 31);
    EXPECT_EQ(mdi.top, bar.bottom);
    EXPECT_EQ(mdi.bottom, line.top);
    EXPECT_EQ(line.bottom, client.bottom);
    // The docked block palette takes its strip at the left.
    EXPECT_EQ(mdi.left, Frame()->GetMainWindowObject()->GetPaletteManager()->GetDockedSize().cx);
    EXPECT_EQ(mdi.right, client.right);

    // Hidden strips give their room to the MDI client.
    Frame()->GetStatusLine()->SetVisible(false);
    // Hiding a strip is followed by a new layout once events have run. With the status line gone
    // the MDI client reaches the bottom, and with the tool bar gone too it has the full client
    // height.
    win::test::ProcessEvents();
    EXPECT_EQ(RectIn(frame, Frame()->GetClientWindow()).bottom, client.bottom);
    EXPECT_FALSE(Frame()->GetStatusLine()->IsWindowVisible());
    Frame()->GetToolBar()->SetVisible(false);
    win::test::ProcessEvents();
    EXPECT_EQ(RectIn(frame, Frame()->GetClientWindow()).top, 0);
    EXPECT_EQ(RectIn(frame, Frame()->GetClientWindow()).Height(), client.Height());
}

TEST_F(FrameWindows, StartPictureHasMenuToolBarInSixGroupsStatusLineAndAnEmptyArea)
{
    Frame()->MoveWindow(0, 0, 800, 600, true);
    win::test::ProcessEvents();
    HWND frame = Frame()->GetHandle();
    std::string shots = std::string(std::getenv("QUILL_BINARY_DIR")) + "/screenshots";
    std::filesystem::create_directories(shots);
    ASSERT_TRUE(win::test::SaveWindowPng(frame, shots + "/frame-start.png"));

    // Where the client area lies in the picture (the picture starts at the window's corner).
    TRect window = Frame()->GetWindowRect();
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    // The offset from the window's corner to its client area, needed because pictures include the
    // border and menu. With a window at (0, 0) and a client origin at (4, 42), client point (10,
    // 5) is picture point (14, 47).
    int dx = origin.x - window.left, dy = origin.y - window.top;
    auto pixel = [&](int x, int y) { return win::test::WindowPixel(frame, x + dx, y + dy); };

    // The menu bar above the client area holds dark text.
    bool text = false;
    for (int x = 0; x < 60 && !text; ++x)
        for (int y = -dy; y < 0 && !text; ++y) {
            // Here y runs from -dy up to -1, so y + dy covers the picture's rows above the client
            // area. A pixel counts as dark text when its red, green and blue are all below 80.
            COLORREF c = win::test::WindowPixel(frame, x + dx, y + dy);
            text = c != CLR_INVALID && GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
        }
    EXPECT_TRUE(text);

    // Six groups of buttons: a gap wider than a button's border between neighbours.
    std::vector<TRect> buttons;
    for (TWindow* child : Frame()->GetToolBar()->GetChildren()) buttons.push_back(RectIn(frame, child));
    ASSERT_EQ(buttons.size(), 15u);
    // The order of the children need not be their order on screen, and the gaps below make sense
    // only between neighbours from left to right.
    std::sort(buttons.begin(), buttons.end(), [](const TRect& a, const TRect& b) { return a.left < b.left; });
    int groups = 1;
    // The comparison adds 1 for each gap of 8 pixels or more. A button ending at 40 and the next
    // starting at 48 open a new group, while a gap of 7 does not. Starting from 1, five wide gaps
    // make the six groups.
    for (std::size_t i = 1; i < buttons.size(); ++i) groups += buttons[i].left - buttons[i - 1].right >= 8;
    EXPECT_EQ(groups, 6);
    EXPECT_EQ(buttons[0].left, 8);
    // A button's picture differs from the strip behind it.
    COLORREF strip = pixel(4, 15);
    // The strip's colour was taken at x = 4, left of the first button at 8, and so from the bare
    // background. One differing pixel inside the button is enough to show that it was drawn.
    bool drawn = false;
    for (int x = buttons[0].left; x < buttons[0].right && !drawn; ++x)
        for (int y = buttons[0].top; y < buttons[0].bottom && !drawn; ++y) drawn = pixel(x, y) != strip;
    EXPECT_TRUE(drawn);

    // The empty MDI area is one colour; the status line at the bottom is not that colour everywhere.
    TRect mdi = RectIn(frame, Frame()->GetClientWindow());
    COLORREF area = pixel(mdi.left + 10, mdi.top + 10);
    // Takes seven points down the diagonal, from one eighth to seven eighths of the area, and
    // expects the colour of the point near the corner. A page window left open would be likely to
    // break the match.
    for (int i = 1; i < 8; ++i) EXPECT_EQ(pixel(mdi.left + i * mdi.Width() / 8, mdi.top + i * mdi.Height() / 8), area);
    TRect line = RectIn(frame, Frame()->GetStatusLine());
    bool grip = false;
    // Searches a square at the right end of the status line, as wide as the line is high, for a
    // pixel unlike one near the top of the line's middle.
    for (int x = line.right - line.Height(); x < line.right && !grip; ++x)
        for (int y = line.top; y < line.bottom && !grip; ++y) grip = pixel(x, y) != pixel(line.left + line.Width() / 2, line.top + 2);
    EXPECT_TRUE(grip);
}

} // namespace

namespace {

TEST_F(FrameWindows, MenuHintsFollowThePopupAlsoWithAMaximisedPageWindow)
{
    HMENU bar = Frame()->GetMenu();
    // The item position is 0 for every popup asked about here, so the hint can depend only on the
    // menu handle in the lParam. That is what keeps it right when the positions in the bar shift.
    auto select = [&](UINT item, UINT flags, HMENU menu) {
        Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(menu));
        return std::string(Frame()->GetStatusLine()->GetText());
    };
    HMENU file = Frame()->FindSubMenuOf(4129);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(select(0, MF_POPUP, file), "Program management commands.");
    // The hint text is kept, because the nested popup that follows must leave exactly this text
    // standing.
    std::string open = select(4129, 0, file);
    EXPECT_FALSE(open.empty());
    // A nested popup has no hint: the text stays.
    HMENU diagnostics = NestedPopup(bar, 4253);
    EXPECT_EQ(select(0, MF_POPUP, diagnostics), open);
    // The menu closing clears it.
    EXPECT_EQ(select(0, MF_POPUP, nullptr), "");

    // A maximised page window puts its system menu first in the bar; the hints stay.
    Open(MakeProgramFile("hints.ed"));
    // The case depends on the page window being maximised, since only then does its system menu
    // take the first place in the bar.
    ASSERT_TRUE(Windows()[0]->IsZoomed());
    EXPECT_EQ(select(0, MF_POPUP, Frame()->FindSubMenuOf(4129)), "Program management commands.");
    EXPECT_EQ(select(0, MF_POPUP, Frame()->FindSubMenuOf(24361)), "Window management commands.");
    // A move over the frame's border, or over the empty MDI area, clears the text.
    Frame()->SetStatusText("something", 0);
    Frame()->SendMessage(NonClientMouseMove, HTCAPTION, 0);
    EXPECT_STREQ(Frame()->GetStatusLine()->GetText(), "");
    Frame()->SetStatusText("something", 0);
    // The text was set again after the border move had cleared it. Otherwise an empty text here
    // would not show that the move over the MDI client did anything.
    Frame()->GetClientWindow()->SendMessage(WM_MOUSEMOVE, 0, 0);
    EXPECT_STREQ(Frame()->GetStatusLine()->GetText(), "");
}

// The mouse moving over the real menu bar is a non-client move of the frame: the text goes.
TEST_F(FrameWindows, MovingOverTheMenuBarClearsTheStatusText)
{
    Frame()->SetStatusText("something", 0);
    // The point lies half a menu bar's height down from the top. The mouse is moved by the test
    // helper instead of sending the frame its non-client message directly, so the route from
    // pointer to message is covered too.
    win::test::MouseInWindow(Frame()->GetHandle(), WM_MOUSEMOVE, 200, ::GetSystemMetrics(SM_CYMENU) / 2);
    win::test::ProcessEvents();
    EXPECT_STREQ(Frame()->GetStatusLine()->GetText(), "");
}

TEST_F(FrameWindows, TemporaryStatusTextOfTheNoPageWindowRule)
{
    win::test::ClearMessageBeeps();
    EXPECT_EQ(Frame()->ActivePageWindowOrWarn(), nullptr);
    EXPECT_STREQ(Frame()->GetStatusLine()->GetText(), "Select window containing a program before executing this command.");
    // The warning is held at priority 3, so a text set with priority 0 cannot replace it, and the
    // next check finds the warning still there.
    EXPECT_EQ(Frame()->GetStatusLine()->GetPriority(), 3);
    // An ordinary text does not replace it while it holds.
    Frame()->SetStatusText("ordinary", 0);
    EXPECT_STREQ(Frame()->GetStatusLine()->GetText(), "Select window containing a program before executing this command.");
}

} // namespace

#include <win/dialog_testing.h>

namespace {

TEST_F(FrameWindows, RenameThroughTheDialogAsksAgainForANameInUse)
{
    Program* program = Open(MakeProgramFile("renamed.ed"));
    Page* main = program->FindPage("Main");
    PowerBlockIcon* icon = BlockIconSet->FindIconByType(402);
    ASSERT_NE(icon, nullptr);
    // The page is made active before a block is constructed on it. The constructor already creates
    // the block in the engine, which the check for a non-null handle confirms before the page
    // receives it.
    main->Activate();
    int retry = 0;
    auto* block = new PowerBlock(main, "Welcome", icon->info, icon, 200, 100, retry);
    ASSERT_NE(block->handle, nullptr);
    main->AddPowerBlock(block);
    RecordingPane* pane = PagePane(Windows()[0]);
    pane->Selected = {block};
    pane->Rebuilds = 0;

    std::vector<std::string> titles;
    auto type = [&](const char* text, int button) {
        // The script runs later, when the dialog opens, after this lambda has returned. The text
        // and button are therefore captured by value, while the titles are captured by reference
        // and live until the test ends.
        win::test::ScriptNextDialog([&titles, text, button](HWND dialog) {
            char title[128];
            GetWindowText(dialog, title, sizeof title);
            titles.push_back(title);
            if (text) win::test::TypeDlgItemText(dialog, 101, text);
            win::test::ClickDlgButton(dialog, button);
        });
    };
    // "Begin" is taken: the engine asks for another name and the dialog comes again.
    type("Begin", IDOK);
    // Both scripts are queued before the command starts, because the command does not return until
    // its dialogs are done. They are used in order: "Begin" is refused, then "Greeting" is
    // accepted.
    type("Greeting", IDOK);
    Frame()->CmEditRename();
    EXPECT_EQ(block->name, "Greeting");
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Rename Block Welcome");
    // The refused name must not reach the pane; one rebuild belongs to the one rename that
    // succeeded.
    EXPECT_EQ(pane->Rebuilds, 1);

    // Cancel keeps the name.
    type("Other", IDCANCEL);
    Frame()->CmEditRename();
    EXPECT_EQ(block->name, "Greeting");
}

} // namespace

namespace {

TEST_F(FrameWindows, UntitledProgramIsSavedUnderTheAskedNameInTheUntitledFolder)
{
    std::filesystem::create_directories(dir.root() + "/qpf/UPROG");
    setenv("QPF", (dir.root() + "/qpf").c_str(), 1);
    // Built in memory with no file behind it. The path "Untitled" is what makes the save ask for a
    // name.
    auto* program = new Program("Untitled", 0);
    auto* main = new Page(program, "Main", MainPageType, 0);
    program->AddPage(main);
    main->AddSubPageBlocks(MainPageType);
    EditMDI* window = Frame()->OpenPageWindow(program, main);
    win::test::ProcessEvents();
    (void)window;
    // The user types just "fresh"; the save adds the ".ed" extension and the untitled folder,
    // giving "fresh.ed" under "UPROG". The script is queued before the save, which waits for the
    // dialog.
    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 100, "fresh");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    win::test::ClearDialogsShown();
    win::test::ClearMessageBoxes();
    EXPECT_EQ(Frame()->SaveActiveProgram(), 1);
    EXPECT_TRUE(win::test::MessageBoxes().empty());
    unsetenv("QPF");
    EXPECT_TRUE(std::filesystem::exists(dir.root() + "/qpf/UPROG/fresh.ed"));
    char title[64];
    GetWindowText(Frame()->GetPageWindows()[0]->GetHandle(), title, sizeof title);
    EXPECT_STREQ(title, "fresh");
    // Cancelled: nothing saved.
    program->SetFilePath("Untitled");
    // The path was set back to "Untitled" so that the save asks again; after the first save the
    // program has a real path. A cancelled dialog is answered with 0, like a save that failed.
    win::test::ScriptNextDialog([](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    EXPECT_EQ(Frame()->SaveActiveProgram(), 0);
}

} // namespace

namespace {

TEST_F(FrameWindows, BlocksChildHasNoFrameAndMaximisingRelaysThePanes)
{
    const LayoutGroup* palette = LayoutGroupFor(PaneLayoutTable, LayoutPaletteWindow);
    // A local object, so it is destroyed at the end of the test body, before TearDown closes the
    // frame that holds its parent. Its size and panes are checked straight after construction.
    UIMDIChild blocks(*Frame()->GetClientWindow(), *palette, "Blocks");
    for (DWORD bit : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_HSCROLL, WS_VSCROLL})
        EXPECT_EQ(blocks.Attr.Style & bit, 0u) << bit;
    // Placed by its header in the MDI client, a strip at the left over the full height.
    TRect client = Frame()->GetClientWindow()->GetClientRect();
    EXPECT_EQ(blocks.Attr.W, 200);
    EXPECT_EQ(blocks.Attr.H, client.Height());
    // Its scroll bar and divider come from the pane factory, the other panes from the palette.
    EXPECT_NE(blocks.FindPane(PaneVScrollBar), nullptr);
    EXPECT_NE(blocks.FindPane(PaneDivider), nullptr);
    EXPECT_EQ(blocks.FindPane(PaneGroupPalette), nullptr);

    Program* program = Open(MakeProgramFile("relay.ed"));
    (void)program;
    EditMDI* window = Windows()[0];
    RecordingPane* pane = PagePane(window);
    window->ShowWindow(SW_SHOWNORMAL);
    window->MoveWindow(10, 10, 300, 200, true);
    win::test::ProcessEvents();
    // The count is taken afresh before each change of state and compared with "greater than". The
    // test asks only that the panes are laid out again, not how many times.
    int refreshes = pane->Refreshes;
    window->ShowWindow(SW_SHOWMAXIMIZED);
    win::test::ProcessEvents();
    EXPECT_GT(pane->Refreshes, refreshes);
    refreshes = pane->Refreshes;
    window->ShowWindow(SW_RESTORE);
    win::test::ProcessEvents();
    EXPECT_GT(pane->Refreshes, refreshes);
}

} // namespace

namespace {

TEST_F(FrameWindows, CodeOneBringsAGotoTheEngineMadeIntoEveryWindowOnce)
{
    Program* program = Open(MakeProgramFile("gotos.ed"));
    Page* main = program->FindPage("Main");
    PowerBlockIcon* icon = BlockIconSet->FindIconByType(402);
    ASSERT_NE(icon, nullptr);
    // The page is made active before the block is built, as the block is created in the engine by
    // its constructor; the handle check below guards against going on without it.
    main->Activate();
    int retry = 0;
    auto* target = new PowerBlock(main, "Target", icon->info, icon, 300, 100, retry);
    ASSERT_NE(target->handle, nullptr);
    main->AddPowerBlock(target);
    Frame()->OpenPageWindow(program, main);
    Frame()->OpenPageWindow(program, main);
    win::test::ProcessEvents();
    ASSERT_EQ(Windows().size(), 3u);
    PowerBlock* begin = main->FindPowerBlock("Begin");
    // Opening windows and adding the block may already have told the panes of changes. They are
    // emptied here so that what follows comes from the engine's goto alone.
    for (EditMDI* w : Windows()) PagePane(w)->Changes.clear();

    // The engine connects the block on its own; its notification brings the goto in.
    ASSERT_EQ(qpfCreateGoto(begin->handle, target->handle, 0), 0);
    // The engine's own notice is handled here, before the test sends one by hand. By the second
    // notice the block's gotos already match the engine, so it must add neither a goto nor a
    // change.
    win::test::ProcessEvents();
    qpfNotifyBlock record{program->handle, begin->handle};
    Send(EngineNotifyMessage, EngineBlockChanged, &record); // nothing left to do
    EXPECT_EQ(begin->gotos.size(), 1u);
    for (EditMDI* w : Windows()) {
        const auto& changes = PagePane(w)->Changes;
        // Two changes per pane, kinds 3 and 4, are what a single update gives. Handling the goto
        // again on the second notice would raise this to four.
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].kind, 3);
        EXPECT_EQ(changes[1].kind, 4);
        EXPECT_EQ(changes[1].object, begin);
    }
}

} // namespace

namespace {

// Code 6: the palette empties and shows the program named again, whichever it showed;
// code 11: every program named reloads its imported applications from the engine.
TEST_F(FrameWindows, EngineCodesSixAndElevenActOnTheProgramNamed)
{
    Program* alpha = Open(MakeProgramFile("alpha.ed"));
    Frame()->OpenPageWindow(alpha, alpha->FindPage("Sub"));
    Program* beta = Open(MakeProgramFile("beta.ed"));
    ASSERT_NE(alpha, beta);
    PaletteMDI* palette = Frame()->GetCurrentPalette();
    ASSERT_NE(palette, nullptr);
    // Beta was opened last, so the palette follows it. The notice for alpha can then be seen to
    // move the palette to a program that is not the active one.
    ASSERT_EQ(palette->GetProgram(), beta);

    qpfNotifyPaletteRecord groups{alpha->handle, 3};
    EXPECT_EQ(Send(EngineNotifyMessage, EngineGroupsChanged, &groups), 0);
    EXPECT_EQ(palette->GetProgram(), alpha);
    // A null handle matches no program, so the notice is answered with 0 and the palette keeps
    // showing alpha.
    qpfNotifyPaletteRecord nobody{nullptr, 3};
    EXPECT_EQ(Send(EngineNotifyMessage, EngineGroupsChanged, &nobody), 0);
    EXPECT_EQ(palette->GetProgram(), alpha);

    // A library the engine builds from a third program, imported into alpha behind the
    // designer's back: the notice brings its group in, alpha's only.
    std::string libPath = dir.root() + "/Billing.ed";
    {
        // The library's source program lives only inside this block and is gone before the import,
        // which then works from the built file alone. Its blocks and goto have to be in place
        // before the engine builds it.
        Program library(libPath.c_str(), 0);
        auto* libMain = new Page(&library, "Main", MainPageType, 0);
        library.AddPage(libMain);
        libMain->AddSubPageBlocks(MainPageType);
        libMain->Activate();
        PowerBlockIcon* icon = BlockIconSet->FindIconByType(396);
        ASSERT_NE(icon, nullptr);
        int retry = 0;
        auto* end = new PowerBlock(libMain, "End", icon->info, icon, 300, 100, retry);
        libMain->AddPowerBlock(end);
        ASSERT_NE(libMain->FindPowerBlock("Begin")->AddGoto(end, "Start", 0), nullptr);
        library.Activate();
        ASSERT_EQ(qpfBuildProgram(libPath.c_str(), 7, 2001, 0, nullptr, 0, 0, 0), qpfOK);
        ASSERT_EQ(qpfBuildLibrary(libPath.c_str()), qpfOK);
    }
    // The library's program was made active for the build, so alpha is activated again before
    // anything is imported into it. The name that comes back, "Billing.2001", joins the file's
    // name with the 2001 passed to the build.
    alpha->Activate();
    ASSERT_STREQ(qpfImportRLL(alpha->handle, (dir.root() + "/Billing.rll").c_str(), nullptr), "Billing.2001");
    win::test::ProcessEvents(); // the engine's own notice
    ASSERT_EQ(alpha->importGroups.size(), 1u);
    EXPECT_EQ(alpha->importGroups.front()->icons.size(), 1u);
    EXPECT_TRUE(beta->importGroups.empty());
    // Removed in the engine and told again: the group goes.
    ASSERT_EQ(qpfRemoveRLL(alpha->handle, "Billing.2001"), qpfOK);
    // The removal is made directly in the engine. The record then names alpha, and the reload
    // finds no import left, so the group has to disappear from the designer's list.
    qpfNotifyProgramRecord imports{alpha->handle};
    EXPECT_EQ(Send(EngineNotifyMessage, EngineImportsChanged, &imports), 0);
    EXPECT_TRUE(alpha->importGroups.empty());
}

} // namespace

namespace {

// A save that fails (its folder is gone) is told and answered 0, not 1.
TEST_F(FrameWindows, AFailedSaveIsAnsweredAsNotSaved)
{
    std::filesystem::create_directories(dir.root() + "/gone");
    Program* program = Open(MakeProgramFile("gone/lost.ed"));
    ASSERT_NE(program, nullptr);
    std::filesystem::remove_all(dir.root() + "/gone");
    win::test::ClearMessageBoxes();
    // Three answers are queued although one box is expected, so that a surplus box would still be
    // closed and then be reported by the count below.
    for (int i = 0; i < 3; ++i) win::test::AnswerNextMessageBox(IDOK);
    EXPECT_EQ(Frame()->SaveActiveProgram(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.root() + "/gone/lost.ed"));
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u); // the user is told
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Error opening selected file.");
    // With the folder back, the same program saves without being reopened, so the failed attempt
    // must leave it in a state that can be saved again.
    std::filesystem::create_directories(dir.root() + "/gone");
    EXPECT_EQ(Frame()->SaveActiveProgram(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.root() + "/gone/lost.ed"));
}

} // namespace

namespace {

// Records whose texts fill their fields without an end are read within the fields: the
// names are cut, nothing is found, nothing opens.
TEST_F(FrameWindows, UnendedRecordTextsAreReadWithinTheirFields)
{
    Program* program = Open(MakeProgramFile("bounds.ed"));
    ASSERT_EQ(Windows().size(), 1u);
    qpfNotifyPageRecord page{};
    page.program = program->handle;
    // Fills the whole field with letters and leaves no ending zero, so a reader that looked for
    // one would run on into memory past the field.
    std::memset(page.page, 'S', sizeof page.page);
    EXPECT_EQ(Send(EngineNotifyMessage, EngineShowPage, &page), 0);
    EXPECT_EQ(Windows().size(), 1u);

    ShowBlockRecord record{};
    std::memset(record.name, 'x', sizeof record.name);
    // Copies nine letters without their ending zero, so the name reads "Sub$Begin" followed by the
    // "x" bytes up to the field's end. The page part is right, but no block has that long a name.
    std::memcpy(record.name, "Sub$Begin", 9);
    record.action = 4;
    EXPECT_EQ(Send(ShowBlockMessage, 0, &record), 0);
    // Action 4 would have marked "Begin" had the name matched, so the missing mark shows that the
    // extra letters were read as part of the name.
    EXPECT_FALSE(program->FindPage("Sub")->FindPowerBlock("Begin")->flags & BlockMarked);
}

} // namespace
