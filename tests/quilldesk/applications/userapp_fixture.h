// The designer's frame with its canvas, a program folder of the test's own and the
// client-server library offline, so application records open their programs in real page
// windows. A test answers server results the real library cannot give offline through the
// record's call table; the messages shown are read back from the scripted message boxes.
#pragma once

#include "vzsdo/soft_fixture.h"
#include "vzui/frame_fixture.h"
#include "vzui/recording_controller.h"

#include "applications/vzitems.h"
#include "applications/vzresperm.h"
#include "applications/vzusrapp.h"
#include "applications/vzusrapp_calls.h"
#include "canvas/canvaspanes.h"
#include "model/modelhooks.h"
#include "model/uifile.h"
#include "model/uiprog.h"
#include "vzsdo/fieldvalue.h"

#include <quillcore.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// What the injected exports were asked, and what they answer.
struct InjectedServer {
    static inline std::vector<std::string> calls;
    static inline int answer = 0;
    static int Save(int, int id, int complete, int type, VZFileInfo*)
    {
        calls.push_back("save " + std::to_string(id) + " complete " + std::to_string(complete) + " type " +
                        std::to_string(type));
        return answer;
    }
    static int SaveAs(int, int oldId, int, int, int newId, const char* name, int, int, VZFileInfo*)
    {
        calls.push_back("saveas " + std::to_string(oldId) + " -> " + std::to_string(newId) + " " + name);
        return answer;
    }
    static int Open(const VZFileRequest* r, VZFileInfo*)
    {
        calls.push_back("open " + std::to_string(r->appId));
        return answer;
    }
    static int New(const VZFileRequest* r, VZFileInfo*)
    {
        calls.push_back("new " + std::to_string(r->appId));
        return answer;
    }
    static int Properties(VZFileInfo* info)
    {
        calls.push_back(std::string("properties ") + info->appDescr);
        return answer;
    }
    static int Close(int, int id)
    {
        calls.push_back("close " + std::to_string(id));
        return answer;
    }
    static int Import(const VZImportList* list) { return Imports("import", list); }
    static int FromQW(const VZImportList* list) { return Imports("open imports", list); }
    static int Imports(const char* what, const VZImportList* list)
    {
        std::string text = what;
        for (const VZImportedApp* a = list->imports; a && a->appId; ++a) text += " " + std::to_string(a->appId);
        calls.push_back(text);
        return answer;
    }
    static int Recovery(VZRecoveryInfo*)
    {
        calls.push_back("recovery");
        return answer;
    }
};

// The frame's controller, which also starts the auto-save timer when an application opens.
class UserAppController : public RecordingController {
public:
    void StartAutoSaveTimer() override { calls.push_back("StartAutoSave"); }
};

// The soft records' controller, making the application's typed records as the real one does.
class UserAppSoftController : public TestController {
public:
    VZSoftRec* CreateTypedRecord(WORD id) override
    {
        switch (id) {
        case VZResPermItem::kRecordID: return new VZResPermItem;
        case VZVoiceItem::kRecordID: return new VZVoiceItem;
        case VZFaxItem::kRecordID: return new VZFaxItem;
        case VZUserApp::kRecordID: return new VZUserApp(static_cast<const char*>(nullptr));
        default: return TestController::CreateTypedRecord(id);
        }
    }
};

class UserAppFrameTest : public FrameTest {
protected:
    void SetUp() override
    {
        progs = dir.root() + "/progs/";
        std::filesystem::create_directories(progs + "default");
        WriteRegistry("");
        InstallCanvasPanes();
        controller = new UserAppController;
        controller->local = true;
        VZController::Set(controller);  // the application object deletes it at exit
        VZSoftObj::Initialize(&soft);
        soft.localMode = TRUE;
        ASSERT_TRUE(StartLibrary());
        serverApps = std::make_unique<VZUserApp>(static_cast<const char*>(nullptr));
        soft.lists[2306] = VZFieldValue(VZUserApp::kImports, serverApps.get());
        VZUserAppServer() = VZUserAppCalls{};
        InjectedServer::calls.clear();
        InjectedServer::answer = 0;
        Start();
        // Offline a new application starts from the installation's template.
        WriteProgram(progs + "default/default.ed", false);
        win::test::ClearMessageBoxes();
    }
    void TearDown() override
    {
        for (auto& a : apps)
            if (Program* p = a->GetProgram()) p->ClearModified();  // no save question at the end
        Stop();
        apps.clear();
        serverApps.reset();
        VZUserAppServer() = VZUserAppCalls{};
        VZSoftObj::Initialize(nullptr);
        VZController::Set(nullptr);
        unsetenv("QUILL_CONFIG");
    }

