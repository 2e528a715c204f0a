// The directory bean against a real slapd: logins and sessions, searches with paging and
// sorting, plain entries, errors, injection values and the server's own access rules.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "bean_client.h"
#include "server/codes.h"
#include "testserver/certificates.h"
#include "session_upkeep.h"
#include "testserver/test_server.h"

using quill::testing::BeanClient;
using quill::testing::TestServer;

namespace {

// Drives the bean through BeanClient against a shared slapd and checks both ends: return codes,
// rows and error entries from the bean, and stored entries through the server's own Values. SetUp
// takes a checkpoint of the server before each test body, and many tests then call LoginAdmin and
// hand its context ID to the calls that follow. Further BeanClient objects play other programs
// that resume a session by that ID. The certificate tests put a Relay with a certificate of its
// own in front of the plain port and look at what it heard.
class Bean : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is reported once with its reason.
        ASSERT_TRUE(server().running()) << server().failure();
        checkpoint.emplace(server());
        ASSERT_TRUE(bean.created());
    }
    // The page size of three is what the paging test counts on: it expects three rows on each page
    // that ends with the size limit code.
    static TestServer& server() { return TestServer::Shared({.pageSize = 3}); }
    // Uses EXPECT because the fatal assertions of GoogleTest work only in functions that return
    // void. After a failed login the test goes on, which is why callers check the returned context
    // where an empty one would mislead.
    std::string LoginAdmin(BeanClient& b)
    {
        const auto& a = server().admin();
        EXPECT_EQ(b.Login(a.mailbox, a.location, a.password), S_OK);
        return b.Context();
    }
    const std::string& suffix() { return server().config().suffix; }
    // Each test finds the server as the first did.
    std::optional<TestServer::Checkpoint> checkpoint;
    // Declared after the checkpoint and therefore destroyed before it, so the bean is gone by the
    // time the checkpoint ends.
    BeanClient bean;
};

}  // namespace

TEST_F(Bean, LoginOpensASessionThatAnotherObjectResumes)
{
    std::string context = LoginAdmin(bean);
    ASSERT_FALSE(context.empty());
    EXPECT_LE(context.size(), 63u);  // fits the hand-over buffers

    BeanClient other;
    ASSERT_EQ(other.Login("", "", " ", context), S_OK);
    EXPECT_EQ(other.Context(), context);
    // The filter names mailbox, location and class together, so one entry can match. The bean
    // returns the attributes in the order asked for.
    ASSERT_EQ(other.Search("(&(usermailboxnum=" + server().admin().mailbox + ")(locationid=2)(objectclass=TESSAVONEUSER))",
                           "isadministrator,mailboxid", context),
              S_OK);
    // A row joins its attributes with ~{value}~, here a 1 for isadministrator followed by the
    // mailbox number.
    EXPECT_EQ(other.Rows(), (std::vector<std::string>{"1~{value}~" + server().admin().mailbox}));

    // A closed session cannot be resumed, and a forged secret never could.
    std::string forged = context.substr(0, context.find('.') + 1) + std::string(40, 'a');
    // The forged ID keeps the part up to the dot, which names a real session, and replaces the
    // secret behind it with forty times the letter a. It is tried while the session is still open,
    // so the refusal can only come from the secret.
    BeanClient third;
    EXPECT_LT(third.Login("", "", " ", forged), 0);
    ASSERT_EQ(bean->CloseContext(quill::com::Bstr(context)), S_OK);
    // This time the secret is right and the session is closed, which is the other reason for a
    // refusal.
    EXPECT_LT(third.Login("", "", " ", context), 0);
}

TEST_F(Bean, SessionResumedFromAnotherProcess)
{
    std::string context = LoginAdmin(bean);
    ASSERT_FALSE(context.empty());
    // The child knows only the context ID, as the designer does after the login library.
    pid_t child = fork();
    // From here on two processes run this code. The parent skips the next block and waits for the
    // child.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child makes a bean of its own instead of using the inherited one, whose connection
        // belongs to the parent.
        BeanClient resumed;
        bool ok = resumed.created() && resumed.Login("", "", " ", context) == S_OK &&
                  resumed.Add(context, "appprofid=1600+customerid=1+appvernum=1," + server().config().suffix,
                              "appname~{value}~From the child") == S_OK;
        // Leaving through _exit skips the destructors, so the child does not end the checkpoint or
        // run further tests. GoogleTest assertions in the child would not reach the parent, so the
        // outcome travels as the exit status.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this has to hold before the status is
    // read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Read from the server itself, which proves that the child's change was stored and not merely
    // reported as done.
    EXPECT_EQ(server().Values("(appprofid=1600)", "appname"), (std::vector<std::string>{"From the child"}));
}

TEST_F(Bean, SessionsExpireAndTheirEntriesGo)
{
    // With zero hours a session runs out as soon as it is opened. The returned object is held in a
    // variable so that it lives to the end of the test.
    auto expiring = server().ChangeConfig("session_hours", "0");
    BeanClient first;
    std::string context = LoginAdmin(first);
    ASSERT_FALSE(context.empty());
    // Lets the clock move past the expiry time of the session.
    sleep(1);
    EXPECT_LT(first.Search("(objectclass=SERVERINFO)", "switchtype", context), 0);
    EXPECT_TRUE(first.HasError(quill::server::kInvalidCredentials));
    BeanClient other;
    EXPECT_LT(other.Login("", "", " ", context), 0);
    // The next login of the same user clears what has run out.
    std::string sid = context.substr(0, context.find('.'));
    // The entry is still there after both refusals: running out blocks a session but does not
    // delete it. Without this check the empty result at the end would not show that the second
    // login did the clearing.
    ASSERT_EQ(server().Values("(quillsessionid=" + sid + ")", "dn").size(), 1u);
    BeanClient second;
    LoginAdmin(second);
    EXPECT_TRUE(server().Values("(quillsessionid=" + sid + ")", "dn").empty());
}

