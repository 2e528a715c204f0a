// The server-system wizard offscreen: a new system through Next, Back and Finish, an existing
// one tabbed, every refusal of the pages, the accept check, and a picture of each page.
#include <systemwizard.h>

#include <gtest/gtest.h>
#include <win/dialog_testing.h>
#include <win/testing.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Control numbers on the four pages, shared by all tests here. Two buttons appear as plain numbers
// instead: 20215 opens the phonebook on the connection page, and 20217 verifies the address.
constexpr int kLan = 20200, kDialUp = 20202, kAddress = 20209, kVerifyResult = 20204, kContact = 20212,
              kSite = 20214, kName = 20203, kComments = 20201, kNever = 20222, kSession = 20223, kLoginOnly = 20224,
              kPort = 20225;

// Root for the help file and the pictures; without the variable both are looked for under the
// current folder.
std::string BinaryDir() {
    const char* dir = std::getenv("QUILL_BINARY_DIR");
    return dir ? dir : ".";
}

// A dialog procedure answers this message through DWLP_MSGRESULT, so the return value of
// SendMessage is not the handle. Fetch the page again after each change of page, because a handle
// kept from before still names the old one.
HWND Page(HWND sheet) {
    SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    return reinterpret_cast<HWND>(GetWindowLongPtr(sheet, DWLP_MSGRESULT));
}

// Reads a control's text through a fixed buffer; anything beyond 599 characters would be cut.
std::string Text(HWND page, int id) {
    char text[600] = {};
    GetDlgItemText(page, id, text, sizeof text);
    return text;
}

std::string Caption(HWND page) {
    char text[128] = {};
    GetWindowText(page, text, sizeof text);
    return text;
}

void Click(HWND window, int id) { win::test::ClickDlgButton(window, id); }

// Gives each test its own folder and registry file, and starts it with empty lists of message
// boxes and dialogs, so that a test can check the exact boxes it caused.
class Wizard : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qsysXXXXXX";
        // mkdtemp writes the chosen name over the X's in place, which is why it gets the string's
        // own buffer and why dir_ is set after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        setenv("QUILL_CONFIG", (dir_ / "registry.conf").c_str(), 1);
        // HelpDir points at the test's folder, so help is found there once a test has copied
        // quilldesk.html into it.
        std::ofstream(dir_ / "registry.conf") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\nHelpDir="
                                              << dir_.string() << "/\n";
        std::filesystem::create_directories(BinaryDir() + "/screenshots");
        // These lists outlive a single test; boxes left by an earlier one would spoil the checks
        // for exactly one box or none.
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
        win::test::InterceptShell(true);
    }
    void TearDown() override {
        unsetenv("QUILL_CONFIG");
        std::filesystem::remove_all(dir_);
    }
    static std::vector<std::string> Boxes() {
        return win::test::MessageBoxTexts();
    }
    // Built afresh on each call, so a test can edit one copy and compare it with another. Level 2
    // is the login-only choice on the SSL page, which means SSL is in use and the port rules apply
    // unless a test changes the level.
    static CSystemInfo Existing() {
        CSystemInfo s;
        s.name = "Alpha";
        s.serverAddress = "10.1.2.3";
        s.contact = "Ann";
        s.location = "North";
        s.comments = "first line\nsecond line";
        s.sslLevel = 2;
        s.sslPort = 1636;
        return s;
    }
    // Runs the wizard on `record` with the script; its result.
    static int Run(CSystemInfo& record, std::function<void(HWND)> script, CSystemWizard::AcceptFunction accept = nullptr,
                   void* user = nullptr) {
        // The script has to be queued before Edit, which runs the sheet and returns when it has
        // closed. A script must therefore end in an accepted OK or Finish, or in Cancel. The tests
        // read 1 as saved and 0 as cancelled.
        win::test::ScriptNextDialog(std::move(script));
        CSystemWizard wizard;
        return wizard.Edit(record, accept, user);
    }

    std::filesystem::path dir_;
};

