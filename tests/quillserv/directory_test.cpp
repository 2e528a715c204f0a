// The directory client, its list queries, the profile entries and the configuration and
// file-transfer client against a private slapd with the server's schema, seed and objects.
#include "ldapinterface.h"
#include "progfolder.h"
#include "registry.h"
#include "directory_fixture.h"
#include "vzappprofile.h"
#include "vzlog.h"
#include "wxvinterface.h"

#include <com/bstr.h>
#include <com/classes.h>
#include <server/admin_objects.h>
#include <testserver/certificates.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quillserv;
namespace fs = std::filesystem;

using quillserv::test::DirectoryTest;
using quillserv::test::Profile;

namespace {

// Drives the process-wide CLDAP and CWXV instances against a live server and judges them by return
// codes, by entries read back and by the text of the log. The fixture logs both in before a test
// body runs; entries are seeded or sessions ended through the manager's access, not through the
// client under test. State outlasts a single test in two places, the shared server and the SSL
// settings held by the CLDAP class, so tests use ids of their own, hold configuration guards and
// put the settings back. Tests that stop the server start it again before they end.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs one search on the shared client and drains it, since GetNext hands out one entry at a time
// and an empty optional marks the end. A row holds the values in the order of the attributes asked
// for, joined by the separator, as in 9~{value}~Welsh. The value argument counts only when a
// condition name is given.
std::vector<std::string> SearchAll(const char* objectClass, std::initializer_list<const char*> attributes,
                                   const char* condition = nullptr, int value = 0) {
    CLDAPFilter filter(objectClass);
    if (condition) filter.AddIntCondition(condition, value, kOpEqual);
    CAttrList list;
    list.Add(attributes);
    std::vector<std::string> rows;
    EXPECT_GE(CLDAP::Instance()->Search(filter, list, 0), 0);
    for (;;) {
        // Declared inside the loop so that every turn starts empty: a GetNext that fails without
        // setting it ends the loop instead of adding the previous row again.
        std::optional<std::string> entry;
        EXPECT_GE(CLDAP::Instance()->GetNext(&entry), 0);
        if (!entry) break;
        rows.push_back(*entry);
    }
    return rows;
}

}  // namespace

TEST_F(DirectoryTest, AddSearchModifyDeleteAndTheErrorTable) {
    CLDAP* ldap = CLDAP::Instance();
    std::string dn = "vpromptlangid=9+customerid=1," + server_.Suffix();
    std::string values;
    AppendAttrValueInt(values, "vpromptlangid", 9, false);
    AppendAttrValueInt(values, "customerid", 1, false);
    AppendAttrValueInt(values, "locallangid", 9, false);
    AppendAttrValue(values, "locallangname", "Welsh", true);
    BSTR result = nullptr;
    ASSERT_GE(ldap->Add(dn, values, &result, 1), 0) << Log();
    SysFreeString(result);
    EXPECT_EQ(SearchAll("LOCALLANGUAGE", {"locallangid", "locallangname"}, "vpromptlangid", 9),
              std::vector<std::string>{"9~{value}~Welsh"});

    // A second add of the same entry fails; its errors are logged and can be looked up...
    result = nullptr;
    ASSERT_LT(ldap->Add(dn, values, &result, 0), 0);
    // Freed although the add failed. SysFreeString does nothing on null, and result was set back
    // to null above, so the string of the first add cannot be freed twice.
    SysFreeString(result);
    ldap->LogLastError("AddAgain");
    LdapErrorRecord record{};
    // 68 is LDAP's code for an entry that already exists. FindError answers 1 when the code is
    // among the recorded errors, but 0 for a null record even while the code is there.
    ASSERT_EQ(ldap->FindError(68, &record), 1) << Log();
    EXPECT_EQ(ldap->FindError(68, nullptr), 0);
    EXPECT_NE(Log().find("Module: AddAgain Code: 68,"), std::string::npos);
    // ...but never reported for a later call that succeeded.
    ASSERT_GE(ldap->Modify(dn, "locallangname~{value}~Cymraeg", 1), 0);
    ldap->LogLastError("Later");
    EXPECT_EQ(ldap->FindError(68, &record), 0);
    EXPECT_TRUE(ldap->LastErrors().empty());
    EXPECT_EQ(SearchAll("LOCALLANGUAGE", {"locallangname"}, "vpromptlangid", 9),
              std::vector<std::string>{"Cymraeg"});

    // The delete also tidies the shared server: the language list test expects exactly two entries
    // for customer 1, and a leftover Welsh entry would be a third.
    ASSERT_GE(ldap->Delete(dn, 1), 0);
    EXPECT_TRUE(SearchAll("LOCALLANGUAGE", {"locallangname"}, "vpromptlangid", 9).empty());
}

