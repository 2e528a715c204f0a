// Window objects under the real window layer: response tables, command routing through an MDI
// frame, command enablers, the application's loop with its keys, closing and exceptions.
#include <owl/owl.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Handlers append here in the order they run, so one comparison checks who was called, how often
// and in what order. Tests clear it just before the step they look at.
std::vector<std::string> g_log;
void Log(const std::string& s) { g_log.push_back(s); }

// Lies in the range from WM_USER up, which Windows leaves to the program, so it cannot be mistaken
// for a system message.
constexpr UINT kUserMsg = WM_USER + 1001;

// An MDI child that logs what reaches it under its own title, which lets a test tell two open
// children apart. Its answer to closing is set by the test.
class Child : public TMDIChild {
public:
    Child(TMDIClient& client, const char* title, bool* deleted = nullptr)
        : TMDIChild(client, title), Deleted(deleted) {}
    ~Child() override {
        if (Deleted) *Deleted = true;
    }
    // Logs before answering, so a refusal leaves a trace as well.
    bool CanClose() override {
        Log(Title + " asked");
        return AllowClose;
    }
    bool AllowClose = true;
    // Set to true by the destructor; null when the test does not watch for deletion. The bool must
    // outlive the child.
    bool* Deleted;

    void CmChildOnly() { Log(Title + " 301"); }
    void CmShared() { Log(Title + " 302"); }
    void CeShared(TCommandEnabler& ce) { ce.SetCheck(TCommandEnabler::Checked); }
    // Windows sends this message both to the child that loses activation and to the one that gains
    // it. Only the latter logs, so a switch leaves a single line.
    void EvMDIActivate(HWND activated, HWND deactivated) {
        if (activated == GetHandle()) Log(Title + " active");
        (void)deactivated;
        // The base class still needs the message for its own handling, which this override would
        // otherwise cut off.
        TMDIChild::EvMDIActivate(activated, deactivated);
    }

    DECLARE_RESPONSE_TABLE(Child);
};

DEFINE_RESPONSE_TABLE1(Child, TMDIChild)
    EV_COMMAND(301, CmChildOnly),
    EV_COMMAND(302, CmShared),
    EV_COMMAND_ENABLE(302, CeShared),
    EV_WM_MDIACTIVATE,
END_RESPONSE_TABLE;

class Client : public TMDIClient {
public:
    void CmTileChildren() { Log("client tile"); }
    DECLARE_RESPONSE_TABLE(Client);
};

DEFINE_RESPONSE_TABLE1(Client, TMDIClient)
    EV_COMMAND(CM_TILECHILDREN, CmTileChildren),
END_RESPONSE_TABLE;

// Exists to give the frame a second, inherited response table: 400 is handled only here, while 401
// is handled here and again in the derived class.
class BaseFrame : public TMDIFrame {
public:
    using TMDIFrame::TMDIFrame;
    void CmBase() { Log("base 400"); }
    // Not virtual, so only the order in which the tables are searched decides whether this or the
    // derived handler runs.
    void CmHidden() { Log("base 401"); }
    DECLARE_RESPONSE_TABLE(BaseFrame);
};

DEFINE_RESPONSE_TABLE1(BaseFrame, TMDIFrame)
    EV_COMMAND(400, CmBase),
    EV_COMMAND(401, CmHidden),
END_RESPONSE_TABLE;

class Frame : public BaseFrame {
public:
    explicit Frame(TMDIClient& client) : BaseFrame("Frame", nullptr, client) {}
    void CmShared() { Log("frame 302"); }
    void CmHidden() { Log("frame 401"); }
    // One handler serves the whole range and gets the id as its argument; the tests try both ends,
    // 4211 and 4220.
    void CmRange(UINT id) { Log("range " + std::to_string(id)); }
    void CmThrow() { throw std::runtime_error("handler failed"); }
    void CeGray(TCommandEnabler& ce) { ce.Enable(false); }
    LRESULT EvUser(WPARAM wp, LPARAM lp) {
        Log("user " + std::to_string(wp));
        // Returning lp + 1 shows that the parameter arrives and the result travels back: 41 comes
        // out as 42.
        return lp + 1;
    }
    // Keeps the size for the test, then lets the base class do the layout that fits the MDI client
    // into the frame.
    void EvSize(UINT type, const TSize& size) {
        LastSize = size;
        (void)type;
        BaseFrame::EvSize(type, size);
    }
    TSize LastSize;