TEST_F(Wizard, ANewSystemGoesThroughThePagesAsAWizard)
{
    // Help on each page opens the help window at the page's topic.
    std::filesystem::copy_file(BinaryDir() + "/help/quilldesk.html", dir_ / "quilldesk.html");
    std::vector<std::string> helped;
    // F1 on the page's first field asks the same.
    auto help = [&helped](HWND sheet) {
        Click(sheet, IDHELP);
        helped.push_back(win::test::ShownHelp().topic + " " + win::test::ShownHelp().topText);
        WinHelp(nullptr, nullptr, HELP_QUIT, 0);
        HWND page = Page(sheet);
        win::test::Key(GetNextDlgTabItem(page, nullptr, FALSE), VK_F1);
        win::test::ProcessEvents();
        // The recorded text starts with a five-digit topic number, such as 20001, and F1 must lead
        // to that same topic.
        EXPECT_EQ(win::test::ShownHelp().topic, helped.back().substr(0, 5));
    };
    CSystemInfo record;
    int rc = Run(record, [&help](HWND sheet) {
        char caption[64] = {};
        GetWindowText(sheet, caption, sizeof caption);
        // A record without a name gets this placeholder as caption; an existing system shows its
        // own name there.
        EXPECT_STREQ(caption, "[New system]");
        HWND page = Page(sheet);
        EXPECT_EQ(Caption(page), "Connection");
        help(sheet);
        EXPECT_EQ(IsDlgButtonChecked(page, kLan), BST_CHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_WIZBACK)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 20215)));  // the phonebook, for dial-up only
        win::test::SaveWindowPng(sheet, BinaryDir() + "/screenshots/quillsys_page1.png");
        Click(sheet, ID_WIZNEXT);

        page = Page(sheet);
        EXPECT_EQ(Caption(page), "Address/Contact");
        help(sheet);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 20217)));  // nothing to verify yet
        win::test::TypeDlgItemText(page, kAddress, "localhost");
        // Typing alone enables the button, with no need to leave the field first.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 20217)));
        Click(page, 20217);
        EXPECT_EQ(Text(page, kVerifyResult), "127.0.0.1");
        win::test::TypeDlgItemText(page, kContact, "Bob");
        win::test::TypeDlgItemText(page, kSite, "Lab floor");
        win::test::SaveWindowPng(sheet, BinaryDir() + "/screenshots/quillsys_page2.png");
        Click(sheet, ID_WIZNEXT);

        page = Page(sheet);
        EXPECT_EQ(Caption(page), "Name/Comments");
        help(sheet);
        EXPECT_EQ(Text(page, kName), "localhost");  // the address as entered, until named
        // Going back and forward again before a name is typed shows that the wizard moves freely
        // with just the proposed name in place.
        Click(sheet, ID_WIZBACK);
        EXPECT_EQ(Caption(Page(sheet)), "Address/Contact");
        Click(sheet, ID_WIZNEXT);
        page = Page(sheet);
        // Replaces the proposed localhost; the record must end up with Lab.
        win::test::TypeDlgItemText(page, kName, "Lab");
        win::test::TypeDlgItemText(page, kComments, "rack 4");
        win::test::SaveWindowPng(sheet, BinaryDir() + "/screenshots/quillsys_page3.png");
        Click(sheet, ID_WIZNEXT);

        page = Page(sheet);
        EXPECT_EQ(Caption(page), "SSL");
        help(sheet);
        // A new system starts without SSL, so the port can't be edited until a level is chosen;
        // the click on kSession below enables it.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kPort)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH)));
        Click(page, kSession);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kPort)));
        win::test::TypeDlgItemText(page, kPort, "1636");
        win::test::SaveWindowPng(sheet, BinaryDir() + "/screenshots/quillsys_page4.png");
        Click(sheet, ID_WIZFINISH);
    });
    // The boxes are printed on failure because a refused page shows its reason there.
    ASSERT_EQ(rc, 1) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(record.name, "Lab");
    EXPECT_EQ(record.serverAddress, "127.0.0.1");  // the name is stored as the address it resolved to
    EXPECT_EQ(record.hostName, "localhost");       // and beside it, for the certificate's check
    EXPECT_EQ(record.connectionType, CSystemInfo::kLan);
    EXPECT_EQ(record.contact, "Bob");
    EXPECT_EQ(record.location, "Lab floor");
    EXPECT_EQ(record.comments, "rack 4");
    // Level 1 stands for SSL during the whole session, the kSession button.
    EXPECT_EQ(record.sslLevel, 1);
    EXPECT_EQ(record.sslPort, 1636);
    EXPECT_TRUE(Boxes().empty());
    // One entry for each page in the order visited. The SSL page shares topic 20001 with the
    // connection page, so the first and last entries are equal.
    EXPECT_EQ(helped, (std::vector<std::string>{"20001 Server system: connection and SSL",
                                                "20002 Server system: address and contact",
                                                "20003 Server system: name and comments",
                                                "20001 Server system: connection and SSL"}));
    // Help must open in the program's own window and not be handed to the shell.
    EXPECT_TRUE(win::test::ShellOpened().empty());
    WinHelp(nullptr, nullptr, HELP_QUIT, 0);
}

