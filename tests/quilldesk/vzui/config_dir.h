// A private configuration folder per test: "QUILPREF.INI" and the registry of the window
// layer live under $XDG_CONFIG_HOME/quillmaker, so tests running at the same time never
// share a settings file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

class ConfigDir {
public:
    ConfigDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-vzui-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(root_.empty());
        std::filesystem::create_directories(root_ + "/config/quillmaker");
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old, hadOld_ = true;
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    }
    ~ConfigDir()
    {
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string& root() const { return root_; }
    std::string SettingsPath() const { return root_ + "/config/quillmaker/QUILPREF.INI"; }
    void WriteSettings(const std::string& text) const
    {
        std::ofstream(SettingsPath(), std::ios::binary) << text;
    }
    std::string ReadSettings() const
    {
        std::ifstream in(SettingsPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool SettingsExist() const { return std::filesystem::exists(SettingsPath()); }

private:
    std::string root_;
    std::string saved_;
    bool hadOld_ = false;
};