    DECLARE_RESPONSE_TABLE(Frame);
};

DEFINE_RESPONSE_TABLE1(Frame, BaseFrame)
    EV_COMMAND(302, CmShared),
    EV_COMMAND(401, CmHidden),
    EV_COMMAND_RANGE(4211, 4220, CmRange),
    EV_COMMAND(500, CmThrow),
    EV_COMMAND_ENABLE(303, CeGray),
    EV_MESSAGE(kUserMsg, EvUser),
    EV_WM_SIZE,
END_RESPONSE_TABLE;

// An application whose loop is driven by a script run at the first idle moment.
class App : public TApplication {
public:
    App() : TApplication("OwlTest") {}
    // The client comes first because the frame takes it by reference. Neither is deleted here; the
    // frame goes when the application object is destroyed.
    void InitMainWindow() override {
        client = new Client;
        frame = new Frame(*client);
        SetMainWindow(frame);
    }
    // Runs at most one step per call, so the messages a step causes are handled by the loop before
    // the next step starts.
    bool IdleAction(long count) override {
        if (!script.empty()) {
            auto step = std::move(script.front());
            // Removed before it runs, so a step that throws is not repeated at the next idle
            // moment.
            script.erase(script.begin());
            step();
        }
        return TApplication::IdleAction(count);
    }
    // The exception arrives as a pointer without a type, and rethrowing it is the way to reach its
    // text. Logging in place of a message box keeps the test from waiting for a user.
    void UnhandledException(std::exception_ptr e) override {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            Log(std::string("caught ") + x.what());
        }
    }
    Client* client = nullptr;
    Frame* frame = nullptr;
    std::vector<std::function<void()>> script; // one step per idle moment
};

class OwlWindowTest : public ::testing::Test {
protected:
    // InitInstance creates the windows through InitMainWindow, so the show command has to be set
    // before it, and frame and client are valid only after it.
    void SetUp() override {
        g_log.clear();
        app = std::make_unique<App>();
        app->nCmdShow = SW_SHOW;
        app->InitInstance();
        ASSERT_TRUE(app->frame->GetHandle());
        ASSERT_TRUE(app->client->GetHandle());
    }
    // Has the form of a menu choice: notification code 0 and no control handle. SendMessage
    // returns after the handler has run, so the log can be read at once.
    void Command(UINT id) { app->frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // The child is made with new and never deleted by the tests: it goes when its window closes or
    // with the application. Handling the pending events lets the activation finish, so the child
    // opened last is the active one.
    Child* Open(const char* title, bool* deleted = nullptr) {
        auto* c = new Child(*app->client, title, deleted);
        EXPECT_TRUE(c->Create());
        win::test::ProcessEvents();
        return c;
    }
    std::unique_ptr<App> app;
};

TEST_F(OwlWindowTest, CommandsFindTheirHandlerAlongTheRoute) {
    // No child: the client's own table, then the frame's tables (derived before base).
    struct Case {
        UINT id;
        const char* handler;
    } noChild[] = {{CM_TILECHILDREN, "client tile"}, {302, "frame 302"}, {400, "base 400"},
                   {401, "frame 401"},               {4211, "range 4211"}, {4220, "range 4220"}};
    for (const Case& c : noChild) {
        g_log.clear();
        Command(c.id);
        ASSERT_EQ(g_log, std::vector<std::string>{c.handler}) << c.id;
    }
    g_log.clear();
    // One past the end of the range 4211 to 4220.
    Command(4221); // no handler: nothing happens
    EXPECT_TRUE(g_log.empty());

    // With an active child its table comes first; what it lacks goes on to the frame.
    Open("A");
    // A has handlers for the same ids but is no longer active; the exact comparison below fails if
    // it answers too.
    Open("B");
    g_log.clear();
    Case withChild[] = {{301, "B 301"}, {302, "B 302"}, {401, "frame 401"}, {CM_TILECHILDREN, "client tile"}};
    for (const Case& c : withChild) {
        g_log.clear();
        Command(c.id);
        ASSERT_EQ(g_log, std::vector<std::string>{c.handler}) << c.id;
    }
}

TEST_F(OwlWindowTest, MessagesAndWindowMessagesReachTheirHandlers) {
    EXPECT_EQ(app->frame->SendMessage(kUserMsg, 7, 41), 42);
    EXPECT_EQ(g_log, std::vector<std::string>{"user 7"});
    app->frame->MoveWindow(10, 10, 500, 400, true);
    win::test::ProcessEvents();
    TRect client = app->frame->GetClientRect();
    EXPECT_EQ(app->frame->LastSize, TSize(client.Width(), client.Height()));
    // The frame's default size handling still lays the MDI client over the client area.
    EXPECT_EQ(app->client->GetClientRect().Size(), client.Size());
}

TEST_F(OwlWindowTest, PopupMenusAskTheCommandEnablers) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 302, "Shared");
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenu(popup, MF_STRING, 303, "Gray");
    AppendMenu(popup, MF_STRING, 400, "No enabler");
    // Only the child has an enabler for 302, so an active child is needed for that item to be
    // checked.
    Open("A");
    // Sent by hand, since the popup is never opened or attached to a menu bar.
    app->frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, 0));
    EXPECT_EQ(GetMenuState(popup, 302, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), MF_CHECKED); // the child's
    EXPECT_EQ(GetMenuState(popup, 303, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);                 // the frame's
    // Command 400 has a handler but no enabler, and such an item stays enabled and unchecked.
    EXPECT_EQ(GetMenuState(popup, 400, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), 0u);
    DestroyMenu(popup);
}

