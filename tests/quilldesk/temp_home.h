// A private home for a benchmark run: settings, runtime and data folders under TMPDIR, named
// by XDG_CONFIG_HOME, XDG_RUNTIME_DIR and XDG_DATA_HOME for the process, removed at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

struct TempHome {
    explicit TempHome(const char* prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()))
            root = pattern;
        for (const char* sub : {"/config/quillmaker", "/runtime", "/data"})
            std::filesystem::create_directories(root + sub);
        std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    }
    ~TempHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    std::string root;
};