// Application id 1999 is not seeded, so the id cannot cause a hit and the answer hangs on the name
// alone. An unescaped * would match the seeded Sales profile and report the name as taken.
TEST_F(DirectoryTest, FilterValuesAreEscapedAndSeparatorsRefusedBeforeTheDirectory) {
    server_.AddLdif(Profile(1500, 0, "Sales"));
    CLDAP* ldap = CLDAP::Instance();
    int version = -1;
    // A name that would widen the filter finds nothing instead of everything.
    EXPECT_EQ(ldap->QueryApplicationExists(1, 1999, &version, "*"), kResultAppFree);
    // Unescaped, this name would close its own condition and open another, appname=*, which
    // matches any profile that has a name.
    EXPECT_EQ(ldap->QueryApplicationExists(1, 1999, &version, "x)(appname=*"), kResultAppFree);
    // A name holding a separator never reaches the directory, and no stale error is pinned on it.
    ldap->Delete("appprofid=1+customerid=1+appvernum=0," + server_.Suffix(), 0);  // leaves errors in the bean
    EXPECT_EQ(ldap->QueryApplicationExists(1, 1999, &version, "a~{value}~b"), kResultSearchFailed);
    EXPECT_TRUE(ldap->LastErrors().empty());
    EXPECT_EQ(Log().find("Module: CLDAP::QueryApplicationExists (Name)"), std::string::npos);
    EXPECT_NE(Log().find("CLDAP::Search, refused an invalid filter"), std::string::npos);
}

// With retry flag 1 a failed search is followed by a ping. The ping's log line together with a
// count of 0 shows that the retry stopped there, and the caller gets the failure of the search.
TEST_F(DirectoryTest, RetryReturnsTheFirstFailureWhenTheServerIsDown) {
    int relogins = 0;
    CLDAP::SetReloginHandler([&] { return ++relogins, 1; });
    server_.Stop();
    CLDAPFilter filter("LOCALLANGUAGE");
    CAttrList attributes;
    attributes.Add({"locallangname"});
    EXPECT_LT(CLDAP::Instance()->Search(filter, attributes, 1), 0);
    EXPECT_EQ(relogins, 0) << "no relogin dialog for a server that does not answer";
    EXPECT_NE(Log().find("CWXV::Ping Couldn't connect to Tessavone Server\n"), std::string::npos);

    server_.Start();
    // The session is an entry in the directory and survives the restart, so the same client gets
    // through again with no new login.
    EXPECT_GE(CLDAP::Instance()->Search(filter, attributes, 1), 0) << Log();
    std::optional<std::string> entry;
    EXPECT_GE(CLDAP::Instance()->GetNext(&entry), 0);
    // English is the seed's language entry. value_or turns a missing row into a plain mismatch,
    // where reading an empty optional would be undefined.
    EXPECT_EQ(entry.value_or(""), "English");
    EXPECT_EQ(relogins, 0);
}

