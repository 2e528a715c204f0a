// The File commands of the running designer against the test server, through the frame's
// commands with the chooser and the message boxes scripted: an application's life (New,
// edit, Save, Close, reopen from the recent files), the refusals the controller sees itself,
// Delete with confirmation, a close the server refuses and one whose lock was taken over.
#include "online_designer.h"

#include "canvas/editchild.h"
#include "model/uiprog.h"
#include "vzui/commandids.h"
#include "vzui/editmdi.h"
#include "vzui/vzcommand.h"

#include <gtest/gtest.h>
#include <quillserv.h>
#include <screenshots.h>

#include <fstream>

namespace {

constexpr const char kIncomplete[] = "Incomplete applications cannot be put into service.";
constexpr const char kForbidden[] =
    "A filename cannot contain any of the following characters:\n  \\ / : * ? \" < > |";

class FileCommands : public OnlineDesigner {
protected:
    // A new application through File > New, open in its page window.
    void NewApp(const std::string& name)
    {
        Choose(name);
        Command(CM_FILENEW);
        ASSERT_EQ(ActiveName(), name) << ::testing::PrintToString(Boxes());
    }
    Program* ActiveProgram() const { return Frame()->GetCurrentProgram(); }
    // The same administrator in another designer takes the lock of application `id` over from
    // this one; the working version it then holds.
    std::string TakeOverLock(const std::string& id)
    {
        const std::string entry = "(&(objectClass=APPLICATION)(appid=" + id + "))";
        const std::string working = server().Values(entry, "workingvernum").at(0);
        quill::testing::BeanClient other;
        EXPECT_EQ(other.Login(user_.mailbox, user_.location, "Good-pass-3700"), S_OK);
        const std::string ctx = other.Context();
        EXPECT_EQ(other.Lock(ctx, 1, std::stol(id),
                             "(&(objectclass=APPLICATION)(apppreviousvernum=65535)(lockinguser=" + user_.mailbox +
                                 ")(appvernum=" + working + "))",
                             1),
                  S_OK);
        EXPECT_LT(other.Lock(ctx, 1, std::stol(id),
                             "(&(objectclass=APPLICATION)(volumeid=1)(lockingpc=1.1.1.1)(lockinguser=" + user_.mailbox +
                                 "))",
                             0),
                  0);
        const std::string taken = server().Values(entry, "workingvernum").at(0);
        EXPECT_NE(taken, working);
        return taken;
    }
    // Adds a block to the active page window's page.
    void AddBlock()
    {
        auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
        ASSERT_NE(pane, nullptr);
        pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(EndBlockType), 300, 200);
    }
    int ServerValueCount(const std::string& filter) { return static_cast<int>(server().Values(filter, "dn").size()); }
    // Brings the open application's page window to the front.
    void Activate(const std::string& name)
    {
        Program* program = nullptr;
        for (int i = 0; i < Controller()->GetUserAppCount(); ++i)
            if (Controller()->GetUserAppAt(i)->GetName() == name.c_str())
                program = Controller()->GetUserAppAt(i)->GetProgram();
        for (UIMDIChild* window : Frame()->GetPageWindows())
            if (auto* page = dynamic_cast<EditMDI*>(window); page && page->GetProgram() == program)
                Frame()->ActivatePageWindow(window);
        win::test::ProcessEvents();
        ASSERT_EQ(ActiveName(), name);
    }
};

