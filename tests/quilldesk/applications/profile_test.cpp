// The customer's minimum telset password length as the soft records' length check reads it:
// none in local mode; online, a profile the server cannot give is said, and a new password is
// refused rather than stored unchecked. (Its own process: local mode is the library's for the
// whole run.)
#include "applications/vzusrapp.h"
#include "applications/vzwinapp.h"

#include "vzui/config_dir.h"

#include <gtest/gtest.h>
#include <win/testing.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Text(int id)
{
    CString s;
    s.LoadString(id);
    return static_cast<const char*>(s);
}

std::vector<std::string> Boxes()
{
    return win::test::MessageBoxTexts();
}

// A record whose telset password is to be set, typed twice alike.
bool CommitNewPassword()
{
    VZUserApp record;
    record.SetFlag(VZUserApp::kPasswordNeeded, true);
    record.SetText(VZUserApp::kPassword, "4711");
    record.SetText(VZUserApp::kPasswordConfirm, "4711");
    return record.Commit() != FALSE;
}

TEST(CustomerProfile, OnlineAnUnreadableProfileRefusesTheNewPasswordLocallyNoneIsAsked)
{
    // Settings, registry and the library's log in folders of the test's own.
    ConfigDir dir;
    std::ofstream(dir.root() + "/config/quillmaker/registry.conf")
        << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\nProgDir=" << dir.root() << "/\n";
    {
        // Started online, but the library reaches no server.
        VZWinApp app(::GetModuleHandle(nullptr));
        ASSERT_FALSE(app.IsLocalMode());
        win::test::ClearMessageBoxes();
        EXPECT_EQ(app.GetCustomerProfileValue(), VZWinApp::kUnknownPasswordLength);
        EXPECT_EQ(Boxes(), std::vector<std::string>{Text(8153)});

        win::test::ClearMessageBoxes();
        EXPECT_FALSE(CommitNewPassword());
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], Text(8153));
        EXPECT_NE(boxes[1].find("less than the minimum accepted length"), std::string::npos) << boxes[1];
    }
    VZWinApp app(::GetModuleHandle(nullptr));
    app.Init("");
    ASSERT_TRUE(app.IsLocalMode());
    win::test::ClearMessageBoxes();
    EXPECT_EQ(app.GetCustomerProfileValue(), 0);
    EXPECT_TRUE(CommitNewPassword());
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
