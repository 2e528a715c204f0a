// Voice and fax items as MMFS records on the real server: adding, deleting and renewing them,
// copying them between applications, importing WAV and TIFF files, and the password encoding.
#include "directory_fixture.h"
#include "ldapstrings.h"
#include "new_app.h"
#include "vzapp.h"
#include "vzappmmfs.h"
#include "vzresults.h"

#include <pin_attack.h>
#include <quillcrypt/quillcrypt.h>
#include <quillserv.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quillserv;
namespace fs = std::filesystem;

namespace {

// Each test gets an administrator session, a program template in the store and an empty temporary
// folder of its own. Tests create applications with NewApp, act on them through the VZ calls, then
// check the result twice removed: as directory entries through Records, or as bytes in the store
// through StoredRecord.
class MediaTest : public test::DirectoryTest {
protected:
    void SetUp() override {
        test::DirectoryTest::SetUp();
        Session().userId = server_.Admin().mailbox;
        test::PutProgramTemplate(server_.StoreRoot());
        temp_ = dir_ / "tmp";
        fs::create_directories(temp_);
        // Temporary files that honour TMPDIR land in temp_, so TempIsEmpty can tell whether a call
        // left one behind.
        setenv("TMPDIR", temp_.c_str(), 1);
    }
    void TearDown() override {
        // A test may have closed an application itself, or its creation may have failed, so only
        // ids that are still open are closed. This comes before the base TearDown, while the
        // session is still in place.
        for (int id : opened_)
            if (FindOpenApp(1, id)) VZFileClose(1, id);
        unsetenv("TMPDIR");
        test::DirectoryTest::TearDown();
    }
    // Takes a free id, writes the local program file "<name>.ed" that the creation starts from,
    // then creates the application. The id is noted before the creation, so TearDown considers it
    // whatever the outcome. A failure is reported but does not stop the test, and the id is
    // returned all the same.
    int NewApp(const std::string& name) {
        int id = 0;
        EXPECT_EQ(VZGetUnusedID(&id), 0);
        std::ofstream(folder_ + name + ".ed") << name;
        VZFileInfo info{};
        opened_.push_back(id);
        EXPECT_EQ(test::CreateApp(id, name, &info), 0) << Log();
        return id;
    }
    static VZMediaItemRef Item(int id, int type) {
        VZMediaItemRef r{};
        r.itemId = static_cast<std::int16_t>(id);
        r.mediaType = static_cast<std::int16_t>(type);
        return r;
    }
    // The record types of an MMFS file's records with this id (none: empty).
    std::vector<int> Records(int appId, int recordId) {
        // The application must be open, because the path that selects its records is taken from
        // its current profile. The path and the record id are both needed: the same record id can
        // occur in several applications.
        CLDAPFilter f("MMFSRECORD");
        f.AddStringCondition("mmfsfileid", FindOpenApp(1, appId)->currentProfile.misaFilePath, kOpEqual);
        f.AddIntCondition("mmfsrecid", recordId, kOpEqual);
        CAttrList a;
        a.Add({"mmfsrectype"});
        EXPECT_GE(CLDAP::Instance()->Search(f, a, 0), 0);
        std::vector<int> types;
        // The loop ends on a failed call or on an empty entry. Only one attribute was requested,
        // so the first integer of an entry is its record type.
        for (std::optional<std::string> e; SUCCEEDED(CLDAP::Instance()->GetNext(&e)) && e;) {
            std::string_view rest = *e;
            std::int32_t t = 0;
            GetNextIntValue(rest, &t);
            types.push_back(t);
        }
        return types;
    }
    // Maps a server path to the test's store by dropping the three characters "d:/". With the path
    // "d:/mmfs/x", record 20003 is the file mmfs/x/R20003 under the store root. The application
    // must be open here too.
    fs::path StoredRecord(int appId, int recordId) {
        std::string misa = FindOpenApp(1, appId)->currentProfile.misaFilePath;  // "d:/mmfs/..."
        return fs::path(server_.StoreRoot()) / misa.substr(3) / ("R" + std::to_string(recordId));
    }
    bool TempIsEmpty() const { return fs::is_empty(temp_); }