TEST_F(FileCommands, AnApplicationsLifeThroughTheMenus)
{
    WriteSettings("[Main]\nAuto Name=TRUE\n");
    Start();
    ASSERT_NE(Controller(), nullptr);
    for (UINT id : {CM_FILENEW, CM_FILEOPEN, CM_FILEDELETE, CM_FILELOCKS, CM_AUTOSAVEOPTIONS})
        EXPECT_FALSE(Grayed(id)) << id;
    for (UINT id : {CM_FILESAVE, CM_FILESAVEAS, CM_FILEEXPORT, CM_FILEPROPERTIES}) EXPECT_TRUE(Grayed(id)) << id;

    // A name no file can carry is refused and the chooser shows again, with a fresh ID.
    Choose("a:b");
    win::test::AnswerNextMessageBox(IDOK);
    Choose("Life One", 0, "filecmd_online_new_chooser.png");
    Command(CM_FILENEW);
    ASSERT_EQ(Boxes(), std::vector<std::string>{kForbidden});
    EXPECT_EQ(win::test::MessageBoxes()[0].caption, "Quillmaker");
    ASSERT_EQ(win::test::DialogsShown().size(), 2u);
    ASSERT_EQ(ActiveName(), "Life One");
    const LONG id = Controller()->GetActiveUserApp()->GetAppID();
    EXPECT_TRUE(VZUserApp::IsValidApplicationId(id));
    EXPECT_TRUE(std::filesystem::exists(LocalFile("Life One")));
    EXPECT_STREQ(Frame()->GetRecentFile(1), ("Life One|" + std::to_string(id) + "|1").c_str());
    for (UINT id : {CM_FILESAVE, CM_FILESAVEAS, CM_FILEPROPERTIES}) EXPECT_FALSE(Grayed(id)) << id;

    // An edit on the canvas, saved to the server.
    Page* main = ActiveProgram()->FindMainPage();
    ASSERT_NE(main, nullptr);
    auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
    ASSERT_NE(pane, nullptr);
    const int before = static_cast<int>(main->blocks.size());
    pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(EndBlockType), 300, 200);
    EXPECT_EQ(static_cast<int>(main->blocks.size()), before + 1);
    EXPECT_TRUE(ActiveProgram()->IsModified());
    win::test::SaveWindowPng(Frame()->GetHandle(), quill::testing::ScreenshotPath("applications/filecmd_online_edited.png"));
    Command(CM_FILESAVE);
    EXPECT_FALSE(ActiveProgram()->IsModified()) << ::testing::PrintToString(Boxes());

    // Closed: off the server's locks, the local files gone.
    Command(CM_FILECLOSE);
    EXPECT_EQ(Controller()->GetUserAppCount(), 0);
    EXPECT_EQ(Frame()->GetCurrentProgram(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(LocalFile("Life One")));

    // Opened again from the recent files: the edit came back from the server.
    Command(CM_RECENTFILE0);
    ASSERT_EQ(ActiveName(), "Life One") << ::testing::PrintToString(Boxes());
    EXPECT_EQ(static_cast<int>(ActiveProgram()->FindMainPage()->blocks.size()), before + 1);
    EXPECT_FALSE(ActiveProgram()->IsModified());

    // The same entry again while it is open: the workspace already has it.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_RECENTFILE0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The requested application is already open in the workspace."});
    // The boxes name the active application.
    EXPECT_EQ(win::test::MessageBoxes().at(0).caption, "Life One - Quillmaker");
    EXPECT_EQ(Controller()->GetUserAppCount(), 1);
    win::test::SaveWindowPng(Frame()->GetHandle(), quill::testing::ScreenshotPath("applications/filecmd_online_reopened.png"));

    // Saved under a new name and ID: the same record carries them, the old local files go.
    win::test::ClearMessageBoxes();
    Choose("Life Two");
    Command(CM_FILESAVEAS);
    ASSERT_EQ(ActiveName(), "Life Two") << ::testing::PrintToString(Boxes());
    const LONG second = Controller()->GetActiveUserApp()->GetAppID();
    EXPECT_NE(second, id);
    EXPECT_EQ(Controller()->GetUserAppCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(LocalFile("Life Two")));
    EXPECT_FALSE(std::filesystem::exists(LocalFile("Life One")));
    EXPECT_STREQ(Frame()->GetRecentFile(1), ("Life Two|" + std::to_string(second) + "|1").c_str());
    EXPECT_GT(ServerValueCount("(&(objectClass=APPPROFILE)(appname=Life Two))"), 0);
}