TEST_F(DirectoryTest, RetryReloginsWhenTheSessionIsGone) {
    // The session ends on the server (as at its expiry) while the server restarts.
    server_.EndSession(quill::com::Narrow(CLDAP::Instance()->GetContextId()));
    // Stopping the server breaks the client's open connection, so the next search has to connect
    // anew and then finds its session entry gone.
    server_.Stop();
    server_.Start();
    CLDAPFilter filter("LOCALLANGUAGE");
    CAttrList attributes;
    attributes.Add({"locallangname"});
    EXPECT_LT(CLDAP::Instance()->Search(filter, attributes, 0), 0) << "retry flag 0: one attempt";

    int relogins = 0;
    std::string fresh;
    // Plays the login dialog: it opens a new session and hands its context to the client.
    // Returning 0 lets the search be tried again, 1 means the user cancelled. The handler must
    // call ReInit itself, or the second attempt would use the dead session.
    CLDAP::SetReloginHandler([&] {
        ++relogins;
        fresh = server_.Login();
        std::u16string wide = quill::com::Widen(fresh);
        return SUCCEEDED(CLDAP::Instance()->ReInit(wide.c_str())) ? 0 : 1;
    });
    EXPECT_GE(CLDAP::Instance()->Search(filter, attributes, 1), 0) << Log();
    EXPECT_EQ(relogins, 1);
    std::optional<std::string> entry;
    EXPECT_GE(CLDAP::Instance()->GetNext(&entry), 0);
    EXPECT_EQ(entry.value_or(""), "English");

    // A cancelled relogin ends the retry with the failure.
    server_.EndSession(quill::com::Narrow(CLDAP::Instance()->GetContextId()));
    server_.Stop();
    server_.Start();
    CLDAP::SetReloginHandler([&] { return ++relogins, 1; });
    EXPECT_LT(CLDAP::Instance()->Search(filter, attributes, 1), 0);
    // The counter carries on from 1, so 2 means that the handler was asked once more and not again
    // after it refused.
    EXPECT_EQ(relogins, 2);
}

TEST_F(DirectoryTest, LogCarriesNoSecret) {
    CLDAP::Instance()->ReInit(nullptr);
    std::string log = Log();
    // Looked up after ReInit, because the ID the client holds now need not be the one the fixture
    // logged in with; both must stay out of the log.
    std::string held = quill::com::Narrow(CLDAP::Instance()->GetContextId());
    ASSERT_FALSE(held.empty());
    // The masked line must be there first. It proves that Init did log its context, so the
    // searches below do not succeed merely because the log is empty.
    EXPECT_NE(log.find("CLDAP::Init, ContextID: ********\n"), std::string::npos);
    EXPECT_EQ(log.find(context_), std::string::npos);
    EXPECT_EQ(log.find(held), std::string::npos);
    EXPECT_EQ(log.find(server_.Admin().password), std::string::npos);
    EXPECT_EQ(log.find(server_.Config().fileTransferPassword), std::string::npos);
    // The secret half of the context ID does not appear either.
    std::size_t dot = held.find('.');
    // The part before the dot names the session entry, as EndSession uses it. The search for the
    // whole ID would miss the second part if it were logged alone.
    if (dot != std::string::npos) {
        EXPECT_EQ(log.find(held.substr(dot + 1)), std::string::npos);
    }
}

TEST_F(DirectoryTest, ProfilesSearchedByVersionAndUpdatedWithModnumRising) {
    // Two versions of one application, so that a search by version has something to tell apart.
    server_.AddLdif(Profile(2000, 0, "Sales") + Profile(2000, 1, "Sales v1"));
    VZAppProfile profile;
    ASSERT_EQ(VZAppProfileInterface::Search(&profile, 1, 2000, 1), 0);
    EXPECT_STREQ(profile.appName, "Sales v1");
    EXPECT_EQ(profile.appVerNum, 1);
    EXPECT_EQ(profile.modNum, 4);
    // The seed holds the field as hex text, 0102030405060708, which becomes eight bytes; the last,
    // at index 7, is 0x08.
    EXPECT_EQ(profile.updatePsswd[7], 0x08);

    VZAppProfile any;
    ASSERT_EQ(VZAppProfileInterface::Search(&any, 1, 2000, -1), 0);
    EXPECT_EQ(any.appId, 2000) << "version -1 takes the first entry of any version";

    VZAppProfile none;
    none.appId = 0;
    ASSERT_EQ(VZAppProfileInterface::Search(&none, 1, 2999, 0), 0) << "nothing found is no failure";
    EXPECT_EQ(none.appId, 0);

    VZAppProfile values;
    values.CopyFrom(profile);
    CopyText(values.appDescr, "New description");
    // The caller's number must be ignored: Update raises the stored 4 by one, writes 5 and puts 5
    // back into values, so the 99 appears nowhere.
    values.modNum = 99;
    ASSERT_EQ(VZAppProfileInterface::Update(profile, &values), 0) << Log();
    EXPECT_EQ(values.modNum, 5);
    VZAppProfile reread;
    ASSERT_EQ(VZAppProfileInterface::Search(&reread, 1, 2000, 1), 0);
    EXPECT_STREQ(reread.appDescr, "New description");
    EXPECT_EQ(reread.modNum, 5);
    // Set to 0 before the comparison so that the fields written to the entry decide it.
    values.designerValue = 0;
    EXPECT_TRUE(reread.Equals(values)) << "every written field reads back as written";

    // ~{attrib}~ starts a new attribute in the string sent to the server, so text holding it would
    // break the value apart. Update refuses it, and the reread below still finds the earlier
    // description.
    CopyText(values.appDescr, "bad ~{attrib}~ text");
    EXPECT_EQ(VZAppProfileInterface::Update(profile, &values), kResultListFailed);
    ASSERT_EQ(VZAppProfileInterface::Search(&reread, 1, 2000, 1), 0);
    EXPECT_STREQ(reread.appDescr, "New description") << "nothing was sent";

    VZAppProfile missing;
    missing.appId = 2999;
    missing.customerId = 1;
    missing.appVerNum = 0;
    EXPECT_EQ(VZAppProfileInterface::Update(missing, &values), kResultListFailed);
}

