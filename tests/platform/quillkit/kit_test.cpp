// The toolkit: programs run without a shell (their input given), dial-up networking when it is missing, the
// registry key's value names, what a server's certificate says and covers, and the login log.
#include <quillkit/certificate.h>
#include <quillkit/log.h>
#include <quillkit/ras.h>
#include <quillkit/registry_key.h>
#include <quillkit/spawn.h>

#include <gtest/gtest.h>
#include <scoped_env.h>
#include <testserver/certificates.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Each test works in a directory of its own, made by mkdtemp and removed in TearDown, where it
// puts the certificates, keys, registry file or logs it needs. PATH and QUILL_CONFIG belong to the
// whole process, so the tests that set them do so before building the object under test and undo
// it as their last step. The certificate tests write a PEM file and a key, read them back as DER
// or as details, and compare these with openssl, a table of names, or what a TLS relay presented.
class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, so the pattern
        // is a writable string and holds the real path afterwards.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qkitXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(Kit, ArgumentsReachTheProgramAsGiven)
{
    std::string out;
    std::string marker = (dir_ / "ran").string();
    // A shell would split at the semicolon and run the touch; here echo gets three arguments,
    // joins them with single spaces, and the marker file never appears.
    EXPECT_EQ(quillkit::RunAndWait({"/bin/echo", "a;b", "$(touch " + marker + ")", "c d"}, &out), 0);
    EXPECT_EQ(out, "a;b $(touch " + marker + ") c d\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(quillkit::RunAndWait({"/bin/sh", "-c", "exit 3"}), 3);
    // -1 stands for a program that could not be started, apart from exit codes such as the 3
    // above.
    EXPECT_EQ(quillkit::RunAndWait({dir_.string() + "/missing"}), -1);
    EXPECT_EQ(quillkit::FindProgram("sh").empty(), false);
    EXPECT_EQ(quillkit::FindProgram("no-such-program-here"), "");
    // Standard input from the caller: more than a pipe holds goes in while the output comes
    // out, and a program that reads none of it costs nothing.
    std::string input(1 << 20, 'x');
    // The tail after the 1,048,576 x's shows that the last bytes arrive too.
    input += "\nend\n";
    // out still holds echo's text, so the comparison also shows that the output is replaced, not
    // appended to.
    EXPECT_EQ(quillkit::RunAndWait({"/bin/cat"}, &out, &input), 0);
    EXPECT_EQ(out, input);
    // The shell exits without reading, so writing its input breaks off midway; the result must
    // still be its own exit code, 4.
    EXPECT_EQ(quillkit::RunAndWait({"/bin/sh", "-c", "exit 4"}, &out, &input), 4);
}

TEST_F(Kit, WithoutNetworkManagerDialUpSaysItIsNotAvailable)
{
    // Copied before setenv, which may invalidate the pointer getenv returned.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The directory is empty, so a search of PATH finds no program at all.
    setenv("PATH", dir_.c_str(), 1);
    CRAS ras;
    EXPECT_FALSE(ras.Initialize());
    EXPECT_NE(ras.GetLatestErrorText().find("not available"), std::string::npos);
    EXPECT_NE(ras.GetRetCode(), 0u);
    // Filled beforehand to show that a failed listing clears the caller's vector.
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(ras.EnumEntries(names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ras.Dial("Modem", "user", "secret"));
    // The checks above are all EXPECT, so a failed one still reaches this line and later tests get
    // their PATH back.
    setenv("PATH", path.c_str(), 1);
}

TEST_F(Kit, RegistryValueNamesMatchWithoutRegardToCase)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // key is opened.
    std::ofstream(dir_ / "registry.conf") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\nBinDir=/opt/x\n";
    setenv("QUILL_CONFIG", (dir_ / "registry.conf").c_str(), 1);
    CRegistryKey key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", KEY_READ);
    std::string value = "untouched";
    EXPECT_TRUE(key.getStringValue("bindir", value));
    EXPECT_EQ(value, "/opt/x");
    // Set again so that a failed lookup can be seen to leave the caller's string alone.
    value = "untouched";
    EXPECT_FALSE(key.getStringValue("Missing", value));
    EXPECT_EQ(value, "untouched");
    // A key that does not exist can still be constructed; the lookup is what reports it.
    CRegistryKey missing(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", KEY_READ);
    EXPECT_FALSE(missing.getStringValue("BinDir", value));
    unsetenv("QUILL_CONFIG");
}

TEST_F(Kit, CertificateDetailsMatchOpenssl)
{
    std::string cert = (dir_ / "c.pem").string(), key = (dir_ / "k.pem").string(), out;
    // The last two numbers bound the validity relative to now: -1 to 2 includes the present, so
    // the certificate is neither expired nor early.
    ASSERT_TRUE(quill::testing::MakeCertificate({"kit-test", {"DNS:kit.example", "IP:10.1.2.3"}, -1, 2}, cert, key));
    ASSERT_EQ(quillkit::RunAndWait({"openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", cert}, &out), 0);
    // openssl prints a label, an equals sign, the fingerprint and a newline; only the part between
    // the equals sign and the newline is compared.
    std::string expected = out.substr(out.find('=') + 1);
    expected = expected.substr(0, expected.find('\n'));
    std::ifstream in(cert);
    std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    quillkit::CertificateDetails details;
    ASSERT_TRUE(quillkit::ReadCertificate(pem, details));
    EXPECT_EQ(details.fingerprint, expected);
    EXPECT_EQ(details.subject, "CN = kit-test");
    EXPECT_EQ(details.issuer, "CN = kit-test");
    EXPECT_EQ(details.names, (std::vector<std::string>{"DNS:kit.example", "IP:10.1.2.3"}));
    EXPECT_FALSE(details.expired);
    EXPECT_FALSE(details.notYetValid);
    EXPECT_NE(details.notAfter.find(" UTC"), std::string::npos);
    // DER and PEM are one certificate.
    std::string der = quillkit::CertificateDer(pem);
    EXPECT_EQ(quillkit::CertificateDer(der), der);
    EXPECT_EQ(quillkit::CertificateDer(quillkit::CertificatePem(der)), der);
    EXPECT_FALSE(quillkit::ReadCertificate("not a certificate", details));
    EXPECT_TRUE(quillkit::CertificateDer("not a certificate").empty());
}

TEST_F(Kit, ACertificateCoversOnlyItsOwnNamesAndDates)
{
    std::string cert = (dir_ / "c.pem").string(), key = (dir_ / "k.pem").string();
    // Every call overwrites the same two files, so the returned DER is what keeps one certificate
    // apart from the next.
    auto make = [&](const quill::testing::CertificateSpec& spec) {
        EXPECT_TRUE(quill::testing::MakeCertificate(spec, cert, key));
        std::ifstream in(cert);
        return quillkit::CertificateDer(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    };
    std::string dnsOnly = make({"server", {"DNS:server.example", "DNS:*.lab.example"}, -1, 2});
    struct Case {
        const char* name;
        // Case is ignored, and the star stands for exactly one label: a.lab.example matches
        // *.lab.example, b.a.lab.example does not. An address is not covered by DNS names, nor is
        // an empty name.
        bool covered;
    } cases[] = {{"server.example", true}, {"SERVER.example", true}, {"a.lab.example", true}, {"b.a.lab.example", false},
                 {"other.example", false}, {"10.1.2.3", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(quillkit::CertificateCovers(dnsOnly, c.name), c.covered) << c.name;
    std::string address = make({"10.1.2.3", {"IP:10.1.2.3"}, -1, 2});
    EXPECT_TRUE(quillkit::CertificateCovers(address, "10.1.2.3"));
    EXPECT_FALSE(quillkit::CertificateCovers(address, "10.1.2.4"));
    // Without alternative names the subject's name counts.
    std::string plain = make({"old.example", {}, -1, 2});
    EXPECT_TRUE(quillkit::CertificateCovers(plain, "old.example"));

    quillkit::CertificateDetails details;
    ASSERT_TRUE(quillkit::ReadCertificate(make({"gone", {"DNS:gone"}, -10, -1}), details));
    EXPECT_TRUE(details.expired);
    ASSERT_TRUE(quillkit::ReadCertificate(make({"soon", {"DNS:soon"}, 2, 10}), details));
    EXPECT_TRUE(details.notYetValid);
    // details was filled with DNS:gone before, so exactly one name here means that reading
    // replaces the list.
    EXPECT_TRUE(details.names.size() == 1 && details.names[0] == "DNS:soon");
}

TEST_F(Kit, TheCertificateIsTakenFromTheHandshakeAlone)
{
    std::string cert = (dir_ / "c.pem").string(), key = (dir_ / "k.pem").string();
    ASSERT_TRUE(quill::testing::MakeCertificate({}, cert, key));
    // Behind the TLS side nobody listens: the handshake is all the server gets.
    int unused = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which lets the system pick a free one; getsockname
    // then tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ASSERT_EQ(bind(unused, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(getsockname(unused, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    const int deadPort = ntohs(addr.sin_port);
    {
        // The unused socket stays bound but never listens, so its port is kept from others while
        // the relay points at it.
        quill::testing::Relay relay(deadPort, cert, key);
        ASSERT_TRUE(relay.listening());
        std::string der, error;
        ASSERT_TRUE(quillkit::FetchPresentedCertificate("127.0.0.1", relay.port(), "localhost", der, error)) << error;
        std::ifstream in(cert);
        EXPECT_EQ(der, quillkit::CertificateDer(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())));
        EXPECT_EQ(relay.Heard(), "");
    }
    close(unused);
    std::string der, error;
    // With no relay and no listener the connection itself fails, which must give an error text and
    // leave der empty.
    EXPECT_FALSE(quillkit::FetchPresentedCertificate("127.0.0.1", deadPort, "", der, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(der.empty());
}

}  // namespace

namespace {

// A file that cannot be opened reads as an empty string, so the searches below fail instead of
// throwing.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The user's log kept for the life of a process writes each entry where the environment says
// at that moment, and makes the file again when it was removed meanwhile.
TEST_F(Kit, TheUsersLogIsFoundAgainForEveryEntry)
{
    quill::testing::ScopedEnv env;
    env.Set("XDG_STATE_HOME", (dir_ / "first").string());
    // This one object writes all three entries; a path fixed at construction would send "two" to
    // the first file.
    CLog log;
    log << CLogEntry("one");
    env.Set("XDG_STATE_HOME", (dir_ / "second").string());
    log << CLogEntry("two");
    const auto first = dir_ / "first" / "quillmaker" / "LoginLog.txt";
    const auto second = dir_ / "second" / "quillmaker" / "LoginLog.txt";
    EXPECT_NE(Read(first).find("] one\n"), std::string::npos);
    EXPECT_EQ(Read(first).find("two"), std::string::npos);
    EXPECT_NE(Read(second).find("] two\n"), std::string::npos);
    EXPECT_EQ(log.FileName(), second.string());
    // A log that kept its file open would go on writing to the removed one, and nothing would
    // reappear under this name.
    std::filesystem::remove(second);
    log << CLogEntry("three");
    EXPECT_NE(Read(second).find("] three\n"), std::string::npos);
    // The file made anew must be readable and writable by its owner alone, mode 0600.
    EXPECT_EQ(std::filesystem::status(second).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
