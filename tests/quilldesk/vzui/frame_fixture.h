// The designer's application object started in this process, as the program starts it but
// without its message loop: the test drives the windows and then closes the frame as the
// user would, after which the settings file holds what the run wrote.
#pragma once

#include "config_dir.h"
#include "end_designer.h"

#include "model/uifile.h"
#include "model/uiprog.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzplt/vzmainframe.h"
#include "vzplt/vzpalette.h"

#include <win/testing.h>
#include <windows.h>

#include <memory>
#include <string>

class FrameTest : public ::testing::Test {
protected:
    void Start(const char* settingsText = nullptr, const char* commandLine = "")
    {
        if (settingsText) dir.WriteSettings(settingsText);
        app = std::make_unique<UIApp>("Quillmaker", nullptr, nullptr, commandLine, SW_SHOW);
        app->InitInstance();
        win::test::ProcessEvents();
    }
    UIMDIFrame* Frame() const { return app ? app->GetMainFrame() : nullptr; }
    // Closes the frame as the user would and ends the application object.
    void Stop() { EndDesigner(app); }
    void TearDown() override { Stop(); }

    // A program file with a main page and a SuperBlock page "Sub", saved under the name.
    std::string MakeProgramFile(const std::string& name)
    {
        std::string path = dir.root() + "/" + name;
        auto* program = new Program(path.c_str(), 0);
        auto* main = new Page(program, "Main", MainPageType, 0);
        program->AddPage(main);
        main->AddSubPageBlocks(MainPageType);
        auto* sub = new Page(program, "Sub", SuperBlockPageType, 0);
        program->AddPage(sub);
        sub->AddSubPageBlocks(SuperBlockPageType);
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
        return path;
    }

    ConfigDir dir;
    std::unique_ptr<UIApp> app;
};
