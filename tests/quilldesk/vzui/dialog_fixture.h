// Dialog tests: a private program and help folder and registry file, scripted dialogs and
// message boxes, and pictures of what the dialogs show.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <win/dialog_testing.h>
#include <win/testing.h>
#include <windows.h>

#include "../model/temp_dir.h"

// Gives dialog tests a private folder, a registry file inside it and helpers that read what a
// dialog shows. SetUp writes the registry file and points QUILL_CONFIG at it, so this has to
// happen before the code under test reads its settings. The records of dialogs and message boxes
// are cleared as well, since they outlast a single test. TearDown removes the variable again so
// that later tests do not use this file.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        progDir = dir / "programs";
        std::filesystem::create_directories(progDir);
        WriteRegistry("");
        win::test::ClearDialogsShown();
        win::test::ClearMessageBoxes();
    }
    void TearDown() override { ::unsetenv("QUILL_CONFIG"); }

    // The product key with the program and help folders and any further lines.
    void WriteRegistry(const std::string& more)
    {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before QUILL_CONFIG names it. A second call replaces the whole file, so the
        // further lines of an earlier call are lost.
        std::ofstream(dir / "registry.conf") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\n"
                                             << "ProgDir=" << progDir << "/\n"
                                             << "HelpDir=" << dir.path() << "/\n"
                                             << more;
        ::setenv("QUILL_CONFIG", (dir / "registry.conf").c_str(), 1);
    }
    // Replaces an existing file. The folder must exist already, as a stream does not create one.
    void WriteFile(const std::string& path, const std::string& content) { std::ofstream(path) << content; }

    // A picture of the dialog under the build folder, for a person to look at.
    static void Picture(HWND dialog, const char* name)
    {
        const char* binary = std::getenv("QUILL_BINARY_DIR");
        std::filesystem::path out = std::filesystem::path(binary ? binary : ".") / "screenshots";
        std::filesystem::create_directories(out);
        EXPECT_TRUE(win::test::SaveWindowPng(dialog, (out / (std::string(name) + ".png")).string()));
    }
    static std::string ItemText(HWND dialog, int id)
    {
        // Starts out empty, so a missing control gives an empty string. Text beyond 511 characters
        // is cut.
        char text[512] = "";
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }
    // Reads a list box, or a combo box when combo is true, since the two use different messages.
    // An error count of -1 skips the loop and gives an empty list.
    static std::vector<std::string> ListItems(HWND dialog, int id, bool combo = false)
    {
        std::vector<std::string> items;
        int n = int(SendDlgItemMessage(dialog, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[512] = "";
            SendDlgItemMessage(dialog, id, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), LPARAM(text));
            items.emplace_back(text);
        }
        return items;
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
    static bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }
    // Compares with BST_CHECKED, so the third, undetermined state of a check box does not count as
    // checked.
    static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    std::vector<std::string> BoxTexts() const
    {
        return win::test::MessageBoxTexts();
    }

    TempDir dir;
    // Kept as a string because a filesystem::path would be written to the registry file in quotes.
    std::string progDir;
};
