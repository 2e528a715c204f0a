// Goto lines laid out and routed by the real page pane: the designer's page window over a
// program whose main page starts empty, blocks and lines made on that page as the editing
// commands make them, and the pane's own goto-line view for the calls that take one (the
// router's paths, a segment's move or join).
#pragma once

#include "page_fixture.h"

#include "canvas/panegotoview.h"
#include "vzui/statusline.h"

#include <memory>
#include <string>

class PaneRoutingTest : public PageWindowTest {
protected:
    void SetUp() override
    {
        PageWindowTest::SetUp();
        Start();
        const std::string path = dir.root() + "/routing.ed";
        {
            auto* program = new Program(path.c_str(), 0);
            program->AddPage(new Page(program, "Main", MainPageType, 0));
            ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
            delete program;
        }
        pane = Open(path);
        ASSERT_NE(pane, nullptr);
        page = pane->GetPage();
        program = pane->GetProgram();
        view = std::make_unique<PaneGotoView>(pane, pane->GetGrid(), pane->GetUnitScale(), pane->GetPageMetrics());
        SetSmartRouting(false);
    }
    void TearDown() override
    {
        view.reset();
        PageWindowTest::TearDown();
    }

    void SetSmartRouting(bool on) { app->SetOption(SmartRoutingOption, on); }
    // A block added and a line drawn as the page's editing adds them: the page windows told.
    PowerBlock* Block(const char* name, int x, int y, int type = 393)
    {
        PowerBlock* b = PageWindowTest::Block(page, type, name, x, y);
        Frame()->NotifyObjectChanged(b, 4, 0);
        return b;
    }
    Goto* Connect(PowerBlock* from, const char* output, PowerBlock* to)
    {
        Goto* g = from->AddGoto(to, output, 0);
        EXPECT_NE(g, nullptr) << from->name << "." << output;
        if (g)
            Frame()->NotifyObjectChanged(g, 4, 0);
        return g;
    }
    // Every block deleted as the Delete command deletes one: the page windows told first.
    void RemoveAllBlocks()
    {
        while (!page->blocks.empty()) {
            PowerBlock* b = page->blocks.front();
            Frame()->NotifyObjectChanged(b, 3, 3);
            page->RemovePowerBlock(b);
        }
        win::test::ProcessEvents();
    }
    // The pane's view, as its own operations make one.
    PaneGotoView& View() { return *view; }

    // Everything laid out again, every line routed anew.
    void Rebuild()
    {
        pane->Rebuild();
        win::test::ProcessEvents();
    }
    // A block moved as a drag moves it: its objects again, then the lines that need routing.
    void MoveBlock(PowerBlock* b, std::int32_t x, std::int32_t y)
    {
        b->MoveTo(x, y);
        pane->ObjectChanged(b, 2, 0);
        pane->AddAllGotoLines();
        win::test::ProcessEvents();
    }
    // A goto's objects made again (kind 2): its line laid out, routed when it needs it.
    void Recreate(Goto* g) { pane->ObjectChanged(g, 2, 0); }
    // A segment moved or joined by its pane, as the pane's segment drag does it.
    void MoveSegment(Goto* g, Segment* s, std::int32_t x, std::int32_t y) { g->MoveSegment(View(), s, x, y); }
    // A join deletes segments: their objects go first and come back after, as a double-click does it.
    void JoinSegment(Goto* g, Segment* s)
    {
        pane->ObjectChanged(g, 5, 0);
        g->JoinSegment(View(), s);
        pane->ObjectChanged(g, 6, 0);
    }
    // What the status line shows.
    std::string Status() const
    {
        const char* text = Frame()->GetStatusLine() ? Frame()->GetStatusLine()->GetText() : nullptr;
        return text ? text : "";
    }
    void RemoveObjectsOf(UIObject* o) { pane->ObjectChanged(o, 5, 0); }
    void AddObjectsOf(UIObject* o) { pane->ObjectChanged(o, 4, 0); }

    EditChild* pane = nullptr;
    Page* page = nullptr;
    Program* program = nullptr;

private:
    std::unique_ptr<PaneGotoView> view;
};
