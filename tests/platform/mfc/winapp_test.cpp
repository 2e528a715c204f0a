// The application object and module state of libraries loaded by name: InitInstance and
// ExitInstance at load and unload, in order with the library's other static objects; each
// library's own application, handle, resources and message boxes.
#include "afxwin.h"
#include "win/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <temp_folder.h>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// Gives each test its own folder for the event file that the test libraries append to, and unloads
// whatever the test left loaded.
class MfcWinAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string pattern = quill::testing::MakeTempFolder("mfcapp");
        ASSERT_FALSE(pattern.empty());
        dir_ = pattern;
        // Has to be set before a library is loaded, because the first event is written while its
        // static objects are constructed.
        setenv("MFC_TESTAPP_EVENTS", (dir_ / "events").c_str(), 1);
        win::test::ClearMessageBoxes();
    }
    void TearDown() override {
        // Unloading still writes events, so it comes before the variable and the folder go.
        for (HMODULE m : loaded_) FreeLibrary(m);
        unsetenv("MFC_TESTAPP_EVENTS");
        unsetenv("MFC_TESTAPP_FAIL_INIT");
        fs::remove_all(dir_);
    }

    HMODULE Load(const char* name) {
        HMODULE m = LoadLibrary(name);
        if (m) loaded_.push_back(m);
        return m;
    }
    // Unloads for real: the library is gone from the process afterwards.
    void Unload(HMODULE m, const char* name) {
        // Taken off the list first, so that TearDown does not free the same handle again, even if
        // an assertion below ends this helper early.
        std::erase(loaded_, m);
        ASSERT_TRUE(FreeLibrary(m));
        ASSERT_EQ(GetModuleHandle(name), nullptr) << name << " is still loaded";
    }
    static CWinApp* AppOf(HMODULE m) {
        // The getter is looked up in the given module, so the answer is that library's application
        // and not the program's.
        auto get = reinterpret_cast<CWinApp* (*)()>(GetProcAddress(m, QUILL_MFC_APP_SYMBOL));
        return get ? get() : nullptr;
    }
    // Returns the lines in the order they were written, or none if no event has created the file
    // yet.
    Lines Events() const {
        Lines lines;
        std::ifstream in(dir_ / "events");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir_;
    std::vector<HMODULE> loaded_;
};

TEST_F(MfcWinAppTest, InitRunsAfterTheLibrarysStaticObjectsAndExitBeforeTheyGo) {
    HMODULE alpha = Load("mfc_testapp_alpha.dll");
    ASSERT_NE(alpha, nullptr);
    // Static objects of one source file are constructed in the order of their definition, so the
    // application object comes before its neighbour. InitInstance waits until both exist and may
    // therefore use either.
    EXPECT_EQ(Events(), (Lines{"Alpha app made", "Alpha neighbour made", "Alpha init"}));

    Unload(alpha, "mfc_testapp_alpha.dll");
    // Unloading mirrors loading: ExitInstance runs while both objects are intact, then they are
    // destroyed in reverse order.
    EXPECT_EQ(Events(), (Lines{"Alpha app made", "Alpha neighbour made", "Alpha init", "Alpha exit",
                               "Alpha neighbour gone", "Alpha app gone"}));
}

TEST_F(MfcWinAppTest, FailedInitInstanceExitsAtOnceAndNotAgainAtUnload) {
    setenv("MFC_TESTAPP_FAIL_INIT", "1", 1);
    HMODULE alpha = Load("mfc_testapp_alpha.dll");
    // A failing InitInstance does not make the load fail: the caller still gets a handle that must
    // be freed.
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(Events(), (Lines{"Alpha app made", "Alpha neighbour made", "Alpha init", "Alpha exit"}));

    Unload(alpha, "mfc_testapp_alpha.dll");
    // Four events from loading and two from the destructors make six; a second ExitInstance would
    // make it seven.
    EXPECT_EQ(Events().size(), 6u) << "ExitInstance ran a second time";
}

using MfcWinAppDeathTest = MfcWinAppTest;

TEST_F(MfcWinAppDeathTest, ProgramExitRunsExitInstanceOfALibraryStillLoaded) {
    // The exit takes place in a child process, whose events land in the file read below. The child
    // never frees the library, so process exit alone has to bring about the orderly end.
    EXPECT_EXIT(
        {
            LoadLibrary("mfc_testapp_alpha.dll");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Events(), (Lines{"Alpha app made", "Alpha neighbour made", "Alpha init", "Alpha exit",
                               "Alpha neighbour gone", "Alpha app gone"}));
}

TEST_F(MfcWinAppTest, EachLibraryHasItsOwnApplicationAndHandle) {
    HMODULE alpha = Load("mfc_testapp_alpha.dll");
    HMODULE beta = Load("mfc_testapp_beta.dll");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);

    CWinApp* a = AppOf(alpha);
    CWinApp* b = AppOf(beta);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->m_pszAppName, "Alpha");
    EXPECT_STREQ(b->m_pszAppName, "Beta");
    EXPECT_EQ(a->m_hInstance, alpha);
    EXPECT_EQ(b->m_hInstance, beta);
    auto instanceOf = [](HMODULE m) {
        // The exported function asks for the instance handle from inside the library, which shows
        // whose module state the framework uses there.
        return reinterpret_cast<HINSTANCE (*)()>(GetProcAddress(m, "testapp_instance"))();
    };
    EXPECT_EQ(instanceOf(alpha), alpha);
    EXPECT_EQ(instanceOf(beta), beta);

    // The program's own copy of the framework knows the program, which has no application.
    EXPECT_EQ(AfxGetApp(), nullptr);
    // A null module name stands for the running program itself.
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandle(nullptr));
}

TEST_F(MfcWinAppTest, MessageBoxesTakeTheLibrarysStringsAndName) {
    HMODULE alpha = Load("mfc_testapp_alpha.dll");
    HMODULE beta = Load("mfc_testapp_beta.dll");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    auto boxOf = [](HMODULE m) {
        return reinterpret_cast<int (*)(UINT, UINT)>(GetProcAddress(m, "testapp_message_box"));
    };

    // The answer is used up by one box: Alpha's returns IDNO, and Beta's after it gets IDOK again.
    win::test::AnswerNextMessageBox(IDNO);
    // String 100 exists in both libraries and in the program with different text, so the recorded
    // text tells whose table was searched.
    EXPECT_EQ(boxOf(alpha)(100, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(boxOf(beta)(100, MB_OK), IDOK);
    EXPECT_EQ(boxOf(beta)(101, MB_OK), 0) << "a string the library lacks shows no box";

    const auto& boxes = win::test::MessageBoxes();
    // Three calls but two boxes, as the missing string 101 left no record.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Alpha's own prompt");
    EXPECT_EQ(boxes[0].caption, "Alpha");
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes[1].text, "Beta's own prompt");
    EXPECT_EQ(boxes[1].caption, "Beta");

    // The program's own box takes the program's strings.
    EXPECT_EQ(AfxMessageBox(100), IDOK);
    // The last recorded box is the one just shown, so back() picks it out after the libraries'
    // two.
    EXPECT_EQ(win::test::MessageBoxes().back().text, "from the program");
}

}  // namespace
