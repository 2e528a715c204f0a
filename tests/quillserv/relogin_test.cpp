// Start-up through VZInitQuillmaker with the login library, and the relogin when the server has
// ended the session: the scripted relogin dialog gives a new session and the call is made
// again. Neither log holds a context ID, the password or the encoded password.
#include "ldapinterface.h"
#include "vzapp.h"
#include "vzlog.h"
#include "vzresults.h"

#include <process_memory.h>
#include <quillserv.h>
#include <server_world.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <utility>

using namespace quillserv;
using quillgate::test::ReloginResult;

namespace {

class ReloginTest : public quillgate::test::ServerWorld {
protected:
    void SetUp() override {
        ServerWorld::SetUp();
        std::filesystem::create_directories(dir_ / "prog");
        SetValue("ProgDir", (dir_ / "prog").string() + "/");
    }
    void TearDown() override {
        VZTermQuillmaker();
        LogClose();
        ServerWorld::TearDown();
    }
    std::string Log() const { return ReadFile(dir_ / "prog" / "QuillmakerLog.txt"); }
};

// The old context ID is wiped once the session is renewed, and the last one when the library
// ends: no wide copy of either is left in the process.
TEST_F(ReloginTest, AnEndedSessionIsRenewedThroughTheReloginDialogAndTheCallMadeAgain) {
    using quill::testing::CountInOwnMemory;
    using quill::testing::TextForm;
    auto user = server().AddUser("3601", "Good-pass-3601", true);
    ReloginResult first = Relogin(user.mailbox, user.password);
    ASSERT_EQ(first.rc, 0);
    ASSERT_EQ(VZInitQuillmaker(0, 1, 0, first.encodedPassword.c_str(), "test-system", "127.0.0.1", 0,
                               user.mailbox.c_str(), 3, 0, first.contextId.c_str(), "2", server().config().ldapsPort,
                               0),
              0)
        << Log();
    EXPECT_EQ(Session().vpimAddress, user.mailbox) << "location 2 without a mail address: the mailbox";
    EXPECT_GT(CountInOwnMemory(first.contextId, TextForm::Utf16), 0) << "held while it is the session's";

    // The server ends the session, as its expiry would.
    auto sessions = server().Values("(quillsessionid=" + first.contextId.substr(0, first.contextId.find('.')) + ")",
                                    "dn");
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_TRUE(server().Apply("dn: " + sessions[0] + "\nchangetype: delete\n"));

    quillgate::test::ScriptRelogin(user.password);
    VZLanguageEntry* languages = nullptr;
    ASSERT_EQ(VZLanguagesToDisplay(&languages), 0) << Log();
    VZFreeAllocatedMemory(languages);
    std::string context = quill::com::Narrow(quill::com::View(CLDAP::Instance()->ContextId()));
    EXPECT_NE(context, first.contextId);
    EXPECT_TRUE(Works(context));
    EXPECT_NE(Session().encodedPassword, first.encodedPassword);
    EXPECT_EQ(CountInOwnMemory(first.contextId, TextForm::Utf16), 0) << "the renewed session's old ID";

    std::string logs = Log() + LoginLog();
    EXPECT_NE(Log().find("VZQuillmakerApp::Relogin"), std::string::npos);
    ExpectNoSecretIn(logs, {first.contextId, context, user.password, first.encodedPassword, Session().encodedPassword});

    VZTermQuillmaker();
    EXPECT_EQ(CountInOwnMemory(context, TextForm::Utf16), 0) << "the ended session's ID";
    EXPECT_TRUE(Session().encodedPassword.empty());
}

// A start-up that fails ends the designer; the session the login handed it ends with it,
// whether the failure came before the directory client had it or after, and so does the session
// of a designer refused at start. On an SSL system (with no ca_file, as installed) the session
// is closed over TLS trusting what the login accepted for the system.
TEST_F(ReloginTest, AFailedStartUpEndsTheSessionItWasHanded) {
    auto user = server().AddUser("3602", "Good-pass-3602", true);
    auto anchors = server().ChangeConfig("ca_file", "");
    struct Case {
        const char* what;
        const char* version;  // the installation's designer version; empty: refused at start
        const char* location;
        int sslLevel;
    } cases[] = {
        {"no version of the designer installed, before the directory client has the session", nullptr, "2", 0},
        {"the user not found at the location, after", "5.1", "9", 0},
        {"refused at start", "", "2", 0},
        {"over SSL, no version of the designer installed", nullptr, "2", 1},
        {"over SSL, the user not found at the location", "5.1", "9", 1},
        {"over SSL, refused at start", "", "2", 1},
    };
    bool asked = false;
    for (const auto& c : cases) {
        ReloginResult login = Relogin(user.mailbox, user.password, c.sslLevel, "test-system", "2", 0, [&] {
            // The certificate question of the first SSL login: Trust.
            if (c.sslLevel && !std::exchange(asked, true))
                win::test::ScriptNextDialog([](HWND question) { win::test::ClickDlgButton(question, IDOK); });
        });
        ASSERT_EQ(login.rc, 0) << c.what;
        const std::string sid = login.contextId.substr(0, login.contextId.find('.'));
        ASSERT_EQ(server().Values("(quillsessionid=" + sid + ")", "dn").size(), 1u) << c.what;
        if (c.version && !*c.version) {
            EXPECT_EQ(VZEndSession("test-system", "127.0.0.1", user.mailbox.c_str(), login.contextId.c_str(), "2",
                                   server().config().ldapsPort, c.sslLevel),
                      0);
        } else {
            SetValue("Quillmaker Version", c.version);
            EXPECT_NE(VZInitQuillmaker(0, 1, 0, login.encodedPassword.c_str(), "test-system", "127.0.0.1", 0,
                                       user.mailbox.c_str(), 3, 0, login.contextId.c_str(), c.location,
                                       server().config().ldapsPort, c.sslLevel),
                      0)
                << c.what;
            SetValue("Quillmaker Version", "5.1");
        }
        EXPECT_TRUE(server().Values("(quillsessionid=" + sid + ")", "dn").empty()) << c.what;
        EXPECT_FALSE(Works(login.contextId)) << c.what;
    }
}

// Without the installation's file-transfer account in the product key no file could move:
// the start-up says so with its own answer (the designer's message names the values) and the
// log names the missing value, instead of a start that later fails every transfer as a
// connection fault.
TEST_F(ReloginTest, AStartUpWithoutTheFileTransferAccountSaysSo) {
    auto user = server().AddUser("3603", "Good-pass-3603", true);
    const std::string account = server().config().fileTransferAccount,
                      password = server().config().fileTransferPassword;
    struct Case {
        const char* account;  // null: missing
        const char* password;
        const char* logged;
    } cases[] = {
        {nullptr, password.c_str(), "has no value FileTransferAccount"},
        {account.c_str(), nullptr, "has no value FileTransferPassword"},
        {"", password.c_str(), "has no value FileTransferAccount"},
    };
    for (const auto& c : cases) {
        ReloginResult login = Relogin(user.mailbox, user.password);
        ASSERT_EQ(login.rc, 0);
        SetValue("FileTransferAccount", c.account);
        SetValue("FileTransferPassword", c.password);
        EXPECT_EQ(VZInitQuillmaker(0, 1, 0, login.encodedPassword.c_str(), "test-system", "127.0.0.1", 0,
                                   user.mailbox.c_str(), 3, 0, login.contextId.c_str(), "2",
                                   server().config().ldapsPort, 0),
                  kRcNoTransferAccount)
            << c.logged;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        EXPECT_FALSE(Works(login.contextId)) << c.logged;
        LogClose();
    }
    SetValue("FileTransferAccount", account);
    SetValue("FileTransferPassword", password);
}

}  // namespace

