// The pages the goto-line router is measured and checked on, over the real engine:
// S1 a 12-output block fanning out to 12 targets in two columns; S2 a column of 8 blocks each
// sending a line back to the top one; S3 a 10 x 6 lattice, 90 lines, a fifth backwards; S4
// 200 blocks, 300 lines; S5 a target inside a U and one fully enclosed; S6 400 blocks at
// random free snap-grid places, 600 lines between random pairs; S7 the designer benchmarks'
// large program (large_program.h) at 300 blocks.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "large_program.h"
#include "model_fixture.h"
#include "page_view.h"

constexpr int RouteSceneCount = 7;

// A block of the type at (x, y) named B<serial>.
inline PowerBlock* AddSceneBlock(Page* page, std::vector<PowerBlock*>& blocks, int type, int x, int y)
{
    PowerBlockIcon* icon = BlockIconSet->FindIconByType(type);
    int retry = 0;
    std::string name = "B" + std::to_string(blocks.size());
    page->Activate();
    auto* b = new PowerBlock(page, name.c_str(), icon->info, icon, x, y, retry);
    if (!b->handle)
        std::fprintf(stderr, "the engine refused block %s of type %d\n", name.c_str(), type);
    page->AddPowerBlock(b);
    blocks.push_back(b);
    return b;
}

// The blocks and lines of scene `which` on the page; `placement` lays blocks out for S6.
inline std::vector<PowerBlock*> BuildRouteScene(int which, Page* page, TestPageView& placement)
{
    EnsureIconSets();
    std::vector<PowerBlock*> blocks;
    std::mt19937 random(1234u + unsigned(which));
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto block = [&](int type, int x, int y) { return AddSceneBlock(page, blocks, type, x, y); };
    // A line from the first shown output that has none yet.
    auto connect = [](PowerBlock* from, PowerBlock* to) -> Goto* {
        for (GotoBlock* box : from->gotoBlocks)
            if (from->IsOutputShown(box->outputName.c_str()) && !from->FindGoto(box->outputName.c_str()))
                return from->AddGoto(to, box->outputName.c_str(), 0);
        return nullptr;
    };
    switch (which) {
    case 1: {
        PowerBlock* hub = block(402, 100, 300);
        // All twelve keys offered and shown.
        std::int16_t offset = qpfSDOGetSymbolOffset(402, "ValidKeys");
        if (char* keys = qpfSDOAllocateMem(402, "ValidKeys", hub->handle, offset))
            std::strcpy(keys, "1234567890*#");
        hub->ExpandGroup(1);
        hub->RebuildGotoBlocks();
        for (int i = 0; i < 12; ++i)
            connect(hub, block(393, i < 6 ? 700 : 1050, 60 + (i % 6) * 90));
        break;
    }
    case 2:
        for (int i = 0; i < 8; ++i)
            block(393, 300, 60 + i * 110);
        for (int i = 1; i < 8; ++i)
            connect(blocks[std::size_t(i)], blocks[0]);
        break;
    case 3: {
        for (int c = 0; c < 10; ++c)
            for (int r = 0; r < 6; ++r)
                block(r % 2 ? 394 : 395, 50 + c * 408, 40 + r * 136);
        int made = 0;
        for (int tries = 0; made < 90 && tries < 10000; ++tries) {
            const int c = pick(10), r = pick(6);
            const bool back = made % 5 == 0;
            const int tc = back ? pick(std::max(1, c)) : std::min(9, c + 1 + pick(2));
            if (tc == c)
                continue;
            made += connect(blocks[std::size_t(c * 6 + r)], blocks[std::size_t(tc * 6 + pick(6))]) != nullptr;
        }
        break;
    }
    case 4: {
        for (int c = 0; c < 20; ++c)
            for (int r = 0; r < 10; ++r)
                block(r % 3 == 0 ? 395 : r % 3 == 1 ? 394 : 393, 50 + c * 408, 40 + r * 136);
        for (int made = 0, tries = 0; made < 300 && tries < 10000; ++tries)
            made += connect(blocks[std::size_t(pick(200))], blocks[std::size_t(pick(200))]) != nullptr;
        break;
    }
    case 5: {
        // Walls of End blocks (no outputs) whose icon boxes lie edge to edge.
        auto wall = [&](int x0, int y0, int dx, int dy, int n) {
            for (int i = 0; i < n; ++i)
                block(396, x0 + i * dx, y0 + i * dy);
        };
        PowerBlock* a = block(394, 50, 500);
        // A U open to the right, away from the line's start, round the first target.
        PowerBlock* inU = block(393, 850, 300);
        wall(710, 230, 0, 25, 7);
        wall(760, 230, 0, 25, 7);
        wall(810, 230, 50, 0, 3);
        wall(810, 380, 50, 0, 3);
        // A closed ring round the second target.
        PowerBlock* shut = block(393, 800, 700);
        wall(700, 640, 50, 0, 5);
        wall(700, 760, 50, 0, 5);
        wall(700, 665, 0, 25, 4);
        wall(900, 665, 0, 25, 4);
        connect(a, inU);
        connect(a, shut);
        break;
    }
    case 6: {
        std::vector<RECT> taken;
        while (blocks.size() < 400) {
            // A page about five times the blocks' own area.
            const int x = pick(240) * 34, y = pick(320) * 17;
            RECT r = placement.BlockRectAt(x, y);
            r.left -= 20, r.right += 60, r.top -= 6, r.bottom += 6;
            bool free = true;
            for (const RECT& t : taken)
                free = free && !TestPageView::Intersects(r, t);
            if (!free)
                continue;
            taken.push_back(r);
            block(pick(2) ? 395 : 394, x, y);
        }
        for (int made = 0, tries = 0; made < 600 && tries < 20000; ++tries)
            made += connect(blocks[std::size_t(pick(400))], blocks[std::size_t(pick(400))]) != nullptr;
        break;
    }
    default:
        blocks = AddLargeProgramBlocks(page, 300);
        break;
    }
    return blocks;
}

// A scene's page with the pane's view of it, every line routed as a rebuild routes them.
class Scene {
public:
    explicit Scene(int which)
    {
        EnsureIconSets();
        SetModelHooks(&hooks_);
        program_ = new Program("bench.ed", 0);
        page_ = new Page(program_, "Main", MainPageType, 0);
        program_->AddPage(page_);
        page_->Activate();
        view = std::make_unique<TestPageView>(page_);
        view->options = SmartRoutingOption;
        blocks = BuildRouteScene(which, page_, *view);
        view->Rebuild();
    }
    ~Scene()
    {
        view.reset();
        delete program_;
        SetModelHooks(nullptr);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::vector<Goto*> Gotos() const
    {
        std::vector<Goto*> all;
        for (PowerBlock* b : page_->blocks)
            for (Goto* g : b->gotos)
                all.push_back(g);
        return all;
    }
    Page* page() const { return page_; }

    std::unique_ptr<TestPageView> view;
    std::vector<PowerBlock*> blocks;

private:
    RecordingHooks hooks_;
    Program* program_ = nullptr;
    Page* page_ = nullptr;
};