// A cancelled Exit leaves every application open and locked on the server: the first one,
// answered No, is not closed while a later window still says Cancel.
TEST_F(FileCommands, ACancelledExitKeepsEveryApplicationLocked)
{
    WriteSettings("[Main]\nAuto Name=TRUE\n");
    Start();
    for (const char* name : {"Exit First", "Exit Second"}) {
        NewApp(name);
        auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
        ASSERT_NE(pane, nullptr);
        pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(EndBlockType), 300, 200);
    }
    auto lockedBy = [&](const char* name) {
        return server().Values(std::string("(&(objectclass=APPLICATION)(appname=") + name + "))", "lockinguser");
    };
    ASSERT_EQ(lockedBy("Exit First"), std::vector<std::string>{user_.mailbox});
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDNO);
    win::test::AnswerNextMessageBox(IDCANCEL);
    Command(CM_FILEEXIT);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Save changes to Exit First?", "Save changes to Exit Second?"}));
    EXPECT_EQ(Controller()->GetUserAppCount(), 2);
    for (const char* name : {"Exit First", "Exit Second"})
        EXPECT_EQ(lockedBy(name), std::vector<std::string>{user_.mailbox}) << name;
}

TEST_F(FileCommands, RefusalsTheControllerSeesItself)
{
    Start();
    NewApp("Refuse One");
    const LONG firstId = Controller()->GetActiveUserApp()->GetAppID();
    NewApp("Refuse Two");
    ASSERT_EQ(Controller()->GetUserAppCount(), 2);

    // Save As onto the ID of the other open application: 8024, OK chooses again.
    win::test::ClearMessageBoxes();
    Choose("Refuse Three", firstId);
    win::test::AnswerNextMessageBox(IDOK);
    CancelChooser();
    Command(CM_FILESAVEAS);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "This file is open for editing and cannot be overwritten.\nPlease use a different name and id."});
    EXPECT_EQ(ActiveName(), "Refuse Two");

    // Export of an incomplete application.
    win::test::ClearMessageBoxes();
    ASSERT_FALSE(Controller()->GetActiveUserApp()->IsComplete());
    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_FILEEXPORT);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "This application is incomplete.  It must be made complete before it can be exported."});

    // Undo Export of an application another one imports: the server marks it exported and
    // imported, the designer reads that at its next open.
    Command(CM_FILESAVE);
    Command(CM_FILECLOSE);
    auto dns = server().Values("(&(objectClass=APPPROFILE)(appname=Refuse Two))", "dn");
    ASSERT_FALSE(dns.empty());
    for (const std::string& dn : dns)
        ASSERT_TRUE(server().Apply("dn: " + dn + "\nchangetype: modify\nreplace: importable\nimportable: 1\n"));
    auto ids = server().Values("(&(objectClass=APPPROFILE)(appname=Refuse Two))", "appprofid");
    ASSERT_FALSE(ids.empty());
    ASSERT_TRUE(server().Apply("dn: appimpid=" + std::to_string(firstId) + "+customerid=1+appvernum=0," + Suffix() +
                               "\nobjectClass: APPIMP\nappimpid: " + std::to_string(firstId) +
                               "\ncustomerid: 1\nappvernum: 0\nimpedappid: " + ids[0] + "\nimpedcustid: 1\n"));
    Command(CM_RECENTFILE0);
    ASSERT_EQ(ActiveName(), "Refuse Two") << ::testing::PrintToString(Boxes());
    ASSERT_TRUE(Controller()->GetActiveUserApp()->IsExported());
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_FILEUNDOEXPORT);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"You cannot UndoExport on imported applications."});
    EXPECT_TRUE(Controller()->GetActiveUserApp()->IsExported());

    // Exported but not complete: Save asks nothing of the server (8023 as a question), nor
    // Save As (8023 as a warning, before its chooser), and Export says it is incomplete (8025,
    // not 8026). An application that is not exported has no export to undo (8027).
    const std::string notSaved = "This application is exported.  It must be made complete before it can be saved.";
    struct Refusal {
        UINT command;
        std::string text;
        UINT icon;
    } refusals[] = {
        {CM_FILESAVE, notSaved, MB_ICONQUESTION},
        {CM_FILESAVEAS, notSaved, MB_ICONEXCLAMATION},
        {CM_FILEEXPORT, "This application is incomplete.  It must be made complete before it can be exported.",
         MB_ICONEXCLAMATION},
    };
    ASSERT_FALSE(Controller()->GetActiveUserApp()->IsComplete());
    for (const Refusal& r : refusals) {
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
        win::test::AnswerNextMessageBox(IDOK);
        Command(r.command);
        ASSERT_EQ(Boxes(), std::vector<std::string>{r.text}) << r.command;
        EXPECT_EQ(win::test::MessageBoxes()[0].type & MB_ICONMASK, r.icon) << r.command;
        EXPECT_TRUE(win::test::DialogsShown().empty()) << r.command;
    }
    Activate("Refuse One");
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_FILEUNDOEXPORT);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The application is not exported."});
}

