// The route table: every goto line of every scene of route_scenes.h, laid out as a rebuild
// lays them out, then each line routed alone with the rest present, then after each of three
// blocks moved one snap step, then with the whole page rerouted, keeps exactly the segments
// recorded in route_table.txt. The table was written by the router before any work on its
// speed; making the router or the model faster must not change a single segment.
//
// Rewriting the table (only for a deliberate change of routes, never to make this pass):
// QUILL_WRITE_ROUTE_TABLE=1 build/tests/model_route_table_test
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "route_scenes.h"
#include "route_table.h"

namespace {

class RouteTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { table_ = new RouteTable(ROUTE_TABLE_PATH); }
    static void TearDownTestSuite()
    {
        table_->Finish();
        delete table_;
        table_ = nullptr;
    }
    static RouteTable* table_;
};

RouteTable* RouteTableTest::table_ = nullptr;

// One line routed afresh with the others in place, as the pane re-creates a line.
void Reroute(TestPageView& view, Goto* g)
{
    view.RemoveGotoObjects(g);
    g->MarkForRouting();
    view.AddGotoObjects(g);
}

TEST_F(RouteTableTest, EverySceneKeepsItsRoutes)
{
    for (int which = 1; which <= RouteSceneCount; ++which) {
        SCOPED_TRACE("scene S" + std::to_string(which));
        Scene scene(which);
        TestPageView& view = *scene.view;
        const std::string name = "S" + std::to_string(which);
        table_->Check(name + " rebuild", scene.page());

        for (Goto* g : scene.Gotos())
            Reroute(view, g);
        table_->Check(name + " each line alone", scene.page());

        const std::size_t n = scene.blocks.size();
        for (std::size_t at : {std::size_t(0), n / 2, n - 1}) {
            PowerBlock* b = scene.blocks[at];
            view.MoveBlock(b, b->x + 34, b->y);
            table_->Check(name + " " + b->name + " moved", scene.page());
        }

        const std::vector<Goto*> all = scene.Gotos();
        for (Goto* g : all)
            g->MarkForRouting();
        for (Goto* g : all)
            Reroute(view, g);
        table_->Check(name + " whole page", scene.page());
    }
}

} // namespace
