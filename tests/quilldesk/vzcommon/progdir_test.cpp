/*
 * Tests the program folder helpers against a throwaway directory tree: reading the configured
 * folder, listing program files, deleting the files of one program and writing its description.
 * SetUp builds a fresh root with a progs folder and a registry.conf, and the environment variables
 * lead both the configuration and the default folder into that root. Configure replaces the whole
 * configuration, so a test can change it midway and the next call has to see the new values.
 */
#include "vzcommon/vznfc.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// A private folder with a registry configuration of its own.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vzprogdir-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so pattern is usable as a path only
        // after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        progs = root / "progs";
        fs::create_directories(progs);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        Configure("ProgDir=" + progs.string());
    }
    void TearDown() override
    {
        ::chdir("/");
        // The current folder was moved to "/" first, so the process does not stay inside a folder
        // that is being removed.
        fs::remove_all(root);
    }
    void Configure(const std::string& values)
    {
        // Opening the file drops the earlier values, and the temporary stream closes at the end of
        // the statement, so the text is on disk before the code under test reads it.
        std::ofstream(root / "registry.conf") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n"
                                              << values << "\n";
        ::setenv("QUILL_CONFIG", (root / "registry.conf").c_str(), 1);
    }
    void Touch(const std::string& name, const std::string& text = "x") { std::ofstream(progs / name) << text; }
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(progs))
            names.insert(e.path().filename().string());
        return names;
    }
    std::set<std::string> Enumerate()
    {
        std::set<std::string> paths;
        char path[VZ_MAX_PATH];
        // Each successful call leaves a full path in the buffer, and the call that finds no more
        // has to empty it. Collecting into a set keeps the tests independent of the order in which
        // the folder lists its files.
        for (int ok = FindFirstProgramFile(path); ok; ok = FindNextProgramFile(path))
            paths.insert(path);
        EXPECT_STREQ(path, "");
        return paths;
    }
    fs::path root, progs;
};

TEST_F(ProgramFolder, ConfiguredFoldersGetExactlyOneTrailingSeparator)
{
    const std::string dir = progs.string();
    // A backslash counts as a separator too, so it has to be replaced by the single slash and not
    // followed by one.
    for (const std::string& value : {dir, dir + "/", dir + "///", dir + "\\"}) {
        Configure("ProgDir=" + value + "\nHelpDir=" + value);
        char buffer[VZ_MAX_PATH] = "unchanged";
        EXPECT_EQ(GetProgDir(buffer), 1) << value;
        EXPECT_EQ(std::string(buffer), dir + "/") << value;
        char help[VZ_MAX_PATH] = "unchanged";
        GetHelpDir(help);
        EXPECT_EQ(std::string(help), dir + "/") << value;
    }
}

TEST_F(ProgramFolder, AMissingOrEmptyValueEmptiesTheBufferAndAMissingKeyLeavesIt)
{
    for (const char* values : {"Other=1", "ProgDir=\nHelpDir="}) {
        Configure(values);
        // The starting text tells a buffer that was emptied from one that was never written.
        char buffer[VZ_MAX_PATH] = "unchanged";
        EXPECT_EQ(GetProgDir(buffer), 0) << values;
        EXPECT_STREQ(buffer, "") << values;
        char help[VZ_MAX_PATH] = "unchanged";
        GetHelpDir(help);
        EXPECT_STREQ(help, "") << values;
    }
    // Here the key itself is absent, not just the value. The ProgDir under another key must not be
    // picked up, and the buffer keeps its text.
    std::ofstream(root / "registry.conf") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Elsewhere]\nProgDir=/x\n";
    char buffer[VZ_MAX_PATH] = "unchanged";
    EXPECT_EQ(GetProgDir(buffer), 0);
    EXPECT_STREQ(buffer, "unchanged");
}

TEST_F(ProgramFolder, FindsProgramFilesInAnyLetterCase)
{
    Touch("A.ed");
    Touch("B.ED");
    Touch("c.Ed");
    Touch("A.dsc");
    Touch("notes.txt");
    // A file named just "ed" has no extension, and D.ed below is a folder; neither counts as a
    // program file.
    Touch("ed");
    fs::create_directory(progs / "D.ed");
    const std::string dir = progs.string() + "/";
    EXPECT_EQ(Enumerate(), (std::set<std::string>{dir + "A.ed", dir + "B.ED", dir + "c.Ed"}));
}

// Files named relative to the current folder (the load and save log) must not move with
// the program folder.
TEST_F(ProgramFolder, NoCallChangesTheCurrentFolder)
{
    Touch("A.ed");
    const fs::path before = fs::current_path();
    // If both were the same folder, a change into progs would go unnoticed.
    ASSERT_NE(before, progs);
    char path[VZ_MAX_PATH];
    FindFirstProgramFile(path);
    EXPECT_EQ(fs::current_path(), before);
    FindNextProgramFile(path);
    EXPECT_EQ(WriteProgramDescription("A", "menu"), 1);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(ProgramDescriptionExists("A"), 1);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(DeleteProgramFiles("A"), 1);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(Files().empty());
}

