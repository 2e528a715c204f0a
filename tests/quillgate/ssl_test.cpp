// SSL logins: the levels against the plain and TLS ports; the certificate taken from the
// server's handshake, judged (dates, names), shown and trusted only after the administrator
// accepted it; the trust of one system never serving another; and every refusal with its
// reason. Servers with certificates made for a case stand behind TLS relays to the private slapd.
#include "server_world.h"

#include <quillinfo/systems_repository.h>
#include <testserver/certificates.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

namespace quillgate::test {
namespace {

constexpr int kIntro = 1010, kDetails = 1011;

class Ssl : public ServerWorld {
protected:
    std::string Db() const { return (dir_ / "data" / "quillmaker" / "certdb").string(); }
    std::filesystem::path Kept(const std::string& system) const { return dir_ / "certs" / system / "Tessavone.cer"; }
    std::string ServerCertificate() const { return server().dir() + "/tls/server.crt"; }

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
    // What the database gives for a nickname, in PEM.
    std::string DatabaseEntry(const std::string& nickname) const {
        std::string pem;
        int rc = quill::testing::RunCommand({"certutil", "-L", "-d", "sql:" + Db(), "-n", nickname, "-a"}, {}, pem);
        return rc == 0 ? pem : std::string();
    }
    // A fingerprint as the question shows it: two lines of 16 bytes.
    static std::string Shown(const std::string& fingerprint) {
        return "SHA-256:\t" + fingerprint.substr(0, 48) + "\r\n\t" + fingerprint.substr(48);
    }
    std::string TrustedFingerprint(const std::string& nickname) const {
        std::string path = (dir_ / "trusted.pem").string();
        std::ofstream(path) << DatabaseEntry(nickname);
        return Fingerprint(path);
    }
    // The session's record of whether its login ran over TLS.
    std::string SessionTls(const std::string& contextId) const {
        auto values = server().Values("(quillsessionid=" + contextId.substr(0, contextId.find('.')) + ")", "quillsessiontls");
        return values.empty() ? "" : values.front();
    }

    static quill::testing::CertificateSpec Localhost() { return {}; }

    // A server presenting a certificate made for the case: a TLS relay to the private slapd.
    struct Served {
        std::string certificate;  // its PEM file
        std::string fingerprint;
        int port = 0;
    };
    Served Serve(const quill::testing::CertificateSpec& spec, const std::string& name) {
        Served s;
        s.certificate = (dir_ / (name + ".crt")).string();
        std::string key = (dir_ / (name + ".key")).string();
        EXPECT_TRUE(quill::testing::MakeCertificate(spec, s.certificate, key));
        return ServeFiles(s.certificate, key);
    }
    Served ServeFiles(const std::string& certificate, const std::string& key) {
        relays_.push_back(std::make_unique<quill::testing::Relay>(server().config().ldapPort, certificate, key));
        EXPECT_TRUE(relays_.back()->listening());
        return {certificate, Fingerprint(certificate), relays_.back()->port()};
    }

    // Answers the next certificate question; `whileOpen` runs while it is shown. What each
    // question showed is kept in questions_.
    void Answer(bool trust, std::function<void()> whileOpen = {}) {
        win::test::ScriptNextDialog([this, trust, whileOpen](HWND dialog) {
            auto shown = win::test::DescribeDialog(dialog);
            if (shown.caption != "Server Certificate") {
                ADD_FAILURE() << "a certificate question was expected, not " << shown.caption;
                win::test::ClickDlgButton(dialog, IDCANCEL);
                return;
            }
            std::string text;
            for (const auto& c : shown.controls)
                if (c.id == kIntro || c.id == kDetails) text += c.text + "\n";
            questions_.push_back(text);
            if (whileOpen) whileOpen();
            win::test::ClickDlgButton(dialog, trust ? IDOK : IDCANCEL);
        });
    }
    ReloginResult Login(const quill::testing::TestUser& user, const std::string& system, int port,
                        std::vector<bool> answers = {}, int level = 1) {
        return Relogin(user.mailbox, user.password, level, system, "2", port, [&] {
            for (bool a : answers) Answer(a);
        });
    }

