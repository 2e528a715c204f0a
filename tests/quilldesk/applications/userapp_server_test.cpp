// An application's life against the process's private slapd and file store through the real
// client-server library: new, properties, a complete save with its run file, export and its
// undo, the refusals the server's states give, close, open again with the properties the
// server and the program file keep, save as, and the recovery of a local copy.
#include "userapp_fixture.h"

#include <bean_client.h>
#include <pin_attack.h>
#include <quillcrypt/quillcrypt.h>
#include <testserver/test_server.h>

#include <fstream>
#include <sstream>

namespace {

using U = VZUserApp;

class UserAppServerTest : public UserAppFrameTest {
protected:
    static quill::testing::TestServer& Server() { return quill::testing::TestServer::Shared(); }

    bool StartLibrary() override
    {
        if (!Server().running()) {
            ADD_FAILURE() << Server().failure();
            return false;
        }
        const auto& config = Server().config();
        WriteRegistry("FileTransferAccount=" + config.fileTransferAccount + "\nFileTransferPassword=" +
                      config.fileTransferPassword + "\nQuillmaker Version=5.1\n");
        setenv("QUILL_LOGIN_SERVER", "127.0.0.1", 1);  // as the launch sets it
        const auto& admin = Server().admin();
        quill::testing::BeanClient bean;
        if (bean.Login(admin.mailbox, admin.location, admin.password) < 0) return false;
        const std::string context = bean.Context();
        const int rc = VZInitQuillmaker(0, 1, 0, "", "test-system", "127.0.0.1", 0, admin.mailbox.c_str(), 3, 0,
                                        context.c_str(), admin.location.c_str(), config.ldapsPort, 0);
        EXPECT_EQ(rc, 0) << ReadLog();
        controller->local = false;
        soft.localMode = FALSE;
        // A new application starts from the installation's program in the store.
        const std::string tpl = config.storeRoot + "/templates/default.ed";
        std::filesystem::create_directories(config.storeRoot + "/templates");
        templatePath = tpl;
        return rc == 0;
    }
    void SetUp() override
    {
        UserAppFrameTest::SetUp();
        WriteProgram(templatePath, false);
    }
    void TearDown() override
    {
        UserAppFrameTest::TearDown();
        VZTermQuillmaker();
    }
    int UnusedId()
    {
        int id = 0;
        EXPECT_EQ(VZGetUnusedID(&id), 0);
        return id;
    }
    // A record that is not opened: for the refusals.
    int Try(const char* name, LONG id, int mode)
    {
        U r((progs + name + ".ed").c_str());
        r.SetInt(U::kID, id);
        EXPECT_TRUE(r.Commit());
        win::test::ClearMessageBoxes();
        return r.Open(mode);
    }
    std::string ReadLog() const
    {
        std::ifstream in(progs + "QuillmakerLog.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The line from the Begin block to the End block of the main page decides whether the
    // program is complete.
    static void SetComplete(U* app, bool complete)
    {
        if (app->IsComplete() == complete) return;
        Page* main = app->GetProgram()->FindMainPage();
        main->Activate();
        PowerBlock* begin = main->FindPowerBlock("Begin");
        if (complete) {
            ASSERT_NE(begin->AddGoto(main->FindPowerBlock("End"), "Start", 0), nullptr);
        } else {
            begin->DeleteGoto(begin->FindGoto("Start"));
        }
        Hooks().UpdateFinishedState(begin);
        ASSERT_EQ(app->IsComplete(), complete);
    }
    // The directory entry that says application 999 imports the application.
    static std::string ImportedBy999(int id)
    {
        return "dn: appimpid=999+customerid=1+appvernum=1+impedappid=" + std::to_string(id) +
               "+impedcustid=1," + Server().config().suffix + "\n";
    }
    // The lock of an application given to another PC and user, or taken away.
    static void Lock(int id, const char* pc, const char* user)
    {
        // The lock is the application entry's; its versions' profiles show it.
        for (const std::string& dn : Server().Values("(&(|(objectClass=APPPROFILE)(objectClass=APPLICATION))(|(appprofid=" +
                                                         std::to_string(id) + ")(appid=" + std::to_string(id) + ")))",
                                                     "dn")) {
            std::string ldif = "dn: " + dn + "\nchangetype: modify\nreplace: lockingpc\n";
            if (*pc) ldif += std::string("lockingpc: ") + pc + "\n";
            ldif += "-\nreplace: lockinguser\n";
            if (*user) ldif += std::string("lockinguser: ") + user + "\n";
            ldif += "-\n";
            std::string out;
            EXPECT_TRUE(Server().Apply(ldif, &out)) << out;
        }
    }
    // The application's page window closed and the program let go, as the frame does at close.
    void CloseWindowOf(U* app)
    {
        app->GetProgram()->ClearModified();
        Frame()->ActivePageWindow()->CloseWindow();
        win::test::ProcessEvents();
        app->DetachProgram();
    }
    std::string templatePath;
};

TEST_F(UserAppServerTest, NewSaveExportUndoCloseAndTheRefusalsOfTheServersStates)
{
    const int id = UnusedId();
    U* app = OpenApp("Sales", id, false, U::kNew);
    ASSERT_NE(app->GetProgram(), nullptr);
    EXPECT_TRUE(Exists("Sales.ed"));
    EXPECT_GT(app->GetInt(U::kVersion), 0) << "the server's record came back";
    EXPECT_STRNE(app->GetText(U::kEdPath), "");
    EXPECT_FALSE(app->IsModified());

    // The properties the server keeps and those only the program file keeps.
    for (auto [field, text] : {std::pair<WORD, const char*>{U::kDescription, "Opening hours"},
                               {U::kMonitorThruDial, "Yes"}, {U::kExpansionDigits, "55"}, {U::kEnforceDial, "Yes"}})
        VZFieldValue(field, app).SetText(text);
    ASSERT_TRUE(app->Commit());
    EXPECT_EQ(app->UpdateProperties(FALSE), 0);

    // A complete save builds the run file; not exported, no library file.
    MakeComplete(app);
    UIApp::Get()->SetDiagLevel(1);
    ASSERT_EQ(app->Save(TRUE), 0) << Shown().size();
    EXPECT_TRUE(Exists("Sales.run"));
    EXPECT_FALSE(Exists("Sales.rll"));
    EXPECT_STREQ(app->GetText(U::kComplete), "Yes") << "the server's record says complete";
    EXPECT_FALSE(app->IsModified());

    ASSERT_EQ(app->Export(), 0) << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_TRUE(app->IsExported());
    EXPECT_TRUE(Exists("Sales.rll"));
    EXPECT_NE(app->GetProgram()->FindMainPage()->FindPowerBlock("Continue"), nullptr);
    ASSERT_EQ(app->UndoExport(), 0) << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_FALSE(app->IsExported());
    EXPECT_EQ(app->GetProgram()->FindMainPage()->FindPowerBlock("Continue"), nullptr);

    // Open here already: 8114 and -1 for open, 8057 for new.
    EXPECT_EQ(Try("Sales", id, U::kOpen), -1);
    EXPECT_EQ(OnlyMessage(), Text(8114));
    EXPECT_EQ(Try("Sales", id, U::kNew), 1);
    EXPECT_EQ(OnlyMessage(), Text(8057));

    EXPECT_EQ(app->Close(), 0);
    EXPECT_FALSE(Exists("Sales.ed")) << "a server close deletes the local files";
    EXPECT_FALSE(Exists("Sales.run"));
    app->GetProgram()->ClearModified();
    Frame()->ActivePageWindow()->CloseWindow();
    win::test::ProcessEvents();
    app->DetachProgram();

    // Taken names and IDs.
    struct Case {
        const char* name;
        LONG id;
        int message;
    } taken[] = {{"Sales", id, 8057}, {"Other", id, 8059}, {"Sales", id + 1, 8058}};
    for (const Case& c : taken) {
        EXPECT_EQ(Try(c.name, c.id, U::kNew), 1) << c.name << " " << c.id;
        EXPECT_EQ(OnlyMessage(), Text(c.message)) << c.name << " " << c.id;
    }

    // Opened again: what the server keeps and what the program file keeps are both there.
    U* again = OpenApp("Sales", id, false, U::kOpen);
    ASSERT_NE(again->GetProgram(), nullptr);
    EXPECT_STREQ(again->GetText(U::kDescription), "Opening hours");
    EXPECT_STREQ(again->GetText(U::kMonitorThruDial), "Yes");
    EXPECT_STREQ(again->GetText(U::kExpansionDigits), "55");
    EXPECT_STREQ(again->GetText(U::kEnforceDial), "Yes");
    EXPECT_TRUE(again->IsComplete());

    // Save as: the new name and ID; the old name's local files go.
    const int newId = UnusedId();
    U target(static_cast<const char*>(nullptr));
    target.SetText(U::kName, "Sales2");
    target.SetInt(U::kID, newId);
    ASSERT_TRUE(target.Commit());
    ASSERT_EQ(again->SaveAs(&target), 0) << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_STREQ(again->GetText(U::kName), "Sales2");
    EXPECT_EQ(again->GetInt(U::kID), newId);
    EXPECT_TRUE(Exists("Sales2.ed"));
    EXPECT_FALSE(Exists("Sales.ed"));
    EXPECT_EQ(again->Close(), 0);
    again->GetProgram()->ClearModified();
}

// The refusals the server's own states give, each shown once: the application limit reached
// (72: 8109); an exported application that
// another application imports cannot undo its export (23: 8085; incomplete 22: 8117) nor be
// saved incomplete (68: 8081); a "No" to making a complete application incomplete (59) adds
// nothing to the library's question; an application another administrator holds cannot be
// opened (27: 8060) nor saved over (20: 8082), nor one that is imported by a complete
// application that is not exported (67: 8080).
// The telset password an administrator sets is kept as eight bytes that only the
// installation's key reads. The program file written afterwards holds them, and the attack
// that recovered a PIN from such a file finds nothing; the key's holder (the server) can still
// check the PIN; the same PIN in another application gives other bytes.
TEST_F(UserAppServerTest, ATelsetPasswordInAProgramFileIsNotRecoverableWithoutTheServersKey)
{
    auto values = Server().Values("(objectClass=QUILLKEY)", "quillpinkey");
    ASSERT_EQ(values.size(), 1u);
    std::vector<unsigned char> key;
    for (std::size_t i = 0; i + 1 < values[0].size(); i += 2)
        key.push_back(static_cast<unsigned char>(std::stoi(values[0].substr(i, 2), nullptr, 16)));
    UIApp::Get()->SetDiagLevel(1);
    std::vector<std::string> kept;
    for (const char* name : {"PinFirst", "PinSecond"}) {
        U* app = OpenApp(name, UnusedId(), false, U::kNew);
        ASSERT_NE(app->GetProgram(), nullptr);
        app->SetFlag(U::kPasswordNeeded, true);
        app->SetText(U::kPassword, "482913");
        app->SetText(U::kPasswordConfirm, "482913");
        ASSERT_TRUE(app->Commit());
        ASSERT_EQ(app->UpdateProperties(FALSE), 0) << ReadLog();
        MakeComplete(app);
        ASSERT_EQ(app->Save(TRUE), 0) << ReadLog();
        EXPECT_TRUE(Shown().empty());

        Program* file = LoadProgramFile((progs + name + ".ed").c_str());
        ASSERT_NE(file, nullptr);
        const unsigned char* bytes = file->properties.updatePsswd;
        EXPECT_EQ(quill::testing::PinFromUnkeyedDigest(bytes), std::nullopt) << name;
        EXPECT_EQ(Quillcrypt_PwdMatches("482913", key.data(), key.size(), reinterpret_cast<const char*>(bytes)), 1)
            << name;
        EXPECT_EQ(Quillcrypt_PwdMatches("482910", key.data(), key.size(), reinterpret_cast<const char*>(bytes)), 0)
            << name;
        kept.emplace_back(reinterpret_cast<const char*>(bytes), 8);
        delete file;
        app->GetProgram()->Activate();
    }
    EXPECT_NE(kept[0], kept[1]) << "the same PIN, other bytes";
}

TEST_F(UserAppServerTest, TheServersOwnStatesGiveTheirMessagesOnce)
{
    // The installation's application limit reached (72): 8109.
    std::string out;
    const std::string limit = Server().Values("(cn=server)", "maxapplications").front();
    auto setLimit = [&](const std::string& value) {
        ASSERT_TRUE(Server().Apply("dn: cn=server," + Server().config().suffix +
                                   "\nchangetype: modify\nreplace: maxapplications\nmaxapplications: " + value + "\n-\n",
                                   &out)) << out;
    };
    setLimit("0");
    const int refused = Try("Overflow", UnusedId(), U::kNew);
    setLimit(limit);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{Text(8109)});

    const int id = UnusedId();
    U* app = OpenApp("Library", id, false, U::kNew);
    MakeComplete(app);
    UIApp::Get()->SetDiagLevel(1);
    ASSERT_EQ(app->Save(TRUE), 0);
    ASSERT_EQ(app->Export(), 0) << (Shown().empty() ? "" : Shown()[0]);
    Page* main = app->GetProgram()->FindMainPage();

    const std::string imported = ImportedBy999(id);
    ASSERT_TRUE(Server().Apply(imported + "objectClass: APPIMP\nappimpid: 999\ncustomerid: 1\nappvernum: 1\nimpedappid: " +
                               std::to_string(id) + "\nimpedcustid: 1\n", &out)) << out;
    struct Case {
        const char* what;
        bool complete;
        int (*step)(U*);
        int message;
    } cases[] = {
        {"undo export", true, [](U* a) { return a->UndoExport(); }, 8085},
        {"undo export while incomplete", false, [](U* a) { return a->UndoExport(); }, 8117},
        {"incomplete save", false, [](U* a) { return a->Save(TRUE); }, 8081},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetComplete(app, c.complete);
        app->GetProgram()->ClearModified();
        win::test::ClearMessageBoxes();
        EXPECT_EQ(c.step(app), 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{Text(c.message)});
        EXPECT_TRUE(app->IsModified());
        EXPECT_TRUE(app->IsExported());
        EXPECT_NE(main->FindPowerBlock("Continue"), nullptr);
    }
    ASSERT_TRUE(Server().Apply(imported + "changetype: delete\n", &out)) << out;

    // Complete on the server, incomplete here: the library asks, and a "No" saves nothing.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(app->Save(TRUE), 1);
    EXPECT_EQ(Shown().size(), 1u) << "the library's question only";
    EXPECT_TRUE(app->IsModified());
    SetComplete(app, true);
    EXPECT_EQ(app->Close(), 0);
    CloseWindowOf(app);

    // Another administrator holds the application.
    Lock(id, "PC-9", "4711");
    EXPECT_EQ(Try("Library", id, U::kOpen), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{Text(8060)});
    const int writerId = UnusedId();
    U* writer = OpenApp("Writer", writerId, false, U::kNew);
    U target(static_cast<const char*>(nullptr));
    target.SetText(U::kName, "Library");
    target.SetInt(U::kID, id);
    ASSERT_TRUE(target.Commit());
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);  // "... already exists. Do you wish to replace it?"
    EXPECT_EQ(writer->SaveAs(&target), 1);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1], Text(8082));
    EXPECT_STREQ(writer->GetText(U::kName), "Writer");
    EXPECT_EQ(writer->GetInt(U::kID), writerId);
    EXPECT_TRUE(writer->IsModified());

    // Given back, but imported by another application: a complete application that is not
    // exported cannot replace it (67: 8080).
    Lock(id, "", "");
    ASSERT_TRUE(Server().Apply(imported + "objectClass: APPIMP\nappimpid: 999\ncustomerid: 1\nappvernum: 1\nimpedappid: " +
                               std::to_string(id) + "\nimpedcustid: 1\n", &out)) << out;
    MakeComplete(writer);
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    EXPECT_EQ(writer->SaveAs(&target), 1);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1], Text(8080));
    EXPECT_EQ(writer->GetInt(U::kID), writerId);
    ASSERT_TRUE(Server().Apply(imported + "changetype: delete\n", &out)) << out;
    EXPECT_EQ(writer->Close(), 0);
    CloseWindowOf(writer);

    // Restored on the server meanwhile: it opens with the restored marker, which the next save
    // clears on the server.
    for (const std::string& dn : Server().Values("(&(objectClass=APPPROFILE)(appprofid=" + std::to_string(id) + "))", "dn"))
        ASSERT_TRUE(Server().Apply("dn: " + dn + "\nchangetype: modify\nreplace: appdescr\nappdescr: " +
                                   U::kRestoredMarker + "\n-\n", &out)) << out;
    U* again = OpenApp("Library", id, false, U::kOpen);
    ASSERT_NE(again->GetProgram(), nullptr);
    EXPECT_STREQ(again->GetText(U::kDescription), U::kRestoredMarker);
    win::test::ClearMessageBoxes();
    EXPECT_EQ(again->Save(TRUE), 0);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_STREQ(again->GetText(U::kDescription), "");
    EXPECT_EQ(again->Close(), 0);
    CloseWindowOf(again);
    U* last = OpenApp("Library", id, false, U::kOpen);
    EXPECT_STREQ(last->GetText(U::kDescription), "") << "the server kept the cleared description";
    EXPECT_EQ(last->Close(), 0);
    last->GetProgram()->ClearModified();
}

