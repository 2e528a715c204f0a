// The real designer started in this process with the application controller in local mode
// and open applications over real page windows: each application record is made over the
// program its page window shows, as opening it does. The controller's active application is
// the one whose program the frame shows.
#pragma once

#include "../canvas/page_fixture.h"

#include "applications/vzusrapp.h"
#include "applications/vzwinapp.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"

#include <quillcore.h>
#include <win/dialog_testing.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class TestWinApp : public VZWinApp {
public:
    TestWinApp() : VZWinApp(::GetModuleHandle(nullptr)) {}
    VZUserApp* GetActiveUserApp() override
    {
        UIMDIFrame* frame = UIApp::MainFrame();
        Program* program = frame ? frame->GetCurrentProgram() : nullptr;
        for (auto& app : apps)
            if (program && app->GetProgram() == program)
                return app.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<VZUserApp>> apps;
};

class ControllerWindowTest : public PageWindowTest {
protected:
    void SetUp() override
    {
        PageWindowTest::SetUp();
        // The program folder is the test's own folder, where its program files live.
        std::ofstream(dir.root() + "/config/quillmaker/registry.conf")
            << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\nProgDir=" << dir.root() << "/\n";
        VZController::SetFactory([]() -> VZController* { return new TestWinApp; });
        Start();
        Frame()->MoveWindow(0, 0, 900, 640, true);
        controller = dynamic_cast<TestWinApp*>(VZController::Get());
        ASSERT_NE(controller, nullptr);
        win::test::ClearMessageBoxes();
        win::test::ClearDialogsShown();
    }
    void TearDown() override
    {
        PageWindowTest::TearDown();
        VZController::SetFactory(nullptr);
    }

    // A program file of the name opened in a page window, and its application record.
    VZUserApp* OpenApp(const std::string& name)
    {
        std::string path = dir.root() + "/" + name + ".ed";
        auto* program = new Program(path.c_str(), 0);
        auto* main = new Page(program, "Main", MainPageType, 0);
        program->AddPage(main);
        main->AddSubPageBlocks(MainPageType);
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
        EditChild* pane = Open(path);
        EXPECT_NE(pane, nullptr);
        auto app = std::make_unique<VZUserApp>(path.c_str());
        app->SetProgram(Frame()->GetCurrentProgram());
        app->LoadItemsOfMedia(FALSE);
        app->LoadItemsOfMedia(TRUE);
        controller->apps.push_back(std::move(app));
        return controller->apps.back().get();
    }
    // Brings the application's page window to the front, as opening it again does.
    EditChild* Activate(VZUserApp* app) { return Open(app->GetProgram()->FilePath()); }
    // Adds a voice (or fax) item to the application through its item list, as the item
    // editor's Add does.
    void AddItem(VZUserApp* app, bool fax, const char* name, SHORT id, const char* description = "")
    {
        const WORD list = fax ? 25252 : 25251;
        std::unique_ptr<VZSoftRec> item(fax ? app->NewFaxItemRecord() : app->NewVoiceItemRecord());
        VZFieldValue(fax ? 25320 : 25300, item.get()).SetText(name);
        VZFieldValue(fax ? 25321 : 25301, item.get()).SetInt16(id);
        VZFieldValue(fax ? 25322 : 25302, item.get()).SetText(description);
        VZFieldValue field(list, app);
        VZRecArray changes(field.AsRecArray());
        changes.Add(item.get());
        field.SetRecArray(changes);
        EXPECT_TRUE(app->Commit()) << name;
    }
    static VZSoftRec* ItemAt(VZUserApp* app, int index, bool fax = false)
    {
        return static_cast<VZSoftRec*>((fax ? app->GetFaxItems() : app->GetVoiceItems())->GetAt(index));
    }
    static std::vector<std::string> ItemNames(VZSoftRec* app, bool fax)
    {
        std::vector<std::string> names;
        VZRecArray* items = VZFieldValue(fax ? 25252 : 25251, app).AsRecArray();
        for (int i = 0; i < items->GetSize(); ++i) {
            VZSoftRec* r = items->PeekAt(i);
            names.push_back(std::string(VZFieldValue(fax ? 25320 : 25300, r).AsText()) + ":" +
                            std::to_string(VZFieldValue(fax ? 25321 : 25301, r).AsInt16()));
        }
        return names;
    }
    static std::vector<std::string> Boxes()
    {
        return win::test::MessageBoxTexts();
    }
    void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        win::test::ProcessEvents();
    }
    bool Grayed(UINT id) { return GetMenuState(Frame()->GetMenu(), id, MF_BYCOMMAND) & MF_GRAYED; }

    TestWinApp* controller = nullptr;
};