TEST_F(Wizard, AnExistingSystemIsTabbedAndUnvisitedPagesKeepTheRecord)
{
    CSystemInfo record = Existing();
    int rc = Run(record, [](HWND sheet) {
        char caption[64] = {};
        GetWindowText(sheet, caption, sizeof caption);
        EXPECT_STREQ(caption, "Alpha");
        EXPECT_NE(GetDlgItem(sheet, ID_PSTABCONTROL), nullptr);
        // Goes straight to the SSL tab. The other three pages are not visited, so OK has to take
        // their values from the record, including the two-line comment.
        SendMessage(sheet, PSM_SETCURSEL, 3, 0);
        HWND page = Page(sheet);
        EXPECT_EQ(Caption(page), "SSL");
        EXPECT_EQ(IsDlgButtonChecked(page, kLoginOnly), BST_CHECKED);
        EXPECT_EQ(Text(page, kPort), "1636");
        Click(page, kNever);
        // With SSL off the port field is greyed, but its 1636 stays and is stored again; that is
        // why the expected record differs in the level alone.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kPort)));
        win::test::SaveWindowPng(sheet, BinaryDir() + "/screenshots/quillsys_tabbed.png");
        Click(sheet, IDOK);
    });
    ASSERT_EQ(rc, 1) << ::testing::PrintToString(Boxes());
    CSystemInfo expected = Existing();
    expected.sslLevel = 0;
    EXPECT_TRUE(record == expected);
}

TEST_F(Wizard, ANameIsKeptBesideTheAddressItResolvedTo)
{
    struct Case {
        const char* typed;
        const char* hostBefore;  // the record's name before, with its address 127.0.0.1
        const char* address;
        const char* hostName;
    } cases[] = {
        {"localhost", "", "127.0.0.1", "localhost"},
        {"127.0.0.1", "localhost", "127.0.0.1", ""},
        {nullptr, "localhost", "127.0.0.1", "localhost"},  // shown and saved again untouched
    };
    for (const auto& c : cases) {
        CSystemInfo record = Existing();
        record.serverAddress = "127.0.0.1";
        record.hostName = c.hostBefore;
        std::string shown;
        int rc = Run(record, [&](HWND sheet) {
            SendMessage(sheet, PSM_SETCURSEL, 1, 0);
            HWND page = Page(sheet);
            shown = Text(page, kAddress);
            // A null entry leaves the field untouched, which is a different case from typing the
            // same text again.
            if (c.typed) win::test::TypeDlgItemText(page, kAddress, c.typed);
            Click(sheet, IDOK);
        });
        ASSERT_EQ(rc, 1) << ::testing::PrintToString(Boxes());
        // With an empty host name the field falls back to the address, as in the first row.
        EXPECT_EQ(shown, *c.hostBefore ? c.hostBefore : "127.0.0.1") << c.hostBefore;
        EXPECT_EQ(record.serverAddress, c.address) << (c.typed ? c.typed : "untouched");
        EXPECT_EQ(record.hostName, c.hostName) << (c.typed ? c.typed : "untouched");
    }
}

// The name is changed on its page before Cancel, so the test shows that edits stay in the pages
// until the sheet is accepted.
TEST_F(Wizard, CancelLeavesTheRecord)
{
    CSystemInfo record = Existing();
    EXPECT_EQ(Run(record,
                  [](HWND sheet) {
                      SendMessage(sheet, PSM_SETCURSEL, 2, 0);
                      win::test::TypeDlgItemText(Page(sheet), kName, "Changed");
                      Click(sheet, IDCANCEL);
                  }),
              0);
    EXPECT_TRUE(record == Existing());
}