    // The product's registry values: the program folder and the lines given.
    void WriteRegistry(const std::string& lines)
    {
        std::ofstream(dir.root() + "/registry.conf")
            << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvan\\Tessavone\\Quillmaker]\nProgDir=" << progs << "\n" << lines;
        setenv("QUILL_CONFIG", (dir.root() + "/registry.conf").c_str(), 1);
    }
    // The client-server library, offline for the whole process (it cannot go back online).
    virtual bool StartLibrary()
    {
        static const bool offline = VZInitQuillmaker(0, 1, 0, "", "", nullptr, 0, "", 0, 0, "", "", 636, 0) == 0;
        return offline;
    }

    // A program file with a Begin block, and with an End block behind it when complete.
    std::string WriteProgram(const std::string& path, bool complete)
    {
        auto* program = new Program(path.c_str(), 0);
        auto* main = new Page(program, "Main", MainPageType, 0);
        program->AddPage(main);
        main->AddSubPageBlocks(MainPageType);
        if (complete)
            AddEndBehindBegin(main);
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
        if (Frame() && Frame()->GetCurrentProgram()) Frame()->GetCurrentProgram()->Activate();
        return path;
    }

    // A new End block on the page at the point; null, and nothing added, when the engine
    // refused it.
    static PowerBlock* AddEndBlock(Page* page, const char* name, int x, int y)
    {
        PowerBlockIcon* icon = PaletteIconSet::FindIconByType(EndBlockType);
        page->Activate();
        int retry = 0;
        auto* end = new PowerBlock(page, name, icon->info, icon, x, y, retry);
        if (!end->handle)
            return nullptr;
        page->AddPowerBlock(end);
        return end;
    }
    // An End block behind the Begin block of the main page: the program is complete.
    static void AddEndBehindBegin(Page* main)
    {
        PowerBlock* end = AddEndBlock(main, "End", 300, 120);
        ASSERT_NE(end, nullptr);
        PowerBlock* begin = main->FindPowerBlock("Begin");
        ASSERT_NE(begin->AddGoto(end, "Start", 0), nullptr);
        Hooks().UpdateFinishedState(begin);  // as the canvas does after a new line
    }
    // An End block behind the Begin block of the open application's main page: complete.
    void MakeComplete(VZUserApp* app)
    {
        AddEndBehindBegin(app->GetProgram()->FindMainPage());
        ASSERT_TRUE(app->IsComplete());
    }

    // An application record over a program file of the folder, opened in a page window.
    VZUserApp* OpenApp(const std::string& name, LONG id, bool complete = false, int mode = VZUserApp::kOpen)
    {
        if (mode != VZUserApp::kNew) WriteProgram(progs + name + ".ed", complete);
        auto* app = new VZUserApp((progs + name + ".ed").c_str());
        app->SetInt(VZUserApp::kID, id);
        EXPECT_TRUE(app->Commit());
        apps.emplace_back(app);
        EXPECT_EQ(app->Open(mode), 0) << name;
        win::test::ProcessEvents();
        return app;
    }
    bool Exists(const std::string& file) const { return std::filesystem::exists(progs + file); }

    static std::string Text(int id)
    {
        CString s;
        s.LoadString(id);
        return static_cast<const char*>(s);
    }
    static std::vector<std::string> Shown()
    {
        return win::test::MessageBoxTexts();
    }
    // The one message a step showed (empty when none), and its icon.
    static std::string OnlyMessage(UINT* icon = nullptr)
    {
        const auto& boxes = win::test::MessageBoxes();
        EXPECT_LE(boxes.size(), 1u);
        if (boxes.empty()) return "";
        if (icon) *icon = boxes.back().type & 0xF0;
        return boxes.back().text;
    }

    std::string progs;
    UserAppController* controller = nullptr;
    UserAppSoftController soft;
    std::unique_ptr<VZUserApp> serverApps;  // list type 2306: the server's applications
    std::vector<std::unique_ptr<VZUserApp>> apps;
};
