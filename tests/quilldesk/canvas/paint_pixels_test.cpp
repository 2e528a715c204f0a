// What a page pane paints, pixel for pixel: scenes of the flow file and of a generated page
// at every zoom, scrolled, with selections, the page grid, partial repaints and XOR shapes,
// each hashed and compared with the hash of what the pane painted when the scenes were
// written. Any change of any pixel shows; a mismatch leaves the scene as a PNG under the
// build's screenshots/canvas. Run with QUILL_PRINT_HASHES=1 to print the table instead of checking it (and
// keep every scene as a PNG).
#include <gtest/gtest.h>

#include "page_fixture.h"

#include "canvas/bandlist.h"
#include "canvas/displayobjects.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

std::uint64_t HashPixels(const std::vector<COLORREF>& pixels)
{
    std::uint64_t h = 1469598103934665603ull;
    for (COLORREF c : pixels)
        for (int i = 0; i < 4; ++i) {
            h ^= (c >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

class PaintPixelsTest : public PageWindowTest {
protected:
    // The pane's whole client repainted as a paint message paints it.
    void Repaint()
    {
        ::InvalidateRect(pane->GetHandle(), nullptr, TRUE);
        pane->UpdateWindow();
        win::test::ProcessEvents();
    }
    void Zoom(int step)
    {
        pane->SetZoom(ZoomOfStep(step), step);
        pane->UpdateWindow();
        win::test::ProcessEvents();
    }
    // Records the hash of what the pane shows now under the scene's name.
    void Shot(const std::string& name)
    {
        int w = 0, h = 0;
        const std::vector<COLORREF> pixels = win::test::ClientPixels(pane->GetHandle(), &w, &h);
        ASSERT_GT(w, 0);
        shots.emplace_back(name, HashPixels(pixels));
        if (PrintHashes() || (next < want.size() && want[next] != shots.back().second))
            win::test::SaveWindowPng(pane->GetHandle(), PngPath(FileName(name)));
        ++next;
    }
    // Compares the recorded hashes with the table (or prints them).
    void Compare()
    {
        if (PrintHashes()) {
            for (const auto& [name, hash] : shots)
                std::printf("        0x%016llxull, // %s\n", static_cast<unsigned long long>(hash), name.c_str());
            return;
        }
        ASSERT_EQ(shots.size(), want.size());
        for (std::size_t i = 0; i < shots.size(); ++i)
            EXPECT_EQ(shots[i].second, want[i]) << shots[i].first << " (screenshots/canvas/" << FileName(shots[i].first) << ")";
    }
    static std::string FileName(std::string name)
    {
        for (char& c : name)
            if (c == ' ')
                c = '-';
        return "paint-" + name + ".png";
    }
    static bool PrintHashes() { return std::getenv("QUILL_PRINT_HASHES") != nullptr; }

    void OpenFlow()
    {
        Start();
        Frame()->SetPageGridSize(400, 300);
        pane = Open(MakeFlowFile());
        ASSERT_NE(pane, nullptr);
        Repaint();
    }
    // A page of columns x rows announcements, menus and transfers, each block's first output
    // led to its right neighbour (a menu's keys all) and each menu's last output to the block
    // below.
    void OpenGenerated(int columns, int rows)
    {
        Start();
        Frame()->SetPageGridSize(700, 500);
        const std::string path = dir.root() + "/generated.ed";
        auto* program = new Program(path.c_str(), 0);
        auto* page = new Page(program, "Main", MainPageType, 0);
        program->AddPage(page);
        page->AddSubPageBlocks(MainPageType);
        std::vector<PowerBlock*> blocks;
        for (int i = 0; i < columns * rows; ++i)
            blocks.push_back(Block(page, i % 4 == 0 ? 402 : i % 4 == 2 ? 394 : 393, ("B" + std::to_string(i)).c_str(),
                                   34 + (i % columns) * 340, 68 + (i / columns) * 238));
        for (int i = 0; i < columns * rows; ++i) {
            if (i % columns != columns - 1)
                Connect(blocks[std::size_t(i)], 0, blocks[std::size_t(i) + 1]);
            PowerBlock* b = blocks[std::size_t(i)];
            if (i % 4 == 0 && i + columns < columns * rows)
                Connect(b, static_cast<int>(b->gotoBlocks.size()) - 1, blocks[std::size_t(i + columns)]);
        }
        EXPECT_EQ(SaveProgramFile(path.c_str(), program), 1);
        delete program;
        pane = Open(path);
        ASSERT_NE(pane, nullptr);
        Repaint();
    }
    PowerBlock* BlockNamed(const char* name) { return pane->GetPage()->FindPowerBlock(name); }
    POINT IconOf(const char* name)
    {
        auto* d = static_cast<PowerBlockObject*>(pane->FindDisplayObject(BlockNamed(name), BlockDisplayClass));
        EXPECT_NE(d, nullptr) << name;
        if (!d)
            return POINT{};
        std::int32_t x, y;
        pane->LogicalToDevice((d->iconBox.left + d->iconBox.right) / 2, (d->iconBox.top + d->iconBox.bottom) / 2, x, y);
        return POINT{x, y};
    }
    void Mouse(UINT message, POINT p, WPARAM keys = 0)
    {
        win::test::Mouse(pane->GetHandle(), message, p.x, p.y, keys);
        win::test::ProcessEvents();
    }
    // Blackens the whole client, then repaints only the device rectangle.
    void RepaintOnly(const RECT& device)
    {
        HDC dc = pane->PaneDC();
        const int saved = ::SaveDC(dc);
        ::SetMapMode(dc, MM_TEXT);
        ::SetWindowOrgEx(dc, 0, 0, nullptr);
        const TRect client = pane->GetClientRect();
        ::PatBlt(dc, 0, 0, client.Width(), client.Height(), BLACKNESS);
        ::RestoreDC(dc, saved);
        ::InvalidateRect(pane->GetHandle(), &device, TRUE);
        pane->UpdateWindow();
        win::test::ProcessEvents();
    }

    EditChild* pane = nullptr;
    std::vector<std::pair<std::string, std::uint64_t>> shots;
    std::vector<std::uint64_t> want;
    std::size_t next = 0;
};

// The flow at every zoom with the page grid; scrolled; with a selected block, a reselected
// line (its joints shown) and a selected note; parts repainted alone.
TEST_F(PaintPixelsTest, TheFlowAtEveryZoomScrolledSelectedAndRepaintedInParts)
{
    want = {
        0xede0d70293cc62d8ull, // flow zoom 35
        0xb31eea56a531e470ull, // flow zoom 37
        0x118088603de0835eull, // flow zoom 40
        0x8dc4769ab71cf041ull, // flow zoom 44
        0x2759f831931892d9ull, // flow zoom 49
        0xd32d2ccc035e8d2bull, // flow zoom 55
        0xbbc4bfc72af137a2ull, // flow zoom 62
        0xcd61340d8b819728ull, // flow zoom 70
        0x9dcb8fa038e8a146ull, // flow zoom 79
        0xccc246c2ba29c100ull, // flow zoom 89
        0xd62cba218729fdc3ull, // flow zoom 100
        0x797a2f905f236672ull, // flow scrolled zoom 35
        0x3e873d86a72a19cbull, // flow scrolled zoom 62
        0xa08749e8d1a91ce5ull, // flow scrolled zoom 100
        0x35e3ee43753dbf38ull, // flow line reselected zoom 49
        0xfe14d416c74cabc8ull, // flow line reselected zoom 70
        0x2c782fb535d79b2eull, // flow line reselected zoom 100
        0x46a4fbaf5ee3efeaull, // flow block and note selected zoom 100
        0xc9dfcdc68348f229ull, // flow block and note selected zoom 55
        0xc7d1bed62e9b62fcull, // flow repainted 60x50
        0x3bddd5a6c96a66beull, // flow repainted 40x600
        0xb3f81c9f26f5df33ull, // flow repainted 600x370
    };
    OpenFlow();
    for (int step = 1; step <= 11; ++step) {
        Zoom(step);
        Shot("flow zoom " + std::to_string(ZoomOfStep(step)));
    }
    for (int step : {1, 7, 11}) {
        Zoom(step);
        pane->ScrollTo(1, true);
        pane->ScrollTo(2, false);
        pane->UpdateWindow();
        win::test::ProcessEvents();
        Shot("flow scrolled zoom " + std::to_string(ZoomOfStep(step)));
        pane->ScrollTo(0, true);
        pane->ScrollTo(0, false);
    }
    PowerBlock* welcome = BlockNamed("Welcome");
    Goto* line = welcome->FindGoto(welcome->gotoBlocks.at(0)->outputName.c_str());
    ASSERT_NE(line, nullptr);
    // A line clicked twice: selected and reselected, its joints drawn.
    ASSERT_TRUE(pane->SelectObject(line, true, 1));
    ASSERT_TRUE(pane->SelectObject(line, true, 1));
    ASSERT_TRUE(pane->IsReselected());
    for (int step : {5, 8, 11}) {
        Zoom(step);
        Shot("flow line reselected zoom " + std::to_string(ZoomOfStep(step)));
    }
    pane->ClearSelection();
    ASSERT_TRUE(pane->SelectObject(BlockNamed("Menu"), true, 1));
    ASSERT_TRUE(pane->SelectObject(pane->GetPage()->textNotes.front(), false, 1));
    BlockNamed("Goodbye")->flags |= BlockMarked;
    pane->ObjectChanged(BlockNamed("Goodbye"), 1, 0);
    Zoom(11);
    Shot("flow block and note selected zoom 100");
    Zoom(6);
    Shot("flow block and note selected zoom 55");
    // Small and large parts repainted alone, over a blackened pane.
    const RECT small{150, 40, 210, 90}, tall{100, 0, 140, 600}, large{40, 30, 640, 400};
    for (const RECT& r : {small, tall, large}) {
        RepaintOnly(r);
        Shot("flow repainted " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
    }
    Compare();
}

// A generated page larger than the pane at four zooms, scrolled into its middle, and with
// parts repainted alone.
TEST_F(PaintPixelsTest, AGeneratedPageAtFourZoomsScrolledAndRepaintedInParts)
{
    want = {
        0xe285497c9c9c453aull, // generated zoom 35
        0xf886137278216bdcull, // generated zoom 44
        0x2520d4adf400f1a3ull, // generated zoom 70
        0x916ccfffd38a67d8ull, // generated zoom 100
        0x34b9ee2d98cc2aedull, // generated scrolled zoom 49
        0xd81b854ecc25e847ull, // generated repainted 80x60
        0xb17aeceb1ef25b40ull, // generated repainted 900x30
        0xa64e88e3e60695cbull, // generated repainted 680x480
        0x60ae2cf535eecc22ull, // generated scrolled zoom 35
    };
    OpenGenerated(12, 9);
    for (int step : {1, 4, 8, 11}) {
        Zoom(step);
        Shot("generated zoom " + std::to_string(ZoomOfStep(step)));
    }
    Zoom(5);
    pane->ScrollTo(7, true);
    pane->ScrollTo(5, false);
    pane->UpdateWindow();
    win::test::ProcessEvents();
    Shot("generated scrolled zoom 49");
    const RECT small{300, 200, 380, 260}, wide{0, 100, 900, 130}, large{20, 20, 700, 500};
    for (const RECT& r : {small, wide, large}) {
        RepaintOnly(r);
        Shot("generated repainted " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
    }
    Zoom(1);
    Shot("generated scrolled zoom 35");
    Compare();
}

// XOR shapes over the painted page: the rubber band, the band list's lines and rectangles
// and the outlines of two dragged blocks, at zoom 100 and 62.
TEST_F(PaintPixelsTest, XorShapesOverThePage)
{
    want = {
        0x146ecf336a599573ull, // rubber band zoom 100
        0xe001bd89bc1f6aeeull, // band list zoom 100
        0xdfa570eb8fcdf9f6ull, // two blocks dragged zoom 100
        0x6e04506bf81f5c9aull, // rubber band zoom 62
        0x79ea0309e6de4f57ull, // band list zoom 62
        0xd97bda2aa0ab6cdfull, // two blocks dragged zoom 62
    };
    OpenFlow();
    for (int step : {11, 7}) {
        Zoom(step);
        const std::string zoom = " zoom " + std::to_string(ZoomOfStep(step));
        pane->DrawRubberBand(RECT{90, 50, 260, 210});
        Shot("rubber band" + zoom);
        pane->DrawRubberBand(RECT{90, 50, 260, 210});
        TheBandList().Begin(pane, 0, 0);
        TheBandList().AddLine(10, 10, 200, 10);
        TheBandList().AddLine(30, 300, 30, 40);
        TheBandList().AddLine(15, 15, 180, 120);
        TheBandList().AddRect(RECT{20, 20, 120, 90});
        TheBandList().Show(true);
        TheBandList().MoveTo(35, 45);
        Shot("band list" + zoom);
        TheBandList().Clear();
        const POINT from = IconOf("Menu");
        Mouse(WM_LBUTTONDOWN, IconOf("Welcome"), MK_LBUTTON);
        Mouse(WM_LBUTTONUP, IconOf("Welcome"));
        Mouse(WM_LBUTTONDOWN, from, MK_LBUTTON | MK_SHIFT);
        Mouse(WM_MOUSEMOVE, POINT{from.x + 30, from.y + 60}, MK_LBUTTON);
        ASSERT_EQ(pane->PointerMode(), 2);
        Shot("two blocks dragged" + zoom);
        Mouse(WM_RBUTTONDOWN, POINT{from.x + 30, from.y + 60}, MK_LBUTTON | MK_RBUTTON);
        Mouse(WM_RBUTTONUP, POINT{from.x + 30, from.y + 60});
        ASSERT_EQ(pane->PointerMode(), 0);
        pane->ClearSelection();
    }
    Compare();
}

} // namespace