TEST_F(ProgramFolder, AnEmptyFolderGivesNothing)
{
    char path[VZ_MAX_PATH] = "stale";
    EXPECT_EQ(FindFirstProgramFile(path), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(FindNextProgramFile(path), 0);
}

TEST_F(ProgramFolder, WithoutProgDirTheDefaultFolderIsSearched)
{
    // HelpDir keeps the key present, so only the ProgDir value is missing.
    Configure("HelpDir=/help/");
    fs::path fallback = root / "data" / "quillmaker" / "programs";
    fs::create_directories(fallback);
    std::ofstream(fallback / "Menu.ed") << "x";
    char dir[VZ_MAX_PATH];
    GetDefaultProgDir(dir);
    EXPECT_EQ(std::string(dir), fallback.string() + "/");
    EXPECT_EQ(Enumerate(), (std::set<std::string>{fallback.string() + "/Menu.ed"}));
}

TEST_F(ProgramFolder, DeleteTakesOnlyTheNamedProgramsFiles)
{
    for (const char* name : {"A.ed", "A.dsc", "A.RUN", "A.BAK", "B.ed", "B.dsc", "A.x.ed", "AB.ed", "a.ed", "A_.ed"})
        Touch(name);
    // The extension matches in any letter case, but the program name has to match whole and in its
    // own case, so a.ed, AB.ed and A_.ed stay. A.x.ed belongs to a program named A.x.
    EXPECT_EQ(DeleteProgramFiles("A"), 1);
    EXPECT_EQ(Files(), (std::set<std::string>{"B.ed", "B.dsc", "A.x.ed", "AB.ed", "a.ed", "A_.ed"}));

    // A program path names the same program wherever it points.
    Touch("B.run");
    EXPECT_EQ(DeleteProgramFiles("/elsewhere/B.ED"), 1);
    EXPECT_EQ(Files(), (std::set<std::string>{"A.x.ed", "AB.ed", "a.ed", "A_.ed"}));
    // The ".x" is no program extension and stays part of the name; taking it off would look for A
    // and leave A.x.ed behind.
    EXPECT_EQ(DeleteProgramFiles("A.x"), 1);
    EXPECT_EQ(Files(), (std::set<std::string>{"AB.ed", "a.ed", "A_.ed"}));
}

TEST_F(ProgramFolder, DeleteRefusesNamesThatAreNotOneProgram)
{
    fs::create_directories(root / "other");
    std::ofstream(root / "other" / "C.ed") << "x";
    Touch("A.ed");
    Touch("A_.ed");
    // Patterns, dot names, empty base names and backslash paths all have to be refused. A_.ed is
    // there because "A?" would match it if it were used as a pattern.
    for (const char* name : {"", "*", "A*", "A?", "?", "..\\other\\C", ".", "..", "/x/", ".ed"})
        EXPECT_EQ(DeleteProgramFiles(name), 0) << name;
    EXPECT_EQ(DeleteProgramFiles(nullptr), 0);
    // The folder holds no C files, so the 1 means that the name was accepted, not that something
    // was deleted.
    EXPECT_EQ(DeleteProgramFiles("../other/C"), 1);  // only the base name counts, in the program folder
    EXPECT_EQ(Files(), (std::set<std::string>{"A.ed", "A_.ed"}));
    EXPECT_TRUE(fs::exists(root / "other" / "C.ed"));
}

TEST_F(ProgramFolder, ADescriptionIsWrittenOnceWithItsNul)
{
    EXPECT_EQ(ProgramDescriptionExists("Menu"), 0);
    EXPECT_EQ(WriteProgramDescription("Menu", "Main menu"), 1);
    EXPECT_EQ(ProgramDescriptionExists("Menu"), 1);
    // An existing description is refused, not overwritten; the content read below is still the
    // first text.
    EXPECT_EQ(WriteProgramDescription("Menu", "Other"), 0);
    std::ifstream in(progs / "Menu.dsc", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "Main menu" has nine characters, so a count of 10 takes in the closing nul as well.
    EXPECT_EQ(content, std::string("Main menu", 10));
    EXPECT_EQ(WriteProgramDescription("../Menu", "escape"), 0);
    EXPECT_FALSE(fs::exists(root / "Menu.dsc"));
}

// A write that fails half-way (here: the file-size limit) is reported and leaves no
// description behind to block the next attempt.
TEST_F(ProgramFolder, AFailedDescriptionWriteIsReportedAndRemoved)
{
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Eight bytes let the write start but not finish. SIGXFSZ is ignored above because by default
    // it would end the process instead of letting the write fail. Only the soft limit is lowered,
    // so it can be raised again afterwards.
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is checked only after the old limit is back, because a failure message written to
    // a file would run into the same limit.
    int result = WriteProgramDescription("Menu", "a description longer than eight bytes");
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ProgramDescriptionExists("Menu"), 0);
    // This succeeds only if the partial file is gone, since an existing description blocks a new
    // one.
    EXPECT_EQ(WriteProgramDescription("Menu", "short"), 1);
}

} // namespace
