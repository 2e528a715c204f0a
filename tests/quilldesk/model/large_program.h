// The large program the designer's benchmarks open and route: on its main page, blocks of
// every type the palette offers, in turn, in rows of 25 (340 units apart, rows 170 apart);
// each block's first shown output leads to the next block (forward in a row, back to the
// start of the next row at a row's end), and every tenth block's next shown output leads
// back to the block five before it. The lines have no segments yet.
#pragma once

#include <string>
#include <vector>

#include "icon_sets.h"
#include "model/engine.h"
#include "model/uiprog.h"

// A line from the block's first shown output, not a group header, that has none yet.
inline Goto* ConnectNextFreeOutput(PowerBlock* from, PowerBlock* to)
{
    for (GotoBlock* box : from->gotoBlocks) {
        const PowerBlockOutput* out = from->FindOutput(box->outputName.c_str());
        if (!out || (out->flags & OutputGroupHeader) || !from->IsOutputShown(box->outputName.c_str()) ||
            from->FindGoto(box->outputName.c_str()))
            continue;
        return from->AddGoto(to, box->outputName.c_str(), 0);
    }
    return nullptr;
}

// The blocks and lines on the page; the blocks in the order they were made.
inline std::vector<PowerBlock*> AddLargeProgramBlocks(Page* page, int blockCount)
{
    EnsureIconSets();
    std::vector<PowerBlockIcon*> icons;
    for (GroupIcon* g : BlockIconSet->groups)
        for (PowerBlockIcon* i : g->icons)
            if (i->info && i->info->type != VerificationEndType)
                icons.push_back(i);
    std::vector<PowerBlock*> blocks;
    page->Activate();
    for (int i = 0; i < blockCount; ++i) {
        PowerBlockIcon* icon = icons[std::size_t(i) % icons.size()];
        const std::string name = "Block" + std::to_string(i);
        int retry = 0;
        auto* b = new PowerBlock(page, name.c_str(), icon->info, icon, 34 + (i % 25) * 340, 68 + (i / 25) * 170, retry);
        if (!b->handle) {
            delete b;
            continue;
        }
        page->AddPowerBlock(b);
        blocks.push_back(b);
    }
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        ConnectNextFreeOutput(blocks[i], blocks[i + 1]);
        if (i % 10 == 9)
            ConnectNextFreeOutput(blocks[i], blocks[i - 5]);
    }
    return blocks;
}

// The program with its main page, named by its path; the caller owns it.
inline Program* MakeLargeProgram(const char* path, int blockCount)
{
    EnsureIconSets();
    auto* program = new Program(path, 0);
    auto* main = new Page(program, "Main", MainPageType, 0);
    program->AddPage(main);
    AddLargeProgramBlocks(main, blockCount);
    return program;
}
