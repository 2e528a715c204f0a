// An application's life in the designer with the client-server library offline: open, new
// and recovery in real page windows, the result-to-message tables of every server step (the
// results injected), the restored marker, the export's "Continue" block, the build of run
// and library files, local mode keeping its files, and the imports.
#include "userapp_fixture.h"

#include "canvas/zoomunits.h"

#include <win/dialog_testing.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

using U = VZUserApp;
// OnlyMessage masks the box type with 0xF0, which leaves just the icon bits, so these values
// compare directly with what it hands back: 0x10 for the stop hand, 0x30 for the exclamation mark.
constexpr UINT kStop = MB_ICONHAND, kExclamation = MB_ICONEXCLAMATION;

// Reads the whole file in binary mode, so two built files can be compared byte for byte. A file
// that cannot be opened gives an empty string, so check that the files exist before comparing
// them, as the export test does.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- open and new ---------------------------------------------------------------------------

TEST_F(UserAppFrameTest, OpenAndNewResultsShowTheirMessages)
{
    // The same server code can end differently by mode: 28 gives 8057 and result 1 for a new
    // application, but 8114 and result -1 for an open. Code 29 is refused without a word, and 5
    // and 60 both end in the general 8041.
    struct Case {
        int mode, answer;
        int message;  // 0: none
        UINT icon;
        int result;
    } cases[] = {
        {U::kNew, 27, 8060, kExclamation, 1},  {U::kOpen, 27, 8060, kExclamation, 1},
        {U::kNew, 28, 8057, kExclamation, 1},  {U::kOpen, 28, 8114, kExclamation, -1},
        {U::kNew, 29, 0, 0, 1},                {U::kOpen, 29, 0, 0, 1},
        {U::kNew, 62, 8063, kExclamation, 1},  {U::kOpen, 63, 8064, kExclamation, 1},
        {U::kOpen, 64, 8065, kExclamation, 1}, {U::kNew, 72, 8109, kExclamation, 1},
        {U::kOpen, 72, 8109, kExclamation, 1}, {U::kNew, 101, 8057, kExclamation, 1},
        {U::kOpen, 101, 8057, kExclamation, 1}, {U::kNew, 102, 8059, kExclamation, 1},
        {U::kNew, 103, 8058, kExclamation, 1}, {U::kOpen, 5, 8041, kExclamation, 1},
        {U::kNew, 60, 8041, kExclamation, 1},
    };
    // Overrides stay in the call table until the fixture empties it, which it does both in SetUp
    // and in TearDown, so a test sets just the calls it needs and does not put them back.
    VZUserAppServer().FileOpen = InjectedServer::Open;
    VZUserAppServer().FileNew = InjectedServer::New;
    for (const Case& c : cases) {
        win::test::ClearMessageBoxes();
        InjectedServer::answer = c.answer;
        // Each row gets its own record, so a refusal cannot carry state into the next one. No
        // Refused.ed is written: the refusal has to come before a program is shown.
        U app((progs + "Refused.ed").c_str());
        app.SetInt(U::kID, 2001);
        ASSERT_TRUE(app.Commit());
        EXPECT_EQ(app.Open(c.mode), c.result) << "mode " << c.mode << " code " << c.answer;
        UINT icon = 0;
        // With message 0 the expected text is empty, which is also what OnlyMessage returns when
        // no box appeared, so this line proves silence as well as the right text. A second box
        // would fail inside OnlyMessage.
        EXPECT_EQ(OnlyMessage(&icon), c.message ? Text(c.message) : "") << "mode " << c.mode << " code " << c.answer;
        if (c.message) {
            EXPECT_EQ(icon, c.icon) << c.answer;
        }
        EXPECT_EQ(app.GetProgram(), nullptr);
        EXPECT_TRUE(Frame()->GetPageWindows().empty()) << "nothing opens after a refusal";
    }
}

TEST_F(UserAppFrameTest, OpenShowsTheProgramAndLocalModeKeepsItsFilesAtClose)
{
    U* app = OpenApp("Sales", 2002);
    ASSERT_NE(app->GetProgram(), nullptr);
    // The timer start has to be the last call the controller logged, so an extra controller call
    // placed after it in the open path would fail here.
    EXPECT_EQ(controller->calls.back(), "StartAutoSave");
    EXPECT_EQ(Frame()->GetCurrentProgram(), app->GetProgram());
    EXPECT_FALSE(app->IsModified());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(app->GetZoomLevel(), 100);
    // WriteProgram leaves the application ID of the file alone, so 2002 can have come just from
    // the record's kID field that OpenApp set.
    EXPECT_EQ(app->GetProgram()->properties.appId, 2002) << "open writes the header";
    EXPECT_FALSE(app->IsComplete());
    EXPECT_EQ(app->GetSelectionKind(), 0);

    // Offline a save changes no field (nothing comes back from a server) and clears the flag.
    app->SetModified();
    // SetModified was called first so that the check after the save shows the flag going from set
    // to clear.
    app->SetText(U::kDescription, "kept");
    ASSERT_TRUE(app->Commit());
    EXPECT_EQ(app->Save(TRUE), 0);
    EXPECT_FALSE(app->IsModified());
    EXPECT_STREQ(app->GetText(U::kDescription), "kept");
    EXPECT_EQ(app->GetInt(U::kID), 2002);
    EXPECT_TRUE(Exists("Sales.ed"));
    // Either backup name will do: the extension may be added behind .ed or may replace it.
    EXPECT_TRUE(Exists("Sales.ed.BAK") || Exists("Sales.BAK")) << "the old file is kept";
    EXPECT_FALSE(Exists("Sales.run")) << "an incomplete program is not built";

    EXPECT_EQ(app->Close(), 0);
    EXPECT_TRUE(Exists("Sales.ed")) << "local mode keeps its files";
}

TEST_F(UserAppFrameTest, LocalModeReopensWithThePropertiesTheProgramFileKept)
{
    U* app = OpenApp("Kept", 2003);
    // These five texts are written through temporary field values bound to the record. They have
    // to survive in the program file, because the second record below starts with nothing but the
    // path.
    for (auto [field, text] : {std::pair<WORD, const char*>{U::kDescription, "Hours"}, {U::kMonitorThruDial, "Yes"},
                               {U::kExpansionDigits, "#9"}, {U::kEnforceDial, "Yes"}, {U::kVerfContact, "Ann"}})
        VZFieldValue(field, app).SetText(text);
    ASSERT_TRUE(app->Commit());
    ASSERT_EQ(app->Save(FALSE), 0);
    // The order matters: the modified flag is cleared so that closing brings up no save question,
    // then the window closes and its events are handled, and last the record is detached. The
    // record stays in apps, and TearDown asks each record there for its program.
    app->GetProgram()->ClearModified();
    Frame()->ActivePageWindow()->CloseWindow();
    win::test::ProcessEvents();
    app->DetachProgram();

    // No ID is set on this record, so the 2003 expected below must have been read back from the
    // program file's header.
    U again((progs + "Kept.ed").c_str());
    ASSERT_EQ(again.Open(U::kOpen), 0);
    EXPECT_STREQ(again.GetText(U::kDescription), "Hours");
    EXPECT_STREQ(again.GetText(U::kMonitorThruDial), "Yes");
    EXPECT_STREQ(again.GetText(U::kExpansionDigits), "#9");
    EXPECT_STREQ(again.GetText(U::kEnforceDial), "Yes");
    EXPECT_STREQ(again.GetText(U::kVerfContact), "Ann");
    EXPECT_EQ(again.GetInt(U::kID), 2003);
    // This record is a local and not in apps, so TearDown cannot clear its flag; the test has to
    // do it.
    again.GetProgram()->ClearModified();
}

