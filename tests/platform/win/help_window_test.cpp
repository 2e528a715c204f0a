// WinHelp shows help inside the program: the page beside the help file in the process's one
// help window, opened at the topic of the context, with no browser or other program.
#include <windows.h>
#include <win/testing.h>

#include "internal/window_impl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A page long enough that each topic stands at the top of the window only when the window
// scrolled to it.
std::string Page()
{
    std::string page = "<html><head><title>Test Help</title></head><body><h1><a name=\"contents\">Contents</a></h1>";
    for (int topic : {100, 200, 300}) {
        page += "<h2><a name=\"" + std::to_string(topic) + "\">Topic " + std::to_string(topic) + "</a></h2>";
        for (int i = 0; i < 60; ++i) page += "<p>Line " + std::to_string(i) + " of topic " + std::to_string(topic) + "</p>";
    }
    page += "<h2><a name=\"helponhelp\">Using Help</a></h2><p>How to read help.</p>";
    for (int i = 0; i < 60; ++i) page += "<p>Filler " + std::to_string(i) + "</p>";
    return page + "</body></html>";
}

class HelpWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::path(::testing::TempDir()) / "quill-help-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        fs::create_directories(dir_ / "help");
        std::ofstream(dir_ / "help" / "quilldesk.html") << Page();
    }
    void TearDown() override
    {
        WinHelp(nullptr, nullptr, HELP_QUIT, 0);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string HelpFile() const { return (dir_ / "help").string() + "\\quilldesk.hlp>proc4"; }
    bool Help(UINT command, ULONG_PTR data = 0) { return WinHelp(nullptr, HelpFile().c_str(), command, data); }

    fs::path dir_;
};

TEST_F(HelpWindow, OpensAtTheTopicOfTheContextInOneWindowOfItsOwn)
{
    win::test::InterceptShell(true);
    ASSERT_TRUE(Help(HELP_CONTEXT, 200));
    win::test::HelpShown shown = win::test::ShownHelp();
    ASSERT_NE(shown.window, nullptr);
    EXPECT_TRUE(IsWindowVisible(shown.window));
    EXPECT_EQ(shown.page, (dir_ / "help" / "quilldesk.html").string());
    EXPECT_EQ(shown.topic, "200");
    EXPECT_EQ(shown.topText, "Topic 200");
    char title[64] = {};
    GetWindowText(shown.window, title, sizeof title);
    EXPECT_STREQ(title, "Test Help");
    // Nothing outside the program was asked to show it.
    EXPECT_TRUE(win::test::ShellOpened().empty());
    win::test::InterceptShell(false);

    struct Case {
        UINT command;
        ULONG_PTR data;
        const char* topic;
        const char* top;
    } cases[] = {
        {HELP_CONTEXT, 300, "300", "Topic 300"},
        {HELP_CONTEXT, 100, "100", "Topic 100"},
        {HELP_CONTENTS, 0, "contents", "Contents"},
        {HELP_HELPONHELP, 0, "helponhelp", "Using Help"},
        {HELP_FINDER, 0, "contents", "Contents"},
        {HELP_CONTEXT, 12345, "contents", "Contents"},  // a context the page has no topic for
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Help(c.command, c.data)) << c.topic;
        win::test::HelpShown again = win::test::ShownHelp();
        EXPECT_EQ(again.window, shown.window) << "one help window serves every request";
        EXPECT_EQ(again.topic, c.topic);
        EXPECT_EQ(again.topText, c.top) << c.topic;
    }
    ASSERT_TRUE(Help(HELP_CONTEXT, 200));
    const char* shots = std::getenv("QUILL_BINARY_DIR");
    if (shots) {
        fs::create_directories(fs::path(shots) / "screenshots");
        EXPECT_TRUE(win::test::SaveWindowPng(shown.window, std::string(shots) + "/screenshots/help_window_topic.png"));
    }

    // A window the user minimised (here as the window manager does it) comes back when asked.
    win::detail::Window* w = win::detail::Find(shown.window);
    ASSERT_NE(w, nullptr);
    w->outer->showMinimized();
    ASSERT_TRUE(w->outer->isMinimized());
    ASSERT_TRUE(Help(HELP_CONTEXT, 300));
    EXPECT_FALSE(w->outer->isMinimized());
    EXPECT_EQ(win::test::ShownHelp().topText, "Topic 300");

    // Help on quit closes the window; the next request makes a new one.
    EXPECT_TRUE(WinHelp(nullptr, nullptr, HELP_QUIT, 0));
    EXPECT_FALSE(IsWindow(shown.window));
    EXPECT_EQ(win::test::ShownHelp().window, nullptr);
    ASSERT_TRUE(Help(HELP_CONTEXT, 100));
    EXPECT_EQ(win::test::ShownHelp().topText, "Topic 100");
}

TEST_F(HelpWindow, WithoutAPageThereIsNoHelpAndNoWindow)
{
    EXPECT_FALSE(WinHelp(nullptr, (dir_ / "none.hlp").c_str(), HELP_CONTEXT, 100));
    EXPECT_FALSE(WinHelp(nullptr, nullptr, HELP_CONTENTS, 0));
    EXPECT_EQ(win::test::ShownHelp().window, nullptr);
}

// A modal dialog that asks for help leaves the help window usable: it has no owner for the
// dialog to disable, and Esc closes it.
TEST_F(HelpWindow, StaysUsableBesideADisabledOwnerAndEscClosesIt)
{
    HWND owner = CreateWindowEx(0, "STATIC", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 20, 150, 200, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    EnableWindow(owner, FALSE);
    ASSERT_TRUE(WinHelp(owner, HelpFile().c_str(), HELP_CONTEXT, 100));
    HWND help = win::test::ShownHelp().window;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(GetWindow(help, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowEnabled(help));
    RECT o{}, h{};
    GetWindowRect(owner, &o);
    GetWindowRect(help, &h);
    ASSERT_GE(GetSystemMetrics(SM_CXSCREEN), o.right + (h.right - h.left)) << "the screen has room beside it";
    EXPECT_GE(h.left, o.right) << "beside the window that asked, not over it";
    win::test::Key(help, VK_ESCAPE);
    win::test::ProcessEvents();
    EXPECT_FALSE(IsWindow(help));
    DestroyWindow(owner);
}

} // namespace
