// A private world for the login library: temporary home folders, the product's registry values
// in a file of their own, and (for the tests that need it) the process's private slapd.
#pragma once

#include <gtest/gtest.h>

#include <scoped_env.h>
#include <win/dialog_testing.h>
#include <win/testing.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace quillgate::test {

class GateWorld : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qgateXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        for (const char* sub : {"config", "state", "data", "bin", "certs", "help", "runtime"})
            std::filesystem::create_directories(dir_ / sub);
        // The runtime folder is the user's alone, or the window layer's toolkit ignores it.
        std::filesystem::permissions(dir_ / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        // A designer started here keeps its one-instance lock in the test's own folder, so tests
        // running side by side do not refuse each other's designer.
        env_.Set("XDG_RUNTIME_DIR", (dir_ / "runtime").string());
        env_.Set("XDG_CONFIG_HOME", (dir_ / "config").string());
        env_.Set("XDG_STATE_HOME", (dir_ / "state").string());
        env_.Set("XDG_DATA_HOME", (dir_ / "data").string());
        env_.Set("QUILL_CONFIG", (dir_ / "registry.conf").string());
        SetValue("Quillmaker Version", "5.1");
        SetValue("BinDir", (dir_ / "bin").string());
        SetValue("datadir", (dir_ / "certs").string() + "/");
        SetValue("HelpDir", (dir_ / "help").string() + "/");
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    void TearDown() override {
        env_.Restore();
        std::filesystem::remove_all(dir_);
    }

    // Sets (or with null removes) a value of the product's key.
    void SetValue(const std::string& name, const char* value) {
        if (value) values_[name] = value;
        else values_.erase(name);
        std::ofstream out(dir_ / "registry.conf");
        out << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n";
        for (const auto& [n, v] : values_) out << n << "=" << v << "\n";
    }
    void SetValue(const std::string& name, const std::string& value) { SetValue(name, value.c_str()); }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string LoginLog() const { return ReadFile(dir_ / "state" / "quillmaker" / "LoginLog.txt"); }

    // The texts of the message boxes shown since the last clear.
    static std::vector<std::string> Boxes() {
        return win::test::MessageBoxTexts();
    }

    std::filesystem::path dir_;
    std::map<std::string, std::string> values_;
    quill::testing::ScopedEnv env_;
};

// Types into the relogin dialog and presses OK; a dialog still open afterwards (the login
// failed) is cancelled, as a person would give up.
inline void ScriptRelogin(const std::string& password, const std::string& pngPath = {}) {
    win::test::ScriptNextDialog([password, pngPath](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 21301, password.c_str());
        if (!pngPath.empty()) win::test::SaveWindowPng(dialog, pngPath);
        win::test::ClickDlgButton(dialog, 52001);
        if (IsWindowVisible(dialog)) win::test::ClickDlgButton(dialog, 52002);
    });
}

// Fills the password-change dialog and presses OK; a dialog still open afterwards (refused
// before it reached the server) is cancelled when `cancelIfOpen`.
inline void ScriptPasswordChange(const std::string& current, const std::string& fresh, const std::string& again,
                                 bool cancelIfOpen = true) {
    win::test::ScriptNextDialog([=](HWND dialog) {
        win::test::TypeDlgItemText(dialog, 1003, current.c_str());
        win::test::TypeDlgItemText(dialog, 1004, fresh.c_str());
        win::test::TypeDlgItemText(dialog, 1005, again.c_str());
        win::test::ClickDlgButton(dialog, IDOK);
        if (cancelIfOpen && IsWindowVisible(dialog)) win::test::ClickDlgButton(dialog, IDCANCEL);
    });
}

inline std::string BinaryDir() {
    const char* dir = std::getenv("QUILL_BINARY_DIR");
    return dir ? dir : ".";
}

}  // namespace quillgate::test
