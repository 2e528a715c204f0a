// The designer started in this process against the process's private test server, as the
// login library starts it: an online launch line, the session through the hand-over, a
// program folder of its own and the program new applications start from in the server's
// store. Tests drive it through the frame's commands and script the dialogs and boxes.
#pragma once

#include "applications/vzwinapp.h"
#include "canvas/canvaspanes.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzui/end_designer.h"

#include <screenshots.h>
#include <server_world.h>
#include <win/dialog_testing.h>
#include <win/testing.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

// The session the login library would hand over through its pipe.
class SessionWinApp : public VZWinApp {
public:
    SessionWinApp() : VZWinApp(::GetModuleHandle(nullptr)) {}
    static inline std::string contextId, encodedPassword;

protected:
    bool ReadSession(std::string& context, std::string& encoded) override
    {
        context = contextId;
        encoded = encodedPassword;
        return true;
    }
};

class OnlineDesigner : public quillgate::test::ServerWorld {
protected:
    void SetUp() override
    {
        ServerWorld::SetUp();
        prog_ = dir_ / "prog";
        std::filesystem::create_directories(prog_);
        SetValue("ProgDir", prog_.string() + "/");
        // What an installation puts into the server's store for new applications.
        std::filesystem::path tpl = std::filesystem::path(server().config().storeRoot) / "templates" / "default.ed";
        std::filesystem::create_directories(tpl.parent_path());
        std::filesystem::copy_file(QUILL_DEFAULT_PROGRAM, tpl, std::filesystem::copy_options::overwrite_existing);
        static int users = 0;
        user_ = server().AddUser(std::to_string(3700 + ++users), "Good-pass-3700", true);
        NewSession();
        InstallCanvasPanes();
        VZController::SetFactory([]() -> VZController* { return new SessionWinApp; });
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    void TearDown() override
    {
        Stop();
        // What the client-server library saw, to tell a failure's cause.
        if (HasFailure()) std::cerr << ReadFile(prog_ / "QuillmakerLog.txt");
        VZController::SetFactory(nullptr);
        ServerWorld::TearDown();
    }

    // A fresh login: a designer that ends closes its session on the server.
    void NewSession()
    {
        quillgate::test::ReloginResult session = Relogin(user_.mailbox, "Good-pass-3700");
        ASSERT_EQ(session.rc, 0);
        SessionWinApp::contextId = session.contextId;
        SessionWinApp::encodedPassword = session.encodedPassword;
    }
    void WriteSettings(const std::string& text)
    {
        std::filesystem::create_directories(dir_ / "config" / "quillmaker");
        std::ofstream(dir_ / "config" / "quillmaker" / "QUILPREF.INI") << text;
    }
    // The launch line the login library writes (no secret in it).
    std::string LaunchLine() const
    {
        return "Quillmaker : Lab : test-system : 0 : 127.0.0.1 : 0 : 0 : 0 : " + user_.mailbox + " : 0 : 1 : 1 :  : 2 :  : " +
               std::to_string(server().config().ldapsPort) + " : 0 : 12345678";
    }
    void Start()
    {
        line_ = LaunchLine();
        app_ = std::make_unique<UIApp>("Quillmaker", nullptr, nullptr, line_.c_str(), SW_SHOW);
        app_->InitInstance();
        win::test::ProcessEvents();
    }
    void Stop() { EndDesigner(app_); }
    UIMDIFrame* Frame() const { return app_ ? app_->GetMainFrame() : nullptr; }
    VZWinApp* Controller() const { return dynamic_cast<VZWinApp*>(VZController::Get()); }
    // A command as the menu or its key gives it.
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        win::test::ProcessEvents();
    }
    bool Grayed(UINT id) const
    {
        return (GetMenuState(GetMenu(Frame()->GetHandle()), id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
    // The next application chooser: names typed into the file name box (and an ID into its box
    // when given), then OK, or Cancel.
    static void Choose(const std::string& names, int id = 0, const std::string& png = {})
    {
        win::test::ScriptNextDialog([names, id, png](HWND dialog) {
            win::test::TypeDlgItemText(dialog, 102, names.c_str());
            if (id) win::test::TypeDlgItemText(dialog, 104, std::to_string(id).c_str());
            if (!png.empty()) win::test::SaveWindowPng(dialog, quill::testing::ScreenshotPath("applications/" + png));
            win::test::ClickDlgButton(dialog, IDOK);
        });
    }
    static void CancelChooser()
    {
        win::test::ScriptNextDialog([](HWND dialog) { win::test::ClickDlgButton(dialog, IDCANCEL); });
    }
    static std::vector<std::string> Boxes()
    {
        return win::test::MessageBoxTexts();
    }
    std::string ActiveName() const
    {
        VZUserApp* app = Controller()->GetActiveUserApp();
        return app ? static_cast<const char*>(app->GetName()) : std::string();
    }
    std::filesystem::path LocalFile(const std::string& name) const { return prog_ / (name + ".ed"); }

    std::filesystem::path prog_;
    quill::testing::TestUser user_;
    std::string line_;
    std::unique_ptr<UIApp> app_;
};
