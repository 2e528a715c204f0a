// The configuration, file-transfer and password objects against the private server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "bean_client.h"
#include "testserver/certificates.h"
#include "testserver/test_server.h"

using quill::com::Bstr;
using quill::com::ComPtr;
using quill::testing::BeanClient;
using quill::testing::TestServer;
namespace codes = quill::server;
namespace fs = std::filesystem;

namespace {

// Reads through a string stream. A file that cannot be opened gives an empty string rather than an
// error, so a missing file shows up as a failed comparison in the test that asked.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the next call reads it. An existing file is cut to nothing first, so "program v2"
// replaces "program v1" and is not appended to it.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// The code of the thread's error description "code#text".
long ErrorCode()
{
    ComPtr<IErrorInfo> info;
    // Anything but S_OK means no error object is waiting. The -1 keeps that case apart from a
    // description without leading digits, which atol turns into 0.
    if (GetErrorInfo(0, info.put()) != S_OK) return -1;
    Bstr d;
    info->GetDescription(d.put());
    // atol stops at the first character that is no digit, so a description such as "32#some text"
    // gives 32 and the text after the # does no harm.
    return std::atol(d.utf8().c_str());
}

// The text of the thread's error description "code#text".
std::string ErrorText()
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK) return {};
    Bstr d;
    info->GetDescription(d.put());
    return d.utf8();
}

// Fixture for the tests that need a logged-in administrator. SetUp leaves `transfer` created but
// not connected, because the tests differ in the session and password they connect with; a test
// has to call Connect before it moves files.
class Objects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can use
        // `context`, `local` and `transfer` without checking them again.
        ASSERT_TRUE(server().running()) << server().failure();
        // Taken before the login and before a test changes anything, so that what the test adds to
        // the store or the directory counts as new and is undone.
        checkpoint.emplace(server());
        const auto& a = server().admin();
        ASSERT_EQ(bean.Login(a.mailbox, a.location, a.password), S_OK);
        context = bean.Context();
        local = fs::path(server().dir()) / "client";
        fs::create_directories(local);
        ASSERT_EQ(quill::com::CreateByProgId(kFileTransferProgId, transfer.put()), S_OK);
    }
    static TestServer& server() { return TestServer::Shared(); }
    // `ctx` is the context of a logged-in session, or empty to connect with the file-transfer
    // account alone. The password is a parameter so that wrong ones can be tried. A test may call
    // this again on the same object to go on under another session.
    HRESULT Connect(const std::string& ctx, const std::string& password)
    {
        return transfer->Connect(Bstr(ctx), Bstr("32"), Bstr(server().config().fileTransferAccount), Bstr(password),
                                 Bstr("127.0.0.1"));
    }
    // Each test finds the server as the first did.
    std::optional<TestServer::Checkpoint> checkpoint;
    // The members from here on are declared after the checkpoint and so are destroyed before it:
    // the COM object and the login are let go first, and only then is the server put back.
    BeanClient bean;
    std::string context;
    fs::path local;
    ComPtr<IWXVFileTransfer> transfer;
};

}  // namespace

// Takes one wizard object through three states: not connected, connected without a session, and
// connected with the administrator's context. The suffix needs only the second state;
// StartVersionManager is refused there and works in the third.
TEST_F(Objects, ConfigurationAnswersFromTheDirectory)
{
    ComPtr<IWXVConfigWizard> wizard;
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
    Bstr suffix;
    EXPECT_LT(wizard->GetLdapSuffix(suffix.put()), 0);  // not connected yet
    ASSERT_EQ(wizard->Connect(Bstr(""), Bstr("32"), Bstr("127.0.0.1")), S_OK);
    ASSERT_EQ(wizard->GetLdapSuffix(suffix.put()), S_OK);
    EXPECT_EQ(suffix.utf8(), server().config().suffix);
    // Session calls need the session.
    EXPECT_LT(wizard->StartVersionManager(Bstr(""), Bstr(""), 0, 0), 0);
    ASSERT_EQ(wizard->Connect(Bstr(context), Bstr("32"), Bstr("127.0.0.1")), S_OK);
    EXPECT_EQ(wizard->StartVersionManager(Bstr(context), Bstr(""), 0, 0), S_OK);
    ComPtr<IWXVKeycode> keycode;
    ASSERT_EQ(wizard->GetKeycode(Bstr(context), Bstr(""), keycode.put()), S_OK);
    // Starts at 0 so that the 1 expected below can only come from the call.
    SHORT type = 0;
    ASSERT_EQ(keycode->SwitchType(&type), S_OK);
    EXPECT_EQ(type, 1);
    // A forged context is refused with a code in the error description.
    EXPECT_LT(wizard->Connect(Bstr("00.11"), Bstr("32"), Bstr("127.0.0.1")), 0);
    EXPECT_EQ(ErrorCode(), codes::kInvalidCredentials);
}