TEST_F(FileCommands, DeleteAsksForEachAndStopsAtTheFirstNo)
{
    WriteSettings("[Main]\nConfirm PB Deletes=TRUE\n");
    Start();
    std::vector<LONG> ids;
    for (const char* name : {"Del One", "Del Two", "Del Three"}) {
        NewApp(name);
        ids.push_back(Controller()->GetActiveUserApp()->GetAppID());
        Command(CM_FILECLOSE);
    }
    ASSERT_EQ(Controller()->GetUserAppCount(), 0);

    // Open of two names of which the second is not on the server opens neither.
    win::test::ClearMessageBoxes();
    Choose("\"Del One\" \"Nowhere\"");
    win::test::AnswerNextMessageBox(IDOK);
    CancelChooser();
    Command(CM_FILEOPEN);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The application with the name 'Nowhere' could not be found.\nPlease "
                                                "enter a different name or select an application from the list."});
    EXPECT_EQ(Controller()->GetUserAppCount(), 0);
    win::test::ClearMessageBoxes();

    // Typed names compare without regard to case; the question names them as typed.
    Choose("\"Del One\" \"del two\" \"Del Three\"", 0, "filecmd_online_delete_chooser.png");
    win::test::AnswerNextMessageBox(IDYES);
    win::test::AnswerNextMessageBox(IDNO);
    Command(CM_FILEDELETE);
    ASSERT_EQ(Boxes(), (std::vector<std::string>{"Are you sure you want to delete the application 'Del One'?",
                                                 "Are you sure you want to delete the application 'del two'?"}));
    auto listed = [&](LONG id) {
        return ServerValueCount("(&(objectClass=APPPROFILE)(appprofid=" + std::to_string(id) + ")(visible=1))");
    };
    EXPECT_EQ(listed(ids[0]), 0);
    EXPECT_GT(listed(ids[1]), 0);
    EXPECT_GT(listed(ids[2]), 0);
}

