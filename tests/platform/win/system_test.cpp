// Profile files, the registry, named events, files, processes and the shell.
#include <windows.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the Windows system calls against real files, processes and environment variables, and
// checks both what they return and what they leave on disk. The fixture gives each test a fresh
// temporary folder and points XDG_CONFIG_HOME into it, which must happen before a profile is named
// without a path. Tests write an input file with WriteAll, call the API, then read the file back
// with ReadAll, so text the call should have left alone is checked too. Registry tests choose
// their file through QUILL_CONFIG, which TearDown clears before it removes the folder.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates the parent folders first, so a test can name a nested path directly. The unnamed stream
// closes at the end of its statement, so the text is on disk before the next call reads it.
void WriteAll(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string that outlives the call.
        std::string tmpl = (fs::path(::testing::TempDir()) / "quill-win-XXXXXX").string();
        dir = fs::path(mkdtemp(tmpl.data()));
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QUILL_CONFIG");
        // With an error code, remove_all reports a failure there and does not throw out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Returns the text up to the first null, so it suits single values only. Name lists contain
    // nulls and are read by calling the API directly.
    std::string Profile(const char* section, const char* key, const char* def, const char* file) {
        char buf[256];
        GetPrivateProfileString(section, key, def, buf, sizeof buf, file);
        return buf;
    }
    fs::path dir;
};

TEST_F(SystemTest, ProfileRoundTripKeepsEverythingElse) {
    fs::path ini = dir / "config" / "quillmaker" / "QUILPREF.INI";
    WriteAll(ini, "; settings\n[Edit]\nFont Size = 12\nFont Typeface=\"arial\"\n\n[Unknown]\nkept=yes\n# note\n");
    // A bare name lives in the configuration folder, found without regard to case.
    EXPECT_EQ(win::ProfilePath("quilpref.ini"), ini.string());
    // Section and key are matched without regard to case, and the quotes round the value are
    // dropped from the answer although they stay in the file.
    EXPECT_EQ(Profile("edit", "font typeface", "", "quilpref.ini"), "arial");
    EXPECT_EQ(GetPrivateProfileInt("Edit", "Font Size", 9, "QUILPREF.INI"), 12u);
    // The result is unsigned, so a default of -3 comes back as 4294967293 and the expected value
    // needs the same cast.
    EXPECT_EQ(GetPrivateProfileInt("Edit", "Missing", -3, "QUILPREF.INI"), static_cast<UINT>(-3));
    // Trailing blanks of the default are cut off before it is returned.
    EXPECT_EQ(Profile("Edit", "Missing", "dflt  ", "QUILPREF.INI"), "dflt");

    // The first write replaces a line that exists; the second has to add a whole section.
    ASSERT_TRUE(WritePrivateProfileString("Edit", "Font Size", "14", "QUILPREF.INI"));
    ASSERT_TRUE(WritePrivateProfileString("Palette", "Font Weight", "700", "QUILPREF.INI"));
    EXPECT_EQ(GetPrivateProfileInt("Edit", "Font Size", 0, "QUILPREF.INI"), 14u);
    EXPECT_EQ(GetPrivateProfileInt("Palette", "Font Weight", 0, "QUILPREF.INI"), 700u);
    std::string text = ReadAll(ini);
    EXPECT_NE(text.find("; settings"), std::string::npos);
    // Searching for three lines in a row also shows that nothing was put between them and that the
    // comment was not moved.
    EXPECT_NE(text.find("[Unknown]\nkept=yes\n# note"), std::string::npos);
    EXPECT_NE(text.find("Font Typeface=\"arial\""), std::string::npos);

    // Section and key lists; removing a key and a section.
    char list[256];
    // A null section asks for the section names, each followed by a null. The count leaves out the
    // extra null that closes the list: Edit 5, Unknown 8 and Palette 8 bytes with their nulls make
    // 21. The expected string needs that explicit length, or it would stop after Edit.
    DWORD n = GetPrivateProfileString(nullptr, nullptr, nullptr, list, sizeof list, "QUILPREF.INI");
    EXPECT_EQ(std::string(list, n), std::string("Edit\0Unknown\0Palette\0", 21));
    // A null value removes the key; on the next line a null key removes the whole section with
    // everything in it.
    WritePrivateProfileString("Edit", "Font Size", nullptr, "QUILPREF.INI");
    WritePrivateProfileString("Unknown", nullptr, nullptr, "QUILPREF.INI");
    EXPECT_EQ(Profile("Edit", "Font Size", "gone", "QUILPREF.INI"), "gone");
    EXPECT_EQ(ReadAll(ini).find("kept"), std::string::npos);
}