// Each row spoils one field of a valid record, so the one box that appears must come from that
// field. A null message checks that there is a refusal without fixing its wording. Letters in the
// port read as 0, hence the same message for abc and 0, while 70000 is over the range and gets
// another.
TEST_F(Wizard, EveryRefusalKeepsThePageOpenWithItsMessage)
{
    struct Case {
        const char* name;
        int page;            // the tab whose field is changed (0-3)
        int field;
        const char* text;    // typed into the field; null: a click on `field`
        const char* message;
        int activeAfter;     // the page that is shown afterwards
    } cases[] = {
        {"empty address", 1, kAddress, "", "Please enter a valid name or IP address of the server.", 1},
        {"empty name", 2, kName, "", "Please enter a valid system name.", 2},
        {"colon in the name", 2, kName, "a:b",
         "The system name contains invalid characters. Please enter a valid system name. The following characters are "
         "not allowed in the system name: \\ / : * ? \" < > |",
         2},
        {"dot-dot name", 2, kName, "..",
         "The system name cannot be \".\" or \"..\", begin or end with a blank, or hold control characters or "
         "quotation marks. Please enter a valid system name.",
         2},
        {"blank around the name", 2, kName, " Alpha", nullptr, 2},
        {"empty port", 3, kPort, "", "The SSL port cannot be left blank.", 3},
        {"port above 65535", 3, kPort, "70000", "The SSL port must be between 0 and 65535", 3},
        {"port of letters", 3, kPort, "abc", "With SSL in use, the SSL port must be between 1 and 65535.", 3},
        {"port 0", 3, kPort, "0", "With SSL in use, the SSL port must be between 1 and 65535.", 3},
    };
    for (const auto& c : cases) {
        win::test::ClearMessageBoxes();
        CSystemInfo record = Existing();
        // Stays -1 if the caption matches none of the four names, so an unexpected page fails the
        // check below.
        int active = -1;
        int rc = Run(record, [&](HWND sheet) {
            SendMessage(sheet, PSM_SETCURSEL, static_cast<WPARAM>(c.page), 0);
            win::test::TypeDlgItemText(Page(sheet), c.field, c.text);
            // OK from another page: the failing page comes forward.
            SendMessage(sheet, PSM_SETCURSEL, 0, 0);
            Click(sheet, IDOK);
            EXPECT_TRUE(IsWindowVisible(sheet)) << c.name;
            HWND page = Page(sheet);
            char caption[64] = {};
            GetWindowText(page, caption, sizeof caption);
            const char* names[] = {"Connection", "Address/Contact", "Name/Comments", "SSL"};
            for (int i = 0; i < 4; ++i)
                if (std::string(caption) == names[i]) active = i;
            // The cursor must be in the field at fault, not merely on its page, so that the user
            // can correct it at once.
            EXPECT_EQ(GetFocus(), GetDlgItem(page, c.field)) << c.name;
            // The sheet is still open after the refusal; without Cancel the run would not end and
            // give its 0.
            Click(sheet, IDCANCEL);
        });
        EXPECT_EQ(rc, 0) << c.name;
        EXPECT_EQ(active, c.activeAfter) << c.name;
        // One OK must give one box, even though the sheet has four pages to check.
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        if (c.message) {
            EXPECT_EQ(Boxes().front(), c.message) << c.name;
        }
        EXPECT_TRUE(record == Existing()) << c.name;
    }
}

// With SSL off a bad port doesn't stop OK: an empty field stores 0, and 99999 is dropped so that
// the record keeps 1636. With SSL on, 65535 is the highest port taken and 65536 keeps the sheet
// open.
TEST_F(Wizard, PortRulesAsATable)
{
    struct Case {
        int levelButton;
        const char* port;
        int rc;
        int storedPort;
    } cases[] = {
        {kNever, "", 1, 0},           // level 0: the port is not checked; empty reads as 0
        {kNever, "99999", 1, 1636},   // out of range: not stored
        {kLoginOnly, "443", 1, 443},
        {kSession, "65535", 1, 65535},
        {kSession, "65536", 0, 1636},
    };
    for (const auto& c : cases) {
        CSystemInfo record = Existing();
        int rc = Run(record, [&](HWND sheet) {
            SendMessage(sheet, PSM_SETCURSEL, 3, 0);
            HWND page = Page(sheet);
            Click(page, c.levelButton);
            // Choosing no SSL greys the port field; it is enabled by hand so that text can be
            // typed into it for those rows as well.
            EnableWindow(GetDlgItem(page, kPort), TRUE);
            win::test::TypeDlgItemText(page, kPort, c.port);
            Click(sheet, IDOK);
            // Closes the sheet where OK was refused; after an accepted OK it is no longer visible
            // and must not get a second click.
            if (IsWindowVisible(sheet)) Click(sheet, IDCANCEL);
        });
        EXPECT_EQ(rc, c.rc) << c.port;
        // After a refusal nothing was saved, so the stored port is compared just for accepted
        // rows.
        if (rc == 1) {
            EXPECT_EQ(record.sslPort, c.storedPort) << c.port;
        }
    }
}

