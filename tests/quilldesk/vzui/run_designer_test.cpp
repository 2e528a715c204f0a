// `make run` on a machine without a display: the designer starts on a virtual X screen,
// saves a picture of its main window, is closed as a user would close it, and leaves a
// complete settings file behind, starting offline with no settings file and no server.
#include "config_dir.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RunDesigner, WithoutADisplayRunsOnAVirtualScreenAndSavesAPicture)
{
    ConfigDir dir;
    std::string source = std::getenv("QUILL_SOURCE_DIR");
    std::string build = std::getenv("QUILL_BINARY_DIR");
    // A picture of its own: the same test may run beside this one (whole and case by case).
    std::string picture = dir.root() + "/designer.png";

    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" + dir.root() +
                          "' QUILL_SCREENSHOT='" + picture + "' '" + source + "/tools/run-designer' '" + build + "' 2>&1";
    std::FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string said;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), out)) said += buffer.data();
    int status = pclose(out);
    EXPECT_EQ(status, 0) << said;

    EXPECT_NE(said.find("no display found"), std::string::npos) << said;
    EXPECT_NE(said.find(picture), std::string::npos) << said;
    EXPECT_EQ(said.find("could not connect to display"), std::string::npos) << said;
    std::ifstream png(picture, std::ios::binary);
    char signature[8] = {};
    png.read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");

    // Offline on the program folder, made by the first run.
    EXPECT_TRUE(std::filesystem::is_directory(dir.root() + "/data/quillmaker/programs"));
    // The run registers that folder, so the client-server library keeps its log there too,
    // never in the folder the user started from.
    EXPECT_TRUE(std::filesystem::exists(dir.root() + "/data/quillmaker/programs/QuillmakerLog.txt"));
    EXPECT_NE(ReadFile(dir.root() + "/config/quillmaker/registry.conf").find("ProgDir="), std::string::npos);

    // The normal shut-down wrote every part of the settings file.
    std::string settings = dir.ReadSettings();
    for (const char* part : {"[Main]", "WinState=", "Status Line=", "Diag Level=", "[Edit]", "[Palette]", "[TextNote]",
                             "[User Defined Multimedia Sentence Types]", "[Quillmaker Past Programs Opened]",
                             "Last Opened 10="})
        EXPECT_NE(settings.find(part), std::string::npos) << part << "\n" << settings;
}

} // namespace
