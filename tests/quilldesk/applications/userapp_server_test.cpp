// An application's life against the process's private slapd and file store through the real
// client-server library: new, properties, a complete save with its run file, export and its
// undo, the refusals the server's states give, close, open again with the properties the
// server and the program file keep, save as, and the recovery of a local copy.
#include "userapp_fixture.h"

#include <bean_client.h>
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