TEST_F(SystemTest, DamagedOrMissingProfileGivesDefaults) {
    fs::path ini = dir / "bad.ini";
    WriteAll(ini, std::string("[Edit\nno equals here\n=novalue\n\x01\x02\xff garbage\n[Edit]\nZoom=abc\n", 56));
    // A line without an equals sign is no key, so asking for its text as a key gives the default.
    EXPECT_EQ(Profile("Edit", "no equals here", "d", ini.c_str()), "d");
    EXPECT_EQ(GetPrivateProfileInt("Edit", "Zoom", 5, ini.c_str()), 0u); // present but not a number
    EXPECT_EQ(GetPrivateProfileInt("Edit", "Other", 5, ini.c_str()), 5u);
    // Reading where even the folder is missing gives the default too.
    EXPECT_EQ(Profile("S", "K", "d", (dir / "missing" / "x.ini").c_str()), "d");
    // The first write creates a missing file.
    fs::path fresh = dir / "fresh.ini";
    ASSERT_TRUE(WritePrivateProfileString("Main", "Tool Bar", "TRUE", fresh.c_str()));
    // The new file holds exactly the header and the key as spelled by the caller, with no blanks
    // round the equals sign.
    EXPECT_EQ(ReadAll(fresh), "[Main]\nTool Bar=TRUE\n");
    // Writing into the damaged file keeps its odd lines.
    ASSERT_TRUE(WritePrivateProfileString("Edit", "Zoom", "150", ini.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Edit", "Zoom", 5, ini.c_str()), 150u);
    EXPECT_NE(ReadAll(ini).find("no equals here"), std::string::npos);
    // A small buffer gets what fits, null-ended.
    char small[4];
    // The three digits and the null fill the four bytes exactly, and the returned length does not
    // count the null.
    EXPECT_EQ(GetPrivateProfileString("Edit", "Zoom", "", small, sizeof small, ini.c_str()), 3u);
    EXPECT_STREQ(small, "150");
}

TEST_F(SystemTest, ProfileListsStayInsideTheBufferAndLineBreaksAreRefused) {
    fs::path ini = dir / "lists.ini";
    WriteAll(ini, "[abcdefgh]\nk=v\n[x]\n[y]\n");
    // The first name leaves one byte of a ten-byte buffer: nothing may be written past it.
    struct Case {
        // The size passed to the call; buf itself is larger, so the bytes behind this size can be
        // inspected.
        DWORD size;
        DWORD returned;
        // Holds the nulls inside and after the names, hence the explicit lengths in the table.
        std::string expected;
    };
    // A cut list ends in two nulls and returns the size less two. With 10 bytes, the 8 letters and
    // two nulls leave no room for x. With 6, the name itself is cut to 4 letters. With 13,
    // abcdefgh and x with their nulls take 11, and the 2 bytes left are not enough for y, its null
    // and the closing null.
    for (const Case& c : {Case{10, 8, std::string("abcdefgh\0\0", 10)}, Case{6, 4, std::string("abcd\0\0", 6)},
                          Case{13, 11, std::string("abcdefgh\0x\0\0", 12)}}) {
        char buf[32];
        // The filler makes a stray write visible: each byte from c.size onwards must still be a #
        // after the call.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, nullptr, buf, c.size, ini.c_str()), c.returned) << c.size;
        EXPECT_EQ(std::string(buf, c.expected.size()), c.expected) << c.size;
        EXPECT_EQ(std::string(buf + c.size, sizeof buf - c.size), std::string(sizeof buf - c.size, '#')) << c.size;
    }

    // A value, key or section with a line break would forge lines of its own: refused, file unchanged.
    const std::string before = ReadAll(ini);
    EXPECT_FALSE(WritePrivateProfileString("abcdefgh", "k", "v\n[Evil]\nowned=1", ini.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("abcdefgh", "k\r\nowned", "1", ini.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("a]\n[b", "k", "1", ini.c_str()));
    // This is the error of the third refusal only, as each call may set its own.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadAll(ini), before);
}

TEST_F(SystemTest, ProfileWriteKeepsPermissionsAndLinks) {
    // A private file stays private, and a linked one is written where the link points.
    fs::path real = dir / "shared" / "prefs.ini";
    WriteAll(real, "[Edit]\nZoom=100\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    // The link lies outside the shared folder, so that folder holds just the one file when its
    // entries are counted below.
    fs::path link = dir / "link.ini";
    fs::create_symlink(real, link);

    ASSERT_TRUE(WritePrivateProfileString("Edit", "Zoom", "150", link.c_str()));
    // Replacing the file under the link's own name would have turned the link into a plain file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real), "[Edit]\nZoom=150\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // One entry means the write left no temporary or backup file beside the real one.
    EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SystemTest, RegistryReadsTheConfigurationFile) {
    fs::path conf = dir / "registry.conf";
    // Covers three ways to write a value: a plain one with an environment variable to expand, one
    // with quoted name and text, and a hexadecimal dword. The key is spelled SOFTWARE here and
    // opened as Software, so case must not matter.
    WriteAll(conf, "# test\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n"
                   "ProgDir=${XDG_CONFIG_HOME}/progs/\n\"HelpDir\"=\"/help/\"\nBuild=dword:0000010a\n");
    setenv("QUILL_CONFIG", conf.c_str(), 1);
    HKEY key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Corvan\\Tessavone\\Quillmaker", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_SUCCESS));
    char buf[MAX_PATH];
    // The size goes in as the room in the buffer and comes out as the bytes used, including the
    // closing null for text.
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "progdir", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::string(buf), (dir / "config").string() + "/progs/");
    EXPECT_EQ(size, std::string(buf).size() + 1);
    // The previous query overwrote the size with the length of its own value, so it must be set
    // again before each read.
    size = sizeof buf;
    RegQueryValueEx(key, "HelpDir", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    EXPECT_STREQ(buf, "/help/");
    DWORD build = 0;
    size = sizeof build;
    ASSERT_EQ(RegQueryValueEx(key, "Build", nullptr, &type, reinterpret_cast<BYTE*>(&build), &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(build, 0x10au);
    // Too small a buffer says how much is needed; a missing value is not found.
    char tiny[2];
    size = sizeof tiny;
    EXPECT_EQ(RegQueryValueEx(key, "HelpDir", nullptr, nullptr, reinterpret_cast<BYTE*>(tiny), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    // The text /help/ has 6 characters, and its null makes 7.
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(RegQueryValueEx(key, "datadir", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // A text with a line break would forge lines of the file: refused, the file unchanged.
    const std::string before = ReadAll(conf);
    const char forged[] = "x\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\nk=v";
    EXPECT_EQ(RegSetValueEx(key, "HelpDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(forged), sizeof forged),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(ReadAll(conf), before);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // A damaged or missing file reads as no keys at all.
    WriteAll(conf, "\xff\xfe garbage [[[ \n===\n");
    // The same key opened before the file was rewritten, so the call must go by the present
    // contents and not by what it read earlier.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvan\\Tessavone\\Quillmaker", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    setenv("QUILL_CONFIG", (dir / "none.conf").c_str(), 1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SystemTest, SecondProcessSeesTheNamedEvent) {
    // The folder name from mkdtemp is unique, which keeps test runs at the same time from meeting
    // in one event name.
    std::string name = "QuillWinTestEvent-" + dir.filename().string();
    std::string line = std::string("\"") + WIN_EVENT_PROBE + "\" " + name;
    // Runs the probe program to its end and returns its exit code: 0 when the name was free, 1
    // when the event existed. The wait must come before the exit code is read, and 99 stands for
    // neither answer.
    auto probe = [&] {
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        return code;
    };
    EXPECT_EQ(probe(), 0u); // nobody holds it yet
    HANDLE e = CreateEvent(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(e, nullptr);
    // CreateEvent returns a handle whether it made the event or opened an existing one; only the
    // last error tells which, so it is read before other calls can change it.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(probe(), 1u);
    // In this process too, and the same event: its state is shared.
    HANDLE again = CreateEvent(nullptr, TRUE, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Set through one handle and waited for through the other. The zero timeout only polls, so
    // separate events would fail here at once.
    SetEvent(e);
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
    CloseHandle(again);
    CloseHandle(e);
    EXPECT_EQ(probe(), 0u); // closed: the name is free again
}

TEST_F(SystemTest, FileSearchCopyMoveDelete) {
    WriteAll(dir / "a.ED", "one");
    WriteAll(dir / "b.ed", "two");
    WriteAll(dir / "c.txt", "three");
    WIN32_FIND_DATA fd;
    std::string pattern = dir.string() + "\\*.ed"; // either separator, any case
    HANDLE h = FindFirstFile(pattern.c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FindFirstFile already delivers the first match, so the list starts with it and the loop adds
    // the rest.
    std::vector<std::string> names{fd.cFileName};
    while (FindNextFile(h, &fd)) names.push_back(fd.cFileName);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(h);
    EXPECT_EQ(names, (std::vector<std::string>{"a.ED", "b.ed"}));
    EXPECT_EQ(FindFirstFile((dir / "*.zip").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    std::string a = (dir / "a.ED").string(), copy = (dir / "copy.ed").string(), moved = (dir / "moved.ed").string();
    // TRUE forbids overwriting, so the same call succeeds once and then fails because the copy is
    // there.
    EXPECT_TRUE(CopyFile(a.c_str(), copy.c_str(), TRUE));
    EXPECT_FALSE(CopyFile(a.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadAll(copy), "one");
    EXPECT_TRUE(MoveFile(copy.c_str(), moved.c_str()));
    EXPECT_EQ(GetFileAttributes(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributes(moved.c_str()), FILE_ATTRIBUTE_NORMAL);
    // Masked, since a folder may carry other attribute bits as well.
    EXPECT_EQ(GetFileAttributes(dir.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(DeleteFile(moved.c_str()));
    EXPECT_FALSE(DeleteFile(moved.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    std::string sub = (dir / "sub").string();
    EXPECT_TRUE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_TRUE(RemoveDirectory(sub.c_str()));
}

TEST_F(SystemTest, ProcessesShellAndHelp) {
    // A started process runs without us waiting; its exit code comes back.
    std::string line = "/bin/sh -c \"exit 7\"";
    PROCESS_INFORMATION pi{};
    // CreateProcess takes the command line as a writable buffer, hence data() of a string and not
    // a literal.
    ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(pi.hProcess);
    std::string missing = "quill-no-such-program.exe";
    EXPECT_FALSE(CreateProcess(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));

    win::test::InterceptShell(true);
    // ShellExecute reports success by a value above 32, not by a real instance handle.
    auto ok = [](HINSTANCE h) { return reinterpret_cast<std::uintptr_t>(h) > 32; };
    EXPECT_TRUE(ok(ShellExecute(nullptr, nullptr, "https://example.org/docs", nullptr, nullptr, SW_SHOW)));
    EXPECT_FALSE(ok(ShellExecute(nullptr, "open", (dir / "nothing.pdf").c_str(), nullptr, nullptr, SW_SHOW)));
    // Only the web address is recorded; the missing file failed and left no entry.
    ASSERT_EQ(win::test::ShellOpened().size(), 1u);
    EXPECT_EQ(win::test::ShellOpened()[0], "https://example.org/docs");
    win::test::InterceptShell(false);
}

} // namespace