TEST_F(Bean, SpecialAdministratorMayChangeApplications)
{
    // The user is no administrator. The extra attributes add the special user class with two
    // application IDs, and the right to change applications rests on them.
    auto special = server().AddUser("2101", "Special-pw-77", false, "2",
                                    "objectClass: TQMSPECIALUSER\nspecialuserid: 2101\ntqmappid: 1\ntqmappid: 32\n");
    ASSERT_EQ(bean.Login(special.mailbox, "2", special.password), S_OK);
    std::string context = bean.Context();
    ASSERT_EQ(bean.Search("(&(objectclass=TQMSPECIALUSER)(specialuserid=2101))", "tqmappid", context), S_OK);
    // Several values of one attribute are joined with ~{mv}~, unlike the ~{value}~ between
    // attributes.
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"1~{mv}~32"}));
    EXPECT_EQ(bean.Add(context, "appprofid=1650+customerid=1+appvernum=1," + server().config().suffix, "appname~{value}~Ok"), S_OK);
}

TEST_F(Bean, LoginFailuresGiveTheCallersCodes)
{
    // A wrong password, an unknown mailbox and a wrong location share one code, so the answer does
    // not tell which of them was wrong. The last case has valid credentials, so its code can only
    // come from the version.
    struct Case {
        std::string mailbox, location, password, version;
        long code;
    } cases[] = {
        {server().admin().mailbox, "2", "wrong-password", "5.1", quill::server::kLoginFailed},
        {"no-such-user", "2", "whatever12", "5.1", quill::server::kLoginFailed},
        {server().admin().mailbox, "9", server().admin().password, "5.1", quill::server::kLoginFailed},
        {server().admin().mailbox, "2", server().admin().password, "0.9", quill::server::kVersionUnsupported},
    };
    for (const auto& c : cases) {
        // A new client for each case, so neither an error list nor a context from the case before
        // can satisfy the checks.
        BeanClient b;
        EXPECT_LT(b.Login(c.mailbox, c.location, c.password, {}, c.version), 0) << c.mailbox;
        EXPECT_TRUE(b.HasError(c.code)) << c.mailbox << " " << c.version;
        EXPECT_EQ(b.Context(), "");
    }
    // The anonymous check only proves that the server answers.
    BeanClient anonymous;
    // Success alone therefore does not mean that there is a session; the empty context tells the
    // two apart.
    EXPECT_EQ(anonymous.Login("", "2", ""), S_OK);
    EXPECT_EQ(anonymous.Context(), "");
}

TEST_F(Bean, SearchPagesSortedByKeyWithSizeLimitCode)
{
    std::string context = LoginAdmin(bean);
    // Added out of order, so that a sorted result has to come from the search and not from the
    // order of storage.
    for (int id : {1205, 1201, 1204, 1203, 1202, 1206, 1207}) {
        std::string dn = "appprofid=" + std::to_string(id) + "+customerid=1+appvernum=1," + suffix();
        // The text behind the assertion is evaluated only when it fails, so front() is not called
        // on the empty list of a successful call.
        ASSERT_EQ(bean.Add(context, dn, "appname~{value}~App " + std::to_string(id) + "~{attrib}~visible~{value}~1"), S_OK)
            << bean.Errors().front().text1;
    }
    std::vector<std::string> seen;
    std::string filter = "(&(objectclass=APPPROFILE)(customerid=1)(visible=1))";
    // Seven entries at three to a page take three rounds, with 3, 3 and 1 rows. The limit of five
    // stops the loop if the filter should fail to move on.
    for (int page = 0; page < 5; ++page) {
        HRESULT hr = bean.Search(filter, "appprofid,appname", context, "appprofid");
        // Read even when the search failed, because a page that hits the size limit still delivers
        // its rows.
        auto rows = bean.Rows();
        // appprofid was asked for first, so the text before the first tilde is the ID.
        for (auto& r : rows) seen.push_back(r.substr(0, r.find('~')));
        if (SUCCEEDED(hr)) break;
        ASSERT_TRUE(bean.HasError(quill::server::kSizeLimit));
        EXPECT_EQ(rows.size(), 3u);
        // LDAP filters have no strict comparison, so "greater than" is written as "not less or
        // equal". After the first page the last ID seen is 1203, and the next search starts at
        // 1204. This works only because the rows are sorted by the same attribute.
        filter = "(&(objectclass=APPPROFILE)(customerid=1)(visible=1)(!(appprofid<=" + seen.back() + ")))";
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1201", "1202", "1203", "1204", "1205", "1206", "1207"}));
}

TEST_F(Bean, ResultStringsFollowRequestOrderWithEmptyAndMultipleValues)
{
    std::string context = LoginAdmin(bean);
    ASSERT_EQ(bean.Search("(objectclass=MMFSVOLUME)", "volumenum", context), S_OK);
    // A single value of a single attribute comes without any separator.
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"MMFS_F1"}));
    ASSERT_TRUE(server().Apply("dn: cn=volumes," + suffix() + "\nchangetype: modify\nadd: volumenum\nvolumenum: MMFS_F2\nvolumenum: MMFS_F11\n"));
    ASSERT_EQ(bean.Search("(objectclass=MMFSVOLUME)", "volumenum", context), S_OK);
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"MMFS_F1~{mv}~MMFS_F2~{mv}~MMFS_F11"}));

    std::string dn = "appprofid=1301+customerid=1+appvernum=2," + suffix();
    // appdescr is given an empty value on purpose, and runfilepath is not given at all. The
    // version number stands only in the DN.
    ASSERT_EQ(bean.Add(context, dn, "appname~{value}~Sales~{attrib}~appdescr~{value}~"), S_OK);
    ASSERT_EQ(bean.Search("(&(objectclass=APPPROFILE)(appprofid=1301))", "appdescr,appname,appvernum,runfilepath", context), S_OK);
    // The row has four places for four requested attributes: an empty appdescr, Sales, 2 taken
    // from the DN, and an empty runfilepath. An empty place is kept, because a reader finds an
    // attribute by its position.
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"~{value}~Sales~{value}~2~{value}~"}));
}

