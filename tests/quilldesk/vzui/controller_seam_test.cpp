// The frame with an application controller in place: start-up in server mode, the recent
// files reopened through it, the page window's close question, the auto-save timer.
#include "recording_controller.h"
#include "frame_fixture.h"
#include "recording_pane.h"

#include "vzui/commandids.h"

#include <algorithm>

namespace {

class WithController : public FrameTest {
protected:
    void SetUp() override
    {
        controller = new RecordingController;
        VZController::Set(controller); // the application object deletes it at exit
        SetPaneFactory(&MakeRecordingPane);
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        SetPaneFactory(nullptr);
        VZController::Set(nullptr);
    }
    bool Called(const std::string& call) const
    {
        return std::find(controller->calls.begin(), controller->calls.end(), call) != controller->calls.end();
    }
    RecordingController* controller = nullptr;
};

TEST_F(WithController, ServerModeStartUpAndShutDown)
{
    controller->local = false;
    Start(nullptr, "LAB : sys : 10.0.0.1");
    EXPECT_TRUE(Called("Init LAB : sys : 10.0.0.1"));
    EXPECT_TRUE(Called("Recover"));
    char title[256];
    GetWindowText(Frame()->GetHandle(), title, sizeof title);
    EXPECT_STREQ(title, "Quillmaker - Lab (Tessavone Server Version 1.06.04)");
    Frame()->SendMessage(WM_TIMER, AutoSaveTimerId);
    Frame()->SendMessage(WM_TIMER, 1);
    EXPECT_EQ(std::count(controller->calls.begin(), controller->calls.end(), "AutoSave"), 1);
    std::vector<std::string>* calls = &controller->calls;
    (void)calls;
    Stop(); // deletes the controller after Terminate
    EXPECT_EQ(VZController::Get(), nullptr);
}

TEST_F(WithController, RecentFileReopenedOrRemovedWhenItFails)
{
    Start("[Quillmaker Past Programs Opened]\nLast Opened 1=Alpha|1|0\nLast Opened 2=Beta|2|0\n"
          "Last Opened 3=Gamma|3|0\n");
    ASSERT_EQ(Frame()->GetRecentFiles().Shown(), 3);
    Frame()->CmRecentFile(4213); // Gamma opens and moves to the top
    EXPECT_TRUE(Called("Open Gamma|3|0"));
    EXPECT_STREQ(Frame()->GetRecentFile(1), "Gamma|3|0");
    EXPECT_STREQ(Frame()->GetRecentFile(2), "Alpha|1|0");
    controller->openAnswer = 1; // Alpha can no longer be opened
    Frame()->CmRecentFile(4212);
    EXPECT_EQ(Frame()->GetRecentFiles().Shown(), 2);
    EXPECT_STREQ(Frame()->GetRecentFile(2), "Beta|2|0");
    char text[64];
    GetMenuString(Frame()->FindSubMenuOf(4129), 4212, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&2 Beta");
}

TEST_F(WithController, OpenTakesTheApplicationsZoom)
{
    Start();
    std::string path = MakeProgramFile("zoomed.ed");
    ASSERT_EQ(Frame()->OpenProgramFile(path.c_str()), 0);
    controller->active = true;
    controller->app.zoom = 150;
    Frame()->CmFileOpen();
    EXPECT_TRUE(Called("Open (chooser)"));
    EXPECT_EQ(PagePane(Frame()->ActivePageWindow())->Zoom, 150);
    // A cancelled chooser changes nothing.
    controller->openAnswer = -1;
    controller->app.zoom = 50;
    Frame()->CmFileOpen();
    EXPECT_EQ(PagePane(Frame()->ActivePageWindow())->Zoom, 150);
}

TEST_F(WithController, CloseQuestionSavesThroughTheController)
{
    Start();
    ASSERT_EQ(Frame()->OpenProgramFile(MakeProgramFile("asked.ed").c_str()), 0);
    EditMDI* window = Frame()->ActivePageWindow();
    window->GetProgram()->SetModified();

    // Yes with a failing save keeps the window.
    controller->saveAnswer = -1;
    win::test::AnswerNextMessageBox(IDYES);
    window->CloseWindow();
    win::test::ProcessEvents();
    EXPECT_EQ(Frame()->GetPageWindows().size(), 1u);
    EXPECT_TRUE(Called("Save"));
    EXPECT_FALSE(Called("Close"));

    // No closes without saving, and the application is closed on the server.
    controller->calls.clear();
    win::test::AnswerNextMessageBox(IDNO);
    window->CloseWindow();
    win::test::ProcessEvents();
    EXPECT_TRUE(Frame()->GetPageWindows().empty());
    EXPECT_FALSE(Called("Save"));
    EXPECT_TRUE(Called("Close"));
}

// Define Voice Items and Fax Items: without a page window a beep (and the status text) and
// nothing opens; with one, a note being edited is ended before the controller's list opens.
TEST_F(WithController, ItemListsWantAPageWindowAndEndANoteEdit)
{
    Start();
    controller->active = true;
    controller->calls.clear();
    win::test::ClearMessageBeeps();
    for (UINT id : {CM_VOICEITEMS, CM_FAXITEMS})
        Frame()->SendMessage(WM_COMMAND, id, 0);
    EXPECT_TRUE(controller->calls.empty());
    EXPECT_EQ(win::test::MessageBeeps().size(), 2u);

    ASSERT_EQ(Frame()->OpenProgramFile(MakeProgramFile("items.ed").c_str()), 0);
    RecordingPane* pane = PagePane(Frame()->ActivePageWindow());
    const int ended = pane->EndedEdits;
    Frame()->SendMessage(WM_COMMAND, CM_VOICEITEMS, 0);
    Frame()->SendMessage(WM_COMMAND, CM_FAXITEMS, 0);
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"VoiceItems", "FaxItems"}));
    EXPECT_EQ(pane->EndedEdits, ended + 2);
}

TEST_F(WithController, ApplicationLosingActivationCancelsADrag)
{
    Start();
    ASSERT_EQ(Frame()->OpenProgramFile(MakeProgramFile("drag.ed").c_str()), 0);
    Frame()->SendMessage(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(PagePane(Frame()->ActivePageWindow())->CancelledDrags, 1);
}

} // namespace
