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
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Builds a folder tree, points three XDG variables at it and undoes both in the destructor. The
// environment belongs to the whole process, so code or child programs that need the folder must
// start while the object lives.
class ConfigDir {
public:
    ConfigDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-vzui-XXXXXX").string();
        // mkdtemp writes the real name over the X's in pattern, so pattern is copied after the
        // call.
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(root_.empty());
        std::filesystem::create_directories(root_ + "/config/quillmaker");
        std::filesystem::create_directories(root_ + "/runtime");
        // The runtime folder is open to its owner alone, as XDG_RUNTIME_DIR requires; replace also
        // removes bits the umask let through.
        std::filesystem::permissions(root_ + "/runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        std::filesystem::create_directories(root_ + "/data");
        Set("XDG_CONFIG_HOME", root_ + "/config");
        Set("XDG_RUNTIME_DIR", root_ + "/runtime");
        Set("XDG_DATA_HOME", root_ + "/data");
    }
    ~ConfigDir()
    {
        // Restores in reverse, and removes a variable that was unset before instead of leaving it
        // empty.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
        // The error code keeps a failed removal from throwing out of the destructor.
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
        // A missing file gives an empty string; SettingsExist tells it from an empty file.
        std::ifstream in(SettingsPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool SettingsExist() const { return std::filesystem::exists(SettingsPath()); }
    // Waits (up to 10 s) until a designer started with this folder holds the start-up event.
    bool WaitUntilStartupEventHeld() const
    {
        const std::string lock = root_ + "/runtime/quillmaker/event-QuillmakerStartupEvent";
        for (int i = 0; i < 200; ++i) {
            // Opened without O_CREAT, so the probe cannot create the file it waits for.
            int fd = ::open(lock.c_str(), O_RDWR);
            if (fd >= 0) {
                // The lock is asked for without waiting: a refusal is taken to mean that the
                // designer holds it. If it is granted, it is given back at once.
                bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                if (!held) ::flock(fd, LOCK_UN);
                ::close(fd);
                if (held) return true;
            }
            usleep(50000);
        }
        return false;
    }

private:
    struct Saved {
        std::string name;
        std::string value;
        bool had;
    };
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        // Copied before setenv, which may invalidate the pointer getenv returned.
        saved_.push_back({name, old ? old : "", old != nullptr});
        setenv(name, value.c_str(), 1);
    }
    std::string root_;
    std::vector<Saved> saved_;
};