TEST_F(UserAppFrameTest, NewStartsFromTheTemplateAndRecoveryMarksTheProgramModified)
{
    // With kNew, OpenApp skips WriteProgram, so Fresh.ed can exist afterwards only because Open
    // made it, starting from the default/default.ed that SetUp wrote.
    U* made = OpenApp("Fresh", 2004, false, U::kNew);
    ASSERT_NE(made->GetProgram(), nullptr);
    EXPECT_TRUE(Exists("Fresh.ed"));
    EXPECT_FALSE(made->IsModified());
    EXPECT_EQ(made->GetProgram()->properties.appId, 2004);

    // A recovery copy: the header names the application; the server's registration fails.
    WriteProgram(progs + "Rescued.ed", false);
    {
        // WriteProgram does not fill in the header, so the file is loaded, given an ID, a name and
        // a description, and saved again under the same path.
        Program* p = LoadProgramFile((progs + "Rescued.ed").c_str());
        ASSERT_NE(p, nullptr);
        p->properties.appId = 2005;
        std::strcpy(p->properties.appName, "Rescued");
        std::strcpy(p->properties.appDescr, "from the copy");
        ASSERT_EQ(SaveProgramFile((progs + "Rescued.ed").c_str(), p), 1);
        delete p;
        // As in WriteProgram, the frame's program becomes the active one again after a temporary
        // program was loaded and deleted. No null check is needed here because Fresh is still
        // open.
        Frame()->GetCurrentProgram()->Activate();
    }
    VZUserAppServer().FileOpenOnRecovery = InjectedServer::Recovery;
    // A failed registration shows the same 8041 as a failed open, but Open still returns 0 here.
    // Refusing would cost the user the recovered copy.
    InjectedServer::answer = 7;
    win::test::ClearMessageBoxes();
    auto* rescued = new U((progs + "Rescued.ed").c_str());
    // Handing the record to apps before Open means TearDown clears its modified flag and frees it
    // even when a later expectation fails. The record gets no ID here, so 2005 has to come from
    // the copy's header.
    apps.emplace_back(rescued);
    EXPECT_EQ(rescued->Open(U::kRecover), 0) << "the application stays open";
    EXPECT_EQ(InjectedServer::calls, std::vector<std::string>{"recovery"});
    EXPECT_EQ(OnlyMessage(), Text(8041));
    EXPECT_TRUE(rescued->IsModified()) << "the copy is newer than the server's";
    EXPECT_EQ(rescued->GetInt(U::kID), 2005);
    EXPECT_STREQ(rescued->GetText(U::kDescription), "from the copy");
}

// ---- saves ------------------------------------------------------------------------------------

