// Every dialog template of the catalogue, made into a window from the designer's compiled
// resources as a dialog would show it: its caption and every control id are there, and a
// picture of it is kept under the build folder for a person to look at.
#include "internal/dialog_template.h"

#include <windows.h>
#include <win/commctrl.h>
#include <win/dialog.h>
#include <win/testing.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <strings.h>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The caption each template carries (the dialogs retitle 10001, 10003, 10004 and 12005).
std::string CaptionOf(int id)
{
    static const std::map<int, std::string> captions = {
        {10001, "File :-) Change me :-)"}, {10003, "File :-) Change me :-)"}, {10004, "<Change me>"},
        {10005, "General"}, {10006, "Security"}, {10007, "New"}, {10008, "Open"}, {10009, "Add voice item"},
        {10010, "Edit voice item content"}, {10011, "Edit voice item"}, {10012, "Add fax item"},
        {10013, "Edit fax item content"}, {10014, "Edit fax item"}, {10015, "Application Auto Save"},
        {11002, "Outputs/Notes"}, {12001, "Parameters"}, {12002, "Output"}, {12003, "Test"}, {12004, "List"},
        {12005, "This will be replaced"}, {12006, "Conversions"},
    };
    auto it = captions.find(id);
    return it != captions.end() ? it->second : "Parameters";  // the other PowerBlock pages
}

std::vector<int> CatalogueTemplates()
{
    std::vector<int> ids = {10001};
    for (int id = 10003; id <= 10015; ++id)
        ids.push_back(id);
    for (int id = 11001; id <= 11016; ++id)
        if (id != 11013)
            ids.push_back(id);
    for (int id = 12001; id <= 12006; ++id)
        ids.push_back(id);
    return ids;
}

TEST(CatalogueTemplates, EveryTemplateShowsItsCaptionAndControls)
{
    ::InitCommonControls();
    const char* binary = std::getenv("QUILL_BINARY_DIR");
    const fs::path shots = fs::path(binary ? binary : ".") / "screenshots" / "templates";
    fs::create_directories(shots);
    HINSTANCE module = GetModuleHandle(nullptr);
    // Pages are child windows: they are shown inside a window of their own size.
    HWND host = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, module, nullptr);
    ASSERT_NE(host, nullptr);
    const auto ids = CatalogueTemplates();
    ASSERT_EQ(ids.size(), 35u);
    for (int id : ids) {
        SCOPED_TRACE(testing::Message() << "template " << id);
        HRSRC found = FindResource(module, MAKEINTRESOURCE(id), RT_DIALOG);
        ASSERT_NE(found, nullptr);
        auto parsed = win::detail::ParseDialogTemplate(LockResource(LoadResource(module, found)), SizeofResource(module, found));
        ASSERT_TRUE(parsed.has_value());
        const bool page = (parsed->style & WS_CHILD) != 0;
        HWND dialog = CreateDialogParam(module, MAKEINTRESOURCE(id), page ? host : nullptr, Quiet, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        EnableWindow(dialog, TRUE);  // a page is enabled by its sheet when it is shown
        char caption[128] = "";
        GetWindowText(dialog, caption, sizeof caption);
        EXPECT_EQ(std::string(caption), CaptionOf(id));
        for (const auto& item : parsed->items) {
            HWND control = GetDlgItem(dialog, item.id);
            EXPECT_NE(control, nullptr) << "control " << item.id;
            if (control && !item.title.isOrdinal && !item.title.text.empty() && strcasecmp(item.className.c_str(), "Edit") != 0) {
                char text[256] = "";
                GetWindowText(control, text, sizeof text);
                EXPECT_EQ(std::string(text), item.title.text) << "control " << item.id;
            }
        }
        win::test::ProcessEvents();
        const fs::path png = shots / ("template_" + std::to_string(id) + ".png");
        EXPECT_TRUE(win::test::SaveWindowPng(dialog, png.string()));
        EXPECT_GT(fs::file_size(png), 0u);
        DestroyWindow(dialog);
    }
    DestroyWindow(host);
}

} // namespace
