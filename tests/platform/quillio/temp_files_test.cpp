// Temporaries that tell whether their writer lives: a clean-up removes those whose writer is
// gone and nothing else.
#include "lock_held_elsewhere.h"

#include <quillio/temp_files.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class TempFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillio-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name) const { std::ofstream(dir_ / name) << name; }

    fs::path dir_;
};

TEST_F(TempFiles, TempNamesAreTheStemAndSixLettersOrDigits) {
    EXPECT_TRUE(quillio::IsTempName("app.ed.tmp-Ab12Cd", "app.ed.tmp-"));
    for (const char* other : {"app.ed.tmp-Ab12C", "app.ed.tmp-Ab12Cd7", "app.ed.tmp-Ab-2Cd", "xapp.ed.tmp-Ab12Cd",
                              "app.ed.tmp-"})
        EXPECT_FALSE(quillio::IsTempName(other, "app.ed.tmp-")) << other;
}

// Free temporaries go; one whose writer is at work, entries of another kind, and what a
// symbolic link points to stay.
TEST_F(TempFiles, OnlyTemporariesWhoseWriterIsGoneAreRemoved) {
    for (const char* name : {"t-free", "t-held", "keep.txt"}) Write(name);
    fs::create_directory(dir_ / "t-folder");
    fs::create_directory_symlink(dir_ / "t-folder", dir_ / "t-dirlink");
    fs::create_symlink(dir_ / "keep.txt", dir_ / "t-link");
    ASSERT_EQ(::mkfifo(Path("t-pipe").c_str(), 0600), 0);
    LockHeldElsewhere writer(Path("t-held"));
    ASSERT_TRUE(writer.held());

    quillio::RemoveStaleTemporaries(dir_.string(), [](const std::string& n) { return n.rfind("t-", 0) == 0; });
    EXPECT_FALSE(fs::exists(dir_ / "t-free"));
    for (const char* name : {"t-held", "t-folder", "t-dirlink", "t-link", "t-pipe", "keep.txt"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir_ / name))) << name;

    writer.Release();
    EXPECT_TRUE(quillio::RemoveIfWriterGone(Path("t-held")));
    EXPECT_FALSE(fs::exists(dir_ / "t-held"));
    EXPECT_TRUE(quillio::RemoveIfWriterGone(Path("t-folder"), quillio::TempKind::Folder));
    EXPECT_FALSE(fs::exists(dir_ / "t-folder"));
}

// A private folder is its owner's alone, locked while it lives and gone with it; making one
// removes the folders of its prefix whose writers are gone.
TEST_F(TempFiles, APrivateFolderIsLockedWhileItLivesAndTakesStaleOnesAway) {
    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved ? saved : "";
    setenv("TMPDIR", dir_.c_str(), 1);
    fs::create_directory(dir_ / "JobKilled");
    Write("JobKilled/half");
    fs::create_directory(dir_ / "JobLiving");
    LockHeldElsewhere living(Path("JobLiving"));
    ASSERT_TRUE(living.held());
    std::string made;
    {
        quillio::PrivateTempFolder folder("Job");
        ASSERT_TRUE(folder.ok());
        made = folder.path();
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
        EXPECT_EQ(folder.File("block"), made + "/block");
        EXPECT_FALSE(fs::exists(dir_ / "JobKilled"));
        EXPECT_TRUE(fs::exists(dir_ / "JobLiving"));
        std::ofstream(folder.File("block")) << "data";
        EXPECT_FALSE(quillio::RemoveIfWriterGone(made, quillio::TempKind::Folder));  // its writer lives
    }
    EXPECT_FALSE(fs::exists(made));
    if (saved) setenv("TMPDIR", before.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