// The user name decides, without regard to case: for the caller admin, ADMIN gives kLockedByMe and
// other gives kLockedByOther. 3003 names a PC but no user and still counts as the caller's own;
// 3001 names neither and is free.
TEST_F(DirectoryTest, LockOwnerFromTheProfileState) {
    server_.AddLdif(Profile(3001, 0, "A", 1, 1, 1, "", "") + Profile(3002, 0, "B", 1, 1, 0, "pc", "ADMIN") +
                    Profile(3003, 0, "C", 1, 1, 0, "1.1.1.1", "") + Profile(3004, 0, "D", 1, 1, 0, "pc", "other"));
    struct Case {
        int appId;
        int owner;
        int importable;
    } cases[] = {{3001, kLockedByNone, 1}, {3002, kLockedByMe, 0}, {3003, kLockedByMe, 0}, {3004, kLockedByOther, 0}};
    for (const Case& c : cases) {
        VZState state;
        // A value outside the expected results, so an owner that the search failed to set cannot
        // pass by chance.
        state.lockOwner = -1;
        ASSERT_EQ(VZAppProfileInterface::SearchAppProfileState(1, c.appId, 0, &state, "admin"), 0);
        EXPECT_EQ(state.lockOwner, c.owner) << c.appId;
        EXPECT_EQ(state.importable, c.importable) << c.appId;
        EXPECT_EQ(state.complete, 1) << c.appId;
    }
    // No profile 3999 exists. The search still returns 0 and leaves the state alone, so the 7
    // survives; a caller has to set its own defaults beforehand, as the return code does not tell
    // the two cases apart.
    VZState untouched;
    untouched.lockOwner = 7;
    ASSERT_EQ(VZAppProfileInterface::SearchAppProfileState(1, 3999, 0, &untouched, "admin"), 0);
    EXPECT_EQ(untouched.lockOwner, 7);
}

