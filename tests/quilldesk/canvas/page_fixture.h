// The real designer started in this process with the canvas's panes: a program file with a
// small flow (blocks, lines, a stub, a note) opened by path into a page window of the main
// frame, and the page pane that shows it.
#pragma once

#include "../vzui/config_dir.h"
#include "../vzui/end_designer.h"

#include "canvas/canvaspanes.h"
#include "canvas/editchild.h"
#include "canvas/scrollbar.h"
#include "model/uifile.h"
#include "model/uiprog.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"
#include "vzplt/vzmainframe.h"

#include <screenshots.h>
#include <win/testing.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

class PageWindowTest : public ::testing::Test {
protected:
    void SetUp() override { InstallCanvasPanes(); }
    void Start(const char* settings = nullptr)
    {
        if (settings)
            dir.WriteSettings(settings);
        app = std::make_unique<UIApp>("Quillmaker", nullptr, nullptr, "", SW_SHOW);
        app->InitInstance();
        win::test::ProcessEvents();
        // The pages get the whole MDI area: the docked block palette is closed unless a
        // test wants it.
        if (!keepPalette && Frame() && Frame()->GetMainWindowObject() &&
            Frame()->GetMainWindowObject()->IsPaletteShown()) {
            Frame()->CmViewPalette();
            win::test::ProcessEvents();
        }
    }
    bool keepPalette = false;
    void TearDown() override
    {
        if (UIMDIFrame* frame = Frame(); frame && frame->GetHandle())
            for (int i = 0; i < 4; ++i)
                win::test::AnswerNextMessageBox(IDNO);
        EndDesigner(app);
        // Answers the close did not use must not answer the next test's boxes.
        win::test::ClearMessageBoxes();
        SetPaneFactory(nullptr);
    }
    UIMDIFrame* Frame() const { return app ? app->GetMainFrame() : nullptr; }

    static PowerBlock* Block(Page* page, int type, const char* name, int x, int y)
    {
        PowerBlockIcon* icon = BlockIconSet ? BlockIconSet->FindIconByType(type) : nullptr;
        EXPECT_NE(icon, nullptr) << type;
        page->Activate();
        int retry = 0;
        auto* b = new PowerBlock(page, name, icon ? icon->info : nullptr, icon, x, y, retry);
        EXPECT_NE(b->handle, nullptr) << name;
        page->AddPowerBlock(b);
        return b;
    }
    static Goto* Connect(PowerBlock* from, int output, PowerBlock* to)
    {
        if (output >= static_cast<int>(from->gotoBlocks.size()))
            return nullptr;
        return from->AddGoto(to, from->gotoBlocks[static_cast<std::size_t>(output)]->outputName.c_str(), 0);
    }

    // Main page: the start block, three blocks in a row and one below, lines between them, a
    // labelled stub and a text note.
    std::string MakeFlowFile(const std::string& name = "flow.ed")
    {
        std::string path = dir.root() + "/" + name;
        auto* program = new Program(path.c_str(), 0);
        auto* main = new Page(program, "Main", MainPageType, 0);
        program->AddPage(main);
        main->AddSubPageBlocks(MainPageType);
        PowerBlock* start = nullptr;
        for (PowerBlock* b : main->blocks)
            if (b->type == StartBlockType)
                start = b;
        if (start)
            start->MoveTo(34, 68);
        PowerBlock* a = Block(main, 393, "Welcome", 340, 68);
        PowerBlock* b = Block(main, 393, "Menu", 680, 68);
        PowerBlock* c = Block(main, 393, "Goodbye", 680, 340);
        if (start)
            Connect(start, 0, a);
        Connect(a, 0, b);
        Connect(b, 0, c);
        if (Goto* stub = Connect(c, 0, a))
            stub->SetFlags(GotoStub | GotoLabelledStub);
        TextNoteFont font{"Arial", -13, 400, 0};
        auto* note = new VZTextUI(main, 34, 300, 340, 420, font);
        note->SetText("Callers hear the welcome\r\nand the menu.");
        main->AddTextNote(note);
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
        return path;
    }

    // Opens the file and answers the page pane of its window.
    EditChild* Open(const std::string& path)
    {
        EXPECT_EQ(Frame()->OpenProgramFile(path.c_str()), 0);
        win::test::ProcessEvents();
        EditMDI* window = Frame()->ActivePageWindow();
        EXPECT_NE(window, nullptr);
        return window ? dynamic_cast<EditChild*>(window->FindPane(PanePage)) : nullptr;
    }

    static std::string PngPath(const std::string& name) { return quill::testing::ScreenshotPath("canvas/" + name); }

    ConfigDir dir;
    std::unique_ptr<UIApp> app;
};