TEST_F(UserAppFrameTest, SaveResultsShowTheirMessagesAndKeepTheProgramModified)
{
    U* app = OpenApp("Saved", 2010);
    VZUserAppServer().FileSave = InjectedServer::Save;
    // A save reports most failures with the stop icon, where open and new use the exclamation
    // mark; 68 is the exception. Code 59 fails silently: Save returns 1, no box is shown and the
    // program stays modified.
    struct Case {
        int answer, message;
        UINT icon;
    } cases[] = {{59, 0, 0},         {62, 8063, kStop}, {63, 8064, kStop}, {64, 8065, kStop},
                 {68, 8081, kExclamation}, {5, 8040, kStop}, {0, 0, 0}};
    for (const Case& c : cases) {
        win::test::ClearMessageBoxes();
        InjectedServer::answer = c.answer;
        // The flag is cleared before each save, so finding it set afterwards shows that the
        // refusal itself marked the program as modified.
        app->GetProgram()->ClearModified();
        UIApp::Get()->SetDiagLevel(1);  // None: no incomplete-application box
        EXPECT_EQ(app->Save(TRUE), c.answer ? 1 : 0) << c.answer;
        UINT icon = 0;
        EXPECT_EQ(OnlyMessage(&icon), c.message ? Text(c.message) : "") << c.answer;
        if (c.message) {
            EXPECT_EQ(icon, c.icon) << c.answer;
        }
        EXPECT_EQ(app->IsModified(), c.answer != 0) << c.answer;
    }
    // The program has no End block, hence complete 0. Type 11 marks an ordinary save; the export
    // test sees 12 for an export and 13 for its undo through this same call.
    EXPECT_EQ(InjectedServer::calls.back(), "save 2010 complete 0 type 11");

    // With diagnostics on, an incomplete application is named before the save goes on.
    win::test::ClearMessageBoxes();
    // The injected answer is still 0 from the last row, so the save succeeds: the box is a notice
    // and does not stop the save.
    UIApp::Get()->SetDiagLevel(4);
    EXPECT_EQ(app->Save(TRUE), 0);
    ASSERT_EQ(win::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Incomplete applications cannot be put into service.");
    EXPECT_EQ(win::test::MessageBoxes()[0].caption, "Quillmaker Alert");
}

TEST_F(UserAppFrameTest, ARestoredApplicationSendsItsClearedDescriptionFirst)
{
    U* app = OpenApp("Restored", 2011);
    app->SetText(U::kDescription, U::kRestoredMarker);
    ASSERT_TRUE(app->Commit());
    // All three calls are replaced, although the refused steps should reach only the properties
    // call. A save or save-as that went out too early would then show up in the log.
    VZUserAppServer().FileSave = InjectedServer::Save;
    VZUserAppServer().FileProperties = InjectedServer::Properties;
    VZUserAppServer().FileSaveAs = InjectedServer::SaveAs;

    // The update fails with 63: 8064, nothing saved, the marker stays for the next try.
    using Step = int (*)(U*);
    // The five entry points share one table because each must send the cleared description before
    // its own work. The lambdas capture nothing, so they convert to plain function pointers; the
    // save-as step therefore builds its target inside the call.
    Step steps[] = {[](U* a) { return a->Save(TRUE); }, [](U* a) { return a->Export(); },
                    [](U* a) { return a->UndoExport(); }, [](U* a) { return a->SaveLocalCopy(); },
                    [](U* a) {
                        U target(static_cast<const char*>(nullptr));
                        target.SetText(U::kName, "Other");
                        target.SetInt(U::kID, 2999);
                        target.Commit();
                        return a->SaveAs(&target);
                    }};
    for (Step step : steps) {
        InjectedServer::calls.clear();
        // One answer serves all the injected calls. With 63 the properties call fails first and
        // the step must stop there, returning 1.
        InjectedServer::answer = 63;
        win::test::ClearMessageBoxes();
        EXPECT_EQ(step(app), 1);
        EXPECT_EQ(OnlyMessage(), Text(8064));
        // The log entry is the word "properties", a space and the description that was sent.
        // Nothing follows the space, so the server got an empty description while the record,
        // checked next, still holds the marker.
        EXPECT_EQ(InjectedServer::calls, std::vector<std::string>{"properties "}) << "nothing saved";
        EXPECT_STREQ(app->GetText(U::kDescription), U::kRestoredMarker);
    }
    // Accepted: the cleared description goes out, then the save.
    InjectedServer::calls.clear();
    // The answer 0 now covers both calls, so the log holds them in the order they were made: the
    // properties first, then the save.
    InjectedServer::answer = 0;
    UIApp::Get()->SetDiagLevel(1);
    EXPECT_EQ(app->Save(TRUE), 0);
    EXPECT_EQ(InjectedServer::calls, (std::vector<std::string>{"properties ", "save 2011 complete 0 type 11"}));
    EXPECT_STREQ(app->GetText(U::kDescription), "");
}

TEST_F(UserAppFrameTest, SaveAsResultsPutTheOldNameIdAndVolumeBack)
{
    U* app = OpenApp("Origin", 2020);
    // The old volume is 2 and the target's is 3, so a volume that was not put back after a refusal
    // would be noticed.
    app->SetInt(U::kVolumeID, 2);
    ASSERT_TRUE(app->Commit());
    VZUserAppServer().FileSaveAs = InjectedServer::SaveAs;
    UIApp::Get()->SetDiagLevel(1);
    // Save-as has its own icons: 68 shows the stop hand here but the exclamation mark in a plain
    // save, while 102 and 103 show the exclamation mark. Code 59 is silent again.
    struct Case {
        int answer, message;
        UINT icon;
    } cases[] = {{59, 0, 0},           {20, 8082, kStop}, {62, 8063, kStop},        {63, 8064, kStop},
                 {64, 8065, kStop},    {67, 8080, kStop}, {68, 8081, kStop},        {5, 8040, kStop},
                 {102, 8059, kExclamation}, {103, 8058, kExclamation}};
    U target(static_cast<const char*>(nullptr));
    target.SetText(U::kName, "Copy");
    target.SetInt(U::kID, 2021);
    target.SetInt(U::kVolumeID, 3);
    ASSERT_TRUE(target.Commit());
    for (const Case& c : cases) {
        win::test::ClearMessageBoxes();
        InjectedServer::answer = c.answer;
        // The same target serves all the rows, and any failure gives 1, whatever the server's code
        // was.
        EXPECT_EQ(app->SaveAs(&target), 1) << c.answer;
        UINT icon = 0;
        EXPECT_EQ(OnlyMessage(&icon), c.message ? Text(c.message) : "") << c.answer;
        if (c.message) {
            EXPECT_EQ(icon, c.icon) << c.answer;
        }
        // After a refusal the name, ID, volume and file path must all be the old ones together. A
        // record with the new name over the old file, or the reverse, would write its next save to
        // the wrong place.
        EXPECT_STREQ(app->GetText(U::kName), "Origin");
        EXPECT_EQ(app->GetInt(U::kID), 2020);
        EXPECT_EQ(app->GetInt(U::kVolumeID), 2);
        EXPECT_EQ(std::string(app->GetProgram()->FilePath()), progs + "Origin.ed");
        EXPECT_FALSE(Exists("Copy.ed")) << "the new name's local files go";
        EXPECT_TRUE(Exists("Origin.ed"));
        EXPECT_TRUE(app->IsModified());
    }
    EXPECT_EQ(InjectedServer::calls.back(), "saveas 2020 -> 2021 Copy");

    // A name another program file of the folder has is refused before anything is written.
    WriteProgram(progs + "Taken.ed", false);
    // The bytes are taken before the attempt, so the comparison below shows that the other
    // application's file was not even rewritten.
    const std::string taken = ReadFile(progs + "Taken.ed");
    target.SetText(U::kName, "Taken");
    ASSERT_TRUE(target.Commit());
    InjectedServer::calls.clear();
    win::test::ClearMessageBoxes();
    EXPECT_EQ(app->SaveAs(&target), 1);
    EXPECT_EQ(OnlyMessage(), Text(8058));
    EXPECT_TRUE(InjectedServer::calls.empty());
    EXPECT_EQ(ReadFile(progs + "Taken.ed"), taken);

    // Accepted offline: the record takes the new name, ID and volume and keeps the old file.
    target.SetText(U::kName, "Copy");
    ASSERT_TRUE(target.Commit());
    InjectedServer::answer = 0;
    win::test::ClearMessageBoxes();
    EXPECT_EQ(app->SaveAs(&target), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_STREQ(app->GetText(U::kName), "Copy");
    EXPECT_EQ(app->GetInt(U::kID), 2021);
    EXPECT_EQ(app->GetInt(U::kVolumeID), 3);
    EXPECT_TRUE(Exists("Copy.ed"));
    EXPECT_TRUE(Exists("Origin.ed")) << "local mode keeps the old name's files";
    EXPECT_EQ(std::string(app->GetProgram()->FilePath()), progs + "Copy.ed");
}

TEST_F(UserAppFrameTest, PropertiesResultsAndTheCompleteFlag)
{
    U* app = OpenApp("Props", 2030);
    VZUserAppServer().FileProperties = InjectedServer::Properties;
    // The record claims to be complete although its program has no End block. UpdateProperties
    // must work the flag out from the program again, and the first row shows that this happens
    // even when the server refuses.
    app->SetText(U::kComplete, "Yes");
    ASSERT_TRUE(app->Commit());
    struct Case {
        int answer, message, result;
    } cases[] = {{62, 8063, 1}, {63, 8064, 1}, {64, 8065, 1}, {5, 8036, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        win::test::ClearMessageBoxes();
        InjectedServer::answer = c.answer;
        // FALSE runs the update without the property sheet, so no dialog has to be scripted here.
        EXPECT_EQ(app->UpdateProperties(FALSE), c.result) << c.answer;
        UINT icon = 0;
        EXPECT_EQ(OnlyMessage(&icon), c.message ? Text(c.message) : "") << c.answer;
        if (c.message) {
            EXPECT_EQ(icon, kExclamation);
        }
        EXPECT_STREQ(app->GetText(U::kComplete), "No") << "recomputed from the program";
    }
}

// ---- export and its undo ---------------------------------------------------------------------

TEST_F(UserAppFrameTest, ExportAddsTheContinueBlockOnTheGridAndARefusalTakesItAway)
{
    U* app = OpenApp("Exported", 2040, true);
    ASSERT_TRUE(app->IsComplete());
    Page* main = app->GetProgram()->FindMainPage();
    VZUserAppServer().FileSave = InjectedServer::Save;
    UIApp::Get()->SetDiagLevel(1);
    // For each refusal the export has to take its block out again, so the page is unchanged when
    // the next row starts. The fallback for a code without its own message is 8037 here, against
    // 8040 for a save.
    struct Case {
        int answer, message;
    } refusals[] = {{62, 8063}, {63, 8064}, {64, 8065}, {5, 8037}};
    for (const Case& c : refusals) {
        win::test::ClearMessageBoxes();
        InjectedServer::answer = c.answer;
        EXPECT_EQ(app->Export(), 1);
        UINT icon = 0;
        EXPECT_EQ(OnlyMessage(&icon), Text(c.message)) << c.answer;
        EXPECT_EQ(icon, kStop);
        EXPECT_EQ(main->FindPowerBlock("Continue"), nullptr) << c.answer;
        EXPECT_FALSE(app->IsExported());
        EXPECT_TRUE(app->IsModified());
    }
    // The End block behind Begin makes this complete 1, and type 12 tells the server that the save
    // is an export.
    EXPECT_EQ(InjectedServer::calls.back(), "save 2040 complete 1 type 12");

    InjectedServer::answer = 0;
    win::test::ClearMessageBoxes();
    ASSERT_EQ(app->Export(), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(app->IsExported());
    PowerBlock* cont = main->FindPowerBlock("Continue");
    ASSERT_NE(cont, nullptr);
    // SnapPointToGrid changes its arguments in place, so the constants are copied into locals
    // first. Using the same snapping for the expected point keeps the test right if the grid or
    // the constants change.
    std::int32_t x = U::kContinueX, y = U::kContinueY;
    SnapPointToGrid(x, y);
    EXPECT_EQ(cont->x, x);
    EXPECT_EQ(cont->y, y);
    EXPECT_EQ(cont->type, ContinueBlockType);
    EXPECT_TRUE(Exists("Exported.run"));
    EXPECT_TRUE(Exists("Exported.rll")) << "an exported application has its library file";
    // The library file must hold the same bytes as the run file; just the extension differs.
    EXPECT_EQ(ReadFile(progs + "Exported.run"), ReadFile(progs + "Exported.rll"));
    EXPECT_FALSE(app->IsModified());
    EXPECT_EQ(app->GetProgram()->properties.importable, 1);
    std::string shots = std::string(std::getenv("QUILL_BINARY_DIR")) + "/screenshots";
    std::filesystem::create_directories(shots);
    win::test::SaveWindowPng(Frame()->GetHandle(), shots + "/userapp-exported.png");

    // Undo refused: the block and the flag come back.
    VZUserAppServer().FileSave = InjectedServer::Save;
    // Codes 22 and 23 have messages of their own in this table, and 59 is silent once more. In
    // each row the undo must be rolled back completely, so that the next row again starts from an
    // exported application.
    struct Undo {
        int answer, message;
    } undos[] = {{22, 8117}, {23, 8085}, {59, 0}, {62, 8063}, {63, 8064}, {64, 8065}, {5, 8038}};
    for (const Undo& c : undos) {
        win::test::ClearMessageBoxes();
        InjectedServer::answer = c.answer;
        EXPECT_EQ(app->UndoExport(), 1);
        EXPECT_EQ(OnlyMessage(), c.message ? Text(c.message) : "") << c.answer;
        EXPECT_TRUE(app->IsExported()) << c.answer;
        EXPECT_NE(main->FindPowerBlock("Continue"), nullptr) << c.answer;
        EXPECT_TRUE(app->IsModified());
    }
    InjectedServer::answer = 0;
    // Once accepted, the flag and the block both go, and the last call carries type 13 with
    // complete still 1: the Continue block was not what made the program complete.
    EXPECT_EQ(app->UndoExport(), 0);
    EXPECT_FALSE(app->IsExported());
    EXPECT_EQ(main->FindPowerBlock("Continue"), nullptr);
    EXPECT_EQ(InjectedServer::calls.back(), "save 2040 complete 1 type 13");
}

// ---- build ----------------------------------------------------------------------------------

TEST_F(UserAppFrameTest, ACompleteSaveBuildsARunFileTheEngineAcceptsAndAFailedBuildIsNotSaved)
{
    U* app = OpenApp("Built", 2050, true);
    ASSERT_TRUE(app->IsComplete());
    VZUserAppServer().FileSave = InjectedServer::Save;
    UIApp::Get()->SetDiagLevel(1);
    ASSERT_EQ(app->Save(TRUE), 0);
    ASSERT_TRUE(Exists("Built.run"));
    EXPECT_FALSE(Exists("Built.rll")) << "not exported: no library file";
    EXPECT_EQ(InjectedServer::calls.back(), "save 2050 complete 1 type 11");
    // The engine's own check of run and library files accepts what was built.
    std::filesystem::create_directories(progs + "check");
    // The copy gets the library extension but lies in a folder of its own, so no Built.rll appears
    // beside the program, where the last part of this test needs that name free.
    std::filesystem::copy_file(progs + "Built.run", progs + "check/Built.rll",
                               std::filesystem::copy_options::overwrite_existing);
    {
        // The reader lives in its own scope so that it is gone before the application's program is
        // made active again. The engine answers with the library's name, made of the name, a point
        // and the ID: "Built" and 2050 give "Built.2050".
        Program reader("reader.ed", 0);
        EXPECT_STREQ(qpfImportRLL(reader.handle, (progs + "check/Built.rll").c_str(), nullptr), "Built.2050");
    }
    app->GetProgram()->Activate();

    // A run file that cannot be written: the build fails, nothing goes to the server.
    std::filesystem::remove(progs + "Built.run");
    // A directory under the file's name makes the write fail on any platform and for any user,
    // without touching permissions. The file has to be removed first, as a directory cannot be
    // created over it.
    std::filesystem::create_directory(progs + "Built.run");
    InjectedServer::calls.clear();
    win::test::ClearMessageBoxes();
    EXPECT_EQ(app->Save(TRUE), 1);
    EXPECT_NE(OnlyMessage().find("could not be built"), std::string::npos);
    EXPECT_TRUE(InjectedServer::calls.empty()) << "never saved as complete";
    EXPECT_TRUE(app->IsModified());

    // An exported application whose library file cannot be written is not saved either.
    std::filesystem::remove(progs + "Built.run");
    std::filesystem::create_directory(progs + "Built.rll");
    app->SetExported(true);
    win::test::ClearMessageBoxes();
    EXPECT_EQ(app->Save(TRUE), 1);
    EXPECT_NE(OnlyMessage().find("Built.rll"), std::string::npos);
    // The log was last cleared before the first failed build, so this covers both failed saves.
    EXPECT_TRUE(InjectedServer::calls.empty());
}

// ---- close ----------------------------------------------------------------------------------

TEST_F(UserAppFrameTest, CloseAsksTheServerFirstAndKeepsTheFilesWhenItCannot)
{
    U* app = OpenApp("Closing", 2060);
    controller->local = false;  // the files are deleted only after a server close
    VZUserAppServer().FileClose = InjectedServer::Close;
    InjectedServer::answer = 9;
    win::test::ClearMessageBoxes();
    EXPECT_EQ(app->Close(), 1);
    EXPECT_TRUE(Shown().empty()) << "the controller tells the user";
    EXPECT_TRUE(Exists("Closing.ed")) << "kept for the recovery at the next start";
    InjectedServer::answer = 0;
    EXPECT_EQ(app->Close(), 0);
    EXPECT_FALSE(Exists("Closing.ed"));
    // The refused close is logged too: after a refusal the record must still count as open, so
    // that a second Close asks the server again instead of returning early.
    EXPECT_EQ(InjectedServer::calls, (std::vector<std::string>{"close 2060", "close 2060"}));
    // TearDown then runs in local mode, as SetUp arranged it.
    controller->local = true;
}

// ---- imports ---------------------------------------------------------------------------------

U* ImportRecord(const char* name, LONG id)
{
    // The tests hand this new record straight to AddImport or to an import list and keep no
    // pointer to it. A failed commit is reported with EXPECT, because ASSERT cannot be used in a
    // function that returns a value.
    auto* r = new U(static_cast<const char*>(nullptr));
    r->SetText(U::kName, name);
    r->SetInt(U::kID, id);
    EXPECT_TRUE(r->Commit());
    return r;
}

// Lists the libraries the engine holds for the program, in the engine's order. The names are
// copied into strings, so the result does not depend on the engine's array afterwards; no array
// gives an empty list.
std::vector<std::string> Libraries(Program* program)
{
    const char** names = nullptr;
    const int count = qpfGetRLList(program->handle, &names);
    std::vector<std::string> out;
    for (int i = 0; i < count && names; ++i) out.push_back(names[i]);
    return out;
}

TEST_F(UserAppFrameTest, ImportsKeepTheEngineTheListAndTheServerEqual)
{
    // An exported application named with a point, ID 1234, whose library file is in the folder.
    {
        // The point in the name is deliberate: cutting at the first point instead of the last
        // would give "v1" for both the file name and the library name.
        const std::string path = WriteProgram(progs + "v1.2.ed", true);
        Program* library = LoadProgramFile(path.c_str());
        ASSERT_NE(library, nullptr);
        library->Activate();
        // The build writes v1.2.run next to the program file. It is renamed to .rll below, after
        // the loaded program has been deleted.
        ASSERT_EQ(qpfBuildProgram(path.c_str(), 1, 1234, 0, nullptr, 0, 0, 0), qpfOK);
        delete library;
        std::filesystem::rename(progs + "v1.2.run", progs + "v1.2.rll");
    }
    U* app = OpenApp("Importer", 2070);
    Program* program = app->GetProgram();
    VZUserAppServer().FileImport = InjectedServer::Import;
    VZUserAppServer().GetDataFromQW = InjectedServer::FromQW;

    // Itself: refused with 8119, nothing changes.
    win::test::ClearMessageBoxes();
    // AddImport tells two kinds of refusal apart: -1 when the record itself turns the import down,
    // as here and for a duplicate, and 1 when the server did. In the first case the server must
    // not be called at all.
    EXPECT_EQ(app->AddImport(ImportRecord("Importer", 2070)), -1);
    EXPECT_NE(OnlyMessage().find("Imported Application ID = 2070"), std::string::npos);
    EXPECT_TRUE(Libraries(program).empty());
    EXPECT_TRUE(InjectedServer::calls.empty());

    // The server refuses: the engine's library list is as before.
    InjectedServer::answer = 5;
    win::test::ClearMessageBoxes();
    // The failed call must leave no trace in the engine: the library list is empty again and the
    // count is 0, so the same import can be tried once more below.
    EXPECT_EQ(app->AddImport(ImportRecord("v1.2", 1234)), 1);
    EXPECT_EQ(OnlyMessage(), Text(8039));
    EXPECT_TRUE(Libraries(program).empty());
    EXPECT_EQ(app->GetImportCount(), 0);

    // Accepted: engine, list and server agree; the palette shows the import group.
    InjectedServer::answer = 0;
    win::test::ClearMessageBoxes();
    // The flag is cleared after the refused attempts so that IsModified below speaks for the
    // accepted import alone.
    program->ClearModified();
    ASSERT_EQ(app->AddImport(ImportRecord("v1.2", 1234)), 0);
    EXPECT_TRUE(Shown().empty());
    // The engine's name is the application's name, a point and the ID: "v1.2" and 1234 give
    // "v1.2.1234".
    EXPECT_EQ(Libraries(program), std::vector<std::string>{"v1.2.1234"});
    EXPECT_EQ(app->GetImportCount(), 1);
    EXPECT_EQ(app->FindImportIndex(1234), 0);
    EXPECT_EQ(InjectedServer::calls.back(), "import 1234");
    EXPECT_TRUE(app->IsModified());
    ASSERT_EQ(program->importGroups.size(), 1u);
    EXPECT_EQ(app->AddImport(ImportRecord("v1.2", 1234)), -1) << "already imported";

    // A block calls it: it cannot be removed.
    PowerBlockIcon* callIcon = program->importGroups.front()->icons.front();
    Page* main = program->FindMainPage();
    main->Activate();
    int retry = 0;
    auto* call = new PowerBlock(main, "CallIt", callIcon->info, callIcon, 300, 300, retry);
    ASSERT_NE(call->handle, nullptr);
    main->AddPowerBlock(call);
    auto* imported = static_cast<U*>(app->GetImportedApps()->GetAt(0));
    win::test::ClearMessageBoxes();
    // The refusal is again -1 and the import stays in the list, since taking it away would leave
    // the CallIt block without its library.
    EXPECT_EQ(app->RemoveImport(imported), -1);
    EXPECT_EQ(OnlyMessage(), "The imported application: v1.2.1234\ncannot be removed because it is currently in use.");
    EXPECT_EQ(app->GetImportCount(), 1);

    // Saved and opened again: the import comes back with its ID and, without a server entry,
    // the name before the ID; with one, the server's name.
    ASSERT_EQ(app->Save(FALSE), 0);
    program->ClearModified();
    Frame()->ActivePageWindow()->CloseWindow();
    win::test::ProcessEvents();
    app->DetachProgram();
    // Each round opens the saved file with a new record, so the import is rebuilt from what the
    // file holds. "v1.2.1234" is split at its last point into the name "v1.2" and the ID 1234.
    for (const char* serverName : {"", "Version one point two"}) {
        // This list belongs to the fixture, which gives it to the soft controller as list 2306, so
        // an entry added here stays until TearDown.
        if (*serverName) serverApps->GetImportedApps()->Add(ImportRecord(serverName, 1234));
        U again((progs + "Importer.ed").c_str());
        ASSERT_EQ(again.Open(U::kOpen), 0);
        ASSERT_EQ(again.GetImportCount(), 1);
        auto* back = static_cast<U*>(again.GetImportedApps()->GetAt(0));
        EXPECT_EQ(back->GetInt(U::kID), 1234);
        EXPECT_STREQ(back->GetText(U::kName), *serverName ? serverName : "v1.2");
        EXPECT_EQ(InjectedServer::calls.back(), "open imports 1234") << "the list is sent again at open";
        // Each round closes its own window and detaches its record, so the next one reads the file
        // again and finds no window of the last round.
        again.GetProgram()->ClearModified();
        Frame()->ActivePageWindow()->CloseWindow();
        win::test::ProcessEvents();
        again.DetachProgram();
    }
}

// ---- diagnostics and the property sheet -----------------------------------------------------

TEST_F(UserAppFrameTest, DiagnosticsReportUnreachableBlocksFromMediumOnAndTheBuildRunsAnyway)
{
    U* app = OpenApp("Checked", 2080, true);
    // Nothing leads to this block, so it is unreachable, while the line from Begin to the first
    // End block keeps the program complete.
    ASSERT_NE(AddEndBlock(app->GetProgram()->FindMainPage(), "Lost", 500, 400), nullptr);
    ASSERT_TRUE(app->IsComplete());
    struct Case {
        int level;
        bool reported;
    } cases[] = {{1, false}, {2, false}, {4, true}, {8, true}};
    for (const Case& c : cases) {
        // The run file of the previous round is removed, so finding one afterwards proves that
        // this round's build ran in spite of the report.
        std::filesystem::remove(progs + "Checked.run");
        UIApp::Get()->SetDiagLevel(c.level);
        win::test::ClearMessageBoxes();
        ASSERT_EQ(app->SaveAndBuild(TRUE), 0);
        EXPECT_TRUE(Exists("Checked.run")) << c.level;
        ASSERT_EQ(win::test::MessageBoxes().size(), c.reported ? 1u : 0u) << c.level;
        if (c.reported) {
            EXPECT_EQ(win::test::MessageBoxes()[0].caption, "Quillmaker Program Diagnostics");
            EXPECT_NE(win::test::MessageBoxes()[0].text.find("\"Lost\""), std::string::npos);
        }
    }
}

// The loop report comes from the level low on, with the warning icon; the unreachable blocks
// from medium on, without an icon.
TEST_F(UserAppFrameTest, DiagnosticsShowTheLoopReportFromLowOnWithTheWarningIcon)
{
    U* app = OpenApp("Looping", 2085);
    Page* main = app->GetProgram()->FindMainPage();
    main->Activate();
    // Puts a block of the given type on the main page and returns it, so that its lines can be
    // drawn afterwards.
    auto add = [&](int type, const char* name, int x, int y) {
        PowerBlockIcon* icon = PaletteIconSet::FindIconByType(type);
        int retry = 0;
        auto* b = new PowerBlock(main, name, icon->info, icon, x, y, retry);
        EXPECT_NE(b->handle, nullptr);
        main->AddPowerBlock(b);
        return b;
    };
    constexpr int kAnnouncement = 393;
    PowerBlock* again = add(kAnnouncement, "Again", 300, 120);
    add(EndBlockType, "Lost", 500, 400);
    // Begin leads to Again, and Again leads back to itself when a key is pressed. That is the loop
    // to report; no line reaches Lost, so the same program also gives the unreachable report.
    ASSERT_NE(main->FindPowerBlock("Begin")->AddGoto(again, "Start", 0), nullptr);
    ASSERT_NE(again->AddGoto(again, "Key Pressed", 0), nullptr);
    struct Case {
        int level;
        std::vector<std::string> captions;
    } cases[] = {
        {1, {}},
        {2, {"Quillmaker Program Diagnostics - Powerblock Loop Analysis"}},
        {4, {"Quillmaker Program Diagnostics - Powerblock Loop Analysis", "Quillmaker Program Diagnostics"}},
        {8, {"Quillmaker Program Diagnostics - Powerblock Loop Analysis", "Quillmaker Program Diagnostics"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        UIApp::Get()->SetDiagLevel(c.level);
        win::test::ClearMessageBoxes();
        // The result is 1 at all four levels, also at level 1 where no box appears, so it does not
        // tell whether something was shown.
        EXPECT_EQ(app->RunDiagnostics(), 1);
        const auto& boxes = win::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), c.captions.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].caption, c.captions[i]);
            // The loop report has to come first and is the one with the warning icon; the second
            // box has no icon bits at all.
            EXPECT_EQ(boxes[i].type & MB_ICONMASK, i == 0 ? static_cast<UINT>(MB_ICONWARNING) : 0u);
        }
        if (!boxes.empty()) {
            EXPECT_NE(boxes[0].text.find("\nWARNING\tWARNING"), std::string::npos);
            EXPECT_NE(boxes[0].text.find("Again"), std::string::npos) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find("select Options->Program Diagnostics->None"), std::string::npos);
        }
        if (boxes.size() > 1) {
            EXPECT_NE(boxes[1].text.find("\"Lost\""), std::string::npos) << boxes[1].text;
        }
    }
}

// Offline the library has no key to encode a telset password with: the properties are kept,
// and the user is told that the password typed was not set, rather than it being dropped.
TEST_F(UserAppFrameTest, ATelsetPasswordTypedOfflineIsNotDroppedSilently)
{
    U* app = OpenApp("Offline", 2092);
    // On the sheet's security page: the box checked, the password typed twice, OK.
    win::test::ScriptNextDialog([](HWND sheet) {
        // Pages count from 0, so 1 selects the second page. A property sheet creates a page when
        // it is first shown, so the window handle is asked for after the switch.
        SendMessage(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        win::test::ClickDlgButton(page, 101);
        win::test::TypeDlgItemText(page, 102, "2468");
        win::test::TypeDlgItemText(page, 104, "2468");
        std::string shots = std::string(std::getenv("QUILL_BINARY_DIR")) + "/screenshots";
        std::filesystem::create_directories(shots);
        win::test::SaveWindowPng(sheet, shots + "/userapp-telset-password-offline.png");
        win::test::ClickDlgButton(sheet, IDOK);
    });
    win::test::ClearMessageBoxes();
    EXPECT_EQ(app->UpdateProperties(TRUE), 0);
    UINT icon = 0;
    EXPECT_EQ(OnlyMessage(&icon), Text(8170));
    // The field shows the placeholder and not the digits typed, so the password does not end up in
    // the record as plain text.
    EXPECT_STREQ(app->GetText(U::kPassword), U::kPasswordPlaceholder);
    // Asked again, nothing more is said: no password is waiting to be set.
    win::test::ClearMessageBoxes();
    EXPECT_EQ(app->UpdateProperties(FALSE), 0);
    EXPECT_EQ(OnlyMessage(&icon), "");
}

TEST_F(UserAppFrameTest, PropertiesRunTheSheetAndACancelSendsNothing)
{
    U* app = OpenApp("Sheet", 2090);
    VZUserAppServer().FileProperties = InjectedServer::Properties;
    for (int button : {IDCANCEL, IDOK}) {
        // Both the log and the flag start clean for each button; otherwise the counts and the
        // check after the cancel would include earlier work.
        InjectedServer::calls.clear();
        app->GetProgram()->ClearModified();
        // Capturing by reference is fine here because the script runs inside the UpdateProperties
        // call of the same round.
        win::test::ScriptNextDialog([&](HWND sheet) {
            if (button == IDOK) {
                std::string shots = std::string(std::getenv("QUILL_BINARY_DIR")) + "/screenshots";
                std::filesystem::create_directories(shots);
                win::test::SaveWindowPng(sheet, shots + "/userapp-properties.png");
            }
            win::test::ClickDlgButton(sheet, button);
        });
        // A cancel gives -1, which sets it apart from the 1 of a server refusal.
        EXPECT_EQ(app->UpdateProperties(TRUE), button == IDOK ? 0 : -1);
        EXPECT_EQ(InjectedServer::calls.size(), button == IDOK ? 1u : 0u);
        if (button == IDCANCEL) {
            EXPECT_FALSE(app->IsModified()) << "looking at the properties changes nothing";
        }
    }
}

TEST_F(UserAppFrameTest, AProgramThatCannotBeShownLetsTheServerCloseTheApplicationAgain)
{
    controller->local = false;
    VZUserAppServer().FileOpen = InjectedServer::Open;
    VZUserAppServer().FileClose = InjectedServer::Close;
    // The injected open answers 0 but writes nothing, so the server counts the application as open
    // while there is no file to show.
    U app((progs + "Missing.ed").c_str());  // the download left no program file
    app.SetInt(U::kID, 2095);
    ASSERT_TRUE(app.Commit());
    // The failed load brings up a message box, which is answered here in advance.
    win::test::AnswerNextMessageBox(IDOK);
    EXPECT_EQ(app.Open(U::kOpen), 1);
    // Without the close that follows, the server would go on holding an application open that
    // nobody can see.
    EXPECT_EQ(InjectedServer::calls, (std::vector<std::string>{"open 2095", "close 2095"}));
    EXPECT_EQ(app.GetProgram(), nullptr);
    EXPECT_TRUE(Frame()->GetPageWindows().empty());
    controller->local = true;
}

TEST_F(UserAppFrameTest, ANameThatWouldLeaveTheProgramFolderIsRefusedBeforeAnythingHappens)
{
    VZUserAppServer().FileOpen = InjectedServer::Open;
    VZUserAppServer().FileNew = InjectedServer::New;
    VZUserAppServer().FileSaveAs = InjectedServer::SaveAs;
    // One name for each way out of the folder or into an unusable file name: a parent folder, a
    // subfolder, a drive or stream colon, two points inside the name, and a control character.
    // Each is tried for open and for new.
    for (const char* name : {"../Escaped", "a/b", "c:d", "x..y", "tab\tname"}) {
        for (int mode : {U::kOpen, U::kNew}) {
            U app(static_cast<const char*>(nullptr));
            app.SetText(U::kName, name);
            app.SetInt(U::kID, 2097);
            ASSERT_TRUE(app.Commit());
            win::test::ClearMessageBoxes();
            EXPECT_EQ(app.Open(mode), 1) << name;
            EXPECT_NE(OnlyMessage().find("cannot be used as the name of its program file"), std::string::npos) << name;
        }
    }
    EXPECT_TRUE(InjectedServer::calls.empty());

    U* app = OpenApp("Plain", 2098);
    // FileOpen is injected, so opening Plain has logged a call of its own, which must go before
    // the empty log below can mean anything.
    InjectedServer::calls.clear();
    U target(static_cast<const char*>(nullptr));
    target.SetText(U::kName, "../Plain2");
    target.SetInt(U::kID, 2099);
    ASSERT_TRUE(target.Commit());
    win::test::ClearMessageBoxes();
    EXPECT_EQ(app->SaveAs(&target), 1);
    EXPECT_NE(OnlyMessage().find("'../Plain2'"), std::string::npos);
    EXPECT_TRUE(InjectedServer::calls.empty());
    // The program folder is progs below the test's root, so "../Plain2" would have landed exactly
    // here.
    EXPECT_FALSE(std::filesystem::exists(dir.root() + "/Plain2.ed"));
    EXPECT_STREQ(app->GetText(U::kName), "Plain");

    // A server answer naming another place leaves the name as it is.
    VZFileInfo answer{};
    answer.appId = 2098;
    std::strcpy(answer.appName, "../Elsewhere");
    app->CopyFromServerRecord(answer);
    EXPECT_STREQ(app->GetText(U::kName), "Plain");
    EXPECT_EQ(std::string(app->GetProgram()->FilePath()), progs + "Plain.ed");
}

// ---- the media records of items ---------------------------------------------------------------

// What an item operation handed the server, and what the server answers.
struct SentItem {
    int customer, appId, operation, media, itemId;
    std::string name, description;
};
// RecordItem is a plain function placed in the call table, so what it saw and what it answers are
// kept outside it. The test clears the list and sets the answer before each call.
std::vector<SentItem> g_sentItems;
int g_itemAnswer = 0;
// Copies the name and description into strings at once, because the reference belongs to the
// caller and need not outlive the call.
int RecordItem(int customer, int appId, int operation, const VZMediaItemRef* ref)
{
    g_sentItems.push_back({customer, appId, operation, ref->mediaType, ref->itemId, ref->name, ref->description});
    return g_itemAnswer;
}

TEST_F(UserAppFrameTest, ItemOperationsSendTheirCodesAndCutTextsAndShowTheirMessages)
{
    U* app = OpenApp("Media", 2110);
    // The folder that the spoken name's path is expected under at the end of the test, where
    // "\_R9999" follows it.
    app->SetText(U::kMisaPath, "d:\\mmfs\\m2110");
    ASSERT_TRUE(app->Commit());
    VZUserAppServer().ManipulateItem = RecordItem;
    // Both texts are longer than what is sent: 40 characters against 30 for the name, 150 against
    // 100 for the description.
    const std::string name(40, 'n'), description(150, 'd');
    VZFaxItem fax;
    VZFieldValue(VZFaxItem::kName, &fax).SetText(name.c_str());
    VZFieldValue(VZFaxItem::kID, &fax).SetInt16(7);
    VZFieldValue(VZFaxItem::kDescription, &fax).SetText(description.c_str());
    ASSERT_TRUE(fax.Commit());
    // Read from the rows: operation 21 adds, 23 deletes and 25 deletes just a fax's content; media
    // 14 is voice and 15 is fax. Both fax deletions share message 8031, and the spoken name is
    // added as a voice item with the fixed ID 9999.
    struct Case {
        const char* what;
        std::function<int(U*)> call;
        int operation, media, itemId, failure;
    } cases[] = {
        {"add voice", [&](U* a) { return a->AddVoiceItemOnServer(name.c_str(), 7, description.c_str()); }, 21, 14, 7, 8028},
        {"delete voice", [&](U* a) { return a->DeleteVoiceItemOnServer(name.c_str(), 7, description.c_str()); }, 23, 14, 7, 8029},
        {"add fax", [&](U* a) { return a->AddFaxItemOnServer(name.c_str(), 7, description.c_str()); }, 21, 15, 7, 8030},
        {"delete fax", [&](U* a) { return a->DeleteFaxItemOnServer(name.c_str(), 7, description.c_str()); }, 23, 15, 7, 8031},
        {"delete fax content", [&](U* a) { return a->DeleteFaxItemContent(&fax); }, 25, 15, 7, 8031},
        {"spoken name", [](U* a) { return a->CreateSpokenNameItem(); }, 21, 14, 9999, 8028},
    };
    for (const Case& c : cases) {
        // The accepted answer comes last because it leaves a mark: once the spoken name exists,
        // HasSpokenName could no longer be false for the refused answers.
        for (int answer : {5, 63, 0}) {
            SCOPED_TRACE(std::string(c.what) + " answered " + std::to_string(answer));
            g_sentItems.clear();
            g_itemAnswer = answer;
            win::test::ClearMessageBoxes();
            app->GetProgram()->ClearModified();
            // The file is removed so that its presence afterwards shows that this very operation
            // saved the program, and its absence that a refusal did not.
            std::filesystem::remove(progs + "Media.ed");
            // Unlike Save, which turns any refusal into 1, the item operations return the server's
            // code unchanged.
            EXPECT_EQ(c.call(app), answer);
            ASSERT_EQ(g_sentItems.size(), 1u);
            const SentItem& s = g_sentItems[0];
            EXPECT_EQ(s.customer, 1);
            EXPECT_EQ(s.appId, 2110);
            EXPECT_EQ(s.operation, c.operation);
            EXPECT_EQ(s.media, c.media);
            EXPECT_EQ(s.itemId, c.itemId);
            const bool spoken = c.itemId == 9999;
            EXPECT_EQ(s.name, spoken ? "Spoken name" : std::string(30, 'n')) << "the name is cut to 30";
            EXPECT_EQ(s.description, spoken ? "Spoken name" : std::string(100, 'd')) << "the description is cut to 100";
            UINT icon = 0;
            // Code 63 has the shared message 8064 in all operations; 5 falls back to the row's own
            // message.
            EXPECT_EQ(OnlyMessage(&icon), answer == 0 ? "" : Text(answer == 63 ? 8064 : c.failure));
            if (answer != 0) {
                EXPECT_EQ(icon, kExclamation);
            }
            // Accepted: the local program file follows and the application counts as changed.
            EXPECT_EQ(Exists("Media.ed"), answer == 0);
            EXPECT_EQ(app->IsModified(), answer == 0);
            if (spoken) {
                EXPECT_EQ(app->HasSpokenName(), answer == 0);
            }
        }
    }
    EXPECT_STREQ(app->GetText(U::kSpokenName), "d:\\mmfs\\m2110\\_R9999");
}

// ---- the used restriction/permission lists --------------------------------------------------

TEST_F(UserAppFrameTest, UsedListsAreCountedInTheRecordAndMirroredByEngineSymbols)
{
    U* app = OpenApp("Counted", 2100);
    // Gives the use count of a list by searching the record's items. It is 0 when the list has no
    // item, so the size of the item array is checked separately where the difference matters.
    auto count = [&](LONG id) -> LONG {
        VZObArray* items = app->GetUsedResPerms();
        for (int i = 0; i < items->GetSize(); ++i) {
            auto* item = static_cast<VZSoftRec*>(items->GetAt(i));
            if (VZFieldValue(VZResPermItem::kListID, item).AsInt32() == id)
                return VZFieldValue(VZResPermItem::kCount, item).AsInt32();
        }
        return 0;
    };
    // The engine's symbol for a list is "RP" followed by its ID, so list 7 is looked up as "RP7".
    auto symbol = [](LONG id) { return qpfFindSymbol(("RP" + std::to_string(id)).c_str()) != nullptr; };
    EXPECT_EQ(app->AddResPermReference(7), 0);
    EXPECT_EQ(app->AddResPermReference(7), 0);
    // ID 0 is accepted but adds nothing: the next line still finds one item, the one for list 7.
    EXPECT_EQ(app->AddResPermReference(0), 0) << "no list";
    EXPECT_EQ(app->GetUsedResPerms()->GetSize(), 1);
    EXPECT_EQ(count(7), 2);
    EXPECT_TRUE(symbol(7));
    // Two adds made the count 2. The first removal leaves 1 and keeps the item, the second takes
    // away the item and the symbol together, and a third has nothing to remove and returns 1.
    EXPECT_EQ(app->RemoveResPermReference(7, FALSE), 0);
    EXPECT_EQ(count(7), 1);
    EXPECT_EQ(app->RemoveResPermReference(7, FALSE), 0);
    EXPECT_EQ(app->GetUsedResPerms()->GetSize(), 0);
    EXPECT_FALSE(symbol(7));
    EXPECT_EQ(app->RemoveResPermReference(7, FALSE), 1) << "no such list";
    EXPECT_TRUE(app->IsModified());
}

}  // namespace
