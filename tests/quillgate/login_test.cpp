// The login protocol through the relogin export, against the real slapd with its password
// policies: rights, password codes, the password change, hostile user IDs and the session.
#include "server_world.h"

#include <process_memory.h>

#include <sys/prctl.h>
#include <unistd.h>

namespace quillgate::test {
namespace {

class Login : public ServerWorld {};

TEST_F(Login, AGoodPasswordGivesAWorkingSession)
{
    auto user = server().AddUser("3001", "Good-pass-3001", true);
    ReloginResult r = Relogin(user.mailbox, user.password);
    ASSERT_EQ(r.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(Works(r.contextId));
    EXPECT_FALSE(r.encodedPassword.empty());
    EXPECT_NE(r.encodedPassword, user.password);
    EXPECT_TRUE(Boxes().empty());
    std::string log = LoginLog();
    EXPECT_NE(log.find("VZQuillmakerRelogin"), std::string::npos);
    EXPECT_NE(log.find("Successful login for user."), std::string::npos);
    ExpectNoSecretIn(log, {user.password, r.contextId, r.encodedPassword});
}

TEST_F(Login, RefusedLoginsShowWhyAndLeaveTheBuffers)
{
    server().AddUser("3002", "Good-pass-3002", true);
    server().AddUser("3003", "Plain-pass-3003", false);
    server().AddUser("3004", "Special-pass-3004", false, "2", "objectClass: TQMSPECIALUSER\nspecialuserid: 3004\ntqmappid: 32\n");
    server().AddUser("3005", "Special-pass-3005", false, "2",
                     "objectClass: TQMSPECIALUSER\nspecialuserid: 3005\ntqmappid: 1\ntqmappid: 32\n");
    server().AddUser("3006", "Special-pass-3006", false, "2",
                     "objectClass: TQMSPECIALUSER\nspecialuserid: 3006\ntqmappid: 132\ntqmappid: 5\n");
    server().AddUser("3007", "Special-pass-3007", false, "2", "objectClass: TQMSPECIALUSER\nspecialuserid: 3007\ntqmappid: 320\n");
    struct Case {
        std::string user;
        std::string password;
        int rc;
        std::string box;  // the error box, when refused
    } cases[] = {
        {"3002", "wrong-password", 60, "Login Failed.  Please contact your administrator."},
        {"3003", "Plain-pass-3003", 60, "Access Denied for User: 3003"},
        {"3004", "Special-pass-3004", 0, ""},
        {"3005", "Special-pass-3005", 0, ""},
        {"3006", "Special-pass-3006", 60, "Access Denied for User: 3006"},
        {"3007", "Special-pass-3007", 60, "Access Denied for User: 3007"},
        // User IDs that would change the directory's filters are only names that do not exist.
        {"*", "Good-pass-3002", 60, "Login Failed.  Please contact your administrator."},
        {")(objectclass=*", "Good-pass-3002", 60, "Login Failed.  Please contact your administrator."},
        {"\\", "Good-pass-3002", 60, "Login Failed.  Please contact your administrator."},
        {"3002)(usermailboxnum=*", "Good-pass-3002", 60, "Login Failed.  Please contact your administrator."},
    };
    for (const auto& c : cases) {
        win::test::ClearMessageBoxes();
        ReloginResult r = Relogin(c.user, c.password);
        EXPECT_EQ(r.rc, c.rc) << c.user;
        if (c.rc == 0) {
            EXPECT_TRUE(Works(r.contextId)) << c.user;
        } else {
            ASSERT_FALSE(Boxes().empty()) << c.user;
            EXPECT_EQ(Boxes().front(), c.box) << c.user;
            EXPECT_EQ(win::test::MessageBoxes().front().type & MB_ICONMASK, MB_ICONERROR);
        }
    }
}

// A value the login needs that the product key lacks is named in the box, not only in the log:
// the version the server checks, and (for an SSL system) the folder its certificate goes in.
TEST_F(Login, AMissingProductKeyValueIsNamed)
{
    auto user = server().AddUser("3008", "Good-pass-3008", true);
    const std::string key = "The product key SOFTWARE\\Corvan\\Tessavone\\Quillmaker has no value ";
    struct Case {
        const char* value;
        int sslLevel;
        std::string box;
    } cases[] = {
        {"Quillmaker Version", 0, "Could not read Quillmaker version.\n\n" + key + "\"Quillmaker Version\"."},
        {"datadir", 1, "SSL connection could not be established.\n\n" + key + "\"datadir\"."},
    };
    for (const auto& c : cases) {
        const std::string kept = c.value == std::string("datadir") ? (dir_ / "certs").string() + "/" : "5.1";
        SetValue(c.value, nullptr);
        win::test::ClearMessageBoxes();
        EXPECT_EQ(Relogin(user.mailbox, user.password, c.sslLevel).rc, 60) << c.value;
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.value;
        SetValue(c.value, kept);
    }
}

TEST_F(Login, CancelGives60AndLeavesTheBuffers)
{
    win::test::ScriptNextDialog([](HWND dialog) {
        // OK stays disabled until a password is typed.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 52001)));
        char user[32] = {};
        GetDlgItemText(dialog, 21300, user, sizeof user);
        EXPECT_STREQ(user, "3010");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 21300)));
        win::test::TypeDlgItemText(dialog, 21301, "x");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 52001)));
        win::test::SaveWindowPng(dialog, BinaryDir() + "/screenshots/quillgate_relogin.png");
        win::test::ClickDlgButton(dialog, 52002);
    });
    char context[64] = "unchanged context", encoded[64] = "unchanged password";
    EXPECT_EQ(VZQuillmakerRelogin("3010", "1", "s", "127.0.0.1", "2", 0, 636, context, encoded), 60);
    EXPECT_STREQ(context, "unchanged context");
    EXPECT_STREQ(encoded, "unchanged password");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Login, APasswordAboutToExpireStillLogsIn)
{
    AddPolicy("warn", "pwdMaxAge: 3600\npwdExpireWarning: 3599\n");
    auto user = server().AddUser("3020", "Warned-pass-3020", true, "2", PolicyLine("warn"));
    sleep(2);
    ReloginResult r = Relogin(user.mailbox, user.password);
    ASSERT_EQ(r.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(Works(r.contextId));
    EXPECT_NE(LoginLog().find("Ignoring user pwd expiring warning from LDAP (code #36110)."), std::string::npos);
}

TEST_F(Login, ALockedAccountIsRefused)
{
    AddPolicy("lock", "pwdLockout: TRUE\npwdMaxFailure: 2\npwdLockoutDuration: 600\n");
    auto user = server().AddUser("3030", "Locked-pass-3030", true, "2", PolicyLine("lock"));
    for (int i = 0; i < 2; ++i) {
        quill::testing::BeanClient bean;
        EXPECT_LT(bean.Login(user.mailbox, "2", "wrong-password"), 0);
    }
    ReloginResult r = Relogin(user.mailbox, user.password);
    EXPECT_EQ(r.rc, 60);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Login Failed.  Please contact your administrator."});
}

TEST_F(Login, AnExpiredPasswordIsChangedThroughTheDialog)
{
    // Expires at once, with grace logins for the change; the last passwords are remembered.
    AddPolicy("expire", "pwdMaxAge: 1\npwdGraceAuthNLimit: 10\npwdInHistory: 3\npwdMinLength: 8\n"
                        "pwdCheckQuality: 1\npwdSafeModify: TRUE\npwdAllowUserChange: TRUE\n");
    auto user = server().AddUser("3040", "40917265", true, "2", PolicyLine("expire"));
    {
        // A first change puts the first password into the history.
        quill::testing::BeanClient bean;
        sleep(2);
        ASSERT_LT(bean.Login(user.mailbox, "2", user.password), 0);
        std::string context = bean.Context();
        ASSERT_EQ(bean.Modify(context, "uid=u3040-2," + Suffix(),
                              "usermailboxpsswd~{value}~52830461~{mv}~" + user.password),
                  S_OK);
    }
    sleep(2);
    // The dialog's own checks, then the server's answers, each shown before the dialog comes back.
    ScriptRelogin("52830461");
    win::test::ScriptNextDialog([](HWND dialog) {
        struct Step {
            const char* current;
            const char* fresh;
            const char* again;
            int focus;
        } steps[] = {
            {"", "61738205", "61738205", 1003},           // current empty
            {"11111111", "61738205", "61738205", 1003},   // not the old password
            {"52830461", "61738205", "", 1005},           // new once only
            {"52830461", "61738205", "61738206", 1005},   // they differ
            {"52830461", "52830461", "52830461", 1004},   // new equals current
        };
        for (const auto& s : steps) {
            win::test::TypeDlgItemText(dialog, 1003, s.current);
            win::test::TypeDlgItemText(dialog, 1004, s.fresh);
            win::test::TypeDlgItemText(dialog, 1005, s.again);
            win::test::ClickDlgButton(dialog, IDOK);
            EXPECT_TRUE(IsWindow(dialog));
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, s.focus)) << s.current << "/" << s.fresh << "/" << s.again;
        }
        win::test::SaveWindowPng(dialog, BinaryDir() + "/screenshots/quillgate_password_change.png");
        // Reused (the first password), too short, trivial: each comes back as a warning.
        win::test::TypeDlgItemText(dialog, 1003, "52830461");
        win::test::TypeDlgItemText(dialog, 1004, "40917265");
        win::test::TypeDlgItemText(dialog, 1005, "40917265");
        win::test::ClickDlgButton(dialog, IDOK);
    });
    ScriptPasswordChange("52830461", "4821", "4821", false);
    ScriptPasswordChange("52830461", "12345678", "12345678", false);
    ScriptPasswordChange("52830461", "77390518", "77390518", false);
    char context[64] = {}, encoded[64] = {};
    int rc = VZQuillmakerRelogin(user.mailbox.c_str(), "1", "test-system", "127.0.0.1", "2", 0, 636, context, encoded);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(rc, 0) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(Works(context));
    std::vector<std::string> expected = {
        "The current password must be entered before the account password can be changed.",
        "The old password is not correct.",
        "The new password must be entered twice before it can be changed.",
        "The two instances of the new password do not match.",
        "The new and old passwords are the same.",
        "A previous password cannot be re-used.  Please try again.",
        "The new password was not long enough for this server.  Please try again.",
        "A trivial password was entered.  Please try again.",
    };
    EXPECT_EQ(boxes, expected);
    // The encoded password is that of the new password: the next login with it matches.
    EXPECT_EQ(Relogin(user.mailbox, "77390518").rc, 0);
    EXPECT_EQ(Relogin(user.mailbox, "52830461").rc, 60);
    ExpectNoSecretIn(LoginLog(), {"52830461", "77390518", context, encoded});
}

