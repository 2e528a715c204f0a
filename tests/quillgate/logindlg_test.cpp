// The login dialog run offscreen by scripts: the system list, the buttons' states, the
// security line, deleting, and a failed login.
#include "server_world.h"

#include <quillinfo/systems_repository.h>

namespace quillgate::test {
namespace {

// Control ids the scripts pass to GetDlgItem, so they must stay equal to those in the dialog's
// template. kSystem is a combo box, and kAddEdit is one button whose caption changes with the
// selected system.
constexpr int kUser = 21000, kPassword = 21001, kSystem = 1000, kLocation = 21002, kAddEdit = 21011,
              kDelete = 1001, kSecurity = 1005, kVersion = 1002, kOk = 51001, kCancel = 51002;

// Reads at most 255 characters plus the terminator. The zeroed buffer makes an empty field come
// back as an empty string.
std::string Text(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Returns the entries in the list's own order, so comparing the result with a vector checks the
// sorting as well as the contents. If the count fails with CB_ERR (-1), the loop does not run and
// the result is empty.
std::vector<std::string> Entries(HWND dialog) {
    std::vector<std::string> entries;
    HWND list = GetDlgItem(dialog, kSystem);
    LRESULT n = SendMessage(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // CB_GETLBTEXT is given no buffer size, so this buffer has to hold the longest entry plus
        // its terminator: names of stored systems must stay within 127 characters.
        char text[128] = {};
        SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// Starting at -1 searches the list from its top. The whole entry has to match, not a prefix, and a
// name that is not listed gives CB_ERR (-1).
int IndexOf(HWND dialog, const std::string& name) {
    return static_cast<int>(SendMessage(GetDlgItem(dialog, kSystem), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(name.c_str())));
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

class LoginDialog : public ServerWorld {
protected:
    // Builds an entry that points at the running test server, with the port taken from its
    // configuration. The SSL level is passed on unchecked, so a test can also store one outside 0
    // to 2.
    static CSystemInfo System(const std::string& name, int sslLevel, const std::string& address = "127.0.0.1") {
        CSystemInfo s;
        s.name = name;
        s.serverAddress = address;
        s.location = "Main";
        s.sslLevel = sslLevel;
        s.sslPort = server().config().ldapsPort;
        return s;
    }
    // Fills the store the dialog lists its systems from, so tests call it before RunLogin. Set
    // changes the repository object and Write saves it. A failed ASSERT leaves this helper, not
    // the test that called it.
    void Store(std::initializer_list<CSystemInfo> systems) {
        CSystemsRepository repository(1);
        for (const auto& s : systems) ASSERT_TRUE(repository.Set(s));
        ASSERT_TRUE(repository.Write()) << repository.GetLastErrorText();
    }
    // Runs VZQuillmakerLogin with the script given; its result.
    int RunLogin(std::function<void(HWND)> script) {
        // The script has to be queued first, because the login call returns only after its dialog
        // has closed. The script runs inside that call and must therefore end by closing the
        // dialog, which the tests do with Cancel.
        win::test::ScriptNextDialog(std::move(script));
        return VZQuillmakerLogin();
    }
};

// Nothing is stored here, so the list holds just the entry for adding a system.
TEST_F(LoginDialog, WithoutKnownSystemsOnlyAddIsPossible)
{
    int rc = RunLogin([](HWND dialog) {
        EXPECT_EQ(Entries(dialog), std::vector<std::string>{"<new system>"});
        EXPECT_EQ(SendMessage(GetDlgItem(dialog, kSystem), CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(Text(dialog, kAddEdit), "&Add System");
        EXPECT_FALSE(Enabled(dialog, kDelete));
        // With user and password both filled in, the missing system is the one thing left that can
        // keep OK disabled.
        win::test::TypeDlgItemText(dialog, kUser, "1000");
        win::test::TypeDlgItemText(dialog, kPassword, "secret");
        EXPECT_FALSE(Enabled(dialog, kOk));
        EXPECT_EQ(Text(dialog, kSecurity), "");
        EXPECT_EQ(Text(dialog, kVersion), "Build Version: 5.1");
        win::test::ClickDlgButton(dialog, kCancel);
    });
    EXPECT_EQ(rc, 60);
    EXPECT_EQ(win::test::DialogsShown().back().caption, "Quillmaker");
}

TEST_F(LoginDialog, OkNeedsUserPasswordAndAKnownSystem)
{
    Store({System("Alpha", 0)});
    RunLogin([](HWND dialog) {
        // Each case sets all three inputs, so nothing carries over from the case before. The last
        // two differ in the system alone: OK goes from enabled to disabled when "<new system>" is
        // selected, with the user and password unchanged.
        struct Case {
            const char* user;
            const char* password;
            const char* system;
            bool ok;
        } cases[] = {
            {"", "", "Alpha", false},        {"1000", "", "Alpha", false}, {"", "pw", "Alpha", false},
            {"1000", "pw", "Alpha", true},   {"1000", "pw", "<new system>", false},
        };
        for (const auto& c : cases) {
            win::test::TypeDlgItemText(dialog, kUser, c.user);
            win::test::TypeDlgItemText(dialog, kPassword, c.password);
            win::test::SelectDlgItem(dialog, kSystem, IndexOf(dialog, c.system));
            EXPECT_EQ(Enabled(dialog, kOk), c.ok) << c.user << "/" << c.password << "/" << c.system;
        }
        win::test::ClickDlgButton(dialog, kCancel);
    });
}

TEST_F(LoginDialog, TheSecurityLineFollowsTheSelectedSystem)
{
    // Stored out of alphabetical order to show that the list sorts: "<" comes before the letters,
    // then LoginOnly, Never, Odd, Session. Level 7 has no security text, yet its system can still
    // be edited and deleted.
    Store({System("Never", 0), System("Session", 1), System("LoginOnly", 2), System("Odd", 7)});
    // The help page must be in the test's own folder before the script presses Help.
    std::filesystem::copy_file(BinaryDir() + "/help/quilldesk.html", dir_ / "help" / "quilldesk.html");
    RunLogin([](HWND dialog) {
        EXPECT_EQ(Entries(dialog), (std::vector<std::string>{"<new system>", "LoginOnly", "Never", "Odd", "Session"}));
        struct Case {
            const char* system;
            const char* line;
            const char* button;
            bool deletable;
        } cases[] = {
            {"Never", "Security: SSL disabled", "&Edit System", true},
            {"Session", "Security: SSL enabled for all operations.", "&Edit System", true},
            {"LoginOnly", "Security: SSL enabled for login and password change only.", "&Edit System", true},
            {"Odd", "", "&Edit System", true},
            {"<new system>", "", "&Add System", false},
        };
        // "<new system>" comes last, after real systems, so the loop also shows that the button
        // goes back to Add and that Delete is disabled again.
        for (const auto& c : cases) {
            win::test::SelectDlgItem(dialog, kSystem, IndexOf(dialog, c.system));
            EXPECT_EQ(Text(dialog, kSecurity), c.line) << c.system;
            EXPECT_EQ(Text(dialog, kAddEdit), c.button) << c.system;
            EXPECT_EQ(Enabled(dialog, kDelete), c.deletable) << c.system;
        }
        win::test::SelectDlgItem(dialog, kSystem, IndexOf(dialog, "Session"));
        win::test::TypeDlgItemText(dialog, kUser, "1000");
        win::test::SaveWindowPng(dialog, BinaryDir() + "/screenshots/quillgate_login.png");
        // Help opens the designer's help page from the help folder in the help window, at the
        // login's topic, inside the program.
        win::test::InterceptShell(true);
        win::test::ClickDlgButton(dialog, 51000);
        // With the interception on, an attempt to open the page outside the program would be
        // recorded here; an empty record shows that the help stayed inside.
        EXPECT_TRUE(win::test::ShellOpened().empty());
        EXPECT_NE(win::test::ShownHelp().page.find("help/quilldesk.htm"), std::string::npos);
        EXPECT_EQ(win::test::ShownHelp().topic, "20000");
        EXPECT_EQ(win::test::ShownHelp().topText, "The login dialog");
        // Closes the help, so that the F1 check below starts without a help window left over from
        // the button.
        WinHelp(nullptr, nullptr, HELP_QUIT, 0);
        // F1 in the user ID field asks the same.
        win::test::Key(GetDlgItem(dialog, kUser), VK_F1);
        // Lets pending messages be handled before the result of the key press is read.
        win::test::ProcessEvents();
        EXPECT_EQ(win::test::ShownHelp().topic, "20000");
        WinHelp(nullptr, nullptr, HELP_QUIT, 0);
        win::test::InterceptShell(false);
        // The fields explain themselves in tool tips, each the string of its control's id.
        HWND tip = FindWindow(TOOLTIPS_CLASS, nullptr);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 4);
        TOOLINFO tool{};
        char text[128] = {};
        tool.cbSize = sizeof tool;
        // With this flag uId is a window handle rather than a number. The tool tip finds its tool
        // by hwnd and uId together, so both must match what the dialog registered: itself and the
        // user ID field.
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, kUser));
        tool.lpszText = text;
        SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&tool));
        EXPECT_STREQ(text, "The mailbox number of the administrator");

        win::test::ClickDlgButton(dialog, kCancel);
    });
}

TEST_F(LoginDialog, DeletingAsksAndNoKeepsTheSystem)
{
    Store({System("Alpha", 0), System("Beta", 0)});
    RunLogin([](HWND dialog) {
        win::test::SelectDlgItem(dialog, kSystem, IndexOf(dialog, "Beta"));
        // The answer is queued before the click, because the question is asked and answered while
        // the click is being handled.
        win::test::AnswerNextMessageBox(IDNO);
        win::test::ClickDlgButton(dialog, kDelete);
        EXPECT_EQ(Entries(dialog), (std::vector<std::string>{"<new system>", "Alpha", "Beta"}));
        win::test::AnswerNextMessageBox(IDYES);
        win::test::ClickDlgButton(dialog, kDelete);
        EXPECT_EQ(Entries(dialog), (std::vector<std::string>{"<new system>", "Alpha"}));
        // After deleting Beta the selection falls back to "<new system>" and not to the neighbour
        // Alpha, which is why Delete is disabled next.
        EXPECT_EQ(SendMessage(GetDlgItem(dialog, kSystem), CB_GETCURSEL, 0, 0), IndexOf(dialog, "<new system>"));
        EXPECT_FALSE(Enabled(dialog, kDelete));
        win::test::ClickDlgButton(dialog, kCancel);
    });
    ASSERT_EQ(win::test::MessageBoxes().size(), 2u);
    EXPECT_EQ(win::test::MessageBoxes()[0].text, "Are you sure you want to delete 'Beta'?");
    EXPECT_EQ(win::test::MessageBoxes()[0].caption, "Confirm System Delete");
    CSystemInfo found;
    // A new repository object reads what was stored, so this shows that the deletion lasts
    // although the dialog was then cancelled.
    CSystemsRepository stored(1);
    EXPECT_FALSE(stored.GetByName("Beta", found));
    EXPECT_TRUE(stored.GetByName("Alpha", found));
}

TEST_F(LoginDialog, AFailedLoginKeepsUserLocationAndSystem)
{
    server().AddUser("3201", "Dialog-pass-3201", true);
    Store({System("Alpha", 0), System("Beta", 0)});
    int rc = RunLogin([](HWND dialog) {
        // Beta is at index 2, behind "<new system>" and Alpha, so a selection reset to the top of
        // the list would be noticed below.
        win::test::SelectDlgItem(dialog, kSystem, IndexOf(dialog, "Beta"));
        win::test::TypeDlgItemText(dialog, kUser, "3201");
        win::test::TypeDlgItemText(dialog, kPassword, "wrong-password");
        win::test::TypeDlgItemText(dialog, kLocation, "Main");
        win::test::ClickDlgButton(dialog, kOk);
        ASSERT_TRUE(IsWindow(dialog));
        EXPECT_EQ(Text(dialog, kUser), "3201");
        EXPECT_EQ(Text(dialog, kLocation), "Main");
        // The password is the one field cleared after the failure, and without it OK is disabled
        // again until a new one is typed.
        EXPECT_EQ(Text(dialog, kPassword), "");
        EXPECT_EQ(SendMessage(GetDlgItem(dialog, kSystem), CB_GETCURSEL, 0, 0), IndexOf(dialog, "Beta"));
        EXPECT_FALSE(Enabled(dialog, kOk));
        win::test::ClickDlgButton(dialog, kCancel);
    });
    // The refused attempt does not end the call; 60 is the result once the script has cancelled
    // the dialog.
    EXPECT_EQ(rc, 60);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Login Failed.  Please contact your administrator."});
}

TEST_F(LoginDialog, AnUnknownLocationIsRefused)
{
    // The user and password are valid, so the location alone can make this login fail.
    server().AddUser("3202", "Dialog-pass-3202", true);
    Store({System("Alpha", 0)});
    RunLogin([](HWND dialog) {
        // "<new system>" sorts first and is selected at the start.
        EXPECT_EQ(SendMessage(GetDlgItem(dialog, kSystem), CB_GETCURSEL, 0, 0), IndexOf(dialog, "<new system>"));
        win::test::SelectDlgItem(dialog, kSystem, IndexOf(dialog, "Alpha"));
        win::test::TypeDlgItemText(dialog, kUser, "3202");
        win::test::TypeDlgItemText(dialog, kPassword, "Dialog-pass-3202");
        // The characters "*)(" have a meaning in directory filters. Here they must count as plain
        // text of a name that does not exist, and the message repeats them as typed.
        win::test::TypeDlgItemText(dialog, kLocation, "Nowhere*)(");
        win::test::ClickDlgButton(dialog, kOk);
        // Closes the dialog if it is still open after the refusal, so that RunLogin returns.
        if (IsWindowVisible(dialog)) win::test::ClickDlgButton(dialog, kCancel);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Could not determine a location ID from Location: Nowhere*)(."});
}

// The current page of a property sheet.
HWND SheetPage(HWND sheet) {
    // The sheet's answer is read from its DWLP_MSGRESULT slot. It must be fetched right after the
    // message, since a later one may overwrite it.
    SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    return reinterpret_cast<HWND>(GetWindowLongPtr(sheet, DWLP_MSGRESULT));
}

TEST_F(LoginDialog, AddingAndRenamingSystemsThroughTheWizard)
{
    Store({System("Alpha", 0)});
    RunLogin([](HWND dialog) {
        // Add: a name that is taken is refused with a message, the sheet stays; another is stored.
        win::test::SelectDlgItem(dialog, kSystem, IndexOf(dialog, "<new system>"));
        // SheetPage is asked again after each move, because the field ids belong to the page then
        // showing. The taken name is refused at Finish, on a later page than the name field, so
        // the script goes Back once before it types "Gamma".
        win::test::ScriptNextDialog([](HWND sheet) {
            win::test::ClickDlgButton(sheet, ID_WIZNEXT);
            win::test::TypeDlgItemText(SheetPage(sheet), 20209, "127.0.0.1");
            win::test::ClickDlgButton(sheet, ID_WIZNEXT);
            win::test::TypeDlgItemText(SheetPage(sheet), 20203, "Alpha");
            win::test::ClickDlgButton(sheet, ID_WIZNEXT);
            win::test::ClickDlgButton(sheet, ID_WIZFINISH);
            EXPECT_TRUE(IsWindowVisible(sheet));
            win::test::ClickDlgButton(sheet, ID_WIZBACK);
            win::test::TypeDlgItemText(SheetPage(sheet), 20203, "Gamma");
            win::test::ClickDlgButton(sheet, ID_WIZNEXT);
            win::test::ClickDlgButton(sheet, ID_WIZFINISH);
        });
        win::test::ClickDlgButton(dialog, kAddEdit);
        EXPECT_EQ(Entries(dialog), (std::vector<std::string>{"<new system>", "Alpha", "Gamma"}));
        EXPECT_EQ(SendMessage(GetDlgItem(dialog, kSystem), CB_GETCURSEL, 0, 0), IndexOf(dialog, "Gamma"));
        EXPECT_EQ(Text(dialog, kAddEdit), "&Edit System");
        // The keys go on to what the login still needs.
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kUser));
        // Fills the user ID now, so that after the edit below the password is the next empty field
        // and gets the focus instead.
        win::test::TypeDlgItemText(dialog, kUser, "2000");

        // Edit: a new name replaces the old entry and is selected.
        win::test::SelectDlgItem(dialog, kSystem, IndexOf(dialog, "Alpha"));
        win::test::ScriptNextDialog([](HWND sheet) {
            // Editing shows the pages as a sheet with OK instead of a wizard, so the page with the
            // name is selected directly by its zero-based index.
            SendMessage(sheet, PSM_SETCURSEL, 2, 0);
            win::test::TypeDlgItemText(SheetPage(sheet), 20203, "Gamma");
            win::test::ClickDlgButton(sheet, IDOK);  // another system's name: refused
            EXPECT_TRUE(IsWindowVisible(sheet));
            win::test::TypeDlgItemText(SheetPage(sheet), 20203, "Delta");
            win::test::ClickDlgButton(sheet, IDOK);
        });
        win::test::ClickDlgButton(dialog, kAddEdit);
        EXPECT_EQ(Entries(dialog), (std::vector<std::string>{"<new system>", "Delta", "Gamma"}));
        EXPECT_EQ(SendMessage(GetDlgItem(dialog, kSystem), CB_GETCURSEL, 0, 0), IndexOf(dialog, "Delta"));
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kPassword));
        win::test::ClickDlgButton(dialog, kCancel);
    });
    // One box per refused name, in the order tried; the accepted names "Gamma" and "Delta" brought
    // none.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "A system named \"Alpha\" already exists. Please enter another system name.",
                           "A system named \"Gamma\" already exists. Please enter another system name."}));
    CSystemsRepository stored(1);
    CSystemInfo found;
    EXPECT_TRUE(stored.GetByName("Delta", found));
    // The renamed system kept Alpha's address, and Alpha itself is gone: the edit replaced the
    // entry and did not add a second one.
    EXPECT_EQ(found.serverAddress, "127.0.0.1");
    EXPECT_FALSE(stored.GetByName("Alpha", found));
    EXPECT_TRUE(stored.GetByName("Gamma", found));
}

}  // namespace
}  // namespace quillgate::test