TEST_F(UserAppServerTest, ALocalCopyLeftByAnEndedDesignerIsRecoveredAndSaved)
{
    const int id = UnusedId();
    U* app = OpenApp("Rescue", id, false, U::kNew);
    app->SetText(U::kDescription, "before the crash");
    ASSERT_TRUE(app->Commit());
    ASSERT_EQ(app->SaveLocalCopy(), 0);
    app->GetProgram()->ClearModified();
    Frame()->ActivePageWindow()->CloseWindow();
    win::test::ProcessEvents();
    app->DetachProgram();
    // The designer ends without closing the application: its lock stays on the server.
    VZTermQuillmaker();
    ASSERT_TRUE(StartLibrary());
    ASSERT_TRUE(Exists("Rescue.ed"));

    auto* rescued = new U((progs + "Rescue.ed").c_str());
    apps.emplace_back(rescued);
    win::test::ClearMessageBoxes();
    ASSERT_EQ(rescued->Open(U::kRecover), 0);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_TRUE(rescued->IsModified()) << "the copy is newer than the server's";
    EXPECT_EQ(rescued->GetInt(U::kID), id);
    EXPECT_STREQ(rescued->GetText(U::kDescription), "before the crash");
    UIApp::Get()->SetDiagLevel(1);
    EXPECT_EQ(rescued->Save(TRUE), 0) << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_FALSE(rescued->IsModified());
    EXPECT_EQ(rescued->Close(), 0);
    rescued->GetProgram()->ClearModified();
}

}  // namespace