TEST_F(FileCommands, PropertiesLocksAndImportsRunThroughTheirDialogs)
{
    Start();
    // Without an application: said before any dialog.
    struct Refusal {
        UINT id;
        const char* text;
    } refusals[] = {
        {CM_FILESAVE, "Select an application window before attempting to save."},
        {CM_FILEPROPERTIES, "Select an application window before attempting to edit properties."},
        {CM_FILEIMPORT, "Select an application window before attempting to import."},
        {CM_FILEREMOVEIMPORT, "Select an application window before attempting to remove an import."},
        {CM_FILEEXPORT, "Select an application window before attempting to export."},
        {CM_FILEUNDOEXPORT, "Select an application window before attempting to undo export."},
    };
    for (const Refusal& r : refusals) {
        win::test::ClearMessageBoxes();
        win::test::AnswerNextMessageBox(IDOK);
        Command(r.id);
        EXPECT_EQ(Boxes(), std::vector<std::string>{r.text}) << r.id;
    }
    EXPECT_TRUE(win::test::DialogsShown().empty());

    NewApp("Props One");
    // Locks: the server's list, no check.
    win::test::ClearDialogsShown();
    win::test::ScriptNextDialog([](HWND dialog) { win::test::ClickDlgButton(dialog, IDOK); });
    Command(CM_FILELOCKS);
    ASSERT_EQ(win::test::DialogsShown().size(), 1u);

    // Properties: the application's sheet; a cancel changes nothing.
    win::test::ScriptNextDialog([](HWND dialog) {
        win::test::SaveWindowPng(dialog, quill::testing::ScreenshotPath("applications/filecmd_online_properties.png"));
        win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    Command(CM_FILEPROPERTIES);
    EXPECT_EQ(win::test::DialogsShown().size(), 2u);

    // Import of a name the server does not list as importable: 8005, and the chooser again.
    win::test::ClearMessageBoxes();
    Choose("Nowhere");
    win::test::AnswerNextMessageBox(IDOK);
    CancelChooser();
    Command(CM_FILEIMPORT);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The application with the name 'Nowhere' could not be found.\nPlease "
                                                "enter a different name or select an application from the list."});
    EXPECT_EQ(Controller()->GetActiveUserApp()->GetImportCount(), 0);

    // Remove Import of an application that is no import of it: passed over.
    Choose("Props One");
    Command(CM_FILEREMOVEIMPORT);
    EXPECT_EQ(Controller()->GetActiveUserApp()->GetImportCount(), 0);
}

TEST_F(FileCommands, AFailedCloseKeepsTheRecordWithoutItsProgramAndTheLocalCopy)
{
    Start();
    NewApp("Close Fail");
    VZUserApp* app = Controller()->GetActiveUserApp();
    // The server no longer has it open, so its close fails.
    ASSERT_EQ(VZFileClose(1, app->GetAppID()), 0);
    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_FILECLOSE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Server could not unlock application. Local copy will be saved."});
    ASSERT_EQ(Controller()->GetUserAppCount(), 1);
    EXPECT_EQ(Controller()->GetUserAppAt(0)->GetProgram(), nullptr);
    EXPECT_EQ(Frame()->GetCurrentProgram(), nullptr);
    EXPECT_EQ(Controller()->GetActiveUserApp(), nullptr);
    EXPECT_EQ(Controller()->OnAutoSaveTimer(), -1);
    // The local copy waits for recovery at the next start.
    EXPECT_TRUE(std::filesystem::exists(LocalFile("Close Fail")));
}

// The same administrator takes the lock over in another designer; the close here then says the
// lock was lost, closes the application here and leaves that lock and its working version.
TEST_F(FileCommands, ACloseAfterTheLockWasTakenOverSaysSoAndLeavesThatLock)
{
    Start();
    NewApp("Taken Over");
    const std::string id = std::to_string(Controller()->GetActiveUserApp()->GetAppID());
    const std::string entry = "(&(objectClass=APPLICATION)(appid=" + id + "))";
    const std::string taken = TakeOverLock(id);

    win::test::AnswerNextMessageBox(IDOK);
    Command(CM_FILECLOSE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "The lock of the application 'Taken Over' had been taken over by another designer.\nThe "
                           "application was closed here and the lock left to the other designer; changes made here "
                           "since the last save were not saved on the server."});
    EXPECT_EQ(Controller()->GetUserAppCount(), 0);
    EXPECT_EQ(Frame()->GetCurrentProgram(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(LocalFile("Taken Over")));
    EXPECT_EQ(server().Values(entry, "lockinguser"), std::vector<std::string>{user_.mailbox});
    EXPECT_EQ(server().Values(entry, "workingvernum"), std::vector<std::string>{taken});
}