TEST_F(OwlWindowTest, ClosingAChildAsksItAndDeletesItsObject) {
    bool deletedA = false, deletedB = false;
    Child* a = Open("A", &deletedA);
    Child* b = Open("B", &deletedB);
    b->AllowClose = false;
    g_log.clear();
    b->SendMessage(WM_CLOSE);
    EXPECT_EQ(g_log, std::vector<std::string>{"B asked"});
    EXPECT_FALSE(deletedB);
    EXPECT_TRUE(b->IsWindow());

    // The frame asks every child; one refusal keeps everything.
    g_log.clear();
    // B still refuses here, so the application as a whole may not close.
    EXPECT_FALSE(app->CanClose());
    b->AllowClose = true;
    a->SendMessage(WM_CLOSE);
    EXPECT_TRUE(deletedA);
    EXPECT_EQ(app->client->GetChildren().size(), 1u);
    EXPECT_EQ(app->client->GetActiveMDIChild(), b);
}

TEST_F(OwlWindowTest, TheLoopTranslatesKeysShowsExceptionsAndEndsWithTheMainWindow) {
    // Ctrl+R gives 4212, inside the frame's range, and F9 gives 500, whose handler throws.
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'R', 4212}, {FVIRTKEY, VK_F9, 500}};
    app->SetAccelerators(CreateAcceleratorTable(keys, 2));
    bool deleted = false;
    Open("A", &deleted);
    // Opened last and so active, which makes Ctrl+F6 in the script move on to A.
    Open("B");
    app->script = {
        [] { win::test::Key(GetFocus(), 'R', MK_CONTROL); },
        [] { win::test::Key(GetFocus(), VK_F9); },              // its handler throws: shown, the loop goes on
        [] { win::test::Key(GetFocus(), VK_F6, MK_CONTROL); }, // MDI key: the next child
        [&] { app->frame->PostMessage(WM_CLOSE); },
    };
    // Opening the children logged their activation, which is not part of the expected sequence.
    g_log.clear();
    EXPECT_EQ(app->MessageLoop(), 0);
    // The close command asks A and then B; both agree, so the frame goes and the loop returns 0.
    EXPECT_EQ(g_log, (std::vector<std::string>{"range 4212", "caught handler failed", "A active", "A asked",
                                               "B asked"}));
    EXPECT_FALSE(app->frame->IsWindow());
    // Done inside the test while the local flag still exists; the fixture would destroy the
    // application only after the body, when the child's pointer to it would dangle.
    app.reset(); // deletes the frame and with it the children's objects
    EXPECT_TRUE(deleted);
}

TEST_F(OwlWindowTest, ChildStylesAndClasses) {
    Child* a = Open("A");
    char name[64];
    GetClassName(a->GetHandle(), name, sizeof name);
    EXPECT_STREQ(name, "OwlMDIChild");
    EXPECT_TRUE(a->Attr.Style & WS_CHILD);
    // The handle leads back to the very object that was created, not to a second wrapper.
    EXPECT_EQ(TWindow::GetWindowPtr(a->GetHandle()), a);
    EXPECT_EQ(TWindow::GetWindowPtr(app->client->GetHandle()), app->client);
}

} // namespace
