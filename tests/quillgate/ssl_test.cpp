// SSL logins: the levels against the plain and TLS ports, the certificate fetched on first use
// and trusted only after its fingerprint was accepted, and a changed certificate.
#include "server_world.h"

#include <unistd.h>

#include <fstream>

namespace quillgate::test {
namespace {

class Ssl : public ServerWorld {
protected:
    std::string Db() const { return (dir_ / "data" / "quillmaker" / "certdb").string(); }
    std::string ServerCertificate() const { return server().dir() + "/store/corvan/ssl/Tessavone.cer"; }

    // The SHA-256 fingerprint as openssl prints it ("AB:CD:...").
    static std::string Fingerprint(const std::string& certificate) {
        std::string out;
        quill::testing::RunCommand({"openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", certificate}, {}, out);
        std::string value = out.substr(out.find('=') + 1);
        return value.substr(0, value.find_first_of("\r\n"));
    }
    // The database's listing: "<nickname>   <trust>" lines.
    std::string Listing() const {
        std::string out;
        quill::testing::RunCommand({"certutil", "-L", "-d", "sql:" + Db()}, {}, out);
        return out;
    }
    std::string TrustedFingerprint(const std::string& nickname) const {
        std::string pem;
        quill::testing::RunCommand({"certutil", "-L", "-d", "sql:" + Db(), "-n", nickname, "-a"}, {}, pem);
        std::string path = (dir_ / "trusted.pem").string();
        std::ofstream(path) << pem;
        return Fingerprint(path);
    }
    // The session's record of whether its login ran over TLS.
    std::string SessionTls(const std::string& contextId) const {
        auto values = server().Values("(quillsessionid=" + contextId.substr(0, contextId.find('.')) + ")", "quillsessiontls");
        return values.empty() ? "" : values.front();
    }
    // Gives the server a new key and certificate, as a renewal would, and restarts it.
    void RenewServerCertificate() {
        std::string tls = server().dir() + "/tls", out;
        ASSERT_EQ(quill::testing::RunCommand({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "30", "-subj",
                                              "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                                              "-keyout", tls + "/server.key", "-out", tls + "/server.crt"},
                                             {}, out),
                  0)
            << out;
        ASSERT_EQ(quill::testing::RunCommand({"cp", tls + "/server.crt", ServerCertificate()}, {}, out), 0) << out;
        ASSERT_TRUE(server().Stop());
        ASSERT_TRUE(server().Start()) << server().failure();
    }
};

TEST_F(Ssl, LevelsDecideWhereTheLoginRuns)
{
    auto user = server().AddUser("3101", "Tls-pass-3101", true);
    win::test::AnswerNextMessageBox(IDYES);
    ReloginResult level2 = Relogin(user.mailbox, user.password, 2, "tls-system");
    ASSERT_EQ(level2.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(SessionTls(level2.contextId), "1");
    EXPECT_TRUE(Works(level2.contextId));
    ReloginResult level1 = Relogin(user.mailbox, user.password, 1, "tls-system");
    ASSERT_EQ(level1.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(SessionTls(level1.contextId), "1");
    ReloginResult level0 = Relogin(user.mailbox, user.password, 0, "tls-system");
    ASSERT_EQ(level0.rc, 0);
    EXPECT_EQ(SessionTls(level0.contextId), "0");
    // Only the first TLS login asked about the certificate.
    EXPECT_EQ(Boxes().size(), 1u);
    ExpectNoSecretIn(LoginLog(), {user.password, level2.contextId, level1.contextId, level0.contextId,
                                  level2.encodedPassword, server().config().fileTransferPassword});
}

TEST_F(Ssl, TheFirstCertificateIsTrustedAfterItsFingerprintWasAccepted)
{
    auto user = server().AddUser("3102", "Tls-pass-3102", true);
    const std::string fingerprint = Fingerprint(ServerCertificate());
    ASSERT_FALSE(fingerprint.empty());

    // Declined: nothing is trusted, no login.
    win::test::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(Relogin(user.mailbox, user.password, 1, "first-use").rc, 60);
    ASSERT_GE(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[0].find(fingerprint), std::string::npos) << Boxes()[0];
    EXPECT_EQ(Boxes()[1], "SSL connection could not be established.");
    EXPECT_EQ(Listing().find("first-use"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "certs" / "first-use" / "Tessavone.cer"));

    // Accepted: installed with trust for TLS servers, its copy and time stamp kept.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    ReloginResult r = Relogin(user.mailbox, user.password, 1, "first-use");
    ASSERT_EQ(r.rc, 0) << ::testing::PrintToString(Boxes());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(win::test::MessageBoxes()[0].caption, "Server Certificate");
    std::string listing = Listing();
    auto line = listing.find("first-use");
    ASSERT_NE(line, std::string::npos) << listing;
    EXPECT_NE(listing.substr(line, listing.find('\n', line) - line).find("P,,"), std::string::npos) << listing;
    EXPECT_EQ(TrustedFingerprint("first-use"), fingerprint);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "certs" / "first-use" / "Tessavone.cer"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "certs" / "first-use" / "Tessavone.ts"));
    EXPECT_NE(LoginLog().find(fingerprint), std::string::npos);

    // A database that lost it gets the same certificate again without a question.
    std::filesystem::remove_all(Db());
    win::test::ClearMessageBoxes();
    EXPECT_EQ(Relogin(user.mailbox, user.password, 1, "first-use").rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(TrustedFingerprint("first-use"), fingerprint);

    // The next login fetches nothing and asks nothing.
    win::test::ClearMessageBoxes();
    std::filesystem::remove(ServerCertificate());
    EXPECT_EQ(Relogin(user.mailbox, user.password, 1, "first-use").rc, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Ssl, AChangedCertificateIsNotTrustedUntilAccepted)
{
    auto user = server().AddUser("3103", "Tls-pass-3103", true);
    win::test::AnswerNextMessageBox(IDYES);
    ASSERT_EQ(Relogin(user.mailbox, user.password, 2, "renewed").rc, 0);
    const std::string before = TrustedFingerprint("renewed");
    RenewServerCertificate();
    const std::string after = Fingerprint(ServerCertificate());
    ASSERT_NE(before, after);

    // The login over TLS fails, the newer certificate is fetched and shown with both prints.
    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(Relogin(user.mailbox, user.password, 2, "renewed").rc, 60);
    ASSERT_EQ(Boxes().size(), 2u) << ::testing::PrintToString(Boxes());
    EXPECT_NE(Boxes()[0].find("has changed"), std::string::npos);
    EXPECT_NE(Boxes()[0].find(before), std::string::npos);
    EXPECT_NE(Boxes()[0].find(after), std::string::npos);
    EXPECT_EQ(Boxes()[1], "Login Failed.  Please check log file and try again.");
    EXPECT_EQ(TrustedFingerprint("renewed"), before);

    win::test::ClearMessageBoxes();
    win::test::AnswerNextMessageBox(IDYES);
    ReloginResult r = Relogin(user.mailbox, user.password, 2, "renewed");
    ASSERT_EQ(r.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(TrustedFingerprint("renewed"), after);
    EXPECT_TRUE(Works(r.contextId));
}

TEST_F(Ssl, AnExpiredPasswordIsChangedOverSsl)
{
    AddPolicy("expire-tls", "pwdMaxAge: 1\npwdGraceAuthNLimit: 5\npwdMinLength: 8\npwdAllowUserChange: TRUE\n");
    auto user = server().AddUser("3105", "61940273", true, "2", PolicyLine("expire-tls"));
    sleep(2);
    win::test::AnswerNextMessageBox(IDYES);
    ScriptRelogin(user.password);
    ScriptPasswordChange(user.password, "70391846", "70391846");
    char context[64] = {}, encoded[64] = {};
    ASSERT_EQ(VZQuillmakerRelogin(user.mailbox.c_str(), "1", "tls-change", "127.0.0.1", "2", 2,
                                  server().config().ldapsPort, context, encoded),
              0)
        << ::testing::PrintToString(Boxes());
    EXPECT_EQ(SessionTls(context), "1");
    EXPECT_TRUE(Works(context));
}

TEST_F(Ssl, ASystemNameThatCouldLeaveItsFolderIsRefused)
{
    auto user = server().AddUser("3104", "Tls-pass-3104", true);
    for (const char* name : {"..", "../escape", "a/b", " padded"}) {
        win::test::ClearMessageBoxes();
        EXPECT_EQ(Relogin(user.mailbox, user.password, 1, name).rc, 60) << name;
        EXPECT_EQ(Boxes(), std::vector<std::string>{"SSL connection could not be established."}) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "escape"));
    EXPECT_EQ(Listing().find("escape"), std::string::npos);
}

}  // namespace
}  // namespace quillgate::test