// The same administrator takes the lock over in another designer while this one has changes:
// Save says so, with where the changes are kept (it said "check the connection", as often as it
// was tried), stores nothing and keeps the application open and modified with its program file.
// Save As then puts the work on the server as another application; the other lock stays.
TEST_F(FileCommands, ASaveAfterTheLockWasTakenOverSaysSoAndKeepsTheWorkForSaveAs)
{
    WriteSettings("[Main]\nAuto Name=TRUE\n");
    Start();
    NewApp("Saved Over");
    const std::string id = std::to_string(Controller()->GetActiveUserApp()->GetAppID());
    const std::string entry = "(&(objectClass=APPLICATION)(appid=" + id + "))";
    const std::string taken = TakeOverLock(id);
    const int before = static_cast<int>(ActiveProgram()->FindMainPage()->blocks.size());
    AddBlock();
    ASSERT_TRUE(ActiveProgram()->IsModified());

    const std::string programFile = static_cast<const char*>(Controller()->GetActiveUserApp()->GetLocalProgramPath());
    const std::string lockLost =
        "The application 'Saved Over' could not be saved on the server: its lock had been taken over by another "
        "designer, whose work there was left as it is.\nYour changes stay open here and are kept in the program file '" +
        programFile +
        "'.\nSave As puts them on the server under another name and ID; closing the application without saving them "
        "discards them.";
    for (int attempt = 0; attempt < 2; ++attempt) {
        win::test::ClearMessageBoxes();
        win::test::AnswerNextMessageBox(IDOK);
        Command(CM_FILESAVE);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{kIncomplete, lockLost})) << attempt;
    }
    EXPECT_EQ(Controller()->GetUserAppCount(), 1);
    EXPECT_TRUE(ActiveProgram()->IsModified());
    EXPECT_TRUE(std::filesystem::exists(LocalFile("Saved Over")));
    EXPECT_EQ(server().Values(entry, "lockinguser"), std::vector<std::string>{user_.mailbox});
    EXPECT_EQ(server().Values(entry, "workingvernum"), std::vector<std::string>{taken});

    win::test::ClearMessageBoxes();
    Choose("Saved Elsewhere");
    Command(CM_FILESAVEAS);
    ASSERT_EQ(ActiveName(), "Saved Elsewhere") << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kIncomplete});
    EXPECT_FALSE(ActiveProgram()->IsModified());
    EXPECT_FALSE(std::filesystem::exists(LocalFile("Saved Over")));
    EXPECT_EQ(server().Values(entry, "workingvernum"), std::vector<std::string>{taken});
    // The work came to the server: closed and opened again, the block is there.
    Command(CM_FILECLOSE);
    ASSERT_EQ(Controller()->GetUserAppCount(), 0) << ::testing::PrintToString(Boxes());
    Command(CM_RECENTFILE0);
    ASSERT_EQ(ActiveName(), "Saved Elsewhere") << ::testing::PrintToString(Boxes());
    EXPECT_EQ(static_cast<int>(ActiveProgram()->FindMainPage()->blocks.size()), before + 1);
}