TEST_F(Bean, PlainEntriesAddModifyDeleteAndReportErrors)
{
    std::string context = LoginAdmin(bean);
    std::string dn = "appimpid=1400+customerid=1+appvernum=3+impedappid=1401+impedcustid=1," + suffix();
    // Pairs of name and value are split by ~{attrib}~, and a name is split from its value by
    // ~{value}~. The values repeat those in the DN.
    std::string values = "appimpid~{value}~1400~{attrib}~customerid~{value}~1~{attrib}~appvernum~{value}~3~{attrib}~"
                         "impedappid~{value}~1401~{attrib}~impedcustid~{value}~1";
    ASSERT_EQ(bean.Add(context, dn, values), S_OK);
    EXPECT_LT(bean.Add(context, dn, values), 0);
    EXPECT_TRUE(bean.HasError(quill::server::kAlreadyExists));

    std::string rpl = "rplid=4+apprplid=1400+customerid=1+appvernum=3," + suffix();
    ASSERT_EQ(bean.Add(context, rpl, "count~{value}~2"), S_OK);
    // Modify replaces the value: the row below shows 5 alone, where an added value would give both
    // joined with ~{mv}~.
    ASSERT_EQ(bean.Modify(context, rpl, "count~{value}~5"), S_OK);
    ASSERT_EQ(bean.Search("(&(objectclass=APPRPL)(apprplid=1400))", "rplid,count", context), S_OK);
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"4~{value}~5"}));

    ASSERT_EQ(bean.Delete(context, dn), S_OK);
    // The second delete meets an entry that is gone, which has to be reported and not passed over
    // as done.
    EXPECT_LT(bean.Delete(context, dn), 0);
    EXPECT_TRUE(bean.HasError(quill::server::kNoSuchObject));

    // Malformed input is refused before anything reaches the directory.
    EXPECT_LT(bean.Add(context, "appimpid=1,o=elsewhere", values), 0);
    EXPECT_TRUE(bean.HasError(quill::server::kBadArgument));
    // Only the entry dn was deleted, so rpl still exists. The error thus comes from the missing
    // ~{value}~ in the text and not from a missing entry.
    EXPECT_LT(bean.Modify(context, rpl, "count5"), 0);
    EXPECT_TRUE(bean.HasError(quill::server::kBadArgument));
}

TEST_F(Bean, InjectionValuesMatchOnlyThemselves)
{
    std::string context = LoginAdmin(bean);
    // The length is given for the value with the zero byte, since a plain literal would end at the
    // letter a.
    const std::string hostile[] = {"*", ")(objectclass=*", "\\", std::string("a\0b", 3), "x)(|(appname=*"};
    long id = 1500;
    // Each value gets " app" behind it, so the star becomes a pattern that would also match the
    // other names if it were not escaped.
    for (const auto& name : hostile) {
        std::string dn = "appprofid=" + std::to_string(id++) + "+customerid=7+appvernum=1," + suffix();
        ASSERT_EQ(bean.Add(context, dn, "appname~{value}~" + name + " app"), S_OK);
    }
    // A harmless entry with the same ending, which an unescaped star would bring up as a second
    // row.
    ASSERT_EQ(bean.Add(context, "appprofid=1599+customerid=7+appvernum=1," + suffix(), "appname~{value}~plain app"), S_OK);
    // Escapes as LDAP filters ask for it: a backslash and two hex digits, so a star becomes \2a
    // and a zero byte \00.
    auto escape = [](const std::string& v) {
        std::string out;
        for (char c : v) {
            if (c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0') {
                // Room for the backslash, two digits and the closing zero.
                char buf[4];
                std::snprintf(buf, sizeof buf, "\\%02x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
        return out;
    };
    for (const auto& name : hostile) {
        ASSERT_EQ(bean.Search("(&(objectclass=APPPROFILE)(customerid=7)(appname=" + escape(name + " app") + "))", "appname",
                              context),
                  S_OK);
        // Comparing the whole vector checks two things at once: the value came back unchanged and
        // nothing else matched.
        EXPECT_EQ(bean.Rows(), (std::vector<std::string>{name + " app"}));
    }
    // A login name is escaped by the server before it goes into its own filter.
    BeanClient b;
    // The password is the administrator's real one, so a name taken as a wildcard would find the
    // account and the login would succeed.
    EXPECT_LT(b.Login("*", "*", server().admin().password), 0);
    EXPECT_LT(b.Login(server().admin().mailbox + ")(usermailboxnum=*", "2", server().admin().password), 0);
}

TEST_F(Bean, TheServerRefusesANonAdministrator)
{
    // Mailbox 2001 is created without administrator rights, but its login is valid. Later refusals
    // therefore concern rights and not the password.
    auto user = server().AddUser("2001", "Plain-user-pw9", false);
    ASSERT_EQ(bean.Login(user.mailbox, "2", user.password), S_OK) << bean.Errors().front().text1;
    std::string context = bean.Context();
    // The rights check the login library makes: isadministrator 0.
    ASSERT_EQ(bean.Search("(&(usermailboxnum=2001)(locationid=2)(objectclass=TESSAVONEUSER))", "isadministrator,mailboxid",
                          context),
              S_OK);
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"0~{value}~2001"}));
    // Going on regardless, the directory itself refuses every change.
    EXPECT_LT(bean.Add(context, "appprofid=1700+customerid=1+appvernum=1," + suffix(), "appname~{value}~Mine"), 0);
    EXPECT_TRUE(bean.HasError(quill::server::kInsufficientAccess));
    EXPECT_LT(bean.Add(context, "appid=1700+customerid=1," + suffix(), "appname~{value}~Mine"), 0);
    // A refused change must not also carry the code for success with data, since a caller looking
    // for that code would take the change as done.
    EXPECT_FALSE(bean.HasError(quill::server::kSuccessWithData));
    // The user tries to make himself an administrator on his own entry.
    EXPECT_LT(bean.Modify(context, user.dn, "isadministrator~{value}~1"), 0);
    // Checked at the server, so the refusal is known to have left the stored value alone.
    EXPECT_EQ(server().Values("(usermailboxnum=2001)", "isadministrator"), (std::vector<std::string>{"0"}));
}

