/*
 * Checks the printf-style message box helpers: text from a format or from a string table id, the
 * 127 byte cut, the owner window and the answer handed back. MessageBoxPrintf takes its owner from
 * VZSetMainWindow, a setting that outlives a test, so the fixture resets it. The boxes are read
 * back from a recording in the order they were shown.
 */
#include "vzcommon/msgbox.h"

#include <win/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using win::test::MessageBoxes;

class MessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override { win::test::ClearMessageBoxes(); }
    void TearDown() override
    {
        // Reset before the window is destroyed, so that no stale handle is left as the owner of
        // later boxes.
        VZSetMainWindow(nullptr);
        if (window)
            DestroyWindow(window);
    }
    HWND MakeWindow()
    {
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = nullptr;
        wc.lpszClassName = "VZMsgBoxTestOwner";
        RegisterClass(&wc);
        window = CreateWindow("VZMsgBoxTestOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
        return window;
    }
    // Destroyed by TearDown; a test that destroys it itself has to set it back to null.
    HWND window = nullptr;
};

TEST_F(MessageBoxesTest, CaptionedQuillmakerWithTheStylePassedThrough)
{
    // The "Error!" argument does not reach the caption: both boxes are expected to be titled
    // "Quillmaker".
    MessageBoxPrintf("Page %s has %d blocks", "Error!", MB_ICONEXCLAMATION, "Main", 4);
    WindowMessageBoxPrintf(nullptr, "Delete %s?", "Error!", MB_YESNO | MB_ICONEXCLAMATION, "Main");
    ASSERT_EQ(MessageBoxes().size(), 2u);
    EXPECT_EQ(MessageBoxes()[0].text, "Page Main has 4 blocks");
    EXPECT_EQ(MessageBoxes()[0].caption, "Quillmaker");
    EXPECT_EQ(MessageBoxes()[0].type, MB_ICONEXCLAMATION);
    EXPECT_EQ(MessageBoxes()[1].text, "Delete Main?");
    EXPECT_EQ(MessageBoxes()[1].caption, "Quillmaker");
    EXPECT_EQ(MessageBoxes()[1].type, MB_YESNO | MB_ICONEXCLAMATION);
}

TEST_F(MessageBoxesTest, LongTextsAreCutAt127Characters)
{
    std::string longText(300, 'x');
    MessageBoxPrintf("%s", "Error!", 0, longText.c_str());
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, std::string(127, 'x'));
}

// A cut never splits a character: the box shows whole characters only.
TEST_F(MessageBoxesTest, LongTextsAreCutBetweenCharacters)
{
    // All counts are bytes. After 125 single bytes a two-byte character ends at byte 127 and is
    // kept; after 126 it would end at 128, so the text stops at 126. A three-byte character after
    // 125 would end at 128 too, which leaves 125.
    const struct {
        std::size_t prefix;
        const char* character;
        std::size_t shown;
    } cases[] = {
        {126, "\xC3\xA9", 126},         {125, "\xC3\xA9", 127},         {126, "\xE2\x82\xAC", 126},
        {125, "\xE2\x82\xAC", 125},     {124, "\xE2\x82\xAC", 127},     {126, "\xF0\x9F\x98\x80", 126},
        {124, "\xF0\x9F\x98\x80", 124}, {123, "\xF0\x9F\x98\x80", 127},
    };
    for (const auto& c : cases) {
        win::test::ClearMessageBoxes();
        // The tail makes each text longer than the limit, even where the character itself just
        // fits.
        std::string text = std::string(c.prefix, 'x') + c.character + "tail";
        MessageBoxPrintf("%s", "Error!", 0, text.c_str());
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, text.substr(0, c.shown)) << c.prefix << " " << c.character;
    }
}