// The File and Define commands as the menu bar and the tool bar offer them, state by state,
// through an application's export and its import into another: what needs an application
// waits for one, Export for a complete application that is not exported, Undo Export for an
// exported one (refused with 8085 while another application imports it), Remove Import for
// an import.
TEST_F(FileCommands, CommandStatesOfTheMenuAndToolBarThroughExportAndImport)
{
    WriteSettings("[Main]\nAuto Name=TRUE\n");
    Start();
    const std::vector<UINT> menu = {CM_FILENEW,        CM_FILEOPEN,   CM_FILESAVE,         CM_FILESAVEAS,
                                    CM_FILECLOSE,      CM_FILEPROPERTIES, CM_FILEIMPORT,   CM_FILEREMOVEIMPORT,
                                    CM_FILEEXPORT,     CM_FILEUNDOEXPORT, CM_FILEDELETE,   CM_FILELOCKS,
                                    CM_AUTOSAVEOPTIONS, CM_PRINTFLOW, CM_VOICEITEMS,       CM_FAXITEMS,
                                    CM_EDITPASTE};
    const std::vector<UINT> tools = {CM_FILENEW, CM_FILEOPEN, CM_FILESAVE, CM_PRINTFLOW, CM_EDITPASTE};
    // Offered whatever is open, and with an application.
    const std::vector<UINT> always = {CM_FILENEW, CM_FILEOPEN, CM_FILEDELETE, CM_FILELOCKS, CM_AUTOSAVEOPTIONS};
    const std::vector<UINT> app = {CM_FILESAVE,   CM_FILESAVEAS, CM_FILECLOSE,  CM_FILEPROPERTIES,
                                   CM_FILEIMPORT, CM_PRINTFLOW,  CM_VOICEITEMS, CM_FAXITEMS};
    auto with = [&](std::initializer_list<UINT> more, bool withApp = true) {
        std::vector<UINT> ids = always;
        if (withApp) ids.insert(ids.end(), app.begin(), app.end());
        ids.insert(ids.end(), more);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    auto offered = [&] {
        std::vector<UINT> on;
        for (UINT id : menu)
            if (!Grayed(id)) on.push_back(id);
        std::sort(on.begin(), on.end());
        return on;
    };
    auto buttons = [&] {
        std::vector<UINT> on;
        for (UINT id : tools)
            if (VZGetToolBar()->IsButtonEnabled(id)) on.push_back(id);
        return on;
    };
    const std::vector<UINT> appButtons = {CM_FILENEW, CM_FILEOPEN, CM_FILESAVE, CM_PRINTFLOW};
    struct Row {
        const char* state;
        std::function<void()> make;
        std::vector<UINT> menu, tools;
    } rows[] = {
        {"no application", [] {}, with({}, false), {CM_FILENEW, CM_FILEOPEN}},
        {"a new application: not complete", [&] { NewApp("States Library"); }, with({}), appButtons},
        {"made complete and saved: it may be exported",
         [&] {
             Page* main = ActiveProgram()->FindMainPage();
             auto* pane = dynamic_cast<EditChild*>(Frame()->ActivePageWindow()->FindPane(PanePage));
             PowerBlock* begin = nullptr;
             for (PowerBlock* b : main->blocks)
                 if (b->type == 142) begin = b;
             ASSERT_NE(begin, nullptr);
             pane->AddBlockFromIcon(PaletteIconSet::FindIconByType(EndBlockType), 500, 100);
             PowerBlock* end = main->blocks.front();
             for (const char* output : {"Start", "Rotary"}) ASSERT_NE(begin->AddGoto(end, output, 0), nullptr) << output;
             ASSERT_TRUE(Controller()->GetActiveUserApp()->IsComplete());
             Command(CM_FILESAVE);
             ASSERT_FALSE(ActiveProgram()->IsModified()) << ::testing::PrintToString(Boxes());
         },
         with({CM_FILEEXPORT}), appButtons},
        {"exported",
         [&] {
             Command(CM_FILEEXPORT);
             ASSERT_TRUE(Controller()->GetActiveUserApp()->IsExported()) << ::testing::PrintToString(Boxes());
             // Exported once is enough.
             win::test::AnswerNextMessageBox(IDOK);
             Command(CM_FILEEXPORT);
             EXPECT_EQ(Boxes(), std::vector<std::string>{"The application is already exported."});
             win::test::ClearMessageBoxes();
         },
         with({CM_FILEUNDOEXPORT}), appButtons},
        {"a second application that imports it",
         [&] {
             NewApp("States Caller");
             Choose("States Library");
             Command(CM_FILEIMPORT);
             ASSERT_EQ(Controller()->GetActiveUserApp()->GetImportCount(), 1) << ::testing::PrintToString(Boxes());
         },
         with({CM_FILEREMOVEIMPORT}), appButtons},
        {"blocks on the clipboard", [&] { Controller()->SetBlocksOnClipboard(); },
         with({CM_FILEREMOVEIMPORT, CM_EDITPASTE}), {CM_FILENEW, CM_FILEOPEN, CM_FILESAVE, CM_PRINTFLOW, CM_EDITPASTE}},
        {"the imported application active: its export cannot be undone",
         [&] {
             Activate("States Library");
             win::test::ClearMessageBoxes();
             win::test::AnswerNextMessageBox(IDOK);
             Command(CM_FILEUNDOEXPORT);
             EXPECT_EQ(Boxes(), std::vector<std::string>{"You cannot UndoExport on imported applications."});
             EXPECT_TRUE(Controller()->GetActiveUserApp()->IsExported());
         },
         with({CM_FILEUNDOEXPORT, CM_EDITPASTE}), {CM_FILENEW, CM_FILEOPEN, CM_FILESAVE, CM_PRINTFLOW, CM_EDITPASTE}},
        {"the import removed and the export undone",
         [&] {
             Activate("States Caller");
             Choose("States Library");
             Command(CM_FILEREMOVEIMPORT);
             ASSERT_EQ(Controller()->GetActiveUserApp()->GetImportCount(), 0) << ::testing::PrintToString(Boxes());
             win::test::AnswerNextMessageBox(IDOK);  // an incomplete application is saved, not put into service
             Command(CM_FILESAVE);
             Activate("States Library");
             win::test::ClearMessageBoxes();
             Command(CM_FILEUNDOEXPORT);
             EXPECT_FALSE(Controller()->GetActiveUserApp()->IsExported()) << ::testing::PrintToString(Boxes());
         },
         with({CM_FILEEXPORT, CM_EDITPASTE}), {CM_FILENEW, CM_FILEOPEN, CM_FILESAVE, CM_PRINTFLOW, CM_EDITPASTE}},
        {"both closed",
         [&] {
             for (int i = 0; i < 2; ++i) {
                 win::test::AnswerNextMessageBox(IDNO);
                 Command(CM_FILECLOSE);
             }
             ASSERT_EQ(Controller()->GetUserAppCount(), 0) << ::testing::PrintToString(Boxes());
         },
         with({}, false), {CM_FILENEW, CM_FILEOPEN}},
    };
    for (Row& r : rows) {
        r.make();
        EXPECT_EQ(offered(), r.menu) << r.state;
        EXPECT_EQ(buttons(), r.tools) << r.state;
        if (HasFailure()) break;
    }
    win::test::SaveWindowPng(Frame()->GetHandle(), quill::testing::ScreenshotPath("applications/filecmd_online_states.png"));
}

// An application name the server lists is outside input: one that holds a path ("../") is
// refused by the application record before anything is opened, whether chosen in Open or
// taken from a recent-files entry, and no program file lands outside the program folder.
TEST_F(FileCommands, AServerNameThatIsAPathIsNotOpened)
{
    Start();
    NewApp("Escaped");
    Command(CM_FILECLOSE);
    for (const char* cls : {"APPLICATION", "APPPROFILE"})
        for (const std::string& dn : server().Values(std::string("(&(objectClass=") + cls + ")(appname=Escaped))", "dn"))
            ASSERT_TRUE(server().Apply("dn: " + dn + "\nchangetype: modify\nreplace: appname\nappname: ../Escaped\n"));
    const LONG id = std::atol(server().Values("(&(objectClass=APPLICATION)(appname=../Escaped))", "appid").at(0).c_str());

    struct Case {
        const char* how;
        std::function<void()> open;
    } cases[] = {
        {"the chooser", [&] {
             Choose("../Escaped");
             Command(CM_FILEOPEN);
         }},
        {"a recent-files entry", [&] {
             Frame()->AddRecentFile(("../Escaped|" + std::to_string(id) + "|1").c_str());
             Command(CM_RECENTFILE0);
         }},
    };
    for (const Case& c : cases) {
        win::test::ClearMessageBoxes();
        win::test::AnswerNextMessageBox(IDOK);
        c.open();
        EXPECT_EQ(Boxes(), std::vector<std::string>{"The application name '../Escaped' cannot be used as the name of its "
                                                    "program file.\nNames may not hold '/', '\\', ':', '..' or "
                                                    "control characters."})
            << c.how;
        EXPECT_EQ(Controller()->GetUserAppCount(), 0) << c.how;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "Escaped.ed")) << c.how;
        // Not locked on the server either: it can still be opened once it has a usable name.
        EXPECT_EQ(server().Values("(&(objectClass=APPLICATION)(appname=../Escaped))", "lockinguser"),
                  std::vector<std::string>{}) << c.how;
    }
}

} // namespace