TEST_F(Bean, TlsLoginStaysOnTls)
{
    ASSERT_EQ(bean->SetSSL(1), S_OK);
    // SetSSL has to come before the login, because the login opens the connection.
    std::string context = LoginAdmin(bean);
    ASSERT_FALSE(context.empty());
    ASSERT_EQ(bean->SetSSL(0), S_OK);
    ASSERT_EQ(bean.Search("(objectclass=SERVERINFO)", "switchtype", context), S_OK);
    // A session opened over TLS is resumed over TLS even where plain was asked for: with a
    // trust store that knows no certificate the resume fails instead of going plain.
    BeanClient plain;
    EXPECT_EQ(plain.Login("", "", " ", context), S_OK);
    EXPECT_EQ(plain.Search("(objectclass=SERVERINFO)", "switchtype", context), S_OK);
    quill::com::ComPtr<IWXVConfigWizard> wizard;
    // The wizard is given a context ID but no port and no certificate folder, so whatever it needs
    // for a TLS session it has to find by itself.
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
    EXPECT_EQ(wizard->Connect(quill::com::Bstr(context), quill::com::Bstr("32"), quill::com::Bstr("127.0.0.1")), S_OK);
    std::string db = server().dir() + "/emptydb", out;
    ASSERT_EQ(quill::testing::RunCommand({"mkdir", "-p", db}, {}, out), 0);
    // Creates a certificate database with nothing in it, so no server certificate can be verified
    // against it.
    ASSERT_EQ(quill::testing::RunCommand({"certutil", "-N", "--empty-password", "-d", db}, {}, out), 0) << out;
    BeanClient distrusting;
    using quill::com::Bstr;
    // Called on the raw interface because the wrapper's Login has no parameter for the certificate
    // folder. The context is still valid and resumed just above without a folder, so the empty
    // trust store is what makes this fail.
    EXPECT_LT(distrusting->Login(1, Bstr("127.0.0.1"), 389, 636, Bstr(db), Bstr(""), Bstr(""), Bstr(""), Bstr(" "),
                                 Bstr(context), 1, Bstr("5.1"), Bstr("127.0.0.1")),
              0);
}

TEST_F(Bean, AServerAddressIsOneHostNeverAListThatEndsInPlainText)
{
    // The connection takes a list of addresses: a plain one behind a dead TLS one would
    // carry the password in the clear.
    using quill::com::Bstr;
    const auto& a = server().admin();
    // The first address has nothing to connect to and the second leads to the real plain port. The
    // two texts differ in the separator, a blank and a comma, so both ways of writing a list are
    // covered.
    const std::string hostile[] = {"127.0.0.1:1 ldap://127.0.0.1:" + std::to_string(server().config().ldapPort) + "/",
                                   "127.0.0.1:1,ldap://127.0.0.1:" + std::to_string(server().config().ldapPort) + "/"};
    for (const auto& address : hostile) {
        BeanClient b;
        ASSERT_EQ(b->SetSSL(1), S_OK);
        // Mailbox and password are valid, so the login would succeed if the second address were
        // ever used.
        EXPECT_LT(b->Login(1, Bstr(address), 389, 636, Bstr(""), Bstr(""), Bstr(a.mailbox), Bstr(a.location),
                           Bstr(a.password), Bstr(""), 1, Bstr("5.1"), Bstr("127.0.0.1")),
                  0)
            << address;
    }
}