TEST_F(MessageBoxesTest, OwnedByTheMainWindowOrTheGivenOne)
{
    // No main window is set yet, so this box has no owner.
    MessageBoxPrintf("before the frame", "Error!", 0);
    HWND main = MakeWindow();
    VZSetMainWindow(main);
    MessageBoxPrintf("%s", "Error!", 0, "owned");
    // A null window is taken as given and does not fall back to the main window, which is set by
    // now.
    WindowMessageBoxPrintf(nullptr, "no owner", "Error!", 0);
    WindowMessageBoxPrintf(main, "given owner", "Error!", 0);
    ASSERT_EQ(MessageBoxes().size(), 4u);
    EXPECT_EQ(MessageBoxes()[0].owner, nullptr);
    EXPECT_EQ(MessageBoxes()[1].owner, main);
    EXPECT_EQ(MessageBoxes()[1].text, "owned");
    EXPECT_EQ(MessageBoxes()[2].owner, nullptr);
    EXPECT_EQ(MessageBoxes()[3].owner, main);
}

TEST_F(MessageBoxesTest, ByIdFormatsTheEntryOfTheNumber)
{
    MessageBoxPrintf("Page %s has %d blocks", "Error!", MB_ICONEXCLAMATION, "Main", 4);
    // Scripted after the first box, because the next box shown uses up the answer.
    win::test::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(MessageBoxById(60006, "Error!", MB_YESNO | MB_ICONEXCLAMATION, "Start", 1), IDNO);
    ASSERT_EQ(MessageBoxes().size(), 2u);
    EXPECT_EQ(MessageBoxes()[0].text, "Page Main has 4 blocks");
    EXPECT_EQ(MessageBoxes()[0].caption, "Quillmaker");
    EXPECT_EQ(MessageBoxes()[0].type, MB_ICONEXCLAMATION);
    EXPECT_EQ(MessageBoxes()[1].text, "Page Start has 1 blocks");
    EXPECT_EQ(MessageBoxes()[1].caption, "Quillmaker");
    EXPECT_EQ(MessageBoxes()[1].type, MB_YESNO | MB_ICONEXCLAMATION);
}

TEST_F(MessageBoxesTest, AMissingEntryShowsNothingAndAnswersMinusOne)
{
    // The button codes are positive, so -1 lets a caller tell a missing text from an answer.
    EXPECT_EQ(MessageBoxById(65001, "Error!", 0), -1);
    EXPECT_EQ(WindowMessageBoxById(nullptr, 65001, "Error!", 0), -1);
    EXPECT_TRUE(MessageBoxes().empty());
}

// A dialog of the dialog library is the active window: its module's table is searched
// first, then the designer's own, so the designer's messages still show.
TEST_F(MessageBoxesTest, ByIdLooksInTheModuleOfTheActiveWindowThenTheDesigners)
{
    HMODULE dialogs = LoadLibrary("quilldlg.dll");
    ASSERT_NE(dialogs, nullptr);
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    // Ties the window to the library's module, where the lookup has to begin.
    wc.hInstance = dialogs;
    wc.lpszClassName = "VZMsgBoxTestDialog";
    RegisterClass(&wc);
    window = CreateWindow("VZMsgBoxTestDialog", "dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                          nullptr, dialogs, nullptr);
    // MessageBoxById gets no window, so the active one decides which table is searched first; the
    // assertion below makes sure the activation worked.
    SetActiveWindow(window);
    ASSERT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(MessageBoxById(8002, "Error!", 0), IDOK);
    EXPECT_EQ(WindowMessageBoxById(window, 8002, "Error!", 0), IDOK);
    ASSERT_EQ(MessageBoxes().size(), 2u);
    EXPECT_EQ(MessageBoxes()[0].text, "Quillmaker");
    EXPECT_EQ(MessageBoxes()[1].text, "Quillmaker");
    EXPECT_EQ(MessageBoxById(65001, "Error!", 0), -1);  // in neither table
    EXPECT_EQ(MessageBoxes().size(), 2u);
    // The window has to go before its library is unloaded, and clearing the member keeps TearDown
    // from destroying it a second time.
    DestroyWindow(window);
    window = nullptr;
    FreeLibrary(dialogs);
}

} // namespace
