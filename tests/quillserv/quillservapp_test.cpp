// The library object, seen from a program that loads libquillserv.so by name: it exists with
// its name once the library is loaded, and unloading the library closes the log.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <temp_folder.h>

namespace fs = std::filesystem;

namespace {

constexpr char kLibrary[] = "quillserv.dll";

// The log functions of the loaded library, by their linker names (this program does not link
// the library, so that unloading it is real).
using LogOpenFn = void (*)(int, int);
using LogTextFn = void (*)(int, const char*);
using LogIsOpenFn = bool (*)();

template <class F>
F Symbol(HMODULE m, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(m, name));
}

// Whether the process still holds a file descriptor on the file.
bool HeldOpen(const fs::path& file) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec))
        if (fs::read_symlink(fd.path(), ec) == file) return true;
    return false;
}

class QuillservAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string pattern = quill::testing::MakeTempFolder("qsapp");
        ASSERT_FALSE(pattern.empty());
        dir_ = fs::canonical(pattern);
        old_ = fs::current_path();
        // No program folder in the registry: the log lands in the current folder.
        std::ofstream(dir_ / "registry.conf") << "# empty\n";
        setenv("QUILL_CONFIG", (dir_ / "registry.conf").c_str(), 1);
        fs::current_path(dir_);
    }
    void TearDown() override {
        if (library_) FreeLibrary(library_);
        unsetenv("QUILL_CONFIG");
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    std::string Log() const {
        std::ifstream in(dir_ / "QuillmakerLog.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_, old_;
    HMODULE library_ = nullptr;
};

TEST_F(QuillservAppTest, LoadedLibraryHasItsApplicationAndUnloadingClosesTheLog) {
    ASSERT_EQ(GetModuleHandle(kLibrary), nullptr);
    library_ = LoadLibrary(kLibrary);
    ASSERT_NE(library_, nullptr);

    auto appOf = Symbol<CWinApp* (*)()>(library_, QUILL_MFC_APP_SYMBOL);
    ASSERT_NE(appOf, nullptr);
    CWinApp* app = appOf();
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(app->m_pszAppName, "Quillmaker");
    EXPECT_EQ(app->m_hInstance, library_);

    auto logOpen = Symbol<LogOpenFn>(library_, "_ZN9quillserv7LogOpenEii");
    auto logText = Symbol<LogTextFn>(library_, "_ZN9quillserv7LogTextEiPKc");
    auto logIsOpen = Symbol<LogIsOpenFn>(library_, "_ZN9quillserv9LogIsOpenEv");
    ASSERT_TRUE(logOpen && logText && logIsOpen);
    logOpen(3, 100);
    ASSERT_TRUE(logIsOpen());
    logText(3, "an entry\n");
    EXPECT_EQ(Log(), "") << "nothing is flushed before the hundred-and-first call";
    EXPECT_TRUE(HeldOpen(dir_ / "QuillmakerLog.txt"));

    ASSERT_TRUE(FreeLibrary(library_));
    library_ = nullptr;
    ASSERT_EQ(GetModuleHandle(kLibrary), nullptr) << "the library stays loaded";
    EXPECT_EQ(Log(), "Start Logging -> Log Level:3 LogInterval:100\nan entry\n");
    EXPECT_FALSE(HeldOpen(dir_ / "QuillmakerLog.txt"));
}

}  // namespace
