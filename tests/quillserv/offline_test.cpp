// Without a server address the library answers from the program folder for the whole process.
#include "programfolder.h"
#include "vzresults.h"

#include <quillserv.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quillserv;
namespace fs = std::filesystem;

namespace {

// Starts the library through its public entry point with null for the server strings, which makes
// the VZ calls answer offline. The base SetUp runs first because it provides the program folder
// those answers come from.
class OfflineTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        ASSERT_EQ(VZInitQuillmaker(0, 1, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, 636, 0), 0);
    }
    // Builds a request for customer 1. A name longer than the field is cut and still ends with a
    // zero.
    VZFileRequest Request(const char* name, int id = 1234) {
        VZFileRequest r{};
        r.customerId = 1;
        r.appId = id;
        std::snprintf(r.name, sizeof r.name, "%s", name);
        return r;
    }
    // A missing file reads as an empty string, so comparing with the expected text also proves
    // that the file exists.
    std::string Read(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(OfflineTest, NewCopiesTheDefaultProgramAndRefusesNamesThatAreNotOneFile) {
    fs::create_directories(dir_ / "default");
    std::ofstream(dir_ / "default" / "default.ed") << "empty application";
    std::ofstream(dir_ / "Sales.ed") << "older";
    VZFileInfo info;
    // Filling the structure with 0xAB makes the zero checks below meaningful: customerId and
    // newEDPath are zero only if the call wrote them. The older Sales.ed must be replaced by the
    // default program, not kept.
    std::memset(&info, 0xAB, sizeof info);
    VZFileRequest sales = Request("Sales");
    ASSERT_EQ(VZFileNew(&sales, &info), 0);
    EXPECT_EQ(Read(dir_ / "Sales.ed"), "empty application");
    EXPECT_STREQ(info.appName, "Sales");
    EXPECT_EQ(info.appId, 1234);
    EXPECT_EQ(info.customerId, 0);
    EXPECT_EQ(info.newEDPath[0], 0);

    // Besides separators and parent steps, the list has a drive prefix, a control character and an
    // empty name. None may create a file, least of all beside the program folder.
    for (const char* hostile : {"../evil", "a/b", "a\\b", "c:x", "tab\there", "..", ""}) {
        VZFileRequest r = Request(hostile);
        EXPECT_EQ(VZFileNew(&r, &info), kRcObjectMissing) << hostile;
    }
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil.ed"));
    // With the default program gone, even a good name fails, and no empty Other.ed may be left
    // behind.
    fs::remove(dir_ / "default" / "default.ed");
    VZFileRequest other = Request("Other");
    EXPECT_EQ(VZFileNew(&other, &info), kRcObjectMissing) << "no default program";
    EXPECT_FALSE(fs::exists(dir_ / "Other.ed"));
}

TEST_F(OfflineTest, FixedAnswers) {
    VZFileInfo info;
    std::memset(&info, 0xAB, sizeof info);
    VZFileRequest open = Request("Menu", 77);
    EXPECT_EQ(VZFileOpen(&open, &info), 0);
    VZFileInfo expected{};
    expected.appId = 77;
    std::strcpy(expected.appName, "Menu");
    // The comparison covers every byte, so opening must clear the whole structure before filling
    // in the id and name; a leftover 0xAB anywhere would fail.
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);

    int id = 0;
    EXPECT_EQ(VZGetUnusedID(&id), 0);
    EXPECT_EQ(id, 1000);
    int imported = -1;
    EXPECT_EQ(VZIsImported(1, 77, &imported), kRcNotOpen);
    char version[50] = "untouched";
    EXPECT_EQ(VZGetServerVersion(0, nullptr, version), 0);
    EXPECT_STREQ(version, "untouched");
    // Offline there is no key to encode a password with: the answer says nothing was written.
    char encoded[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(VZEncryptString("pw", encoded), kRcEncodingFailed);
    EXPECT_EQ(std::memcmp(encoded, "\1\2\3\4\5\6\7\10", 8), 0);
    // The calls run while the array is being initialised, from top to bottom, so VZTermQuillmaker
    // comes last. The loop afterwards only compares the stored results.
    struct {
        const char* what;
        int rc;
    } zero[] = {
        {"save", VZFileSave(1, 77, 1, 11, &info)},
        {"save as", VZFileSaveAs(1, 77, 1, 1, 78, "X", 1, 0, &info)},
        {"close", VZFileClose(1, 77)},
        {"delete", VZFileDelete(1, 77, "Menu", 0)},
        {"manipulate", VZManipulateItem(1, 77, 21, nullptr)},
        {"properties", VZFileProperties(&info)},
        {"term", VZTermQuillmaker()},
    };
    for (const auto& z : zero) EXPECT_EQ(z.rc, 0) << z.what;
}

}  // namespace