    std::vector<std::string> questions_;
    std::vector<std::unique_ptr<quill::testing::Relay>> relays_;
};

TEST_F(Ssl, LevelsDecideWhereTheLoginRuns)
{
    auto user = server().AddUser("3101", "Tls-pass-3101", true);
    ReloginResult level2 = Login(user, "tls-system", server().config().ldapsPort, {true}, 2);
    ASSERT_EQ(level2.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(SessionTls(level2.contextId), "1");
    EXPECT_TRUE(Works(level2.contextId));
    ReloginResult level1 = Login(user, "tls-system", server().config().ldapsPort, {}, 1);
    ASSERT_EQ(level1.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(SessionTls(level1.contextId), "1");
    ReloginResult level0 = Login(user, "tls-system", server().config().ldapsPort, {}, 0);
    ASSERT_EQ(level0.rc, 0);
    EXPECT_EQ(SessionTls(level0.contextId), "0");
    // Only the first TLS login asked about the certificate.
    EXPECT_EQ(questions_.size(), 1u);
    ExpectNoSecretIn(LoginLog(), {user.password, level2.contextId, level1.contextId, level0.contextId,
                                  level2.encodedPassword, server().config().fileTransferPassword});
}

TEST_F(Ssl, TheFirstCertificateIsTrustedAfterItsFingerprintWasAccepted)
{
    auto user = server().AddUser("3102", "Tls-pass-3102", true);
    const int port = server().config().ldapsPort;
    const std::string fingerprint = Fingerprint(ServerCertificate());
    ASSERT_FALSE(fingerprint.empty());

    // Declined: nothing is trusted, no login, and the box says why.
    EXPECT_EQ(Login(user, "first-use", port, {false}).rc, 60);
    ASSERT_EQ(questions_.size(), 1u);
    // The question shows what the certificate is: subject, issuer, names, dates, fingerprint.
    for (const char* shown : {"presents the certificate below", "Subject:\tCN = localhost", "Issuer:\tCN = localhost",
                              "Valid for:\tDNS:localhost, IP:127.0.0.1", "Valid from:\t", "Valid until:\t", " UTC"})
        EXPECT_NE(questions_[0].find(shown), std::string::npos) << shown << "\n" << questions_[0];
    EXPECT_NE(questions_[0].find(Shown(fingerprint)), std::string::npos) << questions_[0];
    EXPECT_EQ(Boxes(), std::vector<std::string>{"SSL connection could not be established.\n\nThe certificate of the "
                                                "server system \"first-use\" was not accepted."});
    EXPECT_NE(LoginLog().find("Certificate of first-use not accepted by the administrator."), std::string::npos);
    EXPECT_EQ(Listing().find("first-use"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Kept("first-use")));

    // Accepted: installed with trust for TLS servers, and the system's own copy kept.
    win::test::ClearMessageBoxes();
    ReloginResult r = Login(user, "first-use", port, {true});
    ASSERT_EQ(r.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(questions_.size(), 2u);
    std::string listing = Listing();
    auto line = listing.find("first-use");
    ASSERT_NE(line, std::string::npos) << listing;
    EXPECT_NE(listing.substr(line, listing.find('\n', line) - line).find("P,,"), std::string::npos) << listing;
    EXPECT_EQ(TrustedFingerprint("first-use"), fingerprint);
    EXPECT_EQ(Fingerprint(Kept("first-use").string()), fingerprint);
    struct stat st{};
    ASSERT_EQ(stat(Kept("first-use").parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(LoginLog().find("Certificate of first-use accepted: SHA-256 " + fingerprint), std::string::npos);

    // The system's copy is its trust: a lost database asks nothing again, and nothing is fetched.
    std::filesystem::remove_all(Db());
    EXPECT_EQ(Login(user, "first-use", port).rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(questions_.size(), 2u);
}

TEST_F(Ssl, AChangedCertificateIsNotTrustedUntilAccepted)
{
    auto user = server().AddUser("3103", "Tls-pass-3103", true);
    Served before = Serve(Localhost(), "before"), after = Serve(Localhost(), "after");
    ASSERT_EQ(Login(user, "renewed", before.port, {true}, 2).rc, 0);

    // The server now presents another certificate: the login over TLS is refused, and the new
    // one is shown beside the one trusted until now.
    win::test::ClearMessageBoxes();
    EXPECT_EQ(Login(user, "renewed", after.port, {false}, 2).rc, 60);
    ASSERT_EQ(questions_.size(), 2u);
    EXPECT_NE(questions_[1].find("has changed"), std::string::npos) << questions_[1];
    EXPECT_NE(questions_[1].find(Shown(after.fingerprint)), std::string::npos);
    EXPECT_NE(questions_[1].find("Trusted until now:\r\n" + Shown(before.fingerprint)), std::string::npos);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"SSL connection could not be established.\n\nThe certificate of the "
                                                "server system \"renewed\" was not accepted."});
    EXPECT_EQ(TrustedFingerprint("renewed"), before.fingerprint);
    EXPECT_EQ(Fingerprint(Kept("renewed").string()), before.fingerprint);

    ReloginResult r = Login(user, "renewed", after.port, {true}, 2);
    ASSERT_EQ(r.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(TrustedFingerprint("renewed"), after.fingerprint);
    EXPECT_EQ(Fingerprint(Kept("renewed").string()), after.fingerprint);
    EXPECT_TRUE(Works(r.contextId));
    // The old certificate is no longer good for this system.
    EXPECT_EQ(Login(user, "renewed", before.port, {false}, 2).rc, 60);
}

TEST_F(Ssl, OneSystemsCertificateIsNeverTrustedForAnother)
{
    auto user = server().AddUser("3106", "Tls-pass-3106", true);
    // Two servers whose certificates have the same subject, which the database files together.
    Served lab = Serve(Localhost(), "lab"), production = Serve(Localhost(), "production");
    ASSERT_EQ(Login(user, "lab", lab.port, {true}).rc, 0) << ::testing::PrintToString(Boxes());
    ASSERT_EQ(Login(user, "production", production.port, {true}).rc, 0) << ::testing::PrintToString(Boxes());
    std::string entry = DatabaseEntry("production");
    EXPECT_NE(entry.find("BEGIN"), entry.rfind("BEGIN")) << "the database gives both certificates for one nickname";

    // The lab's server (or whoever has its key) poses as production: refused, and asked about.
    win::test::ClearMessageBoxes();
    EXPECT_EQ(Login(user, "production", lab.port, {false}).rc, 60);
    ASSERT_EQ(questions_.size(), 3u);
    EXPECT_NE(questions_[2].find("has changed"), std::string::npos);
    EXPECT_EQ(Fingerprint(Kept("production").string()), production.fingerprint);
    EXPECT_NE(LoginLog().find("other than the one accepted for this system (SHA-256 " + lab.fingerprint + ")"),
              std::string::npos);

    // One server known as two systems: each keeps its copy, though the database has the
    // certificate under the first nickname only, and neither asks again.
    ASSERT_EQ(Login(user, "lab-alias", lab.port, {true}).rc, 0);
    EXPECT_EQ(DatabaseEntry("lab-alias"), "");
    EXPECT_EQ(Fingerprint(Kept("lab-alias").string()), lab.fingerprint);
    EXPECT_EQ(Login(user, "lab-alias", lab.port).rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Login(user, "lab", lab.port).rc, 0);
    EXPECT_EQ(questions_.size(), 4u);
}

TEST_F(Ssl, ACertificateThatCannotBeTrustedIsRefusedWithItsReason)
{
    auto user = server().AddUser("3107", "Tls-pass-3107", true);
    struct Case {
        const char* name;
        quill::testing::CertificateSpec spec;
        const char* reason;
    } cases[] = {
        {"expired", {"localhost", {"DNS:localhost", "IP:127.0.0.1"}, -30, -1}, "expired on "},
        {"early", {"localhost", {"DNS:localhost", "IP:127.0.0.1"}, 2, 30}, "is not valid before "},
        {"elsewhere", {"other.example", {"DNS:other.example"}, -1, 30},
         "is valid for DNS:other.example, not for \"127.0.0.1\": it cannot be trusted."},
    };
    for (const auto& c : cases) {
        win::test::ClearMessageBoxes();
        Served s = Serve(c.spec, c.name);
        EXPECT_EQ(Login(user, c.name, s.port).rc, 60) << c.name;
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        EXPECT_EQ(Boxes()[0].rfind("SSL connection could not be established.\n\nThe certificate of the server system \"" +
                                       std::string(c.name) + "\" ",
                                   0),
                  0u)
            << Boxes()[0];
        EXPECT_NE(Boxes()[0].find(c.reason), std::string::npos) << Boxes()[0];
        // The log names the cause too.
        EXPECT_NE(LoginLog().find(c.reason), std::string::npos) << c.name;
        EXPECT_FALSE(std::filesystem::exists(Kept(c.name))) << c.name;
    }
    EXPECT_TRUE(questions_.empty());
}

TEST_F(Ssl, ACertificateThatRanOutAfterItWasTrustedIsRefusedWithItsReason)
{
    auto user = server().AddUser("3108", "Tls-pass-3108", true);
    // Accepted while it was good (a copy kept then), presented after it ran out.
    Served s = Serve({"localhost", {"DNS:localhost", "IP:127.0.0.1"}, -30, -1}, "ran-out");
    std::filesystem::create_directories(Kept("ran-out").parent_path());
    std::filesystem::permissions(Kept("ran-out").parent_path(), std::filesystem::perms::owner_all);
    std::filesystem::copy_file(s.certificate, Kept("ran-out"));
    EXPECT_EQ(Login(user, "ran-out", s.port).rc, 60);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("SSL connection could not be established.\n\nThe server's certificate expired on ", 0), 0u)
        << Boxes()[0];
    EXPECT_NE(LoginLog().find("The server's certificate expired on "), std::string::npos);
    EXPECT_TRUE(questions_.empty());
}

TEST_F(Ssl, ASystemEnteredByNameIsCheckedAgainstItsName)
{
    auto user = server().AddUser("3111", "Tls-pass-3111", true);
    // A certificate for the host's name only; the system is reached at the address the name
    // resolved to, and knows the name as the administrator typed it.
    Served s = Serve({"localhost", {"DNS:localhost"}, -1, 30}, "dns-only");
    CSystemInfo byName;
    byName.name = "by-name";
    byName.serverAddress = "127.0.0.1";
    byName.hostName = "localhost";
    byName.sslLevel = 1;
    byName.sslPort = s.port;
    CSystemsRepository systems(1);
    ASSERT_TRUE(systems.Set(byName));
    ASSERT_TRUE(systems.Write()) << systems.GetLastErrorText();

    ReloginResult r = Login(user, "by-name", s.port, {true});
    ASSERT_EQ(r.rc, 0) << ::testing::PrintToString(Boxes());
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_NE(questions_[0].find("Valid for:\tDNS:localhost\r\n"), std::string::npos) << questions_[0];
    EXPECT_TRUE(Works(r.contextId));

    // Entered by its address, the same server's certificate does not name it.
    EXPECT_EQ(Login(user, "by-address", s.port).rc, 60);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"SSL connection could not be established.\n\nThe certificate of the "
                                                "server system \"by-address\" is valid for DNS:localhost, not for "
                                                "\"127.0.0.1\": it cannot be trusted."});
    EXPECT_EQ(questions_.size(), 1u);
}

TEST_F(Ssl, TheCertificateShownIsTheOneInstalled)
{
    auto user = server().AddUser("3109", "Tls-pass-3109", true);
    Served honest = Serve(Localhost(), "honest");
    std::string forged = (dir_ / "forged.crt").string();
    ASSERT_TRUE(quill::testing::MakeCertificate({}, forged, (dir_ / "forged.key").string()));
    ASSERT_NE(Fingerprint(forged), honest.fingerprint);

    // While the administrator compares, another certificate is put wherever one could be
    // read again: what gets installed is what was shown.
    const auto folder = Kept("swapped").parent_path();
    ScriptRelogin(user.password);
    Answer(true, [&] {
        for (const char* name : {"Tessavone.cer", "Tessavone.cer.new", "Tessavone.ts.new"})
            std::filesystem::copy_file(forged, folder / name, std::filesystem::copy_options::overwrite_existing);
    });
    char context[64] = {}, encoded[64] = {};
    ASSERT_EQ(VZQuillmakerRelogin(user.mailbox.c_str(), "1", "swapped", "127.0.0.1", "2", 1, honest.port, context, encoded), 0)
        << ::testing::PrintToString(Boxes());
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_NE(questions_[0].find(Shown(honest.fingerprint)), std::string::npos);
    EXPECT_EQ(TrustedFingerprint("swapped"), honest.fingerprint);
    EXPECT_EQ(Fingerprint(Kept("swapped").string()), honest.fingerprint);

    // A certificate folder another user made (or may write to) is refused before anything.
    for (const char* system : {"planted", "open"}) {
        win::test::ClearMessageBoxes();
        const auto other = Kept(system).parent_path();
        std::filesystem::create_directories(other);
        if (std::string(system) == "planted") {
            ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(chmod(other.c_str(), 0777), 0);
        EXPECT_EQ(Login(user, system, honest.port).rc, 60) << system;
        EXPECT_EQ(Boxes(), std::vector<std::string>{"SSL connection could not be established.\n\nThe certificate folder " +
                                                    other.string() +
                                                    " is not safe: it belongs to another user or others may change it."})
            << system;
        EXPECT_EQ(DatabaseEntry(system), "") << system;
    }
    EXPECT_EQ(questions_.size(), 1u);

    // Nor one of this user's that another could swap for another of his system folders, by
    // renaming in the data folder that holds them; a sticky data folder (as /tmp) lets nobody.
    win::test::ClearMessageBoxes();
    const auto swappable = Kept("swappable").parent_path(), data = swappable.parent_path();
    std::filesystem::create_directories(swappable);
    ASSERT_EQ(chmod(swappable.c_str(), 0700), 0);
    struct stat held{};
    ASSERT_EQ(stat(data.c_str(), &held), 0);
    ASSERT_EQ(chmod(data.c_str(), 0777), 0);
    EXPECT_EQ(Login(user, "swappable", honest.port).rc, 60);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"SSL connection could not be established.\n\nThe certificate folder " +
                                                swappable.string() + " is not safe: " + data.string() +
                                                ", which holds it, belongs to another user or others may change it."});
    EXPECT_EQ(DatabaseEntry("swappable"), "");
    ASSERT_EQ(chmod(data.c_str(), 01777), 0);
    EXPECT_EQ(Login(user, "swappable", honest.port, {true}).rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(questions_.size(), 2u);
    ASSERT_EQ(chmod(data.c_str(), held.st_mode & 07777), 0);
}

TEST_F(Ssl, NoPasswordCrossesThePlainPort)
{
    auto user = server().AddUser("3110", "Tls-pass-3110", true);
    // The plain port is a relay that records what is sent, and nothing is configured to
    // verify the server with: the login's own certificate steps must do.
    quill::testing::Relay plain(server().config().ldapPort);
    ASSERT_TRUE(plain.listening());
    ReloginResult first, again;
    {
        auto noAnchor = server().ChangeConfig("ca_file", "");
        auto plainPort = server().ChangeConfig("ldap_port", std::to_string(plain.port()));
        first = Login(user, "watched", server().config().ldapsPort, {true}, 2);
        again = Login(user, "watched", server().config().ldapsPort, {}, 1);
    }
    EXPECT_EQ(first.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(again.rc, 0) << ::testing::PrintToString(Boxes());
    EXPECT_GT(plain.Connections(), 0);  // the anonymous steps went there
    for (const std::string& secret : {user.password, server().config().fileTransferPassword})
        EXPECT_EQ(plain.Heard().find(secret), std::string::npos);
}

TEST_F(Ssl, AnExpiredPasswordIsChangedOverSsl)
{
    AddPolicy("expire-tls", "pwdMaxAge: 1\npwdGraceAuthNLimit: 5\npwdMinLength: 8\npwdAllowUserChange: TRUE\n");
    auto user = server().AddUser("3105", "61940273", true, "2", PolicyLine("expire-tls"));
    sleep(2);
    ScriptRelogin(user.password);
    Answer(true);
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
        EXPECT_EQ(Boxes(), std::vector<std::string>{"SSL connection could not be established.\n\nThe system name \"" +
                                                    std::string(name) + "\" cannot name a certificate folder."})
            << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "escape"));
    EXPECT_EQ(Listing().find("escape"), std::string::npos);
}

}  // namespace
}  // namespace quillgate::test