TEST_F(DirectoryTest, LanguagesVolumesAndRestrictionLists) {
    server_.AddLdif(
        "dn: vpromptlangid=5+customerid=1,@SUFFIX@\nobjectClass: LOCALLANGUAGE\nvpromptlangid: 5\ncustomerid: 1\n"
        "locallangid: 6\nlocallangname: A name longer than thirty characters in all\nmodnum: 2\n\n"
        "dn: vpromptlangid=7+customerid=2,@SUFFIX@\nobjectClass: LOCALLANGUAGE\nvpromptlangid: 7\ncustomerid: 2\n"
        "locallangid: 7\nlocallangname: Other customer\nmodnum: 1\n\n"
        "dn: cn=more,@SUFFIX@\nobjectClass: MMFSVOLUME\ncn: more\nvolumenum: MMFS_F2\nvolumenum: MMFS_F11\n"
        "volumenum: X12345\n\n"
        "dn: rplid=6,@SUFFIX@\nobjectClass: RESTRICTIONPERMISSION\nrplid: 6\n"
        "rplname: A restriction list with a long name\n\n");
    CLDAP* ldap = CLDAP::Instance();

    VZLanguageEntry* languages = nullptr;
    ASSERT_EQ(ldap->RetrieveLanguageList(&languages), 0);
    // The lists carry no length. Each ends with an entry whose key is 0: customerId here,
    // volumeNum and rplId further down.
    int n = 0;
    while (languages[n].customerId != 0) ++n;
    ASSERT_EQ(n, 2) << "customer 1 only";
    // The order of the list is not relied on: with exactly two entries, the one with id 5 is
    // either the first or the second.
    const VZLanguageEntry& welsh = languages[0].vPromptLangId == 5 ? languages[0] : languages[1];
    EXPECT_EQ(int(welsh.localLangId), 6);
    // The name is cut to its first 30 characters, which ends it in the middle of the word
    // characters.
    EXPECT_EQ(std::string(welsh.localLangName), "A name longer than thirty char");
    EXPECT_EQ(int(welsh.modNum), 2);
    EXPECT_EQ(int(welsh.reserved), 0);
    // welsh refers into this array, so the list may be freed only after the last look at it.
    CLDAP::FreeList(languages);

    VZVolumeEntry* volumes = nullptr;
    ASSERT_EQ(ldap->RetrieveVolumeList(&volumes), 0);
    std::vector<std::pair<int, std::string>> got;
    for (int i = 0; volumes[i].volumeNum != 0; ++i) got.emplace_back(volumes[i].volumeNum, volumes[i].volumeText);
    std::sort(got.begin(), got.end());
    // The number comes from the digits behind the prefix: MMFS_F11 gives 11 and X12345 gives
    // 12345. The text keeps four characters at most, hence 1234 beside the whole number 12345;
    // code that needs the volume must use the number. Volume 1 comes from the seed.
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{1, "1"}, {2, "2"}, {11, "11"}, {12345, "1234"}}));
    CLDAP::FreeList(volumes);

    VZResPermEntry* lists = nullptr;
    ASSERT_EQ(ldap->RetrieveResPermList(&lists), 0);
    bool found = false;
    for (int i = 0; lists[i].rplId != 0; ++i)
        if (lists[i].rplId == 6) {
            found = true;
            // Restriction list names have a shorter limit than languages: 25 characters are left
            // here.
            EXPECT_EQ(std::string(lists[i].rplName), "A restriction list with a");
        }
    EXPECT_TRUE(found);
    CLDAP::FreeList(lists);
}

// Application 1 imports 4000, which also has a service entry; 4001 has the service entry only and
// 4002 has neither. That gives the three usage values in the first table.
TEST_F(DirectoryTest, InUseStateAndExistence) {
    server_.AddLdif(Profile(4000, 0, "Main") + Profile(4001, 0, "Second") + Profile(4002, 2, "Third") +
                    "dn: appimpid=1+customerid=1+appvernum=0,@SUFFIX@\nobjectClass: APPIMP\nappimpid: 1\n"
                    "customerid: 1\nappvernum: 0\nimpedappid: 4000\nimpedcustid: 1\n\n"
                    "dn: appid=4000+customerid=1,@SUFFIX@\nobjectClass: APPSERVICEPROFILE\nappid: 4000\n"
                    "customerid: 1\nserviceacdn: cn=service\n\n"
                    "dn: appid=4001+customerid=1,@SUFFIX@\nobjectClass: APPSERVICEPROFILE\nappid: 4001\n"
                    "customerid: 1\nserviceacdn: cn=service\n\n");
    CLDAP* ldap = CLDAP::Instance();
    struct UseCase {
        int appId, usage;
    } uses[] = {{4000, kImportedAndAssigned}, {4001, kAssigned}, {4002, kNotInUse}};
    for (const UseCase& c : uses) {
        VZState state;
        EXPECT_EQ(ldap->RetrieveInUseState(1, c.appId, 0, &state), 0);
        EXPECT_EQ(state.usage, c.usage) << c.appId;
    }

    // The id is looked at before the name: 4001 with the name Main is reported as id taken,
    // although that name belongs to 4000. A free id with a used name gives name taken, and main
    // matches Main, so case does not count. Only the same id with the same name fills in the
    // version, here the seeded 2 of application 4002.
    struct ExistCase {
        int appId;
        const char* name;
        int result;
        int version;
    } exists[] = {{4999, "Nobody", kResultAppFree, -1},
                  {4002, "Third", kResultAppSame, 2},
                  {4001, "Main", kResultAppIdTaken, -1},
                  {4001, "Nobody", kResultAppIdTaken, -1},
                  {4999, "main", kResultAppNameTaken, -1}};
    for (const ExistCase& c : exists) {
        // Set anew for each case, so that -1 afterwards means the query left the version alone.
        int version = -1;
        EXPECT_EQ(ldap->QueryApplicationExists(1, c.appId, &version, c.name), c.result) << c.appId << c.name;
        EXPECT_EQ(version, c.version) << c.appId << c.name;
    }
}