TEST_F(Bean, TlsTrustsExactlyTheCertificateKeptForItsSystem)
{
    // Two servers presenting certificates of one subject, on ports of their own, and the
    // folders where the login keeps each system's accepted certificate.
    using quill::com::Bstr;
    namespace fs = std::filesystem;
    const std::string dir = server().dir() + "/system-trust";
    // Cleared at the start as well as at the end, because a fatal assertion returns early and
    // leaves the folders behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each call makes a new key and certificate from the same default description. The two servers
    // thus differ in their certificate but not in its subject, and a check by name alone would mix
    // them up.
    auto serve = [&](const std::string& name) {
        std::string cert = dir + "/" + name + ".crt", key = dir + "/" + name + ".key";
        EXPECT_TRUE(quill::testing::MakeCertificate({}, cert, key));
        return std::make_unique<quill::testing::Relay>(server().config().ldapPort, cert, key);
    };
    // Lays out a system's folder with the accepted certificate under the name Tessavone.cer. The
    // mode defaults to owner only, because a folder that others can write to is itself a reason
    // for refusal.
    auto keep = [&](const std::string& system, const std::string& certificate, fs::perms mode = fs::perms::owner_all) {
        fs::create_directories(dir + "/" + system);
        fs::permissions(dir + "/" + system, mode);
        fs::copy_file(certificate, dir + "/" + system + "/Tessavone.cer");
        return dir + "/" + system;
    };
    auto lab = serve("lab"), production = serve("production");
    // The lab's certificate once more, where only refusals happen.
    quill::testing::Relay impostor(server().config().ldapPort, dir + "/lab.crt", dir + "/lab.key");
    // Each folder holds the certificate of its own server. The cases below cross folders and ports
    // to see that one does not stand in for the other.
    const std::string labFolder = keep("lab", dir + "/lab.crt"), productionFolder = keep("production", dir + "/production.crt");
    // The configured anchor (the server's own certificate) does not count where a system is named.
    const std::string slapdFolder = keep("slapd", server().config().caFile);
    const std::string openFolder = keep("open", dir + "/lab.crt", fs::perms::owner_all | fs::perms::others_write);
    // A folder of his own that another user could swap for another of his system folders (the
    // lab's, say) by renaming in the folder that holds it; unless that one is sticky, as /tmp.
    const std::string swappable = keep("shared/production", dir + "/lab.crt");
    // Opened after keep has run, so the inner folder stays private and only the one around it can
    // be changed by others.
    fs::permissions(dir + "/shared", fs::perms::all);
    const std::string sticky = keep("sticky/lab", dir + "/lab.crt");
    // In a sticky folder others may add entries but not rename or remove those of the owner, so
    // the inner folder cannot be swapped.
    fs::permissions(dir + "/sticky", fs::perms::all | fs::perms::sticky_bit);

    const auto& a = server().admin();
    auto login = [&](const std::string& folder, int port) {
        // Returned along with the result, because the error list can be read only from the object
        // that made the login.
        auto b = std::make_unique<BeanClient>();
        HRESULT hr = b->LoginOverTls(a.mailbox, a.location, a.password, folder, port);
        return std::make_pair(hr, std::move(b));
    };
    // The refusals go to the impostor or to slapd's own TLS port and never to lab or production.
    // That is what makes it possible to check afterwards that the impostor heard nothing.
    struct Case {
        const char* name;
        std::string folder;
        int port;
        std::string refusal;  // empty: the login succeeds
    } cases[] = {
        {"its own", labFolder, lab->port(), ""},
        {"the other's own", productionFolder, production->port(), ""},
        {"another system's", productionFolder, impostor.port(), "other than the one accepted for this system"},
        {"the anchor's", productionFolder, server().config().ldapsPort, "other than the one accepted for this system"},
        {"the anchor's own", slapdFolder, server().config().ldapsPort, ""},
        {"an open folder", openFolder, impostor.port(), "is not safe"},
        {"a folder others may swap", swappable, impostor.port(), dir + "/shared, which holds it, belongs to another user or others may change it"},
        {"a folder in a sticky one", sticky, lab->port(), ""},
        {"no folder", dir + "/missing", impostor.port(), "No certificate has been accepted"},
    };
    for (const auto& c : cases) {
        auto [hr, b] = login(c.folder, c.port);
        if (c.refusal.empty()) {
            EXPECT_EQ(hr, S_OK) << c.name << ": " << b->Errors().front().text1;
            continue;
        }
        ASSERT_LT(hr, 0) << c.name;
        ASSERT_FALSE(b->Errors().empty()) << c.name;
        // The certificate error has to be the first entry, since this test and the messages below
        // read the front of the list.
        EXPECT_EQ(b->Errors().front().code, quill::server::kCertificateRefused) << c.name;
        EXPECT_NE(b->Errors().front().text1.find(c.refusal), std::string::npos) << c.name << ": " << b->Errors().front().text1;
    }
    // Nothing at all reached a server that was refused.
    EXPECT_EQ(impostor.Heard(), "");
    // What a login trusts is read for each login: the object refused before trusts the
    // certificate accepted since.
    auto [refused, again] = login(dir + "/later", lab->port());
    // The folder does not exist yet, so there is nothing to trust. The port and the certificate
    // behind it stay the same for the second try.
    EXPECT_LT(refused, 0);
    keep("later", dir + "/lab.crt");
    // Same object, folder name and port as before; only the certificate file is new. A trust
    // decision remembered from the first try would fail here.
    EXPECT_EQ(again->LoginOverTls(a.mailbox, a.location, a.password, dir + "/later", lab->port()), S_OK);

    // The other objects resume that login's session with its trust and port: the
    // configuration wizard's session is the system's.
    auto [hr, b] = login(labFolder, lab->port());
    ASSERT_EQ(hr, S_OK);
    // Counted beforehand because the logins above also went through this relay. A higher count
    // afterwards shows that the wizard came this way and not directly to slapd.
    const int before = lab->Connections();
    quill::com::ComPtr<IWXVConfigWizard> wizard;
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
    EXPECT_EQ(wizard->Connect(Bstr(b->Context()), Bstr("32"), Bstr("127.0.0.1")), S_OK);
    EXPECT_GT(lab->Connections(), before);
    // A login without a folder leaves no trust behind for them.
    BeanClient plain;
    ASSERT_EQ(plain.Login(a.mailbox, a.location, a.password), S_OK);
    quill::com::ComPtr<IWXVConfigWizard> later;
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, later.put()), S_OK);
    // Taken after the login without a folder and before the wizard connects, so any further
    // connection to the relay would be the wizard's.
    const int after = lab->Connections();
    // The context is still that of the login through the relay, yet the count does not move: the
    // later login without a folder decides how the wizard connects.
    EXPECT_EQ(later->Connect(Bstr(b->Context()), Bstr("32"), Bstr("127.0.0.1")), S_OK);
    EXPECT_EQ(lab->Connections(), after);
    fs::remove_all(dir);
}