TEST_F(Wizard, TheAcceptCheckKeepsTheSheetOpen)
{
    int calls = 0;
    // Returns 0 to refuse and 1 to accept. It captures nothing; the counter reaches it through the
    // user pointer handed to Edit.
    auto refuse = [](void* user, const CSystemInfo& record) {
        ++*static_cast<int*>(user);
        return record.name == "Taken" ? 0 : 1;
    };
    CSystemInfo record = Existing();
    int rc = Run(
        record,
        [](HWND sheet) {
            SendMessage(sheet, PSM_SETCURSEL, 2, 0);
            win::test::TypeDlgItemText(Page(sheet), kName, "Taken");
            Click(sheet, IDOK);
            EXPECT_TRUE(IsWindowVisible(sheet));
            // After the refusal the same page is still in front, so a new name can be typed
            // without choosing the tab again.
            win::test::TypeDlgItemText(Page(sheet), kName, "Free");
            Click(sheet, IDOK);
        },
        refuse, &calls);
    EXPECT_EQ(rc, 1);
    // Asked once for each OK: first with Taken, then with Free.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(record.name, "Free");
}

TEST_F(Wizard, AnUnresolvableNameIsSaidButDoesNotStopNext)
{
    CSystemInfo record;
    Run(record, [](HWND sheet) {
        Click(sheet, ID_WIZNEXT);
        // Names under .invalid are reserved and don't resolve, so the result doesn't depend on the
        // network the test runs in.
        win::test::TypeDlgItemText(Page(sheet), kAddress, "no-such-host.invalid");
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(Caption(Page(sheet)), "Name/Comments");
        Click(sheet, IDCANCEL);
    });
    // Comparing the whole list shows that the warning came exactly once and that Next added no
    // other box.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Unable to resolve IP address of this server from DNS. Please check the name "
                                                "or enter a valid IP address."});
}

// Typed as the README says, from the keys each page gives: the address on its page, then the
// system name over the one the name page proposes (the address), also when the page shows again.
TEST_F(Wizard, TheProposedNameGivesWayToTheNameTypedAtOnce)
{
    CSystemInfo record;
    int rc = Run(record, [](HWND sheet) {
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(GetFocus(), GetDlgItem(Page(sheet), kAddress));
        // Goes to whatever control has the focus, unlike TypeDlgItemText, which names its field.
        // The focus checks before each call to Type are therefore part of the test.
        win::test::Type("127.0.0.1");
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(Text(Page(sheet), kName), "127.0.0.1");
        EXPECT_EQ(GetFocus(), GetDlgItem(Page(sheet), kName));
        win::test::Type("Test server");
        EXPECT_EQ(Text(Page(sheet), kName), "Test server");
        // Leaves the page and returns, so that Lab must now replace a name the user typed, not the
        // proposed address.
        Click(sheet, ID_WIZBACK);
        Click(sheet, ID_WIZNEXT);
        EXPECT_EQ(GetFocus(), GetDlgItem(Page(sheet), kName));
        win::test::Type("Lab");
        EXPECT_EQ(Text(Page(sheet), kName), "Lab");
        Click(sheet, ID_WIZNEXT);
        Click(sheet, ID_WIZFINISH);
    });
    ASSERT_EQ(rc, 1) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(record.serverAddress, "127.0.0.1");
    EXPECT_EQ(record.name, "Lab");
}

// Code that knows the class just by its run-time record must be able to create a wizard and
// recognise its type, so both the name and the link to CObject are checked.
TEST(WizardClass, IsMadeByItsRunTimeClassRecord)
{
    CRuntimeClass* record = RUNTIME_CLASS(CSystemWizard);
    EXPECT_STREQ(record->m_lpszClassName, "CSystemWizard");
    EXPECT_TRUE(record->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    CObject* made = record->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), record);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    // CreateObject hands ownership to the caller, who deletes the object through the base pointer.
    delete made;
}

TEST_F(Wizard, DialUpWithoutDialUpNetworkingIsRefused)
{
    CSystemInfo record;
    Run(record, [](HWND sheet) {
        HWND page = Page(sheet);
        Click(page, kDialUp);
        // Choosing dial-up enables the phonebook button that is greyed for a LAN connection.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 20215)));
        Click(sheet, ID_WIZNEXT);
        // Unlike an address that can't be resolved, a missing dial-up connection stops Next, and
        // the first page stays in front.
        EXPECT_EQ(Caption(Page(sheet)), "Connection");
        Click(sheet, IDCANCEL);
    });
    // Looks at the last box, so the test doesn't depend on whether others came before it.
    EXPECT_EQ(Boxes().back(), "Invalid Dial-Up connection. Please select a valid Dial-Up connection.");
}

}  // namespace
