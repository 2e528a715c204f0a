// The application list over a server whose pages are smaller than the list.
#include "directory_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quillserv;
using quillserv::test::Profile;

namespace {

// The process's server gives keyed searches in pages of three.
class PagedDirectoryTest : public quillserv::test::DirectoryTest {
protected:
    PagedDirectoryTest() : DirectoryTest(3) {}
};

}  // namespace

TEST_F(PagedDirectoryTest, ApplicationListArrivesWholeOverSeveralPages) {
    std::string ldif;
    // Eight matching profiles at three per page need at least three pages (3 + 3 + 2). The last
    // argument is 1 for odd ids and marks those as importable. Profiles 5100 and 5200 are there to
    // be left out, one as hidden and one as another customer's.
    for (int id = 5000; id < 5008; ++id) ldif += Profile(id, 0, "App" + std::to_string(id), 1, 1, id % 2);
    ldif += Profile(5100, 0, "Hidden", 1, 0) + Profile(5200, 0, "Other customer", 2);
    server_.AddLdif(ldif);
    CLDAP* ldap = CLDAP::Instance();

    VZAppListEntry* list = nullptr;
    ASSERT_EQ(ldap->RetrieveApplicationList(&list, 1, 1, 0), 0) << Log();
    std::vector<int> ids;
    for (int i = 0; list[i].customerId != 0 && list[i].appId != 0; ++i) ids.push_back(list[i].appId);
    EXPECT_EQ(ids, (std::vector<int>{5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007}));
    EXPECT_NE(Log().find("Module: CLDAP::RetrieveApplicationList Code: 4,"), std::string::npos) << "it came in pages";
    EXPECT_STREQ(list[0].appName, "App5000");
    EXPECT_STREQ(list[0].appDescr, "Description of App5000");
    EXPECT_EQ(int(list[0].volumeId), 1);
    // The expected time comes from the library's own conversion of 1000000000 seconds, so no
    // calendar values are fixed here.
    VZTime t = ToBrokenDownTime(1000000000);
    EXPECT_EQ(int(list[0].lockingDateTime.year), t.year);
    EXPECT_EQ(int(list[0].lockingDateTime.hour), t.hour);
    CLDAP::FreeList(list);

    // Mode 4: importable ones only, without the current application.
    ASSERT_EQ(ldap->RetrieveApplicationList(&list, kListImportable, 1, 5003), 0);
    // The odd ids are 5001, 5003, 5005 and 5007; leaving out the current application 5003 gives
    // the three expected.
    ids.clear();
    for (int i = 0; list[i].appId != 0; ++i) ids.push_back(list[i].appId);
    EXPECT_EQ(ids, (std::vector<int>{5001, 5005, 5007}));
    CLDAP::FreeList(list);

    // Customer 3 has no profiles, yet the call succeeds and returns a list that must be freed.
    ASSERT_EQ(ldap->RetrieveApplicationList(&list, 1, 3, 0), 0);
    EXPECT_EQ(int(list[0].customerId), 0) << "an empty list is one zero entry";
    CLDAP::FreeList(list);
}
