// The stored list of known systems: round trip, private and atomic writes, a damaged file, the
// accept checks and which names may name a system.
#include <quillinfo/systems_repository.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class Repository : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qinfoXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static CSystemInfo Full(const std::string& name) {
        CSystemInfo s;
        s.name = name;
        s.serverAddress = "10.0.0.7";
        s.hostName = "alpha.example";
        s.reserved = "r";
        s.connectionType = CSystemInfo::kDialUp;
        s.contact = "Ann = B\\C";
        s.location = "North";
        s.comments = "line one\nline two\r\n[system]\nname=forged";
        s.dialUpEntry = "Modem";
        s.dialUpPassword = "dial-secret";
        s.dialUpUserName = "dialer";
        s.sslLevel = 2;
        s.sslPort = 1636;
        return s;
    }

    std::filesystem::path dir_;
};

TEST_F(Repository, EveryFieldSurvivesAWriteAndARead)
{
    CSystemsRepository written(1);
    EXPECT_EQ(written.Path(), (dir_ / "quillmaker" / "systems-1.conf").string());
    ASSERT_TRUE(written.Set(Full("Alpha")));
    ASSERT_TRUE(written.Set(Full("Beta")));
    CSystemInfo changed = Full("Alpha");
    changed.sslLevel = 0;
    ASSERT_TRUE(written.Set(changed));  // replaces the system of that name
    ASSERT_TRUE(written.Write()) << written.GetLastErrorText();

    CSystemsRepository read(1);
    CSystemInfo a, b, forged;
    ASSERT_TRUE(read.GetByName("Alpha", a));
    ASSERT_TRUE(read.GetByName("Beta", b));
    EXPECT_TRUE(a == changed);
    EXPECT_TRUE(b == Full("Beta"));
    EXPECT_FALSE(read.GetByName("forged", forged));  // a comment cannot make a system
    std::vector<std::string> order;
    read.ForEach(&order, [](void* user, const CSystemInfo& s, void*) {
        static_cast<std::vector<std::string>*>(user)->push_back(s.name);
        return 1;
    }, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(Repository, TheFileIsPrivateAndReplacedWhole)
{
    CSystemsRepository repository(1);
    ASSERT_TRUE(repository.Set(Full("Alpha")));
    ASSERT_TRUE(repository.Write());
    struct stat st{};
    ASSERT_EQ(stat(repository.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ino_t before = st.st_ino;
    ASSERT_TRUE(repository.DeleteByName("Alpha"));
    EXPECT_FALSE(repository.DeleteByName("Alpha"));
    ASSERT_TRUE(repository.Write());
    ASSERT_EQ(stat(repository.Path().c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before);  // a new file renamed over the old one
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "quillmaker"))
        EXPECT_EQ(e.path().filename(), "systems-1.conf");  // no temporary file left
}

TEST_F(Repository, AFailedWriteKeepsTheLastGoodFile)
{
    CSystemsRepository repository(1);
    ASSERT_TRUE(repository.Set(Full("Alpha")));
    ASSERT_TRUE(repository.Write());
    std::filesystem::permissions(dir_ / "quillmaker", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ASSERT_TRUE(repository.Set(Full("Beta")));
    if (geteuid() != 0) {
        EXPECT_FALSE(repository.Write());
        EXPECT_FALSE(repository.GetLastErrorText().empty());
    }
    std::filesystem::permissions(dir_ / "quillmaker", std::filesystem::perms::owner_all);
    CSystemsRepository read(1);
    CSystemInfo found;
    EXPECT_TRUE(read.GetByName("Alpha", found));
}

TEST_F(Repository, ADamagedFileReadsAsFarAsItIsSound)
{
    std::filesystem::create_directories(dir_ / "quillmaker");
    std::ofstream(dir_ / "quillmaker" / "systems-1.conf") << "garbage\nname=orphan\n[system]\nname=Good\nssl_level=x\n"
                                                          << "ssl_port=99\n[system]\naddress=no name\n";
    CSystemsRepository read(1);
    CSystemInfo good, orphan;
    ASSERT_TRUE(read.GetByName("Good", good));
    EXPECT_EQ(good.sslLevel, 0);
    EXPECT_EQ(good.sslPort, 99);
    EXPECT_FALSE(read.GetByName("orphan", orphan));
    int count = 0;
    read.ForEach(&count, [](void* user, const CSystemInfo&, void*) { return ++*static_cast<int*>(user), 1; }, nullptr);
    EXPECT_EQ(count, 1);
}

TEST_F(Repository, AcceptChecksForAddingAndEditing)
{
    CSystemsRepository repository(1);
    ASSERT_TRUE(repository.Set(Full("Alpha")));
    ASSERT_TRUE(repository.Set(Full("Beta")));
    EXPECT_EQ(CSystemsRepository::IsNotExist(&repository, Full("Alpha")), 0);
    EXPECT_NE(CSystemsRepository::IsNotExist(&repository, Full("Gamma")), 0);
    CSystemsRepository::EditCheck editingAlpha{&repository, "Alpha"};
    EXPECT_NE(CSystemsRepository::IsNotHeldByOther(&editingAlpha, Full("Alpha")), 0);  // keeps its name
    EXPECT_EQ(CSystemsRepository::IsNotHeldByOther(&editingAlpha, Full("Beta")), 0);   // another's name
    EXPECT_NE(CSystemsRepository::IsNotHeldByOther(&editingAlpha, Full("Gamma")), 0);
}

TEST(SystemName, OnlyNamesThatStayInTheirFolder)
{
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"Alpha", true},     {"Main office 2", true}, {"10.0.0.7", true}, {"", false},     {".", false},
        {"..", false},       {"a/b", false},          {"a\\b", false},   {"a:b", false},  {"\"q\"", false},
        {"it's", false},     {" lead", false},        {"trail ", false}, {"tab\tin", false}, {"x|y", false},
        {"a*b", false},      {"new\nline", false},    {"...", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidSystemName(c.name), c.valid) << c.name;
}

}  // namespace