TEST_F(DirectoryTest, ConfigurationQuestions) {
    CWXV* wxv = CWXV::Instance();
    EXPECT_EQ(wxv->Ping(), 0);
    // Starts below the allowed range, so an id that was never filled in fails the lower bound.
    int id = 0;
    EXPECT_EQ(wxv->GetUnusedAppID(1, &id), 0) << Log();
    EXPECT_GE(id, 1000);
    EXPECT_LE(id, 49999);
    short switchType = 0;
    EXPECT_EQ(wxv->GetSwitchType(&switchType), 0) << Log();
    EXPECT_EQ(switchType, 2) << "the seed's switch type 1 maps to 2";
    EXPECT_EQ(wxv->StartVersionManager(), 0) << Log();
    EXPECT_EQ(wxv->CleanUpDeleted(), 0) << Log();
}

TEST_F(DirectoryTest, ProgramFilesTravelWholeBothWays) {
    CWXV* wxv = CWXV::Instance();
    // Large, with a distinct ending, so that a transfer that drops its last part shows up in the
    // comparison.
    std::string content(200000, 'x');
    content += "end of program";
    std::ofstream(folder_ + "Sales.ED", std::ios::binary) << content;
    // The literal yields doubled backslashes in the server path. The receive below must name the
    // path in the same way to reach the same file.
    ASSERT_EQ(wxv->SendFileToServer(kProductKey, "Sales", "d:\\\\apps\\\\1\\\\Sales.ed", ".ED"), 0) << Log();
    // With the local copy gone, the content compared below can only have come back from the
    // server.
    fs::remove(folder_ + "Sales.ED");

    ASSERT_EQ(wxv->SendFileToClient(kProductKey, "Sales", "d:\\\\apps\\\\1\\\\Sales.ed", ".ED"), 0) << Log();
    EXPECT_EQ(ReadFile(folder_ + "Sales.ED"), content);

    // A receive that fails leaves neither the old copy nor a partial file.
    ASSERT_EQ(wxv->SendFileToClient(kProductKey, "Sales", "d:\\apps\\1\\Missing.ed", ".ED"), kResultWxvFailed);
    EXPECT_FALSE(fs::exists(folder_ + "Sales.ED"));
    // Searching within the names, not comparing them whole, also catches a temporary file whose
    // name adds something to Sales.ED.
    for (const auto& f : fs::directory_iterator(folder_))
        EXPECT_EQ(f.path().filename().string().find("Sales.ED"), std::string::npos) << f.path();
    EXPECT_NE(Log().find("Module: CWXV::SendFileToClient Code: "), std::string::npos);
}

TEST_F(DirectoryTest, MediaRecordsAreSent) {
    std::ofstream(folder_ + "hello.vox", std::ios::binary) << std::string(4000, '\x7f');
    EXPECT_EQ(CWXV::Instance()->SendMMFSRecord((folder_ + "hello.vox").c_str(), "d:\\mmfs\\MMFS2000", 14, 3), 0)
        << Log();
    EXPECT_NE(Log().find("CWXV::SendMMFSRecord, \n\t>> Sent: "), std::string::npos);
    EXPECT_EQ(CWXV::Instance()->SendMMFSRecord((folder_ + "missing.vox").c_str(), "d:\\mmfs\\MMFS2000", 15, 4),
              kResultWxvFailed);
}