TEST_F(Bean, WithoutASystemTheAnchorsDecideAndARefusalSaysWhy)
{
    using quill::com::Bstr;
    namespace fs = std::filesystem;
    const std::string dir = server().dir() + "/anchors";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The expired and the misnamed certificate are both configured as the anchor, so trust is
    // given and only the date or the name can be the reason. The unknown one is valid in both and
    // lacks just the anchor. The last two numbers count days from now: -30 and -1 make a
    // certificate that ended yesterday.
    struct Case {
        const char* name;
        quill::testing::CertificateSpec spec;
        bool anchor;          // the configuration's ca_file is this very certificate
        const char* refusal;  // null: trusted
    } cases[] = {
        {"anchored", {}, true, nullptr},
        {"unknown", {}, false, "is not issued by an authority this computer trusts"},
        {"expired", {"localhost", {"DNS:localhost", "IP:127.0.0.1"}, -30, -1}, true, "expired on "},
        {"elsewhere", {"other.example", {"DNS:other.example"}, -1, 30}, true, "is not valid for \"127.0.0.1\""},
    };
    for (const auto& c : cases) {
        std::string cert = dir + "/" + c.name + ".crt", key = dir + "/" + c.name + ".key";
        ASSERT_TRUE(quill::testing::MakeCertificate(c.spec, cert, key));
        // A relay of its own for each case, so what it heard belongs to this login alone.
        quill::testing::Relay relay(server().config().ldapPort, cert, key);
        BeanClient b;
        const auto& a = server().admin();
        HRESULT hr;
        {
            // Lives just for this block, so the changed anchor is in force during the login and
            // not for later cases. The unknown case writes back the present value.
            auto anchor = server().ChangeConfig("ca_file", c.anchor ? cert : server().config().caFile);
            // The empty folder means that no system is named, which leaves the decision to the
            // configured anchor.
            hr = b.LoginOverTls(a.mailbox, a.location, a.password, "", relay.port());
        }
        if (!c.refusal) {
            EXPECT_EQ(hr, S_OK) << c.name;
            continue;
        }
        EXPECT_LT(hr, 0) << c.name;
        ASSERT_FALSE(b.Errors().empty()) << c.name;
        EXPECT_EQ(b.Errors().front().code, quill::server::kCertificateRefused) << c.name;
        EXPECT_NE(b.Errors().front().text1.find(c.refusal), std::string::npos) << c.name << ": " << b.Errors().front().text1;
        // Looks for the password rather than for silence: the point is that it was not sent before
        // the certificate was refused.
        EXPECT_EQ(relay.Heard().find(a.password), std::string::npos) << c.name;
    }
    fs::remove_all(dir);
}

TEST_F(Bean, PasswordPolicyCodes)
{
    // A policy of its own for this user: expired at once, with grace logins left.
    ASSERT_TRUE(server().Apply("dn: cn=short,ou=policies," + suffix() +
                               "\nobjectClass: device\nobjectClass: pwdPolicy\ncn: short\npwdAttribute: userPassword\n"
                               "pwdMaxAge: 1\npwdGraceAuthNLimit: 5\npwdInHistory: 3\npwdMinLength: 8\npwdCheckQuality: 1\n"
                               "pwdSafeModify: TRUE\npwdAllowUserChange: TRUE\n"));
    auto user = server().AddUser("3001", "First-pass-1", true, "2",
                                 "pwdPolicySubentry: cn=short,ou=policies," + suffix() + "\n");
    // The password may be one second old, so after two seconds it has expired.
    sleep(2);
    ASSERT_LT(bean.Login(user.mailbox, "2", user.password), 0);
    ASSERT_TRUE(bean.HasError(quill::server::kPasswordExpired));
    // The login reports failure but still leaves a context. A caller must look at the error code
    // before it gives up, or the user could not change the password.
    std::string context = bean.Context();
    ASSERT_FALSE(context.empty());
    // The restricted session may look itself up and change its password, nothing else.
    ASSERT_EQ(bean.Search("(&(locationid=2)(usermailboxnum=3001)(objectclass=TESSAVONEUSER))", "userid", context), S_OK);
    auto rows = bean.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_LT(bean.Add(context, "appprofid=1800+customerid=1+appvernum=1," + suffix(), "appname~{value}~x"), 0);
    {
        // The server itself refuses the restricted session the user's identity.
        std::string secretFile = server().dir() + "/secret";
        std::string out;
        // The secret goes in through standard input and is written without a line break, because
        // ldapwhoami takes the whole file as the password. The file name behind the script becomes
        // its $0.
        ASSERT_EQ(quill::testing::RunCommand({"sh", "-c", "cat > \"$0\"", secretFile}, context.substr(context.find('.') + 1), out), 0);
        std::string sessionDn = server().Values("(quillsessionid=" + context.substr(0, context.find('.')) + ")", "dn").at(0);
        std::string uri = "ldap://127.0.0.1:" + std::to_string(server().config().ldapPort);
        // Proves that the secret and the DN work, so the failure of the next command is down to
        // the identity it asks for.
        EXPECT_EQ(quill::testing::RunCommand({"ldapwhoami", "-x", "-H", uri, "-D", sessionDn, "-y", secretFile}, {}, out), 0) << out;
        // Asks to act as the user through proxied authorization. The exclamation mark makes the
        // control critical, so the server has to refuse rather than ignore it.
        EXPECT_NE(quill::testing::RunCommand({"ldapwhoami", "-x", "-H", uri, "-D", sessionDn, "-y", secretFile, "-e",
                                              "!authzid=dn:" + user.dn},
                                             {}, out),
                  0)
            << out;
    }
    std::string dn = "userid=" + rows.front() + "," + suffix();
    // Each password breaks one rule. short1 has six characters where the policy asks for eight,
    // First-pass-1 is the present one, and my3001pass contains the mailbox number. The repeated
    // letter and the number sequence are long enough, so length is not their reason.
    struct Case {
        std::string fresh;
        long code;
    } refused[] = {
        {"short1", quill::server::kPasswordTooShort},
        {"First-pass-1", quill::server::kPasswordReused},
        {"aaaaaaaaaa", quill::server::kPasswordRepeats},
        {"12345678", quill::server::kPasswordSequence},
        {"my3001pass", quill::server::kPasswordTrivial},
    };
    for (const auto& c : refused) {
        // The new password comes first and the old one second, joined as two values of one
        // attribute.
        EXPECT_LT(bean.Modify(context, dn, "usermailboxpsswd~{value}~" + c.fresh + "~{mv}~" + user.password), 0) << c.fresh;
        EXPECT_TRUE(bean.HasError(c.code)) << c.fresh << " " << bean.Errors().front().code;
    }
    // A wrong old password changes nothing.
    EXPECT_LT(bean.Modify(context, dn, "usermailboxpsswd~{value}~Second-pass-2~{mv}~not-the-old"), 0);
    // The same new password as in the refused attempt just before, so the old password alone made
    // the difference.
    ASSERT_EQ(bean.Modify(context, dn, "usermailboxpsswd~{value}~Second-pass-2~{mv}~" + user.password), S_OK)
        << bean.Errors().front().text1;
    BeanClient again;
    EXPECT_LT(again.Login(user.mailbox, "2", user.password), 0);
    // The old password now counts as wrong and no longer as expired, which shows that the change
    // took effect.
    EXPECT_TRUE(again.HasError(quill::server::kLoginFailed));
}