    fs::path temp_;
    std::vector<int> opened_;
};

TEST_F(MediaTest, ItemOperationsOnRecords) {
    // The rows run in order on one application and build on each other: the renewal needs the fax
    // item added before it, and the deletions need both items. Voice item 5 is the single record 5
    // of type 14, while fax item 7 is record 10007 of type 15 and record 20007 of type 14.
    int id = NewApp("Voices");
    using V = std::vector<int>;
    // A negative operation makes no call and leaves expected unused; the row then only looks at
    // another record of the preceding step. An empty types list means that no such record may
    // exist.
    struct Step {
        const char* what;
        int operation;
        VZMediaItemRef item;
        int expected;
        int record;
        V types;
    } steps[] = {
        {"add a voice item", kItemAdd, Item(5, kMediaVoice), 0, 5, V{14}},
        {"add fax item 7: its page", kItemAdd, Item(7, kMediaFax), 0, 10007, V{15}},
        {"add fax item 7: its voice part", -1, Item(7, kMediaFax), 0, 20007, V{14}},
        {"renew the voice part of fax item 7", kItemRenewVoicePart, Item(7, kMediaFax), 0, 20007, V{14}},
        {"the page stays", -1, Item(7, kMediaFax), 0, 10007, V{15}},
        {"renew on a voice item", kItemRenewVoicePart, Item(5, kMediaVoice), kRcFailed, 5, V{14}},
        {"an operation that is neither add nor delete", 22, Item(5, kMediaVoice), kRcFailed, 5, V{14}},
        {"a media type that is neither voice nor fax", kItemAdd, Item(6, 16), kRcNoStateRow, 6, V{}},
        {"delete the voice item", kItemDelete, Item(5, kMediaVoice), 0, 5, V{}},
        {"delete fax item 7", kItemDelete, Item(7, kMediaFax), 0, 10007, V{}},
    };
    for (const auto& s : steps) {
        if (s.operation >= 0) {
            EXPECT_EQ(VZManipulateItem(1, id, s.operation, &s.item), s.expected) << s.what << Log();
        }
        EXPECT_EQ(Records(id, s.record), s.types) << s.what;
    }
    EXPECT_EQ(VZManipulateItem(1, id + 500, kItemAdd, &steps[0].item), kRcNotOpen);
}

TEST_F(MediaTest, AFaxItemIsCopiedAsItsPageAndItsVoicePart) {
    int a = NewApp("CopyFrom"), b = NewApp("CopyTo");
    VZMediaItemRef four = Item(4, kMediaFax), nine = Item(9, kMediaFax);
    ASSERT_EQ(VZManipulateItem(1, a, kItemAdd, &four), 0) << Log();
    // Source and target use different item numbers, which shows that the copies are numbered after
    // the target: 10004 and 20004 become 10009 and 20009.
    ASSERT_EQ(VZCutCopyPasteItem(0, 1, a, &four, 1, b, &nine), 0) << Log();
    EXPECT_EQ(Records(b, 10009), std::vector<int>{15});
    EXPECT_EQ(Records(b, 20009), std::vector<int>{14});
    EXPECT_EQ(Records(a, 10004), std::vector<int>{15}) << "a copy leaves the source";
    // The target has to be open, unlike the source, which the next test copies from after closing
    // it.
    EXPECT_EQ(VZCutCopyPasteItem(0, 1, a, &four, 1, b + 500, &nine), kRcNotOpen);
}

TEST_F(MediaTest, AnItemOfAClosedApplicationIsCopiedFromItsSavedVersion) {
    int a = NewApp("Closed"), b = NewApp("Open");
    VZMediaItemRef five = Item(5, kMediaVoice), six = Item(6, kMediaVoice);
    ASSERT_EQ(VZManipulateItem(1, a, kItemAdd, &five), 0) << Log();
    VZFileInfo info{};
    // The save has to come before the close: once the application is closed, the copy can find the
    // item only in the saved version.
    ASSERT_EQ(VZFileSave(1, a, 0, 11, &info), 0) << Log();
    ASSERT_EQ(VZFileClose(1, a), 0);
    ASSERT_EQ(VZCutCopyPasteItem(0, 1, a, &five, 1, b, &six), 0) << Log();
    EXPECT_EQ(Records(b, 6), std::vector<int>{14});
    EXPECT_EQ(VZCutCopyPasteItem(0, 1, a + 900, &five, 1, b, &six), kRcNotOpen) << "no saved version";
}

TEST_F(MediaTest, ImportsConvertIntoAPrivateTemporaryFileThatNeverStays) {
    int id = NewApp("Imports");
    // QUILL_SOURCE_DIR must be set, since a path cannot be built from a null pointer.
    const fs::path seeds = fs::path(std::getenv("QUILL_SOURCE_DIR")) / "tests" / "fuzz-seeds" / "quillconv_fuzzer";
    VZMediaItemRef fax3 = Item(3, kMediaFax), voice8 = Item(8, kMediaVoice);
    // Returns the first four bytes of a file. A missing file gives four zero bytes, which match no
    // expected mark, so the comparison fails instead of the helper.
    auto head = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        char magic[4] = {};
        in.read(magic, 4);
        return std::string(magic, 4);
    };
    // The converter's fuzz seeds: a selector byte, then a small PCM WAV or a one-page fax TIFF.
    auto fromSeed = [&](const char* seed, const char* name) {
        std::ifstream in(seeds / seed, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Cuts off the selector byte, leaving a plain WAV or TIFF. The unnamed stream closes at
        // the end of the statement, so the file is complete before an import reads it.
        std::ofstream(dir_ / name, std::ios::binary) << bytes.str().substr(1);
        return bytes.str().substr(1);
    };
    const std::string wav = fromSeed("wav_pcm", "hello.wav");
    fromSeed("tiff_g4", "page.tif");
    // No kItemAdd comes first, so the import itself has to create the record. For fax item 3 the
    // sound goes to record 20003, while voice item 8 below uses record 8 directly.
    ASSERT_EQ(VZImportVoiceItem(1, id, &fax3, (dir_ / "hello.wav").c_str()), 0) << Log();
    EXPECT_EQ(head(StoredRecord(id, 20003)), "QVBK") << "a fax item's voice part is record n + 20000";
    ASSERT_EQ(VZImportFaxItem(1, id, &fax3, (dir_ / "page.tif").c_str()), 0) << Log();
    EXPECT_EQ(head(StoredRecord(id, 10003)), "QFBK");
    ASSERT_EQ(VZImportVoiceItem(1, id, &voice8, (dir_ / "hello.wav").c_str()), 0) << Log();
    EXPECT_EQ(head(StoredRecord(id, 8)), "QVBK");
    EXPECT_TRUE(TempIsEmpty());

    // Files the converter refuses (a cut WAV among them) are 71; any other failure is 57.
    std::ofstream(dir_ / "text.wav") << "not a wave";
    std::ofstream(dir_ / "text.tif") << "not a tiff";
    // Leaves off the last 100 bytes, so the sound data ends early. The seed must be longer than
    // that, or the unsigned subtraction wraps and the whole file is written.
    std::ofstream(dir_ / "short.wav", std::ios::binary) << wav.substr(0, wav.size() - 100);
    struct Case {
        const char* file;
        bool isWav;
        int expected;
    } cases[] = {{"text.wav", true, 71}, {"text.tif", false, 71}, {"short.wav", true, 71}, {"missing.wav", true, 57},
                 {"missing.tif", false, 57}};
    // The two "missing" files are never written, which separates a file that cannot be read (57)
    // from one that is read and refused (71). The temporary folder is checked after each failure
    // as well.
    for (const auto& c : cases) {
        fs::path file = dir_ / c.file;
        int rc = c.isWav ? VZImportVoiceItem(1, id, &voice8, file.c_str()) : VZImportFaxItem(1, id, &fax3, file.c_str());
        EXPECT_EQ(rc, c.expected) << c.file << Log();
        EXPECT_TRUE(TempIsEmpty()) << c.file;
    }
}

// The server's key for telset passwords, as its manager reads it.
std::vector<unsigned char> ServerKey() {
    auto values = quill::testing::TestServer::Shared().Values("(objectClass=QUILLKEY)", "quillpinkey");
    std::vector<unsigned char> key;
    // Anything but exactly one value with an even number of hex digits gives an empty key, which
    // the caller's length check then reports. Two digits make one byte, so 64 digits would give 32
    // bytes.
    if (values.size() != 1 || values[0].size() % 2) return key;
    key.resize(values[0].size() / 2);
    if (!HexDecode(values[0].c_str(), key.data(), values[0].size())) key.clear();
    return key;
}

// A telset password goes out as eight bytes under the installation's key, which the server
// gives to those who administer applications only: the key holder can check a PIN against
// them, equal PINs give different bytes, and the bytes alone no longer give the PIN.
TEST_F(MediaTest, PasswordEncodingUsesTheServersKey) {
    const std::vector<unsigned char> key = ServerKey();
    ASSERT_GE(key.size(), kQuillcryptMinKeyLength);
    char a[8] = {}, b[8] = {};
    ASSERT_EQ(VZEncryptString("482913", a), 0) << Log();
    ASSERT_EQ(VZEncryptString("482913", b), 0) << Log();
    EXPECT_NE(std::memcmp(a, b, 8), 0) << "equal PINs, different bytes";
    EXPECT_EQ(quill::testing::PinFromUnkeyedDigest(reinterpret_cast<const unsigned char*>(a)), std::nullopt);
    for (const char* bytes : {a, b}) EXPECT_EQ(Quillcrypt_PwdMatches("482913", key.data(), key.size(), bytes), 1);
    EXPECT_EQ(Quillcrypt_PwdMatches("482914", key.data(), key.size(), a), 0);

    // Who is given the key decides who may encode one.
    struct Case {
        const char* who;
        quill::testing::TestUser user;
        int result;
    } cases[] = {
        {"administrator", server_.Admin(), 0},
        {"special administrator",
         quill::testing::TestServer::Shared().AddUser("3701", "Special-pass-3701", false, "2",
                                                      "objectClass: TQMSPECIALUSER\nspecialuserid: 3701\ntqmappid: 32\n"),
         0},
        {"ordinary user", server_.AddUser("3702", "Plain-pass-3702", false), kRcEncodingFailed},
    };
    // Logs the user in and starts the shared directory client again with that context, so the
    // calls that follow run with this user's rights.
    auto resume = [&](const quill::testing::TestUser& user) {
        std::u16string context = quill::com::Widen(server_.Login(user)), mailbox = quill::com::Widen(user.mailbox),
                       location = quill::com::Widen(user.location);
        return CLDAP::Instance()->Init(context.c_str(), nullptr, mailbox.c_str(), location.c_str(), nullptr, nullptr);
    };
    for (const auto& c : cases) {
        ASSERT_GE(resume(c.user), 0) << c.who << Log();
        // The known pattern shows whether a refused call wrote to the buffer. In the comparison
        // below, "\10" is octal for 8, the last byte.
        char out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_EQ(VZEncryptString("2468", out), c.result) << c.who << Log();
        if (c.result != 0) EXPECT_EQ(std::memcmp(out, "\1\2\3\4\5\6\7\10", 8), 0) << c.who << ": untouched";
        else EXPECT_EQ(Quillcrypt_PwdMatches("2468", key.data(), key.size(), out), 1) << c.who;
    }
    EXPECT_NE(Log().find("the server gave no key for telset passwords"), std::string::npos);
    // The loop ends as the ordinary user, so the administrator's session is put back before
    // TearDown.
    EXPECT_GE(resume(server_.Admin()), 0);
}

}  // namespace