TEST_F(DirectoryTest, APlainSessionsTransfersNeverSendTheAccountPasswordInTheClear) {
    // A system without SSL and a server whose certificate nothing here can verify; the plain
    // port is a relay that records what is sent.
    quill::testing::Relay plain(server_.Config().ldapPort);
    ASSERT_TRUE(plain.listening());
    // The guards need names. A discarded temporary would put the old value back at the end of the
    // statement, before any transfer ran.
    auto noAnchor = server_.ChangeConfig("ca_file", "");
    auto plainPort = server_.ChangeConfig("ldap_port", std::to_string(plain.port()));

    CWXV* wxv = CWXV::Instance();
    std::ofstream(folder_ + "Plain.ED") << "program";
    EXPECT_EQ(wxv->SendFileToServer(kProductKey, "Plain", "d:\\apps\\1\\Plain.ed", ".ED"), 0) << Log();
    fs::remove(folder_ + "Plain.ED");
    EXPECT_EQ(wxv->SendFileToClient(kProductKey, "Plain", "d:\\apps\\1\\Plain.ed", ".ED"), 0) << Log();
    EXPECT_EQ(ReadFile(folder_ + "Plain.ED"), "program");
    // Shows that the transfers did pass through the relay; a relay that heard nothing would
    // satisfy the next check as well.
    EXPECT_GT(plain.Connections(), 0);
    EXPECT_EQ(plain.Heard().find(server_.Config().fileTransferPassword), std::string::npos);
}

TEST_F(DirectoryTest, InitWithoutAContextIdLogsInNowhere) {
    // Drops the client that the fixture logged in, so the calls below work on a new instance that
    // has no context yet.
    CLDAP::DestroyInstance();
    EXPECT_EQ(CLDAP::Instance()->Init(nullptr, u"127.0.0.1", u"1000", u"2", u"5.1", u"127.0.0.1"), E_FAIL);
    EXPECT_FALSE(CLDAP::Instance()->HasContext());
    EXPECT_NE(Log().find("CLDAP::Init No Context ID specified!\n"), std::string::npos);
    EXPECT_EQ(CLDAP::Instance()->GetLdapSuffix(), server_.Suffix()) << "the suffix is fetched before";
}

TEST_F(DirectoryTest, SessionOverTlsForEverySslLevel) {
    for (int level : {1, 2, 0}) {
        // A new instance for each level, with the settings made before Init, which opens the
        // connection by them.
        CLDAP::DestroyInstance();
        CLDAP::SetSslSettings(level, server_.Config().ldapsPort);
        std::u16string context = quill::com::Widen(server_.Login());
        EXPECT_GE(CLDAP::Instance()->Init(context.c_str(), u"127.0.0.1", u"1000", u"2", u"5.1", u"127.0.0.1"), 0)
            << level << Log();
        EXPECT_EQ(SearchAll("LOCALLANGUAGE", {"locallangname"}, "vpromptlangid", 3),
                  std::vector<std::string>{"English"})
            << level;
    }
    // The settings belong to the class and outlast DestroyInstance, so later tests would inherit
    // the last level and the test server's port.
    CLDAP::SetSslSettings(0, 636);
}

