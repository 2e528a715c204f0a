// LoadLibrary and friends over dlopen, with the ".dll" name mapping.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

// Checks loading modules, finding their symbols and reporting failures through the Win32 calls.
// Functions are looked up by name and called through AnswerFn, so they need C linkage, which keeps
// the name unmangled, and a matching signature. This one is looked up in the program itself.
extern "C" int win_test_exported_symbol() { return 7; }

namespace {

using AnswerFn = int (*)();

TEST(ModuleTest, DllNameLoadsTheSharedObjectFromTheLibFolder) {
    HMODULE m = LoadLibrary("win_test_module.dll");
    ASSERT_NE(m, nullptr);
    auto fn = reinterpret_cast<AnswerFn>(GetProcAddress(m, "win_fixture_answer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_EQ(GetProcAddress(m, "no_such_symbol"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Loaded again: the same module; and GetModuleHandle finds it by the same name.
    HMODULE again = LoadLibrary("WIN_TEST_MODULE.DLL");
    EXPECT_EQ(again, m);
    EXPECT_EQ(GetModuleHandle("win_test_module.dll"), m);
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileName(m, path, sizeof path), 0u);
    // The mapping lower-cases the name, adds "lib" and turns ".dll" into ".so".
    EXPECT_NE(std::string(path).find("libwin_test_module.so"), std::string::npos);
    // Each successful LoadLibrary needs its own FreeLibrary, even for the same handle;
    // GetModuleHandle adds no reference.
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(FreeLibrary(m));
}

TEST(ModuleTest, MissingModuleFails) {
    EXPECT_EQ(LoadLibrary("quill_no_such_module.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandle("quill_no_such_module.dll"), nullptr);
    EXPECT_EQ(win::ResolveModulePath(""), "");
}

TEST(ModuleTest, ProgramModuleExportsItsSymbols) {
    HMODULE self = GetModuleHandle(nullptr);
    ASSERT_NE(self, nullptr);
    auto fn = reinterpret_cast<AnswerFn>(GetProcAddress(self, "win_test_exported_symbol"));
    // The lookup succeeds only if the executable is linked so that its symbols are exported
    // dynamically.
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 7);
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileName(nullptr, path, sizeof path), 0u);
    EXPECT_NE(std::string(path).find("win_module_test"), std::string::npos);
}

} // namespace