TEST_F(Login, AnExpiredPasswordWithLettersIsChangedToOneWithLetters)
{
    // The login and the server take any character: so does the change, and with the login's
    // limit of 20 characters, so that the new password can be typed at the next login.
    AddPolicy("expire3", "pwdMaxAge: 1\npwdGraceAuthNLimit: 5\npwdMinLength: 8\n");
    auto user = server().AddUser("3060", "Old-Letters-3060", true, "2", PolicyLine("expire3"));
    sleep(2);
    ScriptRelogin(user.password);
    std::string typed;
    win::test::ScriptNextDialog([&](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 1003, "Old-Letters-3060");
        win::test::TypeDlgItemText(dialog, 1004, "Fresh-Words-Kept-Longer");
        win::test::TypeDlgItemText(dialog, 1005, "Fresh-Words-Kept-Longer");
        char text[64] = {};
        GetDlgItemText(dialog, 1004, text, sizeof text);
        typed = text;
        win::test::ClickDlgButton(dialog, IDOK);
        if (IsWindowVisible(dialog)) win::test::ClickDlgButton(dialog, IDCANCEL);
    });
    char context[64] = {}, encoded[64] = {};
    int rc = VZQuillmakerRelogin(user.mailbox.c_str(), "1", "s", "127.0.0.1", "2", 0, 636, context, encoded);
    ASSERT_EQ(rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(typed, "Fresh-Words-Kept-Lon");
    EXPECT_TRUE(Works(context));
    EXPECT_EQ(Relogin(user.mailbox, "Fresh-Words-Kept-Lon").rc, 0);
}

