// The directory and configuration clients on a machine where the server's objects are not
// installed (this test runs with no in-process server modules): every call fails cleanly,
// says why in the log, and touches no local file it should keep.
#include "offline.h"
#include "programfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace quillserv;
namespace fs = std::filesystem;

namespace {

// No in-process server modules, also when the binary is run by hand: the class table reads
// the list at its first miss.
[[maybe_unused]] const bool kNoServerModules = setenv("QUILL_COM_SERVERS", "", 1) == 0;

using NoServerTest = quillserv::test::ProgramFolderTest;

}  // namespace

TEST_F(NoServerTest, DirectoryCallsFailWithTheirMissingObjectLine) {
    // Init fails as well, and the other calls are still made on the same client: each must report
    // the missing object itself rather than rely on an earlier check. The outputs start with known
    // values to show that a failed call does not write to them.
    CLDAP* ldap = CLDAP::Instance();
    CLDAPFilter filter("APPPROFILE");
    CAttrList attributes;
    attributes.Add({"appprofid"});
    std::optional<std::string> entry;
    BSTR result = nullptr;
    std::string newPath = "keep", oldPath = "keep";
    EXPECT_EQ(ldap->Init(u"ctx", u"127.0.0.1", u"100", u"1", u"1.0", u"127.0.0.1"), E_FAIL);
    EXPECT_EQ(ldap->Search(filter, attributes, 1), E_FAIL);
    EXPECT_EQ(ldap->GetNext(&entry), E_FAIL);
    EXPECT_EQ(ldap->Add("dn", "a~{value}~1", &result, 1), E_FAIL);
    EXPECT_EQ(ldap->Modify("dn", "a~{value}~1", 1), E_FAIL);
    EXPECT_EQ(ldap->Delete("dn", 1), E_FAIL);
    EXPECT_EQ(ldap->Lock(1, 1000, "", &newPath, &oldPath), E_FAIL);
    EXPECT_EQ(ldap->Unlock(1, 1000, ""), E_FAIL);
    EXPECT_EQ(newPath, "keep");
    EXPECT_FALSE(entry.has_value());
    std::string log = Log();
    // These are the exact log texts, including the missing comma after "CLDAP::Modify", so
    // rewording a message in the library means changing this list too. The first two also require
    // the line end.
    for (const char* line :
         {"CLDAP::Init, CLDAP object doesn't exist!\n", "CLDAP::Search, CLDAP object doesn't exist!\n",
          "CLDAP::GetNext, CLDAP object doesn't exist!", "CLDAP::Add, CLDAP object doesn't exist!",
          "CLDAP::Modify CLDAP object doesn't exist!", "CLDAP::Delete, CLDAP object doesn't exist!",
          "CLDAP::Lock, CLDAP object doesn't exist!", "CLDAP::Unlock, CLDAP object doesn't exist!"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Freeing a null list succeeds, so a caller can free its list pointer even when the query
    // failed and left it null.
    EXPECT_EQ(CLDAP::FreeList(nullptr), 0);
}

TEST_F(NoServerTest, ListQueriesReportTheirFailureCodes) {
    // List queries and the existence query fail with different codes: kResultListFailed for the
    // former, including the in-use state, and kResultSearchFailed for the latter. The starting
    // values, kImported and -5, would reveal a write on the failure path.
    CLDAP* ldap = CLDAP::Instance();
    VZLanguageEntry* languages = nullptr;
    VZAppListEntry* apps = nullptr;
    VZState state;
    state.usage = kImported;
    int version = -5;
    EXPECT_EQ(ldap->RetrieveLanguageList(&languages), kResultListFailed);
    EXPECT_EQ(languages, nullptr);
    EXPECT_EQ(ldap->RetrieveApplicationList(&apps, 1, 1, 0), kResultListFailed);
    EXPECT_EQ(ldap->RetrieveInUseState(1, 1000, 0, &state), kResultListFailed);
    EXPECT_EQ(state.usage, kImported) << "a failed query leaves the state alone";
    EXPECT_EQ(ldap->QueryApplicationExists(1, 1000, &version, "Sales"), kResultSearchFailed);
    EXPECT_EQ(version, -5);
}

TEST_F(NoServerTest, ConfigurationCallsFailWithTheirCreationLine) {
    CWXV* wxv = CWXV::Instance();
    // Init succeeds even though no server object can be created. The failure appears only in the
    // calls that follow, and each of them logs it under its own name.
    ASSERT_EQ(wxv->Init(u"ctx", u"127.0.0.1", u"uuid"), 0);
    std::string suffix = "keep";
    EXPECT_EQ(wxv->GetLdapSuffix(&suffix), kResultWxvFailed);
    EXPECT_EQ(suffix, "keep");
    EXPECT_EQ(wxv->CleanUpDeleted(), kResultWxvFailed);
    EXPECT_EQ(wxv->StartVersionManager(), kResultWxvFailed);
    EXPECT_EQ(wxv->Ping(), kResultWxvFailed);
    // Unlike the suffix above, this output does change on failure: the 5 becomes -1, so a caller
    // cannot mistake an old value for a new id.
    int id = 5;
    EXPECT_EQ(wxv->GetUnusedAppID(1, &id), kResultWxvFailed);
    EXPECT_EQ(id, -1) << "set to -1 before the call";
    std::string log = Log();
    for (const char* op : {"CWXV::GetLdapSuffix", "CWXV::CleanUpDeleted", "CWXV::StartVersionManager", "CWXV::Ping",
                           "CWXV::GetUnusedAppID"})
        EXPECT_NE(log.find(std::string(op) + " - config wiz client could not be instantiated, hr="), std::string::npos)
            << op;
}

TEST_F(NoServerTest, SwitchTypeIsMappedEvenWhenTheCallFails) {
    // The value passed in is converted although the call fails: 0 and 2 both become 1, and 1
    // becomes 2. A caller therefore cannot assume that its variable is unchanged after an error.
    struct Case {
        short before, after;
    } cases[] = {{0, 1}, {1, 2}, {2, 1}};
    for (const Case& c : cases) {
        short value = c.before;
        EXPECT_EQ(CWXV::Instance()->GetSwitchType(&value), kResultWxvFailed);
        EXPECT_EQ(value, c.after) << c.before;
    }
}

TEST_F(NoServerTest, UnusedIdRefusesANegativeCustomerBeforeAnything) {
    // The customer check comes before the output is reset, so 77 survives here, while a valid
    // customer number without a server leaves -1. A null output pointer is refused with the same
    // code.
    int id = 77;
    EXPECT_EQ(CWXV::Instance()->GetUnusedAppID(-1, &id), kResultWxvFailed);
    EXPECT_EQ(id, 77);
    EXPECT_EQ(CWXV::Instance()->GetUnusedAppID(1, nullptr), kResultWxvFailed);
}

TEST_F(NoServerTest, FileTransfersRefuseBadNamesAndKeepTheLocalFileWithoutAServer) {
    CWXV* wxv = CWXV::Instance();
    {
        // The file stands for a program the user already has. Every refusal below that could reach
        // it has to leave it in place.
        std::ofstream(dir_ / "Sales.ED") << "local copy";
    }
    // No server address held: refused before the local file is touched.
    ASSERT_EQ(wxv->Init(u"ctx", nullptr, nullptr), 0);
    EXPECT_EQ(wxv->SendFileToClient(kProductKey, "Sales", "d:\\\\apps\\\\1000.ed", ".ED"), kResultWxvFailed);
    EXPECT_TRUE(fs::exists(dir_ / "Sales.ED"));
    EXPECT_NE(Log().find("CWXV::SendFileToClient, Server name is NULL!\n"), std::string::npos);

    // With a server address held, the calls get past the check above, so the refusals below are
    // not due to a missing address. The names cover an empty one, both kinds of path separator and
    // a step to the parent folder; each could lead outside the program folder or name no file.
    ASSERT_EQ(wxv->Init(u"ctx", u"127.0.0.1", u"uuid"), 0);
    for (const char* bad : {"", "../Sales", "a/b", "a\\b", ".."}) {
        EXPECT_EQ(wxv->SendFileToClient(kProductKey, bad, "d:\\apps\\1000.ed", ".ED"), kResultWxvFailed) << bad;
        EXPECT_EQ(wxv->SendFileToServer(kProductKey, bad, "d:\\apps\\1000.ed", ".ED"), kResultWxvFailed) << bad;
    }
    // A null name or a null server path is refused with the ordinary failure code instead of being
    // read.
    EXPECT_EQ(wxv->SendFileToClient(kProductKey, nullptr, "x", ".ED"), kResultWxvFailed);
    EXPECT_EQ(wxv->SendFileToServer(kProductKey, "Sales", nullptr, ".ED"), kResultWxvFailed);
    EXPECT_TRUE(fs::exists(dir_ / "Sales.ED"));
    EXPECT_EQ(wxv->SendMMFSRecord(nullptr, "MMFS1", 14, 1), kResultWxvFailed);

    // Removing the registry value changes the result for otherwise valid arguments from the
    // general failure to kResultNoProgramFolder. That code appears although no server object
    // exists, so a missing folder is reported ahead of the missing server.
    SetMachineValue("ProgDir", nullptr);
    EXPECT_EQ(wxv->SendFileToServer(kProductKey, "Sales", "d:\\apps\\1000.ed", ".ED"), kResultNoProgramFolder);
    EXPECT_EQ(wxv->SendFileToClient(kProductKey, "Sales", "d:\\apps\\1000.ed", ".ED"), kResultNoProgramFolder);
}

namespace {

// Offline, the list queries answer from fixed rows and the program folder.
class OfflineListTest : public quillserv::test::ProgramFolderTest {
protected:
    // The base class sets up the program folder and the log first; offline mode is then switched
    // on directly, without going through VZInitQuillmaker.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        SetOffline(true);
    }
    void TearDown() override {
        // The mode would outlast this test, so it is switched off before the base class destroys
        // the clients.
        SetOffline(false);
        ProgramFolderTest::TearDown();
    }
};

}  // namespace

TEST_F(OfflineListTest, FixedRows) {
    // Each list ends with a zero entry, which callers use to find its end. There are three
    // languages and three volumes, so index 3 is the end entry; there are two permission lists, so
    // theirs is index 2.
    CLDAP* ldap = CLDAP::Instance();
    VZLanguageEntry* languages = nullptr;
    ASSERT_EQ(ldap->RetrieveLanguageList(&languages), 0);
    EXPECT_EQ(int(languages[1].vPromptLangId), 5);
    EXPECT_STREQ(languages[2].localLangName, "Polish");
    EXPECT_EQ(int(languages[2].modNum), 1);
    EXPECT_EQ(int(languages[3].customerId), 0);
    CLDAP::FreeList(languages);

    VZVolumeEntry* volumes = nullptr;
    ASSERT_EQ(ldap->RetrieveVolumeList(&volumes), 0);
    EXPECT_EQ(int(volumes[2].volumeNum), 11);
    EXPECT_STREQ(volumes[2].volumeText, "11");
    EXPECT_EQ(int(volumes[3].volumeNum), 0);
    CLDAP::FreeList(volumes);

    VZResPermEntry* lists = nullptr;
    ASSERT_EQ(ldap->RetrieveResPermList(&lists), 0);
    EXPECT_EQ(int(lists[0].rplId), 6);
    EXPECT_STREQ(lists[1].rplName, "RPL 2");
    EXPECT_EQ(int(lists[2].rplId), 0);
    CLDAP::FreeList(lists);
    EXPECT_EQ(Log().find("Module:"), std::string::npos) << "no directory was asked";
}

TEST_F(OfflineListTest, ApplicationsAreTheProgramFilesOfTheFolder) {
    CLDAP* ldap = CLDAP::Instance();
    VZAppListEntry* list = nullptr;
    ASSERT_EQ(ldap->RetrieveApplicationList(&list, 1, 1, 0), 0);
    EXPECT_EQ(int(list[0].appId), 0) << "an empty folder gives the end entry only";
    CLDAP::FreeList(list);

    // The 70-character name is longer than the list keeps and must come back as its first 60
    // characters. "Opened.ED" shows that the extension matches in either case, and "notes.txt"
    // that other files are left out.
    std::string longName(70, 'L');
    for (std::string name : {std::string("Sales"), longName}) std::ofstream(dir_ / (name + ".ed")) << "program";
    std::ofstream(dir_ / "Opened.ED") << "downloaded program";
    std::ofstream(dir_ / "notes.txt") << "not a program";
    ASSERT_EQ(ldap->RetrieveApplicationList(&list, 1, 1, 0), 0);
    std::vector<std::string> names;
    // The end entry is recognised by customerId 0. Every row carries appId 1, so offline only the
    // name tells the applications apart.
    for (int i = 0; list[i].customerId != 0; ++i) {
        EXPECT_EQ(int(list[i].appId), 1);
        EXPECT_EQ(int(list[i].volumeId), 1);
        names.push_back(list[i].appName);
    }
    // A folder is read in no particular order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{longName.substr(0, 60), "Opened", "Sales"}));
    CLDAP::FreeList(list);

    SetMachineValue("ProgDir", nullptr);
    // FreeList leaves the caller's pointer as it was, so it is cleared here; otherwise the null
    // check below would see the old address.
    list = nullptr;
    EXPECT_EQ(ldap->RetrieveApplicationList(&list, 1, 1, 0), kResultNoProgramFolder);
    EXPECT_EQ(list, nullptr);
}
