// Pictures of what a test showed, for a person to look at: they go under the build folder's
// "screenshots", which outlives the scratch folder the test runs in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quill::testing {

// The path for the picture `name` (a file name, or a path relative to "screenshots"); its
// folder is made.
inline std::string ScreenshotPath(const std::string& name)
{
    const char* build = std::getenv("QUILL_BINARY_DIR");
    const std::filesystem::path path = std::filesystem::path(build ? build : ".") / "screenshots" / name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return path.string();
}

}  // namespace quill::testing
