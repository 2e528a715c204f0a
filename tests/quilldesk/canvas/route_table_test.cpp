// The route table of the designer: every scene of route_scenes.h saved to a program file and
// opened in the real main frame, whose page pane lays out every line again with "Smart
// Routing" on, then three of its blocks moved one after another as a drag moves them (the
// block's objects again, the lines that need routing re-created, the lines it now covers
// rerouted). Every line must keep exactly the segments in route_table_designer.txt, recorded
// before the opening of a program was made faster.
//
// Rewriting the table (only for a deliberate change of routes, never to make this pass):
// QUILL_WRITE_ROUTE_TABLE=1 build/tests/canvas_route_table_test
#include "page_fixture.h"

#include "../model/route_scenes.h"
#include "../model/route_table.h"

namespace {

class DesignerRouteTableTest : public PageWindowTest {
protected:
    static void SetUpTestSuite() { table_ = new RouteTable(DESIGNER_ROUTE_TABLE_PATH); }
    static void TearDownTestSuite()
    {
        table_->Finish();
        delete table_;
        table_ = nullptr;
    }
    static RouteTable* table_;
};

RouteTable* DesignerRouteTableTest::table_ = nullptr;

TEST_F(DesignerRouteTableTest, OpeningAndMovingKeepEveryRoute)
{
    Start();
    for (int which = 1; which <= RouteSceneCount; ++which) {
        SCOPED_TRACE("scene S" + std::to_string(which));
        const std::string name = "S" + std::to_string(which);
        const std::string path = dir.root() + "/" + name + ".ed";
        {
            auto* program = new Program(path.c_str(), 0);
            auto* main = new Page(program, "Main", MainPageType, 0);
            program->AddPage(main);
            TestPageView placement(main);
            BuildRouteScene(which, main, placement);
            ASSERT_EQ(SaveProgramFile(path.c_str(), program), 1);
            delete program;
        }
        EditChild* pane = Open(path);
        ASSERT_NE(pane, nullptr);
        Page* page = pane->GetPage();
        table_->Check(name + " open", page);

        std::vector<PowerBlock*> blocks(page->blocks.begin(), page->blocks.end());
        const std::size_t n = blocks.size();
        for (std::size_t at : {std::size_t(0), n / 2, n - 1}) {
            PowerBlock* b = blocks[at];
            b->MoveTo(b->x + 34, b->y);
            Frame()->NotifyObjectChanged(b, 2, 0);
            pane->AddAllGotoLines();
            pane->RerouteCrossedLines(b);
            win::test::ProcessEvents();
            table_->Check(name + " " + b->name + " moved", page);
        }
        win::test::AnswerNextMessageBox(IDNO);
        Frame()->ActivePageWindow()->SendMessage(WM_CLOSE);
        win::test::ProcessEvents();
    }
}

} // namespace