TEST_F(Bean, PasswordAboutToExpireStillLogsIn)
{
    // The warning starts 3599 seconds before the end of a life of 3600, that is one second after
    // the password was set. Two seconds of waiting fall into that time.
    ASSERT_TRUE(server().Apply("dn: cn=warn,ou=policies," + suffix() +
                               "\nobjectClass: device\nobjectClass: pwdPolicy\ncn: warn\npwdAttribute: userPassword\n"
                               "pwdMaxAge: 3600\npwdExpireWarning: 3599\n"));
    auto user = server().AddUser("3101", "Warned-pass-1", true, "2", "pwdPolicySubentry: cn=warn,ou=policies," + suffix() + "\n");
    sleep(2);
    // A warning also comes as a negative result, though the session is a full one. The code has to
    // be read to tell it from a failure.
    ASSERT_LT(bean.Login(user.mailbox, "2", user.password), 0);
    EXPECT_TRUE(bean.HasError(quill::server::kPasswordExpiring));
    std::string context = bean.Context();
    ASSERT_FALSE(context.empty());
    EXPECT_EQ(bean.Search("(objectclass=SERVERINFO)", "switchtype", context), S_OK);
}

TEST_F(Bean, AFullDatabaseReportsItsCode)
{
    std::string context = LoginAdmin(bean);
    ASSERT_TRUE(server().Apply("dn: olcDatabase={1}mdb,cn=config\nchangetype: modify\nreplace: olcDbMaxSize\nolcDbMaxSize: 300000\n"));
    // Each entry takes more than 3000 bytes, so 400 of them need over 1.2 million where 300000 are
    // allowed. The loop is sure to meet the limit.
    std::string big(3000, 'x');
    bool full = false;
    int added = 0;
    // The count also goes up after the failed attempt, so it includes one entry that was not
    // stored.
    for (; added < 400 && !full; ++added) {
        std::string dn = "appprofid=" + std::to_string(5000 + added) + "+customerid=1+appvernum=1," + suffix();
        if (FAILED(bean.Add(context, dn, "appdescr~{value}~" + big))) {
            full = true;
            EXPECT_TRUE(bean.HasError(quill::server::kDatabaseFull)) << bean.Errors().front().code << " " << bean.Errors().front().text1;
        }
    }
    EXPECT_TRUE(full);
    // The next test of the process finds room again.
    std::string undo = "dn: olcDatabase={1}mdb,cn=config\nchangetype: modify\nreplace: olcDbMaxSize\nolcDbMaxSize: 268435456\n\n";
    // The deletions follow the larger limit because LMDB needs free pages even to delete. The
    // entry that was not stored comes last, behind all those that were.
    for (int i = 0; i < added; ++i)
        undo += "dn: appprofid=" + std::to_string(5000 + i) + "+customerid=1+appvernum=1," + suffix() + "\nchangetype: delete\n\n";
    server().Apply(undo);
}

