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
    HWND window = nullptr;
};

TEST_F(MessageBoxesTest, CaptionedQuillmakerWithTheStylePassedThrough)
{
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

TEST_F(MessageBoxesTest, OwnedByTheMainWindowOrTheGivenOne)
{
    MessageBoxPrintf("before the frame", "Error!", 0);
    HWND main = MakeWindow();
    VZSetMainWindow(main);
    MessageBoxPrintf("%s", "Error!", 0, "owned");
    WindowMessageBoxPrintf(nullptr, "no owner", "Error!", 0);
    WindowMessageBoxPrintf(main, "given owner", "Error!", 0);
    ASSERT_EQ(MessageBoxes().size(), 4u);
    EXPECT_EQ(MessageBoxes()[0].owner, nullptr);
    EXPECT_EQ(MessageBoxes()[1].owner, main);
    EXPECT_EQ(MessageBoxes()[1].text, "owned");
    EXPECT_EQ(MessageBoxes()[2].owner, nullptr);
    EXPECT_EQ(MessageBoxes()[3].owner, main);
}

} // namespace
