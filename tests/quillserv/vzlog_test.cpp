// The library log: first line, level filtering, flush interval, literal entries, cut entries.
#include "vzlog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <temp_folder.h>

using namespace quillserv;
namespace fs = std::filesystem;

namespace {

// The registry gives no program folder here, so the log lands in the current folder: each test
// runs in a folder of its own. A test with a registry value is in the other quillserv tests.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string pattern = quill::testing::MakeTempFolder("qslog");
        ASSERT_FALSE(pattern.empty());
        dir_ = pattern;
        old_ = fs::current_path();
        fs::current_path(dir_);
        // A registry without the product's key: the log goes to the current folder.
        std::ofstream(dir_ / "registry.conf") << "# empty\n";
        setenv("QUILL_CONFIG", (dir_ / "registry.conf").c_str(), 1);
    }
    void TearDown() override {
        LogClose();
        unsetenv("QUILL_CONFIG");
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    std::string OnDisk() const {
        std::ifstream in(dir_ / "QuillmakerLog.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_, old_;
};

}  // namespace

TEST_F(LogTest, LevelZeroCreatesNoFile) {
    LogOpen(0, 0);
    LogMessage(kLogError, "nothing\n");
    EXPECT_FALSE(LogIsOpen());
    EXPECT_FALSE(fs::exists(dir_ / "QuillmakerLog.txt"));
}

TEST_F(LogTest, FirstLineLevelFilterAndFlushInterval) {
    {
        std::ofstream old(dir_ / "QuillmakerLog.txt");
        old << "an older log\n";
    }
    LogOpen(2, 4);  // the first line is call 1
    EXPECT_EQ(OnDisk(), "") << "the older log is truncated, and nothing is flushed yet";
    LogMessage(kLogTrace, "trace %d\n", 2);
    LogMessage(kLogDetail, "detail %d\n", 3);  // dropped by the level, still counted
    LogMessage(kLogError, "error %s\n", "four");
    EXPECT_EQ(OnDisk(), "") << "four calls, interval 4: no flush yet";
    LogMessage(kLogDetail, "detail 5\n");
    EXPECT_EQ(OnDisk(), "Start Logging -> Log Level:2 LogInterval:4\ntrace 2\nerror four\n");
    LogClose();
    EXPECT_EQ(OnDisk(), "Start Logging -> Log Level:2 LogInterval:4\ntrace 2\nerror four\n");
}

TEST_F(LogTest, IntervalZeroFlushesEveryEntry) {
    LogOpen(3, 0);
    EXPECT_EQ(OnDisk(), "Start Logging -> Log Level:3 LogInterval:0\n");
    LogMessage(kLogDetail, "x\n");
    EXPECT_EQ(OnDisk(), "Start Logging -> Log Level:3 LogInterval:0\nx\n");
}

TEST_F(LogTest, EntriesAreTextNeverFormatsAndAreCut) {
    LogOpen(1, 0);
    LogMessage(kLogError, "Module: %s\n", "%s%n%d %x");
    LogText(kLogError, "100%s %n\n");
    std::string longText(600, 'y');
    LogMessage(kLogError, "%s", longText.c_str());
    LogText(kLogError, "\nend\n");
    std::string expected =
        "Start Logging -> Log Level:1 LogInterval:0\nModule: %s%n%d %x\n100%s %n\n" + std::string(511, 'y') + "\nend\n";
    EXPECT_EQ(OnDisk(), expected);
}

namespace {

// The log names users, servers and applications: only its owner may read it, whatever the
// umask, and an old log made readable by others is narrowed.
TEST_F(LogTest, OnlyTheOwnerMayReadTheLog) {
    const mode_t old = umask(0);
    std::ofstream(dir_ / "QuillmakerLog.txt") << "older run\n";
    fs::permissions(dir_ / "QuillmakerLog.txt", fs::perms(0666));
    LogOpen(3, 0);
    LogMessage(1, "entry\n");
    umask(old);
    EXPECT_TRUE(LogIsOpen());
    EXPECT_EQ(fs::status(dir_ / "QuillmakerLog.txt").permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(OnDisk().find("older run"), std::string::npos);
    LogClose();
    fs::remove(dir_ / "QuillmakerLog.txt");
    LogOpen(3, 0);
    EXPECT_EQ(fs::status(dir_ / "QuillmakerLog.txt").permissions() & fs::perms::all, fs::perms(0600));
}

}  // namespace