TEST_F(Bean, ServerStoppedAndRestarted)
{
    std::string context = LoginAdmin(bean);
    ASSERT_TRUE(server().Stop());
    // The bean already has a session and finds out only now that the server is gone.
    EXPECT_LT(bean.Search("(objectclass=SERVERINFO)", "switchtype", context), 0);
    // The ping of the configuration object fails too.
    quill::com::ComPtr<IWXVConfigWizard> wizard;
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
    EXPECT_LT(wizard->Connect(quill::com::Bstr(""), quill::com::Bstr("32"), quill::com::Bstr("127.0.0.1")), 0);
    // Still the errors of the bean's search, because the wizard is an object of its own. Either
    // code is accepted for a server that does not answer.
    EXPECT_TRUE(bean.HasError(quill::server::kServerDown) || bean.HasError(91)) << bean.Errors().front().code;
    BeanClient fresh;
    EXPECT_LT(fresh.Login("", "", " ", context), 0);
    ASSERT_TRUE(server().Start()) << server().failure();
    // The same object and the same context work again without a login. The session therefore
    // outlives the server process, and the bean connects anew by itself.
    EXPECT_EQ(bean.Search("(objectclass=SERVERINFO)", "switchtype", context), S_OK) << bean.Errors().front().text1;
    EXPECT_EQ(bean.Rows(), (std::vector<std::string>{"1"}));
}

// What an unauthenticated client learns of sessions: nothing, not even that they exist.
TEST_F(Bean, AnonymousClientsSeeNoSessions)
{
    std::string context = LoginAdmin(bean);
    ASSERT_FALSE(context.empty());
    const std::string sid = context.substr(0, context.find('.'));
    const std::string uri = "ldap://127.0.0.1:" + std::to_string(server().config().ldapPort);
    // Asks in several ways: by class, by a known ID, by presence, by negation and for everything.
    // The ID is a real one, so an empty answer is not due to a wrong guess.
    for (const std::string& filter : {std::string("(objectClass=QUILLSESSION)"), "(quillsessionid=" + sid + ")", std::string("(quillsessionid=*)"),
                                     std::string("(!(quillsessionid=x))"), std::string("(objectClass=*)")}) {
        std::string out;
        // Without a bind DN the simple bind is anonymous. The exit status is left aside, since
        // what counts is that the output names no session.
        quill::testing::RunCommand({"ldapsearch", "-x", "-LLL", "-H", uri, "-b", suffix(), filter, "quillsessionuser"}, {}, out);
        EXPECT_EQ(out.find("quillsession"), std::string::npos) << filter << "\n" << out;
        EXPECT_EQ(out.find("ou=sessions"), std::string::npos) << filter << "\n" << out;
    }
    // The session itself is resumed by its id alone.
    BeanClient other;
    EXPECT_EQ(other.Login("", "", " ", context), S_OK);
}

// Designers killed without closing their sessions: a user holds at most `max_sessions` (16
// here), the oldest go first, and the session a login hands on keeps working.
TEST_F(Bean, AUserHoldsABoundedNumberOfSessions)
{
    auto bounded = server().ChangeConfig("max_sessions", "16");
    auto user = server().AddUser("2403", "Many-logins-pw8", true);
    std::vector<std::string> contexts;
    // No session is closed here, and the entries outlive the client objects that opened them.
    for (int i = 0; i < 20; ++i) {
        BeanClient designer;
        ASSERT_EQ(designer.Login(user.mailbox, "2", user.password), S_OK);
        contexts.push_back(designer.Context());
    }
    EXPECT_EQ(server().Values("(quillsessionuser=" + user.dn + ")", "dn").size(), 16u);
    BeanClient handedOn, oldest;
    EXPECT_EQ(handedOn.Login("", "", " ", contexts.back()), S_OK);
    ASSERT_EQ(handedOn.Search("(objectclass=SERVERINFO)", "switchtype", contexts.back()), S_OK);
    // Of twenty sessions the first four had to go, numbers 0 to 3. Number 4 is the oldest one
    // left, so the two checks mark the exact border.
    EXPECT_LT(oldest.Login("", "", " ", contexts.front()), 0);
    EXPECT_EQ(oldest.Login("", "", " ", contexts[4]), S_OK);
}

// The clean-up removes every user's sessions that have run out, not only the caller's.
TEST_F(Bean, TheCleanUpRemovesSessionsThatHaveRunOut)
{
    // The sessions belong to this user while the administrator runs the clean-up, so what is
    // removed is not the caller's own.
    auto user = server().AddUser("2402", "Gone-away-pw8", false);
    const std::string dn = "quillsessionid=p00000000000abc,ou=sessions," + suffix();
    ASSERT_TRUE(server().Apply("dn: " + dn + "\nobjectClass: QUILLSESSION\nquillsessionid: p00000000000abc\n"
                               "userPassword: x\nquillsessionuser: " + user.dn + "\nquillsessionexpires: 1000\n"));
    // The counterpart with an expiry far ahead. It shows that the clean-up goes by the time and
    // does not simply remove all sessions of the user.
    const std::string live = "quillsessionid=p00000000000abd,ou=sessions," + suffix();
    ASSERT_TRUE(server().Apply("dn: " + live + "\nobjectClass: QUILLSESSION\nquillsessionid: p00000000000abd\n"
                               "userPassword: x\nquillsessionuser: " + user.dn + "\nquillsessionexpires: 99999999999\n"));
    quill::server::ForgetLastSessionSweep();  // another test of the process may just have run it
    std::string context = LoginAdmin(bean);
    quill::com::ComPtr<IWXVConfigWizard> wizard;
    ASSERT_EQ(quill::com::CreateByProgId(kConfigWizardProgId, wizard.put()), S_OK);
    // The wizard has to be connected before it can clean up.
    ASSERT_EQ(wizard->Connect(quill::com::Bstr(context), quill::com::Bstr("32"), quill::com::Bstr("127.0.0.1")), S_OK);
    ASSERT_EQ(wizard->CleanUpDeleted(quill::com::Bstr(context), quill::com::Bstr(""), 0), S_OK);
    EXPECT_TRUE(server().Values("(quillsessionid=p00000000000abc)", "dn").empty());
    EXPECT_EQ(server().Values("(quillsessionid=p00000000000abd)", "dn").size(), 1u);
}