// After a relogin the typed password and the session's context ID are held by the caller
// alone: the window layer, the login and the object layer keep no wide copy of either, and
// no core file of the process can carry them.
TEST_F(Login, ALoginLeavesNoWideCopyOfItsSecretsAndNoCoreFile)
{
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
    auto user = server().AddUser("3070", "Typed-Secret-3070", true);
    ScriptRelogin(user.password);
    char context[64] = {}, encoded[64] = {};
    ASSERT_EQ(VZQuillmakerRelogin(user.mailbox.c_str(), "1", "s", "127.0.0.1", "2", 0, 636, context, encoded), 0)
        << ::testing::PrintToString(Boxes());
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    using quill::testing::CountInOwnMemory;
    using quill::testing::TextForm;
    EXPECT_EQ(CountInOwnMemory(user.password, TextForm::Utf16), 0) << "the typed password";
    EXPECT_EQ(CountInOwnMemory(context, TextForm::Utf16), 0) << "the context ID";
    EXPECT_TRUE(Works(context));
}

TEST_F(Login, ACancelledPasswordChangeEndsTheLogin)
{
    AddPolicy("expire2", "pwdMaxAge: 1\npwdGraceAuthNLimit: 5\n");
    auto user = server().AddUser("3050", "50917265", true, "2", PolicyLine("expire2"));
    sleep(2);
    ScriptRelogin(user.password);
    win::test::ScriptNextDialog([](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    char context[64] = {}, encoded[64] = {};
    EXPECT_EQ(VZQuillmakerRelogin(user.mailbox.c_str(), "1", "s", "127.0.0.1", "2", 0, 636, context, encoded), 60);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Password change canceled by user."});
    // The restricted session the expired password opened ends with the login.
    EXPECT_TRUE(server().Values("(quillsessionuser=" + user.dn + ")", "dn").empty());
}

}  // namespace
}  // namespace quillgate::test