TEST_F(DirectoryTest, TheDesignerTrustsExactlyTheCertificateAcceptedForItsSystem) {
    // The login kept the server's certificate for "Prod" and another one for "Lab" in their
    // folders under the data folder; the server's configuration names no trust anchor.
    const std::string data = dir_.string() + "/certs/";
    SetMachineValue("datadir", data.c_str());
    auto keep = [&](const std::string& system, const std::string& certificate) {
        fs::create_directories(data + system);
        // Replaces the folder's mode, so that group and others lose the access that the umask may
        // have left them.
        fs::permissions(data + system, fs::perms::owner_all);
        fs::copy_file(certificate, data + system + "/Tessavone.cer");
    };
    keep("Prod", server_.Config().caFile);
    // A certificate made on the spot, unrelated to the server's, so the Lab folder holds a
    // readable certificate that does not fit this server.
    ASSERT_TRUE(quill::testing::MakeCertificate({}, dir_.string() + "/lab.crt", dir_.string() + "/lab.key"));
    keep("Lab", dir_.string() + "/lab.crt");
    // A session opened over TLS, as the login leaves it for the designer.
    auto tlsSession = [&] {
        // The login object ends with the lambda, but the session it opened stays on the server.
        // The returned context ID is what Init later resumes it by.
        quill::testing::BeanClient login;
        const auto& a = server_.Admin();
        EXPECT_EQ(login.LoginOverTls(a.mailbox, a.location, a.password, data + "Prod", server_.Config().ldapsPort), S_OK);
        return quill::com::Widen(login.Context());
    };

    auto noAnchor = server_.ChangeConfig("ca_file", "");

    for (int level : {1, 2}) {
        // Both clients are dropped, so that neither carries a session or trust from the fixture or
        // the previous level into this one.
        CLDAP::DestroyInstance();
        CWXV::DestroyInstance();
        const std::u16string context = tlsSession();
        CLDAP::SetSslSettings(level, server_.Config().ldapsPort, "Prod");
        ASSERT_GE(CLDAP::Instance()->Init(context.c_str(), u"127.0.0.1", u"1000", u"2", u"5.1", u"127.0.0.1"), 0)
            << level << Log();
        EXPECT_EQ(SearchAll("LOCALLANGUAGE", {"locallangname"}, "vpromptlangid", 3), std::vector<std::string>{"English"});
        // The configuration and file-transfer objects resume the session with the same trust.
        ASSERT_EQ(CWXV::Instance()->Init(CLDAP::Instance()->GetContextId().c_str(), u"127.0.0.1", u"admin-uuid"), 0);
        short switchType = 0;
        EXPECT_EQ(CWXV::Instance()->GetSwitchType(&switchType), 0) << level << Log();
    }
    // Another system's certificate, or none, is no trust for this server.
    const std::u16string context = tlsSession();
    // The session is opened in the same way as for Prod and level 1 worked above, so the system
    // name is what makes Init fail here.
    for (const char* system : {"Lab", "Missing"}) {
        CLDAP::DestroyInstance();
        CLDAP::SetSslSettings(1, server_.Config().ldapsPort, system);
        EXPECT_LT(CLDAP::Instance()->Init(context.c_str(), u"127.0.0.1", u"1000", u"2", u"5.1", u"127.0.0.1"), 0) << system;
    }
    CLDAP::SetSslSettings(0, 636);
}

TEST_F(DirectoryTest, AProfileAddedFromItsRecordReadsBackEqual) {
    VZAppProfile added;
    added.customerId = 1;
    added.appId = 2500;
    added.appVerNum = 0;
    CopyText(added.appName, "Orders");
    CopyText(added.appDescr, "Takes orders (day & night) \\ 100%");
    CopyText(added.lockingUser, "admin");
    added.visible = 1;
    // Holds a zero byte in the middle and bytes above 0x7F; a field handled as plain text would be
    // cut after the fourth byte.
    const std::uint8_t password[8] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01, 0x02, 0x03};
    std::memcpy(added.updatePsswd, password, sizeof password);
    std::string values;
    ASSERT_TRUE(added.ToModifyValues(&values));
    // modnum is appended by hand in the format of the attribute strings: ~{attrib}~ opens the next
    // attribute and ~{value}~ parts its name from its value.
    values += "~{attrib}~modnum~{value}~0";
    BSTR result = nullptr;
    // ProfileDN takes the application id before the customer, while Search below takes the
    // customer first. Both are plain integers, so the compiler would not notice a swap.
    ASSERT_GE(CLDAP::Instance()->Add(ProfileDN(2500, 1, 0, server_.Suffix()), values, &result, 1), 0) << Log();
    SysFreeString(result);

    VZAppProfile read;
    ASSERT_EQ(VZAppProfileInterface::Search(&read, 1, 2500, 0), 0);
    EXPECT_TRUE(read.Equals(added)) << read.appDescr;
}