TEST_F(Objects, FilesRoundTripAtomicallyInsideTheStore)
{
    // An empty password is a wrong one, never an unauthenticated bind that passes.
    for (const char* wrong : {"wrong", ""}) {
        EXPECT_LT(Connect(context, wrong), 0) << wrong;
        EXPECT_EQ(ErrorCode(), codes::kInvalidCredentials) << wrong;
    }
    ASSERT_EQ(Connect(context, server().config().fileTransferPassword), S_OK);

    Write(local / "APP.ED", "program v1");
    // The drive prefix stands for the root of the store and the backslashes become folder levels,
    // so this path is looked for below as apps/c1/a1000/v1/program.ed under storeRoot. The test
    // makes none of those folders itself.
    const std::string serverPath = "d:\\apps\\c1\\a1000\\v1\\program.ed";
    ASSERT_EQ(transfer->SendFile(Bstr(context), Bstr(""), Bstr((local / "APP.ED").string()), Bstr(serverPath)), S_OK);
    EXPECT_EQ(Slurp(fs::path(server().config().storeRoot) / "apps/c1/a1000/v1/program.ed"), "program v1");
    // A replacement is complete or absent: no temporary file is left behind.
    Write(local / "APP.ED", "program v2");
    ASSERT_EQ(transfer->SendFile(Bstr(context), Bstr(""), Bstr((local / "APP.ED").string()), Bstr(serverPath)), S_OK);
    // Counts regular files whatever their name: a temporary file left by either send would make
    // this 2.
    int files = 0;
    for (auto& e : fs::directory_iterator(fs::path(server().config().storeRoot) / "apps/c1/a1000/v1")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // The same file as `serverPath`, now written with forward slashes; both spellings have to
    // reach it.
    ASSERT_EQ(transfer->ReceiveFile(Bstr(context), Bstr(""), Bstr("d:/apps/c1/a1000/v1/program.ed"),
                                    Bstr((local / "BACK.ED").string())),
              S_OK);
    EXPECT_EQ(Slurp(local / "BACK.ED"), "program v2");
    EXPECT_LT(transfer->ReceiveFile(Bstr(context), Bstr(""), Bstr("d:\\apps\\missing.ed"), Bstr((local / "NONE.ED").string())), 0);
    EXPECT_FALSE(fs::exists(local / "NONE.ED"));

    // The record number becomes the file name: record 20005 sent to d:\mmfs\f1000 is stored as
    // mmfs/f1000/R20005.
    ASSERT_EQ(transfer->SendMMFSRecord(Bstr(context), Bstr(""), Bstr((local / "APP.ED").string()),
                                       Bstr("d:\\mmfs\\f1000"), 20005, 1, 2),
              S_OK);
    EXPECT_TRUE(fs::exists(fs::path(server().config().storeRoot) / "mmfs/f1000/R20005"));
}

TEST_F(Objects, HostileServerPathsAreRefused)
{
    ASSERT_EQ(Connect(context, server().config().fileTransferPassword), S_OK);
    fs::path outside = fs::path(server().dir()) / "outside";
    fs::create_directories(outside);
    Write(outside / "secret", "keep out");
    // A link inside the store that leads out of it. The path d:\link\secret has no ".." and looks
    // harmless as text, so it can be refused only by looking at what is on the disk.
    fs::create_directory_symlink(outside, fs::path(server().config().storeRoot) / "link");
    Write(local / "x", "payload");
    // Among these are climbs with "..", an absolute path, a network share, another drive, a colon
    // inside a name and an empty path. The second one goes down into apps and up twice, which ends
    // one level above the store. The length 6 keeps the NUL and the "b" after it in the string;
    // without it the literal would end at "d:\a".
    const std::string hostile[] = {
        "..\\outside\\secret", "d:\\apps\\..\\..\\outside\\secret", "/etc/passwd", "\\\\host\\share\\f",
        "c:\\windows\\f", "d:\\link\\secret", "d:\\apps\\f:stream", std::string("d:\\a\0b", 6), "",
    };
    // Each path is tried in both directions. A refused read must not leave a local file, and a
    // write that got through to the file outside would replace "keep out" with "payload", which
    // the check after the loop would show.
    for (const auto& path : hostile) {
        EXPECT_LT(transfer->ReceiveFile(Bstr(context), Bstr(""), Bstr(path), Bstr((local / "got").string())), 0) << path;
        EXPECT_FALSE(fs::exists(local / "got")) << path;
        EXPECT_LT(transfer->SendFile(Bstr(context), Bstr(""), Bstr((local / "x").string()), Bstr(path)), 0) << path;
    }
    EXPECT_EQ(Slurp(outside / "secret"), "keep out");
    EXPECT_FALSE(fs::exists(fs::path(server().dir()) / "x"));
}

TEST_F(Objects, MediaRecordsStayInTheirMediaFolder)
{
    ASSERT_EQ(Connect(context, server().config().fileTransferPassword), S_OK);
    Write(local / "x", "payload");
    const fs::path root = server().config().storeRoot;
    // Paths that name the root of the store, not a media file's folder.
    for (const char* folder : {"d:", "d:\\", "d:/", ".", "d:\\.\\", "./."}) {
        EXPECT_LT(transfer->SendMMFSRecord(Bstr(context), Bstr(""), Bstr((local / "x").string()), Bstr(folder), 7, 1, 2), 0)
            << folder;
        EXPECT_EQ(ErrorCode(), codes::kBadArgument) << folder;
        // Record 7 would be stored as R7, so this is where it would land if the folder were taken
        // for the root.
        EXPECT_FALSE(fs::exists(root / "R7")) << folder;
    }
    // A file where a folder should be is no folder; the path does not leave the store.
    fs::create_directories(root / "mmfs");
    Write(root / "mmfs/plain", "a file");
    // Here the file stands where the record's folder should be; in the SendFile call below it
    // stands in the middle of the path. Both errors must name "plain", the part that is in the
    // way, and the file must keep its content.
    EXPECT_LT(transfer->SendMMFSRecord(Bstr(context), Bstr(""), Bstr((local / "x").string()), Bstr("d:\\mmfs\\plain"), 7, 1, 2), 0);
    EXPECT_NE(ErrorText().find("plain is not a folder"), std::string::npos) << ErrorText();
    EXPECT_LT(transfer->SendFile(Bstr(context), Bstr(""), Bstr((local / "x").string()), Bstr("d:\\mmfs\\plain\\sub\\f")), 0);
    EXPECT_NE(ErrorText().find("plain is not a folder"), std::string::npos) << ErrorText();
    EXPECT_EQ(Slurp(root / "mmfs/plain"), "a file");
}

TEST_F(Objects, TimeStampsAndTheAccountOnlyConnection)
{
    // The certificate fetch runs before any session: the account alone may read.
    ASSERT_EQ(Connect("", server().config().fileTransferPassword), S_OK);
    const std::string cert = "d:\\corvan\\ssl\\Tessavone.cer";
    ASSERT_EQ(transfer->ReceiveFile(Bstr(""), Bstr(""), Bstr(cert), Bstr((local / "Tessavone.cer").string())), S_OK);
    EXPECT_NE(Slurp(local / "Tessavone.cer").find("BEGIN CERTIFICATE"), std::string::npos);
    ASSERT_EQ(transfer->GetTimeStampFile(Bstr(""), Bstr(""), Bstr((local / "Tessavone.ts").string()), Bstr(cert)), S_OK);
    // Set to 0 first, so the non-zero answer for a match has to come from the call. The second
    // comparison starts from that non-zero value and has to bring it back to 0.
    LONG same = 0;
    ASSERT_EQ(transfer->CompareTimeStamp(Bstr(""), Bstr(""), Bstr((local / "Tessavone.ts").string()), Bstr(cert), &same), S_OK);
    EXPECT_NE(same, 0);
    // A newer server copy no longer matches.
    sleep(1);
    // Changes the server's copy directly on the disk, since sending to this path is refused, as
    // shown below. The sleep before it puts the new modification time at least a second later, so
    // that a stamp in whole seconds differs too.
    std::ofstream(fs::path(server().config().storeRoot) / "corvan/ssl/Tessavone.cer", std::ios::app) << "\n";
    ASSERT_EQ(transfer->CompareTimeStamp(Bstr(""), Bstr(""), Bstr((local / "Tessavone.ts").string()), Bstr(cert), &same), S_OK);
    EXPECT_EQ(same, 0);
    // Writing needs an administrator's session, and never touches the server's own files.
    Write(local / "x", "payload");
    EXPECT_LT(transfer->SendFile(Bstr(""), Bstr(""), Bstr((local / "x").string()), Bstr("d:\\x")), 0);
    EXPECT_EQ(ErrorCode(), codes::kInsufficientAccess);
    ASSERT_EQ(Connect(context, server().config().fileTransferPassword), S_OK);
    EXPECT_LT(transfer->SendFile(Bstr(context), Bstr(""), Bstr((local / "x").string()), Bstr(cert)), 0);
    EXPECT_EQ(ErrorCode(), codes::kInsufficientAccess);
    auto user = server().AddUser("2201", "Plain-user-pw8", false);
    BeanClient plain;
    ASSERT_EQ(plain.Login(user.mailbox, "2", user.password), S_OK);
    // An ordinary user's session may connect; it is the write that follows which is refused.
    ASSERT_EQ(Connect(plain.Context(), server().config().fileTransferPassword), S_OK);
    EXPECT_LT(transfer->SendFile(Bstr(plain.Context()), Bstr(""), Bstr((local / "x").string()), Bstr("d:\\apps\\x")), 0);
    EXPECT_EQ(ErrorCode(), codes::kInsufficientAccess);
}

// A plain TEST without the fixture, as the encoder needs neither the server nor a login. The same
// password is encoded twice to show that the results differ, and an empty one is refused.
TEST(PwdEncoder, EncodesWithoutRevealing)
{
    ComPtr<IPwdEncoder> encoder;
    ASSERT_EQ(quill::com::CreateByProgId(kPwdEncoderProgId, encoder.put()), S_OK);
    Bstr a, b;
    ASSERT_EQ(encoder->Encode(Bstr("Secret-pass-1"), a.put()), S_OK);
    ASSERT_EQ(encoder->Encode(Bstr("Secret-pass-1"), b.put()), S_OK);
    EXPECT_LE(a.utf8().size(), 63u);
    EXPECT_EQ(a.utf8().find("Secret"), std::string::npos);
    EXPECT_NE(a.utf8(), b.utf8());  // salted
    Bstr none;
    EXPECT_LT(encoder->Encode(Bstr(""), none.put()), 0);
}

TEST_F(Objects, AFullStoreReportsTheDiskFullCodes)
{
    // The store reports itself full below its configured free space; ask for more than any disk has.
    auto noSpace = server().ChangeConfig("min_free_mb", "999999999");
    // Uses an object of its own, made after the setting was changed, so that it works with the new
    // limit. 999999999 MB is about a petabyte.
    ComPtr<IWXVFileTransfer> full;
    ASSERT_EQ(quill::com::CreateByProgId(kFileTransferProgId, full.put()), S_OK);
    ASSERT_EQ(full->Connect(Bstr(context), Bstr("32"), Bstr(server().config().fileTransferAccount),
                            Bstr(server().config().fileTransferPassword), Bstr("")),
              S_OK);
    Write(local / "x", "payload");
    // One cause, two codes: an ordinary file reports kDiskFull, a media record kMediaSpaceFull.
    EXPECT_LT(full->SendFile(Bstr(context), Bstr(""), Bstr((local / "x").string()), Bstr("d:\\apps\\x")), 0);
    EXPECT_EQ(ErrorCode(), codes::kDiskFull);
    EXPECT_LT(full->SendMMFSRecord(Bstr(context), Bstr(""), Bstr((local / "x").string()), Bstr("d:/mmfs/f"), 1, 1, 2), 0);
    EXPECT_EQ(ErrorCode(), codes::kMediaSpaceFull);
    // Reading still works.
    EXPECT_EQ(full->ReceiveFile(Bstr(context), Bstr(""), Bstr("d:\\corvan\\ssl\\Tessavone.cer"), Bstr((local / "c").string())), S_OK);
}

TEST_F(Objects, TheAccountPasswordGoesOverVerifiedTlsOnly)
{
    // The plain port is a relay that records what the clients send; the configuration names
    // a trust anchor (slapd's certificate) or none (the system's store, which knows it not).
    quill::testing::Relay plain(server().config().ldapPort);
    ASSERT_TRUE(plain.listening());
    BeanClient tls;
    // Asked for before Login, so that this session is a TLS one. All the logins here come before
    // ldap_port is pointed at the relay.
    ASSERT_EQ(tls->SetSSL(1), S_OK);
    const auto& a = server().admin();
    ASSERT_EQ(tls.Login(a.mailbox, a.location, a.password), S_OK);
    auto user = server().AddUser("2202", "Plain-user-pw7", false);
    BeanClient ordinary;
    ASSERT_EQ(ordinary.Login(user.mailbox, "2", user.password), S_OK);

    // `anchor` says whether ca_file names slapd's certificate during the case, `session` is the
    // context handed to Connect, and `code` is compared only when `connects` is false.
    struct Case {
        const char* name;
        bool anchor;
        std::string session;
        std::string password;
        bool connects;
        long code;  // when refused
    } cases[] = {
        {"no session, a verified server", true, "", server().config().fileTransferPassword, true, 0},
        {"no session, a wrong password", true, "", "not-the-password", false, codes::kInvalidCredentials},
        {"no session, no verified server", false, "", server().config().fileTransferPassword, false,
         codes::kCertificateRefused},
        {"an administrator's plain session", false, context, server().config().fileTransferPassword, true, 0},
        {"an ordinary user's plain session", false, ordinary.Context(), server().config().fileTransferPassword, false,
         codes::kCertificateRefused},
        {"a TLS session that cannot be verified", false, tls.Context(), server().config().fileTransferPassword, false,
         codes::kCertificateRefused},
    };
    // Lives until the end of the test, so the transfer objects made in the loop find the relay's
    // port where the plain port was.
    auto plainPort = server().ChangeConfig("ldap_port", std::to_string(plain.port()));
    for (const auto& c : cases) {
        // Goes at the end of each round, before the next case sets its own value. The transfer
        // object is made after it, so that it reads this case's setting, and is new each time, so
        // no connection carries over from the case before.
        auto anchor = server().ChangeConfig("ca_file", c.anchor ? server().config().caFile : "");
        ComPtr<IWXVFileTransfer> t;
        ASSERT_EQ(quill::com::CreateByProgId(kFileTransferProgId, t.put()), S_OK);
        HRESULT hr = t->Connect(Bstr(c.session), Bstr("32"), Bstr(server().config().fileTransferAccount), Bstr(c.password),
                                Bstr("127.0.0.1"));
        if (c.connects) {
            EXPECT_EQ(hr, S_OK) << c.name << ": " << ErrorText();
            EXPECT_EQ(t->ReceiveFile(Bstr(c.session), Bstr(""), Bstr("d:\\corvan\\ssl\\Tessavone.cer"),
                                     Bstr((local / "c").string())),
                      S_OK)
                << c.name;
        } else {
            EXPECT_LT(hr, 0) << c.name;
            EXPECT_EQ(ErrorCode(), c.code) << c.name << ": " << ErrorText();
            // A refused Connect must leave the object unable to read, even for the certificate
            // that the account alone may fetch.
            EXPECT_LT(t->ReceiveFile(Bstr(c.session), Bstr(""), Bstr("d:\\corvan\\ssl\\Tessavone.cer"),
                                     Bstr((local / "c").string())),
                      0)
                << c.name;
        }
    }
    // Shows that the clients did go through the relay; without this the two searches below would
    // pass on an empty record. Both passwords used in the cases are searched for, the right one
    // and the wrong one.
    EXPECT_GT(plain.Connections(), 0);
    EXPECT_EQ(plain.Heard().find(server().config().fileTransferPassword), std::string::npos);
    EXPECT_EQ(plain.Heard().find("not-the-password"), std::string::npos);
}
